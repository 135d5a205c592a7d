// Writing a file so that a crash or power cut leaves either the old or the new
// contents, never a torn mix; and giving a file a second name without copying.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// Writes the bytes to a temporary file in the same folder, flushes and syncs
// it, renames it over the path and syncs the folder. An existing file keeps
// its permission bits. On failure the temporary file is removed, the old file
// is left as it was, the result is false and errno says which error the
// failing step met (ENOSPC, EACCES, ...). After a write, the temporary files
// of the same path that killed writers left behind are removed.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

// Makes newPath a second name (a hard link) of the file at existing: no bytes
// are copied, so it needs no space. False when newPath exists already or the
// file system refuses (no hard links there, another device).
bool LinkFile(const std::string& existing, const std::string& newPath);

// The system calls that the two functions above make, each returning what the
// call of its name returns (-1 with errno set on failure). The program always
// uses the system's; a test puts in its own to make one step fail, as a full
// disk or a refusing file system would, and checks what the callers do then.
struct FileOperations {
    std::function<int(const char* path, int flags, unsigned mode)> open;
    std::function<long(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* existing, const char* newPath)> link;
};

// The system's operations.
FileOperations SystemFileOperations();
// Replaces the operations in use; returns the ones replaced. Not for use while
// another thread writes files.
FileOperations ReplaceFileOperations(FileOperations operations);

}  // namespace platform
