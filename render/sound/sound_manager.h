// TSoundManager: the program's audio output. It owns the audio device, the
// playing streams (in the order they were made), the volume of every sound
// group and the master volume, the global sound switch, and the sound thread,
// which runs the maintenance pass (TSoundManager::Update): every 500 ms it
// refills every playing stream and hands the streams that ended to the main
// thread; TSoundManager::NotifyStreams, called by the event pump, releases
// them there. Between passes the thread sleeps until the next one is due, and
// while no stream plays it sleeps until one is added. After every pass it
// lets the device fall asleep when no voice plays (AudioDevice::
// SleepWhenSilent): while nothing plays, neither it nor the output wakes.
//
// One recursive mutex guards the stream lists, the volumes and the streams
// themselves; the main thread and the sound thread take it around every
// access, and the stream operations take it too. The audio callback never
// takes it (only the mixer's own lock). The platform makes exactly one
// manager; Get returns it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/clock.h"
#include "framework/subsystem_interfaces.h"
#include "platform/audio_device.h"

class TSoundStream;

class TSoundManager : public TSoundManagerBase {
public:
    using DeviceFactory = std::function<std::unique_ptr<platform::AudioDevice>()>;

    static constexpr uint32_t kMaintenanceInterval = 500;  // ms between maintenance passes

    // The output is SDL's audio device.
    TSoundManager();
    // The device comes from the factory when Init runs. Without the thread
    // (tests, benchmarks) Update is only called by hand.
    explicit TSoundManager(DeviceFactory deviceFactory, bool startThread = true);
    // Stops the thread, then releases the finished and the playing streams
    // and the device.
    ~TSoundManager() override;
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // The manager; null while there is none.
    static TSoundManager* Get();

    // Starts the sound thread (once) and opens the device. True when the
    // device is open (at once when it already was); false leaves the thread
    // running and streams playing silently on their clocks.
    bool Init();
    bool IsInitialized() const { return m_initialized; }
    // Opens the device now when Initialize put that off (once: a device that
    // fails is not asked again). True when the device is open.
    bool EnsureOutput();
    // The open device; null until Init succeeded.
    platform::AudioDevice* GetDevice() const { return m_device.get(); }

    // The shared state's mutex (recursive).
    void Lock();
    void Unlock();
    int GetLockDepth() const { return m_lockDepth; }

    // Stream bookkeeping (the streams call these).
    void AddStream(const std::shared_ptr<TSoundStream>& stream);
    // Out of the playing and the finished list.
    void RemoveStream(TSoundStream* stream);
    // From the playing into the finished list (nothing when it is not playing).
    void MoveToFinished(TSoundStream* stream);
    // Stops the playing streams of a group, or all of them for -1.
    void StopStreams(int group);

    // Master volume x the group's volume, or the master volume alone for a
    // group that was never given one.
    float GetVolume(int group) override;
    void SetMasterVolume(float volume) override;
    void SetGroupVolume(int group, float volume);
    void ApplyVolume(TSoundStream* stream);
    void ApplyVolumes();

    // The global sound switch: off pauses every playing stream, on resumes
    // those the switch paused and re-applies the volumes.
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }

    // The maintenance pass: nothing until more than 500 ms have passed since
    // the last one; then every playing stream is serviced once and those that
    // ended leave the playing list: into the finished list when
    // `moveToFinished` (the sound thread), released otherwise.
    void Update(bool moveToFinished);
    // Milliseconds until the next maintenance pass does something (1 when it
    // is due): how long the sound thread sleeps while streams play.
    uint32_t GetMaintenanceDelay();
    // On the main thread: releases the finished streams.
    void NotifyStreams() override;
    // Told after a pass of the sound thread left streams in the finished list.
    void SetFinishedWatch(std::function<void()> watch) override;

    size_t GetStreamCount();
    size_t GetFinishedCount();
    // The streams of the playing list, in order.
    std::list<std::shared_ptr<TSoundStream>> GetStreams();

    // The platform's interface. Initialize starts the thread at once but
    // leaves the device, whose start-up can take a good part of a second
    // (sound servers are looked for, configuration files read), until a
    // sound is made or StartOutput, so that it does not hold back the first
    // picture.
    void Initialize() override;
    void StartOutput() override { EnsureOutput(); }
    void Enable() override { SetEnabled(true); }
    void Disable() override { SetEnabled(false); }

private:
    void ThreadProc();
    // Wakes the thread for a pass (under m_wakeMutex).
    void WakeThread();

    DeviceFactory m_deviceFactory;
    const bool m_startThread;
    TClock m_clock;
    bool m_initialized = false;
    bool m_outputDeferred = false;  // Initialize left the device for later
    bool m_shuttingDown = false;
    bool m_enabled = true;

    // The shared state.
    std::unique_ptr<platform::AudioDevice> m_device;
    std::list<std::shared_ptr<TSoundStream>> m_streams;
    float m_masterVolume = 1.0f;
    std::map<int, float> m_groupVolumes;
    std::thread m_thread;
    std::list<std::shared_ptr<TSoundStream>> m_finished;
    std::function<void()> m_finishedWatch;  // under the lock
    std::atomic<bool> m_stop{false};
    int m_lockDepth = 0;
    std::recursive_mutex m_mutex;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_wakeWanted = false;  // under m_wakeMutex: wakes a thread that sleeps while nothing plays
};

// Holds the mutex of a manager (none when null) for a scope.
class TSoundLock {
public:
    explicit TSoundLock(TSoundManager* manager) : m_manager(manager)
    {
        if (m_manager)
            m_manager->Lock();
    }
    ~TSoundLock()
    {
        if (m_manager)
            m_manager->Unlock();
    }
    TSoundLock(const TSoundLock&) = delete;
    TSoundLock& operator=(const TSoundLock&) = delete;

private:
    TSoundManager* m_manager;
};
