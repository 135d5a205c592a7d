// The string library's byte functions and escape expansion, driven by
// scripts: each case is a chunk and the values it returns (or its error).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "tests/lua/lua_api_support.h"

namespace {

using Case = luatest::ScriptCase;

// A state with the base, string and table libraries; each test runs chunks through RunCases and
// compares their results, described with strings quoted and values joined with ", ", against the
// expected line.
class StringLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_open();
        luaopen_base(L);
        luaopen_string(L);
        luaopen_table(L);
        // Empties the stack so each test starts with nothing left over from the openers.
        lua_settop(L, 0);
    }
    void TearDown() override { lua_close(L); }

    void RunCases(const std::vector<Case>& cases)
    {
        // Streaming the chunk's code names the failing case in the message.
        for (const Case& c : cases)
            EXPECT_EQ(luatest::RunChunkText(L, c.code), c.expected) << c.code;
    }

    lua_State* L = nullptr;
};

TEST_F(StringLibTest, StringTableIsTheMetatableOfStrings)
{
    RunCases({
        {"return getmetatable('') == string, ('abc'):upper()", R"~(true, "ABC")~"},
    });
    // The registry keeps the metatables the base library saw.
    lua_pushstring(L, "_number");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushtypemetatable(L, LUA_TNUMBER);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pushstring(L, "_string");
    // By contrast the "_string" entry is a table, yet not the string library that is now the
    // metatable of strings: it holds what the base library saw when it was opened first.
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "string");
    EXPECT_TRUE(lua_istable(L, -2));
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
}

