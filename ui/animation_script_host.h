// TAnimationScriptHost: the script of an animated sprite (render/
// animated_sprite.h), on the script bridge's TScript: the host on a fresh
// state with the standard libraries, and the running animations on its
// coroutines. Every tick runs as animation code (TAnimationRun), so that
// nothing the animation disposes of is deleted under it, and the sprite's
// functions are bound through the bridge's binding template, each holding
// the sprite weakly.
//
// InstallAnimationScripts makes it the factory that animated sprites use; the
// program calls it at start-up.
#pragma once

#include <memory>

#include "render/animation_script.h"
#include "ui/script.h"

class TAnimationScriptHost final : public TScript, public TAnimationScript {
public:
    // A host on a fresh state.
    TAnimationScriptHost();
    // A script on the coroutine (made on the parent's state).
    TAnimationScriptHost(std::unique_ptr<TLuaThread> thread, TAnimationScriptHost* parent);
    ~TAnimationScriptHost() override;

    // The task list's run of the task, as animation code. An animation
    // whose coroutine stops waiting in this run tells its sprite.
    bool Run() override;

    // --- TAnimationScript ---
    TAnimTask& GetTask() override { return *this; }
    void Schedule(int32_t delay) override { StartTask(delay); }
    lua_State* GetLuaState() const override { return GetState(); }
    bool IsSuspended() const override { return IsYielded(); }
    int RunText(const char* text, int length) override;
    std::unique_ptr<TAnimationScript> CreateCoroutine() override;
    // SetCurrentFrame, WaitLuaNextFrame, Die, Pause, IsPlaying, Load,
    // GetScript, SetAlpha, SetLayer, RemoveSprite, Random, in this order.
    void BindSprite(const std::shared_ptr<TAnimatedSprite>& sprite) override;
    std::weak_ptr<TAnimationScript> Track() override;

private:
    // The sprite the host was bound to; its coroutines know it too.
    std::weak_ptr<TAnimatedSprite> m_sprite;
};

// Animated sprites make their scripts as TAnimationScriptHost from now on.
void InstallAnimationScripts();
