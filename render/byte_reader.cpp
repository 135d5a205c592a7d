/*
 * Reads little-endian integers, floats and four-byte tags from a byte buffer, moving one position
 * forward through it. Any read past the end is padded with zeros, so the position never passes the
 * size. ReadFileBytes fills a string with a whole file, read in 64 KiB pieces.
 */
#include "render/byte_reader.h"

#include <algorithm>
#include <cstring>

#include "framework/file_handle.h"

void TByteReader::Read(void* out, size_t count)
{
    // Only the bytes that remain are copied, the rest of `out` is zeroed, and the position moves
    // by what was copied. Example: 2 bytes left and count 4 gives 2 copied, 2 zeroed, and the
    // position at the end.
    const size_t available = std::min(count, Remaining());
    if (available > 0)
        std::memcpy(out, m_bytes + m_position, available);
    if (available < count)
        std::memset(static_cast<uint8_t*>(out) + available, 0, count - available);
    m_position += available;
}

int32_t TByteReader::ReadInt32()
{
    uint8_t b[4];
    Read(b, 4);
    // Byte 0 is the lowest: bytes 01 02 03 04 give 0x04030201.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

uint16_t TByteReader::ReadUInt16()
{
    uint8_t b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

int16_t TByteReader::ReadInt16()
{
    return static_cast<int16_t>(ReadUInt16());
}

float TByteReader::ReadFloat()
{
    // The four bytes are the float's bit pattern; memcpy reinterprets them without an aliasing
    // cast.
    const uint32_t bits = static_cast<uint32_t>(ReadInt32());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool TByteReader::ReadTag(const char tag[4])
{
    char got[4];
    Read(got, 4);
    return std::memcmp(got, tag, 4) == 0;
}

void TByteReader::Skip(size_t count)
{
    m_position += std::min(count, Remaining());
}

bool ReadFileBytes(const TSharedString& name, std::string& bytes)
{
    TFileHandle file;
    if (!file.Open(name, kFileReadBinary))
        return false;
    // Cleared only once the open has succeeded, so a failed open leaves `bytes` untouched.
    bytes.clear();
    char buffer[65536];
    int got;
    // Reading stops at the first call that returns zero or less.
    while ((got = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    return true;
}