TEST_F(StringLibTest, ByteFunctions)
{
    // Numbers pass as their text ("12" has length 2). In sub, negative indices count from the end,
    // 0 counts as 1, bounds are clamped to the text, and a start past the end gives "". Bytes 201
    // and 233 pass lower and upper unchanged; rep with a count of 0 or less gives ""; byte reads
    // bytes unsigned (255) and gives nil past the end; char refuses values outside 0 to 255.
    RunCases({
        {"return string.len('abc'), string.len(''), string.len(12)", "3, 0, 2"},
        {"return string.sub('hello', 2, -2), string.sub('hello', -3), string.sub('hello', 0), string.sub('hello', 4, "
         "2)",
         R"~("ell", "llo", "hello", "")~"},
        {"return string.sub('hello', -100, 100), string.sub('hello', 9)", R"~("hello", "")~"},
        {"return string.lower('AbC\\201'), string.upper('aBc\\233')", "\"abc\xC9\", \"ABC\xE9\""},
        {"return string.rep('ab', 3), string.rep('x', 0), string.rep('x', -1)", R"~("ababab", "", "")~"},
        {"return string.byte('A'), string.byte('abc', -1), string.byte('abc', 4), string.byte('\\255')",
         "65, 99, nil, 255"},
        {"return string.char(104, 105), string.char()", R"~("hi", "")~"},
        {"return pcall(string.char, 256)", R"~(false, "bad argument #1 to `?' (invalid value)")~"},
        {"return pcall(string.char, -1)", R"~(false, "bad argument #1 to `?' (invalid value)")~"},
    });
}

TEST_F(StringLibTest, WideStringsAreRejectedWhereBytesAreNeeded)
{
    // Wide strings, written L"...", are their own type: each of these functions, lualex included,
    // checks for a narrow string and names the rejected type "wstring".
    RunCases({
        {"return pcall(string.len, L\"ab\")", R"~(false, "bad argument #1 to `?' (string expected, got wstring)")~"},
        {"return pcall(string.sub, L\"ab\", 1)", R"~(false, "bad argument #1 to `?' (string expected, got wstring)")~"},
        {"return pcall(string.rep, L\"ab\", 2)", R"~(false, "bad argument #1 to `?' (string expected, got wstring)")~"},
        {"return pcall(string.upper, L\"ab\")", R"~(false, "bad argument #1 to `?' (string expected, got wstring)")~"},
        {"return pcall(string.lualex, L\"ab\", 0)",
         R"~(false, "bad argument #1 to `?' (string expected, got wstring)")~"},
    });
}

TEST_F(StringLibTest, FormatClassicConversions)
{
    // Numbers meet the integer conversions as 32-bit values: -1 prints as ffffffff, 4294967301
    // under %u as 5, and 1e20 under %d as -2147483648, while %i of -3.9 truncates to -3. %q
    // escapes a newline as backslash-newline and a zero byte as \000. A three-digit width, a long
    // run of flags, the positional $ form, an unknown letter and a lone % each raise their own
    // message.
    RunCases({
        {"return string.format('%5.2f|%d|%x|%X|%o|%s|%%', 3.14159, 42, 255, 255, 8, 'hi')",
         R"~(" 3.14|42|ff|FF|10|hi|%")~"},
        {"return string.format('%-4d|%+d|%05d|%i', 7, 7, 7, -3.9)", R"~("7   |+7|00007|-3")~"},
        {"return string.format('%x', -1), string.format('%u', 4294967296 + 5), string.format('%d', 1e20)",
         R"~("ffffffff", "5", "-2147483648")~"},
        {"return string.format('%g %e', 0.1, 1)", R"~("0.1 1.000000e+00")~"},
        {"return string.format('%q', 'a\\nb\\0\\\"')", "\"\"a\\\nb\\000\\\"\"\""},
        {"return string.len(string.format('%c', 0)), string.format('%c%c', 104, 105)", R"~(1, "hi")~"},
        {"return string.len(string.format('%s', string.rep('x', 150))), string.format('%.3s', 'abcdef')",
         R"~(150, "abc")~"},
        {"return pcall(string.format, '%123d', 1)", R"~(false, "invalid format (width or precision too long)")~"},
        {"return pcall(string.format, '%-+ #0-+ #0-+ #0-+ #0d', 1)", R"~(false, "invalid format (too long)")~"},
        {"return pcall(string.format, '%1$d', 1)", "false, \"obsolete option (d$) to `format'\""},
        {"return pcall(string.format, '%y', 1)", "false, \"invalid option to `format'\""},
        {"return pcall(string.format, '%', 1)", "false, \"invalid option to `format'\""},
        {"return pcall(string.format, '%d', 'x')",
         R"~(false, "bad argument #2 to `?' (number expected, got string)")~"},
        {"return pcall(string.format, '%s', L\"w\")",
         R"~(false, "bad argument #2 to `?' (string expected, got wstring)")~"},
    });
}

TEST_F(StringLibTest, FormatAddedConversions)
{
    // %B prints booleans and takes nil as false; a precision does not shorten it, so '%5.1B' still
    // gives "false". %Q writes C-style escapes, \x00 for a zero byte, and for wide strings an L
    // prefix with four hex digits per unit (233 as \x00e9). %b plus a letter writes little-endian
    // binary: w takes 2 bytes (258 gives 2, 1), d takes 4 (-2 gives 254 ... 255), f and F a float
    // and a double, b one byte (513 gives 1). %bz, or %b with no letter, writes nothing.
    RunCases({
        {"return string.format('%B%B', true, nil), string.format('%5.1B', false)", R"~("truefalse", "false")~"},
        {"return pcall(string.format, '%B', 1)", R"~(false, "bad argument #2 to `?' (boolean expected, got number)")~"},
        {"return string.format('%Q', 'a\\nb') == '\"a\\\\nb\"', string.format('%Q', '\\0') == '\"\\\\x00\"'",
         "true, true"},
        {"return string.format('%Q', L\"\\x263A\") == 'L\"\\\\x263a\"', string.format('%Q', L\"a\\233\\1\")",
         "true, \"L\"a\\x00e9\\x0001\"\""},
        {"return string.format('%Q', 12), string.format('%Q', '\\a\\t\\r\\\\')", "\"\"12\"\", \"\"\\a\\t\\r\\\\\"\""},
        {"local s = string.format('%bw', 258) return string.len(s), string.byte(s, 1), string.byte(s, 2)", "2, 2, 1"},
        {"local s = string.format('%bd', -2) return string.len(s), string.byte(s, 1), string.byte(s, 4)",
         "4, 254, 255"},
        {"local s = string.format('%bF', 1) return string.len(s), string.byte(s, 7), string.byte(s, 8)", "8, 240, 63"},
        {"local s = string.format('%bf%bb', 1, 513) return string.len(s), string.byte(s, 3), string.byte(s, 4), "
         "string.byte(s, 5)",
         "5, 128, 63, 1"},
        {"return string.format('%bz', 1), string.format('ab%b'), string.format('x%-3b')", R"~("", "ab", "x")~"},
    });
}

TEST_F(StringLibTest, FindAndPatterns)
{
    // In 'abc', an init of -1 starts at "c" so "b" is not found, and an empty pattern from init 10
    // matches at 4 with end 3, the start being clamped to length + 1. The plain flag makes '.'
    // literal. 33 empty captures exceed the capture limit; 150 optional a's still match, while
    // 300, or 400000 'a*' in gsub, stop with "pattern too complex".
    RunCases({
        {"return string.find('hello world', 'o w')", "5, 7"},
        {"return string.find('hello', 'l+')", "3, 4"},
        {"return string.find('hello', '(h)(e)')", R"~(1, 2, "h", "e")~"},
        {"return string.find('a.b', '.', 1, true), string.find('a.b', '%.')", "2, 2, 2"},
        {"return string.find('abc', 'b', -1), string.find('abc', '', 10)", "nil, 4, 3"},
        {"return string.find('THE (quick) fox', '%((%a+)%)')", R"~(5, 11, "quick")~"},
        {"return string.find('  x', '^%s*()')", "1, 2, 3"},
        {"return string.find('f(a(b)c)', '%b()')", "2, 8"},
        {"return string.find('THE end', '%f[%a]%a+', 2)", "5, 7"},
        {"return string.find('x=10', '^(%w)=(%d-)$')", R"~(1, 4, "x", "10")~"},
        {"return string.find('aXb', '[%u]'), string.find('a-b', '[a-]', 2), string.find('abc', '[^ab]')", "2, 2, 3, 3"},
        {"return string.find('abab', '(ab)%1')", R"~(1, 4, "ab")~"},
        {"return pcall(string.find, 'a', '%')", "false, \"malformed pattern (ends with `%')\""},
        {"return pcall(string.find, 'a', '[a')", "false, \"malformed pattern (missing `]')\""},
        {"return pcall(string.find, 'a', '%b')", "false, \"unbalanced pattern\""},
        {"return pcall(string.find, 'a', '%f')", "false, \"missing `[' after `%f' in pattern\""},
        {"return pcall(string.find, 'a', '(a))')", "false, \"invalid pattern capture\""},
        {"return pcall(string.find, 'a', '(a')", "false, \"unfinished capture\""},
        {"return pcall(string.find, 'a', '%1')", "false, \"invalid capture index\""},
        {"return pcall(string.find, 'a', string.rep('()', 33))", "false, \"too many captures\""},
        // Patterns that nest the matcher too deeply fail instead of exhausting the native stack.
        {"return string.find(string.rep('a', 150), '^' .. string.rep('a?', 150) .. '$')", "1, 150"},
        {"return pcall(string.find, string.rep('a', 300), string.rep('a?', 300))", "false, \"pattern too complex\""},
        {"local s = string.rep('a', 400000) return pcall(string.gsub, s, string.rep('a*', 400000), '')",
         "false, \"pattern too complex\""},
    });
}

TEST_F(StringLibTest, GsubAndGfind)
{
    // An empty pattern matches before each byte and at the end, 4 times in 'abc'. A function
    // returning nothing removes the match, so the %w case leaves "". The fourth argument caps
    // replacements at 2. In a replacement %% is one percent sign, a lone % at the end vanishes,
    // and a number is used as its text. Tables and wide strings are refused, and a wide string
    // returned by the function fails without an argument number.
    RunCases({
        {"return string.gsub('hello world', 'o', '0')", R"~("hell0 w0rld", 2)~"},
        {"return string.gsub('abc', '(%w)', '%1%1')", R"~("aabbcc", 3)~"},
        {"return string.gsub('abc', '', '-')", R"~("-a-b-c-", 4)~"},
        {"return string.gsub('hello world', '(%w+)', '<%1>')", R"~("<hello> <world>", 2)~"},
        {"return string.gsub('abc', 'b', function(c) return string.upper(c) end)", R"~("aBc", 1)~"},
        {"return string.gsub('abc', '%w', function() end)", R"~("", 3)~"},
        {"return string.gsub('abc', '.', 'x', 2), string.gsub('hello', '^h', 'H')", R"~("xxc", "Hello", 1)~"},
        {"return string.gsub('a%b', '%%', '%%%%')", R"~("a%%b", 1)~"},
        {"return string.gsub('x', 'x', '%')", R"~("", 1)~"},
        {"return string.gsub('ab', 'a', 1)", R"~("1b", 1)~"},
        {"return pcall(string.gsub, 'abc', '(b)', '%2')", R"~(false, "invalid capture index")~"},
        {"return pcall(string.gsub, 'abc', 'b', {})",
         R"~(false, "bad argument #3 to `?' (string or function expected)")~"},
        {"return pcall(string.gsub, 'abc', 'b', L\"x\")",
         R"~(false, "bad argument #3 to `?' (string expected, got wstring)")~"},
        {"return pcall(string.gsub, 'abc', 'b', function() return L\"x\" end)",
         R"~(false, "string expected, got wstring")~"},
        {"local s = '' for w in string.gfind('one two  three', '%a+') do s = s .. '[' .. w .. ']' end return s",
         R"~("[one][two][three]")~"},
        {"local s = '' for k, v in string.gfind('a=1, b=2', '(%w+)=(%w+)') do s = s .. k .. v end return s",
         R"~("a1b2")~"},
        {"local n = 0 for w in string.gfind('abc', '') do n = n + 1 end return n", "4"},
    });
}

// Long subjects and long strings take other roads than short ones (class
// answers kept in tables, case maps through a table): byte for byte, both
// must answer as the C library does for a single character.
TEST_F(StringLibTest, LongSubjectsMatchAndMapAsSingleCharactersDo)
{
    // long is the 256 bytes three times over (768 bytes); alone(item) tests each byte by itself
    // against the anchored item, giving the set of bytes that single characters match.
    const std::string setup = "local all = '' for b = 0, 255 do all = all .. string.char(b) end"
                              " local long = string.rep(all, 3)"
                              " local function alone(item)"  // the bytes that match item one at a time
                              "  local kept = ''"
                              "  for b = 0, 255 do"
                              "   local c = string.char(b)"
                              "   if string.find(c, '^' .. item .. '$') then kept = kept .. c end"
                              "  end"
                              "  return kept"
                              " end ";
    // For each class an identity gsub must keep all 768 bytes, deleting matches must remove
    // exactly three copies of alone(item) (for '%d', 10 bytes each time, leaving 738), and the
    // matches gfind yields must equal alone(item) three times. The first class that differs is
    // returned, else 'same'. The second body checks upper and lower of long against the per-byte
    // results.
    const char* bodies[] = {
        "local items = {'%a', '%c', '%d', '%l', '%p', '%s', '%u', '%w', '%x', '%z',"
        " '%A', '%C', '%D', '%L', '%P', '%S', '%U', '%W', '%X', '%Z', '[%a_]', '[^%d%s]', '%%', '.'}"
        " for i = 1, table.getn(items) do"
        "  local found = string.gsub(long, items[i], function(c) return c end)"
        "  local dropped = string.gsub(long, items[i], '')"
        "  if string.len(found) ~= string.len(long) or string.len(dropped) + 3 * string.len(alone(items[i]))"
        "   ~= string.len(long) then return items[i] end"
        "  local only = '' for w in string.gfind(long, items[i]) do only = only .. w end"
        "  if only ~= string.rep(alone(items[i]), 3) then return items[i] end"
        " end return 'same'",
        "local up, low = '', ''"
        " for b = 0, 255 do up = up .. string.upper(string.char(b)) low = low .. string.lower(string.char(b)) end"
        " return string.upper(long) == string.rep(up, 3), string.lower(long) == string.rep(low, 3)",
    };
    for (const char* body : bodies) {
        std::string result = luatest::RunChunkText(L, setup + body);
        // The first body succeeds as "same", the second as "true, true"; a failing class shows up
        // in the message.
        EXPECT_TRUE(result == "\"same\"" || result == "true, true") << body << " gave " << result;
    }
}

// Replacement strings and patterns over a subject long enough for the class
// tables, checked against what a short subject gives.
TEST_F(StringLibTest, GsubReplacementsAnchorsAndBalances)
{
    // 50 repeats of 'ab12 cd345 ' give 100 matches with swapped captures. A function returning nil
    // removes the match; a position capture used as %1 gives "2"; 7.5 is used as text; %x, not a
    // digit, gives a plain x. With 'word ' 100 times (500 bytes), ^ replaces only the first word
    // and '%a+ $' only the last, leaving 495 bytes before "end". '%b()' needs a balanced pair, so
    // 'f(a(b)' loses only "(b)".
    RunCases({
        {"local s = string.rep('ab12 cd345 ', 50) local r, n = string.gsub(s, '(%a+)(%d+)', '%2-%1')"
         " return n, string.sub(r, 1, 20), r == string.rep('12-ab 345-cd ', 50)",
         R"~(100, "12-ab 345-cd 12-ab 3", true)~"},
        {"return string.gsub('ab12 cd345', '(%a+)(%d+)', function(w, d) return d .. w end)", R"~("12ab 345cd", 2)~"},
        {"return string.gsub('ab12', '(%a+)(%d+)', function(w, d) if w == 'x' then return w end end)", R"~("", 1)~"},
        {"return (string.gsub('abc', '()b', '%1')), string.gsub('abc', 'b', 7.5)", R"~("a2c", "a7.5c", 1)~"},
        {"return string.gsub('abc', '(b)', '[%%%1%x]')", R"~("a[%bx]c", 1)~"},
        {"local s = string.rep('word ', 100) local first = string.gsub(s, '^%a+', 'W')"
         " local last, n = string.gsub(s, '%a+ $', 'end')"
         " return first == 'W' .. string.sub(s, 5), last == string.sub(s, 1, 495) .. 'end', n,"
         " string.gsub('x1 y2', '%d$', '!')",
         R"~(true, true, 1, "x1 y!", 1)~"},
        {"local s = string.rep('(a(b)c)-', 40) local r, n = string.gsub(s, '%b()', '[]')"
         " return n, r == string.rep('[]-', 40), string.gsub('f(a(b)', '%b()', '')",
         R"~(40, true, "f(a", 1)~"},
        {"return string.gsub(string.rep('THE (quick) fox ', 30), '%f[%a]%a+', 'w') == string.rep('w (w) w ', 30)",
         "true"},
        {"return pcall(string.gsub, 'abc', '(b)', {b = 'x'})",
         R"~(false, "bad argument #3 to `?' (string or function expected)")~"},
    });
}

TEST_F(StringLibTest, DumpRoundTrips)
{
    // A dumped Lua function loads back and runs; a C function such as print cannot be dumped.
    RunCases({
        {"return loadstring(string.dump(function() return 6 * 7 end))()", "42"},
        {"return pcall(string.dump, print)", R"~(false, "unable to dump given function")~"},
        // Further arguments do not hide the function.
        {"return loadstring(string.dump(function() return 'x' end, 'extra'))()", R"~("x")~"},
    });
}

// Bytes of a string as hex, for the pack cases.
constexpr const char* kHex = "local function hex(s) local t = {} for i = 1, string.len(s) do "
                             "t[i] = string.format('%02x', string.byte(s, i)) end return table.concat(t, ' ') end ";

TEST_F(StringLibTest, PackLaysOutValues)
{
    // Traced: '>H' 1 is 00 01 and '<i' -2 is fe ff ff ff. z ends narrow text with one zero byte
    // and wz ends wide text with a 2-byte zero. p, P and a prefix the length in 1, 2 and 4
    // little-endian bytes. As a byte 300 becomes 2c, as h 65537 becomes 01 00, and 1e10 as i comes
    // out 00 00 00 80. A count repeats the code, and b0 still packs one value. '@n:pad ... @' pads
    // with the given byte or with zeros, and 'abc' under '@2' is kept whole.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"return hex(string.pack('>H', 1)), hex(string.pack('<i', -2))", R"~("00 01", "fe ff ff ff")~"},
        {"return hex(string.pack('wz', L\"hi\")), hex(string.pack('z', 'ab'))", R"~("68 00 69 00 00 00", "61 62 00")~"},
        {"return hex(string.pack('pPa', 'x', 'y', 'z'))", R"~("01 78 01 00 79 01 00 00 00 7a")~"},
        {"return hex(string.pack('>wA', L\"\\x0102\")), hex(string.pack('wp', L\"ab\"))",
         R"~("01 02", "02 61 00 62 00")~"},
        {"return hex(string.pack('c b h', -1, 300, 65537)), hex(string.pack('I', -1)), hex(string.pack('i', 1e10))",
         R"~("ff 2c 01 00", "ff ff ff ff", "00 00 00 80")~"},
        {"return hex(string.pack('f >d', 1, 1))", R"~("00 00 80 3f 3f f0 00 00 00 00 00 00")~"},
        {"return hex(string.pack('B2', true, false)), hex(string.pack('b3', 1, 2, 3)), hex(string.pack('b0', 9))",
         R"~("01 00", "01 02 03", "09")~"},
        {"return string.pack('@4:32 A @', 'ab') == 'ab  ', string.pack('@2 A @ @2 A @', 'x', 'y') == 'x\\0y\\0'",
         "true, true"},
        {"return string.pack('@2 A3 @', 'abc', 'd', 'e'), string.pack('@3: A @', 'a') == 'a\\0\\0'",
         R"~("abcde", true)~"},
        {"return pcall(string.pack, 'q')", R"~(false, "bad argument #1 to `?' (bad code `q')")~"},
        {"return pcall(string.pack, 'i99999999999', 1)", R"~(false, "invalid count")~"},
        {"return pcall(string.pack, 'B', 1)", R"~(false, "expected a boolean")~"},
        {"return pcall(string.pack, 'i')", R"~(false, "bad argument #2 to `?' (number expected, got no value)")~"},
        {"return pcall(string.pack, 'wz', 'narrow')",
         R"~(false, "bad argument #2 to `?' (wstring expected, got string)")~"},
        {"return pcall(string.pack, 'z', L\"wide\")",
         R"~(false, "bad argument #2 to `?' (string expected, got wstring)")~"},
    };
    // Each case runs with kHex prepended so hex is defined; the temporary text lives until
    // RunCases returns.
    for (const auto& [code, expected] : cases)
        RunCases({{(std::string(kHex) + code).c_str(), expected}});
}

TEST_F(StringLibTest, UnpackReadsValuesAndStopsAtTheEnd)
{
    // unpack returns the position after the data read, then the values. Traced: 'pPa' of x, yy,
    // zzz takes 2 + 4 + 7 = 13 bytes, so 14; the ten-code list takes 8+4+1+1+2+2+4+4+1+1 = 28
    // bytes, so 29. Reading stops where the data ends, so 'bbb' over two bytes gives two values. A
    // start of 0, below -len, -1e300 or NaN reads from 1; 2.9 truncates to 2; a start past the
    // end, a 'p' length longer than the data or 'A5' over 3 bytes give the start position alone.
    RunCases({
        {"return string.unpack(string.pack('wz', L\"hi\"), 'wz')", R"~(7, L"hi")~"},
        {"return string.unpack('\\1\\2', 'bbb')", "3, 1, 2"},
        {"return string.unpack(string.pack('pPa', 'x', 'yy', 'zzz'), 'pPa')", R"~(14, "x", "yy", "zzz")~"},
        {"return string.unpack(string.pack('d f c b h H i I B B', 1.5, 0.25, -1, 255, -2, 65535, -3, 4294967295, true, "
         "false), "
         "'d f c b h H i I B B')",
         "29, 1.5, 0.25, -1, 255, -2, 65535, -3, 4294967295, true, false"},
        {"return string.unpack(string.pack('>i >wa', 7, L\"ab\"), '>i >wa')", R"~(13, 7, L"ab")~"},
        {"return string.unpack('ab\\0cd', 'zz')", R"~(6, "ab", "cd")~"},
        {"return string.unpack('abc', 'z')", R"~(4, "abc")~"},  // no terminator: position len + 1
        {"return string.unpack('abc', 'zz')", R"~(4, "abc")~"},
        {"return string.unpack('\\1\\0\\0', 'wz')", R"~(3, L"\x{1}")~"},
        {"return string.unpack('xyz', 'A2', 0), string.unpack('xyz', 'A2', -5)", R"~(3, 3, "xy")~"},
        {"return string.unpack('xyz', 'b', 10)", "10"},
        // Starts far outside the 64-bit range read from 1, or nothing at all.
        {"return string.unpack('xyz', 'b', -1e300), string.unpack('xyz', 'b', 0/0)", "2, 2, 120"},
        {"return string.unpack('xyz', 'b', 1e300) > 1e18", "true"},
        {"return string.unpack('xyz', 'b', 2.9)", "3, 121"},
        {"return string.unpack('\\5ab', 'p')", "1"},  // the announced string is longer than the data
        {"return string.unpack('\\1\\2\\3', 'A5')", "1"},
        {"return pcall(string.unpack, 'a', '@')", R"~(false, "bad argument #1 to `?' (bad code `@')")~"},
        {"return pcall(string.unpack, 'a', 'bq')", R"~(false, "bad argument #1 to `?' (bad code `q')")~"},
        {"return pcall(string.unpack, 'a', 'A9999999999')", R"~(false, "invalid count")~"},
        {"return pcall(string.unpack, L\"a\", 'b')",
         R"~(false, "bad argument #1 to `?' (string expected, got wstring)")~"},
    });
}

TEST_F(StringLibTest, LualexExpandsEscapes)
{
    // After the C++ and Lua escapes each argument holds literal backslash sequences. In mode 0, \x
    // takes at most two hex digits ('\x41B' gives "AB"), a decimal escape takes up to three digits
    // and keeps the low byte (300 gives 44), \x with no digit gives a plain x, and an unknown
    // escape gives its character.
    RunCases({
        {"return string.lualex('a\\\\tb', 0) == 'a\\tb'", "true"},
        {"return string.lualex('\\\\x41B', 0), string.lualex('\\\\065x', 0)", R"~("AB", "Ax")~"},
        {"return string.lualex('\\\\xg', 0), string.lualex('\\\\q\\\\\\\\', 0)", R"~("xg", "q\")~"},
        {"return string.byte(string.lualex('\\\\300', 0)), string.lualex('\\\\a\\\\b\\\\f\\\\n\\\\r\\\\v', 0) == "
         "'\\a\\b\\f\\n\\r\\v'",
         "44, true"},
        // A trailing backslash becomes a zero byte and ends the text.
        {"local s = string.lualex('ab\\\\', 0) return string.len(s), string.byte(s, 3)", "3, 0"},
        {"return pcall(string.lualex, 'a')", R"~(false, "bad argument #2 to `?' (number expected, got no value)")~"},
    });
}

TEST_F(StringLibTest, LualexWideWritesUtf16LittleEndian)
{
    // Mode 1 writes each character as a little-endian 16-bit unit: 'a' as 97, 0, \x263A as 58, 38,
    // a newline as 10, 0. A lone backslash gives one zero unit, and byte 233, already decoded by
    // the Lua lexer, widens to 233, 0.
    RunCases({
        {"local s = string.lualex('a\\\\x263A\\\\n', 1) "
         "return string.len(s), string.byte(s, 1), string.byte(s, 2), string.byte(s, 3), string.byte(s, 4), "
         "string.byte(s, 5), string.byte(s, 6)",
         "6, 97, 0, 58, 38, 10, 0"},
        {"local s = string.lualex('\\\\', 1) return string.len(s), string.byte(s, 1), string.byte(s, 2)", "2, 0, 0"},
        {"local s = string.lualex('\\\\065\\233', 1) return string.byte(s, 1), string.byte(s, 2), string.byte(s, 3), "
         "string.byte(s, 4)",
         "65, 0, 233, 0"},
    });
}

}  // namespace
