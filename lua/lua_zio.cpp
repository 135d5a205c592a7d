#include "lua/lua_zio.h"

#include <cstring>

#include "lua/lua_memory.h"

void luaZ_init(lua_State* L, ZIO* z, lua_Chunkreader reader, void* data, const char* name)
{
    z->n = 0;
    z->p = nullptr;
    z->reader = reader;
    z->data = data;
    z->name = name;
    z->L = L;
    z->wide = false;
    z->held = nullptr;
    z->heldn = 0;
    z->lastbyte = 0;
}

int luaZ_fill(ZIO* z)
{
    const char* block;
    size_t size;
    if (z->heldn > 0) {
        block = z->held;
        size = z->heldn;
        z->held = nullptr;
        z->heldn = 0;
    } else {
        if (z->reader == nullptr) return EOZ;
        size = 0;
        block = z->reader(z->L, z->data, &size);
        if (block == nullptr || size == 0) {
            z->reader = nullptr;  // the end stays the end
            return EOZ;
        }
    }
    z->n = size - 1;
    z->p = block;
    return static_cast<unsigned char>(*z->p++);
}

int luaZ_lookahead(ZIO* z)
{
    if (z->n == 0) {
        int c = luaZ_fill(z);
        if (c == EOZ) return EOZ;
        z->n++;
        z->p--;
    }
    return static_cast<unsigned char>(*z->p);
}

size_t luaZ_read(ZIO* z, void* b, size_t n)
{
    char* out = static_cast<char*>(b);
    while (n > 0) {
        if (luaZ_lookahead(z) == EOZ) return n;
        size_t m = n <= z->n ? n : z->n;
        std::memcpy(out, z->p, m);
        z->n -= m;
        z->p += m;
        out += m;
        n -= m;
    }
    return 0;
}

bool luaZ_checkwide(ZIO* z)
{
    if (luaZ_lookahead(z) != 0xFF) return false;
    if (z->n >= 2) {
        if (static_cast<unsigned char>(z->p[1]) != 0xFE) return false;
        z->p += 2;
        z->n -= 2;
        z->wide = true;
        return true;
    }
    // The FF ends its block: look at the first byte of the next block, and
    // keep that block for later reading when it does not start with FE. The
    // reader may reuse its buffer for the next block, so the FF still to be
    // read is kept in the stream itself.
    if (z->reader == nullptr) return false;
    z->lastbyte = static_cast<char>(0xFF);
    z->p = &z->lastbyte;
    size_t size = 0;
    const char* block = z->reader(z->L, z->data, &size);
    if (block == nullptr || size == 0) {
        z->reader = nullptr;
        return false;
    }
    if (static_cast<unsigned char>(block[0]) == 0xFE) {
        z->p = block + 1;
        z->n = size - 1;
        z->wide = true;
        return true;
    }
    z->held = block;
    z->heldn = size;
    return false;
}

void luaZ_resizebuffer(lua_State* L, Mbuffer* b, size_t size)
{
    luaM_reallocvector(L, b->buffer, b->buffsize, size);
    b->buffsize = size;
    if (b->n > size) b->n = size;
}

char* luaZ_openspace(lua_State* L, Mbuffer* b, size_t n)
{
    if (n > b->buffsize) {
        if (n < LUA_MINBUFFER) n = LUA_MINBUFFER;
        luaZ_resizebuffer(L, b, n);
    }
    return b->buffer;
}
