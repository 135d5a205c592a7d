/*
 * Turns the parser's expression descriptors into instructions of the prototype being built, while
 * tracking free registers, collecting constants and linking conditional jumps. An expdesc moves
 * through kinds: dischargevars turns variables into relocatable or register values, the exp2
 * functions place a value in a register or an RK operand, and goiftrue, goiffalse, infix and
 * posfix turn conditions into jump lists. A jump list is threaded through the sBx fields of the
 * JMP instructions themselves, each pointing at the next, so it needs no extra storage. fs->jpc
 * collects jumps to the next instruction, and luaK_code patches them when it emits. FreeReg only
 * decrements freereg, so temporaries are released in the reverse order of their reservation, as
 * posfix does with e2 before e1.
 */
#include "lua/lua_code.h"

#include <cstdlib>

#include "lua/lua_memory.h"
#include "lua/lua_state.h"
#include "lua/lua_table.h"

namespace {

// The two lists differ only when at least one of them still holds a jump.
bool HasJumps(const expdesc* e) { return e->t != e->f; }

// Grows a vector of the prototype by the usual doubling and clears the new
// elements, so that the collector and the freeing code never see garbage.
template <typename T>
void GrowAndClear(lua_State* L, T*& block, int nelems, int& size, int limit, const char* msg, void (*clear)(T*))
{
    // Room is needed only for index nelems: nelems 4 with size 4 grows the block, while nelems 3
    // with size 4 returns at once.
    if (nelems + 1 <= size) return;
    int old = size;
    luaM_growvector(L, block, nelems, size, limit, msg);
    // Only the slots beyond the old size are cleared; existing elements keep their contents.
    for (int i = old; i < size; i++) clear(&block[i]);
}

// These clearers for GrowAndClear set new constants to nil and new line entries and instructions
// to zero.
void ClearObject(TObject* o) { setnilvalue(o); }
void ClearInt(int* i) { *i = 0; }
void ClearInstruction(Instruction* i) { *i = 0; }

// ---- Jumps --------------------------------------------------------------

void FixJump(FuncState* fs, int pc, int dest)
{
    Instruction& jmp = fs->f->code[pc];
    // Offsets count from the instruction after the jump, so a jump at pc 10 to 15 stores 4.
    int offset = dest - (pc + 1);
    // The sBx field holds magnitudes only up to MAXARG_sBx, so a longer jump is reported as a
    // syntax error.
    if (std::abs(offset) > MAXARG_sBx) luaX_syntaxerror(fs->ls, "control structure too long");
    SETARG_sBx(jmp, offset);
}

// The destination of the jump at pc, or NO_JUMP at the end of a list.
int GetJump(FuncState* fs, int pc)
{
    int offset = GETARG_sBx(fs->f->code[pc]);
    if (offset == NO_JUMP) return NO_JUMP;  // a jump to itself ends the list
    // A jump at pc 10 with offset 4 leads to 15.
    return (pc + 1) + offset;
}

// The instruction that controls the jump at pc: the test before it, or the
// jump itself.
Instruction* GetJumpControl(FuncState* fs, int pc)
{
    Instruction* pi = &fs->f->code[pc];
    // A test opcode is followed by the jump it controls, so the jump's sense is read and patched
    // in the preceding instruction; the pc >= 1 check keeps the first instruction from reading
    // before the code.
    if (pc >= 1 && testOpMode(GET_OPCODE(*(pi - 1)), OpModeT)) return pi - 1;
    return pi;
}

// Whether some jump of the list is not a TEST that yields the value itself.
bool NeedValue(FuncState* fs, int list, int cond)
{
    for (; list != NO_JUMP; list = GetJump(fs, list)) {
        Instruction i = *GetJumpControl(fs, list);
        // Only a TEST whose C equals cond can both decide the jump and deliver the value; a
        // comparison or a plain jump means the value has to be built with LOADBOOL.
        if (GET_OPCODE(i) != OP_TEST || GETARG_C(i) != cond) return true;
    }
    return false;
}

void PatchTestReg(Instruction* i, int reg)
{
    // With NO_REG the test's A becomes its own operand register B.
    if (reg == NO_REG) reg = GETARG_B(*i);
    SETARG_A(*i, reg);
}

// Patches every jump of the list: tests that leave their value go to
// ttarget (true) or ftarget (false) with the value in treg or freg; plain
// jumps go to dtarget.
void PatchListAux(FuncState* fs, int list, int ttarget, int treg, int ftarget, int freg, int dtarget)
{
    while (list != NO_JUMP) {
        // The link is read first because FixJump overwrites the same sBx field with the real
        // offset.
        int next = GetJump(fs, list);
        Instruction* i = GetJumpControl(fs, list);
        if (GET_OPCODE(*i) != OP_TEST) {
            FixJump(fs, list, dtarget);
        } else if (GETARG_C(*i)) {
            PatchTestReg(i, treg);
            FixJump(fs, list, ttarget);
        } else {
            PatchTestReg(i, freg);
            FixJump(fs, list, ftarget);
        }
        list = next;
    }
}

void DischargeJpc(FuncState* fs)
{
    // Every pending jump to the current position is patched to fs->pc, with no value register,
    // just before the next instruction lands there.
    PatchListAux(fs, fs->jpc, fs->pc, NO_REG, fs->pc, NO_REG, fs->pc);
    fs->jpc = NO_JUMP;
}

int CondJump(FuncState* fs, OpCode op, int a, int b, int c)
{
    // The comparison or test comes first, then the JMP it controls; the jump's position is
    // returned so that it can join a list.
    luaK_codeABC(fs, op, a, b, c);
    return luaK_jump(fs);
}

// ---- Registers ------------------------------------------------------------

void FreeReg(FuncState* fs, int reg)
{
    // Only temporaries are released. Registers below nactvar hold active locals, and values at
    // MAXSTACK or above are RK constant indices. Releasing only decrements freereg, so reg is
    // expected to be the topmost temporary.
    if (reg >= fs->nactvar && reg < MAXSTACK) fs->freereg--;
}

void FreeExp(FuncState* fs, expdesc* e)
{
    // Only a value fixed in a register owns one to release; constants and relocatable values have
    // none.
    if (e->k == VNONRELOC) FreeReg(fs, e->info);
}

// ---- Constants ------------------------------------------------------------

// The index of value v in the constant list, found through key k in the
// constant map or appended.
int AddK(FuncState* fs, const TObject* k, const TObject* v)
{
    // fs->h maps each constant's key to its index, so repeated constants share one slot: a second
    // "x" returns the index of the first.
    const TObject* idx = luaH_get(fs->h, k);
    if (ttisnumber(idx)) return static_cast<int>(nvalue(idx));
    // The limit is checked before growing so that the index still fits a Bx operand.
    if (fs->nk >= MAXARG_Bx) luaX_syntaxerror(fs->ls, "constant table overflow");
    Proto* f = fs->f;
    GrowAndClear<TObject>(fs->L, f->k, fs->nk, f->sizek, MAXARG_Bx, "constant table overflow", ClearObject);
    setobj(&f->k[fs->nk], v);
    // The new index is recorded in the map before nk is incremented, so the next lookup of k finds
    // this slot.
    setnvalue(luaH_set(fs->L, fs->h, k), static_cast<lua_Number>(fs->nk));
    return fs->nk++;
}

int NilConstant(FuncState* fs)
{
    TObject k, v;
    setnilvalue(&v);
    sethvalue(&k, fs->h);  // nil cannot be a key: the map table stands for it
    return AddK(fs, &k, &v);
}

// ---- Expressions ----------------------------------------------------------

int CodeLabel(FuncState* fs, int a, int b, int jump)
{
    luaK_getlabel(fs);  // these instructions may be jump targets
    return luaK_codeABC(fs, OP_LOADBOOL, a, b, jump);
}

void Discharge2Reg(FuncState* fs, expdesc* e, int reg)
{
    // Variables are turned into values first, so the switch sees only value kinds.
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VNIL:
        luaK_nil(fs, reg, 1);
        break;
    case VFALSE:
    case VTRUE:
        luaK_codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0);
        break;
    case VK:
        luaK_codeABx(fs, OP_LOADK, reg, static_cast<unsigned int>(e->info));
        break;
    case VRELOCABLE:
        // A relocatable instruction was emitted with A = 0; setting A now makes it write straight
        // into reg, which saves a MOVE.
        SETARG_A(getcode(fs, e), reg);
        break;
    case VNONRELOC:
        // No MOVE is needed when the value is already in reg.
        if (reg != e->info) luaK_codeABC(fs, OP_MOVE, reg, e->info, 0);
        break;
    default:
        return;  // VVOID or VJMP: nothing to do
    }
    e->info = reg;
    e->k = VNONRELOC;
}

