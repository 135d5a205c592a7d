/*
 * Implements the animated sprite. Drawing and bounds take the current frame from a shared animated
 * texture. Playing uses two scripts in the platform's task list: a host holding the sprite's Lua
 * state, and a coroutine task for each animation. Play sets up the host on demand, stops any
 * running coroutine and starts a new one. Stop and Die take scripts back out of the list into
 * retired slots, which are handed to TAnimationRun::Dispose at the next stop or death. Pause,
 * IsPlaying and IsDone recurse through animated children down to a given depth.
 */
#include "render/animated_sprite.h"

#include <cstdint>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/task.h"
#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "render/animated_texture.h"
#include "render/animation_library.h"
#include "render/animation_script.h"

namespace {

// Animated sprites among the children of a sprite.
template <class Visit> void ForEachAnimatedChild(const TSprite& sprite, Visit visit)
{
    // Visits direct children only; callers recurse for deeper levels.
    for (const std::shared_ptr<TSprite>& child : sprite.GetChildren())
        if (child->IsKindOf(TAnimatedSprite::ClassId()))
            visit(static_cast<TAnimatedSprite&>(*child));
}

void SetRawGlobal(lua_State* L, const char* name)
{
    // Expects the value on top of the stack: pushes the name, moves it under the value, then
    // rawset pops both without calling any metamethod of the globals table.
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

// A script's number as whole milliseconds: truncated toward zero, saturated,
// NaN 0.
int32_t Milliseconds(double value)
{
    // value == value is false only for NaN. Examples: 12.9 gives 12, -3.7 gives -3, 3e9 gives
    // INT32_MAX.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

void GetRawGlobal(lua_State* L, const char* name)
{
    // Leaves the global's value pushed, read without metamethods.
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

}  // namespace

void TAnimatedSprite::Listed::Set(TAnimationScript* s)
{
    script = s;
    // The weak pointer from Track lets Get return null once the script has been deleted, even
    // though script still holds the old address.
    alive = s ? s->Track() : std::weak_ptr<TAnimationScript>();
}

std::shared_ptr<TAnimatedSprite> TAnimatedSprite::Create(int32_t layer)
{
    // The private Passkey lets only the class itself construct a sprite, so every sprite made this
    // way is shared-owned and weak_from_this works.
    return std::make_shared<TAnimatedSprite>(layer, Passkey());
}

TAnimatedSprite::TAnimatedSprite(int32_t layer, Passkey) : TSprite(layer)
{
}

TAnimatedSprite::~TAnimatedSprite()
{
    // Twice, so that what the first round retires goes in the second.
    Die();
    Die();
}

const void* TAnimatedSprite::ClassId()
{
    // The address of this static function belongs to this class alone, giving an identity that
    // IsKindOf compares.
    return reinterpret_cast<const void*>(&TAnimatedSprite::ClassId);
}

bool TAnimatedSprite::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TSprite::IsKindOf(classId);
}

TAnimationScript* TAnimatedSprite::GetHost() const
{
    return m_host.Get();
}

TAnimationScript* TAnimatedSprite::GetRunningTask() const
{
    return m_task.Get();
}

// --- Drawing -----------------------------------------------------------------------------

void TAnimatedSprite::Draw(const TDrawParams& parent, int32_t depth)
{
    // The texture is shared between sprites, so its frame is set just before drawing.
    if (m_animation)
        m_animation->SetFrame(m_currentFrame);
    TSprite::Draw(parent, depth);
}

void TAnimatedSprite::GetBounds(TRect& bounds, const TDrawParams& parent, int32_t depth)
{
    TDrawParams& own = GetDrawParams();
    // Placement by registration applies only when the sprite's own parameters give no centre. The
    // centre flag is set just for TSprite::GetBounds and cleared after it, so it does not stay
    // set.
    const bool placeByFrame = m_animation && !(own.flags & TDrawParams::kUseCentre);
    if (m_animation) {
        // The texture reports the size of its current frame: make it ours.
        m_animation->SetFrame(m_currentFrame);
    }
    if (placeByFrame) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        m_animation->GetFrameRegistration(m_currentFrame, x, y);
        m_animation->GetFrameSize(m_currentFrame, w, h);
        own.flags |= TDrawParams::kUseCentre;
        own.centre = TVec2(static_cast<float>(x), static_cast<float>(y));
        // Flipping mirrors the registration point: a 40-wide frame registered at x=10 gets its
        // centre at x=30 when flipped horizontally.
        if (own.flags & TDrawParams::kFlipHorizontal)
            own.centre.x = static_cast<float>(w) - static_cast<float>(x);
        if (own.flags & TDrawParams::kFlipVertical)
            own.centre.y = static_cast<float>(h) - static_cast<float>(y);
    }
    TSprite::GetBounds(bounds, parent, depth);
    if (placeByFrame)
        GetDrawParams().flags &= ~TDrawParams::kUseCentre;
}

void TAnimatedSprite::SetTexture(const std::shared_ptr<TTexture>& texture)
{
    TSprite::SetTexture(texture);
    if (texture && texture->IsKindOf(TAnimatedTexture::ClassId()))
        m_animation = std::static_pointer_cast<TAnimatedTexture>(texture);
    else
        m_animation.reset();
}

// --- Frames ------------------------------------------------------------------------------

void TAnimatedSprite::SetCurrentFrame(int32_t frame)
{
    // -1 is allowed and passed on; frames at or beyond the count are stored but not given to the
    // texture.
    if (frame < -1)
        return;
    const bool changed = frame != m_currentFrame;
    m_currentFrame = frame;
    if (m_animation && frame < m_animation->GetFrameCount())
        m_animation->SetFrame(frame);
    if (changed)
        NotifyChange();
}

void TAnimatedSprite::LuaSetAlpha(float alpha)
{
    const bool changed = alpha != GetDrawParams().alpha;
    GetDrawParams().alpha = alpha;
    if (changed)
        NotifyChange();
}

int32_t TAnimatedSprite::GetFrameCount() const
{
    return m_animation ? m_animation->GetFrameCount() : 1;
}

// --- The script host and the running task ----------------------------------------------

std::unique_ptr<TAnimationScript> TAnimatedSprite::Unlist(TAnimationScript* script)
{
    // Ownership comes back only if the task list actually held the script's task; otherwise null,
    // so a script not in the list is never deleted here.
    TPlatform* platform = TPlatform::Get();
    if (!script || !platform || !platform->RemoveTask(&script->GetTask()))
        return nullptr;
    return std::unique_ptr<TAnimationScript>(script);
}

void TAnimatedSprite::SetUpHost()
{
    // Any previous host and task are retired before the new host is built.
    Die();
    TPlatform* platform = TPlatform::Get();
    if (!platform) {
        LogPrintf("TAnimatedSprite: no platform to run animations");
        return;
    }
    std::unique_ptr<TAnimationScript> host = CreateAnimationScript();
    if (!host || !host->GetLuaState()) {
        LogPrintf("TAnimatedSprite: cannot make a script host");
        return;
    }
    // The sprite's functions hold it weakly: it must be held by a shared pointer.
    std::shared_ptr<TSprite> self = weak_from_this().lock();
    if (!self) {
        LogPrintf("TAnimatedSprite: a sprite not made by Create cannot play");
        return;
    }
    // From here the task list owns the script; the sprite keeps a watched raw pointer.
    TAnimationScript* script = host.release();
    platform->AddTask(&script->GetTask());
    m_host.Set(script);

    lua_State* L = script->GetLuaState();
    const int top = lua_gettop(L);
    if (lua_dobuffer(L, reinterpret_cast<const char*>(kAnimationLibrary), kAnimationLibrarySize,
                     kAnimationLibraryChunkName) != 0)
        LogPrintf("TAnimatedSprite: the animation library did not run");
    // Restores the stack so whatever the library left on it does not pile up.
    lua_settop(L, top);
    script->BindSprite(std::static_pointer_cast<TAnimatedSprite>(self));
    if (m_animation) {
        const TSharedString& text = m_animation->GetScript();
        // The texture's script defines the animation functions.
        if (TAnimationScript* live = m_host.Get(); live && live->GetLuaState()) {
            lua_State* state = live->GetLuaState();
            const int before = lua_gettop(state);
            live->RunText(text.CStr(), text.Length());
            lua_settop(state, before);
        }
    }
}

// Moves the coroutine's _G onto the host and stores it as _tempGlobalEnv. It then calls setfenv(0,
// env) protected, which sets the host thread's globals. Finally it clears _tempGlobalEnv and
// restores both stacks.
void TAnimatedSprite::TakeCoroutineGlobals(TAnimationScript& host, TAnimationScript& task)
{
    lua_State* H = host.GetLuaState();
    lua_State* T = task.GetLuaState();
    // Five host slots: _G, its copy, setfenv, 0 and the argument; two task slots for _G.
    if (!H || !T || !lua_checkstack(H, 5) || !lua_checkstack(T, 2))
        return;
    const int top = lua_gettop(H);
    const int taskTop = lua_gettop(T);
    GetRawGlobal(T, "_G");
    lua_xmove(T, H, 1);
    lua_settop(T, taskTop);
    lua_pushvalue(H, -1);
    SetRawGlobal(H, "_tempGlobalEnv");
    GetRawGlobal(H, "setfenv");
    lua_pushnumber(H, 0);
    // top + 1 is the _G moved over from the task.
    lua_pushvalue(H, top + 1);
    // A coroutine whose "_G" is no table leaves the host as it is.
    lua_pcall(H, 2, 0, 0);
    lua_pushnil(H);
    SetRawGlobal(H, "_tempGlobalEnv");
    // Also drops any error message the protected call left.
    lua_settop(H, top);
}

void TAnimatedSprite::StopAnimation()
{
    // The task retired by the previous stop is disposed of first, which frees the slot for the
    // current one.
    TAnimationRun::Dispose(std::move(m_retiredTask));
    TAnimationScript* task = m_task.Get();
    if (task) {
        // The running coroutine's globals become the host's before the task leaves the list.
        if (TAnimationScript* host = m_host.Get())
            TakeCoroutineGlobals(*host, *task);
        // Not deleted here: the stop may come from the coroutine itself.
        m_retiredTask = Unlist(task);
        if (m_retiredTask)
            m_retiredTask->GetTask().Stop();
    }
    // Cleared even when Unlist found nothing, so the sprite no longer refers to that task.
    m_task.Clear();
}

void TAnimatedSprite::Stop()
{
    TAnimationRun run;
    StopAnimation();
}

void TAnimatedSprite::Die()
{
    TAnimationRun run;
    StopAnimation();
    // Task before host: the task's globals pass into the host before the host itself is retired.
    TAnimationRun::Dispose(std::move(m_retiredHost));
    if (TAnimationScript* host = m_host.Get()) {
        m_retiredHost = Unlist(host);
        if (m_retiredHost)
            m_retiredHost->GetTask().Stop();
    }
    m_host.Clear();
}

void TAnimatedSprite::RegisterScriptFunctions()
{
    TAnimationRun run;
    Die();
    SetUpHost();
}

void TAnimatedSprite::Play(const TSharedString& name)
{
    // Declared first, so that a sprite removed by its own animation is let
    // go (below) before the scripts it disposed of are deleted.
    TAnimationRun run;
    // self keeps the sprite alive to the end of this call even if the animation removes it from
    // its parent.
    const std::shared_ptr<TSprite> self = weak_from_this().lock();
    if (!m_host.Get()) {
        // With no host and no animation texture there is nothing to play.
        if (!m_animation)
            return;
        SetUpHost();
    }
    TAnimationScript* host = m_host.Get();
    TPlatform* platform = TPlatform::Get();
    if (!host || !platform)
        return;
    StopAnimation();
    std::unique_ptr<TAnimationScript> created = host->CreateCoroutine();
    if (!created || !created->GetLuaState()) {
        LogPrintf("TAnimatedSprite::Play: cannot make a coroutine");
        return;
    }
    TAnimationScript* task = created.release();
    platform->AddTask(&task->GetTask());
    m_task.Set(task);
    // An empty name leaves the new coroutine listed but not started.
    if (name.IsEmpty())
        return;
    lua_State* L = task->GetLuaState();
    // The named global becomes the coroutine's function. A nonzero result from resuming it is
    // logged with the text on top of the stack, which is then popped.
    GetRawGlobal(L, name.CStr());
    if (lua_resume(L, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        LogPrintf("lua_resume error: %s", text ? text : "");
        lua_pop(L, 1);
    }
}

void TAnimatedSprite::Pause(bool pause, int32_t depth)
{
    TAnimationScript* task = m_task.Get();
    // Returning here also skips the children: a sprite with no running task pauses none of its
    // descendants.
    if (!task)
        return;
    if (m_host.Get()) {
        if (pause)
            task->GetTask().Stop();
        else
            task->GetTask().Start(1, true, true, false);
    }
    // Depth -1 only moves further from 0 as it decreases, so the whole tree is walked.
    if (depth != 0)
        ForEachAnimatedChild(*this, [&](TAnimatedSprite& child) { child.Pause(pause, depth - 1); });
}

bool TAnimatedSprite::IsPlaying(int32_t depth) const
{
    TAnimationScript* task = m_task.Get();
    // Only a coroutine suspended between frames counts; a finished or unstarted one does not.
    if (task && task->IsSuspended())
        return true;
    if (depth == 0)
        return false;
    bool playing = false;
    // Once one child plays, the remaining children are not asked.
    ForEachAnimatedChild(*this, [&](TAnimatedSprite& child) { playing = playing || child.IsPlaying(depth - 1); });
    return playing;
}

bool TAnimatedSprite::IsDone(int32_t depth) const
{
    // Done depends only on the host; a listed task without a host still counts as done.
    if (m_host.Get())
        return false;
    if (depth == 0)
        return true;
    bool done = true;
    ForEachAnimatedChild(*this, [&](TAnimatedSprite& child) { done = done && child.IsDone(depth - 1); });
    return done;
}

// --- Bound functions ---------------------------------------------------------------------

int TAnimatedSprite::LuaWaitLuaNextFrame(lua_State* L)
{
    // A host's main state runs no animation: nothing to schedule or yield.
    TAnimationScript* host = m_host.Get();
    // Returning 0 ends the Lua call with no results.
    if ((host && L == host->GetLuaState()) || (m_retiredHost && L == m_retiredHost->GetLuaState()))
        return 0;
    TAnimationScript* task = m_task.Get();
    if (task && L == task->GetLuaState()) {
        // With exactly one argument the task is rescheduled after that many milliseconds; with
        // none or several, the task is stopped instead.
        if (lua_gettop(L) == 1)
            task->Schedule(Milliseconds(lua_tonumber(L, 1)));
        else
            task->GetTask().Stop();
    }
    // Inside a metamethod or a call from native code the coroutine cannot
    // yield: the wait only re-schedules the task. A coroutine whose task was
    // retired (the sprite died) yields for good.
    if (lua_canyield(L))
        return lua_yield(L, 0);
    return 0;
}

bool TAnimatedSprite::LuaLoad(const TSharedString& name, const TSharedString& image, const TSharedString& mask)
{
    std::shared_ptr<TAnimatedTexture> loaded = TAnimatedTexture::Get(name, image, mask);
    // A failed load keeps the current animation texture.
    if (!loaded)
        return false;
    // The texture drawn (SetTexture) stays as it is.
    m_animation = std::move(loaded);
    return true;
}

TSharedString TAnimatedSprite::LuaGetScript() const
{
    return m_animation ? m_animation->GetScript() : TSharedString();
}

void TAnimatedSprite::LuaRemoveSprite()
{
    TSprite* parent = GetParent();
    // A sprite without a parent is left where it is.
    if (!parent)
        return;
    // Whoever called holds the sprite while the call lasts.
    if (std::shared_ptr<TSprite> self = weak_from_this().lock())
        parent->RemoveChild(self);
}

uint32_t TAnimatedSprite::LuaRandom(int64_t a, int64_t b)
{
    const uint32_t low = static_cast<uint32_t>(a);
    const uint32_t range = static_cast<uint32_t>(b) - low;
    // a=5, b=10 gives range 5 and results 5 to 9. b below a wraps: a=10, b=5 gives range 2^32-5.
    // With no platform the result is a.
    if (range == 0)
        return low;
    TPlatform* platform = TPlatform::Get();
    const uint32_t random = platform ? platform->Random() : 0;
    return low + random % range;
}
