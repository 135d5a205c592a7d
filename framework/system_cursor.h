// The built-in mouse cursor picture, shown when the program sets no cursor
// image of its own. The platform enters it into the file system as the
// memory file "__systemcursor__.png" when it is first needed.
#pragma once

inline constexpr const char* kSystemCursorName = "__systemcursor__.png";

extern const unsigned char kSystemCursorPng[];
extern const int kSystemCursorPngSize;