void Discharge2AnyReg(FuncState* fs, expdesc* e)
{
    // An expression already in a register stays there; any other gets a fresh register at the top.
    if (e->k != VNONRELOC) {
        luaK_reserveregs(fs, 1);
        Discharge2Reg(fs, e, fs->freereg - 1);
    }
}

void Exp2Reg(FuncState* fs, expdesc* e, int reg)
{
    Discharge2Reg(fs, e, reg);
    if (e->k == VJMP) luaK_concat(fs, &e->t, e->info);  // the jump joins the true list
    if (HasJumps(e)) {
        int pf = NO_JUMP;  // position of a LOADBOOL false
        int pt = NO_JUMP;  // position of a LOADBOOL true
        // LOADBOOLs are needed only if some jump cannot deliver its own value, such as the
        // comparison in `x = a < b or c`.
        if (NeedValue(fs, e->t, 1) || NeedValue(fs, e->f, 0)) {
            int fj = NO_JUMP;  // jump over the LOADBOOLs
            // A value already computed into reg falls through to here and must skip the LOADBOOLs;
            // after a VJMP the fall-through is the false case and enters LOADBOOL false directly.
            if (e->k != VJMP) fj = luaK_jump(fs);
            // LOADBOOL reg,0,1 loads false and skips the next instruction, so the false path does
            // not run into the true load.
            pf = CodeLabel(fs, reg, 0, 1);
            pt = CodeLabel(fs, reg, 1, 0);
            luaK_patchtohere(fs, fj);
        }
        int final = luaK_getlabel(fs);  // position after the whole expression
        // False-list tests that leave their value go to final with it in reg; every other false
        // jump goes to the false load.
        PatchListAux(fs, e->f, pf, NO_REG, final, reg, pf);
        // True-list tests that leave their value go to final with it in reg; every other true jump
        // goes to the true load.
        PatchListAux(fs, e->t, final, reg, pt, NO_REG, pt);
    }
    // Both lists are resolved now, and e is a plain register value.
    e->f = e->t = NO_JUMP;
    e->info = reg;
    e->k = VNONRELOC;
}

