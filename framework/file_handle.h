// TFileHandle: an open file of the virtual file system, and the stdio-like
// functions over it. Every file of the program is opened by a virtual name
// and a mode (framework/file_data.h): 0 read binary, 1 read text (carriage
// returns dropped), 2 write binary, 3 write text, 4 append binary, 5 append
// text. Seek origins are 0 current, 1 start, 2 end.
#pragma once

#include <memory>

#include "framework/file_data.h"
#include "framework/shared_string.h"

class TFileHandle {
public:
    TFileHandle() = default;
    ~TFileHandle() = default;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    // Resolves the name (it must exist for the reading modes) and opens the
    // file data object for its location. For writing, missing folders below
    // "user:", "common:" and "desktop:" are created first, and once the file
    // is open its name enters the path index. A file already held is closed.
    bool Open(const TSharedString& name, int mode);
    // Takes a file that was opened without the virtual file system (a file
    // of the user's own, by its OS path); a file already held is closed.
    void Attach(std::unique_ptr<TFileData> data) { m_data = std::move(data); }
    void Close() { m_data.reset(); }
    bool IsOpen() const { return m_data != nullptr; }

    // Without a file these do nothing and give the value in brackets.
    int Read(void* buffer, int count);         // (0)
    int Write(const void* buffer, int count);  // (0)
    void Seek(int offset, int origin);
    int Tell();                                // (-1)
    int Size();                                // (0)
    bool AtEnd();                              // (true)
    void Unget();

private:
    std::unique_ptr<TFileData> m_data;
};

// A new handle on the heap, opened; null when the open fails. FileClose frees it.
TFileHandle* FileOpen(const char* name, int mode);
// Closes the file and frees the handle; null is allowed.
void FileClose(TFileHandle* file);
int FileRead(TFileHandle* file, void* buffer, int count);
int FileWrite(TFileHandle* file, const void* buffer, int count);
void FileSeek(TFileHandle* file, int offset, int origin);
// -1 when no file is held.
int FileTell(TFileHandle* file);
// 1 at the end (or with no file), else 0.
int FileEof(TFileHandle* file);
// The next byte (0-255), or -1 at the end.
int FileGetc(TFileHandle* file);
// Steps back over the byte last read; there is no byte argument.
void FileUngetc(TFileHandle* file);
// 1 when the handle holds no file, else 0.
int FileError(TFileHandle* file);
// Reads one line into buffer: bytes up to and including the first line feed
// or carriage return, at most n - 1 of them, followed by a zero. Returns
// buffer, or null when nothing could be read because the end was reached.
// A last line without a line feed is returned like any other. With n below 1
// (or a null buffer) nothing is written and the result is null.
char* FileGets(TFileHandle* file, char* buffer, int n);
