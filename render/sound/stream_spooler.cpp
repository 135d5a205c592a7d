/*
 * TMemSpooler fills a stream's buffer from one sound's data, which it holds only weakly. Fill
 * calls Read in a loop and pads whatever is left with silence. Read copies from the decoded
 * samples, or reads the shared decoder after seeking it to this spooler's own position. With
 * looping, Fill rewinds to the start and keeps reading. Seek and Reset move the position that the
 * next Read starts from.
 */
#include "render/sound/stream_spooler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/sound/sound.h"

TMemSpooler::TMemSpooler(std::weak_ptr<TSoundData> data) : m_data(std::move(data))
{
}

int TMemSpooler::Read(TSoundData& data, uint8_t* destination, int bytes)
{
    if (bytes <= 0)
        return 0;
    if (data.IsDecoded()) {
        // The position is a byte offset into the decoded samples; the bytes left are clamped at 0,
        // so a position at or past the end reads nothing.
        const int64_t left = std::max<int64_t>(data.GetDecodedBytes() - m_position, 0);
        const int count = static_cast<int>(std::min<int64_t>(bytes, left));
        if (count > 0)
            std::memcpy(destination, data.GetSamples() + m_position, static_cast<size_t>(count));
        m_position += count;
        return count;
    }
    TOggDecoder* decoder = data.GetDecoder();
    if (!decoder)
        return 0;
    // Streams share the decoder: each reads from its own position.
    if (decoder->PcmTell() != m_position && !decoder->PcmSeek(m_position))
        return 0;
    const int count = decoder->Read(destination, bytes);
    // The decoder's position after the read becomes this spooler's; a negative tell keeps the old
    // position.
    const int64_t position = decoder->PcmTell();
    if (position >= 0)
        m_position = position;
    return count;
}

bool TMemSpooler::Fill(int bytes, uint8_t* destination, int* written, bool loop)
{
    if (written)
        *written = 0;
    if (bytes <= 0 || !destination)
        return false;
    std::shared_ptr<TSoundData> data = m_data.lock();
    int total = 0;
    // What the data does not fill is silence (written once, after the data).
    const auto silenceRest = [&] { std::memset(destination + total, 0, static_cast<size_t>(bytes - total)); };
    if (!data) {
        silenceRest();
        return false;
    }

    // Set after the first rewind of this call: a read of 0 bytes after it means the data is empty.
    bool rewound = false;
    for (;;) {
        const int count = Read(*data, destination + total, bytes - total);
        total += count;
        if (written)
            *written = total;
        if (total >= bytes)
            return true;
        // The data ran out before the destination was full.
        if (!loop) {
            silenceRest();
            return false;
        }
        // Data that gives nothing from its start would loop for ever: it ends.
        if (rewound && count == 0) {
            silenceRest();
            return false;
        }
        // The shared decoder is rewound too, though Read would seek it anyway when the positions
        // differ.
        if (TOggDecoder* decoder = data->GetDecoder())
            decoder->PcmSeek(0);
        m_position = 0;
        rewound = true;
    }
}

void TMemSpooler::Seek(double seconds)
{
    std::shared_ptr<TSoundData> data = m_data.lock();
    // The negated comparison also turns away NaN, not only negative times.
    if (!data || !(seconds >= 0.0))
        return;
    if (data->IsDecoded()) {
        const int frameBytes = data->GetChannels() * 2;
        // Truncated to a whole frame: at 44100 Hz stereo (4-byte frames), 1.5 s is frame 66150,
        // byte 264600. A time past the end clamps to the end of the data.
        const int64_t frame = static_cast<int64_t>(seconds * data->GetRate());
        const int64_t lastFrame = frameBytes > 0 ? data->GetDecodedBytes() / frameBytes : 0;
        m_position = std::min(frame, lastFrame) * frameBytes;
    } else if (TOggDecoder* decoder = data->GetDecoder()) {
        // A failed time seek leaves the position as it was.
        if (decoder->TimeSeek(seconds))
            m_position = std::max<int64_t>(decoder->PcmTell(), 0);
    }
}

double TMemSpooler::GetLength()
{
    std::shared_ptr<TSoundData> data = m_data.lock();
    return data ? data->GetDuration() : 0.0;
}

void TMemSpooler::Reset()
{
    if (std::shared_ptr<TSoundData> data = m_data.lock()) {
        if (TOggDecoder* decoder = data->GetDecoder())
            decoder->PcmSeek(0);
    }
    m_position = 0;
}
