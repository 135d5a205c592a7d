// Stack and call-record growth, calls, protected execution and error
// throwing. Lua errors travel as C++ exceptions (LuaError) from luaD_throw to
// the innermost luaD_rawrunprotected of the same C++ call chain.
#pragma once

#include <cstddef>

#include "lua/lua_state.h"

// Function run in protected mode.
typedef void (*Pfunc)(lua_State* L, void* ud);

// The exception that carries a Lua error; the error object is on the stack.
struct LuaError {
    int status;
};

// A recovery point: the chain of protected calls of a thread.
struct lua_longjmp {
    lua_longjmp* previous;
    int status;
};

// Unwinds to the nearest recovery point with the status. Without one the
// panic function is called and a LuaPanicError leaves the interpreter.
[[noreturn]] void luaD_throw(lua_State* L, int errcode);

// Runs f(L, ud); returns 0, or the status of an error raised inside. A C++
// exception thrown inside becomes an error as well: std::bad_alloc a memory
// error, a LuaPanicError its own memory or error-handler status, any other
// std::exception a run-time error whose value (pushed) is its text.
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);

// Runs f(L, ud) for an interface function called while no protected call
// is open on L. On error the thread goes back to where it was (call records,
// native-call counts, upvalues, stack top), the panic function runs with the
// error value on the top, and a LuaPanicError carrying the value as text is
// thrown.
void luaD_runhost(lua_State* L, Pfunc f, void* ud);

// The panic function of a new state: writes the error value on the top of
// the stack to the log.
int luaD_defaultpanic(lua_State* L);

// Runs func protected with error handler ef (stack offset, 0 for none). On
// error restores the call records, closes upvalues above old_top (stack
// offset) and puts the error object there.
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef);

// Calls the function at func with the values above it as arguments; the
// results (nResults, or all for LUA_MULTRET) replace the function and arguments.
void luaD_call(lua_State* L, StkId func, int nResults);

// Starts a call: a native function runs at once and the first of its results
// is returned; for a Lua function the frame is prepared and null is returned.
StkId luaD_precall(lua_State* L, StkId func);
// Ends a call: moves the results to the function's slot, adjusted to wanted.
void luaD_poscall(lua_State* L, int wanted, StkId firstResult);

// Compiles the source text read from z in protected mode (UTF-16LE after a
// byte-order mark), or loads it as a binary chunk when bin is set, and pushes
// the chunk's function, a Lua closure whose globals are the thread's. On
// error pushes the message instead; returns the status (0, 1 for a bad
// binary chunk, 3 for a syntax error, 4 for lack of memory).
int luaD_protectedparser(lua_State* L, ZIO* z, bool bin = false);

// Coroutines: the cores of lua_resume and lua_yield.
// `inspect` (may be null) runs when the thread fails, before its calls are
// unwound (lua_resumeinspect).
int luaD_resume(lua_State* L, int nargs, void (*inspect)(lua_State* L, void* ud) = nullptr, void* ud = nullptr);
int luaD_yield(lua_State* L, int nresults);

void luaD_reallocstack(lua_State* L, int newsize);
void luaD_reallocCI(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
// Shrinking versions for the collector: on lack of memory they change nothing.
bool luaD_tryreallocstack(lua_State* L, int newsize);
bool luaD_tryreallocCI(lua_State* L, int newsize);

// Makes sure n free slots exist above the top.
inline void luaD_checkstack(lua_State* L, int n)
{
    if (L->stack_last - L->top <= n) luaD_growstack(L, n);
}

// Advances the top after a value was written there, growing the stack.
inline void incr_top(lua_State* L)
{
    luaD_checkstack(L, 1);
    L->top++;
}
