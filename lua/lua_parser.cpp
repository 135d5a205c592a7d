/*
 * Compiles Lua source in one pass into a Proto of bytecode, parsing by recursive descent and
 * emitting code as it goes. luaY_parser opens the outermost FuncState, and Chunk reads statements
 * until a block-ending token. Statements and expressions build expdesc descriptors and pass them
 * to the luaK_* code generator, which places values in registers and links jump lists. Each nested
 * function body pushes its own FuncState onto the ls->fs chain through its prev field. CloseFunc
 * trims that function's arrays and pops it, and only then does PushClosure emit the CLOSURE into
 * the enclosing function. A chain of BlockCnt records follows scopes, break and continue jump
 * lists, and which locals are captured by closures; fs->freereg and fs->nactvar mark the register
 * top and the active locals for all routines.
 */
#include "lua/lua_parser.h"

#include <cmath>

#include "lua/lua_code.h"
#include "lua/lua_func.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"

// An enclosing block of the function being compiled.
struct BlockCnt {
    // The enclosing block, or nullptr for the outermost block of the function; EnterBlock pushes
    // onto fs->bl and LeaveBlock pops it.
    BlockCnt* previous;
    // LeaveBlock patches this list to the pc that follows the block's code and its OP_CLOSE, if
    // any.
    int breaklist;     // jumps to the end of the loop
    // LeaveBlock never patches this list; WhileStat, RepeatStat and ForBody patch it to the point
    // where the next round is decided.
    int continuelist;  // jumps to the loop's continue point
    // LeaveBlock removes locals down to this level and closes upvalues from this register up;
    // MarkUpval compares against it to find the declaring block.
    int nactvar;       // active locals at block entry
    // Set by MarkUpval. It makes LeaveBlock emit OP_CLOSE, and it makes a break or continue that
    // crosses this block emit one.
    bool upval;        // some local of this block is captured by a closure
    // FindLoop counts only blocks with this flag set, so plain do-blocks, if-blocks and for scopes
    // are passed over.
    bool isloop;       // while, repeat and both for forms
};

namespace {

// One variable on the left of a multiple assignment.
struct LHS_assign {
    // The target to the left of this one, or nullptr for the first target; CheckConflict walks
    // this chain.
    LHS_assign* prev;
    expdesc v;
};

// State of a table constructor.
struct ConsControl {
    // It stays undischarged until the next item or the closing brace, so the last item can still
    // be an open call with many results.
    expdesc v;    // the last list item read
    expdesc* t;   // the table
    int nh;       // record fields
    int na;       // list items
    // It is reset to 0 at each SETLIST flush, so it never goes past LFIELDS_PER_FLUSH.
    int tostore;  // list items not yet flushed
};

// These are forward declarations, since statements, expressions and constructors call one another
// recursively.
void Statement(LexState* ls, bool* islast);
void Expr(LexState* ls, expdesc* v);
void Chunk(LexState* ls);
void Constructor(LexState* ls, expdesc* t);

// ---- Tokens -------------------------------------------------------------

void Next(LexState* ls) { luaX_next(ls); }

// luaX_syntaxerror does not return, so the attribute lets callers treat this as the end of the
// path.
[[noreturn]] void ErrorExpected(LexState* ls, int token)
{
    // The message names the token by its printable form from luaX_token2str.
    luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "`%s' expected", luaX_token2str(ls, token)));
}

// Only a matching token is consumed; on a mismatch the current token stays for the caller to try
// other cases.
bool TestNext(LexState* ls, int c)
{
    if (ls->t.token != c) return false;
    Next(ls);
    return true;
}

void Check(LexState* ls, int c)
{
    // Unlike TestNext, a mismatch here is a syntax error.
    if (ls->t.token != c) ErrorExpected(ls, c);
    Next(ls);
}

void CheckCondition(LexState* ls, bool c, const char* msg)
{
    if (!c) luaX_syntaxerror(ls, msg);
}

// Consumes what, the token that closes who (opened at line where).
void CheckMatch(LexState* ls, int what, int who, int where)
{
    // If the closing token is the current one, it is consumed and nothing else happens.
    if (TestNext(ls, what)) return;
    if (where == ls->linenumber) ErrorExpected(ls, what);
    luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "`%s' expected (to close `%s' at line %d)",
                                          luaX_token2str(ls, what), luaX_token2str(ls, who), where));
}

TString* StrCheckName(LexState* ls)
{
    CheckCondition(ls, ls->t.token == TK_NAME, "<name> expected");
    // The string is read before Next, which overwrites ls->t with the following token.
    TString* ts = ls->t.seminfo.ts;
    Next(ls);
    return ts;
}

void EnterLevel(LexState* ls)
{
    // Each recursive parse routine pairs this with LeaveLevel, which bounds native stack depth by
    // LUA_MAXPARSERLEVEL.
    if (++ls->nestlevel > LUA_MAXPARSERLEVEL) luaX_syntaxerror(ls, "too many syntax levels");
}

void LeaveLevel(LexState* ls) { ls->nestlevel--; }

// These are the tokens that end a block. Chunk stops on them, and RetStat takes them to mean a
// return with no values.
bool BlockFollow(int token)
{
    switch (token) {
    case TK_ELSE:
    case TK_ELSEIF:
    case TK_END:
    case TK_UNTIL:
    case TK_EOS:
        return true;
    default:
        return false;
    }
}

// ---- Expression descriptors -------------------------------------------------

void InitExp(expdesc* e, expkind k, int i)
{
    // Both jump lists start empty, so the value has no pending true or false exits yet.
    e->f = e->t = NO_JUMP;
    e->k = k;
    e->info = i;
    e->aux = 0;
}

// The string goes into the function's constant table, and info holds its index.
void CodeString(LexState* ls, expdesc* e, TString* s) { InitExp(e, VK, luaK_stringK(ls->fs, s)); }

void CheckName(LexState* ls, expdesc* e) { CodeString(ls, e, StrCheckName(ls)); }

// ---- Local variables and upvalues ---------------------------------------------

LocVar& GetLocVar(FuncState* fs, int i) { return fs->f->locvars[fs->actvar[i]]; }

// Appends a debug record to f->locvars and returns its index, which fs->actvar keeps for each
// active local.
int RegisterLocalVar(LexState* ls, TString* varname)
{
    FuncState* fs = ls->fs;
    Proto* f = fs->f;
    int old = f->sizelocvars;
    luaM_growvector(ls->L, f->locvars, fs->nlocvars, f->sizelocvars, MAX_INT, "too many local variables");
    // Slots that growvector added past the old size are cleared, so every slot up to sizelocvars
    // holds defined values.
    for (int i = old; i < f->sizelocvars; i++) {
        f->locvars[i].varname = nullptr;
        f->locvars[i].startpc = f->locvars[i].endpc = 0;
    }
    f->locvars[fs->nlocvars].varname = varname;
    return fs->nlocvars++;
}

