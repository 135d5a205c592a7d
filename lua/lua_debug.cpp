/*
 * Reports runtime errors with the source position and, where possible, a name for the value at
 * fault, and answers debugger queries about active calls. Names come from GetObjName, which first
 * checks the prototype's local variable names and otherwise replays the function's code with
 * SymbExec to find the instruction that last wrote the register. The same SymbExec walk, run over
 * the whole code with no register, validates a prototype's bytecode. Stack levels are CallInfo
 * records between base_ci and L->ci. lua_getstack turns a level into an index i_ci, which
 * lua_getinfo, lua_getlocal and lua_setlocal read back, with 0 meaning a call lost to a tail call.
 */
#include "lua/lua_debug.h"

#include <cstdarg>
#include <cstring>

#include "lua/lua.h"
#include "lua/lua_api.h"
#include "lua/lua_do.h"
#include "lua/lua_func.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"
#include "lua/lua_tm.h"
#include "lua/lua_vm.h"

namespace {

// A C function's record carries CI_C in its state.
bool IsLua(const CallInfo* ci) { return (ci->state & CI_C) == 0; }

Proto* LuaProto(CallInfo* ci)
{
    // A Lua function's closure sits just below its record's base.
    return static_cast<LClosure*>(clvalue(ci->base - 1))->p;
}

// Prefixes the message on the top of the stack with the position of the
// running Lua function, if any.
void AddInfo(lua_State* L, const char* msg)
{
    CallInfo* ci = L->ci;
    if (!IsLua(ci)) return;
    // The position is formatted as chunk:line: and pushed above the original message.
    char buff[LUA_IDSIZE];
    int line = luaG_currentline(ci);
    luaO_chunkid(buff, getstr(LuaProto(ci)->source), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
    setobj(L->top - 2, L->top - 1);  // the prefixed message replaces the bare one
    L->top--;
}

// ---- Symbolic execution -----------------------------------------------------------

bool CheckReg(const Proto* pt, int r) { return r < pt->maxstacksize; }

bool CheckRK(const Proto* pt, int r)
{
    // Values below MAXSTACK are registers, and those from MAXSTACK upward index constants, so
    // MAXSTACK + 3 needs at least 4 constants.
    return r < pt->maxstacksize || (r >= MAXSTACK && r - MAXSTACK < pt->sizek);
}

bool PreCheck(const Proto* pt)
{
    // A prototype is rejected if its frame is too big, if its parameters (plus one register when
    // vararg) exceed the frame, if its line table is neither empty nor as long as its code, or if
    // it does not end in RETURN.
    if (pt->maxstacksize > MAXSTACK) return false;
    if (pt->numparams + (pt->is_vararg ? 1 : 0) > pt->maxstacksize) return false;
    if (pt->sizelineinfo != pt->sizecode && pt->sizelineinfo != 0) return false;
    if (pt->sizecode <= 0) return false;
    return GET_OPCODE(pt->code[pt->sizecode - 1]) == OP_RETURN;
}

// An open call (C = 0) leaves its results up to the top, which only these
// instructions take as their operands.
bool CheckOpenOp(const Proto* pt, int pc)
{
    // The caller has already checked that pc + 1 exists.
    Instruction i = pt->code[pc + 1];
    switch (GET_OPCODE(i)) {
    case OP_CALL:
    case OP_TAILCALL:
    case OP_RETURN:
        // B = 0 means the operands run up to the top, which is where the open call left its
        // results.
        return GETARG_B(i) == 0;
    case OP_SETLISTO:
        return true;
    default:
        return false;
    }
}

// Walks the code up to lastpc (exclusive), checking every instruction on the
// way. Returns the index of the last instruction before lastpc that set
// register reg (the final RETURN when none did), or -1 when the code is bad.
// With reg = NO_REG and lastpc = sizecode it checks the whole function;
// otherwise it follows forward jumps that stay before lastpc, as the code
// ran to reach it.
int SymbExec(const Proto* pt, int lastpc, int reg)
{
    if (!PreCheck(pt)) return -1;
    int last = pt->sizecode - 1;  // the final RETURN sets nothing
    for (int pc = 0; pc < lastpc; pc++) {
        const Instruction i = pt->code[pc];
        // The opcode is masked out and range-checked before it is used to pick modes, so an
        // unknown number is rejected.
        const int opnum = static_cast<int>(i & ((1u << SIZE_OP) - 1));
        if (opnum >= NUM_OPCODES) return -1;
        OpCode op = static_cast<OpCode>(opnum);
        int a = GETARG_A(i);
        int b = 0;
        int c = 0;
        // The A field of every instruction must name a register inside the frame.
        if (!CheckReg(pt, a)) return -1;
        switch (getOpMode(op)) {
        case iABC:
            b = GETARG_B(i);
            c = GETARG_C(i);
            if (testOpMode(op, OpModeBreg)) {
                if (!CheckReg(pt, b)) return -1;
            } else if (testOpMode(op, OpModeBrk)) {
                if (!CheckRK(pt, b)) return -1;
            }
            if (testOpMode(op, OpModeCrk) && !CheckRK(pt, c)) return -1;
            break;
        case iABx:
            b = GETARG_Bx(i);
            // The Bx of an opcode that takes a constant must index the constant table.
            if (testOpMode(op, OpModeK) && b >= pt->sizek) return -1;
            break;
        case iAsBx:
            b = GETARG_sBx(i);
            break;
        }
        // An instruction that writes A counts as the latest setter of reg.
        if (testOpMode(op, OpModesetA) && a == reg) last = pc;
        if (testOpMode(op, OpModeT)) {
            // A test skips or takes the jump that follows it.
            if (pc + 2 >= pt->sizecode) return -1;
            if (GET_OPCODE(pt->code[pc + 1]) != OP_JMP) return -1;
        }
        switch (op) {
        case OP_LOADBOOL:
            // LOADBOOL with C nonzero skips the next instruction, which therefore must exist along
            // with one after it.
            if (c != 0 && pc + 2 >= pt->sizecode) return -1;
            break;
        case OP_LOADNIL:
            // LOADNIL sets every register from A to B.
            if (a <= reg && reg <= b) last = pc;
            break;
        case OP_GETUPVAL:
        case OP_SETUPVAL:
            if (b >= pt->nups) return -1;
            break;
        case OP_GETGLOBAL:
        case OP_SETGLOBAL:
            // Global names are looked up by string constants.
            if (!ttisstring(&pt->k[b])) return -1;
            break;
        case OP_SELF:
            if (!CheckReg(pt, a + 1)) return -1;
            // SELF also writes a + 1, the object.
            if (reg == a + 1) last = pc;
            break;
        case OP_CONCAT:
            // CONCAT reads registers B through C, so B must be below C.
            if (c >= MAXSTACK || b >= c) return -1;
            break;
        case OP_TFORPREP: {
            if (!CheckReg(pt, a + 1)) return -1;
            int dest = pc + 1 + b;
            if (dest < 0 || dest >= pt->sizecode) return -1;
            break;
        }
        case OP_TFORLOOP:
        case OP_FORLOOP:
        case OP_JMP: {
            if (op == OP_TFORLOOP) {
                // The loop uses registers up to a + c + 5, which must lie inside the frame.
                if (!CheckReg(pt, a + c + 5)) return -1;
                if (reg >= a) last = pc;  // sets the registers above its base
            }
            if (op != OP_JMP && !CheckReg(pt, a + 2)) return -1;
            int dest = pc + 1 + b;
            if (dest < 0 || dest >= pt->sizecode) return -1;
            // Only forward jumps that land at or before lastpc are followed: at pc 10 with b = 3
            // the walk resumes at 14, skipping 11 to 13, which the run did not execute. Backward
            // jumps are walked past in order.
            if (reg != NO_REG && pc < dest && dest <= lastpc) pc += b;  // the code jumped
            break;
        }
        case OP_CALL:
        case OP_TAILCALL:
            if (b != 0 && !CheckReg(pt, a + b - 1)) return -1;
            // C stores the result count plus one.
            c--;  // the number of results
            if (c == LUA_MULTRET) {
                // An open result count needs a next instruction that consumes values up to the
                // top.
                if (pc + 1 >= pt->sizecode || !CheckOpenOp(pt, pc)) return -1;
            } else if (c != 0 && !CheckReg(pt, a + c - 1)) {
                return -1;
            }
            if (reg >= a) last = pc;  // sets the registers above its base
            break;
        case OP_RETURN:
            // B stores the count of returned values plus one.
            b--;  // the number of results
            if (b > 0 && !CheckReg(pt, a + b - 1)) return -1;
            break;
        case OP_SETLIST:
            if (!CheckReg(pt, a + (b & (LFIELDS_PER_FLUSH - 1)) + 1)) return -1;
            break;
        case OP_CLOSURE: {
            // The new closure's upvalues are described by the GETUPVAL or MOVE instructions that
            // follow it, one per upvalue, and every one of them must exist.
            if (b >= pt->sizep || pt->p[b] == nullptr) return -1;
            int nup = pt->p[b]->nups;
            if (pc + nup >= pt->sizecode) return -1;
            for (; nup > 0; nup--) {
                OpCode op1 = GET_OPCODE(pt->code[pc + nup]);
                if (op1 != OP_GETUPVAL && op1 != OP_MOVE) return -1;
            }
            break;
        }
        default:
            break;
        }
    }
    return last;
}

// The text of an RK operand that names a string constant, else "?".
const char* KName(const Proto* p, int c)
{
    // Register operands fall below zero here and yield "?".
    c -= MAXSTACK;
    if (c >= 0 && c < p->sizek && ttisstring(&p->k[c])) return svalue(&p->k[c]);
    return "?";
}

// The kind and name of what a register of a Lua function's record holds at
// its current instruction: "local", "global", "field", "method", or null.
const char* GetObjName(CallInfo* ci, int stackpos, const char** name)
{
    if (!IsLua(ci)) return nullptr;
    Proto* p = LuaProto(ci);
    int pc = luaG_currentpc(ci);
    *name = luaF_getlocalname(p, stackpos + 1, pc);
    if (*name != nullptr) return "local";
    // The code before pc is replayed to find the last writer of the register.
    int last = SymbExec(p, pc, stackpos);
    if (last < 0) return nullptr;
    Instruction i = p->code[last];
    switch (GET_OPCODE(i)) {
    case OP_GETGLOBAL: {
        int g = GETARG_Bx(i);
        if (g >= p->sizek || !ttisstring(&p->k[g])) return nullptr;
        *name = svalue(&p->k[g]);
        return "global";
    }
    case OP_MOVE: {
        int a = GETARG_A(i);
        int b = GETARG_B(i);
        // Only a copy from a lower register is followed, which keeps the recursion descending and
        // finite.
        if (b < a) return GetObjName(ci, b, name);  // the name of the copied register
        break;
    }
    case OP_GETTABLE:
        *name = KName(p, GETARG_C(i));
        return "field";
    case OP_SELF:
        *name = KName(p, GETARG_C(i));
        return "method";
    default:
        break;
    }
    return nullptr;
}

// The kind and name under which the function of a record was called, from
// the CALL of the Lua function that called it; null when unknown.
const char* GetFuncName(lua_State* L, CallInfo* ci, const char** name)
{
    // No name is given when tail calls dropped the caller's record, at the base record, or when
    // the caller is a C function, which has no code to inspect.
    if ((IsLua(ci) && ci->tailcalls > 0) || ci == L->base_ci || !IsLua(ci - 1)) return nullptr;
    ci--;  // the caller
    Proto* p = LuaProto(ci);
    int pc = luaG_currentpc(ci);
    if (pc < 0 || pc >= p->sizecode) return nullptr;
    Instruction i = p->code[pc];
    // The CALL's A is the register that held the called function.
    if (GET_OPCODE(i) == OP_CALL || GET_OPCODE(i) == OP_TAILCALL) return GetObjName(ci, GETARG_A(i), name);
    return nullptr;
}

bool IsInStack(const CallInfo* ci, const TObject* o)
{
    // Only a pointer into the current frame can be named from its code.
    for (StkId p = ci->base; p < ci->top; p++) {
        if (o == p) return true;
    }
    return false;
}

// The name of a global variable that holds the value, or null.
const char* TravGlobals(lua_State* L, const TObject* o)
{
    if (!ttistable(gt(L))) return nullptr;
    Table* g = hvalue(gt(L));
    // Every node of the globals table is scanned for a string key whose value is raw-equal to o,
    // and the first match from the end wins.
    for (int i = sizenode(g) - 1; i >= 0; i--) {
        Node* n = gnode(g, i);
        if (luaO_rawequalObj(o, gval(n)) && ttisstring(gkey(n))) return getstr(tsvalue(gkey(n)));
    }
    return nullptr;
}

void FuncInfo(lua_Debug* ar, StkId func)
{
    Closure* cl = clvalue(func);
    if (cl->isC) {
        ar->source = "=[C]";
        ar->linedefined = -1;
        ar->what = "C";
    } else {
        Proto* p = static_cast<LClosure*>(cl)->p;
        ar->source = getstr(p->source);
        ar->linedefined = p->lineDefined;
        // A defining line of 0 marks the main chunk.
        ar->what = (ar->linedefined == 0) ? "main" : "Lua";
    }
    luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
}

void InfoTailCall(lua_State* L, lua_Debug* ar)
{
    ar->name = ar->namewhat = "";
    ar->what = "tail";
    ar->linedefined = ar->currentline = -1;
    ar->source = "=(tail call)";
    luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
    ar->nups = 0;
    // The 'f' option finds nil at the top, because the function of a lost tail call is gone.
    setnilvalue(L->top);
}

int GetInfo(lua_State* L, const char* what, lua_Debug* ar, StkId f, CallInfo* ci)
{
    int status = 1;
    // Each letter fills its own fields; an unknown letter sets status to 0, but the remaining
    // letters still run.
    for (; *what != '\0'; what++) {
        switch (*what) {
        case 'S':
            FuncInfo(ar, f);
            break;
        case 'l':
            ar->currentline = (ci != nullptr) ? luaG_currentline(ci) : -1;
            break;
        case 'u':
            ar->nups = clvalue(f)->nupvalues;
            break;
        case 'n':
            ar->namewhat = (ci != nullptr) ? GetFuncName(L, ci, &ar->name) : nullptr;
            if (ar->namewhat == nullptr) {
                // When the calling code cannot name the function, a global holding it is tried,
                // and "" marks that no name was found.
                ar->name = TravGlobals(L, f);
                ar->namewhat = (ar->name != nullptr) ? "global" : "";
            }
            break;
        case 'f':
            // The function is written at the top, and lua_getinfo raises top afterwards.
            setobj(L->top, f);
            break;
        default:
            status = 0;  // an unknown option
        }
    }
    return status;
}

// The prototype of a Lua function's record, else null.
Proto* GetLuaProto(CallInfo* ci)
{
    return IsLua(ci) ? LuaProto(ci) : nullptr;
}

} // namespace

int luaG_currentpc(CallInfo* ci)
{
    if (!IsLua(ci))
        return -1;
    // The running instruction is the one just before savedpc.
    return static_cast<int>(ci->savedpc - LuaProto(ci)->code) - 1;
}

int luaG_currentline(CallInfo* ci)
{
    int pc = luaG_currentpc(ci);
    if (pc < 0) return -1;
    Proto* p = LuaProto(ci);
    if (pc >= p->sizelineinfo) return 0;
    return p->lineinfo[pc];
}

void luaG_errormsg(lua_State* L)
{
    // With a handler set, the handler is placed below the message and called with it, and its one
    // result replaces the message; a handler that is not a function raises LUA_ERRERR instead.
    if (L->errfunc != 0) {
        StkId errfunc = restorestack(L, L->errfunc);
        if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
        setobj(L->top, L->top - 1);  // the message becomes the argument
        setobj(L->top - 1, errfunc);
        incr_top(L);
        luaD_call(L, L->top - 2, 1);
    }
    luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    const char* msg = luaO_pushvfstring(L, fmt, argp);
    va_end(argp);
    // The position prefix is added only when a Lua function is running.
    AddInfo(L, msg);
    luaG_errormsg(L);
}

void luaG_typeerror(lua_State* L, const TObject* o, const char* opname)
{
    const char* name = nullptr;
    const char* t = luaT_typename(ttype(o));
    // Only a value in the current frame can be named, and its register is its offset from base.
    const char* kind = IsInStack(L->ci, o) ? GetObjName(L->ci, static_cast<int>(o - L->base), &name) : nullptr;
    // luaG_runerror ends in luaD_throw, so the plainer message is reached only when no name was
    // found.
    if (kind != nullptr) luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", opname, kind, name, t);
    luaG_runerror(L, "attempt to %s a %s value", opname, t);
}

void luaG_concaterror(lua_State* L, const TObject* p1, const TObject* p2, bool wide)
{
    // If the first operand already fits the kind of concatenation, the second is blamed, otherwise
    // the first.
    bool firstfits = wide ? (ttiswstring(p1) || ttisnumber(p1)) : ttisstring(p1);
    luaG_typeerror(L, firstfits ? p2 : p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2)
{
    TObject temp;
    // The first operand is blamed when it does not convert to a number, otherwise the second.
    if (luaV_tonumber(p1, &temp) == nullptr) p2 = p1;  // the first operand is wrong
    luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_biterror(lua_State* L, const TObject* p1, const TObject* p2)
{
    // The first operand is blamed unless it is a number.
    luaG_typeerror(L, ttisnumber(p1) ? p2 : p1, "perform arithmetic on");
}

void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2)
{
    const char* t1 = luaT_typename(ttype(p1));
    const char* t2 = luaT_typename(ttype(p2));
    // Matching type names give "two X values".
    if (std::strcmp(t1, t2) == 0) luaG_runerror(L, "attempt to compare two %s values", t1);
    luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

int luaG_checkcode(const Proto* pt)
{
    // The whole code is walked with no register to track, so only the result's sign matters.
    return SymbExec(pt, pt->sizecode, NO_REG) >= 0 ? 1 : 0;
}

std::string luaG_errortext(const TObject* o)
{
    switch (ttype(o)) {
    case LUA_TSTRING:
        return std::string(svalue(o), tsvalue(o)->len);
    case LUA_TWSTRING: {
        const TString* ts = tsvalue(o);
        std::string text(ts->len, '\0');
        // Only the low byte of each wide character is kept, so 0x263A becomes 0x3A.
        for (size_t i = 0; i < ts->len; i++) text[i] = static_cast<char>(getwstr(ts)[i] & 0xFF);
        return text;
    }
    case LUA_TNUMBER: {
        char buf[LUAI_MAXNUMBER2STR];
        // luaO_number2str reports the length it wrote, which bounds the string taken from buf.
        int len = luaO_number2str(nvalue(o), buf);
        return std::string(buf, static_cast<size_t>(len));
    }
    default:
        return std::string("(error object is a ") + luaT_typename(ttype(o)) + " value)";
    }
}

// ---- The debug interface ------------------------------------------------------------

int lua_getstack(lua_State* L, int level, lua_Debug* ar)
{
    if (level < 0) return 0;
    CallInfo* ci;
    // Each step up counts one level, and a Lua record also counts the tail calls it replaced:
    // level 1 from a Lua record with one tail call ends at -1, a lost tail call that is reported
    // as i_ci 0.
    for (ci = L->ci; level > 0 && ci > L->base_ci; ci--) {
        level--;
        if (IsLua(ci)) level -= ci->tailcalls;  // the records lost to tail calls
    }
    // A level beyond the oldest record, or one that reaches base_ci, is not on the stack.
    if (level > 0 || ci == L->base_ci) return 0;
    ar->i_ci = (level < 0) ? 0 : static_cast<int>(ci - L->base_ci);  // 0: a lost tail call
    return 1;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar)
{
    return luaA_api(L, [&]() {
        int status = 1;
        // A leading '>' takes the function from the top of the stack instead of from a record.
        if (*what == '>') {
            StkId f = L->top - 1;
            if (!ttisfunction(f)) luaG_runerror(L, "value for `lua_getinfo' is not a function");
            status = GetInfo(L, what + 1, ar, f, nullptr);
            L->top--;  // the function is popped
        } else if (ar->i_ci != 0) {
            CallInfo* ci = L->base_ci + ar->i_ci;
            if (ci > L->ci) return 0;  // the record is gone
            status = GetInfo(L, what, ar, ci->base - 1, ci);
        } else {
            InfoTailCall(L, ar);
        }
        // 'f' wrote the function at the top, and raising top keeps it on the stack.
        if (std::strchr(what, 'f') != nullptr) luaA_incrtop(L);
        return status;
    });
}

const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n)
{
    return luaA_api(L, [&]() -> const char* {
        // i_ci 0, a lost tail call, and records above the current one have no locals to read.
        if (ar->i_ci <= 0 || ar->i_ci > L->ci - L->base_ci) return nullptr;
        CallInfo* ci = L->base_ci + ar->i_ci;
        Proto* fp = GetLuaProto(ci);
        if (fp == nullptr || n < 1) return nullptr;
        const char* name = luaF_getlocalname(fp, n, luaG_currentpc(ci));
        if (name != nullptr) {
            // Local n lives at base + n - 1.
            setobj(L->top, ci->base + (n - 1));
            luaA_incrtop(L);
        }
        return name;
    });
}

const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n)
{
    L->top--;  // the new value
    if (ar->i_ci <= 0 || ar->i_ci > L->ci - L->base_ci) return nullptr;
    CallInfo* ci = L->base_ci + ar->i_ci;
    Proto* fp = GetLuaProto(ci);
    if (fp == nullptr || n < 1) return nullptr;
    const char* name = luaF_getlocalname(fp, n, luaG_currentpc(ci));
    if (name == nullptr || name[0] == '(') return nullptr;  // "(" starts the compiler's own locals
    // The popped value at L->top is copied into local n's slot at base + n - 1.
    setobj(ci->base + (n - 1), L->top);
    return name;
}
