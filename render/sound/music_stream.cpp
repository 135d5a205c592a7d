#include "render/sound/music_stream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "framework/file_data.h"
#include "framework/file_handle.h"
#include "framework/log.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"
#include "render/sound/mpeg_decoder.h"
#include "render/sound/ogg_decoder.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"

namespace {

// The group of music streams. -1 is never given a volume of its own (as an
// argument it names every group), so the manager applies the master volume
// alone and the stream's level does the rest.
constexpr int kMusicStreamGroup = -1;

// The bytes read to tell the kinds of file apart.
constexpr int kHeadBytes = 16;
// The samples decoded on opening to see that the file holds sound.
constexpr int kProbeBytes = 4608;

}  // namespace

TMusicSpooler::~TMusicSpooler() = default;

std::unique_ptr<TMusicSpooler> TMusicSpooler::Open(const TSharedString& path)
{
    const std::string text(path.CStr(), static_cast<size_t>(path.Length()));
    // A path taken from the system (a folder listing, the file browser, a
    // stored choice) holds the system's own bytes and opens as it stands,
    // "\" included. Failing that, the path is program text: Windows-1252
    // made UTF-8, and then with "\" read as a separator.
    std::string osPath = text;
    if (!platform::IsReadableFile(osPath)) {
        std::string separated = text;
        std::replace(separated.begin(), separated.end(), '\\', '/');
        for (const std::string& candidate :
             {platform::Cp1252ToUtf8(text), separated, platform::Cp1252ToUtf8(separated)}) {
            if (platform::IsReadableFile(candidate)) {
                osPath = candidate;
                break;
            }
        }
    }
    auto data = std::make_unique<TDiskFileData>();
    if (text.empty() || !data->Open(TFileLocation::Disk(osPath), kFileReadBinary)) {
        LogPrintf("MusicStream: file not found: %s", path.CStr());
        return nullptr;
    }
    return Open(std::move(data), path.CStr());
}

std::unique_ptr<TMusicSpooler> TMusicSpooler::Open(std::unique_ptr<TFileData> data, const char* name)
{
    if (!name)
        name = "";
    if (!data) {
        LogPrintf("MusicStream: file not found: %s", name);
        return nullptr;
    }
    TFilePtr file(std::make_unique<TFileHandle>().release());
    file->Attach(std::move(data));

    std::unique_ptr<TMusicSpooler> spooler(new TMusicSpooler());
    spooler->m_name = name;
    // The kind of file is told by its first bytes, not by its name.
    uint8_t head[kHeadBytes] = {};
    const int headBytes = FileRead(file.get(), head, kHeadBytes);
    FileSeek(file.get(), 0, kSeekStart);
    if (headBytes >= 4 && std::memcmp(head, "OggS", 4) == 0) {
        spooler->m_ogg = TOggDecoder::OpenFile(file);
        if (spooler->m_ogg) {
            spooler->m_rate = spooler->m_ogg->GetRate();
            spooler->m_channels = spooler->m_ogg->GetChannels();
        }
    } else if (headBytes > 0 && TMpegDecoder::LooksLikeMpeg(head, static_cast<size_t>(headBytes))) {
        spooler->m_mpeg = TMpegDecoder::OpenFile(file);
        if (spooler->m_mpeg) {
            spooler->m_rate = spooler->m_mpeg->GetRate();
            spooler->m_channels = spooler->m_mpeg->GetChannels();
        }
    } else {
        LogPrintf("MusicStream: not Ogg Vorbis or MPEG audio: %s", name);
        return nullptr;
    }
    if (!spooler->m_ogg && !spooler->m_mpeg) {
        LogPrintf("MusicStream: cannot decode %s", name);
        return nullptr;
    }

    // A file whose start gives no samples would only ever play silence.
    uint8_t probe[kProbeBytes];
    if (spooler->Read(probe, kProbeBytes) == 0) {
        LogPrintf("MusicStream: no sound in %s", name);
        return nullptr;
    }
    if (!spooler->Rewind()) {
        LogPrintf("MusicStream: cannot decode %s", name);
        return nullptr;
    }
    return spooler;
}

int TMusicSpooler::Read(uint8_t* destination, int bytes)
{
    if (m_ogg)
        return m_ogg->Read(destination, bytes);
    if (m_mpeg)
        return m_mpeg->Read(destination, bytes);
    return 0;
}

bool TMusicSpooler::Rewind()
{
    if (m_ogg)
        return m_ogg->PcmSeek(0);
    if (m_mpeg)
        return m_mpeg->PcmSeek(0);
    return false;
}

bool TMusicSpooler::HasFormatChanged() const
{
    return (m_ogg && m_ogg->HasFormatChanged()) || (m_mpeg && m_mpeg->HasFormatChanged());
}