// Declares local number n (counting from the next active one); it becomes
// active with AdjustLocalVars.
void NewLocalVar(LexState* ls, TString* name, int n)
{
    FuncState* fs = ls->fs;
    // Slot nactvar+n must fit, so nactvar+n+1 locals may not exceed MAXVARS; e.g. nactvar 5 and n
    // 2 need room for 8.
    luaX_checklimit(ls, fs->nactvar + n + 1, MAXVARS, "local variables");
    // nactvar is not raised here, so SearchVar cannot see the new name yet. In "local x = x" the
    // right side therefore still reads the outer x.
    fs->actvar[fs->nactvar + n] = RegisterLocalVar(ls, name);
}

void NewLocalVarStr(LexState* ls, const char* name, int n) { NewLocalVar(ls, luaS_new(ls->L, name), n); }

void AdjustLocalVars(LexState* ls, int nvars)
{
    FuncState* fs = ls->fs;
    // startpc is the current pc, so a local's debug scope begins after the code that set its
    // value.
    fs->nactvar += nvars;
    // If nactvar goes from 3 to 5 with nvars 2, the loop stamps locals 3 and then 4.
    for (; nvars > 0; nvars--) GetLocVar(fs, fs->nactvar - nvars).startpc = fs->pc;
}

void RemoveVars(LexState* ls, int tolevel)
{
    FuncState* fs = ls->fs;
    while (fs->nactvar > tolevel) GetLocVar(fs, --fs->nactvar).endpc = fs->pc;
}

void CreateLocal(LexState* ls, const char* name)
{
    NewLocalVarStr(ls, name, 0);
    AdjustLocalVars(ls, 1);
}

int IndexUpvalue(FuncState* fs, TString* name, const expdesc* v)
{
    Proto* f = fs->f;
    for (int i = 0; i < f->nups; i++) {
        // An upvalue with the same source (same kind and same register or index) is reused, so a
        // name captured twice takes one slot.
        if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->info) return i;
    }
    luaX_checklimit(fs->ls, f->nups + 1, MAXUPVALUES, "upvalues");
    int old = f->sizeupvalues;
    luaM_growvector(fs->L, f->upvalues, f->nups, f->sizeupvalues, MAX_INT, "too many upvalues");
    for (int i = old; i < f->sizeupvalues; i++) f->upvalues[i] = nullptr;
    // f->upvalues keeps only the name for debug use; fs->upvalues keeps the descriptor PushClosure
    // needs to fetch the value.
    f->upvalues[f->nups] = name;
    fs->upvalues[f->nups] = *v;
    return f->nups++;
}

int SearchVar(FuncState* fs, TString* n)
{
    // The search runs from the newest local down, so an inner declaration shadows an outer one.
    // Names match by TString pointer, so equal names must be the same string object.
    for (int i = fs->nactvar - 1; i >= 0; i--) {
        if (n == GetLocVar(fs, i).varname) return i;
    }
    return -1;
}

// Marks the block that declared the local at level as holding a captured local.
void MarkUpval(FuncState* fs, int level)
{
    BlockCnt* bl = fs->bl;
    while (bl != nullptr && bl->nactvar > level) bl = bl->previous;
    // Locals declared outside any BlockCnt, at the top of a function body, mark nothing.
    if (bl != nullptr) bl->upval = true;
}

void SingleVarAux(FuncState* fs, TString* n, expdesc* var, bool base)
{
    // Every enclosing function has been searched without a match, so the name is a global.
    if (fs == nullptr) {
        InitExp(var, VGLOBAL, NO_REG);  // found in no function: a global
        return;
    }
    int v = SearchVar(fs, n);
    if (v >= 0) {
        InitExp(var, VLOCAL, v);
        // base is false only when an inner function asked for the name, so the local's block must
        // close it when left.
        if (!base) MarkUpval(fs, v);  // used as an upvalue by an inner function
        return;
    }
    // Outer functions are searched with base false, so a local found there is marked as captured.
    SingleVarAux(fs->prev, n, var, false);
    if (var->k == VGLOBAL) {
        // Only the function where the name appears needs the name as a constant for GETGLOBAL;
        // levels in between leave info alone.
        if (base) var->info = luaK_stringK(fs, n);
    } else {
        // A local or upvalue of an enclosing function becomes an upvalue of this one too, so
        // capture chains through every function in between.
        var->info = IndexUpvalue(fs, n, var);
        var->k = VUPVAL;
    }
}

void SingleVar(LexState* ls, expdesc* var, bool base)
{
    TString* varname = StrCheckName(ls);
    SingleVarAux(ls->fs, varname, var, base);
}

// Makes nexps values fill nvars variables: an open call supplies the
// difference, else missing values are nil.
void AdjustAssign(LexState* ls, int nvars, int nexps, expdesc* e)
{
    FuncState* fs = ls->fs;
    // Suppose nvars is 3 and the one expression is a call. Then extra is 2+1=3, two more registers
    // are reserved and the call returns 3 values. With nvars 1 and 3 expressions ending in a call,
    // extra is -1, clamped to 0, so the call yields nothing.
    int extra = nvars - nexps;
    if (e->k == VCALL) {
        extra++;  // the call itself
        if (extra <= 0)
            extra = 0;
        else
            luaK_reserveregs(fs, extra - 1);
        luaK_setcallreturns(fs, e, extra);
    } else {
        // VVOID means there was no expression list, as in "local a, b"; then every variable gets
        // nil.
        if (e->k != VVOID) luaK_exp2nextreg(fs, e);
        if (extra > 0) {
            int reg = fs->freereg;
            luaK_reserveregs(fs, extra);
            // Example: "local a, b, c = 1" puts 1 in a register and then nils the 2 registers
            // after it.
            luaK_nil(fs, reg, extra);
        }
    }
}

// ---- Blocks ---------------------------------------------------------------------

void EnterBlock(FuncState* fs, BlockCnt* bl, bool isloop)
{
    bl->breaklist = NO_JUMP;
    bl->continuelist = NO_JUMP;
    bl->isloop = isloop;
    bl->nactvar = fs->nactvar;
    bl->upval = false;
    bl->previous = fs->bl;
    fs->bl = bl;
}

