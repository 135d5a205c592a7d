#include "lua/lua_do.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "framework/log.h"
#include "lua/lua.h"
#include "lua/lua_api.h"
#include "lua/lua_debug.h"
#include "lua/lua_func.h"
#include "lua/lua_gc.h"
#include "lua/lua_memory.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_parser.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"
#include "lua/lua_undump.h"
#include "lua/lua_vm.h"

namespace {

struct ForeignText {
    const char* text;
};

void PushForeignText(lua_State* L, void* ud)
{
    const char* text = static_cast<ForeignText*>(ud)->text;
    luaD_checkstack(L, 1);
    setsvalue(L->top, luaS_new(L, text));
    L->top++;
}

// Turns a C++ exception caught at a recovery point into the status of a
// script error, pushing its text as the error value.
int ForeignStatus(lua_State* L, const char* text)
{
    ForeignText t{text};
    if (luaD_rawrunprotected(L, PushForeignText, &t) != 0) return LUA_ERRMEM;
    return LUA_ERRRUN;
}

void RunPanic(lua_State* L, void*)
{
    lua_CFunction panic = G(L)->panic;
    if (panic != nullptr) panic(L);
}

void PlaceErrorObj(lua_State* L, int errcode, StkId oldtop);

// Puts the value of a memory error or an error in the error handler on the
// top (the other errors have left theirs there), runs the panic function,
// whose own errors are ignored, and returns the error value as text.
std::string PanicText(lua_State* L, int errcode)
{
    if ((errcode == LUA_ERRMEM || errcode == LUA_ERRERR) && L->top < L->stack_last)
        PlaceErrorObj(L, errcode, L->top);
    std::string text = (L->top > L->stack) ? luaG_errortext(L->top - 1) : std::string("(no error value)");
    luaD_rawrunprotected(L, RunPanic, nullptr);
    return text;
}

} // namespace

void luaD_throw(lua_State* L, int errcode)
{
    if (L->errorJmp != nullptr) {
        L->errorJmp->status = errcode;
        throw LuaError{errcode};
    }
    // No recovery point anywhere: the error leaves the interpreter.
    std::string text = PanicText(L, errcode);
    throw LuaPanicError(errcode, text);
}

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud)
{
    lua_longjmp lj;
    lj.status = 0;
    lj.previous = L->errorJmp;
    L->errorJmp = &lj;
    try {
        f(L, ud);
    } catch (const LuaError& e) {
        lj.status = e.status;
    } catch (const std::bad_alloc&) {
        lj.status = LUA_ERRMEM;
    } catch (const LuaPanicError& e) {
        // An unprotected error of another thread of the state (a value moved
        // to a coroutine, say) keeps its status when it has a fixed message.
        int status = e.Status();
        lj.status = (status == LUA_ERRMEM || status == LUA_ERRERR) ? status : ForeignStatus(L, e.what());
    } catch (const std::exception& e) {
        lj.status = ForeignStatus(L, e.what());
    }
    L->errorJmp = lj.previous;
    return lj.status;
}

int luaD_defaultpanic(lua_State* L)
{
    std::string text = (L->top > L->stack) ? luaG_errortext(L->top - 1) : std::string("(no error value)");
    LogPrintf("Script error outside any protected call: %s", text.c_str());
    return 0;
}

namespace {

// Moves a reallocated stack's pointers (tops, bases, open upvalues) from the
// old block to the new one.
void CorrectStack(lua_State* L, TObject* oldstack, TObject* newstack)
{
    L->top = newstack + (L->top - oldstack);
    L->base = newstack + (L->base - oldstack);
    for (GCObject* up = L->openupval; up != nullptr; up = up->next) {
        UpVal* u = static_cast<UpVal*>(up);
        u->v = newstack + (u->v - oldstack);
    }
    for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
        ci->top = newstack + (ci->top - oldstack);
        ci->base = newstack + (ci->base - oldstack);
    }
}

