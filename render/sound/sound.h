// TSound: an Ogg Vorbis sound loaded as an asset. TSound::Get finds or loads
// it by name (a "?group=N" suffix names its sound group), either decoded whole
// into memory at load (files kept in memory and at most 2 seconds long) or
// decoded while it plays (from its file, or from the compressed bytes kept in
// memory). TSound::Play starts one playing copy: a TSoundInstance backed by a
// TSoundStream that the sound manager owns and feeds.
//
// Everything here runs on the main thread; the sound thread reads a sound's
// data only through a stream's spooler, under the sound manager's mutex.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "framework/asset.h"
#include "framework/shared_string.h"
#include "render/sound/ogg_decoder.h"

class TAssetManager;
class TSound;
class TSoundInstance;
class TSoundStream;

// Told when a stream that played its data ends.
class TStreamNotify {
public:
    virtual ~TStreamNotify() = default;
    virtual void Notify(TSoundStream* stream) = 0;
};

// A sound's data: its samples or its decoder, format and playing instances.
class TSoundData : public TStreamNotify {
public:
    // Sounds kept in memory and at most this long are decoded at load.
    static constexpr double kDecodeWholeSeconds = 2.0;

    TSoundData() = default;
    ~TSoundData() override;

    // The instance of the ended stream leaves the set of playing instances.
    void Notify(TSoundStream* stream) override;

    // Loads the data from the open file. Kept in memory: the file is read
    // whole (and closed) and decoded from memory; otherwise the decoder reads
    // the file, which it then owns. A file the decoder cannot open stays in
    // `file` for its owner to close. False (with a log line) when the data is
    // no playable Ogg Vorbis stream.
    bool Open(TFilePtr& file, bool keepInMemory);

    // True when there are samples to play (decoded, or a decoder).
    bool HasData() const { return m_decoded || m_decoder != nullptr; }
    bool IsDecoded() const { return m_decoded; }
    const uint8_t* GetSamples() const { return m_samples.data(); }
    int GetDecodedBytes() const { return m_decodedBytes; }
    int GetSampleBufferSize() const { return static_cast<int>(m_samples.size()); }
    TOggDecoder* GetDecoder() const { return m_decoder.get(); }
    int GetRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }
    double GetDuration() const { return m_duration; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    const TSharedString& GetFileName() const { return m_fileName; }
    void SetFileName(const TSharedString& name) { m_fileName = name; }
    TSound* GetOwner() const { return m_owner; }
    void SetOwner(TSound* owner) { m_owner = owner; }

    std::set<std::shared_ptr<TSoundInstance>>& Instances() { return m_instances; }

private:
    std::set<std::shared_ptr<TSoundInstance>> m_instances;
    int m_group = 0;
    bool m_decoded = false;
    std::vector<uint8_t> m_samples;  // the decoded samples (16-bit little-endian)
    int m_rate = 0;
    int m_channels = 0;
    double m_duration = 0.0;
    int m_decodedBytes = 0;
    std::unique_ptr<TOggDecoder> m_decoder;
    TSharedString m_fileName;
    TSound* m_owner = nullptr;
};

class TSound : public TAsset {
public:
    // The length of the buffer a played sound gets, in seconds.
    static constexpr float kStreamSeconds = 2.0f;

    TSound();
    ~TSound() override;

    const char* GetClassName() const override { return "TSound"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // The live sound of that name, loaded when there is none. A "?" ends the
    // file name; "group=N" after it replaces the group. Sounds are kept by
    // the asset manager under "file;keep;group". Empty when the name is
    // empty, names no ".ogg" file, or the file is missing or broken.
    static std::shared_ptr<TSound> Get(const TSharedString& name, bool keepInMemory, int group);
    // Registers the "ogg" loader of the asset manager (kept in memory, group 0
    // unless the name says otherwise).
    static void RegisterLoader(TAssetManager& manager);

    // Starts a new playing copy, looping or once. Empty (and a log line)
    // without data or without a sound manager.
    std::shared_ptr<TSoundInstance> Play(bool loop);
    // Stops one copy; false without one.
    bool StopInstance(const std::shared_ptr<TSoundInstance>& instance);
    // Stops every copy; true when one was stopped.
    bool StopAll();
    // Pauses or resumes every copy; true when there were copies.
    bool SetPaused(bool paused);

    const std::shared_ptr<TSoundData>& GetData() const { return m_data; }

private:
    // StopAll without telling the listener (the destructor's).
    bool StopCopies();

    std::shared_ptr<TSoundData> m_data;
};

// A request made of a sound, as the sound listener hears it: every request as
// it arrives, whether or not anything plays, so a sound whose file is missing
// or broken shows as well. `flag` is the loop flag of a play and the paused
// flag of a pause; the name is the sound's file name and group.
struct TSoundRequest {
    enum Kind { kMissing, kPlay, kStopAll, kSetPaused, kStopInstance };
    Kind kind = kPlay;
    TSharedString name;
    int group = 0;
    bool flag = false;
};
using TSoundListener = std::function<void(const TSoundRequest&)>;
// Installs the listener (an empty one turns it off, as it is by default):
// TSound::Get of a file that is missing or broken, TSound::Play, StopAll and
// SetPaused, and TSoundInstance::Stop. Main thread only; for tests.
void SetSoundListener(TSoundListener listener);

// One playing copy of a sound. The caller may keep it to stop that copy; it
// reaches its stream only while the stream lives.
class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
public:
    TSoundInstance(std::weak_ptr<TSoundStream> stream, std::weak_ptr<TSound> sound);
    virtual ~TSoundInstance() = default;

    // Stops this copy through its sound; nothing when the sound is gone.
    void Stop();

    std::shared_ptr<TSoundStream> GetStream() const { return m_stream.lock(); }
    std::shared_ptr<TSound> GetSound() const { return m_sound.lock(); }

private:
    std::weak_ptr<TSoundStream> m_stream;
    std::weak_ptr<TSound> m_sound;
};