void LeaveBlock(FuncState* fs)
{
    // The block is popped first, so code emitted below belongs to the enclosing scope.
    BlockCnt* bl = fs->bl;
    fs->bl = bl->previous;
    RemoveVars(fs->ls, bl->nactvar);
    if (bl->upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
    // Every register above the locals still active is free again.
    fs->freereg = fs->nactvar;
    // This runs after OP_CLOSE is emitted, so breaks that jump here land after it.
    luaK_patchtohere(fs, bl->breaklist);
}

// ---- Functions --------------------------------------------------------------------

void OpenFunc(LexState* ls, FuncState* fs)
{
    lua_State* L = ls->L;
    // Each function gets its own Proto and constant count, and its own table in fs->h.
    Proto* f = luaF_newproto(L);
    fs->f = f;
    fs->prev = ls->fs;
    fs->ls = ls;
    fs->L = L;
    // The new function becomes the current one; CloseFunc restores fs->prev.
    ls->fs = fs;
    fs->pc = 0;
    fs->lasttarget = 0;
    fs->jpc = NO_JUMP;
    fs->freereg = 0;
    fs->nk = 0;
    fs->h = luaH_new(L, 0, 0);
    fs->np = 0;
    fs->nlocvars = 0;
    fs->nactvar = 0;
    fs->bl = nullptr;
    f->source = ls->source;
    f->maxstacksize = 2;  // registers 0 and 1 are always valid
}

void CloseFunc(LexState* ls)
{
    lua_State* L = ls->L;
    FuncState* fs = ls->fs;
    Proto* f = fs->f;
    // Every remaining local gets its endpc before the closing return.
    RemoveVars(ls, 0);
    // With B 1, the return carries no values, since it returns R(A) to R(A+B-2).
    luaK_codeABC(fs, OP_RETURN, 0, 1, 0);  // the final return
    // Each array shrinks to the count actually used; e.g. the code array becomes exactly fs->pc
    // instructions.
    luaM_reallocvector(L, f->code, static_cast<size_t>(f->sizecode), static_cast<size_t>(fs->pc));
    f->sizecode = fs->pc;
    luaM_reallocvector(L, f->lineinfo, static_cast<size_t>(f->sizelineinfo), static_cast<size_t>(fs->pc));
    f->sizelineinfo = fs->pc;
    luaM_reallocvector(L, f->k, static_cast<size_t>(f->sizek), static_cast<size_t>(fs->nk));
    f->sizek = fs->nk;
    luaM_reallocvector(L, f->p, static_cast<size_t>(f->sizep), static_cast<size_t>(fs->np));
    f->sizep = fs->np;
    luaM_reallocvector(L, f->locvars, static_cast<size_t>(f->sizelocvars), static_cast<size_t>(fs->nlocvars));
    f->sizelocvars = fs->nlocvars;
    luaM_reallocvector(L, f->upvalues, static_cast<size_t>(f->sizeupvalues), static_cast<size_t>(f->nups));
    f->sizeupvalues = f->nups;
    // Popping comes last, so PushClosure, which runs after this, emits into the enclosing
    // function.
    ls->fs = fs->prev;
}

// Emits the CLOSURE of a finished nested function and its upvalue moves.
void PushClosure(LexState* ls, FuncState* func, expdesc* v)
{
    FuncState* fs = ls->fs;
    Proto* f = fs->f;
    // The index of the new proto must fit in Bx of OP_CLOSURE.
    if (fs->np >= MAXARG_Bx) luaX_syntaxerror(ls, "constant table overflow");
    int old = f->sizep;
    luaM_growvector(ls->L, f->p, fs->np, f->sizep, MAXARG_Bx, "constant table overflow");
    for (int i = old; i < f->sizep; i++) f->p[i] = nullptr;
    f->p[fs->np++] = func->f;
    // A is left 0 because the expression is relocatable; its register is filled in when the
    // closure is placed.
    InitExp(v, VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, static_cast<unsigned int>(fs->np - 1)));
    // One MOVE or GETUPVAL follows CLOSURE for each upvalue, in upvalue order. B is the enclosing
    // local's register or the enclosing upvalue's index.
    for (int i = 0; i < func->f->nups; i++) {
        OpCode o = (func->upvalues[i].k == VLOCAL) ? OP_MOVE : OP_GETUPVAL;
        luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
    }
}

void CodeParams(LexState* ls, int nparams, bool dots)
{
    FuncState* fs = ls->fs;
    // self, if present, was already activated by Body, so only the named parameters are added
    // here.
    AdjustLocalVars(ls, nparams);
    luaX_checklimit(ls, fs->nactvar, MAXPARAMS, "parameters");
    // numparams includes self but not "arg", which is created below. For "function o:m(x, ...)" it
    // is 2, and 3 registers are reserved.
    fs->f->numparams = static_cast<lu_byte>(fs->nactvar);
    fs->f->is_vararg = dots ? 1 : 0;
    if (dots) CreateLocal(ls, "arg");  // the extra arguments arrive in a table
    // The parameters occupy the lowest registers, starting at 0.
    luaK_reserveregs(fs, fs->nactvar);
}

void ParList(LexState* ls)
{
    int nparams = 0;
    bool dots = false;
    // "()" gives zero parameters with no varargs.
    if (ls->t.token != ')') {
        do {
            switch (ls->t.token) {
            case TK_DOTS:
                dots = true;
                Next(ls);
                break;
            case TK_NAME:
                // Parameter n is placed after any locals already active, such as self.
                NewLocalVar(ls, StrCheckName(ls), nparams++);
                break;
            default:
                luaX_syntaxerror(ls, "<name> or `...' expected");
            }
        } while (!dots && TestNext(ls, ','));
    }
    CodeParams(ls, nparams, dots);
}

void Body(LexState* ls, expdesc* e, bool needself, int line)
{
    FuncState newfs;
    // The new FuncState lives on the native stack. Its Proto survives because PushClosure stores
    // it in the enclosing function.
    OpenFunc(ls, &newfs);
    newfs.f->lineDefined = line;
    Check(ls, '(');
    if (needself) CreateLocal(ls, "self");
    ParList(ls);
    Check(ls, ')');
    // The body is parsed as a chunk with no BlockCnt of its own, so its top-level locals belong to
    // no block.
    Chunk(ls);
    CheckMatch(ls, TK_END, TK_FUNCTION, line);
    // CloseFunc must run before PushClosure, which emits into the function that CloseFunc
    // restores.
    CloseFunc(ls);
    PushClosure(ls, &newfs, e);
}

// ---- Expressions --------------------------------------------------------------

int ExpList1(LexState* ls, expdesc* v)
{
    // Each expression except the last goes into the next register. The last stays in v, so the
    // caller decides whether an open call keeps all its results.
    int n = 1;
    Expr(ls, v);
    while (TestNext(ls, ',')) {
        luaK_exp2nextreg(ls->fs, v);
        Expr(ls, v);
        n++;
    }
    return n;
}

void FuncArgs(LexState* ls, expdesc* f)
{
    FuncState* fs = ls->fs;
    expdesc args;
    int line = ls->linenumber;
    switch (ls->t.token) {
    case '(':
        // A "(" that starts a new line could begin a new statement, so it is rejected rather than
        // read as a call.
        if (line != ls->lastline) luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
        Next(ls);
        if (ls->t.token == ')') {
            // An empty list is VVOID, so no register is used and nparams comes out 0.
            args.k = VVOID;
        } else {
            ExpList1(ls, &args);
            // If the last argument is a call, it passes all its results.
            luaK_setcallreturns(fs, &args, LUA_MULTRET);
        }
        CheckMatch(ls, ')', '(', line);
        break;
    case '{':
        Constructor(ls, &args);
        break;
    case TK_STRING:
        CodeString(ls, &args, ls->t.seminfo.ts);
        Next(ls);
        break;
    case TK_WSTRING:
        InitExp(&args, VK, luaK_wstringK(fs, ls->t.seminfo.ts));
        Next(ls);
        break;
    default:
        luaX_syntaxerror(ls, "function arguments expected");
    }
    // The caller has already put the function in the next register, so the arguments follow it at
    // base+1.
    int base = f->info;  // the function's register
    int nparams;
    if (args.k == VCALL) {
        nparams = LUA_MULTRET;  // an open call passes all its results
    } else {
        if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
        // Example: function at 4 and arguments in 5 and 6 leave freereg at 7, so nparams is 2 and
        // B is 3.
        nparams = fs->freereg - (base + 1);
    }
    // C 2 asks for one result; luaK_setcallreturns may change it later when the call is used as an
    // open expression.
    InitExp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
    luaK_fixline(fs, line);
    fs->freereg = base + 1;  // the call leaves one result unless changed
}