bool ReallocStack(lua_State* L, int newsize, bool mayfail)
{
    TObject* newstack;
    size_t bytes = static_cast<size_t>(newsize) * sizeof(TObject);
    if (mayfail) {
        newstack = static_cast<TObject*>(luaM_tryrealloc(L, nullptr, 0, bytes));
        if (newstack == nullptr) return false;
    } else {
        newstack = luaM_newvector<TObject>(L, static_cast<size_t>(newsize));
    }
    TObject* oldstack = L->stack;
    int oldsize = L->stacksize;
    int keep = oldsize < newsize ? oldsize : newsize;
    for (int i = 0; i < keep; i++) setobj(&newstack[i], &oldstack[i]);
    for (int i = keep; i < newsize; i++) setnilvalue(&newstack[i]);
    CorrectStack(L, oldstack, newstack);
    L->stack = newstack;
    L->stacksize = newsize;
    L->stack_last = newstack + newsize - 1 - EXTRA_STACK;
    luaM_tryrealloc(L, oldstack, static_cast<lu_mem>(static_cast<size_t>(oldsize) * sizeof(TObject)), 0);
    return true;
}

bool ReallocCI(lua_State* L, int newsize, bool mayfail)
{
    CallInfo* newci;
    size_t bytes = static_cast<size_t>(newsize) * sizeof(CallInfo);
    if (mayfail) {
        newci = static_cast<CallInfo*>(luaM_tryrealloc(L, nullptr, 0, bytes));
        if (newci == nullptr) return false;
    } else {
        newci = luaM_newvector<CallInfo>(L, static_cast<size_t>(newsize));
    }
    CallInfo* oldci = L->base_ci;
    int keep = L->size_ci < newsize ? L->size_ci : newsize;
    std::memcpy(newci, oldci, static_cast<size_t>(keep) * sizeof(CallInfo));
    L->ci = newci + (L->ci - oldci);
    luaM_tryrealloc(L, oldci, static_cast<lu_mem>(static_cast<size_t>(L->size_ci) * sizeof(CallInfo)), 0);
    L->base_ci = newci;
    L->size_ci = static_cast<unsigned short>(newsize);
    L->end_ci = newci + newsize;
    return true;
}

void GrowCI(lua_State* L)
{
    if (L->size_ci > LUA_MAXCALLS) luaD_throw(L, LUA_ERRERR);  // overflow while handling overflow
    luaD_reallocCI(L, 2 * L->size_ci);
    if (L->size_ci > LUA_MAXCALLS) luaG_runerror(L, "stack overflow");
}

CallInfo* NextCI(lua_State* L)
{
    if (L->ci + 1 >= L->end_ci) GrowCI(L);
    return ++L->ci;
}

// Replaces a called value that is not a function by its "__call" handler.
StkId TryFuncTM(lua_State* L, StkId func)
{
    const TObject* tm = luaT_gettmbyobj(L, func, TM_CALL);
    if (!ttisfunction(tm)) luaG_typeerror(L, func, "call");
    TObject handler = *tm;
    ptrdiff_t funcr = savestack(L, func);
    luaD_checkstack(L, 1);
    func = restorestack(L, funcr);
    for (StkId p = L->top; p > func; p--) setobj(p, p - 1);
    L->top++;
    setobj(func, &handler);
    return func;
}

// Packs the arguments past the fixed parameters of a vararg function into a
// table with their count in "n", which becomes the last parameter.
void AdjustVarargs(lua_State* L, int nfixargs, StkId base)
{
    int actual = static_cast<int>(L->top - base);
    if (actual < nfixargs) {
        luaD_checkstack(L, nfixargs - actual);
        for (; actual < nfixargs; ++actual) setnilvalue(L->top++);
    }
    actual -= nfixargs;
    Table* htab = luaH_new(L, actual, 1);
    for (int i = 0; i < actual; i++) setobj(luaH_setnum(L, htab, i + 1), L->top - actual + i);
    TObject nname;
    setsvalue(&nname, luaS_newliteral(L, "n"));
    setnvalue(luaH_set(L, htab, &nname), static_cast<lua_Number>(actual));
    L->top -= actual;
    sethvalue(L->top, htab);
    incr_top(L);
}

