// TOggDecoder: an open Ogg Vorbis stream (libvorbisfile) over a block of
// memory or an open file of the virtual file system. The decoder owns its
// source and closes it when it is destroyed; when opening fails the source
// stays with the caller, so that exactly one owner closes it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TFileHandle;
struct TOggSource;

// Closes a file handle of the file layer (FileClose).
struct TFileCloser {
    void operator()(TFileHandle* file) const;
};
using TFilePtr = std::unique_ptr<TFileHandle, TFileCloser>;

class TOggDecoder {
public:
    ~TOggDecoder();
    TOggDecoder(const TOggDecoder&) = delete;
    TOggDecoder& operator=(const TOggDecoder&) = delete;

    // Opens the stream over the bytes (which the decoder keeps). Null when the
    // bytes are no Ogg Vorbis stream the mixer can play (one or two channels,
    // 100 to 200,000 Hz, a known length).
    static std::unique_ptr<TOggDecoder> OpenMemory(std::vector<uint8_t> bytes);
    // Opens the stream over the file; on success the decoder takes the handle
    // out of `file`, on failure `file` still holds it.
    static std::unique_ptr<TOggDecoder> OpenFile(TFilePtr& file);

    int GetRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }
    double GetDuration() const { return m_duration; }

    // Reads 16-bit signed little-endian samples (whole frames) into the
    // destination: the bytes read, 0 at the end of the data. A broken packet
    // is passed over; a damaged stream, or a chained stream that changes its
    // rate or channels, ends the data.
    int Read(uint8_t* destination, int bytes);
    // Moves to a frame; false when the stream cannot seek there.
    bool PcmSeek(int64_t frame);
    // The frame the next read starts at (-1 when unknown).
    int64_t PcmTell();
    bool TimeSeek(double seconds);
    // True once a read met a chained link of another rate or channel count
    // (until the next seek).
    bool HasFormatChanged() const;

private:
    TOggDecoder();
    // Opens libvorbisfile over the decoder's source and checks the stream.
    bool Open(bool fromFile);

    std::unique_ptr<TOggSource> m_source;
    int m_rate = 0;
    int m_channels = 0;
    double m_duration = 0.0;
};
