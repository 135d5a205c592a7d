// The syllabus check: the rules that the lesson definitions and the content
// sets must keep together for the progress logic to work (every file of
// each position's run, evaluation items where the progress record looks for
// them, levels, keys taught in the order of the key orders, code words and
// the content sets they read, in both languages). The tool
// tools/syllabus_check.cpp runs it over the lesson sources and the built
// content sets.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/lesson_definition.h"

// The least share of the keys a position teaches in its quizzes and drills,
// in percent of their characters (spaces included).
inline constexpr int kMinNewKeyPercent = 8;

// The first position whose sentence items keep that share of its keys, in
// all their sentences together: from it on the keys are marks, digits and
// symbols, which a sentence holds only where it is written for them (the
// capitals before it open every sentence, and are fewer).
inline constexpr int kFirstSentenceFloor = 13;

struct SyllabusFile {
    int number = 0;     // the definition file's number
    std::string where;  // where it was written ("file:line"), for the messages
    LessonDefinition definition;
};

// The words that texts written into lessons may use, per language ([0]
// English, [1] Spanish), Latin-1: the language's word list without the words
// its block list names.
struct LessonWords {
    std::set<std::string> words[2];
    // The phrases of the drills that teach marks, per language; without
    // them the drill lines' marks are not checked.
    std::set<std::string> phrases[2];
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
//
// What a learner types is checked as each learner gets it: a text written
// into a lesson in each language (tutor/lesson_definition.h, LanguageLine),
// a generated text from the sets of each language and for each age value.
// At least kMinNewKeyPercent of the characters of every evaluation text and
// drill are keys its position teaches (of a generated one, of every piece
// its rule may draw, counted with the spaces the lesson puts around it at
// the most), and of all the sentences of a sentence item (SENTENCES) from
// kFirstSentenceFloor on; no generated text can come out shorter than half the length
// its lesson asks for; and with word lists, every word of a written text is
// a word of its language or the text's token is a drill group ("fff", "fj",
// "asdf": one key repeated, two keys, or neighbours along a row of the
// keyboard); with phrase lists, every mark of a drill line (BASIC) from
// position 10 on stands in a whole phrase of the list (MarksOutsidePhrases)
// and no word in small letters follows a phrase (SmallWordsAfterPhrases), in
// the lines of the last position, which knows every key, too.
// That no generated text comes out empty for any learner is checked by
// running the generators (tutor/generated_text_check.h).
std::vector<std::string> CheckSyllabus(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                                       const StringTableReader& readStrings = nullptr,
                                       const LessonWords* words = nullptr);

// Whether a token of a lesson text is a drill group rather than a word.
bool IsDrillGroup(std::string_view token);

// Whether a token holds a mark: a key that is neither a letter nor a digit
// (";", ", .", "? : \" !", the symbols), but an apostrophe between two letters
// ("it's" is a word, "'sun'" a quote).
bool HoldsMark(std::string_view token);

// The drill lines of the positions from 10 on put a mark only where a phrase
// of their language's phrase list puts it: a run of whole phrases (a phrase
// that opens with a small letter may open with its capital), and words
// without marks, one after another. The tokens of a line (parted by spaces)
// that hold a mark and stand in no whole phrase of the list, in order; the
// phrases are given as written (Latin-1, single spaces).
std::vector<std::string> MarksOutsidePhrases(std::string_view line, const std::set<std::string>& phrases);

// A phrase of the list ends as a sentence ends, so what a drill line puts
// after it opens with a capital, a digit or a mark, or is a phrase of the
// list as written (the first positions know no capitals). The words in small
// letters that follow a whole phrase, each after the phrase's last token
// ("can. milk"), in order.
std::vector<std::string> SmallWordsAfterPhrases(std::string_view line, const std::set<std::string>& phrases);