void Field(LexState* ls, expdesc* v)
{
    FuncState* fs = ls->fs;
    expdesc key;
    // The table must be in a register before the key is indexed.
    luaK_exp2anyreg(fs, v);
    Next(ls);  // the dot or colon
    CheckName(ls, &key);
    // luaK_indexed combines the table register and the constant key into an indexed descriptor.
    luaK_indexed(fs, v, &key);
}

void Index(LexState* ls, expdesc* v)
{
    Next(ls);  // the "["
    Expr(ls, v);
    // The key is reduced to a value, so a call key gives one result and the key can be a constant
    // or a register.
    luaK_exp2val(ls->fs, v);
    Check(ls, ']');
}

void PrefixExp(LexState* ls, expdesc* v)
{
    switch (ls->t.token) {
    case '(': {
        int line = ls->linenumber;
        Next(ls);
        Expr(ls, v);
        CheckMatch(ls, ')', '(', line);
        luaK_dischargevars(ls->fs, v);  // a parenthesised call gives one value
        return;
    }
    case TK_NAME:
        // base is true because the name is being used by this function itself.
        SingleVar(ls, v, true);
        return;
    default:
        luaX_syntaxerror(ls, "unexpected symbol");
    }
}

void PrimaryExp(LexState* ls, expdesc* v)
{
    FuncState* fs = ls->fs;
    PrefixExp(ls, v);
    // Suffixes are read left to right, so "a.b[c]:d(e)(f)" builds on the descriptor each step
    // leaves.
    for (;;) {
        switch (ls->t.token) {
        case '.':
            Field(ls, v);
            break;
        case '[': {
            expdesc key;
            luaK_exp2anyreg(fs, v);
            Index(ls, &key);
            luaK_indexed(fs, v, &key);
            break;
        }
        case ':': {
            expdesc key;
            Next(ls);
            CheckName(ls, &key);
            // luaK_self places the object and the method in registers; the call then takes the
            // object as its first argument.
            luaK_self(fs, v, &key);
            FuncArgs(ls, v);
            break;
        }
        case '(':
        case TK_STRING:
        case TK_WSTRING:
        case '{':
            // The function has to be in the next free register, because FuncArgs takes it as the
            // call's base.
            luaK_exp2nextreg(fs, v);
            FuncArgs(ls, v);
            break;
        default:
            return;
        }
    }
}

// ---- Table constructors -------------------------------------------------------

constexpr int MAXSIZEHINT = MAXARG_Bx;  // hints beyond this are cut to it

// A size hint after "&": a numeral, truncated toward zero and clamped.
int SizeHint(LexState* ls)
{
    // This is the syntax "{&n ...}" or "{&n &m ...}": the first number is a hash hint and the
    // second an array hint.
    if (ls->t.token != TK_NUMBER)
        luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "size expected following & (line %d)", ls->linenumber));
    // Truncation drops the fraction, e.g. 3.7 gives 3; a value such as 1e9 is cut to MAXSIZEHINT,
    // 262143.
    lua_Number n = std::trunc(ls->t.seminfo.r);
    Next(ls);
    if (!(n > 0)) return 0;  // NaN too
    if (n > MAXSIZEHINT) return MAXSIZEHINT;
    return static_cast<int>(n);
}

void RecField(LexState* ls, ConsControl* cc)
{
    FuncState* fs = ls->fs;
    // The register top is saved, so the key and value temporaries are freed after the store.
    int reg = fs->freereg;
    expdesc key, val;
    luaX_checklimit(ls, cc->nh, MAX_INT, "items in a constructor");
    cc->nh++;
    if (ls->t.token == TK_NAME)
        CheckName(ls, &key);
    else
        Index(ls, &key);
    Check(ls, '=');
    // The key is placed before the value is parsed, so the value's registers come after the key's.
    luaK_exp2RK(fs, &key);
    Expr(ls, &val);
    // The table's register comes from cc->t->info, which exp2nextreg set in Constructor.
    luaK_codeABC(fs, OP_SETTABLE, cc->t->info, luaK_exp2RK(fs, &key), luaK_exp2RK(fs, &val));
    fs->freereg = reg;
}

void CloseListField(FuncState* fs, ConsControl* cc)
{
    // Nothing happens before the first item or after a record field, since cc->v is then VVOID.
    if (cc->v.k == VVOID) return;  // no list item
    // The previous item goes to the next register, next to the items waiting to be flushed.
    luaK_exp2nextreg(fs, &cc->v);
    cc->v.k = VVOID;
    if (cc->tostore == LFIELDS_PER_FLUSH) {
        // With na 32, Bx is 31, so the store writes R(A)[31-31+i] for i from 1 to 32, covering
        // items 1 to 32.
        luaK_codeABx(fs, OP_SETLIST, cc->t->info, static_cast<unsigned int>(cc->na - 1));
        cc->tostore = 0;
        // After the flush the items' registers are free, so the next batch again starts just above
        // the table.
        fs->freereg = cc->t->info + 1;
    }
}

void LastListField(FuncState* fs, ConsControl* cc)
{
    if (cc->tostore == 0) return;
    // An open call as the last item is given all its results, and SETLISTO takes the count from
    // the stack top.
    if (cc->v.k == VCALL) {
        luaK_setcallreturns(fs, &cc->v, LUA_MULTRET);
        luaK_codeABx(fs, OP_SETLISTO, cc->t->info, static_cast<unsigned int>(cc->na - 1));
    } else {
        if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
        // For "{1,2,3}", na is 3 and Bx is 2, so the store covers indexes 1 to 3.
        luaK_codeABx(fs, OP_SETLIST, cc->t->info, static_cast<unsigned int>(cc->na - 1));
    }
    fs->freereg = cc->t->info + 1;
}

void ListField(LexState* ls, ConsControl* cc)
{
    // The item is only parsed here; CloseListField or LastListField later places it.
    Expr(ls, &cc->v);
    // The count must fit in Bx of SETLIST.
    luaX_checklimit(ls, cc->na, MAXARG_Bx, "items in a constructor");
    cc->na++;
    cc->tostore++;
}

