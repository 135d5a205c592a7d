// Binary chunks: a compiled function written as bytes and read back.
//
// Layout: a 22-byte header (signature, version 0x50, byte order, the sizes
// of int, size, instruction and number, the widths of the instruction
// fields, a test number), then the main function: source name, line
// defined, upvalue count, parameter count, vararg flag, maximum stack size,
// line information, local variables, upvalue names, constants (nil, number,
// string, wide string), nested functions and code. Ints and sizes are 4
// bytes whatever the host; multi-byte items are in the byte order the
// header names.
#pragma once

#include "lua/lua_object.h"
#include "lua/lua_zio.h"

// Version byte: 5.0.
constexpr int LUAC_VERSION = 0x50;
// Size of the header in bytes.
constexpr int LUAC_HEADERSIZE = 22;
// The number in the header that tells the number format.
constexpr lua_Number LUAC_TESTNUMBER = 3.14159265358979323846E7;

// Reads a binary chunk from z (the signature's first byte not yet consumed)
// and returns its main function, checked. Raises a run-time error naming
// the chunk on bad input ("bad signature in %s", "unexpected end of file in
// %s", "bad code in %s", ...). The bytes of the chunk are kept in buff while
// it is read; every count is checked against the bytes left before anything
// is allocated for it.
Proto* luaU_undump(lua_State* L, ZIO* z, Mbuffer* buff);

// Writes the function as a binary chunk in this machine's byte order,
// calling w(L, bytes, count, data) for each item.
void luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data);

// The byte-order byte of this machine: 1 little-endian, 0 big-endian.
int luaU_endianness();