void InvertJump(FuncState* fs, expdesc* e)
{
    Instruction* pc = GetJumpControl(fs, e->info);
    // A comparison keeps its expected result in A, so flipping A between 0 and 1 makes the
    // following jump fire on the opposite outcome.
    SETARG_A(*pc, !GETARG_A(*pc));
}

int JumpOnCond(FuncState* fs, expdesc* e, int cond)
{
    // A relocatable NOT has no destination yet, so it can be dropped and its operand B tested with
    // the opposite sense: `if not x` becomes one TEST on x.
    if (e->k == VRELOCABLE) {
        Instruction ie = getcode(fs, e);
        if (GET_OPCODE(ie) == OP_NOT) {
            fs->pc--;  // drop the NOT: test its operand with the opposite sense
            return CondJump(fs, OP_TEST, NO_REG, GETARG_B(ie), !cond);
        }
    }
    // Otherwise the value goes into a register, which is released again because the TEST only
    // reads it.
    Discharge2AnyReg(fs, e);
    FreeExp(fs, e);
    return CondJump(fs, OP_TEST, NO_REG, e->info, cond);
}

void CodeNot(FuncState* fs, expdesc* e)
{
    // Constant operands fold with no code: nil and false become true, while VK constants and true
    // become false.
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VNIL:
    case VFALSE:
        e->k = VTRUE;
        break;
    case VK:
    case VTRUE:
        e->k = VFALSE;
        break;
    case VJMP:
        InvertJump(fs, e);
        break;
    case VRELOCABLE:
    case VNONRELOC:
        Discharge2AnyReg(fs, e);
        FreeExp(fs, e);
        // The NOT is left relocatable, so JumpOnCond can still drop it and Discharge2Reg can aim
        // it at any register.
        e->info = luaK_codeABC(fs, OP_NOT, 0, e->info, 0);
        e->k = VRELOCABLE;
        break;
    default:
        break;
    }
    int temp = e->f;  // the true and false lists change places
    e->f = e->t;
    e->t = temp;
}