void Constructor(LexState* ls, expdesc* t)
{
    FuncState* fs = ls->fs;
    int line = ls->linenumber;
    // B and C start at 0 and are patched at the end, once the item counts are known.
    int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
    ConsControl cc;
    cc.na = cc.nh = cc.tostore = 0;
    cc.t = t;
    InitExp(t, VRELOCABLE, pc);
    InitExp(&cc.v, VVOID, 0);
    // The table goes into the next register, and its descriptor then names that register for
    // SETTABLE and SETLIST.
    luaK_exp2nextreg(fs, t);
    Check(ls, '{');
    int hashhint = 0;
    int arrayhint = 0;
    if (TestNext(ls, '&')) {
        hashhint = SizeHint(ls);
        if (TestNext(ls, '&')) arrayhint = SizeHint(ls);
    }
    do {
        // Separators may lead, follow or repeat, e.g. "{;1,;2;}".
        TestNext(ls, ';');
        if (ls->t.token == '}') break;
        // The previous list item is placed before the next field is parsed, whatever kind that
        // field is.
        CloseListField(fs, &cc);
        switch (ls->t.token) {
        case TK_NAME:
            // One token of lookahead tells "x = 1", a record field, from "x", a list item that
            // starts with a name.
            luaX_lookahead(ls);
            if (ls->lookahead.token != '=')
                ListField(ls, &cc);
            else
                RecField(ls, &cc);
            break;
        case '[':
            RecField(ls, &cc);
            break;
        default:
            ListField(ls, &cc);
            break;
        }
    } while (TestNext(ls, ',') || TestNext(ls, ';'));
    CheckMatch(ls, '}', '{', line);
    LastListField(fs, &cc);
    // Each size is the larger of the counted items and the hint, so a hint can only enlarge the
    // table.
    int narray = cc.na > arrayhint ? cc.na : arrayhint;
    int nhash = cc.nh > hashhint ? cc.nh : hashhint;
    // B is luaO_int2fb of the array size, and C is floor log2 of the hash size plus 1; e.g. 5 hash
    // fields give C 3.
    SETARG_B(fs->f->code[pc], luaO_int2fb(static_cast<unsigned int>(narray)));
    SETARG_C(fs->f->code[pc], luaO_log2(static_cast<unsigned int>(nhash)) + 1);
}

void SimpleExp(LexState* ls, expdesc* v)
{
    switch (ls->t.token) {
    case TK_NUMBER:
        // Literals become constants or the kinds VNIL, VTRUE and VFALSE; no code is emitted until
        // the value is placed.
        InitExp(v, VK, luaK_numberK(ls->fs, ls->t.seminfo.r));
        Next(ls);
        break;
    case TK_STRING:
        CodeString(ls, v, ls->t.seminfo.ts);
        Next(ls);
        break;
    case TK_WSTRING:
        InitExp(v, VK, luaK_wstringK(ls->fs, ls->t.seminfo.ts));
        Next(ls);
        break;
    case TK_NIL:
        InitExp(v, VNIL, 0);
        Next(ls);
        break;
    case TK_TRUE:
        InitExp(v, VTRUE, 0);
        Next(ls);
        break;
    case TK_FALSE:
        InitExp(v, VFALSE, 0);
        Next(ls);
        break;
    case '{':
        Constructor(ls, v);
        break;
    case TK_FUNCTION:
        Next(ls);
        // The line passed is the line of the token after "function", which CheckMatch uses to
        // report a missing end.
        Body(ls, v, false, ls->linenumber);
        break;
    default:
        PrimaryExp(ls, v);
        break;
    }
}

UnOpr GetUnOpr(int op)
{
    switch (op) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    default: return OPR_NOUNOPR;
    }
}

BinOpr GetBinOpr(int op)
{
    switch (op) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MULT;
    case '/': return OPR_DIV;
    case '&': return OPR_BAND;
    case '|': return OPR_BOR;
    case TK_SHL: return OPR_SHL;
    case TK_SHR: return OPR_SHR;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
    }
}

// Left and right priority of each binary operator, in BinOpr order.
const struct {
    lu_byte left;
    lu_byte right;
} kPriority[] = {
    {6, 6}, {6, 6},                  // + -
    {7, 7}, {7, 7},                  // * /
    {8, 8}, {8, 8}, {8, 8}, {8, 8},  // & | << >>
    {10, 9},                         // ^ (right associative)
    {5, 4},                          // .. (right associative)
    {3, 3}, {3, 3},                  // ~= ==
    {3, 3}, {3, 3}, {3, 3}, {3, 3},  // < <= > >=
    {2, 2}, {1, 1},                  // and or
};

constexpr int UNARY_PRIORITY = 8;

// subexpr -> (simpleexp | unop subexpr) { binop subexpr }, where binop is
// any operator whose left priority is above limit. Returns the first
// operator not handled.
BinOpr SubExpr(LexState* ls, expdesc* v, int limit)
{
    // Precedence climbing: an operator is taken only if its left priority beats limit, and its
    // right operand is parsed with its right priority as the new limit.
    EnterLevel(ls);
    UnOpr uop = GetUnOpr(ls->t.token);
    if (uop != OPR_NOUNOPR) {
        Next(ls);
        // With priority 8, in "-x^2" the "^" (left 10) binds inside the operand, giving -(x^2). In
        // "-a*b", "*" (left 7) does not bind, giving (-a)*b.
        SubExpr(ls, v, UNARY_PRIORITY);
        luaK_prefix(ls->fs, uop, v);
    } else {
        SimpleExp(ls, v);
    }
    BinOpr op = GetBinOpr(ls->t.token);
    // In "1+2*3" the "+" parses its right side with limit 6, where "*" (7) is taken first. In
    // "a-b-c" the second "-" (6) fails "> 6", so the expression groups to the left.
    while (op != OPR_NOBINOPR && kPriority[op].left > limit) {
        expdesc v2;
        Next(ls);
        // luaK_infix sees the left operand before the right one is parsed, which lets it set up
        // the jumps for and/or and place the operand.
        luaK_infix(ls->fs, op, v);
        // Right priorities below the left make "^" and ".." group to the right, e.g. "2^3^2" is
        // 2^(3^2).
        BinOpr nextop = SubExpr(ls, &v2, kPriority[op].right);
        luaK_posfix(ls->fs, op, v, &v2);
        op = nextop;
    }
    LeaveLevel(ls);
    return op;
}

// A limit of -1 accepts every operator.
void Expr(LexState* ls, expdesc* v) { SubExpr(ls, v, -1); }

// ---- Statements ---------------------------------------------------------------

void Block(LexState* ls)
{
    FuncState* fs = ls->fs;
    BlockCnt bl;
    // This block is not a loop, so break and continue pass through it to an enclosing loop.
    EnterBlock(fs, &bl, false);
    Chunk(ls);
    LeaveBlock(fs);
}

