// The lesson made from the user's own text file: a plain text file (in
// Windows-1252, UTF-8 or UTF-16) or a ".docx" document becomes a timed lesson
// of type 0 that is not kept in the list of past lessons, and the current
// lesson of the user's progress record. The typing session names the file
// (the application state's practice file) and takes the new lesson with its
// next Begin.
//
// A file that makes no lesson is refused with its reason, a log line, and the
// progress record's current lesson as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/shared_string.h"
#include "tutor/lesson_record.h"
#include "tutor/text_cleanup.h"

class CUserHistory;

// At most this many bytes of a file are read, and a lesson holds at most this
// many characters.
inline constexpr int kTextFileLimit = 640000;

// Why a file made no lesson.
enum class TextFileRefusal {
    None,        // a lesson was made
    CannotOpen,  // missing, not a regular file (a folder, a pipe, a device) or unreadable
    NotText,     // a zero byte outside UTF-16, or mostly control characters
    Empty,       // nothing left once the blanks are trimmed (a .docx that cannot be read too)
    NoDigit,     // the ten-key pad's user gave a text without a digit
};
// A short English phrase for log lines ("cannot be opened", ...).
const char* DescribeTextFileRefusal(TextFileRefusal refusal);

// A file's bytes as single-byte text. A byte-order mark names the encoding
// (UTF-8, UTF-16 little- or big-endian); without one, bytes that hold at least
// one multi-byte UTF-8 sequence and nothing malformed are UTF-8, and anything
// else is Windows-1252 already. Characters the code page lacks and a sequence
// cut at the end are dropped. False (text empty) when the bytes are not text:
// a zero byte or character, or more control characters (other than tab, line
// feed, form feed and carriage return) than anything else.
bool DecodeUserText(std::string_view bytes, std::string& text);

// The text of the file (steps before a lesson is made): a name ending in
// ".docx" in any letter case is read through the installed document import
// (CUiHooks::ReadDocxText); any other is opened in the virtual file system,
// else as a disk file by its path (as given, then in its UTF-8 form), reading
// at most kTextFileLimit bytes of a regular file, and decoded. Then trailing
// and leading blanks go, the ten-key filter runs for a ten-key profile, and a
// text ending in "@" gets a carriage return. None when a lesson is made of
// `text`; then `cut`, when given, tells whether the file went on past the
// kTextFileLimit bytes (or characters of a document) that were taken.
TextFileRefusal ReadUserTextFile(const TSharedString& path, const TextCleanupOptions& options, TSharedString& text,
                                 bool* cut = nullptr);

// The flag block the lesson is built with: flag 19 (timed), and flag 18
// (number-pad form) when the document is in ten-key mode. The request's
// normal form later decides what stays of them.
std::array<int32_t, CLessonRecord::kFlagCount> TextFileLessonFlags(int documentMode);

struct TextFileLesson {
    TextFileRefusal refusal = TextFileRefusal::None;
    // The lesson was made of the file's first kTextFileLimit bytes only.
    bool cut = false;
    // The lesson made (a new record on a refusal).
    CLessonRecord lesson;

    bool Ok() const { return refusal == TextFileRefusal::None; }
};

// Reads the file and, when it gives a text, prepares a lesson from it through
// the progress record (type 0, content source 0x8000, length kTextFileLimit,
// no time limit, 255 errors allowed, goals 1, custom source 46, the flags of
// TextFileLessonFlags), marks it not kept and
// makes it the progress record's current lesson without preparing it again.
// The record filled is the session's own lesson when it passes one, else a
// temporary; either way the result holds a copy. On a refusal nothing is
// touched and the reason is logged and returned.
TextFileLesson LoadTextFile(const TSharedString& path, const TextCleanupOptions& options, CUserHistory& history,
                            CLessonRecord* sessionLesson = nullptr);
