// The syllabus check: the rules that the lesson definitions and the content
// sets must keep together for the progress logic to work (every file of
// each position's run, evaluation items where the progress record looks for
// them, levels, keys taught in the order of the key orders, code words and
// the content sets they read, in both languages). The tool
// tools/syllabus_check.cpp runs it over the lesson sources and the built
// content sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tutor/lesson_definition.h"

struct SyllabusFile {
    int number = 0;     // the definition file's number
    std::string where;  // where it was written ("file:line"), for the messages
    LessonDefinition definition;
};

// The bytes of content set n, English or Spanish; false when there is none.
using ContentSetReader = std::function<bool(int set, bool spanish, std::string& bytes)>;
// The bytes of the English or Spanish string table; false when there is none.
using StringTableReader = std::function<bool(bool spanish, std::string& bytes)>;

// The faults found, one message each ("<where>: <what>", or "syllabus:",
// "contents:", "contents_sp:", "strings/en:" and "strings/sp:" for what no
// one file holds); empty when the syllabus is sound. Besides the lessons and
// the sets they read, the coach's sentence patterns (entries 1 to 5 of set
// 9008) and the transcription instructions ("lesson_transcription" of the
// string tables) must fit the values the program formats them with. Without
// a string table reader the instructions are not checked.
std::vector<std::string> CheckSyllabus(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                                       const StringTableReader& readStrings = nullptr);
