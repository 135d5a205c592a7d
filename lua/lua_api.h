// Internal helpers of the embedding interface: index resolution, the push
// that grows the stack, and the guard that makes errors raised outside any
// protected call leave as LuaPanicError.
#pragma once

#include <type_traits>

#include "lua/lua_do.h"
#include "lua/lua_state.h"

// The value an index names: a stack slot, the registry, the thread's
// globals, an upvalue of the running native function, or the registry entry
// of an integer key (indices below -40000, read raw: the shared nil object
// when absent). Null when it names no value (an upvalue the function does
// not have). Stack indices are not checked.
TObject* luaA_index(lua_State* L, int idx);

// As luaA_index, but a positive index at or above the top names no value.
TObject* luaA_indexacceptable(lua_State* L, int idx);

// Advances the top after a value was written there. The stack grows when
// the top has reached the reserved limit of the running call and at most
// one slot is left, so native code may push without lua_checkstack.
inline void luaA_incrtop(lua_State* L)
{
    if (L->top >= L->ci->top && L->stack_last - L->top <= 1) luaD_growstack(L, 1);
    L->top++;
}

// Runs f() for an interface function that may raise an error. Inside a
// protected call (or a native function that a script called) it simply runs;
// otherwise it runs under luaD_runhost, so that an error restores the thread
// and leaves as LuaPanicError instead of unwinding into the program.
template <typename F>
auto luaA_api(lua_State* L, F&& f) -> decltype(f())
{
    using R = decltype(f());
    using Fn = std::remove_reference_t<F>;
    if (L->errorJmp != nullptr) return f();
    if constexpr (std::is_void_v<R>) {
        luaD_runhost(L, [](lua_State*, void* ud) { (*static_cast<Fn*>(ud))(); }, &f);
    } else {
        struct Call {
            Fn* f;
            R result;
        } call{&f, R{}};
        luaD_runhost(L, [](lua_State*, void* ud) {
            Call* c = static_cast<Call*>(ud);
            c->result = (*c->f)();
        }, &call);
        return call.result;
    }
}