void CodeBinOp(FuncState* fs, expdesc* res, BinOpr op, int o1, int o2)
{
    // Arithmetic operators map one to one onto consecutive opcodes: OPR_SUB, which is 1, gives
    // OP_ADD + 1.
    if (op <= OPR_POW) {
        OpCode opc = static_cast<OpCode>(OP_ADD + (op - OPR_ADD));
        res->info = luaK_codeABC(fs, opc, 0, o1, o2);
        res->k = VRELOCABLE;
        return;
    }
    // The table is indexed by op - OPR_NE, in the order NE, EQ, LT, LE, GT, GE; GT and GE reuse LT
    // and LE with swapped operands.
    static const OpCode ops[] = {OP_EQ, OP_EQ, OP_LT, OP_LE, OP_LT, OP_LE};
    // cond is the expected comparison result that goes into A; NE is EQ expecting false.
    int cond = 1;
    if (op >= OPR_GT) {
        int temp = o1;  // a > b is b < a; a >= b is b <= a
        o1 = o2;
        o2 = temp;
    } else if (op == OPR_NE) {
        cond = 0;
    }
    // The result is a VJMP whose info is the jump after the comparison.
    res->info = CondJump(fs, ops[op - OPR_NE], cond, o1, o2);
    res->k = VJMP;
}

} // namespace

// ---- Emitting -----------------------------------------------------------------

int luaK_code(FuncState* fs, Instruction i, int line)
{
    Proto* f = fs->f;
    DischargeJpc(fs);  // the pending jumps land here
    GrowAndClear<Instruction>(fs->L, f->code, fs->pc, f->sizecode, MAX_INT, "code size overflow", ClearInstruction);
    f->code[fs->pc] = i;
    // Each instruction gets a line entry at the same index, so lineinfo grows together with code.
    GrowAndClear<int>(fs->L, f->lineinfo, fs->pc, f->sizelineinfo, MAX_INT, "code size overflow", ClearInt);
    f->lineinfo[fs->pc] = line;
    // The new instruction's index is returned, and pc moves past it.
    return fs->pc++;
}

int luaK_codeABC(FuncState* fs, OpCode o, int a, int b, int c)
{
    return luaK_code(fs, CREATE_ABC(o, a, b, c), fs->ls->lastline);
}

int luaK_codeABx(FuncState* fs, OpCode o, int a, unsigned int bx)
{
    return luaK_code(fs, CREATE_ABx(o, a, bx), fs->ls->lastline);
}

void luaK_fixline(FuncState* fs, int line)
{
    // The entry changed is the one luaK_code stored for the last instruction, at pc - 1.
    fs->f->lineinfo[fs->pc - 1] = line;
}

void luaK_nil(FuncState* fs, int from, int n)
{
    // If a jump lands at the current pc, merging would also clear registers on the path that
    // arrives by that jump, so a new LOADNIL is emitted instead.
    if (fs->pc > fs->lasttarget && fs->pc > 0) {  // no jump lands here
        Instruction& previous = fs->f->code[fs->pc - 1];
        if (GET_OPCODE(previous) == OP_LOADNIL) {
            int pfrom = GETARG_A(previous);
            int pto = GETARG_B(previous);
            // A previous LOADNIL of 2..4 and a request for 5 with n = 2 touch, since 5 <= 4 + 1,
            // so B widens to 6; a request for 3 with n = 1 is already covered and emits nothing.
            if (pfrom <= from && from <= pto + 1) {  // the ranges touch
                if (from + n - 1 > pto) SETARG_B(previous, from + n - 1);
                return;
            }
        }
    }
    luaK_codeABC(fs, OP_LOADNIL, from, from + n - 1, 0);
}

void luaK_checkstack(FuncState* fs, int n)
{
    int newstack = fs->freereg + n;
    // maxstacksize only grows; reaching MAXSTACK is rejected because RK operands use values from
    // MAXSTACK upward for constants.
    if (newstack > fs->f->maxstacksize) {
        if (newstack >= MAXSTACK) luaX_syntaxerror(fs->ls, "function or expression too complex");
        fs->f->maxstacksize = static_cast<lu_byte>(newstack);
    }
}

void luaK_reserveregs(FuncState* fs, int n)
{
    luaK_checkstack(fs, n);
    fs->freereg += n;
}

// ---- Constants ------------------------------------------------------------

int luaK_stringK(FuncState* fs, TString* s)
{
    TObject o;
    setsvalue(&o, s);
    // A string is its own key, so equal strings share one constant.
    return AddK(fs, &o, &o);
}

