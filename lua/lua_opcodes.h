// The instruction set of the virtual machine: 39 opcodes in unsigned 32-bit
// words, their operand fields and the opcode-mode table.
//
// Field layout (bit positions):
//   OP 0-5 (6 bits), C 6-14 (9), B 15-23 (9), Bx = B and C 6-23 (18), A 24-31 (8).
// sBx is Bx minus MAXARG_sBx; an unpatched jump holds NO_JUMP (-1).
#pragma once

#include "lua/lua_limits.h"

enum OpMode { iABC, iABx, iAsBx };

constexpr int SIZE_OP = 6;
constexpr int SIZE_C = 9;
constexpr int SIZE_B = 9;
constexpr int SIZE_Bx = SIZE_C + SIZE_B;
constexpr int SIZE_A = 8;

constexpr int POS_OP = 0;
constexpr int POS_C = POS_OP + SIZE_OP;
constexpr int POS_B = POS_C + SIZE_C;
constexpr int POS_Bx = POS_C;
constexpr int POS_A = POS_B + SIZE_B;

constexpr int MAXARG_Bx = (1 << SIZE_Bx) - 1;  // 262143
constexpr int MAXARG_sBx = MAXARG_Bx >> 1;     // 131071
constexpr int MAXARG_A = (1 << SIZE_A) - 1;
constexpr int MAXARG_B = (1 << SIZE_B) - 1;
constexpr int MAXARG_C = (1 << SIZE_C) - 1;

// "No register": an A field still to be filled in by a jump-list patch.
constexpr int NO_REG = MAXARG_A;
// End of a jump list, and the offset of a jump not yet patched.
constexpr int NO_JUMP = -1;

// Values of B and C from MAXSTACK (250) on name constants (value - 250).
inline bool ISK(int x) { return x >= MAXSTACK; }

enum OpCode {
    OP_MOVE,      // A B     R(A) := R(B)
    OP_LOADK,     // A Bx    R(A) := K(Bx)
    OP_LOADBOOL,  // A B C   R(A) := (Bool)B; if (C) pc++
    OP_LOADNIL,   // A B     R(A) .. R(B) := nil
    OP_GETUPVAL,  // A B     R(A) := UpValue[B]
    OP_GETGLOBAL, // A Bx    R(A) := Gbl[K(Bx)]
    OP_GETTABLE,  // A B C   R(A) := R(B)[RK(C)]
    OP_SETGLOBAL, // A Bx    Gbl[K(Bx)] := R(A)
    OP_SETUPVAL,  // A B     UpValue[B] := R(A)
    OP_SETTABLE,  // A B C   R(A)[RK(B)] := RK(C)
    OP_NEWTABLE,  // A B C   R(A) := {} (array fb2int(B), hash 2^C or none)
    OP_SELF,      // A B C   R(A+1) := R(B); R(A) := R(B)[RK(C)]
    OP_ADD,       // A B C   R(A) := RK(B) + RK(C)
    OP_SUB,       // A B C   R(A) := RK(B) - RK(C)
    OP_MUL,       // A B C   R(A) := RK(B) * RK(C)
    OP_DIV,       // A B C   R(A) := RK(B) / RK(C)
    OP_BAND,      // A B C   R(A) := RK(B) & RK(C)
    OP_BOR,       // A B C   R(A) := RK(B) | RK(C)
    OP_SHL,       // A B C   R(A) := RK(B) << RK(C)
    OP_SHR,       // A B C   R(A) := RK(B) >> RK(C) (logical)
    OP_POW,       // A B C   R(A) := RK(B) ^ RK(C) (exclusive or of numbers)
    OP_UNM,       // A B     R(A) := -R(B)
    OP_NOT,       // A B     R(A) := not R(B)
    OP_CONCAT,    // A B C   R(A) := R(B) .. ... .. R(C)
    OP_JMP,       // sBx     pc += sBx
    OP_EQ,        // A B C   if ((RK(B) == RK(C)) ~= A) then pc++
    OP_LT,        // A B C   if ((RK(B) <  RK(C)) ~= A) then pc++
    OP_LE,        // A B C   if ((RK(B) <= RK(C)) ~= A) then pc++
    OP_TEST,      // A B C   if (R(B) <=> C) then R(A) := R(B) else pc++
    OP_CALL,      // A B C   R(A), ... ,R(A+C-2) := R(A)(R(A+1), ... ,R(A+B-1))
    OP_TAILCALL,  // A B C   return R(A)(R(A+1), ... ,R(A+B-1))
    OP_RETURN,    // A B     return R(A), ... ,R(A+B-2)
    OP_FORLOOP,   // A sBx   R(A) += R(A+2); if R(A) <?= R(A+1) then pc += sBx
    OP_TFORLOOP,  // A C     R(A+2), ... ,R(A+2+C) := R(A)(R(A+1), R(A+2)); if R(A+2) ~= nil then take the next jump
    OP_TFORPREP,  // A sBx   if type(R(A)) == table then R(A+1) := R(A), R(A) := next; pc += sBx
    OP_SETLIST,   // A Bx    R(A)[Bx-Bx%32+i] := R(A+i), 1 <= i <= Bx%32+1
    OP_SETLISTO,  // A Bx    as SETLIST, the count taken from the stack top
    OP_CLOSE,     // A       close all upvalues at or above R(A)
    OP_CLOSURE,   // A Bx    R(A) := closure(KPROTO[Bx], R(A), ... ,R(A+n))
};

