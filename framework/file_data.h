// TFileData: the open file behind a TFileHandle, and two of its kinds: a file
// on disk (TDiskFileData) and a block of memory registered under a virtual name
// (TMemoryFile). The third kind, an entry of a flat-file archive, is
// TFlatFileMap (framework/flat_file_map.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/file_location.h"

// Open modes.
enum : int {
    kFileReadBinary = 0,
    kFileReadText = 1,   // reads drop every carriage return
    kFileWriteBinary = 2,
    kFileWriteText = 3,
    kFileAppendBinary = 4,
    kFileAppendText = 5,
};

// Seek origins (not the C library's values).
enum : int { kSeekCurrent = 0, kSeekStart = 1, kSeekEnd = 2 };

inline bool IsReadMode(int mode) { return mode < kFileWriteBinary; }

class TFileData {
public:
    virtual ~TFileData() = default;
    virtual bool Open(const TFileLocation& location, int mode) = 0;
    virtual void Close() = 0;
    // Steps back over the last byte read.
    virtual void Unget() = 0;
    virtual void Seek(int offset, int origin) = 0;
    virtual int Size() = 0;
    virtual int Tell() = 0;
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual bool AtEnd() = 0;
};

// A file on disk through the C library's buffered files. In text mode (1) reads
// drop carriage returns as they do for memory blocks and archive entries, so
// data written with CR LF line ends reads the same from every source; writes
// are never translated.
class TDiskFileData : public TFileData {
public:
    TDiskFileData() = default;
    ~TDiskFileData() override;
    TDiskFileData(const TDiskFileData&) = delete;
    TDiskFileData& operator=(const TDiskFileData&) = delete;

    bool Open(const TFileLocation& location, int mode) override;
    void Close() override;
    // Gives back the last byte of the last read, once; nothing after a seek or
    // at the start of the file.
    void Unget() override;
    // Never before the start; in the reading modes never past the end.
    void Seek(int offset, int origin) override;
    int Size() override;
    int Tell() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    // True only after a read tried to pass the end (or when no file is open).
    bool AtEnd() override;

private:
    FILE* m_file = nullptr;
    int m_lastByte = -1;
    int m_mode = 0;
};

// A block of memory, read-only; the block is not owned.
class TMemoryFile : public TFileData {
public:
    bool Open(const TFileLocation& location, int mode) override;
    void Close() override;
    void Unget() override;
    void Seek(int offset, int origin) override;
    int Size() override { return m_size; }
    int Tell() override { return m_position; }
    int Read(void* buffer, int count) override;
    int Write(const void*, int) override { return 0; }
    // True as soon as the position reaches the size.
    bool AtEnd() override { return m_position == m_size; }

private:
    const uint8_t* m_data = nullptr;
    int m_size = 0;
    int m_position = 0;
    int m_mode = 0;
};

namespace file_data_detail {

// Copies from data[*position] on into buffer until count bytes are stored or
// the data ends, dropping carriage returns in text mode. Advances *position
// over every byte consumed and returns the number stored.
int CopyOut(const uint8_t* data, int size, int* position, void* buffer, int count, bool textMode);

// The position a seek lands on, kept between 0 and size; origin values other
// than the three leave the position.
int64_t SeekTarget(int64_t position, int64_t size, int offset, int origin);

}  // namespace file_data_detail
