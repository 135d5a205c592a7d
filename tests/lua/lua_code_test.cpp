// The instruction set (numbering, fields, mode bytes) and the code the
// compiler emits for the language extensions and the main expression forms.
#include <gtest/gtest.h>

#include <string>

#include "lua/lua_code.h"
#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

TEST(InstructionSet, NumberingNamesAndModeBytes)
{
    struct Row {
        OpCode op;
        const char* name;
        unsigned mode;
    };
    const Row rows[] = {
        {OP_MOVE, "MOVE", 0x24},         {OP_LOADK, "LOADK", 0x61},       {OP_LOADBOOL, "LOADBOOL", 0x20},
        {OP_LOADNIL, "LOADNIL", 0x24},   {OP_GETUPVAL, "GETUPVAL", 0x20}, {OP_GETGLOBAL, "GETGLOBAL", 0x61},
        {OP_GETTABLE, "GETTABLE", 0x34}, {OP_SETGLOBAL, "SETGLOBAL", 0x41}, {OP_SETUPVAL, "SETUPVAL", 0x00},
        {OP_SETTABLE, "SETTABLE", 0x18}, {OP_NEWTABLE, "NEWTABLE", 0x20}, {OP_SELF, "SELF", 0x34},
        {OP_ADD, "ADD", 0x38},           {OP_SUB, "SUB", 0x38},           {OP_MUL, "MUL", 0x38},
        {OP_DIV, "DIV", 0x38},           {OP_BAND, "BAND", 0x38},         {OP_BOR, "BOR", 0x38},
        {OP_SHL, "SHL", 0x38},           {OP_SHR, "SHR", 0x38},           {OP_POW, "POW", 0x38},
        {OP_UNM, "UNM", 0x24},           {OP_NOT, "NOT", 0x24},           {OP_CONCAT, "CONCAT", 0x34},
        {OP_JMP, "JMP", 0x02},           {OP_EQ, "EQ", 0x98},             {OP_LT, "LT", 0x98},
        {OP_LE, "LE", 0x98},             {OP_TEST, "TEST", 0xA4},         {OP_CALL, "CALL", 0x00},
        {OP_TAILCALL, "TAILCALL", 0x00}, {OP_RETURN, "RETURN", 0x00},     {OP_FORLOOP, "FORLOOP", 0x02},
        {OP_TFORLOOP, "TFORLOOP", 0x80}, {OP_TFORPREP, "TFORPREP", 0x02}, {OP_SETLIST, "SETLIST", 0x01},
        {OP_SETLISTO, "SETLISTO", 0x01}, {OP_CLOSE, "CLOSE", 0x00},       {OP_CLOSURE, "CLOSURE", 0x21},
    };
    ASSERT_EQ(std::size(rows), static_cast<size_t>(NUM_OPCODES));
    for (size_t n = 0; n < std::size(rows); n++) {
        SCOPED_TRACE(rows[n].name);
        EXPECT_EQ(static_cast<size_t>(rows[n].op), n);
        EXPECT_STREQ(luaP_opnames[n], rows[n].name);
        EXPECT_EQ(luaP_opmodes[n], rows[n].mode);
    }
}

TEST(InstructionSet, FieldLayout)
{
    Instruction i = CREATE_ABC(OP_SETTABLE, 0xAB, 0x1CD, 0x0EF);
    EXPECT_EQ(i, (0xABu << 24) | (0x1CDu << 15) | (0x0EFu << 6) | 9u);
    EXPECT_EQ(GET_OPCODE(i), OP_SETTABLE);
    EXPECT_EQ(GETARG_A(i), 0xAB);
    EXPECT_EQ(GETARG_B(i), 0x1CD);
    EXPECT_EQ(GETARG_C(i), 0x0EF);
    EXPECT_EQ(GETARG_Bx(i), (0x1CD << 9) | 0x0EF);

    Instruction j = CREATE_ABx(OP_JMP, 0, 0);
    SETARG_sBx(j, -1);
    EXPECT_EQ(GETARG_Bx(j), 131070);  // the mark of a jump not yet patched
    SETARG_sBx(j, MAXARG_sBx);
    EXPECT_EQ(GETARG_sBx(j), 131071);
    SETARG_A(j, 7);
    EXPECT_EQ(GETARG_A(j), 7);
    EXPECT_EQ(GETARG_sBx(j), 131071);
}

