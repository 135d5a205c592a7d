// Shared helpers of the interpreter tests: a counting allocator that can fail
// on request, protected execution of a lambda, and reading stack values.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "lua/lua_do.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"

namespace luatest {

// Allocator that records every block, checks that freeing sizes match the
// allocated ones, and can fail the Nth request for memory.
struct CountingAllocator {
    std::map<void*, size_t> blocks;
    size_t live = 0;
    long requests = 0;   // requests for a non-zero size so far
    long failAt = -1;    // the request number that fails (from 1); -1 never
    bool failAll = false; // fail every request from failAt on
    bool sizeMismatch = false;
    size_t largest = 0;  // the largest block asked for

    static void* Alloc(void* ud, void* block, size_t oldsize, size_t newsize)
    {
        CountingAllocator* a = static_cast<CountingAllocator*>(ud);
        if (block != nullptr) {
            auto it = a->blocks.find(block);
            if (it == a->blocks.end() || it->second != oldsize) a->sizeMismatch = true;
        } else if (oldsize != 0) {
            a->sizeMismatch = true;
        }
        if (newsize == 0) {
            if (block != nullptr) {
                a->live -= oldsize;
                a->blocks.erase(block);
                std::free(block);
            }
            return nullptr;
        }
        a->requests++;
        if (newsize > a->largest) a->largest = newsize;
        if (a->failAt > 0 && (a->requests == a->failAt || (a->failAll && a->requests > a->failAt))) return nullptr;
        void* fresh = std::realloc(block, newsize);
        if (fresh == nullptr) return nullptr;
        if (block != nullptr) {
            a->blocks.erase(block);
            a->live -= oldsize;
        }
        a->blocks[fresh] = newsize;
        a->live += newsize;
        return fresh;
    }

    // Makes the request n from now fail.
    void FailIn(long n, bool all = false)
    {
        failAt = requests + n;
        failAll = all;
    }
    void Heal() { failAt = -1; failAll = false; }
};

template <typename F>
void Trampoline(lua_State* L, void* ud)
{
    (*static_cast<F*>(ud))(L);
}

// Runs fn(L) in a protected call; returns the status. On error the message
// is on the top of the stack.
template <typename F>
int Protect(lua_State* L, F fn)
{
    return luaD_pcall(L, &Trampoline<F>, &fn, savestack(L, L->top), 0);
}

inline std::string TopString(lua_State* L)
{
    const TObject* o = L->top - 1;
    if (!ttisstring(o)) return "<not a string>";
    return std::string(svalue(o), tsvalue(o)->len);
}

inline TObject Str(lua_State* L, const char* s)
{
    TObject o;
    setsvalue(&o, luaS_new(L, s));
    return o;
}

inline TObject WStr(lua_State* L, std::u16string_view s)
{
    TObject o;
    setwsvalue(&o, luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(s.data()), s.size()));
    return o;
}

inline TObject Num(lua_Number n)
{
    TObject o;
    setnvalue(&o, n);
    return o;
}

inline void Push(lua_State* L, const TObject& o)
{
    setobj(L->top, &o);
    incr_top(L);
}

} // namespace luatest
