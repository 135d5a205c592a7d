/*
 * Turns a TFileLocation into readable text and implements two TFileData kinds: a disk file over
 * the C library's buffered FILE, and a read-only view of a memory block that it does not own. The
 * memory kind passes its copying and its seek arithmetic to the two helpers in file_data_detail,
 * which take the position by pointer or by value so that the object keeps the only state. The disk
 * kind records its open mode and the last byte read. Without a successful Open, every other call
 * returns 0, or true for AtEnd, and Close (which the destructor also runs) resets the state.
 */
#include "framework/file_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

std::string TFileLocation::Describe() const
{
    // 96 bytes hold the archive and memory forms; snprintf truncates rather than overflowing.
    // Example: slot 3, offset 1024, size 200 gives "@3:1024,200".
    char text[96];
    switch (kind) {
    case Kind::Disk:
        return path;
    case Kind::Archive:
        std::snprintf(text, sizeof text, "@%d:%lld,%lld", slot, static_cast<long long>(offset),
                      static_cast<long long>(size));
        return text;
    case Kind::Memory:
        std::snprintf(text, sizeof text, "&%llu,%lld",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)),
                      static_cast<long long>(size));
        return text;
    case Kind::None:
        break;
    }
    // Kind::None falls through to an empty string.
    return {};
}

namespace file_data_detail {

// Binary mode copies min(count, size - pos) bytes in one memcpy. Text mode walks byte by byte, so
// a consumed carriage return advances the position without counting toward count. Example: data
// "a\r\nb" with count 2 stores "a\n" and leaves the position at 3, after three consumed bytes.
int CopyOut(const uint8_t* data, int size, int* position, void* buffer, int count, bool textMode)
{
    // Null pointers, a non-positive count or a position at or past the end return 0 and leave
    // *position as it was.
    if (!data || !buffer || count <= 0 || *position >= size)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int pos = *position;
    if (!textMode) {
        int n = std::min(count, size - pos);
        std::memcpy(out, data + pos, static_cast<size_t>(n));
        *position = pos + n;
        return n;
    }
    int stored = 0;
    while (stored < count && pos < size) {
        uint8_t byte = data[pos++];
        if (byte != '\r')
            out[stored++] = byte;
    }
    *position = pos;
    return stored;
}

int64_t SeekTarget(int64_t position, int64_t size, int offset, int origin)
{
    // The target is computed in 64 bits, so a position plus an int offset cannot overflow before
    // the clamp. Example: size 10 with offset -3 from the end gives 7, and offset 20 from the
    // start clamps to 10.
    int64_t target;
    switch (origin) {
    case kSeekCurrent: target = position + offset; break;
    case kSeekStart: target = offset; break;
    case kSeekEnd: target = size + offset; break;
    default: return position;
    }
    return std::clamp<int64_t>(target, 0, size);
}

}  // namespace file_data_detail

// ---------------------------------------------------------------------------
// TDiskFileData

TDiskFileData::~TDiskFileData()
{
    Close();
}

bool TDiskFileData::Open(const TFileLocation& location, int mode)
{
    // Closing first means a reopened object never keeps the earlier FILE open.
    Close();
    if (!location.IsDisk() || location.path.empty())
        return false;
    const char* cmode;
    switch (mode) {
    case kFileWriteBinary:
    case kFileWriteText: cmode = "wbe"; break;
    case kFileAppendBinary:
    case kFileAppendText: cmode = "abe"; break;
    default: cmode = "rbe"; break;  // 0, 1 and anything else read
    }
    FILE* file = nullptr;
    if (cmode[0] == 'r') {
        // Only a regular file is read: a folder, a pipe or a device is not a
        // file, and opening a pipe that nobody writes would wait for ever, so
        // the open itself does not block.
        const int fd = ::open(location.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info;
        // F_SETFL with 0 clears O_NONBLOCK again, so later reads wait for data as usual. Once
        // fdopen succeeds the FILE owns the descriptor, so the descriptor is closed by hand only
        // on failure.
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0 ||
            !(file = fdopen(fd, cmode))) {
            ::close(fd);
            return false;
        }
    } else {
        file = std::fopen(location.path.c_str(), cmode);
        if (!file)
            return false;
        struct stat info;
        // A path that turns out to be a folder is closed again and refused.
        if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
            std::fclose(file);
            return false;
        }
    }
    m_file = file;
    m_mode = mode;
    // -1 marks that there is no byte to give back.
    m_lastByte = -1;
    return true;
}

