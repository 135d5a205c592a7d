// TByteReader: little-endian values read in order from bytes in memory, for
// the readers of binary asset files. A read past the end gives zero bytes,
// so a file cut short reads as if it went on with zeros; the reader says how
// much is left, so that counts can be checked before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/shared_string.h"

class TByteReader {
public:
    TByteReader(const void* bytes, size_t size) : m_bytes(static_cast<const uint8_t*>(bytes)), m_size(size) { }

    size_t Remaining() const { return m_size - m_position; }

    // Copies `count` bytes; those past the end are zeros.
    void Read(void* out, size_t count);
    int32_t ReadInt32();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    float ReadFloat();
    // Whether the next four bytes are the tag (they are consumed either way).
    bool ReadTag(const char tag[4]);
    // Skips up to `count` bytes.
    void Skip(size_t count);

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position = 0;
};

// Reads a whole file of the virtual file system in binary mode; false when it
// does not open.
bool ReadFileBytes(const TSharedString& name, std::string& bytes);
