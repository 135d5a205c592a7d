// The parser: one-pass recursive descent over the lexer's tokens that drives
// the code generator and produces one function prototype per chunk.
#pragma once

#include "lua/lua_lexer.h"
#include "lua/lua_object.h"
#include "lua/lua_zio.h"

// Kinds of expression descriptors.
enum expkind {
    VVOID,       // no value
    VNIL,
    VTRUE,
    VFALSE,
    VK,          // info = constant index
    VLOCAL,      // info = local register
    VUPVAL,      // info = upvalue index
    VGLOBAL,     // info = constant index of the name
    VINDEXED,    // info = table register, aux = key RK
    VJMP,        // info = pc of the instruction before the jump
    VRELOCABLE,  // info = pc of the instruction whose A is still to be set
    VNONRELOC,   // info = result register
    VCALL,       // info = pc of the CALL instruction
};

struct expdesc {
    expkind k;
    int info, aux;
    int t;  // patch list of "exit when true"
    int f;  // patch list of "exit when false"
};

// Limits of one function.
constexpr int MAXVARS = 200;             // active local variables
constexpr int MAXUPVALUES = 32;
constexpr int MAXPARAMS = 100;
constexpr int LUA_MAXPARSERLEVEL = 200;  // nesting of expressions and blocks
constexpr int MAXEXPWHILE = 100;         // instructions of a while condition
constexpr int MAXLOOPCOUNT = 100;        // loops left by one break or continue

struct BlockCnt;  // the enclosing blocks (lua_parser.cpp)

// State of one function being compiled.
struct FuncState {
    Proto* f;
    Table* h;            // constant value -> index in f->k
    FuncState* prev;     // the enclosing function
    LexState* ls;
    lua_State* L;
    BlockCnt* bl;        // innermost block
    int pc;              // next instruction
    int lasttarget;      // pc of the last jump target
    int jpc;             // jumps pending to the next instruction
    int freereg;         // first free register
    int nk;              // constants in f->k
    int np;              // prototypes in f->p
    int nlocvars;        // records in f->locvars
    int nactvar;         // active locals
    expdesc upvalues[MAXUPVALUES];
    int actvar[MAXVARS]; // locvars index of each active local
};

// Compiles the chunk text read from z; the lexer's token text goes to buff.
// Returns the main function's prototype; raises syntax errors (status 3).
Proto* luaY_parser(lua_State* L, ZIO* z, Mbuffer* buff);
