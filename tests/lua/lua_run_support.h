// Test harness of the interpreter's internals for compiling and running
// chunks: compiles source text, runs it protected, registers a few native
// test functions directly in the globals table, describes values as text and
// lists the code of a prototype.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lua/lua_do.h"
#include "lua/lua_func.h"
#include "lua/lua_gc.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"
#include "lua/lua_tm.h"
#include "lua/lua_vm.h"
#include "tests/lua/lua_test_support.h"

namespace luatest {

// ---- Values as text -----------------------------------------------------------

// nil, true, 3, "text", L"text", table, function, userdata, thread.
inline std::string Describe(const TObject* o)
{
    char buf[64];
    switch (ttype(o)) {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return bvalue(o) ? "true" : "false";
    case LUA_TNUMBER:
        luaO_number2str(nvalue(o), buf);
        return buf;
    case LUA_TSTRING:
        return "\"" + std::string(svalue(o), tsvalue(o)->len) + "\"";
    case LUA_TWSTRING: {
        std::string out = "L\"";
        const TString* ts = tsvalue(o);
        for (size_t i = 0; i < ts->len; i++) {
            lua_WChar u = getwstr(ts)[i];
            if (u >= 32 && u < 127) {
                out += static_cast<char>(u);
            } else {
                std::snprintf(buf, sizeof(buf), "\\x{%x}", u);
                out += buf;
            }
        }
        return out + "\"";
    }
    case LUA_TTABLE:
        return "table";
    case LUA_TFUNCTION:
        return "function";
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return "userdata";
    case LUA_TTHREAD:
        return "thread";
    default:
        return "?";
    }
}

// The values from first up to the top, joined with ", ".
inline std::string DescribeRange(lua_State* L, StkId first)
{
    std::string out;
    for (StkId o = first; o < L->top; o++) {
        if (!out.empty()) out += ", ";
        out += Describe(o);
    }
    return out;
}

// ---- Compiling and running ------------------------------------------------------

struct ChunkText {
    std::string_view text;
    size_t block;  // bytes handed out per read
    size_t pos = 0;
};

inline const char* ReadChunkText(lua_State*, void* ud, size_t* size)
{
    ChunkText* c = static_cast<ChunkText*>(ud);
    if (c->pos >= c->text.size()) {
        *size = 0;
        return nullptr;
    }
    size_t n = std::min(c->block, c->text.size() - c->pos);
    const char* p = c->text.data() + c->pos;
    c->pos += n;
    *size = n;
    return p;
}

// Compiles source text; pushes the chunk's function (status 0) or the error
// message. The text is handed to the lexer in blocks of the given size.
inline int Load(lua_State* L, std::string_view text, const char* name = "=t", size_t block = 1 << 20)
{
    ChunkText c{text, block};
    ZIO z;
    luaZ_init(L, &z, ReadChunkText, &c, name);
    return luaD_protectedparser(L, &z);
}

struct CallArgs {
    ptrdiff_t func;
    int nresults;
};

inline void DoCall(lua_State* L, void* ud)
{
    CallArgs* c = static_cast<CallArgs*>(ud);
    luaD_call(L, restorestack(L, c->func), c->nresults);
}

// Calls the function below the nargs values on the top, protected. The
// results (or the error message) replace the function and its arguments.
inline int PCall(lua_State* L, int nargs, int nresults = LUA_MULTRET)
{
    StkId func = L->top - (nargs + 1);
    CallArgs c{savestack(L, func), nresults};
    return luaD_pcall(L, DoCall, &c, c.func, 0);
}

// Outcome of running a chunk: the status and either the results described
// as text or the error message.
struct RunResult {
    int status = 0;
    std::string values;  // results joined with ", "
    std::string error;   // the message of a failed load or run

