// The parser: syntax errors and their messages, the limits, operator
// priorities and associativity, and the extended statements.
#include <gtest/gtest.h>

#include <string>

#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

// Holds helpers for the parser tests. SyntaxError compiles a chunk without running it. Repeat
// builds the deeply nested or very long sources for the limit tests.
class ParserTest : public LuaRunTest {
protected:
    // The message of a chunk that must not compile.
    std::string SyntaxError(const std::string& text)
    {
        // The stack top is saved so that whatever Load pushes, a function or a message, is dropped
        // again. Without this, each case would leave a value behind.
        StkId top = L->top;
        int status = Load(L, text);
        std::string msg = status == 0 ? "compiled" : std::string(svalue(L->top - 1));
        // A failure that is not a syntax error, such as a memory error, gets its status prefixed,
        // so it can never equal an expected syntax message.
        if (status != 0 && status != LUA_ERRSYNTAX) msg = "status " + std::to_string(status) + ": " + msg;
        L->top = top;
        return msg;
    }

    static std::string Repeat(const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; i++) out += s;
        return out;
    }
};

TEST_F(ParserTest, SyntaxErrors)
{
    // Each expected message names the chunk "t", then the line where the error was found and the
    // token it was found near. Unclosed blocks reported on a later line also name the opening
    // line.
    const Case cases[] = {
        {"x = ", "t:1: unexpected symbol near `<eof>'"},
        {"1 = 2", "t:1: unexpected symbol near `1'"},
        {"(x) = 1", "t:1: syntax error near `='"},
        {"a, f() = 1", "t:1: syntax error near `='"},
        {"x = {1 2}", "t:1: `}' expected near `2'"},
        {"if x then", "t:1: `end' expected near `<eof>'"},
        {"if x then\n\ny = 1", "t:3: `end' expected (to close `if' at line 1) near `<eof>'"},
        {"if a then elseif b then else else end", "t:1: `end' expected near `else'"},
        {"return 1 x = 2", "t:1: <eof> expected near `x'"},
        {"local function", "t:1: <name> expected near `<eof>'"},
        {"local continue = 1", "t:1: <name> expected near `continue'"},
        {"function f(a, 1) end", "t:1: <name> or `...' expected near `1'"},
        {"for i do end", "t:1: `=' or `in' expected near `do'"},
        {"a = b\n(f)()", "t:2: ambiguous syntax (function call x new statement) near `('"},
        {"a.b:c = 1", "t:1: function arguments expected near `='"},
        // There is no vararg expression: extra arguments arrive in the table arg.
        {"x = function(...) return ... end", "t:1: unexpected symbol near `...'"},
        // A wide literal after a complete expression starts a new statement.
        {"x = L\"a\" L\"b\"", "t:1: unexpected symbol near `*wstring'"},
        // The bit operators are binary only.
        {"x = 1 & & 2", "t:1: unexpected symbol near `&'"},
        {"x = 3 >> ", "t:1: unexpected symbol near `<eof>'"},
        // Table size hints.
        {"local t = { & }", "t:1: size expected following & (line 1) near `}'"},
        {"local t = {&1 & x}", "t:1: size expected following & (line 1) near `x'"},
        {"local t = {&-1}", "t:1: size expected following & (line 1) near `-'"},
        {"local t = {\n&\n}", "t:3: size expected following & (line 3) near `}'"},
        // break and continue with a loop count.
        {"break", "t:1: no loop to break near `<eof>'"},
        {"continue", "t:1: no loop to continue near `<eof>'"},
        {"do break end", "t:1: no loop to break near `end'"},
        {"while 1 do break 0 end", "t:1: loop block number out of range near `0'"},
        {"while 1 do break 101 end", "t:1: loop block number out of range near `101'"},
        {"while 1 do continue 0x65 end", "t:1: loop block number out of range near `0x65'"},
        {"while 1 do break 1.5 end", "t:1: loop block number must be integer near `1.5'"},
        {"while 1 do continue 2.5 end", "t:1: loop block number must be integer near `2.5'"},
        {"while 1 do break 2 end", "t:1: no loop to break near `end'"},
        {"while 1 do continue 2 end", "t:1: no loop to continue near `end'"},
        {"for i = 1, 2 do do break 2 end end", "t:1: no loop to break near `end'"},
        {"for i = 1, 2 do repeat while 1 do break 100 end until 1 end", "t:1: no loop to break near `end'"},
        {"while true do local function f() continue end end", "t:1: no loop to continue near `end'"},
        // Nothing may follow break, continue or return in their block.
        {"for i=1,2 do continue x = 1 end", "t:1: `end' expected near `x'"},
        {"for i=1,2 do\ncontinue\nx = 1 end", "t:3: `end' expected (to close `for' at line 1) near `x'"},
        {"while 1 do break; x = 1 end", "t:1: `end' expected near `x'"},
        {"repeat break 1 x() until 1", "t:1: `until' expected near `x'"},
    };
    // Every case runs in the same state, which relies on SyntaxError restoring the top each time.
    for (const Case& c : cases) EXPECT_EQ(SyntaxError(c.source), c.expected) << c.source;
}