bool TMusicSpooler::Fill(int bytes, uint8_t* destination, int* written, bool loop)
{
    if (written)
        *written = 0;
    if (bytes <= 0 || !destination)
        return false;
    std::memset(destination, 0, static_cast<size_t>(bytes));
    if (m_ended || (!m_ogg && !m_mpeg))
        return false;

    const int frameBytes = 2 * m_channels;
    int total = 0;
    int rewinds = 0;
    bool afterRewind = false;
    for (;;) {
        const int count = Read(destination + total, bytes - total);
        total += count;
        if (written)
            *written = total;
        if (bytes - total < frameBytes)
            return true;
        // The data ran out before the destination was full.
        if (HasFormatChanged()) {
            LogPrintf("MusicStream: %s changes its format; the music ends", m_name.CStr());
            m_ended = true;
            return false;
        }
        if (!loop)
            return false;
        if (afterRewind && count == 0) {
            // Looping would never fill anything: the file changed under the
            // stream or cannot be read again.
            LogPrintf("MusicStream: nothing more comes from %s; the music ends", m_name.CStr());
            m_ended = true;
            return false;
        }
        if (rewinds == kMaxRewindsPerFill)
            return true;
        if (!Rewind()) {
            LogPrintf("MusicStream: cannot return to the start of %s; the music ends", m_name.CStr());
            m_ended = true;
            return false;
        }
        ++rewinds;
        afterRewind = true;
    }
}

void TMusicSpooler::Seek(double seconds)
{
    if (!(seconds >= 0.0))
        return;
    bool moved = false;
    if (m_ogg)
        moved = m_ogg->TimeSeek(seconds);
    else if (m_mpeg)
        moved = m_mpeg->PcmSeek(static_cast<int64_t>(seconds * m_rate));
    if (moved)
        m_ended = false;
}

double TMusicSpooler::GetLength()
{
    if (m_ogg)
        return m_ogg->GetDuration();
    if (m_mpeg)
        return m_mpeg->GetDuration();
    return 0.0;
}

void TMusicSpooler::Close()
{
    m_ogg.reset();
    m_mpeg.reset();
}

void TMusicSpooler::Reset()
{
    if (Rewind())
        m_ended = false;
}

// ---------------------------------------------------------------------------
// The player's handles

namespace {

struct TMusicTable {
    std::map<uint32_t, std::weak_ptr<TSoundStream>> streams;
    uint32_t next = 1;
};

TMusicTable& Table()
{
    static TMusicTable table;
    return table;
}

float LevelOf(int volume)
{
    return static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
}

}  // namespace

uint32_t MusicStreamOpen(const TSharedString& path, int volume)
{
    TSoundManager* manager = TSoundManager::Get();
    if (!manager) {
        LogPrintf("MusicStream: no sound manager for %s", path.CStr());
        return 0;
    }
    std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(path);
    if (!spooler)
        return 0;
    const int rate = spooler->GetRate();
    const int channels = spooler->GetChannels();
    std::shared_ptr<TSoundStream> stream = TSoundStream::Create(manager, std::move(spooler), true, kMusicStreamGroup,
                                                                nullptr);
    stream->SetLevel(LevelOf(volume));
    // Without an audio device the stream goes on silently on its clock.
    stream->CreateBuffer(rate, channels, 16, TSound::kStreamSeconds);
    manager->ApplyVolume(stream.get());

    TMusicTable& table = Table();
    std::erase_if(table.streams, [](const auto& entry) { return entry.second.expired(); });
    while (table.next == 0 || table.streams.count(table.next))
        ++table.next;
    const uint32_t handle = table.next++;
    table.streams[handle] = stream;
    return handle;
}

std::shared_ptr<TSoundStream> MusicStreamGet(uint32_t handle)
{
    TMusicTable& table = Table();
    auto it = table.streams.find(handle);
    if (it == table.streams.end())
        return nullptr;
    std::shared_ptr<TSoundStream> stream = it->second.lock();
    // A stream that played out has let go of its spooler and waits to be
    // released: it is music no more.
    TSoundLock lock(TSoundManager::Get());
    if (!stream || !stream->HasSpooler())
        return nullptr;
    return stream;
}

bool MusicStreamPlay(uint32_t handle)
{
    std::shared_ptr<TSoundStream> stream = MusicStreamGet(handle);
    if (!stream)
        return false;
    stream->Play(false);
    return true;
}

bool MusicStreamSetVolume(uint32_t handle, int volume)
{
    std::shared_ptr<TSoundStream> stream = MusicStreamGet(handle);
    TSoundManager* manager = TSoundManager::Get();
    if (!stream || !manager)
        return false;
    stream->SetLevel(LevelOf(volume));
    manager->ApplyVolume(stream.get());
    return true;
}

bool MusicStreamFree(uint32_t handle)
{
    std::shared_ptr<TSoundStream> stream = MusicStreamGet(handle);
    Table().streams.erase(handle);
    if (!stream)
        return false;
    stream->Stop(false);
    return true;
}