int luaK_wstringK(FuncState* fs, TString* s)
{
    TObject o;
    setwsvalue(&o, s);
    return AddK(fs, &o, &o);
}

int luaK_numberK(FuncState* fs, lua_Number r)
{
    TObject o;
    setnvalue(&o, r);
    // A number is its own key, so equal numbers share one constant.
    return AddK(fs, &o, &o);
}

// ---- Jumps --------------------------------------------------------------------

int luaK_jump(FuncState* fs)
{
    int jpc = fs->jpc;  // jumps to here go on to where this one goes
    // jpc is cleared before emitting, so luaK_code does not patch these jumps onto this JMP; they
    // join its list instead and later go straight to its final target.
    fs->jpc = NO_JUMP;
    int j = luaK_codeAsBx(fs, OP_JMP, 0, NO_JUMP);
    luaK_concat(fs, &j, jpc);
    return j;
}

int luaK_getlabel(FuncState* fs)
{
    // lasttarget stops luaK_nil from merging a LOADNIL across this position.
    fs->lasttarget = fs->pc;
    return fs->pc;
}

void luaK_patchlist(FuncState* fs, int list, int target)
{
    // Jumps to the current position go through jpc, so a JMP emitted next can forward them to its
    // own target.
    if (target == fs->pc)
        luaK_patchtohere(fs, list);
    else
        PatchListAux(fs, list, target, NO_REG, target, NO_REG, target);
}

void luaK_patchtohere(FuncState* fs, int list)
{
    luaK_getlabel(fs);
    luaK_concat(fs, &fs->jpc, list);
}

void luaK_concat(FuncState* fs, int* l1, int l2)
{
    // The walk goes to l1's last element and links it to l2's head. With l1 = 5 -> 9 and l2 = 12,
    // the jump at 9 gets offset 2 to reach 12.
    if (l2 == NO_JUMP) return;
    if (*l1 == NO_JUMP) {
        *l1 = l2;
        return;
    }
    int list = *l1;
    int next;
    while ((next = GetJump(fs, list)) != NO_JUMP) list = next;  // the last element
    FixJump(fs, list, l2);
}

// ---- Expressions ----------------------------------------------------------

void luaK_setcallreturns(FuncState* fs, expdesc* e, int nresults)
{
    if (e->k != VCALL) return;
    // C stores the result count plus one, so nresults 1 gives C = 2.
    SETARG_C(getcode(fs, e), nresults + 1);
    if (nresults == 1) {  // one result: the call's register holds it
        e->k = VNONRELOC;
        e->info = GETARG_A(getcode(fs, e));
    }
}

void luaK_dischargevars(FuncState* fs, expdesc* e)
{
    switch (e->k) {
    case VLOCAL:
        // A local already lives in its register, e->info.
        e->k = VNONRELOC;
        break;
    case VUPVAL:
        // The read is emitted with A = 0 and left relocatable, so the caller chooses its
        // destination.
        e->info = luaK_codeABC(fs, OP_GETUPVAL, 0, e->info, 0);
        e->k = VRELOCABLE;
        break;
    case VGLOBAL:
        e->info = luaK_codeABx(fs, OP_GETGLOBAL, 0, static_cast<unsigned int>(e->info));
        e->k = VRELOCABLE;
        break;
    case VINDEXED:
        // The key is freed before the table, following FreeReg's top-down release, so the result
        // may reuse their registers; FreeReg ignores an RK constant key.
        FreeReg(fs, e->aux);
        FreeReg(fs, e->info);
        e->info = luaK_codeABC(fs, OP_GETTABLE, 0, e->info, e->aux);
        e->k = VRELOCABLE;
        break;
    case VCALL:
        luaK_setcallreturns(fs, e, 1);
        break;
    default:
        break;  // the value is available somewhere
    }
}

void luaK_exp2nextreg(FuncState* fs, expdesc* e)
{
    // e's own register is released first, so a value that is already the top temporary stays put:
    // a value in R5 at the top frees R5, reserves it again and needs no MOVE.
    luaK_dischargevars(fs, e);
    FreeExp(fs, e);
    luaK_reserveregs(fs, 1);
    Exp2Reg(fs, e, fs->freereg - 1);
}

