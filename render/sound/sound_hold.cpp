/*
 * Pauses the streams a sound manager is playing and remembers them through weak pointers, so that
 * End resumes, and Drop stops, only those still held.
 */
#include "render/sound/sound_hold.h"

#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"

void TSoundHold::Begin(TSoundManager* manager, const Keep& keep)
{
    if (manager == nullptr)
        return;
    TSoundLock lock(manager);
    for (const std::shared_ptr<TSoundStream>& stream : manager->GetStreams()) {
        if (stream->IsPaused() || (keep && keep(*stream)))
            continue;
        stream->SetHeld(true);
        // A second Begin skips the streams the first one already paused, so each stream is listed
        // once.
        if (stream->IsHeld())
            m_streams.push_back(stream);
    }
}

void TSoundHold::End()
{
    std::vector<std::weak_ptr<TSoundStream>> held;
    // Emptied first: after End, a later Drop or the destructor finds nothing to stop.
    held.swap(m_streams);
    for (const std::weak_ptr<TSoundStream>& weak : held) {
        if (std::shared_ptr<TSoundStream> stream = weak.lock())
            stream->SetHeld(false);
    }
}

void TSoundHold::Drop()
{
    std::vector<std::weak_ptr<TSoundStream>> held;
    held.swap(m_streams);
    for (const std::weak_ptr<TSoundStream>& weak : held) {
        std::shared_ptr<TSoundStream> stream = weak.lock();
        // An owner's own SetPaused clears the held mark, so such streams are left as they are.
        if (stream && stream->IsHeld())
            stream->Stop(false);
    }
}

size_t TSoundHold::GetHeldCount() const
{
    size_t count = 0;
    for (const std::weak_ptr<TSoundStream>& weak : m_streams) {
        const std::shared_ptr<TSoundStream> stream = weak.lock();
        if (stream && stream->IsHeld())
            ++count;
    }
    return count;
}
