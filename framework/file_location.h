// TFileLocation: where the bytes behind a virtual file name are. The path
// index maps each name to one of these; the file handle opens the matching
// kind of file data object from it.
#pragma once

#include <cstdint>
#include <string>

struct TFileLocation {
    enum class Kind { None, Disk, Archive, Memory };

    Kind kind = Kind::None;
    std::string path;                 // Disk: the file's path as the OS spells it
    int slot = -1;                    // Archive: slot in the archive table
    int64_t offset = 0;               // Archive: byte offset of the entry in the archive
    int64_t size = 0;                 // Archive, Memory: size in bytes
    const uint8_t* address = nullptr; // Memory: first byte of the block (not owned)

    static TFileLocation Disk(std::string path)
    {
        TFileLocation location;
        location.kind = Kind::Disk;
        location.path = std::move(path);
        return location;
    }
    static TFileLocation Archive(int slot, int64_t offset, int64_t size)
    {
        TFileLocation location;
        location.kind = Kind::Archive;
        location.slot = slot;
        location.offset = offset;
        location.size = size;
        return location;
    }
    static TFileLocation Memory(const void* address, int64_t size)
    {
        TFileLocation location;
        location.kind = Kind::Memory;
        location.address = static_cast<const uint8_t*>(address);
        location.size = size;
        return location;
    }

    bool IsValid() const { return kind != Kind::None; }
    bool IsDisk() const { return kind == Kind::Disk; }
    bool IsArchive() const { return kind == Kind::Archive; }
    bool IsMemory() const { return kind == Kind::Memory; }

    // A readable form for log lines: the path, "@slot:offset,size" or "&address,size".
    std::string Describe() const;
};
