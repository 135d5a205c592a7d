/*
 * Loads Ogg Vorbis sounds as cached assets and plays them as streams of the sound manager.
 * TSound::Get strips options from the name, looks the asset up under a key of file name, memory
 * flag and group, and opens the file into a TSoundData that the sound shares with its streams. The
 * data either decodes a short in-memory sound whole or keeps a decoder to run while it plays. Play
 * makes a stream and a TSoundInstance recorded in the data's instance set, and the stop and pause
 * calls walk copies of that set under the sound lock.
 */
#include "render/sound/sound.h"

#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_handle.h"
#include "framework/log.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"
#include "render/sound/stream_spooler.h"

// --- TSoundData ----------------------------------------------------------------

TSoundData::~TSoundData() = default;

// Takes the stream's instance out of the data's set; a stream without an instance changes nothing.
void TSoundData::Notify(TSoundStream* stream)
{
    if (!stream)
        return;
    if (std::shared_ptr<TSoundInstance> instance = stream->GetInstance())
        m_instances.erase(instance);
}

// With keepInMemory the whole file is read, closed and decoded from memory; otherwise the decoder
// takes the handle, and when that fails `file` still holds it for the caller.
bool TSoundData::Open(TFilePtr& file, bool keepInMemory)
{
    std::unique_ptr<TOggDecoder> decoder;
    if (keepInMemory) {
        // Size by seeking to the end (origin 2) and telling, then back to the start (origin 1)
        // before reading.
        FileSeek(file.get(), 0, 2);
        const int size = FileTell(file.get());
        FileSeek(file.get(), 0, 1);
        std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
        const int got = bytes.empty() ? 0 : FileRead(file.get(), bytes.data(), static_cast<int>(bytes.size()));
        // A short read shrinks the block to the bytes that came; a failed read leaves it empty.
        bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
        file.reset();  // the bytes are all the decoder needs
        decoder = TOggDecoder::OpenMemory(std::move(bytes));
    } else {
        decoder = TOggDecoder::OpenFile(file);
    }
    if (!decoder) {
        LogPrintf("OGG file could not be opened");
        return false;
    }
    m_rate = decoder->GetRate();
    m_channels = decoder->GetChannels();
    m_duration = decoder->GetDuration();

    // Long sounds, and sounds read from their file, are decoded while they play.
    if (m_duration > kDecodeWholeSeconds || !keepInMemory) {
        m_decoder = std::move(decoder);
        return true;
    }

    // Short sounds kept in memory are decoded whole now. The rate, channels and
    // duration are bounded (at most 2 seconds), so the size is too.
    const double bytes = (m_duration + 0.1) * m_channels * m_rate * 2;
    // For example 1.5 s of stereo at 44100 Hz gives (1.6 × 2 × 44100 × 2) + 4 = 282244 bytes; the
    // extra tenth of a second and 4 bytes leave room, so the loop below normally stops at the end
    // of the data rather than a full buffer.
    const int size = static_cast<int>(bytes) + 4;
    m_samples.assign(static_cast<size_t>(size), 0);
    int decoded = 0;
    // Reads until the buffer is full or the decoder gives 0 (end of data or a changed format);
    // only m_decodedBytes counts as sound, and the rest stays zero.
    while (decoded < size) {
        const int got = decoder->Read(m_samples.data() + decoded, size - decoded);
        if (got <= 0)
            break;
        decoded += got;
    }
    m_decodedBytes = decoded;
    m_decoded = true;
    return true;
}

// --- TSound ----------------------------------------------------------------------

TSound::TSound() : m_data(std::make_shared<TSoundData>())
{
    m_data->SetOwner(this);
}

TSound::~TSound()
{
    // Under the sound lock the data forgets its owner and every instance stops before this
    // reference drops; streams made by Play also hold the data, so it can outlive the sound.
    TSoundLock lock(TSoundManager::Get());
    m_data->SetOwner(nullptr);
    StopCopies();
    m_data.reset();
}

