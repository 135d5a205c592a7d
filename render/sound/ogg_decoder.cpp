#include "render/sound/ogg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "framework/file_handle.h"

void TFileCloser::operator()(TFileHandle* file) const
{
    FileClose(file);
}

// What libvorbisfile reads from: a block of memory or a file handle.
struct TOggSource {
    OggVorbis_File file{};
    bool open = false;  // ov_open_callbacks succeeded; ov_clear is due
    // Memory source.
    std::vector<uint8_t> memory;
    size_t position = 0;
    // File source: the handle, closed here only once the decoder owns it.
    TFileHandle* handle = nullptr;
    bool ownsHandle = false;
    // The link of a chained stream last read, and whether a link of another
    // format was met (the data then ends until the next seek).
    int link = -1;
    bool formatChanged = false;
};

namespace {

// --- Memory data source ---

size_t MemoryRead(void* destination, size_t size, size_t count, void* datasource)
{
    auto* source = static_cast<TOggSource*>(datasource);
    if (size == 0 || count == 0)
        return 0;
    const size_t left = source->memory.size() - std::min(source->position, source->memory.size());
    const size_t elements = std::min(count, left / size);
    if (elements > 0)
        std::memcpy(destination, source->memory.data() + source->position, elements * size);
    source->position += elements * size;
    return elements;
}

int MemorySeek(void* datasource, ogg_int64_t offset, int whence)
{
    auto* source = static_cast<TOggSource*>(datasource);
    const int64_t size = static_cast<int64_t>(source->memory.size());
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(source->position) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
    }
    source->position = static_cast<size_t>(std::clamp<int64_t>(target, 0, size));
    return 0;
}

int MemoryClose(void* datasource)
{
    auto* source = static_cast<TOggSource*>(datasource);
    std::vector<uint8_t>().swap(source->memory);
    source->position = 0;
    return 0;
}

long MemoryTell(void* datasource)
{
    return static_cast<long>(static_cast<TOggSource*>(datasource)->position);
}

// --- File data source (the framework's seek origins: 0 current, 1 start, 2 end) ---

size_t FileReadCallback(void* destination, size_t size, size_t count, void* datasource)
{
    auto* source = static_cast<TOggSource*>(datasource);
    if (size == 0 || count == 0 || size > INT_MAX)
        return 0;
    const size_t wanted = std::min(count, static_cast<size_t>(INT_MAX) / size) * size;
    const int got = FileRead(source->handle, destination, static_cast<int>(wanted));
    if (got <= 0)
        return 0;
    // A partial last element goes back to the file.
    const int partial = static_cast<int>(static_cast<size_t>(got) % size);
    if (partial != 0)
        FileSeek(source->handle, -partial, 0);
    return static_cast<size_t>(got) / size;
}

int FileSeekCallback(void* datasource, ogg_int64_t offset, int whence)
{
    auto* source = static_cast<TOggSource*>(datasource);
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    int origin;
    switch (whence) {
    case SEEK_SET: origin = 1; break;
    case SEEK_CUR: origin = 0; break;
    case SEEK_END: origin = 2; break;
    default: return -1;
    }
    FileSeek(source->handle, static_cast<int>(offset), origin);
    return 0;
}

int FileCloseCallback(void* datasource)
{
    auto* source = static_cast<TOggSource*>(datasource);
    if (source->ownsHandle)
        FileClose(source->handle);
    source->handle = nullptr;
    source->ownsHandle = false;
    return 0;
}

long FileTellCallback(void* datasource)
{
    return FileTell(static_cast<TOggSource*>(datasource)->handle);
}

// More broken packets in a row than this end the data.
constexpr int kMaxHoles = 64;

}  // namespace

TOggDecoder::TOggDecoder() : m_source(std::make_unique<TOggSource>()) {}

TOggDecoder::~TOggDecoder()
{
    if (m_source->open)
        ov_clear(&m_source->file);  // closes the source through its callback
}

std::unique_ptr<TOggDecoder> TOggDecoder::OpenMemory(std::vector<uint8_t> bytes)
{
    std::unique_ptr<TOggDecoder> decoder(new TOggDecoder());
    decoder->m_source->memory = std::move(bytes);
    if (!decoder->Open(false))
        return nullptr;
    return decoder;
}

std::unique_ptr<TOggDecoder> TOggDecoder::OpenFile(TFilePtr& file)
{
    if (!file)
        return nullptr;
    std::unique_ptr<TOggDecoder> decoder(new TOggDecoder());
    decoder->m_source->handle = file.get();
    if (!decoder->Open(true))
        return nullptr;  // the handle stays with the caller
    decoder->m_source->ownsHandle = true;
    file.release();
    return decoder;
}

bool TOggDecoder::Open(bool fromFile)
{
    TOggSource& source = *m_source;
    ov_callbacks callbacks;
    if (fromFile)
        callbacks = {FileReadCallback, FileSeekCallback, FileCloseCallback, FileTellCallback};
    else
        callbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};
    // A failed open leaves the source alone (libvorbisfile does not close it).
    if (ov_open_callbacks(&source, &source.file, nullptr, 0, callbacks) != 0)
        return false;
    source.open = true;

    const vorbis_info* info = ov_info(&source.file, -1);
    const double duration = ov_time_total(&source.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 100 || info->rate > 200000 ||
        !(duration >= 0.0)) {
        // Clear without closing: the source's owner is still the caller.
        source.file.datasource = nullptr;
        ov_clear(&source.file);
        source.open = false;
        return false;
    }
    m_rate = static_cast<int>(info->rate);
    m_channels = info->channels;
    m_duration = duration;
    // After opening a chained stream libvorbisfile may stand at a later link:
    // reading starts at the first sample.
    if (ov_pcm_tell(&source.file) != 0)
        ov_pcm_seek(&source.file, 0);
    return true;
}

int TOggDecoder::Read(uint8_t* destination, int bytes)
{
    TOggSource& source = *m_source;
    if (!source.open || source.formatChanged || bytes <= 0)
        return 0;
    int total = 0;
    int holes = 0;
    while (total < bytes) {
        int link = -1;
        const long got = ov_read(&source.file, reinterpret_cast<char*>(destination + total), bytes - total,
                                 0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &link);
        if (got == OV_HOLE) {
            if (++holes > kMaxHoles)
                break;
            continue;
        }
        if (got <= 0)
            break;
        holes = 0;
        if (link != source.link) {
            const vorbis_info* info = ov_info(&source.file, link);
            if (info == nullptr || info->channels != m_channels || info->rate != m_rate) {
                source.formatChanged = true;
                break;  // the bytes of the other format are dropped
            }
            source.link = link;
        }
        total += static_cast<int>(got);
    }
    return total;
}

bool TOggDecoder::PcmSeek(int64_t frame)
{
    if (!m_source->open)
        return false;
    m_source->formatChanged = false;
    return ov_pcm_seek(&m_source->file, frame) == 0;
}

int64_t TOggDecoder::PcmTell()
{
    return m_source->open ? ov_pcm_tell(&m_source->file) : -1;
}

bool TOggDecoder::TimeSeek(double seconds)
{
    if (!m_source->open)
        return false;
    m_source->formatChanged = false;
    return ov_time_seek(&m_source->file, seconds) == 0;
}

bool TOggDecoder::HasFormatChanged() const
{
    return m_source->formatChanged;
}
