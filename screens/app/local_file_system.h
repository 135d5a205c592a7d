// The file system of the local disks as the file browser sees it: an
// abstract interface (ZFileSystem) with one implementation on the machine's
// own disks (ZLocalFileSystem), the entries a folder listing is made of, and
// the paths the browser and the lesson designer work with.
//
// Paths are the operating system's bytes: "/" separates components, a folder
// path ends in "/", and every other byte ("\" included) belongs to a name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"

// One item of the file browser's list.
struct FileBrowserEntry {
    enum class Kind : uint8_t {
        kUp,      // back to the folder above (or to the roots)
        kRoot,    // a folder to start from; its name is its whole path
        kFolder,  // a folder of the listing
        kFile,    // a regular file of the listing
    };

    Kind kind = Kind::kFile;
    // The name as the OS spells it (a root: its path; the up entry: its
    // label, mark-up).
    TSharedString name;
    uint64_t size = 0;  // a file's size in bytes; 0 for the others
};

using FileBrowserEntries = std::vector<std::unique_ptr<FileBrowserEntry>>;

// A request on one open file. Open, Read, Write and Close use these fields;
// the descriptor, the size and the results are -1 after a failure.
struct ZFileRequest {
    const char* path = nullptr;  // the OS's bytes, zero-terminated
    int32_t fd = -1;
    int32_t position = 0;  // offset from the start of the file
    int32_t size = 0;      // the file's size after Open
    void* buffer = nullptr;
    int32_t readResult = 0;
    int32_t readCount = 0;
    int32_t writeResult = 0;
    int32_t writeCount = 0;
    int32_t openFlags = 0;  // open(2) flags
    int32_t mode = 0;       // permission bits of a created file
};

class ZFileSystem {
public:
    virtual ~ZFileSystem() = default;
    virtual bool Open(ZFileRequest& request) = 0;
    virtual bool Read(ZFileRequest& request) = 0;
    virtual bool Write(ZFileRequest& request) = 0;
    virtual bool Close(ZFileRequest& request) = 0;
    // Appends the folders and regular files that match the pattern (a folder
    // path followed by a shell wildcard for the names: "/home/ana/*") to
    // `entries`, in byte order of their names, and sets `count` to their
    // number. False when nothing was listed (the folder cannot be read, or
    // nothing matches).
    virtual bool ListDirectory(const TSharedString& pattern, FileBrowserEntries& entries, int32_t& count) = 0;
};

class ZLocalFileSystem : public ZFileSystem {
public:
    // The program's one instance, which lives for the whole run.
    static ZLocalFileSystem& Get();

    // Opens the path with the request's flags and mode (never inherited by
    // child processes). Only a regular file of at most 2^31 - 1 bytes opens:
    // a pipe or device is refused at once instead of blocking the program.
    bool Open(ZFileRequest& request) override;
    // Reads up to readCount bytes at position into buffer; readResult is the
    // number read.
    bool Read(ZFileRequest& request) override;
    // Writes writeCount bytes of buffer at position; writeResult is the
    // number written.
    bool Write(ZFileRequest& request) override;
    // Closes the descriptor and forgets it.
    bool Close(ZFileRequest& request) override;
    // Links are followed; pipes, devices, sockets and links that lead nowhere
    // are left out. Names starting with "." are listed.
    bool ListDirectory(const TSharedString& pattern, FileBrowserEntries& entries, int32_t& count) override;
};

// The real path of a virtual name ("desktop:", "user:custom/30001.mcq") as
// the OS spells it, or a real path ("/...") unchanged; empty when the name is
// an archive entry, a memory block or nothing at all. Put into a Lua text,
// the result goes through EscapeLuaString between quotes.
TSharedString ResolvePathForLua(const TSharedString& path);

// The path with a "/" at its end.
TSharedString EnsureTrailingSeparator(const TSharedString& path);

// The text after the name's last "." in lower case; empty when the name has
// no "." or its only "." is its first byte (".bashrc").
TSharedString GetFileExtension(const TSharedString& name);
