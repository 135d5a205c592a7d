// TAnimatedSprite: a sprite whose picture is a frame of an animated texture
// and whose frame changes are driven by a script. A sprite that plays owns a
// private script host: a fresh Lua state, run as a task of the platform's
// task list, holding the animation library (render/animation_library.lua),
// the functions bound to this sprite and the texture's script. An animation
// is a global function of that state ("DoAnim" unless named) run as a
// coroutine on a task of its own: it shows frames and waits between them,
// and the task list resumes it when the wait is over. So each sprite's
// animation runs at its own pace, and sprites in a tree can be paused or
// asked about together.
//
// Functions bound to the sprite in its state, in this order: SetCurrentFrame
// (frame), WaitLuaNextFrame ([ms]), Die (), Pause (pause, depth), IsPlaying
// (depth), Load (name, image, mask), GetScript (), SetAlpha (alpha),
// SetLayer (layer), RemoveSprite (), Random (a, b).
//
// Lifetime: the host and the running task belong to the task list while
// they are in it; a stop takes the task out ("retired"), `Die` the host. A
// retired script is deleted at the next stop or death, or with the sprite,
// and never while animation code may still be running on it (TAnimationRun).
// Needs the script factory of the script bridge (ui/animation_script_host.h)
// and a platform; without them nothing plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/shared_string.h"
#include "render/sprite.h"

struct lua_State;
class TAnimatedTexture;
class TAnimationScript;

class TAnimatedSprite : public TSprite {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // An animated sprite on that layer, without a texture.
    static std::shared_ptr<TAnimatedSprite> Create(int32_t layer);

    TAnimatedSprite(int32_t layer, Passkey);
    // Stops the animation and deletes the host and the tasks (or hands them
    // to the end of the animation code running now).
    ~TAnimatedSprite() override;

    const char* GetClassName() const override { return "TAnimatedSprite"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // Shows the sprite's current frame of its animation texture (the texture
    // is shared: each sprite sets its frame just before drawing).
    void Draw(const TDrawParams& parent, int32_t depth) override;
    // Bounds of the current frame placed by its registration point (unless
    // the sprite's parameters give a centre).
    void GetBounds(TRect& bounds, const TDrawParams& parent, int32_t depth) override;
    // An animated texture also becomes the animation texture; any other
    // texture leaves the sprite without one.
    void SetTexture(const std::shared_ptr<TTexture>& texture) override;

    // Starts the animation function of that name (after setting up the host
    // when there is none and the sprite has an animation texture), replacing
    // the running one. An error before its first wait is logged as
    // "lua_resume error: %s".
    void Play(const TSharedString& name);
    // Stops the running animation; the host stays.
    void Stop();
    // Ends the animation for good: no host any more (`IsDone` becomes true;
    // the next `Play` builds a new host).
    void Die();
    // Dies, then gives the sprite a fresh host (for a texture changed since).
    void RegisterScriptFunctions();
    // Stops, or after 1 ms resumes, the running animation, and those of the
    // animated children `depth` levels down (-1: the whole tree). Nothing
    // without a running animation.
    void Pause(bool pause, int32_t depth);
    // An animation is suspended between frames here or, `depth` levels down,
    // in an animated child.
    bool IsPlaying(int32_t depth) const;
    // No host here and, `depth` levels down, in any animated child.
    bool IsDone(int32_t depth) const;

    int32_t GetCurrentFrame() const { return m_currentFrame; }
    // A frame below -1 is ignored; -1 shows nothing.
    void SetCurrentFrame(int32_t frame);
    // The animation texture's frame count, 1 without one.
    int32_t GetFrameCount() const;
    const std::shared_ptr<TAnimatedTexture>& GetAnimatedTexture() const { return m_animation; }

    // Told whenever what the sprite shows may have changed by itself: a
    // frame or an alpha other than the current one was set, or the running
    // animation came to its end. One watch at a time; an empty function
    // removes it. Whoever sets a watch removes it (or lets it find that it
    // has nothing left to tell) before what it reaches goes.
    void SetChangeWatch(std::function<void()> watch) { m_changeWatch = std::move(watch); }
    // The running animation's coroutine ended, failed or was stopped from
    // inside itself (told by its script after the run).
    void OnAnimationEnded() { NotifyChange(); }

    // --- Bound to the sprite's script state (see the list above) ---
    int LuaWaitLuaNextFrame(lua_State* L);
    bool LuaLoad(const TSharedString& name, const TSharedString& image, const TSharedString& mask);
    TSharedString LuaGetScript() const;
    void LuaSetAlpha(float alpha);
    void LuaRemoveSprite();
    // a + (a platform random number modulo (b - a)), in unsigned 32-bit
    // arithmetic; a when b equals a.
    uint32_t LuaRandom(int64_t a, int64_t b);

    // The scripts of the sprite, for tests: null when there is none.
    TAnimationScript* GetHost() const;
    TAnimationScript* GetRunningTask() const;

private:
    // A script in the platform's task list (which owns it), watched so that
    // a list cleared without us is noticed.
    struct Listed {
        TAnimationScript* script = nullptr;
        std::weak_ptr<TAnimationScript> alive;

        TAnimationScript* Get() const { return alive.expired() ? nullptr : script; }
        void Set(TAnimationScript* s);
        void Clear() { *this = Listed(); }
    };

    void NotifyChange()
    {
        if (m_changeWatch)
            m_changeWatch();
    }
    void SetUpHost();
    // The first steps of Play and Die.
    void StopAnimation();
    // The host's main state takes the coroutine's view of the global table.
    void TakeCoroutineGlobals(TAnimationScript& host, TAnimationScript& task);
    // Takes the script out of the platform's task list; null when it was not
    // there.
    static std::unique_ptr<TAnimationScript> Unlist(TAnimationScript* script);

    int32_t m_currentFrame = 0;
    std::shared_ptr<TAnimatedTexture> m_animation;
    Listed m_host;
    Listed m_task;
    std::unique_ptr<TAnimationScript> m_retiredHost;
    std::unique_ptr<TAnimationScript> m_retiredTask;
    std::function<void()> m_changeWatch;
};
