// Input streams of chunk text (ZIO) and the growable scratch buffer (Mbuffer).
#pragma once

#include <cstddef>

#include "lua/lua_limits.h"

constexpr int EOZ = -1;  // end of input

// Input stream: the bytes still unread of the current block, the reader that
// supplies blocks, and the wide-source flag (every character two bytes, low
// byte first).
struct ZIO {
    size_t n;               // bytes still unread in the current block
    const char* p;          // read position
    lua_Chunkreader reader;
    void* data;             // the reader's user value
    const char* name;       // chunk name
    lua_State* L;
    bool wide;              // UTF-16LE source
    const char* held;       // a block fetched ahead of time (see luaZ_checkwide)
    size_t heldn;
    char lastbyte;          // copy of a block's last byte that must outlive the block
};

void luaZ_init(lua_State* L, ZIO* z, lua_Chunkreader reader, void* data, const char* name);

// Fetches the next block and returns its first byte, or EOZ.
int luaZ_fill(ZIO* z);

// Next byte (0..255) or EOZ.
inline int zgetc(ZIO* z)
{
    if (z->n > 0) {
        z->n--;
        return static_cast<unsigned char>(*z->p++);
    }
    return luaZ_fill(z);
}

// Next character: a byte, or in wide source a 16-bit unit read low byte
// first; EOZ when either byte is missing.
inline int zgetchar(ZIO* z)
{
    int lo = zgetc(z);
    if (!z->wide || lo == EOZ) return lo;
    int hi = zgetc(z);
    if (hi == EOZ) return EOZ;
    return lo | (hi << 8);
}

// The next byte without consuming it, or EOZ.
int luaZ_lookahead(ZIO* z);

// Reads n bytes into b; returns the number of bytes that were missing.
size_t luaZ_read(ZIO* z, void* b, size_t n);

// When the input starts with the bytes FF FE, consumes them and sets the
// wide-source flag. Returns whether it did. Call before reading anything.
bool luaZ_checkwide(ZIO* z);

// Growable buffer: its bytes, the length in use and the allocated size.
struct Mbuffer {
    char* buffer;
    size_t n;
    size_t buffsize;
};

inline void luaZ_initbuffer(Mbuffer* b) { b->buffer = nullptr; b->n = 0; b->buffsize = 0; }
inline char* luaZ_buffer(Mbuffer* b) { return b->buffer; }
inline size_t luaZ_sizebuffer(const Mbuffer* b) { return b->buffsize; }
inline size_t luaZ_bufflen(const Mbuffer* b) { return b->n; }
inline void luaZ_resetbuffer(Mbuffer* b) { b->n = 0; }

// Resizes the buffer to size bytes (the length in use is cut to fit).
void luaZ_resizebuffer(lua_State* L, Mbuffer* b, size_t size);
// Makes room for at least n bytes (never less than LUA_MINBUFFER) and returns the buffer.
char* luaZ_openspace(lua_State* L, Mbuffer* b, size_t n);
inline void luaZ_freebuffer(lua_State* L, Mbuffer* b) { luaZ_resizebuffer(L, b, 0); }