// When a local that a previous target of the assignment uses as its table
// or key is assigned, that target uses a copy made before the assignment.
void CheckConflict(LexState* ls, LHS_assign* lh, const expdesc* v)
{
    FuncState* fs = ls->fs;
    // The copy goes to the first free register, and every target that used the local is pointed
    // there.
    int extra = fs->freereg;
    bool conflict = false;
    for (; lh != nullptr; lh = lh->prev) {
        // Only indexed targets hold registers; info is the table register and aux the key
        // register.
        if (lh->v.k == VINDEXED) {
            if (lh->v.info == v->info) {
                conflict = true;
                lh->v.info = extra;
            }
            if (lh->v.aux == v->info) {
                conflict = true;
                lh->v.aux = extra;
            }
        }
    }
    if (conflict) {
        // The MOVE is emitted before any value is computed. In "t[i], i = 1, 2", t[i] therefore
        // still uses the old i.
        luaK_codeABC(fs, OP_MOVE, fs->freereg, v->info, 0);
        luaK_reserveregs(fs, 1);
    }
}

void Assignment(LexState* ls, LHS_assign* lh, int nvars)
{
    expdesc e;
    // Only the variable kinds, from VLOCAL to VINDEXED in expkind, can be assigned; a call or
    // constant on the left is rejected.
    CheckCondition(ls, VLOCAL <= lh->v.k && lh->v.k <= VINDEXED, "syntax error");
    if (TestNext(ls, ',')) {
        // Each further target is one level deeper: a long list of targets
        // must not exhaust the native stack.
        EnterLevel(ls);
        LHS_assign nv;
        nv.prev = lh;
        // Each level parses one more target, and the chain through prev keeps all of them for
        // CheckConflict.
        PrimaryExp(ls, &nv.v);
        // Only a local can hold a register that an earlier indexed target uses.
        if (nv.v.k == VLOCAL) CheckConflict(ls, lh, &nv.v);
        Assignment(ls, &nv, nvars + 1);
        LeaveLevel(ls);
    } else {
        Check(ls, '=');
        int nexps = ExpList1(ls, &e);
        // When the counts match, the last value is stored straight into the last target; the other
        // values sit in consecutive registers.
        if (nexps == nvars) {
            // An open call is cut to one result here.
            luaK_setcallreturns(ls->fs, &e, 1);
            luaK_storevar(ls->fs, &lh->v, &e);
            return;
        }
        AdjustAssign(ls, nvars, nexps, &e);
        // For "a, b = 1, 2, 3", three values are in registers and one is dropped, so b receives 2
        // from the new top.
        if (nexps > nvars) ls->fs->freereg -= nexps - nvars;  // drop the extra values
    }
    // Each level returning from the recursion stores from freereg-1, so the targets are stored
    // from right to left.
    InitExp(&e, VNONRELOC, ls->fs->freereg - 1);  // the value for this target
    luaK_storevar(ls->fs, &lh->v, &e);
}

void Cond(LexState* ls, expdesc* v)
{
    Expr(ls, v);
    // A nil condition is turned into constant false, so it gives a plain jump.
    if (v->k == VNIL) v->k = VFALSE;
    // The false exits stay in v->f for the caller, and the true exits fall into the code that
    // follows.
    luaK_goiftrue(ls->fs, v);
    luaK_patchtohere(ls->fs, v->t);
}

void WhileStat(LexState* ls, int line)
{
    FuncState* fs = ls->fs;
    // The condition's code is saved here, because it is moved to after the body.
    Instruction codeexp[MAXEXPWHILE];
    expdesc v;
    BlockCnt bl;
    Next(ls);  // "while"
    int whileinit = luaK_jump(fs);  // jump to the condition, which goes behind the body
    int expinit = luaK_getlabel(fs);
    Expr(ls, &v);
    // A constant condition, such as "while 1 do", is always true.
    if (v.k == VK) v.k = VTRUE;
    int lineexp = ls->linenumber;
    luaK_goiffalse(fs, &v);
    // Jumps still waiting for the next pc join the false list, because the code after the
    // condition is about to be removed.
    luaK_concat(fs, &v.f, fs->jpc);
    fs->jpc = NO_JUMP;
    int sizeexp = fs->pc - expinit;
    // codeexp holds at most MAXEXPWHILE instructions.
    if (sizeexp > MAXEXPWHILE) luaX_syntaxerror(ls, "`while' condition too complex");
    for (int i = 0; i < sizeexp; i++) codeexp[i] = fs->f->code[expinit + i];
    fs->pc = expinit;  // take the condition out
    EnterBlock(fs, &bl, true);
    Check(ls, TK_DO);
    int blockinit = luaK_getlabel(fs);
    Block(ls);
    // The entry jump lands on the condition, which is copied below.
    luaK_patchtohere(fs, whileinit);
    luaK_patchtohere(fs, bl.continuelist);  // continue evaluates the condition
    // The list heads are pcs inside the condition code, which moves by fs->pc-expinit. E.g. code
    // from 10 placed at 25 turns a jump at 12 into 27; the relative links inside move with it.
    if (v.t != NO_JUMP) v.t += fs->pc - expinit;
    if (v.f != NO_JUMP) v.f += fs->pc - expinit;
    // The copies keep the condition's line, not the line of the loop's end.
    for (int i = 0; i < sizeexp; i++) luaK_code(fs, codeexp[i], lineexp);
    CheckMatch(ls, TK_END, TK_WHILE, line);
    // The block is left before the exits are patched, so the false exit lands after any OP_CLOSE.
    LeaveBlock(fs);
    luaK_patchlist(fs, v.t, blockinit);  // true goes back into the body
    luaK_patchtohere(fs, v.f);           // false leaves the loop
}

void RepeatStat(LexState* ls, int line)
{
    FuncState* fs = ls->fs;
    int repeatinit = luaK_getlabel(fs);
    expdesc v;
    BlockCnt bl;
    // The condition is read inside the loop block, so it can use the locals declared in the body.
    EnterBlock(fs, &bl, true);
    Next(ls);  // "repeat"
    Block(ls);
    CheckMatch(ls, TK_UNTIL, TK_REPEAT, line);
    luaK_patchtohere(fs, bl.continuelist);  // continue evaluates the condition
    Cond(ls, &v);
    // A false condition jumps back to the start, and a true one falls through to leave the loop.
    luaK_patchlist(fs, v.f, repeatinit);
    LeaveBlock(fs);
}

void Exp1(LexState* ls)
{
    expdesc e;
    Expr(ls, &e);
    // Each value takes the next register, so the numeric for keeps its three control values in
    // base, base+1 and base+2.
    luaK_exp2nextreg(ls->fs, &e);
}