const void* TSound::ClassId()
{
    // The address of this function is an identity unique to the type; IsKindOf compares against it
    // and falls back to TAsset's.
    return reinterpret_cast<const void*>(&TSound::ClassId);
}

bool TSound::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

namespace {

TSoundListener& Listener()
{
    static TSoundListener listener;
    return listener;
}

// Does nothing without a listener; a request without data carries no name or group.
void Tell(TSoundRequest::Kind kind, const TSoundData* data, bool flag)
{
    if (!Listener())
        return;
    TSoundRequest request;
    request.kind = kind;
    if (data != nullptr) {
        request.name = data->GetFileName();
        request.group = data->GetGroup();
    }
    request.flag = flag;
    Listener()(request);
}

}  // namespace

void SetSoundListener(TSoundListener listener)
{
    Listener() = std::move(listener);
}

std::shared_ptr<TSound> TSound::Get(const TSharedString& name, bool keepInMemory, int group)
{
    if (name.IsEmpty())
        return nullptr;

    TSharedString fileName = name;
    // For example "music.ogg?group=3" gives group 3 and file "music.ogg"; atoi gives 0 when no
    // digits follow "group=".
    const int question = name.FindChar('?');
    if (question >= 0) {
        const TSharedString options = name.Substring(question + 1);
        const int at = options.Find("group=");
        if (at >= 0)
            group = std::atoi(options.CStr() + at + 6);
        fileName = name.Substring(0, question);
    }

    // For example "a.ogg;1;0": the same file with another memory flag or group is a separate
    // asset.
    const TSharedString key = TSharedString::Format("%s;%d;%d", fileName.CStr(), keepInMemory ? 1 : 0, group);
    TAssetManager* assets = TAssetManager::Get();
    if (assets) {
        std::shared_ptr<TAsset> found = assets->Find(key);
        if (found && found->IsKindOf(ClassId()))
            return std::static_pointer_cast<TSound>(found);
    }

    auto sound = std::make_shared<TSound>();
    // The sound is registered before its file is checked, yet a failed check or open still returns
    // null to this caller.
    if (assets)
        assets->Add(key, sound);
    sound->m_data->SetFileName(fileName);
    sound->m_data->SetGroup(group);

    // ".ogg" may stand anywhere in the name and in any case, "A.OGG" included.
    if (fileName.Find(".ogg", TSharedString::kIgnoreCase) < 0)
        return nullptr;

    TFilePtr file(FileOpen(fileName.CStr(), 0));
    if (!file) {
        LogPrintf("TSound::Get: OGG file not found: %s", fileName.CStr());
        Tell(TSoundRequest::kMissing, sound->m_data.get(), false);
        return nullptr;
    }
    if (!sound->m_data->Open(file, keepInMemory)) {
        LogPrintf("TSound::Get: Error loading %s", fileName.CStr());
        Tell(TSoundRequest::kMissing, sound->m_data.get(), false);
        return nullptr;  // `file`, when the data did not take it, is closed here
    }
    return sound;
}

