/*
 * Runs an animated sprite's Lua code on a TScript: the default constructor gives a host with its
 * own state, and CreateCoroutine gives child scripts on threads of that state. Run and RunText
 * both execute inside a TAnimationRun scope. Run also compares the yield state before and after,
 * and tells the sprite only after that scope has closed. BindSprite must come before the sprite
 * can be reached: it records the sprite and registers its member functions on the state.
 */
#include "ui/animation_script_host.h"

#include "render/animated_sprite.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"

TAnimationScriptHost::TAnimationScriptHost() = default;

TAnimationScriptHost::TAnimationScriptHost(std::unique_ptr<TLuaThread> thread, TAnimationScriptHost* parent)
    : TScript(std::move(thread), parent), m_sprite(parent ? parent->m_sprite : std::weak_ptr<TAnimatedSprite>())
{
}

TAnimationScriptHost::~TAnimationScriptHost() = default;

bool TAnimationScriptHost::Run()
{
    bool keep = false;
    bool ended = false;
    // This local copy survives even if the run deletes this script, so the sprite can still be
    // told afterwards.
    const std::weak_ptr<TAnimatedSprite> sprite = m_sprite;
    {
        // The end of the run may delete this script (the animation retired
        // it): nothing of it is touched afterwards.
        TAnimationRun run;
        const bool waiting = IsYielded();
        keep = TScript::Run();
        // Only a script that was waiting at the start and is no longer waiting counts as ended. A
        // script that was not yielded when Run began never notifies, even if it finishes.
        ended = waiting && !IsYielded();
    }
    // The sprite hears of it once no animation code runs any more.
    if (ended) {
        if (const std::shared_ptr<TAnimatedSprite> told = sprite.lock())
            told->OnAnimationEnded();
    }
    return keep;
}

int TAnimationScriptHost::RunText(const char* text, int length)
{
    TAnimationRun run;
    // Returns DoKeptLuaString's result unchanged.
    return DoKeptLuaString(text, length);
}

std::unique_ptr<TAnimationScript> TAnimationScriptHost::CreateCoroutine()
{
    std::unique_ptr<TLuaThread> thread = CreateCoroutineThread();
    // A failed thread creation yields no coroutine at all.
    if (!thread)
        return nullptr;
    return std::make_unique<TAnimationScriptHost>(std::move(thread), this);
}

void TAnimationScriptHost::BindSprite(const std::shared_ptr<TAnimatedSprite>& sprite)
{
    lua_State* L = GetState();
    // With no state or no sprite, the previous binding and m_sprite are left untouched.
    if (!L || !sprite)
        return;
    TLuaStackGuard guard(L);
    m_sprite = sprite;
    // The bound functions hold this weak pointer, so binding does not keep the sprite alive.
    const std::weak_ptr<TAnimatedSprite> weak = sprite;
    BindMember(L, "SetCurrentFrame", weak, &TAnimatedSprite::SetCurrentFrame);
    BindMember(L, "WaitLuaNextFrame", weak, &TAnimatedSprite::LuaWaitLuaNextFrame);
    BindMember(L, "Die", weak, &TAnimatedSprite::Die);
    BindMember(L, "Pause", weak, &TAnimatedSprite::Pause);
    BindMember(L, "IsPlaying", weak, &TAnimatedSprite::IsPlaying);
    BindMember(L, "Load", weak, &TAnimatedSprite::LuaLoad);
    BindMember(L, "GetScript", weak, &TAnimatedSprite::LuaGetScript);
    BindMember(L, "SetAlpha", weak, &TAnimatedSprite::LuaSetAlpha);
    BindMember(L, "SetLayer", weak, &TAnimatedSprite::SetLayer);
    BindMember(L, "RemoveSprite", weak, &TAnimatedSprite::LuaRemoveSprite);
    BindMember(L, "Random", weak, &TAnimatedSprite::LuaRandom);
}

std::weak_ptr<TAnimationScript> TAnimationScriptHost::Track()
{
    // The explicit cast selects the TAnimationScript base, so the tracked pointer is the one that
    // callers of this interface hold.
    return GetLifetime().Track(static_cast<TAnimationScript*>(this));
}

void InstallAnimationScripts()
{
    // Each sprite that asks the factory gets a fresh host with its own state.
    SetAnimationScriptFactory([] { return std::make_unique<TAnimationScriptHost>(); });
}