void ForBody(LexState* ls, int base, int line, int nvars, bool isnum)
{
    BlockCnt bl;
    FuncState* fs = ls->fs;
    // They become active before the loop block is entered, so they belong to ForStat's block and
    // outlive each round.
    AdjustLocalVars(ls, nvars);  // the control variables
    Check(ls, TK_DO);
    EnterBlock(fs, &bl, true);
    int prep = luaK_getlabel(fs);
    Block(ls);
    // prep-1 is the instruction just before the body: the jump from ForNum or the TFORPREP from
    // ForList.
    luaK_patchtohere(fs, prep - 1);         // the entry jump goes to the loop instruction
    luaK_patchtohere(fs, bl.continuelist);  // and so does continue
    int endfor = isnum ? luaK_codeAsBx(fs, OP_FORLOOP, base, NO_JUMP)
                       : luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars - 3);
    luaK_fixline(fs, line);  // the loop instruction belongs to the "for" line
    // FORLOOP jumps back by its own sBx; TFORLOOP is followed by a separate JMP back to the body's
    // start.
    luaK_patchlist(fs, isnum ? endfor : luaK_jump(fs), prep);
    LeaveBlock(fs);
}

void ForNum(LexState* ls, TString* varname, int line)
{
    FuncState* fs = ls->fs;
    // The loop variable, limit and step take base, base+1 and base+2, in that order.
    int base = fs->freereg;
    NewLocalVar(ls, varname, 0);
    NewLocalVarStr(ls, "(for limit)", 1);
    NewLocalVarStr(ls, "(for step)", 2);
    Check(ls, '=');
    Exp1(ls);  // initial value
    Check(ls, ',');
    Exp1(ls);  // limit
    if (TestNext(ls, ',')) {
        Exp1(ls);  // step
    } else {
        // With no step given, the step is the constant 1.
        luaK_codeABx(fs, OP_LOADK, fs->freereg, static_cast<unsigned int>(luaK_numberK(fs, 1)));
        luaK_reserveregs(fs, 1);
    }
    // The loop instruction adds the step first: start one step early.
    luaK_codeABC(fs, OP_SUB, fs->freereg - 3, fs->freereg - 3, fs->freereg - 1);
    // ForBody patches this entry jump to the loop instruction.
    luaK_jump(fs);
    ForBody(ls, base, line, 3, true);
}

void ForList(LexState* ls, TString* indexname)
{
    FuncState* fs = ls->fs;
    expdesc e;
    int nvars = 0;
    int base = fs->freereg;
    // The generator and state are hidden locals at base and base+1; the user's names follow them.
    NewLocalVarStr(ls, "(for generator)", nvars++);
    NewLocalVarStr(ls, "(for state)", nvars++);
    NewLocalVar(ls, indexname, nvars++);
    while (TestNext(ls, ',')) NewLocalVar(ls, StrCheckName(ls), nvars++);
    Check(ls, TK_IN);
    int line = ls->linenumber;
    // The expression list is fitted to all nvars registers, so the hidden locals and the user's
    // variables start out set.
    AdjustAssign(ls, nvars, ExpList1(ls, &e), &e);
    luaK_checkstack(fs, 3);  // room to call the generator
    // The sBx is patched by ForBody to reach TFORLOOP; per its opcode, a table in R(A) is changed
    // to iterate with next.
    luaK_codeAsBx(fs, OP_TFORPREP, base, NO_JUMP);
    ForBody(ls, base, line, nvars, false);
}

void ForStat(LexState* ls, int line)
{
    FuncState* fs = ls->fs;
    BlockCnt bl;
    EnterBlock(fs, &bl, false);  // the scope of the control variables
    Next(ls);  // "for"
    TString* varname = StrCheckName(ls);
    // After the first name, "=" starts a numeric loop, and "," or "in" starts a generic one.
    switch (ls->t.token) {
    case '=':
        ForNum(ls, varname, line);
        break;
    case ',':
    case TK_IN:
        ForList(ls, varname);
        break;
    default:
        luaX_syntaxerror(ls, "`=' or `in' expected");
    }
    CheckMatch(ls, TK_END, TK_FOR, line);
    LeaveBlock(fs);
}

void TestThenBlock(LexState* ls, expdesc* v)
{
    Next(ls);  // "if" or "elseif"
    // Cond leaves the false exits in v.f, to be patched to the next branch or to the end.
    Cond(ls, v);
    Check(ls, TK_THEN);
    Block(ls);
}

void IfStat(LexState* ls, int line)
{
    FuncState* fs = ls->fs;
    expdesc v;
    // This collects the jump at the end of each branch that ran, all patched to after the whole
    // if.
    int escapelist = NO_JUMP;
    TestThenBlock(ls, &v);
    while (ls->t.token == TK_ELSEIF) {
        // A branch that ran jumps past the remaining tests, and a false test jumps to the next
        // elseif.
        luaK_concat(fs, &escapelist, luaK_jump(fs));
        luaK_patchtohere(fs, v.f);
        TestThenBlock(ls, &v);
    }
    if (ls->t.token == TK_ELSE) {
        luaK_concat(fs, &escapelist, luaK_jump(fs));
        luaK_patchtohere(fs, v.f);
        Next(ls);  // "else", after the patch for the right line information
        Block(ls);
    } else {
        // Without else, a false last test goes straight to the end.
        luaK_concat(fs, &escapelist, v.f);
    }
    luaK_patchtohere(fs, escapelist);
    CheckMatch(ls, TK_END, TK_IF, line);
}

void LocalFunc(LexState* ls)
{
    expdesc v, b;
    FuncState* fs = ls->fs;
    NewLocalVar(ls, StrCheckName(ls), 0);
    // The register is taken and the local made active before the body is parsed, so the function
    // can call itself through an upvalue.
    InitExp(&v, VLOCAL, fs->freereg);
    luaK_reserveregs(fs, 1);
    AdjustLocalVars(ls, 1);  // the function sees itself
    Body(ls, &b, false, ls->linenumber);
    luaK_storevar(fs, &v, &b);
    // startpc moves to after the store, so debug info shows the local as set once the closure is
    // assigned.
    GetLocVar(fs, fs->nactvar - 1).startpc = fs->pc;
}

void LocalStat(LexState* ls)
{
    int nvars = 0;
    int nexps;
    expdesc e;
    do {
        NewLocalVar(ls, StrCheckName(ls), nvars++);
    } while (TestNext(ls, ','));
    if (TestNext(ls, '=')) {
        // For "local a, b = f()", there is one expression but two variables; AdjustAssign makes
        // the call return 2.
        nexps = ExpList1(ls, &e);
    } else {
        e.k = VVOID;
        nexps = 0;
    }
    AdjustAssign(ls, nvars, nexps, &e);
    // The names become visible only after the values are computed.
    AdjustLocalVars(ls, nvars);
}

bool FuncName(LexState* ls, expdesc* v)
{
    bool needself = false;
    SingleVar(ls, v, true);
    while (ls->t.token == '.') Field(ls, v);
    if (ls->t.token == ':') {
        needself = true;
        // The method name is indexed like a field; the colon only adds the self parameter.
        Field(ls, v);
    }
    return needself;
}

void FuncStat(LexState* ls, int line)
{
    expdesc v, b;
    Next(ls);  // "function"
    bool needself = FuncName(ls, &v);
    Body(ls, &b, needself, line);
    luaK_storevar(ls->fs, &v, &b);
    // The store's line is set to the line of "function".
    luaK_fixline(ls->fs, line);  // the definition happens on the first line
}