void TSound::RegisterLoader(TAssetManager& manager)
{
    manager.RegisterLoader(
        "ogg", [](const TSharedString& name) -> std::shared_ptr<TAsset> { return TSound::Get(name, true, 0); });
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop)
{
    Tell(TSoundRequest::kPlay, m_data.get(), loop);
    if (!m_data || !m_data->HasData()) {
        LogPrintf("Play of uninitialized sound");
        return nullptr;
    }
    TSoundManager* manager = TSoundManager::Get();
    if (!manager) {
        LogPrintf("No Sound Manager");
        return nullptr;
    }
    // The stream, its instance and the set entry are made under one lock, so the sound thread
    // never meets a stream whose instance is not yet recorded.
    TSoundLock lock(manager);
    std::shared_ptr<TSoundStream> stream = TSoundStream::Create(manager, std::make_unique<TMemSpooler>(m_data), loop,
                                                                m_data->GetGroup(), m_data);
    // The instance holds the stream and the sound weakly; the data's set is what keeps the
    // instance alive.
    auto instance = std::make_shared<TSoundInstance>(stream, std::static_pointer_cast<TSound>(weak_from_this().lock()));
    stream->SetInstance(instance);
    m_data->Instances().insert(instance);

    // A sound decoded whole and played once plays from its decoded samples:
    // no ring to make, clear and fill on the key that plays it. Otherwise a
    // ring; without a buffer (no audio device) the stream runs on its clock.
    const bool shared = !loop && m_data->IsDecoded() && m_data->GetDecodedBytes() > 0 &&
                        stream->CreateSharedBuffer(m_data->GetRate(), m_data->GetChannels(),
                                                   std::shared_ptr<const uint8_t>(m_data, m_data->GetSamples()),
                                                   static_cast<uint32_t>(m_data->GetDecodedBytes()));
    if (!shared)
        stream->CreateBuffer(m_data->GetRate(), m_data->GetChannels(), 16, kStreamSeconds);
    // For example a one-shot of 1.5 s in a ring whose length exceeds that plays the buffer once;
    // otherwise the ring is refilled as it plays.
    if (shared)
        stream->Play(true);
    else if (!loop && stream->GetBufferLength() > m_data->GetDuration())
        stream->Play(true);  // the whole sound fits: the buffer plays once
    else
        stream->Play(false);  // a ring refilled while it plays
    return instance;
}

bool TSound::StopInstance(const std::shared_ptr<TSoundInstance>& instance)
{
    if (!instance)
        return false;
    TSoundLock lock(TSoundManager::Get());
    // Held for the call: leaving the set may drop the last reference.
    std::shared_ptr<TSoundInstance> held = instance;
    // A stream whose notify target is other data is left playing; only the set entry goes.
    m_data->Instances().erase(held);
    std::shared_ptr<TSoundStream> stream = held->GetStream();
    if (stream && stream->GetNotifyTarget() == m_data)
        stream->Stop(false);
    return true;
}

bool TSound::StopAll()
{
    Tell(TSoundRequest::kStopAll, m_data.get(), false);
    return StopCopies();
}

bool TSound::StopCopies()
{
    TSoundLock lock(TSoundManager::Get());
    // Stopping takes instances out of the set: walk a copy.
    const std::vector<std::shared_ptr<TSoundInstance>> instances(m_data->Instances().begin(),
                                                                 m_data->Instances().end());
    bool stopped = false;
    // StopInstance is written first so the || never skips a call once one has stopped.
    for (const auto& instance : instances)
        stopped = StopInstance(instance) || stopped;
    return stopped;
}

bool TSound::SetPaused(bool paused)
{
    Tell(TSoundRequest::kSetPaused, m_data.get(), paused);
    TSoundLock lock(TSoundManager::Get());
    const std::vector<std::shared_ptr<TSoundInstance>> instances(m_data->Instances().begin(),
                                                                 m_data->Instances().end());
    for (const auto& instance : instances) {
        if (std::shared_ptr<TSoundStream> stream = instance->GetStream())
            stream->SetPaused(paused);
    }
    // True when any instance was found, even if its stream was already gone.
    return !instances.empty();
}

// --- TSoundInstance ----------------------------------------------------------------

TSoundInstance::TSoundInstance(std::weak_ptr<TSoundStream> stream, std::weak_ptr<TSound> sound)
    : m_stream(std::move(stream)), m_sound(std::move(sound))
{
}

void TSoundInstance::Stop()
{
    std::shared_ptr<TSound> sound = m_sound.lock();
    // Once the sound is gone the listener still hears the stop, with no name or group.
    Tell(TSoundRequest::kStopInstance, sound ? sound->GetData().get() : nullptr, false);
    if (sound)
        sound->StopInstance(shared_from_this());
}
