// TSoundHold: holds the sound output still for a while, as a game does while
// it is paused. The streams that play when the hold begins pause where they
// are, so that with nothing else playing the output device sleeps; when the
// hold ends they resume from there. Sounds started during the hold play as
// usual and are not held. A stream that its owner pauses, resumes or stops
// during the hold is left as its owner has it. A hold that is dropped (or
// destroyed) while it holds stops what it still holds: those were the
// holder's sounds, and nobody would resume them.
//
// Main thread only; each stream operation takes the sound manager's mutex.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class TSoundManager;
class TSoundStream;

class TSoundHold {
public:
    // Tells the streams that a hold should leave playing.
    using Keep = std::function<bool(const TSoundStream&)>;

    TSoundHold() = default;
    ~TSoundHold() { Drop(); }
    TSoundHold(const TSoundHold&) = delete;
    TSoundHold& operator=(const TSoundHold&) = delete;

    // Pauses every stream of the manager that plays now, except those `keep`
    // accepts. A second Begin adds what has started since. Nothing without
    // a manager.
    void Begin(TSoundManager* manager, const Keep& keep = {});
    // Resumes the held streams that are still held, where they stopped.
    void End();
    // Stops the held streams that are still held.
    void Drop();

    // The streams it holds that are still held.
    size_t GetHeldCount() const;

private:
    std::vector<std::weak_ptr<TSoundStream>> m_streams;
};
