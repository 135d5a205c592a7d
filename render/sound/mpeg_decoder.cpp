#include "render/sound/mpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <mpg123.h>

#include "framework/file_handle.h"

namespace {

// Reads of the file layer for libmpg123 (POSIX read and lseek behaviour).
mpg123_ssize_t ReadCallback(void* handle, void* buffer, size_t bytes)
{
    const int wanted = static_cast<int>(std::min<size_t>(bytes, INT_MAX));
    return FileRead(static_cast<TFileHandle*>(handle), buffer, wanted);
}

off_t SeekCallback(void* handle, off_t offset, int whence)
{
    auto* file = static_cast<TFileHandle*>(handle);
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    int origin;
    switch (whence) {
    case SEEK_SET:
        origin = kSeekStart;
        break;
    case SEEK_CUR:
        origin = kSeekCurrent;
        break;
    case SEEK_END:
        origin = kSeekEnd;
        break;
    default:
        return -1;
    }
    FileSeek(file, static_cast<int>(offset), origin);
    return FileTell(file);
}

// Reads in a row that give no samples (the library skipping damaged frames)
// before the data counts as ended.
constexpr int kMaxIdleReads = 64;

bool IsPlayableFormat(long rate, int channels, int encoding)
{
    return encoding == MPG123_ENC_SIGNED_16 && (channels == 1 || channels == 2) && rate >= 100 && rate <= 200000;
}

}  // namespace

TMpegDecoder::~TMpegDecoder()
{
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
    if (m_file)
        FileClose(m_file);
}

bool TMpegDecoder::LooksLikeMpeg(const uint8_t* head, size_t size)
{
    if (!head)
        return false;
    // An ID3v2 tag: "ID3", version and revision below 0xFF, flags, a size of
    // four 7-bit bytes.
    if (size >= 10 && std::memcmp(head, "ID3", 3) == 0 && head[3] != 0xFF && head[4] != 0xFF &&
        ((head[6] | head[7] | head[8] | head[9]) & 0x80) == 0)
        return true;
    // A frame header: 11 sync bits, a known version and layer, a bit rate
    // index other than "bad" and a known sample rate.
    if (size < 4 || head[0] != 0xFF || (head[1] & 0xE0) != 0xE0)
        return false;
    const int version = (head[1] >> 3) & 3;
    const int layer = (head[1] >> 1) & 3;
    const int bitrate = head[2] >> 4;
    const int rate = (head[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

std::unique_ptr<TMpegDecoder> TMpegDecoder::OpenFile(TFilePtr& file)
{
    if (!file)
        return nullptr;
    // Older versions of the library need this once; newer ones ignore it.
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });

    std::unique_ptr<TMpegDecoder> decoder(new TMpegDecoder());
    int error = MPG123_OK;
    decoder->m_handle = mpg123_new(nullptr, &error);
    mpg123_handle* handle = decoder->m_handle;
    if (!handle)
        return nullptr;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // 16-bit signed samples at the stream's own rate and channel count.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // No clean-up callback: the file is closed here, by its one owner.
    if (mpg123_replace_reader_handle(handle, ReadCallback, SeekCallback, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, file.get()) != MPG123_OK)
        return nullptr;

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        !IsPlayableFormat(rate, channels, encoding))
        return nullptr;  // the destructor closes the stream, the caller keeps the file
    decoder->m_rate = static_cast<int>(rate);
    decoder->m_channels = channels;
    decoder->m_file = file.release();
    return decoder;
}

double TMpegDecoder::GetDuration() const
{
    const off_t length = m_handle ? mpg123_length(m_handle) : static_cast<off_t>(-1);
    return length > 0 && m_rate > 0 ? static_cast<double>(length) / m_rate : 0.0;
}

int TMpegDecoder::Read(uint8_t* destination, int bytes)
{
    if (!m_handle || !destination || m_formatChanged || m_ended || bytes <= 0)
        return 0;
    const int frameBytes = 2 * m_channels;
    bytes -= bytes % frameBytes;
    int total = 0;
    int idle = 0;
    while (total < bytes) {
        size_t done = 0;
        const int result = mpg123_read(m_handle, destination + total, static_cast<size_t>(bytes - total), &done);
        total += static_cast<int>(std::min<size_t>(done, static_cast<size_t>(bytes - total)));
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate != m_rate ||
                channels != m_channels || encoding != MPG123_ENC_SIGNED_16) {
                m_formatChanged = true;
                break;
            }
            continue;
        }
        if (result != MPG123_OK) {
            // The end of the track, or an error the library could not skip.
            m_ended = true;
            break;
        }
        if (done == 0) {
            if (++idle > kMaxIdleReads) {
                m_ended = true;
                break;
            }
        } else {
            idle = 0;
        }
    }
    return total - total % frameBytes;
}

bool TMpegDecoder::PcmSeek(int64_t frame)
{
    if (!m_handle || frame < 0)
        return false;
    m_formatChanged = false;
    m_ended = false;
    if (frame > 0)
        return mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
    // A seek keeps some of the decoder's filter state, so that the samples
    // after it differ slightly from those of the first pass; the start is
    // reached by opening the stream afresh, which gives them exactly.
    mpg123_close(m_handle);
    FileSeek(m_file, 0, kSeekStart);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open_handle(m_handle, m_file) != MPG123_OK ||
        mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate != m_rate ||
        channels != m_channels || encoding != MPG123_ENC_SIGNED_16) {
        m_ended = true;
        return false;
    }
    return true;
}
