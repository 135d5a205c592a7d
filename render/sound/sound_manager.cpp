#include "render/sound/sound_manager.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "framework/asset_manager.h"
#include "render/sound/sound.h"
#include "render/sound/sound_stream.h"

namespace {

TSoundManager* g_soundManager = nullptr;

}  // namespace

TSoundManager::TSoundManager() : TSoundManager([] { return platform::OpenAudioDevice(); })
{
}

TSoundManager::TSoundManager(DeviceFactory deviceFactory, bool startThread)
    : m_deviceFactory(std::move(deviceFactory)), m_startThread(startThread)
{
    g_soundManager = this;
    // Sounds load through the asset manager by their extension.
    if (TAssetManager* assets = TAssetManager::Get())
        TSound::RegisterLoader(*assets);
}

TSoundManager::~TSoundManager()
{
    {
        TSoundLock lock(this);
        m_stop = true;
    }
    {
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();

    {
        TSoundLock lock(this);
        m_shuttingDown = true;
        // Taken out of the lists first: the streams' destructors run with the
        // lists already empty.
        std::list<std::shared_ptr<TSoundStream>> finished;
        finished.swap(m_finished);
        std::list<std::shared_ptr<TSoundStream>> streams;
        streams.swap(m_streams);
        // A stream that someone else still holds must not reach this manager.
        for (const auto& stream : finished)
            stream->ForgetManager();
        for (const auto& stream : streams)
            stream->ForgetManager();
        finished.clear();
        streams.clear();
        m_device.reset();
        m_groupVolumes.clear();
    }
    if (g_soundManager == this)
        g_soundManager = nullptr;
}

TSoundManager* TSoundManager::Get()
{
    return g_soundManager;
}

bool TSoundManager::Init()
{
    TSoundLock lock(this);
    m_outputDeferred = false;
    if (m_initialized)
        return true;
    if (m_startThread && !m_thread.joinable())
        m_thread = std::thread(&TSoundManager::ThreadProc, this);
    m_clock.Stop();
    m_clock.Start();

    std::unique_ptr<platform::AudioDevice> device = m_deviceFactory ? m_deviceFactory() : nullptr;
    if (!device || !device->IsOpen())
        return false;
    m_device = std::move(device);
    m_initialized = true;
    // Opened running: the thread lets it fall asleep while nothing plays.
    WakeThread();
    return true;
}

void TSoundManager::Initialize()
{
    TSoundLock lock(this);
    if (m_initialized || m_outputDeferred)
        return;
    if (m_startThread && !m_thread.joinable())
        m_thread = std::thread(&TSoundManager::ThreadProc, this);
    m_clock.Stop();
    m_clock.Start();
    m_outputDeferred = true;
}

bool TSoundManager::EnsureOutput()
{
    TSoundLock lock(this);
    if (m_outputDeferred)
        return Init();
    return m_initialized;
}

void TSoundManager::Lock()
{
    m_mutex.lock();
    ++m_lockDepth;
}

void TSoundManager::Unlock()
{
    --m_lockDepth;
    m_mutex.unlock();
}

void TSoundManager::ThreadProc()
{
    while (!m_stop) {
        bool playing = false;
        uint32_t delay = kMaintenanceInterval;
        platform::AudioDevice* device = nullptr;
        {
            TSoundLock lock(this);
            if (!m_stop)
                Update(true);
            playing = !m_streams.empty();
            delay = GetMaintenanceDelay();
            device = m_device.get();  // kept until the thread has ended
        }
        // Outside the lock: closing a device waits for its thread, and the
        // main thread must not wait for that.
        if (device)
            device->SleepWhenSilent();
        std::unique_lock<std::mutex> wake(m_wakeMutex);
        if (playing) {
            // Nothing happens before the next pass is due.
            m_wake.wait_for(wake, std::chrono::milliseconds(delay), [this] { return m_stop.load(); });
        } else {
            // Nothing plays: the thread sleeps until a stream is added.
            m_wake.wait(wake, [this] { return m_stop.load() || m_wakeWanted; });
        }
        m_wakeWanted = false;
    }
}

void TSoundManager::WakeThread()
{
    std::lock_guard<std::mutex> wake(m_wakeMutex);
    m_wakeWanted = true;
    m_wake.notify_all();
}

void TSoundManager::AddStream(const std::shared_ptr<TSoundStream>& stream)
{
    TSoundLock lock(this);
    if (stream && !m_shuttingDown) {
        m_streams.push_back(stream);
        WakeThread();
    }
}

namespace {

// Takes the stream out of the list; the caller lets go of the result, which
// may destroy the stream.
std::shared_ptr<TSoundStream> Take(std::list<std::shared_ptr<TSoundStream>>& list, TSoundStream* stream)
{
    auto it = std::find_if(list.begin(), list.end(),
                           [stream](const std::shared_ptr<TSoundStream>& s) { return s.get() == stream; });
    if (it == list.end())
        return nullptr;
    std::shared_ptr<TSoundStream> taken = std::move(*it);
    list.erase(it);
    return taken;
}

}  // namespace

void TSoundManager::RemoveStream(TSoundStream* stream)
{
    TSoundLock lock(this);
    std::shared_ptr<TSoundStream> playing = Take(m_streams, stream);
    std::shared_ptr<TSoundStream> finished = Take(m_finished, stream);
}

void TSoundManager::MoveToFinished(TSoundStream* stream)
{
    TSoundLock lock(this);
    if (std::shared_ptr<TSoundStream> taken = Take(m_streams, stream))
        m_finished.push_back(std::move(taken));
}

void TSoundManager::StopStreams(int group)
{
    TSoundLock lock(this);
    // A stopped stream leaves the list: walk a copy.
    const std::vector<std::shared_ptr<TSoundStream>> streams(m_streams.begin(), m_streams.end());
    for (const auto& stream : streams) {
        if (group == -1 || stream->GetGroup() == group)
            stream->Stop(false);
    }
}

float TSoundManager::GetVolume(int group)
{
    TSoundLock lock(this);
    auto it = m_groupVolumes.find(group);
    return it == m_groupVolumes.end() ? m_masterVolume : m_masterVolume * it->second;
}

void TSoundManager::SetMasterVolume(float volume)
{
    TSoundLock lock(this);
    m_masterVolume = volume;
    ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int group, float volume)
{
    TSoundLock lock(this);
    m_groupVolumes[group] = volume;
    ApplyVolumes();
}

void TSoundManager::ApplyVolume(TSoundStream* stream)
{
    TSoundLock lock(this);
    const float volume = GetVolume(stream->GetGroup());
    // A different value first, so that the device takes the second one even
    // when it equals the current one.
    stream->SetVolume(volume < 0.5f ? volume + 0.05f : volume - 0.05f);
    stream->SetVolume(volume);
}

void TSoundManager::ApplyVolumes()
{
    TSoundLock lock(this);
    for (const auto& stream : m_streams)
        ApplyVolume(stream.get());
}

void TSoundManager::SetEnabled(bool on)
{
    TSoundLock lock(this);
    m_enabled = on;
    const std::vector<std::shared_ptr<TSoundStream>> streams(m_streams.begin(), m_streams.end());
    for (const auto& stream : streams)
        stream->SetEnabledState(!on);
    if (on)
        ApplyVolumes();
}

void TSoundManager::Update(bool moveToFinished)
{
    TSoundLock lock(this);
    if (m_clock.GetTime() <= kMaintenanceInterval)
        return;
    m_clock.Stop();
    m_clock.Start();
    // Each stream is serviced once; those that ended leave the playing list.
    const std::vector<std::shared_ptr<TSoundStream>> streams(m_streams.begin(), m_streams.end());
    bool finished = false;
    for (const auto& stream : streams) {
        if (stream->Service(false))
            continue;
        if (moveToFinished) {
            MoveToFinished(stream.get());
            finished = true;
        } else {
            RemoveStream(stream.get());
        }
    }
    // The main thread may be asleep: it releases them when woken.
    if (finished && m_finishedWatch)
        m_finishedWatch();
}

void TSoundManager::SetFinishedWatch(std::function<void()> watch)
{
    TSoundLock lock(this);
    m_finishedWatch = std::move(watch);
}

uint32_t TSoundManager::GetMaintenanceDelay()
{
    TSoundLock lock(this);
    // A pass acts once the clock shows more than the interval.
    const uint32_t elapsed = m_clock.GetTime();
    return elapsed > kMaintenanceInterval ? 1 : kMaintenanceInterval + 1 - elapsed;
}

void TSoundManager::NotifyStreams()
{
    TSoundLock lock(this);
    if (m_finished.empty())
        return;
    std::list<std::shared_ptr<TSoundStream>> finished;
    finished.swap(m_finished);
    finished.clear();  // the streams' destructors run here, on the main thread
}

size_t TSoundManager::GetStreamCount()
{
    TSoundLock lock(this);
    return m_streams.size();
}

size_t TSoundManager::GetFinishedCount()
{
    TSoundLock lock(this);
    return m_finished.size();
}

std::list<std::shared_ptr<TSoundStream>> TSoundManager::GetStreams()
{
    TSoundLock lock(this);
    return m_streams;
}