int luaK_exp2anyreg(FuncState* fs, expdesc* e)
{
    luaK_dischargevars(fs, e);
    if (e->k == VNONRELOC) {
        // Without jumps the register already holds the final value.
        if (!HasJumps(e)) return e->info;
        if (e->info >= fs->nactvar) {  // a temporary: put the value there
            Exp2Reg(fs, e, e->info);
            return e->info;
        }
    }
    // A local's register must not receive the LOADBOOL results, so a local with jumps, or any
    // other kind, goes to a new register.
    luaK_exp2nextreg(fs, e);
    return e->info;
}

void luaK_exp2val(FuncState* fs, expdesc* e)
{
    // Only jump lists force a register; otherwise the value may stay a constant or relocatable.
    if (HasJumps(e))
        luaK_exp2anyreg(fs, e);
    else
        luaK_dischargevars(fs, e);
}

int luaK_exp2RK(FuncState* fs, expdesc* e)
{
    luaK_exp2val(fs, e);
    switch (e->k) {
    case VNIL:
        // nil needs a constant slot whose RK index still fits C: with nk constants, the new one
        // gets RK value nk + MAXSTACK.
        if (fs->nk + MAXSTACK <= MAXARG_C) {
            e->info = NilConstant(fs);
            e->k = VK;
            return e->info + MAXSTACK;
        }
        break;
    case VK:
        // A constant whose index is too large for an RK operand is loaded into a register instead.
        if (e->info + MAXSTACK <= MAXARG_C) return e->info + MAXSTACK;
        break;
    default:
        break;
    }
    return luaK_exp2anyreg(fs, e);  // not an RK constant: into a register
}

void luaK_storevar(FuncState* fs, expdesc* var, expdesc* ex)
{
    switch (var->k) {
    case VLOCAL:
        // The value is computed straight into the local's register, after its own temporary has
        // been released.
        FreeExp(fs, ex);
        Exp2Reg(fs, ex, var->info);
        return;
    case VUPVAL: {
        int e = luaK_exp2anyreg(fs, ex);
        luaK_codeABC(fs, OP_SETUPVAL, e, var->info, 0);
        break;
    }
    case VGLOBAL: {
        int e = luaK_exp2anyreg(fs, ex);
        luaK_codeABx(fs, OP_SETGLOBAL, e, static_cast<unsigned int>(var->info));
        break;
    }
    case VINDEXED: {
        // SETTABLE takes an RK value, so a constant needs no register.
        int e = luaK_exp2RK(fs, ex);
        luaK_codeABC(fs, OP_SETTABLE, var->info, var->aux, e);
        break;
    }
    default:
        break;  // the parser stores only into variables
    }
    // The value register is released after the store instruction has read it.
    FreeExp(fs, ex);
}

void luaK_self(FuncState* fs, expdesc* e, expdesc* key)
{
    luaK_exp2anyreg(fs, e);
    // SELF fills func with the method and func + 1 with the object, so two registers are reserved
    // after freeing e's own, and func may be e's old register.
    FreeExp(fs, e);
    int func = fs->freereg;
    luaK_reserveregs(fs, 2);
    luaK_codeABC(fs, OP_SELF, func, e->info, luaK_exp2RK(fs, key));
    FreeExp(fs, key);
    e->info = func;
    e->k = VNONRELOC;
}

void luaK_indexed(FuncState* fs, expdesc* t, expdesc* k)
{
    // t->info must already name the table's register; the key becomes aux, and the read or write
    // is emitted later by dischargevars or storevar.
    t->aux = luaK_exp2RK(fs, k);
    t->k = VINDEXED;
}

void luaK_goiftrue(FuncState* fs, expdesc* e)
{
    int pc;  // the jump taken when e is false
    luaK_dischargevars(fs, e);
    switch (e->k) {
    // VK constants and true are always true, so no jump is emitted.
    case VK:
    case VTRUE:
        pc = NO_JUMP;  // always true
        break;
    case VFALSE:
        pc = luaK_jump(fs);  // always false
        break;
    case VJMP:
        // A comparison's jump fires on true; inverting it makes it fire on false, the case that
        // must leave.
        InvertJump(fs, e);
        pc = e->info;
        break;
    default:
        // JumpOnCond with cond 0 emits a TEST whose jump is taken when e is false.
        pc = JumpOnCond(fs, e, 0);
        break;
    }
    // The false exit joins e->f, and the true path falls through.
    luaK_concat(fs, &e->f, pc);
}

