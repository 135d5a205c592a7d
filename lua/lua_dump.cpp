/*
 * Writes a compiled function prototype, with all its nested prototypes, as a binary chunk through
 * a writer callback supplied by the caller. luaU_dump first writes a header that records the byte
 * order and the sizes of ints, instructions, opcode fields and numbers. DumpFunction then writes
 * each prototype's fields in a fixed order, recursing into nested prototypes before the code.
 * DumpState carries the writer and its user data to every write. All output passes through
 * DumpBlock as raw native-order bytes, except sizes, which are narrowed to 32 bits.
 */
#include <cstdint>

#include "lua/lua.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_state.h"
#include "lua/lua_undump.h"

namespace {

// The header declares 4-byte ints and sizes, and DumpBlock copies values straight from memory, so
// the in-memory types must match those widths exactly.
static_assert(sizeof(int) == 4 && sizeof(Instruction) == 4 && sizeof(lua_Number) == 8,
              "binary chunks hold 4-byte ints and instructions and 8-byte numbers");

struct DumpState {
    lua_State* L;
    lua_Chunkwriter writer;
    void* data;
};

void DumpBlock(DumpState* D, const void* b, size_t size)
{
    // Zero-length arrays (no line info, no code) never reach the writer.
    if (size > 0) D->writer(D->L, b, size, D->data);
}

void DumpByte(DumpState* D, int x)
{
    unsigned char c = static_cast<unsigned char>(x);
    DumpBlock(D, &c, 1);
}

void DumpInt(DumpState* D, int x)
{
    int32_t v = x;
    DumpBlock(D, &v, sizeof(v));
}

void DumpSize(DumpState* D, size_t x)
{
    uint32_t v = static_cast<uint32_t>(x);
    DumpBlock(D, &v, sizeof(v));
}

void DumpNumber(DumpState* D, lua_Number x)
{
    DumpBlock(D, &x, sizeof(x));
}

// A string with its terminating zero, or size 0 for none.
void DumpString(DumpState* D, const TString* s)
{
    if (s == nullptr) {
        DumpSize(D, 0);
        return;
    }
    // The length is stored plus one so that 0 can mean no string: "ab" writes 3, then 'a', 'b', 0.
    DumpSize(D, s->len + 1);
    DumpBlock(D, getstr(s), s->len + 1);
}

// A wide string: its count of units plus one, then the units and a zero unit.
void DumpWString(DumpState* D, const TString* s)
{
    DumpSize(D, s->len + 1);
    DumpBlock(D, getwstr(s), (s->len + 1) * sizeof(lua_WChar));
}

void DumpFunction(DumpState* D, const Proto* f, const TString* parentsource)
{
    // A nested function with its parent's source writes size 0, so a shared source name is stored
    // only once. The top call passes null, so its own source is written.
    DumpString(D, f->source == parentsource ? nullptr : f->source);
    DumpInt(D, f->lineDefined);
    DumpByte(D, f->nups);
    DumpByte(D, f->numparams);
    DumpByte(D, f->is_vararg);
    DumpByte(D, f->maxstacksize);
    DumpInt(D, f->sizelineinfo);
    DumpBlock(D, f->lineinfo, static_cast<size_t>(f->sizelineinfo) * sizeof(int));
    DumpInt(D, f->sizelocvars);
    for (int i = 0; i < f->sizelocvars; i++) {
        DumpString(D, f->locvars[i].varname);
        DumpInt(D, f->locvars[i].startpc);
        DumpInt(D, f->locvars[i].endpc);
    }
    DumpInt(D, f->sizeupvalues);
    for (int i = 0; i < f->sizeupvalues; i++) DumpString(D, f->upvalues[i]);
    DumpInt(D, f->sizek);
    for (int i = 0; i < f->sizek; i++) {
        const TObject* o = &f->k[i];
        DumpByte(D, ttype(o));
        switch (ttype(o)) {
        case LUA_TNUMBER:
            DumpNumber(D, nvalue(o));
            break;
        case LUA_TSTRING:
            DumpString(D, tsvalue(o));
            break;
        case LUA_TWSTRING:
            DumpWString(D, tsvalue(o));
            break;
        default:  // nil: the tag alone
            break;
        }
    }
    DumpInt(D, f->sizep);
    for (int i = 0; i < f->sizep; i++) DumpFunction(D, f->p[i], f->source);
    DumpInt(D, f->sizecode);
    DumpBlock(D, f->code, static_cast<size_t>(f->sizecode) * sizeof(Instruction));
}

void DumpHeader(DumpState* D)
{
    DumpBlock(D, LUA_SIGNATURE, 4);
    DumpByte(D, LUAC_VERSION);
    DumpByte(D, luaU_endianness());
    DumpByte(D, 4);  // int
    DumpByte(D, 4);  // size
    DumpByte(D, sizeof(Instruction));
    DumpByte(D, SIZE_OP);
    DumpByte(D, SIZE_A);
    DumpByte(D, SIZE_B);
    DumpByte(D, SIZE_C);
    DumpByte(D, sizeof(lua_Number));
    // A known number written in the chunk's number format lets a loader check that it reads
    // numbers the same way.
    DumpNumber(D, LUAC_TESTNUMBER);
}

} // namespace

void luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data)
{
    DumpState D{L, w, data};
    DumpHeader(&D);
    DumpFunction(&D, f, nullptr);
}
