// Array sizes of tables, as luaL_getn reads them and luaL_setn keeps them: a
// table's own field "n" while it holds a number whose int value is not
// negative, else the table's entry in the sizes table (a table at the
// registry's key 2, its own metatable, with weak keys, made on first use),
// else the count of elements from 1 up to the first nil.
#pragma once

#include "lua/lua_object.h"

// Where a table's size was found, and where a new one goes.
struct ArraySize {
    int n = -1;                   // the size found; -1 when none is kept
    Table* table = nullptr;       // the table
    TObject* field = nullptr;     // its field "n", when that holds the size
    Table* sizes = nullptr;       // else the sizes table
    const Node* entry = nullptr;  // and the table's entry in it, when it has one
};

// Finds the kept size of a table (the field "n" or the entry in the sizes
// table), without counting; n is -1 when there is none. Like the two below,
// for code that runs under the interpreter's protection (a library function
// that a script called): a memory error is raised as such.
void luaL_findsize(lua_State* L, Table* t, ArraySize* size);

// Keeps n as the size of the table that luaL_findsize looked at, in the same
// place that luaL_setn would choose. Nothing may have been stored into that
// table or into the sizes table in between: the places found are used as
// they are.
void luaL_keepsize(lua_State* L, const ArraySize& size, int n);

// The number of elements of a table from 1 up to the first nil.
int luaL_countelements(Table* h);