// Shrinks an overflowed call-record array back after an error was caught.
void RestoreStackLimit(lua_State* L)
{
    L->stack_last = L->stack + L->stacksize - 1 - EXTRA_STACK;
    if (L->size_ci > LUA_MAXCALLS) {
        int inuse = static_cast<int>(L->ci - L->base_ci);
        if (inuse + 1 < LUA_MAXCALLS) luaD_tryreallocCI(L, LUA_MAXCALLS);
    }
}

struct InternArgs {
    const char* text;
    TString* result;
};

void InternText(lua_State* L, void* ud)
{
    InternArgs* a = static_cast<InternArgs*>(ud);
    a->result = luaS_new(L, a->text);
}

void PlaceErrorObj(lua_State* L, int errcode, StkId oldtop)
{
    switch (errcode) {
    case LUA_ERRMEM:
        setsvalue(oldtop, luaS_newliteral(L, MEMERRMSG));  // fixed: found without allocating
        break;
    case LUA_ERRERR: {
        InternArgs a{"error in error handling", nullptr};
        if (luaD_rawrunprotected(L, InternText, &a) == 0)
            setsvalue(oldtop, a.result);
        else
            setsvalue(oldtop, luaS_newliteral(L, MEMERRMSG));
        break;
    }
    default:
        setobj(oldtop, L->top - 1);
        break;
    }
    L->top = oldtop + 1;
}

struct SParser {
    ZIO* z;
    Mbuffer buff;  // the lexer's token buffer, or the bytes of a binary chunk
    bool bin;
};

void ParseChunk(lua_State* L, void* ud)
{
    SParser* p = static_cast<SParser*>(ud);
    luaC_checkGC(L);
    Proto* tf;
    if (p->bin) {
        tf = luaU_undump(L, p->z, &p->buff);
    } else {
        luaZ_checkwide(p->z);
        tf = luaY_parser(L, p->z, &p->buff);
    }
    LClosure* cl = static_cast<LClosure*>(luaF_newLclosure(L, 0, gt(L)));
    cl->p = tf;
    setclvalue(L->top, cl);
    incr_top(L);
}

} // namespace

int luaD_protectedparser(lua_State* L, ZIO* z, bool bin)
{
    SParser p;
    p.z = z;
    p.bin = bin;
    luaZ_initbuffer(&p.buff);
    ptrdiff_t oldtopr = savestack(L, L->top);
    int status = luaD_rawrunprotected(L, ParseChunk, &p);
    luaZ_freebuffer(L, &p.buff);
    if (status != 0) PlaceErrorObj(L, status, restorestack(L, oldtopr));
    return status;
}

void luaD_reallocstack(lua_State* L, int newsize) { ReallocStack(L, newsize, false); }
void luaD_reallocCI(lua_State* L, int newsize) { ReallocCI(L, newsize, false); }
bool luaD_tryreallocstack(lua_State* L, int newsize) { return ReallocStack(L, newsize, true); }
bool luaD_tryreallocCI(lua_State* L, int newsize) { return ReallocCI(L, newsize, true); }

void luaD_growstack(lua_State* L, int n)
{
    if (n <= L->stacksize)
        luaD_reallocstack(L, 2 * L->stacksize);
    else
        luaD_reallocstack(L, L->stacksize + n + EXTRA_STACK);
}

namespace {

// luaD_precall for a native function: runs it at once.
[[gnu::noinline]] StkId CallNative(lua_State* L, StkId func)
{
    ptrdiff_t funcr = savestack(L, func);
    luaD_checkstack(L, LUA_MINSTACK);
    CallInfo* ci = NextCI(L);
    L->base = ci->base = restorestack(L, funcr) + 1;
    ci->top = L->top + LUA_MINSTACK;
    ci->state = CI_C;
    ci->savedpc = nullptr;
    ci->tailcalls = 0;
    CClosure* c = static_cast<CClosure*>(clvalue(L->base - 1));
    int n = c->f(L);
    return L->top - n;
}

// The rare steps of a Lua function's call: packing the extra arguments of a
// vararg function, growing the stack or the call records. Returns func,
// moved with the stack.
[[gnu::noinline]] StkId PrepareLuaCall(lua_State* L, StkId func, Proto* p)
{
    ptrdiff_t funcr = savestack(L, func);
    if (p->is_vararg)
        AdjustVarargs(L, p->numparams, func + 1);
    luaD_checkstack(L, p->maxstacksize);
    if (L->ci + 1 >= L->end_ci)
        GrowCI(L);
    return restorestack(L, funcr);
}

}  // namespace

