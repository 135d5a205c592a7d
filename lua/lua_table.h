// Tables: an array part for integer keys 1..sizearray and a hash part of
// 2^lsizenode nodes with chained collisions (moved-node scheme).
#pragma once

#include "lua/lua_object.h"

// A new table with narray array slots and 2^lnhsize hash nodes (the shared
// empty node when lnhsize is 0); its metatable is the table type's slot.
Table* luaH_new(lua_State* L, int narray, int lnhsize);
void luaH_free(lua_State* L, Table* t);

// Lookups; an absent key yields &luaO_nilobject.
const TObject* luaH_get(Table* t, const TObject* key);
const TObject* luaH_getnum(Table* t, int key);
const TObject* luaH_getstr(Table* t, TString* key);
const TObject* luaH_getwstr(Table* t, TString* key);

// Writable slot of a key, created when absent ("table index is nil",
// "table index is NaN"). luaH_set clears the metatable-absence flags.
TObject* luaH_set(lua_State* L, Table* t, const TObject* key);
TObject* luaH_setnum(lua_State* L, Table* t, int key);

// Traversal: the entry after the key in key[0] (nil for the first); writes
// the next key and value to key[0] and key[1]. Returns 0 at the end.
int luaH_next(lua_State* L, Table* t, StkId key);

// The node where a key's chain starts.
Node* luaH_mainposition(const Table* t, const TObject* key);
