// The diagnostic log: printf-style lines in "logfile.txt" of a folder, each
// starting with the local date and time. The file is deleted when the log is
// opened and kept near 100 KB: once a line would start beyond 102400 bytes,
// writing starts again at 51200 after a wrap-around banner, so the start-up
// lines stay. Lines may be written from any thread.
#pragma once

#include "framework/shared_string.h"

// Starts logging into folder + "/logfile.txt", creating the folder (one
// level) when it is missing and deleting the previous file. A null or empty
// folder turns logging off.
void OpenLogFile(const char* folder);

// Writes one line; does nothing while logging is off. A line the file
// cannot take (it cannot be opened, or the folder is full) goes to standard
// error instead. Logging never reports errors of its own.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The path of the log file; empty while logging is off.
TSharedString GetLogFilePath();
