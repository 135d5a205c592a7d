// TMpegDecoder: an open MPEG audio stream (MP3, and layers I and II) decoded
// by libmpg123 from an open file of the file layer, read piece by piece as
// the samples are asked for. Output is 16-bit signed little-endian at the
// stream's own rate and channel count; the encoder's delay and padding are
// cut (gapless), so a stream looped from its end to its start has no seam.
// The decoder owns its file once opening succeeded; when it fails the file
// stays with the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/sound/ogg_decoder.h"

struct mpg123_handle_struct;

class TMpegDecoder {
public:
    ~TMpegDecoder();
    TMpegDecoder(const TMpegDecoder&) = delete;
    TMpegDecoder& operator=(const TMpegDecoder&) = delete;

    // True when the bytes at the start of a file begin MPEG audio: an ID3v2
    // tag, or a frame header at the first byte.
    static bool LooksLikeMpeg(const uint8_t* head, size_t size);

    // Opens the stream over the file; on success the decoder takes the
    // handle out of `file`, on failure `file` still holds it. Null when no
    // frame can be decoded from the start, or the format is not one or two
    // channels.
    static std::unique_ptr<TMpegDecoder> OpenFile(TFilePtr& file);

    int GetRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }
    // The length in seconds, as far as the stream tells it (an estimate for
    // streams without a length header).
    double GetDuration() const;

    // Reads whole frames of samples into the destination: the bytes read, 0
    // at the end of the data. A stream whose rate or channel count changes
    // ends there (HasFormatChanged).
    int Read(uint8_t* destination, int bytes);
    // Moves to a frame; false when the stream cannot seek there. Clears the
    // format change. Frame 0 opens the stream afresh: the samples from the
    // start are then exactly those of the first pass.
    bool PcmSeek(int64_t frame);
    bool HasFormatChanged() const { return m_formatChanged; }

private:
    TMpegDecoder() = default;

    mpg123_handle_struct* m_handle = nullptr;
    TFileHandle* m_file = nullptr;  // owned once opening succeeded
    int m_rate = 0;
    int m_channels = 0;
    bool m_formatChanged = false;
    bool m_ended = false;
};
