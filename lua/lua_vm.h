// The virtual machine: the execution loop of Lua functions and the value
// operations that the instructions and the embedding interface share
// (coercion, table access with metamethods, comparison, concatenation).
#pragma once

#include "lua/lua_object.h"

// Steps of an __index or __newindex chain before "loop in gettable" or
// "loop in settable".
constexpr int MAXTAGLOOP = 100;

// A number is itself; a string or wide string that reads as a number is
// converted into *n. Returns the number value, or null.
const TObject* luaV_tonumber(const TObject* obj, TObject* n);

// Converts a number in its slot to its "%.14g" text, narrow or wide.
// Returns 1 when it converted, 0 when the value is not a number.
int luaV_tostring(lua_State* L, StkId obj);
int luaV_towstring(lua_State* L, StkId obj);

// t[key] with the __index fallbacks, stored into the stack slot val.
void luaV_gettable(lua_State* L, const TObject* t, const TObject* key, StkId val);
// t[key] = val with the __newindex fallbacks.
void luaV_settable(lua_State* L, const TObject* t, const TObject* key, const TObject* val);

// Equality of two values of the same tag (tables and userdata through "__eq").
int luaV_equalval(lua_State* L, const TObject* t1, const TObject* t2);
inline int luaV_equalobj(lua_State* L, const TObject* t1, const TObject* t2)
{
    return ttype(t1) == ttype(t2) && luaV_equalval(L, t1, t2);
}

// The order of two narrow strings: negative, 0 or positive. Each
// zero-ended segment is compared with strcoll in turn; a string whose
// segments all equal the start of the other is the smaller.
int luaV_strcmp(const TString* ls, const TString* rs);

// l < r and l <= r: numbers and strings of the same type directly, other
// values through the "__lt" / "__le" handler of either operand (the same one
// when both have one); raise the order error when there is none.
int luaV_lessthan(lua_State* L, const TObject* l, const TObject* r);
int luaV_lessequal(lua_State* L, const TObject* l, const TObject* r);

// Concatenates the total values that end at base[last]; the result goes to
// the slot of the first one. Narrow or wide by the last string among them.
void luaV_concat(lua_State* L, int total, int last);

// Runs the Lua function whose frame luaD_precall prepared; returns the first
// result slot, or null when the thread yielded.
StkId luaV_execute(lua_State* L);
