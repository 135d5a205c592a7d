// Syllabus lesson definition files: "resources/lescont/0<n>.LSN", one lesson
// of the syllabus each, and beside them "resources/lescont_sp/0<n>.LSN", the
// same lessons in Spanish. Integers are 32-bit little-endian; a flag is such an
// integer, true when not 0; a text is a 32-bit length N and N bytes (the text
// ends early at a zero byte among them). The sixteen fields follow one
// another with no padding: position, item, title, description, content,
// content-from-code flag, evaluation flag, syllabus lesson number, reserved
// number, reserved flag, text length, location code, characters text,
// problem-keys flag, level, game code. Nothing after them is read.
//
// Each syllabus position owns a run of consecutive file numbers, one per
// item, from its first number (FirstLessonNumber); review lessons of level-2
// users are 8600 to 8602 (standard keyboard) and 8700 to 8702 (ten-key).
// The file form is shared by the reader (CLessonInfo) and the lesson
// compiler (tools/lsn_compile.cpp); the code words and their numbers by the
// reader and the syllabus check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/shared_string.h"

struct LessonDefinition {
    int32_t position = 0;  // the syllabus position it belongs to
    int32_t item = 0;      // the item within the position
    TSharedString title;
    TSharedString description;
    TSharedString content;             // the text, or a content code word
    bool contentFromCode = false;      // content is a code word whose text is generated
    bool evaluation = false;           // the progress record judges the result
    int32_t syllabusLessonNumber = 0;  // above 0: a syllabus lesson in the statistics
    int32_t reservedNumber = 0;
    bool reservedFlag = false;
    int32_t textLength = 0;      // characters of a generated text
    TSharedString locationCode;  // the screen or game ("LL_" words)
    TSharedString characters;    // the keys taught, or "diagnostic" / "advanced"
    bool problemKeys = false;    // the words practise the coach's problem keys
    int32_t level = 0;           // the user level the lesson belongs to
    TSharedString gameCode;      // "GDW", "GDW2", "REM", "REM2", "COW" or another word

    bool operator==(const LessonDefinition& other) const = default;
};

// A larger file is not read.
inline constexpr int kMaxLessonDefinitionSize = 16 * 1024 * 1024;

// The bytes of a definition file.
std::string EncodeLessonDefinition(const LessonDefinition& definition);
// Reads the sixteen fields; false, and `definition` untouched, when the bytes
// end before the last field or a text's length is negative or runs past
// them.
bool DecodeLessonDefinition(const void* data, size_t size, LessonDefinition& definition);

// "resources/lescont/0<n>.LSN", or for Spanish "resources/lescont_sp/0<n>.LSN".
TSharedString LessonDefinitionFileName(int n, bool spanish = false);

// A lesson is written once for learners of both languages. A title, a
// description or a fixed text written for each gives the English line, a
// line feed and the Spanish line; this is the line of the language asked
// for. A text without a line feed serves both and comes back whole.
TSharedString LanguageLine(const TSharedString& text, bool spanish);
// The definition a learner of one language gets, the one its file stores:
// title, description and a fixed text reduced to that language's line
// (LanguageLine); a code word and the other fields as they are.
LessonDefinition LanguageDefinition(const LessonDefinition& definition, bool spanish);

// --- The syllabus runs ---
inline constexpr int kStandardLastPosition = 25;
inline constexpr int kTenKeyLastPosition = 6;
// Items of the last position: those a level-2 user is given at random.
inline constexpr int kStandardLastItem = 41;
inline constexpr int kTenKeyLastItem = 19;
inline constexpr int kStandardReviewFirst = 8600;
inline constexpr int kTenKeyReviewFirst = 8700;
inline constexpr int kReviewCount = 3;

// The first file number of a position in a mode: standard 6000, 6001, 6007,
// ... 6183 for positions 0 to 25 (6001 for any other position); ten-key 8000,
// 8001, 8007, 8015, 8024, 8032, 8048 for 0 to 6 (8001 for any other).
int FirstLessonNumber(int mode, int position);
// The last position of a mode.
int LastPosition(int mode);
// The number of items of a position's run: up to the next position's first
// number, or the last position's 42 (standard) and 20 (ten-key) items; 0
// outside the positions.
int ItemCount(int mode, int position);
// The level of the lessons of a position: standard 0 up to position 10, 1
// up to 24, 2 at 25; ten-key 0 up to 4, 1 at 5, 2 at 6.
int PositionLevel(int mode, int position);
// The length of a generated text for an age value: 0.6 of it for the
// youngest (0), 0.8 for the next (1), the whole for the others.
int AgeTextLength(int length, int age);

// --- Code words ---
// Lesson types of the location codes "LL_INTRO" 0, "LL_DRILL" 1 ... ; -1 for
// a word outside the table (read as a standard lesson, type 3).
int LocationCodeType(const TSharedString& code);
// The location code of a lesson type; null for a type that none names.
const char* LocationCodeOfType(int type);
// A content code word and the content source it names; TRANSCRIPTION and
// DICTATION name a range, drawn at random.
struct ContentCodeWord {
    const char* word;
    int firstSource;
    int lastSource;
};
inline constexpr ContentCodeWord kContentCodeWords[] = {
    {"COMMON_WORDS", 31, 31},     {"FAMOUS_QUOTES", 2, 2},  {"CLASSIC_LIT", 1, 1},  {"HURDLE_WORDS", 3, 3},
    {"PATTERN_WORDS", 37, 37},    {"500_WORDS", 0, 0},      {"SYMBOL_TEXT", 5, 5},  {"FUN_FACTS", 7, 7},
    {"NUMBER_PRACTICE", 4, 4},    {"SENTENCES", 41, 41},    {"PARAGRAPHS", 42, 42}, {"BASIC", 43, 43},
    {"PROFICIENCY_EVAL", 44, 44}, {"TRANSCRIPTION", 9, 20}, {"DICTATION", 21, 30},  {"SPEEDTEST", 45, 45},
};
// The content source of any other code word.
inline constexpr int kOtherContentSource = 47;
// The entry of a code word (whole text, case matters); null when none.
const ContentCodeWord* FindContentCodeWord(const TSharedString& word);
