// Interned narrow and wide strings (one string table for both) and full
// userdata creation.
#pragma once

#include <cstring>

#include "lua/lua_object.h"

// Finds or creates the interned narrow string of l bytes.
TString* luaS_newlstr(lua_State* L, const char* str, size_t l);
// Finds or creates the interned wide string of l units.
TString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l);

inline TString* luaS_new(lua_State* L, const char* s) { return luaS_newlstr(L, s, std::strlen(s)); }
template <size_t N>
TString* luaS_newliteral(lua_State* L, const char (&s)[N]) { return luaS_newlstr(L, s, N - 1); }

// Rehashes every chain into a new vector of newsize buckets (a power of two).
void luaS_resize(lua_State* L, int newsize);
// As luaS_resize, but leaves the table as it is when memory runs out.
bool luaS_tryresize(lua_State* L, int newsize);

// Frees the bucket vector (at close; the strings are swept before).
void luaS_freeall(lua_State* L);

// Marks a string as never collected.
void luaS_fix(TString* s);

// The hash of a narrow text and of a wide text.
lu_hash luaS_hash(const char* str, size_t l);
lu_hash luaS_whash(const lua_WChar* str, size_t l);

// A new full userdata with a block of s bytes rounded up to even; its
// metatable is the userdata type's slot.
Udata* luaS_newudata(lua_State* L, size_t s);
// A new boxed pointer: a full userdata of stored size 1 whose block holds p.
Udata* luaS_newboxedpointer(lua_State* L, void* p);
