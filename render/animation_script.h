// What an animated sprite needs of the script bridge, without depending on
// it: TAnimationScript is a timed task on a Lua state (the sprite's private
// host) or on a coroutine of that state (a running animation). The script
// bridge implements it on its script class and installs the factory
// (ui/animation_script_host.h); render/ sees only this interface.
//
// TAnimationRun marks animation script code as running: a resume of an
// animation coroutine, a tick of an animation task, Lua text run in a host.
// Scripts disposed of meanwhile (a sprite that dies from inside its own
// animation, `die()` called twice) are deleted only when the outermost run
// has ended, never while their coroutine may still be on the stack.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct lua_State;
class TAnimTask;
class TAnimatedSprite;

class TAnimationScript {
public:
    virtual ~TAnimationScript() = default;

    // The task that the platform's task list runs: the script itself. The
    // list owns a script added to it; Remove hands it back.
    virtual TAnimTask& GetTask() = 0;
    // Runs the task every `delay` ms from now, without catching up; a delay
    // below 1 means every frame (once per frame interval, so that the
    // program may sleep in between).
    virtual void Schedule(int32_t delay) = 0;
    // Null once the state is gone.
    virtual lua_State* GetLuaState() const = 0;
    // The state is suspended in a yield.
    virtual bool IsSuspended() const = 0;
    // Runs Lua text in the state (errors are logged); returns the status.
    virtual int RunText(const char* text, int length) = 0;
    // A script on a new coroutine of this script's state, sharing its
    // globals; null when none can be made.
    virtual std::unique_ptr<TAnimationScript> CreateCoroutine() = 0;
    // Sets the globals that scripts call the sprite's functions by, each
    // holding the sprite weakly.
    virtual void BindSprite(const std::shared_ptr<TAnimatedSprite>& sprite) = 0;
    // Expires when the script is deleted, by whoever owns it then.
    virtual std::weak_ptr<TAnimationScript> Track() = 0;
};

// Makes a script host on a fresh state with the standard libraries.
using TAnimationScriptFactory = std::function<std::unique_ptr<TAnimationScript>()>;
// Installs the factory (an empty one removes it); without one nothing plays.
void SetAnimationScriptFactory(TAnimationScriptFactory factory);
std::unique_ptr<TAnimationScript> CreateAnimationScript();

class TAnimationRun {
public:
    TAnimationRun();
    // The outermost run deletes what was disposed of meanwhile.
    ~TAnimationRun();
    TAnimationRun(const TAnimationRun&) = delete;
    TAnimationRun& operator=(const TAnimationRun&) = delete;

    static bool Any();
    // Deletes the script now, or when no run is under way any more (in the
    // order disposed of).
    static void Dispose(std::unique_ptr<TAnimationScript> script);
    // Scripts waiting for the end of the runs.
    static int GetPendingCount();
};