StkId luaD_precall(lua_State* L, StkId func)
{
    if (!ttisfunction(func))
        func = TryFuncTM(L, func);
    Closure* cl = clvalue(func);
    if (cl->isC)
        return CallNative(L, func);
    Proto* p = static_cast<LClosure*>(cl)->p;
    if (p->is_vararg || L->stack_last - L->top <= p->maxstacksize || L->ci + 1 >= L->end_ci)
        func = PrepareLuaCall(L, func, p);
    CallInfo* ci = ++L->ci;
    StkId base = func + 1;
    StkId top = base + p->maxstacksize;
    L->base = ci->base = base;
    ci->top = top;
    ci->savedpc = p->code;
    ci->tailcalls = 0;
    ci->state = CI_SAVEDPC;
    for (StkId slot = L->top; slot < top; slot++)
        setnilvalue(slot);  // registers start as nil
    L->top = top;
    return nullptr;
}

void luaD_poscall(lua_State* L, int wanted, StkId firstResult)
{
    StkId res = L->base - 1;  // the function's slot takes the first result
    CallInfo* ci = --L->ci;
    L->base = ci->base;
    StkId top = L->top;
    while (wanted != 0 && firstResult < top) {
        setobj(res++, firstResult++);
        wanted--;
    }
    while (wanted-- > 0) setnilvalue(res++);
    L->top = res;
}

void luaD_call(lua_State* L, StkId func, int nResults)
{
    // The native stack is shared by all threads: the limit counts the nested
    // calls (and resumes) of all of them.
    global_State* g = G(L);
    L->nCcalls++;
    if (++g->nCcalls >= LUA_MAXCCALLS) {
        if (g->nCcalls == LUA_MAXCCALLS)
            luaG_runerror(L, "C stack overflow");
        else if (g->nCcalls >= (LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3)))
            luaD_throw(L, LUA_ERRERR);
    }
    // The results are written from the function's slot on, and the caller
    // may want more of them than its frame holds (a generic "for" with many
    // variables): make room for them before the call.
    if (nResults > 0 && L->stack_last - func < nResults) {
        ptrdiff_t funcr = savestack(L, func);
        luaD_growstack(L, nResults);
        func = restorestack(L, funcr);
    }
    StkId firstResult = luaD_precall(L, func);
    if (firstResult == nullptr) firstResult = luaV_execute(L);
    luaD_poscall(L, nResults, firstResult);
    L->nCcalls--;
    g->nCcalls--;
    luaC_checkGC(L);
}

int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef)
{
    unsigned short oldnCcalls = L->nCcalls;
    unsigned short oldgCcalls = G(L)->nCcalls;
    ptrdiff_t old_ci = saveci(L, L->ci);
    lu_byte old_allowhooks = L->allowhook;
    ptrdiff_t old_errfunc = L->errfunc;
    L->errfunc = ef;
    int status = luaD_rawrunprotected(L, func, u);
    if (status != 0) {
        StkId oldtop = restorestack(L, old_top);
        luaF_close(L, oldtop);
        PlaceErrorObj(L, status, oldtop);
        L->nCcalls = oldnCcalls;
        G(L)->nCcalls = oldgCcalls;
        L->ci = restoreci(L, old_ci);
        L->base = L->ci->base;
        L->allowhook = old_allowhooks;
        RestoreStackLimit(L);
    }
    L->errfunc = old_errfunc;
    return status;
}