    bool ok() const { return status == 0; }
};

inline RunResult RunChunk(lua_State* L, std::string_view text, const char* name = "=t")
{
    RunResult r;
    StkId oldtop = L->top;
    ptrdiff_t base = savestack(L, oldtop);
    r.status = Load(L, text, name);
    if (r.status == 0) r.status = PCall(L, 0);
    StkId first = restorestack(L, base);
    if (r.status == 0) {
        r.values = DescribeRange(L, first);
    } else {
        const TObject* msg = L->top - 1;
        r.error = ttisstring(msg) ? std::string(svalue(msg), tsvalue(msg)->len) : Describe(msg);
    }
    L->top = first;
    return r;
}

// The prototype of the chunk function on the top of the stack.
inline Proto* TopProto(lua_State* L)
{
    return static_cast<LClosure*>(clvalue(L->top - 1))->p;
}

// ---- Globals and native functions -------------------------------------------------

inline Table* Globals(lua_State* L) { return hvalue(gt(L)); }

inline const TObject* GetGlobal(lua_State* L, const char* name)
{
    return luaH_getstr(Globals(L), luaS_new(L, name));
}

inline std::string Global(lua_State* L, const char* name) { return Describe(GetGlobal(L, name)); }

inline void SetField(lua_State* L, Table* t, const char* name, const TObject* v)
{
    TObject key;
    setsvalue(&key, luaS_new(L, name));
    setobj(luaH_set(L, t, &key), v);
}

inline void Register(lua_State* L, Table* t, const char* name, lua_CFunction f)
{
    Closure* c = luaF_newCclosure(L, 0);
    static_cast<CClosure*>(c)->f = f;
    TObject v;
    setclvalue(&v, c);
    SetField(L, t, name, &v);
}

inline int NumArgs(lua_State* L) { return static_cast<int>(L->top - L->base); }
inline StkId Arg(lua_State* L, int i) { return L->base + (i - 1); }

inline void PushValue(lua_State* L, const TObject* o)
{
    setobj(L->top, o);
    incr_top(L);
}

// What record() saw: one line per call, its arguments described.
inline std::vector<std::string>& Recorded()
{
    static std::vector<std::string> calls;
    return calls;
}

// record(...): remembers its arguments; returns their count.
inline int NativeRecord(lua_State* L)
{
    Recorded().push_back(DescribeRange(L, L->base));
    TObject n;
    setnvalue(&n, NumArgs(L));
    PushValue(L, &n);
    return 1;
}

// setmetatable(t, mt): mt may be nil for the default metatable; returns t.
inline int NativeSetMetatable(lua_State* L)
{
    StkId o = Arg(L, 1);
    StkId mt = Arg(L, 2);
    Table* m = ttistable(mt) ? hvalue(mt) : hvalue(defaultmeta(L));
    if (ttistable(o))
        hvalue(o)->metatable = m;
    else if (ttisuserdata(o))
        uvalue(o)->metatable = m;
    PushValue(L, o);
    return 1;
}

// newuserdata([mt]): a full userdata of 8 bytes, with mt as its metatable.
inline int NativeNewUserdata(lua_State* L)
{
    Udata* u = luaS_newudata(L, 8);
    if (NumArgs(L) >= 1 && ttistable(Arg(L, 1))) u->metatable = hvalue(Arg(L, 1));
    TObject v;
    setuvalue(&v, u);
    PushValue(L, &v);
    return 1;
}

// next(t, k): the table traversal.
inline int NativeNext(lua_State* L)
{
    while (NumArgs(L) < 2) setnilvalue(L->top++);
    L->top = L->base + 2;
    Table* t = hvalue(Arg(L, 1));
    StkId key = Arg(L, 2);
    if (luaH_next(L, t, key)) {  // the key and its value replace the arguments
        L->top = key + 2;
        return 2;
    }
    setnilvalue(L->top);
    L->top++;
    return 1;
}

// collectgarbage(): a full collection.
inline int NativeCollect(lua_State* L)
{
    luaC_collectgarbage(L);
    return 0;
}

// twice(...): returns every argument twice (a function with many results).
inline int NativeTwice(lua_State* L)
{
    int n = NumArgs(L);
    luaD_checkstack(L, n);
    for (int i = 1; i <= n; i++) setobj(L->top + (i - 1), Arg(L, i));
    L->top += n;
    return 2 * n;
}

// The native functions above as globals, and a "len" function in the
// string type's table so that method calls on strings find something.
inline int NativeStrLen(lua_State* L)
{
    TObject n;
    setnvalue(&n, static_cast<lua_Number>(ttisstring(Arg(L, 1)) || ttiswstring(Arg(L, 1)) ? tsvalue(Arg(L, 1))->len : 0));
    PushValue(L, &n);
    return 1;
}

inline void OpenTestLibrary(lua_State* L)
{
    Table* g = Globals(L);
    Register(L, g, "record", NativeRecord);
    Register(L, g, "setmetatable", NativeSetMetatable);
    Register(L, g, "newuserdata", NativeNewUserdata);
    Register(L, g, "next", NativeNext);
    Register(L, g, "collectgarbage", NativeCollect);
    Register(L, g, "twice", NativeTwice);
    Register(L, hvalue(&G(L)->mt[LUA_TSTRING]), "len", NativeStrLen);
    Register(L, hvalue(&G(L)->mt[LUA_TWSTRING]), "len", NativeStrLen);
    Recorded().clear();
}

// ---- Listings -------------------------------------------------------------------------

// One instruction as "OP A B C", "OP A Bx" or "OP A sBx".
inline std::string ListInstruction(Instruction i)
{
    OpCode op = GET_OPCODE(i);
    char buf[64];
    switch (getOpMode(op)) {
    case iABC:
        std::snprintf(buf, sizeof(buf), "%s %d %d %d", luaP_opnames[op], GETARG_A(i), GETARG_B(i), GETARG_C(i));
        break;
    case iABx:
        std::snprintf(buf, sizeof(buf), "%s %d %d", luaP_opnames[op], GETARG_A(i), GETARG_Bx(i));
        break;
    default:
        std::snprintf(buf, sizeof(buf), "%s %d %d", luaP_opnames[op], GETARG_A(i), GETARG_sBx(i));
        break;
    }
    return buf;
}

// A prototype's code, one instruction a line.
inline std::string ListCode(const Proto* p)
{
    std::string out;
    for (int pc = 0; pc < p->sizecode; pc++) {
        out += ListInstruction(p->code[pc]);
        out += '\n';
    }
    return out;
}

// Compiles text and lists the main function's code, or returns the error.
inline std::string Listing(lua_State* L, std::string_view text, int nested = -1)
{
    StkId top = L->top;
    std::string out;
    if (Load(L, text) != 0) {
        out = "error: " + std::string(svalue(L->top - 1));
    } else {
        const Proto* p = TopProto(L);
        if (nested >= 0) p = p->p[nested];
        out = ListCode(p);
    }
    L->top = top;
    return out;
}

// ---- Fixture --------------------------------------------------------------------------

// A state on the counting allocator with the test functions; closing it must
// free every block.
class LuaRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_newstate(&CountingAllocator::Alloc, &alloc);
        ASSERT_NE(L, nullptr);
        OpenTestLibrary(L);
    }
    void TearDown() override
    {
        lua_close(L);
        EXPECT_EQ(alloc.live, 0u);
        EXPECT_FALSE(alloc.sizeMismatch);
    }

    // The results of a chunk that must run, or "error: message".
    std::string Eval(std::string_view text)
    {
        RunResult r = RunChunk(L, text);
        return r.ok() ? r.values : "error: " + r.error;
    }

    CountingAllocator alloc;
    lua_State* L = nullptr;
};

// A case of a table-driven test: source text and what it gives.
struct Case {
    const char* source;
    const char* expected;
};

inline std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.source; }

} // namespace luatest