void luaK_goiffalse(FuncState* fs, expdesc* e)
{
    int pc;  // the jump taken when e is true
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VNIL:
    case VFALSE:
        pc = NO_JUMP;  // always false
        break;
    case VTRUE:
        pc = luaK_jump(fs);  // always true
        break;
    case VJMP:
        // The comparison's jump already fires on true, which is the exit here.
        pc = e->info;
        break;
    default:
        // JumpOnCond with cond 1 emits a TEST whose jump is taken when e is true.
        pc = JumpOnCond(fs, e, 1);
        break;
    }
    luaK_concat(fs, &e->t, pc);
}

void luaK_prefix(FuncState* fs, UnOpr op, expdesc* e)
{
    if (op == OPR_NOT) {
        CodeNot(fs, e);
        return;
    }
    luaK_exp2val(fs, e);
    if (e->k == VK && ttisnumber(&fs->f->k[e->info])) {
        // Negating a numeric constant stores the negated number as a new constant, so -3 needs no
        // UNM; the old constant stays in the table.
        e->info = luaK_numberK(fs, -nvalue(&fs->f->k[e->info]));  // -constant is a constant
    } else {
        luaK_exp2anyreg(fs, e);
        FreeExp(fs, e);
        e->info = luaK_codeABC(fs, OP_UNM, 0, e->info, 0);
        e->k = VRELOCABLE;
    }
}

void luaK_infix(FuncState* fs, BinOpr op, expdesc* v)
{
    switch (op) {
    case OPR_AND:
        // For `a and b`, a's false exits stay in v->f, while its true jumps land at the start of
        // b.
        luaK_goiftrue(fs, v);
        luaK_patchtohere(fs, v->t);
        v->t = NO_JUMP;
        break;
    case OPR_OR:
        // For `a or b`, a's true exits stay in v->t, while its false jumps land at the start of b.
        luaK_goiffalse(fs, v);
        luaK_patchtohere(fs, v->f);
        v->f = NO_JUMP;
        break;
    case OPR_CONCAT:
        luaK_exp2nextreg(fs, v);  // the operands of CONCAT lie in consecutive registers
        break;
    default:
        // Other operands become RK now, before the right operand's code, so any register they take
        // lies below the right operand's.
        luaK_exp2RK(fs, v);
        break;
    }
}

void luaK_posfix(FuncState* fs, BinOpr op, expdesc* e1, expdesc* e2)
{
    switch (op) {
    case OPR_AND:
        luaK_dischargevars(fs, e2);
        // e1's false exits are merged with e2's, and e2's value and true list become the result of
        // the `and`.
        luaK_concat(fs, &e1->f, e2->f);
        e1->k = e2->k;
        e1->info = e2->info;
        e1->aux = e2->aux;
        e1->t = e2->t;
        break;
    case OPR_OR:
        luaK_dischargevars(fs, e2);
        // e1's true exits are merged with e2's, and e2's value and false list become the result of
        // the `or`.
        luaK_concat(fs, &e1->t, e2->t);
        e1->k = e2->k;
        e1->info = e2->info;
        e1->aux = e2->aux;
        e1->f = e2->f;
        break;
    case OPR_CONCAT:
        luaK_exp2val(fs, e2);
        if (e2->k == VRELOCABLE && GET_OPCODE(getcode(fs, e2)) == OP_CONCAT) {
            // a .. (b .. c): widen the right CONCAT to start at the left operand
            FreeExp(fs, e1);
            // B of e2's CONCAT becomes e1's register, which lies just below it because infix put
            // e1 into the next register.
            SETARG_B(getcode(fs, e2), e1->info);
            e1->k = e2->k;
            e1->info = e2->info;
        } else {
            luaK_exp2nextreg(fs, e2);
            // e2 is freed before e1 to keep the release top-down; CONCAT then covers registers e1
            // through e2.
            FreeExp(fs, e2);
            FreeExp(fs, e1);
            e1->info = luaK_codeABC(fs, OP_CONCAT, 0, e1->info, e2->info);
            e1->k = VRELOCABLE;
        }
        break;
    default: {
        // Both operands become RK, left first, matching the order of infix; e2 is then freed
        // before e1.
        int o1 = luaK_exp2RK(fs, e1);
        int o2 = luaK_exp2RK(fs, e2);
        FreeExp(fs, e2);
        FreeExp(fs, e1);
        CodeBinOp(fs, e1, op, o1, o2);
        break;
    }
    }
}
