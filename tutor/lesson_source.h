// The readable source of the syllabus lesson definitions (tools/lsn_compile.cpp
// documents the format for authors): UTF-8 text of blocks, each a header
// naming the lesson's file ("[standard 3.2]", "[tenkey 0.0]", "[review 8600]")
// and its fields, one "name: value" a line, named as the definition's fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tutor/lesson_definition.h"
#include "tutor/source_text.h"

// One lesson of a source: the file it becomes and where it was written.
struct LessonBlock {
    int number = 0;  // the definition file's number
    int mode = 0;    // 0 standard keyboard, 1 ten-key pad
    bool review = false;
    std::string file;
    int line = 0;
    LessonDefinition definition;
};

// Appends the lessons of a source file to `blocks` and what is wrong with it
// to `errors`; false when something is.
bool ParseLessonSource(std::string_view source, const std::string& fileName, std::vector<LessonBlock>& blocks,
                       std::vector<SourceMessage>& errors);

// Reports every file number given by more than one block; false when one is.
bool CheckLessonNumbers(const std::vector<LessonBlock>& blocks, std::vector<SourceMessage>& errors);

// "06017.LSN": the file name of a definition below resources/lescont/.
std::string LessonFileName(int number);