TEST_F(ParserTest, ExtendedStatementsCompile)
{
    // These are the forms the errors above reject in other places: loop counts inside the right
    // number of loops, and table size hints with their number. Another listed form is a wide
    // literal as a call argument or concatenated with a number.
    const char* ok[] = {
        "while 1 do break end",
        "while 1 do break; end",
        "while 1 do continue; end",
        "for i = 1, 2 do for j = 1, 2 do break 2 end end",
        "for i = 1, 2 do for j = 1, 2 do continue 2 end end",
        "repeat continue until true",
        "for i = 1, 2 do repeat while 1 do break 3 end until 1 end",
        "local t = {&16}",
        "local t = {&0 &10 1, 2, 3}",
        "local t = {&1e300 &1e300}",
        "local t = {&0xFFFFFFFF; x = 1}",
        "f L\"wide\"",
        "f(L\"a\", L\"b\")",
        "local s = L\"x\" .. 1",
    };
    for (const char* src : ok) EXPECT_EQ(SyntaxError(src), "compiled") << src;
}

TEST_F(ParserTest, Limits)
{
    // a0 through a200 are 201 locals, one over the limit of 200. The error comes at end of input,
    // after the whole list is read.
    std::string locals = "local a0";
    for (int i = 1; i <= 200; i++) locals += ", a" + std::to_string(i);
    EXPECT_EQ(SyntaxError(locals), "t:1: too many local variables (limit=200) near `<eof>'");

    // p0 through p100 are 101 parameters, one over the limit of 100.
    std::string params = "function f(p0";
    for (int i = 1; i <= 100; i++) params += ", p" + std::to_string(i);
    params += ") end";
    EXPECT_EQ(SyntaxError(params), "t:1: too many parameters (limit=100) near `)'");

    std::string upvals;
    for (int i = 0; i < 33; i++) upvals += "local u" + std::to_string(i) + "\n";
    upvals += "function f() return u0";
    for (int i = 1; i < 33; i++) upvals += " + u" + std::to_string(i);
    upvals += " end";
    EXPECT_EQ(SyntaxError(upvals), "t:34: too many upvalues (limit=32) near `end'");

    std::string cond = "while a0";
    // 60 operands joined by "and" make the condition too complex to compile. The error is reported
    // at "do".
    for (int i = 1; i < 60; i++) cond += " and a" + std::to_string(i);
    cond += " do end";
    EXPECT_EQ(SyntaxError(cond), "t:1: `while' condition too complex near `do'");

    // Nesting of expressions and blocks together.
    EXPECT_EQ(SyntaxError("x = " + Repeat("(", 300) + "1" + Repeat(")", 300)),
              "t:1: too many syntax levels near `('");
    // Unclosed "do" blocks, parentheses, unary minus, table constructors and ".." chains all count
    // toward the same nesting limit.
    EXPECT_EQ(SyntaxError(Repeat("do ", 300)), "t:1: too many syntax levels near `do'");
    EXPECT_EQ(SyntaxError("x = " + Repeat("- ", 300) + "1"), "t:1: too many syntax levels near `-'");
    EXPECT_EQ(SyntaxError("x = " + Repeat("{", 300)), "t:1: too many syntax levels near `{'");
    EXPECT_EQ(SyntaxError("x = 1" + Repeat(" .. 1", 300)), "t:1: too many syntax levels near `1'");
    // A long list of assignment targets counts as nesting too; it must not
    // exhaust the native stack.
    EXPECT_EQ(SyntaxError("a" + Repeat(", a", 100000) + " = 1"), "t:1: too many syntax levels near `a'");
    // 151 targets compile while 100001 do not, so the target list is limited by depth rather than
    // by native stack space.
    EXPECT_EQ(SyntaxError("a" + Repeat(", a", 150) + " = 1"), "compiled");
    // Just under the limit compiles.
    EXPECT_EQ(SyntaxError("x = " + Repeat("(", 150) + "1" + Repeat(")", 150)), "compiled");
}

