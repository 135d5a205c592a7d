// Lesson files (".mcq"): one lesson record on disk. Little-endian integers, no
// padding; a string is a 32-bit length and that many bytes (the text ends at
// the first zero among them). In order: the version word; the time limit,
// maximum errors, speed goal and accuracy goal (int32); the word count (int32,
// only after "TOLVA2000"); the lesson type, typing mode and content source
// (int32); settings 0 to 15 and flags 0 to 23 (int16 each); the title,
// description, lesson text, dictation marks, source line and transcription
// instructions (strings); the number of dictation sound files and their names.
// With "TOLVA2000" the time limit is at byte 13, the word count at 29, the
// content source at 41, the settings at 45, the flags at 77 and the title's
// length at 125.
//
// The program writes "TOLVA2000" and reads it, "TOLVA1700" and "Tolva1500"
// (compared with case). A file that ends early reads as far as it goes:
// numbers past the end keep their values, texts past the end are empty, and
// the dictation names are those the file holds. CLessonRecord::WriteFile and
// ReadFile are in lesson_file.cpp.
#pragma once

#include "framework/shared_string.h"

inline constexpr const char* kLessonFileVersion = "TOLVA2000";
inline constexpr const char* kLessonFileVersion1700 = "TOLVA1700";
inline constexpr const char* kLessonFileVersion1500 = "Tolva1500";
// Larger files are refused.
inline constexpr int kMaxLessonFileSize = 16 * 1024 * 1024;

// Whether the host stores integers big-endian. The files are little-endian
// on every host: they are read and written byte by byte.
bool IsBigEndianHost();

// The words of a lesson text: the non-empty pieces between line feeds,
// spaces and tabs (a carriage return is part of a word).
int CountLessonWords(const TSharedString& text);