TEST(InstructionSet, FloatingByteSizes)
{
    const struct {
        unsigned in;
        int fb;
        int back;
    } cases[] = {{0, 0, 0}, {7, 7, 7}, {8, 12, 8}, {10, 13, 10}, {17, 21, 20}, {70000, 117, 81920}};
    for (const auto& c : cases) {
        EXPECT_EQ(luaO_int2fb(c.in), c.fb) << c.in;
        EXPECT_EQ(luaO_fb2int(c.fb), c.back) << c.in;
    }
    EXPECT_EQ(luaO_log2(0), -1);
    EXPECT_EQ(luaO_log2(16), 4);
    EXPECT_EQ(luaO_log2(17), 4);
}

class CodeTest : public LuaRunTest {};

// Listings of the main function of small programs.
TEST_F(CodeTest, Listings)
{
    const Case cases[] = {
        // A bit operator with a constant operand: the constant as RK 250 + k.
        {"local x; return x & 0xFF", "LOADNIL 0 0 0\nBAND 1 0 250\nRETURN 1 2 0\nRETURN 0 1 0\n"},
        // ^ is opcode 20, >> opcode 19, << 18, | 17.
        {"local a, b; return a ^ b, a >> b", "LOADNIL 0 1 0\nPOW 2 0 1\nSHR 3 0 1\nRETURN 2 3 0\nRETURN 0 1 0\n"},
        {"local a; a = a | 1 << 2", "LOADNIL 0 0 0\nBOR 1 0 250\nSHL 0 1 251\nRETURN 0 1 0\n"},
        {"x = a & b | c",
         "GETGLOBAL 0 1\nGETGLOBAL 1 2\nBAND 0 0 1\nGETGLOBAL 1 3\nBOR 0 0 1\nSETGLOBAL 0 0\nRETURN 0 1 0\n"},
        // ~= is EQ with A = 0 and a jump; > swaps the operands of LT.
        {"local a, b; return a ~= b",
         "LOADNIL 0 1 0\nEQ 0 0 1\nJMP 0 1\nLOADBOOL 2 0 1\nLOADBOOL 2 1 0\nRETURN 2 2 0\nRETURN 0 1 0\n"},
        {"local a, b; return a > b",
         "LOADNIL 0 1 0\nLT 1 1 0\nJMP 0 1\nLOADBOOL 2 0 1\nLOADBOOL 2 1 0\nRETURN 2 2 0\nRETURN 0 1 0\n"},
        // -5 is a constant of its own; -(x) is UNM.
        {"return -5, -(x)", "LOADK 0 1\nGETGLOBAL 1 2\nUNM 1 1 0\nRETURN 0 3 0\nRETURN 0 1 0\n"},
        // A chain of .. is one CONCAT over consecutive registers.
        {"local a, b, c; return a .. b .. c",
         "LOADNIL 0 2 0\nMOVE 3 0 0\nMOVE 4 1 0\nMOVE 5 2 0\nCONCAT 3 3 5\nRETURN 3 2 0\nRETURN 0 1 0\n"},
        // Size hints: the first presizes the hash part (C), the second the array (B).
        {"local t = {&16}", "NEWTABLE 0 0 5\nRETURN 0 1 0\n"},
        {"local t = {&0 &10 1, 2}", "NEWTABLE 0 13 0\nLOADK 1 0\nLOADK 2 1\nSETLIST 0 1\nRETURN 0 1 0\n"},
        {"local t = {&3 &70000}", "NEWTABLE 0 117 2\nRETURN 0 1 0\n"},
        {"local t = {x = 1, [2] = 3, 4}",
         "NEWTABLE 0 1 2\nSETTABLE 0 250 251\nSETTABLE 0 252 253\nLOADK 1 4\nSETLIST 0 0\nRETURN 0 1 0\n"},
        {"local t = {twice(1, 2)}",
         "NEWTABLE 0 1 0\nGETGLOBAL 1 0\nLOADK 2 1\nLOADK 3 2\nCALL 1 3 0\nSETLISTO 0 0\nRETURN 0 1 0\n"},
        // A wide literal as the argument of a call without parentheses.
        {"f(L\"hi\")", "GETGLOBAL 0 0\nLOADK 1 1\nCALL 0 2 1\nRETURN 0 1 0\n"},
        // Successive nil assignments merge into one LOADNIL.
        {"local a, b, c, d; a = nil; b = nil", "LOADNIL 0 3 0\nRETURN 0 1 0\n"},
        {"return f(1)", "GETGLOBAL 0 0\nLOADK 1 1\nTAILCALL 0 2 0\nRETURN 0 0 0\nRETURN 0 1 0\n"},
        {"local s; return s:len()", "LOADNIL 0 0 0\nSELF 1 0 250\nTAILCALL 1 2 0\nRETURN 1 0 0\nRETURN 0 1 0\n"},
        // The while condition is moved behind the body; continue jumps to it.
        {"while a do if b then continue end c() end",
         "JMP 0 6\nGETGLOBAL 0 1\nTEST 0 0 0\nJMP 0 1\nJMP 0 2\nGETGLOBAL 0 2\nCALL 0 1 1\n"
         "GETGLOBAL 0 0\nTEST 0 0 1\nJMP 0 -9\nRETURN 0 1 0\n"},
        // continue closes the captured body local before it jumps to FORLOOP,
        // past the CLOSE that ends the body.
        {"for i = 1, 2 do local x; f(function() return x end); continue end",
         "LOADK 0 0\nLOADK 1 1\nLOADK 2 0\nSUB 0 0 2\nJMP 0 8\nLOADNIL 3 3 0\nGETGLOBAL 4 2\nCLOSURE 5 0\n"
         "MOVE 0 3 0\nCALL 4 2 1\nCLOSE 3 0 0\nJMP 0 1\nCLOSE 3 0 0\nFORLOOP 0 -9\nRETURN 0 1 0\n"},
        // repeat: continue goes to the until condition.
        {"repeat local x = 1; f(function() return x end) continue until g()",
         "LOADK 0 0\nGETGLOBAL 1 1\nCLOSURE 2 0\nMOVE 0 0 0\nCALL 1 2 1\nCLOSE 0 0 0\nJMP 0 1\nCLOSE 0 0 0\n"
         "GETGLOBAL 0 2\nCALL 0 1 2\nTEST 0 0 0\nJMP 0 -12\nRETURN 0 1 0\n"},
        // Generic for: continue goes to TFORLOOP.
        {"for k, v in t do continue end",
         "GETGLOBAL 0 0\nLOADNIL 1 3 0\nTFORPREP 0 1\nJMP 0 0\nTFORLOOP 0 0 1\nJMP 0 -3\nRETURN 0 1 0\n"},
        // break 2 jumps behind the outer FORLOOP.
        {"for i = 1, 2 do for j = 1, 2 do break 2 end end",
         "LOADK 0 0\nLOADK 1 1\nLOADK 2 0\nSUB 0 0 2\nJMP 0 7\nLOADK 3 0\nLOADK 4 1\nLOADK 5 0\nSUB 3 3 5\n"
         "JMP 0 1\nJMP 0 2\nFORLOOP 3 -2\nFORLOOP 0 -8\nRETURN 0 1 0\n"},
        // continue 2 from an inner loop whose body captured a local closes it
        // (CLOSE of the outer body's level) before jumping to the outer FORLOOP.
        {"for i = 1, 2 do for j = 1, 2 do local y; f(function() return y end) continue 2 end end",
         "LOADK 0 0\nLOADK 1 1\nLOADK 2 0\nSUB 0 0 2\nJMP 0 14\nLOADK 3 0\nLOADK 4 1\nLOADK 5 0\nSUB 3 3 5\n"
         "JMP 0 8\nLOADNIL 6 6 0\nGETGLOBAL 7 2\nCLOSURE 8 0\nMOVE 0 6 0\nCALL 7 2 1\nCLOSE 3 0 0\nJMP 0 2\n"
         "CLOSE 6 0 0\nFORLOOP 3 -9\nFORLOOP 0 -15\nRETURN 0 1 0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Listing(L, c.source), c.expected) << c.source;
}

TEST_F(CodeTest, WideLiteralIsAWideConstant)
{
    ASSERT_EQ(Load(L, "f(L\"h\\x263A\") local s = \"h\""), 0);
    const Proto* p = TopProto(L);
    ASSERT_EQ(p->sizek, 3);
    EXPECT_EQ(Describe(&p->k[1]), "L\"h\\x{263a}\"");
    EXPECT_EQ(Describe(&p->k[2]), "\"h\"");  // the narrow text is a constant of its own
}

TEST_F(CodeTest, MainFunctionShape)
{
    ASSERT_EQ(Load(L, "local a = 1\nreturn a", "=chunk"), 0);
    const Proto* p = TopProto(L);
    EXPECT_EQ(p->numparams, 0);
    EXPECT_EQ(p->is_vararg, 0);
    EXPECT_EQ(p->nups, 0);
    EXPECT_GE(p->maxstacksize, 2);
    EXPECT_STREQ(getstr(p->source), "=chunk");
    ASSERT_EQ(p->sizelineinfo, p->sizecode);
    EXPECT_EQ(p->lineinfo[0], 1);
    EXPECT_EQ(p->lineinfo[1], 2);
    ASSERT_EQ(p->sizelocvars, 1);
    EXPECT_STREQ(getstr(p->locvars[0].varname), "a");
}

TEST_F(CodeTest, NestedFunctionShape)
{
    ASSERT_EQ(Load(L, "local u\nfunction f(a, b, ...)\n  return u, a\nend"), 0);
    const Proto* p = TopProto(L)->p[0];
    EXPECT_EQ(p->numparams, 2);
    EXPECT_EQ(p->is_vararg, 1);
    EXPECT_EQ(p->lineDefined, 2);
    ASSERT_EQ(p->nups, 1);
    EXPECT_STREQ(getstr(p->upvalues[0]), "u");
    ASSERT_EQ(p->sizelocvars, 3);
    EXPECT_STREQ(getstr(p->locvars[2].varname), "arg");  // the extra arguments' table
}

// Constants past the 262nd cannot be RK operands: they are loaded first.
TEST_F(CodeTest, ConstantsBeyondRKRangeGoThroughRegisters)
{
    std::string src = "local x\n";
    for (int i = 0; i < 262; i++) src += "x = " + std::to_string(i) + " + 0.5\n";
    src += "return x & 1000";
    ASSERT_EQ(Load(L, src), 0);
    const Proto* p = TopProto(L);
    // The last constants: 1000 is constant 263 (0.5 is constant 1).
    Instruction band = p->code[p->sizecode - 3];
    ASSERT_EQ(GET_OPCODE(band), OP_BAND);
    Instruction load = p->code[p->sizecode - 4];
    ASSERT_EQ(GET_OPCODE(load), OP_LOADK);
    EXPECT_EQ(GETARG_Bx(load), 263);
    EXPECT_EQ(GETARG_C(band), GETARG_A(load));
    L->top--;
    EXPECT_EQ(Eval(src), "256");  // 261.5 truncates to 261 (0x105); 0x105 & 1000 (0x3E8) is 0x100
}

TEST_F(CodeTest, GeneratorLimits)
{
    // 260 arguments need more than 249 registers.
    std::string args = "f(";
    for (int i = 0; i < 260; i++) args += (i > 0 ? ",x" : "x");
    args += ")";
    EXPECT_EQ(Eval(args), "error: t:1: function or expression too complex near `x'");

    // A loop body of more than 131071 instructions.
    std::string body = "while x do\n";
    for (int i = 0; i < 70000; i++) body += "a=1 ";
    body += "\nend";
    EXPECT_EQ(Eval(body), "error: t:3: control structure too long near `end'");

    // 262144 distinct constants.
    std::string many = "return {";
    for (int i = 0; i < 262144; i++) many += std::to_string(i) + ",";
    many += "}";
    std::string r = Eval(many);
    EXPECT_NE(r.find("constant table overflow"), std::string::npos) << r.substr(0, 200);
}

} // namespace