TEST_F(ParserTest, OperatorPrioritiesAndAssociativity)
{
    // Each expected value is worked out in the row's own comment. For example, 256 >> 2 << 1 is 64
    // << 1, 128, because the bit operators group to the left.
    const Case cases[] = {
        // The bit operators share one level, above * and /, left-associative.
        {"return 6 & 3 | 8", "10"},          // (6 & 3) | 8
        {"return 8 | 6 & 3", "2"},           // (8 | 6) & 3
        {"return 1 | 1 << 4", "16"},         // (1 | 1) << 4
        {"return 256 >> 2 << 1", "128"},     // (256 >> 2) << 1
        {"return 1 + 6 & 3", "3"},           // 1 + (6 & 3)
        {"return 2 * 6 & 3", "4"},           // 2 * (6 & 3)
        {"return 12 / 6 | 2", "2"},          // 12 / (6 | 2)
        // ^ binds tighter than the bit operators and is right-associative.
        {"return 6 & 5 ^ 3", "6"},           // 6 & (5 ^ 3)
        {"return 1 ^ 2 ^ 3", "0"},           // 1 ^ (2 ^ 3) = 1 ^ 1
        // Exclusive or cannot tell the grouping apart; __pow shows it: 10 - (3 - 2), not (10 - 3) - 2.
        {"__pow = function(a, b) return a - b end return '10' ^ '3' ^ '2'", "9"},
        {"return 2 * 3 ^ 1", "4"},           // 2 * (3 ^ 1)
        // Unary minus binds like the bit operators' left side.
        {"return -1 & 255", "255"},          // (-1) & 255
        {"return -2 ^ 1", "-3"},             // -(2 ^ 1), and 2 ^ 1 is an exclusive or
        {"return - 2 .. 'x'", "\"-2x\""},
        {"return not nil == true", "true"},  // (not nil) == true
        // .. is right-associative and below the arithmetic and bit operators.
        {"return 1 << 1 .. 's'", "\"2s\""},
        {"return 1 + 1 .. 1 + 1", "\"22\""},
        {"return 'a' .. 'b' .. 'c'", "\"abc\""},
        // Comparisons, then and, then or.
        {"return 1 < 2 == true", "true"},
        {"return 1 == 1 and 2 or 3", "2"},
        {"return nil and 1 or 2", "2"},
        {"return 1 or error and 2", "1"},
        {"return 3 & 1 == 1", "true"},       // (3 & 1) == 1
    };
    // Eval returns the values as text, so numbers compare as digits and strings appear in quotes.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;
}

TEST_F(ParserTest, MultipleAssignmentEvaluatesBeforeAssigning)
{
    // Both right-hand values are evaluated, and a[i] uses i before the assignment changes it. So
    // a[1] gets 20 and i becomes 2.
    EXPECT_EQ(Eval("local a = {} local i = 1; i, a[i] = i + 1, 20; return i, a[1], a[2]"), "2, 20, nil");
    EXPECT_EQ(Eval("local t = {1, 2, 3}; local j = 1; t[j], j = 9, 2; return t[1], j"), "9, 2");
    EXPECT_EQ(Eval("local a, b = 1, 2; a, b = b, a; return a, b"), "2, 1");
    // The call's results fill the list, and the local with no value left gets nil.
    EXPECT_EQ(Eval("local a, b, c = twice(1); return a, b, c"), "1, 1, nil");
    EXPECT_EQ(Eval("local a, b = 1, 2, 3, 4; return a, b"), "1, 2");
    // The lone value goes to a, and b.c then needs the global b, which is nil, so the chunk fails
    // at run time.
    EXPECT_EQ(Eval("a, b.c = 1"), "error: t:1: attempt to index global `b' (a nil value)");
}

TEST_F(ParserTest, UnicodeSourceCompilesLikeBytes)
{
    // The source starts with U+FEFF and is passed as raw UTF-16 code units in host byte order, two
    // bytes each.
    std::u16string text = u"\xFEFFlocal t = {&4 &4 L\"\x263A\" .. 1}\nreturn t[1], 6 & 3";
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    // The wide literal joined with 1 gives a wide string with "1" appended, and 6 & 3 gives 2.
    EXPECT_EQ(Eval(bytes), "L\"\\x{263a}1\", 2");
}

} // namespace