void TDiskFileData::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_lastByte = -1;
}

void TDiskFileData::Unget()
{
    if (!m_file || m_lastByte < 0)
        return;
    // At offset 0 there is nothing before the position, so nothing is pushed back. Clearing
    // m_lastByte afterwards allows only one unget per read.
    if (std::ftell(m_file) > 0)
        std::ungetc(m_lastByte, m_file);
    m_lastByte = -1;
}

void TDiskFileData::Seek(int offset, int origin)
{
    if (!m_file)
        return;
    int64_t position = std::ftell(m_file);
    if (position < 0)
        return;
    int64_t target;
    switch (origin) {
    case kSeekCurrent: target = position + offset; break;
    // Size flushes in the writing modes, so buffered bytes count toward the end.
    case kSeekEnd: target = static_cast<int64_t>(Size()) + offset; break;
    default: target = offset; break;
    }
    target = std::max<int64_t>(target, 0);
    // Only the reading modes clamp to the size; the writing modes may seek past the end. Example:
    // at 80 in a 100-byte file, Seek(50, kSeekCurrent) lands on 100.
    if (IsReadMode(m_mode))
        target = std::min<int64_t>(target, Size());
    // A target that a long cannot hold leaves the position unchanged.
    if (target > LONG_MAX)
        return;
    std::fseek(m_file, static_cast<long>(target), SEEK_SET);
    m_lastByte = -1;
}

int TDiskFileData::Size()
{
    if (!m_file)
        return 0;
    if (!IsReadMode(m_mode))
        std::fflush(m_file);
    struct stat info;
    if (fstat(fileno(m_file), &info) != 0)
        return 0;
    // Sizes above INT_MAX are reported as INT_MAX.
    return static_cast<int>(std::min<int64_t>(info.st_size, INT_MAX));
}

int TDiskFileData::Tell()
{
    if (!m_file)
        return 0;
    long position = std::ftell(m_file);
    // An ftell failure returns -1, which passes through the min unchanged.
    return static_cast<int>(std::min<long>(position, INT_MAX));
}

int TDiskFileData::Read(void* buffer, int count)
{
    if (!m_file || !buffer || count <= 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int stored = 0;
    if (m_mode != kFileReadText) {
        stored = static_cast<int>(std::fread(out, 1, static_cast<size_t>(count), m_file));
    } else {
        // Each fread fills the space still free, then std::remove squeezes the carriage returns
        // out of the new span. The loop goes on until count bytes are stored or fread returns 0,
        // so dropped bytes are replaced. Example: count 4 over "ab\r\ncd" stores "ab\n" first,
        // then reads "c".
        while (stored < count) {
            size_t got = std::fread(out + stored, 1, static_cast<size_t>(count - stored), m_file);
            if (got == 0)
                break;
            uint8_t* end = std::remove(out + stored, out + stored + got, static_cast<uint8_t>('\r'));
            stored = static_cast<int>(end - out);
        }
    }
    if (stored > 0)
        m_lastByte = out[stored - 1];
    return stored;
}

int TDiskFileData::Write(const void* buffer, int count)
{
    if (!m_file || !buffer || count <= 0 || IsReadMode(m_mode))
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_file));
}

bool TDiskFileData::AtEnd()
{
    return !m_file || std::feof(m_file) != 0;
}

// ---------------------------------------------------------------------------
// TMemoryFile

bool TMemoryFile::Open(const TFileLocation& location, int mode)
{
    // m_mode is set even when the open then fails.
    Close();
    m_mode = mode;
    // Only the reading modes are accepted, and a block larger than INT_MAX is refused because
    // positions are ints.
    if (!location.IsMemory() || !location.address || !IsReadMode(mode) || location.size < 0 ||
        location.size > INT_MAX)
        return false;
    m_data = location.address;
    m_size = static_cast<int>(location.size);
    m_position = 0;
    return true;
}

void TMemoryFile::Close()
{
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

void TMemoryFile::Unget()
{
    // This steps back one raw byte whether or not a read happened; at position 0 the clamp keeps
    // 0.
    Seek(-1, kSeekCurrent);
}

void TMemoryFile::Seek(int offset, int origin)
{
    if (m_data)
        m_position = static_cast<int>(file_data_detail::SeekTarget(m_position, m_size, offset, origin));
}

int TMemoryFile::Read(void* buffer, int count)
{
    // Text handling applies only when the mode is kFileReadText.
    return file_data_detail::CopyOut(m_data, m_size, &m_position, buffer, count, m_mode == kFileReadText);
}