void ExprStat(LexState* ls)
{
    FuncState* fs = ls->fs;
    LHS_assign v;
    PrimaryExp(ls, &v.v);
    // A primary expression is either a call statement or the first target of an assignment;
    // Assignment checks which kinds are allowed.
    if (v.v.k == VCALL) {
        luaK_setcallreturns(fs, &v.v, 0);  // a call statement keeps no result
    } else {
        v.prev = nullptr;
        Assignment(ls, &v, 1);
    }
}

void RetStat(LexState* ls)
{
    FuncState* fs = ls->fs;
    expdesc e;
    int first, nret;
    Next(ls);  // "return"
    // A return at the end of a block or before ";" returns nothing, with B 1.
    if (BlockFollow(ls->t.token) || ls->t.token == ';') {
        first = nret = 0;
    } else {
        nret = ExpList1(ls, &e);
        if (e.k == VCALL) {
            luaK_setcallreturns(fs, &e, LUA_MULTRET);
            // "return f(x)" with a single open call becomes a tail call.
            if (nret == 1) SET_OPCODE(getcode(fs, &e), OP_TAILCALL);
            // With Chunk's reset, the values start at the first register above the locals.
            first = fs->nactvar;
            nret = LUA_MULTRET;
        } else if (nret == 1) {
            // A single value can be returned from the register it already occupies, such as a
            // local's, with no move.
            first = luaK_exp2anyreg(fs, &e);
        } else {
            luaK_exp2nextreg(fs, &e);  // the values go to consecutive registers
            first = fs->nactvar;
        }
    }
    // B is nret+1, so "return a, b" gives B 3 and returns R(A) and R(A+1).
    luaK_codeABC(fs, OP_RETURN, first, nret + 1, 0);
}

// The loop count after "break" or "continue": a numeral from 1 to 100, or 1.
int LoopCount(LexState* ls)
{
    // With no number, the innermost loop is used; "break 2" leaves two loops.
    if (ls->t.token != TK_NUMBER) return 1;
    lua_Number n = ls->t.seminfo.r;
    // e.g. 2.5 is rejected here, and 0 or 101 by the range check below.
    if (n != std::floor(n)) luaX_syntaxerror(ls, "loop block number must be integer");
    if (n < 1 || n > MAXLOOPCOUNT) luaX_syntaxerror(ls, "loop block number out of range");
    Next(ls);
    return static_cast<int>(n);
}

// The loop that a break or continue with count n leaves or restarts; sets
// *upval when a block that the jump leaves holds captured locals.
BlockCnt* FindLoop(FuncState* fs, int n, bool* upval)
{
    *upval = false;
    for (BlockCnt* bl = fs->bl; bl != nullptr; bl = bl->previous) {
        // Each loop crossed lowers n until the n-th enclosing loop is reached; only non-loop
        // blocks passed on the way report captured locals.
        if (bl->isloop) {
            if (n == 1) return bl;
            n--;
        } else if (bl->upval) {
            *upval = true;
        }
    }
    // This means fewer than n loops enclose the statement.
    return nullptr;
}

void BreakStat(LexState* ls)
{
    FuncState* fs = ls->fs;
    Next(ls);  // "break"
    int n = LoopCount(ls);
    bool upval;
    BlockCnt* bl = FindLoop(fs, n, &upval);
    if (bl == nullptr) luaX_syntaxerror(ls, "no loop to break");
    // The close starts at the target loop's entry level, covering every local declared inside it.
    if (upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
    // The jump joins the loop's break list, which LeaveBlock patches when that loop's block ends.
    luaK_concat(fs, &bl->breaklist, luaK_jump(fs));
}

// Like break, continue closes the captured locals of every block it leaves,
// so each round of the loop gets fresh body locals.
void ContinueStat(LexState* ls)
{
    FuncState* fs = ls->fs;
    Next(ls);  // "continue"
    int n = LoopCount(ls);
    bool upval;
    BlockCnt* bl = FindLoop(fs, n, &upval);
    if (bl == nullptr) luaX_syntaxerror(ls, "no loop to continue");
    if (upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
    // The jump joins the continue list, which the loop patches to where it decides on the next
    // round.
    luaK_concat(fs, &bl->continuelist, luaK_jump(fs));
}

void Statement(LexState* ls, bool* islast)
{
    int line = ls->linenumber;  // for messages
    *islast = false;
    // Each case consumes its statement fully, and Chunk handles an optional ";" after it.
    switch (ls->t.token) {
    case TK_IF:
        IfStat(ls, line);
        return;
    case TK_WHILE:
        WhileStat(ls, line);
        return;
    case TK_DO:
        Next(ls);
        Block(ls);
        CheckMatch(ls, TK_END, TK_DO, line);
        return;
    case TK_FOR:
        ForStat(ls, line);
        return;
    case TK_REPEAT:
        RepeatStat(ls, line);
        return;
    case TK_FUNCTION:
        FuncStat(ls, line);
        return;
    case TK_LOCAL:
        Next(ls);
        // "local function" and a plain "local" list are told apart by the token after "local".
        if (TestNext(ls, TK_FUNCTION))
            LocalFunc(ls);
        else
            LocalStat(ls);
        return;
    case TK_RETURN:
        RetStat(ls);
        *islast = true;  // must be the last statement of its block
        return;
    case TK_BREAK:
        BreakStat(ls);
        *islast = true;
        return;
    case TK_CONTINUE:
        ContinueStat(ls);
        *islast = true;
        return;
    default:
        ExprStat(ls);
        return;
    }
}

void Chunk(LexState* ls)
{
    bool islast = false;
    EnterLevel(ls);
    // Reading stops at a block-ending token or after return, break or continue, so those must end
    // their block.
    while (!islast && !BlockFollow(ls->t.token)) {
        Statement(ls, &islast);
        // A single ";" may follow any statement.
        TestNext(ls, ';');
        ls->fs->freereg = ls->fs->nactvar;  // free the temporaries
    }
    LeaveLevel(ls);
}

} // namespace

Proto* luaY_parser(lua_State* L, ZIO* z, Mbuffer* buff)
{
    LexState lexstate;
    FuncState funcstate;
    // The chain of functions starts empty, so name lookups that pass the main chunk find a global.
    lexstate.fs = nullptr;
    // "?" names the source when the stream has none.
    TString* source = luaS_new(L, z->name != nullptr ? z->name : "?");
    luaX_setinput(L, &lexstate, z, source, buff);
    OpenFunc(&lexstate, &funcstate);
    // One token is read in advance, as every parse routine expects ls->t to hold the current
    // token.
    Next(&lexstate);  // the first token
    Chunk(&lexstate);
    // A stray "end", "until", "else" or "elseif" at top level stops Chunk early and is reported
    // here.
    CheckCondition(&lexstate, lexstate.t.token == TK_EOS, "<eof> expected");
    CloseFunc(&lexstate);
    // The main function's Proto is returned; its FuncState ends with this call.
    return funcstate.f;
}
