// Internal integer types and fixed limits of the script interpreter.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "lua/lua_types.h"

typedef uint8_t lu_byte;
typedef uint32_t lu_int32;
typedef uint32_t lu_hash;     // string hashes
typedef uint32_t lu_mem;      // memory counters (bytes in use, threshold)
typedef int32_t ls_nstr;      // number of strings in the string table
typedef uint32_t Instruction; // one virtual-machine instruction

// Largest int the interpreter hands out as a size or count.
constexpr int MAX_INT = INT_MAX - 2;

// Requests of this many bytes or more are refused as "block too big".
constexpr size_t MAX_SIZET = static_cast<size_t>(UINT32_MAX) - 2;

// Call records: initial count, and the most a thread may hold.
constexpr int BASIC_CI_SIZE = 8;
constexpr int LUA_MAXCALLS = 4096;

// Nested native calls allowed.
constexpr int LUA_MAXCCALLS = 200;

// Stack: initial usable slots and the spare slots kept past the last usable one.
constexpr int BASIC_STACK_SIZE = 2 * LUA_MINSTACK;
constexpr int EXTRA_STACK = 5;

// Most stack slots a native function may reserve with lua_checkstack.
constexpr int LUA_MAXCSTACK = 2048;

// Initial number of string-table buckets.
constexpr int MINSTRTABSIZE = 32;

// Smallest scratch buffer; it shrinks no further than twice this.
constexpr size_t LUA_MINBUFFER = 32;

// Largest register count of a function.
constexpr int MAXSTACK = 250;

// Table parts: at most 2^MAXBITS hash nodes, array keys 1 .. 2^MAXBITS.
constexpr int MAXBITS = 24;
constexpr int MAXASIZE = 1 << MAXBITS;

// Chunk identifiers shown in messages: lexer and parser, run time.
constexpr int MAXSRC = 80;
constexpr int LUA_IDSIZE = 60;

// Message of the memory error; interned at state creation and never collected.
#define MEMERRMSG "not enough memory"
