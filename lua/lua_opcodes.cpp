#include "lua/lua_opcodes.h"

// Bits 0-1 the operand layout, 2 B register, 3 B register or constant,
// 4 C register or constant, 5 sets R(A), 6 Bx constant, 7 test.
const lu_byte luaP_opmodes[NUM_OPCODES] = {
    0x24,  // MOVE
    0x61,  // LOADK
    0x20,  // LOADBOOL
    0x24,  // LOADNIL
    0x20,  // GETUPVAL
    0x61,  // GETGLOBAL
    0x34,  // GETTABLE
    0x41,  // SETGLOBAL
    0x00,  // SETUPVAL
    0x18,  // SETTABLE
    0x20,  // NEWTABLE
    0x34,  // SELF
    0x38,  // ADD
    0x38,  // SUB
    0x38,  // MUL
    0x38,  // DIV
    0x38,  // BAND
    0x38,  // BOR
    0x38,  // SHL
    0x38,  // SHR
    0x38,  // POW
    0x24,  // UNM
    0x24,  // NOT
    0x34,  // CONCAT
    0x02,  // JMP
    0x98,  // EQ
    0x98,  // LT
    0x98,  // LE
    0xA4,  // TEST
    0x00,  // CALL
    0x00,  // TAILCALL
    0x00,  // RETURN
    0x02,  // FORLOOP
    0x80,  // TFORLOOP
    0x02,  // TFORPREP
    0x01,  // SETLIST
    0x01,  // SETLISTO
    0x00,  // CLOSE
    0x21,  // CLOSURE
};

const char* const luaP_opnames[NUM_OPCODES] = {
    "MOVE", "LOADK", "LOADBOOL", "LOADNIL", "GETUPVAL", "GETGLOBAL", "GETTABLE", "SETGLOBAL",
    "SETUPVAL", "SETTABLE", "NEWTABLE", "SELF", "ADD", "SUB", "MUL", "DIV",
    "BAND", "BOR", "SHL", "SHR", "POW", "UNM", "NOT", "CONCAT",
    "JMP", "EQ", "LT", "LE", "TEST", "CALL", "TAILCALL", "RETURN",
    "FORLOOP", "TFORLOOP", "TFORPREP", "SETLIST", "SETLISTO", "CLOSE", "CLOSURE",
};