void luaD_runhost(lua_State* L, Pfunc f, void* ud)
{
    ptrdiff_t old_top = savestack(L, L->top);
    ptrdiff_t old_ci = saveci(L, L->ci);
    unsigned short oldnCcalls = L->nCcalls;
    unsigned short oldgCcalls = G(L)->nCcalls;
    lu_byte old_allowhooks = L->allowhook;
    ptrdiff_t old_errfunc = L->errfunc;
    int status = luaD_rawrunprotected(L, f, ud);
    if (status == 0) return;
    StkId oldtop = restorestack(L, old_top);
    luaF_close(L, oldtop);
    PlaceErrorObj(L, status, oldtop);
    L->nCcalls = oldnCcalls;
    G(L)->nCcalls = oldgCcalls;
    L->ci = restoreci(L, old_ci);
    L->base = L->ci->base;
    L->allowhook = old_allowhooks;
    L->errfunc = old_errfunc;
    RestoreStackLimit(L);
    std::string text = PanicText(L, LUA_ERRRUN);  // the value is in place
    L->top = restorestack(L, old_top);
    throw LuaPanicError(status, text);
}

// ---- Coroutines --------------------------------------------------------------------

namespace {

void Resume(lua_State* L, void* ud)
{
    int nargs = *static_cast<int*>(ud);
    CallInfo* ci = L->ci;
    StkId firstResult;
    if (ci == L->base_ci) {
        // Start the body; a native body runs to its end at once.
        firstResult = luaD_precall(L, L->top - (nargs + 1));
        if (firstResult != nullptr) {
            luaD_poscall(L, LUA_MULTRET, firstResult);
            return;
        }
    } else {
        // Inside a yield: the values become the results of the interrupted
        // CALL of the Lua function below the yielding native function.
        Instruction call = *((ci - 1)->savedpc - 1);
        int nresults = GETARG_C(call) - 1;
        luaD_poscall(L, nresults, L->top - nargs);
        if (nresults >= 0) L->top = L->ci->top;
    }
    firstResult = luaV_execute(L);
    if (firstResult != nullptr) luaD_poscall(L, LUA_MULTRET, firstResult);  // the body returned
}

// Refuses a resume with a message. Pushing it may need memory, so it runs
// under the protection of an interface function (lua_resume itself runs
// without: a resume that goes ahead raises nothing).
int ResumeError(lua_State* L, const char* msg, bool clear)
{
    luaA_api(L, [&]() {
        if (clear)
            L->top = L->ci->base;
        luaD_checkstack(L, 1);
        setsvalue(L->top, luaS_new(L, msg));
        L->top++;
    });
    return LUA_ERRRUN;
}

} // namespace

int luaD_resume(lua_State* L, int nargs, void (*inspect)(lua_State* L, void* ud), void* ud)
{
    if (L->ci == L->base_ci) {
        if (nargs >= L->top - L->base) return ResumeError(L, "cannot resume dead coroutine", true);
    } else if ((L->ci->state & CI_YIELD) == 0) {
        // Running, or waiting for a thread it resumed: its stack is in use.
        return ResumeError(L, "cannot resume non-suspended coroutine", false);
    }
    global_State* g = G(L);
    if (g->nCcalls >= LUA_MAXCCALLS) return ResumeError(L, "C stack overflow", false);
    unsigned short oldgCcalls = g->nCcalls++;
    lu_byte old_allowhooks = L->allowhook;
    int status = luaD_rawrunprotected(L, Resume, &nargs);
    if (status != 0 && inspect != nullptr) {
        // The calls that failed are still in place; the inspector only reads
        // them, and whatever it throws is not the coroutine's.
        try {
            inspect(L, ud);
        } catch (...) {
        }
    }
    if (status != 0) {
        // The coroutine is dead: back to its first record, the error value at its base.
        L->ci = L->base_ci;
        L->base = L->ci->base;
        L->nCcalls = 0;
        luaF_close(L, L->base);
        PlaceErrorObj(L, status, L->base);
        L->allowhook = old_allowhooks;
        RestoreStackLimit(L);
    }
    g->nCcalls = oldgCcalls;
    return status;
}

int luaD_yield(lua_State* L, int nresults)
{
    CallInfo* ci = L->ci;
    if (L->nCcalls > 0) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
    if (ci == L->base_ci || ((ci - 1)->state & CI_C) != 0) luaG_runerror(L, "cannot yield a C function");
    if (L->top - nresults > ci->base) {
        // Keep only the results, at the base of the yielding function.
        for (int i = 0; i < nresults; i++) setobj(ci->base + i, L->top - nresults + i);
        L->top = ci->base + nresults;
    }
    ci->state |= CI_YIELD;
    return -1;
}
