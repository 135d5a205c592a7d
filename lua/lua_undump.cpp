#include "lua/lua_undump.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "lua/lua.h"
#include "lua/lua_debug.h"
#include "lua/lua_func.h"
#include "lua/lua_memory.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_parser.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"

namespace {

// The fewest bytes a nested function takes: an empty source name, the line,
// four bytes, and six empty counts.
constexpr uint64_t MINFUNCTIONBYTES = 4 + 4 + 4 + 6 * 4;
// The fewest bytes of a local variable: an empty name, two ints.
constexpr uint64_t MINLOCVARBYTES = 12;
// Functions nest no deeper in a chunk than the compiler lets them.
constexpr int MAXFUNCTIONDEPTH = LUA_MAXPARSERLEVEL;

struct LoadState {
    lua_State* L;
    const unsigned char* p;  // the next byte
    size_t left;             // bytes left
    bool swap;               // multi-byte items in the other byte order
    const char* name;        // the chunk as named in messages
    int depth;
};

[[noreturn]] void Error(LoadState* S, const char* fmt)
{
    luaG_runerror(S->L, fmt, S->name);
}

[[noreturn]] void UnexpectedEnd(LoadState* S)
{
    Error(S, "unexpected end of file in %s");
}

const unsigned char* Take(LoadState* S, uint64_t n)
{
    if (n > S->left) UnexpectedEnd(S);
    const unsigned char* b = S->p;
    S->p += n;
    S->left -= static_cast<size_t>(n);
    return b;
}

int LoadByte(LoadState* S)
{
    return *Take(S, 1);
}

// Copies an item of size bytes, reversed when the chunk's byte order is not
// this machine's.
void LoadItem(LoadState* S, void* out, size_t size)
{
    const unsigned char* b = Take(S, size);
    unsigned char* o = static_cast<unsigned char*>(out);
    if (S->swap) {
        for (size_t i = 0; i < size; i++) o[i] = b[size - 1 - i];
    } else {
        std::memcpy(o, b, size);
    }
}

int LoadInt(LoadState* S)
{
    int32_t x;
    LoadItem(S, &x, sizeof(x));
    if (x < 0) Error(S, "bad integer in %s");
    return x;
}

uint32_t LoadSize(LoadState* S)
{
    uint32_t x;
    LoadItem(S, &x, sizeof(x));
    return x;
}

lua_Number LoadNumber(LoadState* S)
{
    lua_Number x;
    LoadItem(S, &x, sizeof(x));
    return x;
}

// A count of items of at least itembytes bytes each; more than the bytes
// left can hold is the end of the input, found before anything is allocated.
int LoadCount(LoadState* S, uint64_t itembytes)
{
    int n = LoadInt(S);
    if (static_cast<uint64_t>(n) * itembytes > S->left) UnexpectedEnd(S);
    return n;
}

// A string, or null for size 0.
TString* LoadString(LoadState* S)
{
    uint32_t size = LoadSize(S);
    if (size == 0) return nullptr;
    const unsigned char* b = Take(S, size);
    return luaS_newlstr(S->L, reinterpret_cast<const char*>(b), size - 1);
}

TString* LoadNamedString(LoadState* S)
{
    TString* s = LoadString(S);
    if (s == nullptr) Error(S, "bad code in %s");  // names and string constants are never absent
    return s;
}

TString* LoadWString(LoadState* S)
{
    uint32_t units = LoadSize(S);
    if (units == 0) Error(S, "bad code in %s");
    const unsigned char* b = Take(S, static_cast<uint64_t>(units) * 2);
    lua_State* L = S->L;
    lua_WChar* w = reinterpret_cast<lua_WChar*>(luaZ_openspace(L, &G(L)->buff, static_cast<size_t>(units) * 2));
    for (uint32_t i = 0; i < units; i++) {
        unsigned char lo = b[2 * i];
        unsigned char hi = b[2 * i + 1];
        if (S->swap != (luaU_endianness() == 0)) std::swap(lo, hi);  // now the low byte first
        w[i] = static_cast<lua_WChar>(lo | (hi << 8));
    }
    return luaS_newlwstr(L, w, units - 1);
}

void LoadLines(LoadState* S, Proto* f)
{
    int n = LoadCount(S, 4);
    f->lineinfo = luaM_newvector<int>(S->L, static_cast<size_t>(n));
    f->sizelineinfo = n;
    for (int i = 0; i < n; i++) f->lineinfo[i] = LoadInt(S);
}

void LoadLocals(LoadState* S, Proto* f)
{
    int n = LoadCount(S, MINLOCVARBYTES);
    f->locvars = luaM_newvector<LocVar>(S->L, static_cast<size_t>(n));
    for (int i = 0; i < n; i++) f->locvars[i] = LocVar{nullptr, 0, 0};
    f->sizelocvars = n;
    for (int i = 0; i < n; i++) {
        f->locvars[i].varname = LoadNamedString(S);
        f->locvars[i].startpc = LoadInt(S);
        f->locvars[i].endpc = LoadInt(S);
    }
}

void LoadUpvalues(LoadState* S, Proto* f)
{
    int n = LoadInt(S);
    if (n != 0 && n != f->nups)
        luaG_runerror(S->L, "bad nupvalues in %s: read %d; expected %d", S->name, n, static_cast<int>(f->nups));
    if (static_cast<uint64_t>(n) * 4 > S->left) UnexpectedEnd(S);
    f->upvalues = luaM_newvector<TString*>(S->L, static_cast<size_t>(n));
    for (int i = 0; i < n; i++) f->upvalues[i] = nullptr;
    f->sizeupvalues = n;
    for (int i = 0; i < n; i++) f->upvalues[i] = LoadNamedString(S);
}

Proto* LoadFunction(LoadState* S, TString* parentsource);

void LoadConstants(LoadState* S, Proto* f)
{
    lua_State* L = S->L;
    int n = LoadCount(S, 1);
    f->k = luaM_newvector<TObject>(L, static_cast<size_t>(n));
    for (int i = 0; i < n; i++) setnilvalue(&f->k[i]);
    f->sizek = n;
    for (int i = 0; i < n; i++) {
        TObject* o = &f->k[i];
        int t = LoadByte(S);
        switch (t) {
        case LUA_TNIL:
            setnilvalue(o);
            break;
        case LUA_TNUMBER:
            setnvalue(o, LoadNumber(S));
            break;
        case LUA_TSTRING:
            setsvalue(o, LoadNamedString(S));
            break;
        case LUA_TWSTRING:
            setwsvalue(o, LoadWString(S));
            break;
        default:
            luaG_runerror(L, "bad constant type (%d) in %s", t, S->name);
        }
    }
    n = LoadCount(S, MINFUNCTIONBYTES);
    if (n > 0 && S->depth >= MAXFUNCTIONDEPTH) Error(S, "bad code in %s");
    f->p = luaM_newvector<Proto*>(L, static_cast<size_t>(n));
    for (int i = 0; i < n; i++) f->p[i] = nullptr;
    f->sizep = n;
    S->depth++;
    for (int i = 0; i < n; i++) f->p[i] = LoadFunction(S, f->source);
    S->depth--;
}

void LoadCode(LoadState* S, Proto* f)
{
    int n = LoadCount(S, sizeof(Instruction));
    f->code = luaM_newvector<Instruction>(S->L, static_cast<size_t>(n));
    f->sizecode = n;
    for (int i = 0; i < n; i++) LoadItem(S, &f->code[i], sizeof(Instruction));
}

Proto* LoadFunction(LoadState* S, TString* parentsource)
{
    Proto* f = luaF_newproto(S->L);
    f->source = LoadString(S);
    if (f->source == nullptr) f->source = parentsource;
    f->lineDefined = LoadInt(S);
    f->nups = static_cast<lu_byte>(LoadByte(S));
    f->numparams = static_cast<lu_byte>(LoadByte(S));
    f->is_vararg = static_cast<lu_byte>(LoadByte(S));
    f->maxstacksize = static_cast<lu_byte>(LoadByte(S));
    LoadLines(S, f);
    LoadLocals(S, f);
    LoadUpvalues(S, f);
    LoadConstants(S, f);
    LoadCode(S, f);
    if (!luaG_checkcode(f)) Error(S, "bad code in %s");
    return f;
}

void TestSize(LoadState* S, int expected, const char* what)
{
    int r = LoadByte(S);
    if (r != expected)
        luaG_runerror(S->L, "virtual machine mismatch in %s: size of %s is %d but read %d", S->name, what, expected, r);
}

void LoadHeader(LoadState* S)
{
    for (const char* sig = LUA_SIGNATURE; *sig != '\0'; sig++) {
        if (LoadByte(S) != static_cast<unsigned char>(*sig)) Error(S, "bad signature in %s");
    }
    int version = LoadByte(S);
    if (version > LUAC_VERSION)
        luaG_runerror(S->L, "%s too new: read version %d.%d; expected at most %d.%d", S->name, version >> 4,
                      version & 15, LUAC_VERSION >> 4, LUAC_VERSION & 15);
    if (version < LUAC_VERSION)
        luaG_runerror(S->L, "%s too old: read version %d.%d; expected at least %d.%d", S->name, version >> 4,
                      version & 15, LUAC_VERSION >> 4, LUAC_VERSION & 15);
    S->swap = LoadByte(S) != luaU_endianness();
    TestSize(S, 4, "int");
    TestSize(S, 4, "size_t");
    TestSize(S, static_cast<int>(sizeof(Instruction)), "Instruction");
    TestSize(S, SIZE_OP, "OP");
    TestSize(S, SIZE_A, "A");
    TestSize(S, SIZE_B, "B");
    TestSize(S, SIZE_C, "C");
    TestSize(S, static_cast<int>(sizeof(lua_Number)), "number");
    // The test number must truncate to 31415926 (compared without a cast
    // that a NaN or a huge value would make undefined).
    lua_Number x = LoadNumber(S);
    if (!(x >= 31415926.0 && x < 31415927.0)) Error(S, "unknown number format in %s");
}

// Reads what is left of the input into buff; returns its length.
size_t ReadAll(lua_State* L, ZIO* z, Mbuffer* buff)
{
    size_t len = 0;
    while (luaZ_lookahead(z) != EOZ) {
        size_t m = z->n;
        if (m > MAX_SIZET - len) luaM_toobig(L);
        if (len + m > luaZ_sizebuffer(buff)) {
            size_t newsize = luaZ_sizebuffer(buff) * 2;
            if (newsize < len + m) newsize = len + m;
            if (newsize < LUA_MINBUFFER) newsize = LUA_MINBUFFER;
            luaZ_resizebuffer(L, buff, newsize);
        }
        std::memcpy(luaZ_buffer(buff) + len, z->p, m);
        z->p += m;
        z->n = 0;
        len += m;
    }
    return len;
}

} // namespace

Proto* luaU_undump(lua_State* L, ZIO* z, Mbuffer* buff)
{
    const char* chunkname = z->name != nullptr ? z->name : "?";
    LoadState S;
    S.L = L;
    if (*chunkname == '@' || *chunkname == '=')
        S.name = chunkname + 1;
    else if (*chunkname == LUA_SIGNATURE[0])
        S.name = "binary string";
    else
        S.name = chunkname;
    S.swap = false;
    S.depth = 0;
    S.left = ReadAll(L, z, buff);
    S.p = reinterpret_cast<const unsigned char*>(luaZ_buffer(buff));
    LoadHeader(&S);
    // A main function without a source name takes the name it was loaded under.
    Proto* f = LoadFunction(&S, luaS_new(L, chunkname));
    if (f->nups != 0) Error(&S, "bad code in %s");  // the loaded function gets no upvalues
    return f;
}

int luaU_endianness()
{
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first;
}