constexpr int NUM_OPCODES = OP_CLOSURE + 1;

// Items flushed per SETLIST.
constexpr int LFIELDS_PER_FLUSH = 32;

// ---- Field access -----------------------------------------------------------

inline OpCode GET_OPCODE(Instruction i) { return static_cast<OpCode>(i & ((1u << SIZE_OP) - 1)); }
inline int GETARG_A(Instruction i) { return static_cast<int>(i >> POS_A); }
inline int GETARG_B(Instruction i) { return static_cast<int>((i >> POS_B) & MAXARG_B); }
inline int GETARG_C(Instruction i) { return static_cast<int>((i >> POS_C) & MAXARG_C); }
inline int GETARG_Bx(Instruction i) { return static_cast<int>((i >> POS_Bx) & MAXARG_Bx); }
inline int GETARG_sBx(Instruction i) { return GETARG_Bx(i) - MAXARG_sBx; }

inline void SET_OPCODE(Instruction& i, OpCode o)
{
    i = (i & ~static_cast<Instruction>((1u << SIZE_OP) - 1)) | static_cast<Instruction>(o);
}
inline void SETARG_A(Instruction& i, int a)
{
    i = (i & ~(static_cast<Instruction>(MAXARG_A) << POS_A)) | (static_cast<Instruction>(a & MAXARG_A) << POS_A);
}
inline void SETARG_B(Instruction& i, int b)
{
    i = (i & ~(static_cast<Instruction>(MAXARG_B) << POS_B)) | (static_cast<Instruction>(b & MAXARG_B) << POS_B);
}
inline void SETARG_C(Instruction& i, int c)
{
    i = (i & ~(static_cast<Instruction>(MAXARG_C) << POS_C)) | (static_cast<Instruction>(c & MAXARG_C) << POS_C);
}
inline void SETARG_Bx(Instruction& i, int bx)
{
    i = (i & ~(static_cast<Instruction>(MAXARG_Bx) << POS_Bx)) | (static_cast<Instruction>(bx & MAXARG_Bx) << POS_Bx);
}
inline void SETARG_sBx(Instruction& i, int sbx) { SETARG_Bx(i, sbx + MAXARG_sBx); }

inline Instruction CREATE_ABC(OpCode o, int a, int b, int c)
{
    return static_cast<Instruction>(o) | (static_cast<Instruction>(a & MAXARG_A) << POS_A) |
           (static_cast<Instruction>(b & MAXARG_B) << POS_B) | (static_cast<Instruction>(c & MAXARG_C) << POS_C);
}
inline Instruction CREATE_ABx(OpCode o, int a, unsigned int bx)
{
    return static_cast<Instruction>(o) | (static_cast<Instruction>(a & MAXARG_A) << POS_A) |
           (static_cast<Instruction>(bx & MAXARG_Bx) << POS_Bx);
}

// ---- Opcode modes -----------------------------------------------------------

// Bits of a mode byte.
enum OpModeMask : unsigned {
    OpModeBreg = 2,  // bit 2: B is a register
    OpModeBrk = 3,   // bit 3: B is a register or constant
    OpModeCrk = 4,   // bit 4: C is a register or constant
    OpModesetA = 5,  // bit 5: the instruction sets R(A)
    OpModeK = 6,     // bit 6: Bx is a constant index
    OpModeT = 7,     // bit 7: a test, followed by a jump
};

extern const lu_byte luaP_opmodes[NUM_OPCODES];
// Opcode names for listings.
extern const char* const luaP_opnames[NUM_OPCODES];

inline OpMode getOpMode(OpCode m) { return static_cast<OpMode>(luaP_opmodes[m] & 3); }
inline bool testOpMode(OpCode m, OpModeMask b) { return (luaP_opmodes[m] & (1u << b)) != 0; }
