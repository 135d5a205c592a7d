// The auxiliary layer: argument errors, string buffers (byte and wide),
// array sizes, references, loading script files from the virtual file
// system and running buffers with "_ALERT".
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "tests/lua/lua_api_support.h"

namespace {

class AuxLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_open();
        luaopen_base(L);
        // Clears whatever opening the library left on the stack, so every test can count stack
        // slots from an empty stack.
        lua_settop(L, 0);
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk; its results as text, or "error: " and the message.
    std::string Run(const std::string& code)
    {
        // Clearing first keeps leftovers from an earlier step out of the result text, and clearing
        // afterwards hands the next step an empty stack.
        lua_settop(L, 0);
        // A chunk name starting with '=' is used as written, so positions in messages read
        // "test:1:" rather than a quoted source.
        int status = luaL_loadbuffer(L, code.data(), code.size(), "=test");
        // The call runs only if loading succeeded; a load failure already left its message on the
        // stack, so both kinds of failure share the "error: " branch.
        if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
        std::string out = status == 0 ? luatest::StackText(L) : "error: " + luatest::StackText(L);
        lua_settop(L, 0);
        return out;
    }

    lua_State* L = nullptr;
};

// ---- Argument checks and errors -----------------------------------------------------------

int CheckNumber(lua_State* L)
{
    // luaL_checknumber also converts numeric text, so cnum('12') gives 12, while a table or a
    // missing argument raises the bad-argument error.
    lua_pushnumber(L, luaL_checknumber(L, 1));
    return 1;
}
int CheckString(lua_State* L)
{
    lua_pushstring(L, luaL_checkstring(L, 1));
    return 1;
}
int CheckAny(lua_State* L)
{
    // Only argument 2 is checked, so cany(1) fails with "#2" even though argument 1 is present.
    luaL_checkany(L, 2);
    return 0;
}
int CheckWide(lua_State* L)
{
    size_t n = 0;
    // Numbers are accepted and converted (cwide(3) gives L"3" with length 1), byte strings are
    // rejected, and n receives the length in wide units.
    const lua_WChar* w = luaL_checkwstring(L, 1, &n);
    lua_pushlwstring(L, w, n);
    lua_pushnumber(L, static_cast<lua_Number>(n));
    return 2;
}
// luaL_error prefixes the position of the Lua line that called raise; with a leading newline in
// the chunk, that position is "test:2:".
int RaiseError(lua_State* L) { luaL_error(L, "failed %d", 7); }
int CheckStack(lua_State* L)
{
    // Asks for far more slots than the stack can provide, so the check fails and appends its own
    // text: "stack overflow (too deep)".
    luaL_checkstack(L, 100000000, "too deep");
    return 0;
}

TEST_F(AuxLibTest, ArgumentChecksRaiseTheDocumentedMessages)
{
    lua_register(L, "cnum", CheckNumber);
    lua_register(L, "cstr", CheckString);
    lua_register(L, "cany", CheckAny);
    lua_register(L, "cwide", CheckWide);
    lua_register(L, "raise", RaiseError);
    lua_register(L, "cstack", CheckStack);
    struct Case {
        const char* code;
        const char* expected;
    };
    // In the t:f() cases the table is argument 1, so a bad self is reported as "calling `f' on bad
    // self", and cany's check of argument 2 is reported as "#1", because self is not counted.
    const Case cases[] = {
        {"return cnum('12')", "12"},
        {"return cnum({})", "error: \"test:1: bad argument #1 to `cnum' (number expected, got table)\""},
        {"return cnum()", "error: \"test:1: bad argument #1 to `cnum' (number expected, got no value)\""},
        {"return cstr(5)", "\"5\""},
        {R"(return cstr(L"ab"))", "error: \"test:1: bad argument #1 to `cstr' (string expected, got wstring)\""},
        {"return cany(1)", "error: \"test:1: bad argument #2 to `cany' (value expected)\""},
        {"return cwide(3)", "L\"3\", 1"},
        {R"(return cwide(L"xyz"))", "L\"xyz\", 3"},
        {"return cwide('ab')", "error: \"test:1: bad argument #1 to `cwide' (wstring expected, got string)\""},
        {"local t = {f = cnum} return t:f()", "error: \"test:1: calling `f' on bad self (number expected, got table)\""},
        {"local t = {f = cany} return t:f()", "error: \"test:1: bad argument #1 to `f' (value expected)\""},
        {"\nreturn raise()", "error: \"test:2: failed 7\""},
        {"return cstack()", "error: \"test:1: stack overflow (too deep)\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.code;
}

TEST_F(AuxLibTest, ArgumentErrorOutsideAnyFunctionNamesNoFunction)
{
    // With no Lua function active, the message names `?' and carries no position prefix.
    int status = lua_protect(L, [](lua_State* L1) { luaL_argerror(L1, 3, "odd"); });
    EXPECT_NE(status, 0);
    EXPECT_EQ(luatest::DescribeAt(L, -1), "\"bad argument #3 to `?' (odd)\"");
}

// ---- Buffers ----------------------------------------------------------------------------------

TEST_F(AuxLibTest, WideBufferFlushesAndJoinsIntoOneWideString)
{
    std::vector<lua_WChar> units(300);
    // Every unit is distinct and lies above the byte range, so any narrowing or reordering during
    // the flush would show in the byte comparison.
    for (size_t i = 0; i < units.size(); i++) units[i] = static_cast<lua_WChar>(0x4E00 + i);
    luaL_Buffer b;
    luaL_wbuffinit(L, &b);
    luaL_addlwstring(&b, units.data(), units.size());
    EXPECT_EQ(b.lvl, 1);  // one flush at 256 units
    luaL_pushresult(&b);
    ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
    ASSERT_EQ(lua_strlen(L, -1), 300u);
    // 600 bytes is 300 units at two bytes each, the unit size this comparison assumes.
    EXPECT_EQ(std::memcmp(lua_towstring(L, -1), units.data(), 600), 0);
}

TEST_F(AuxLibTest, EmptyBuffersGiveEmptyValuesOfTheirKind)
{
    luaL_Buffer b;
    // A wide buffer with nothing added still yields a wstring, L"", and the same luaL_Buffer can
    // be initialised again afterwards as a byte buffer.
    luaL_wbuffinit(L, &b);
    luaL_pushresult(&b);
    EXPECT_EQ(luatest::DescribeAt(L, -1), "L\"\"");
    luaL_buffinit(L, &b);
    luaL_pushresult(&b);
    EXPECT_EQ(luatest::DescribeAt(L, -1), "\"\"");
}

TEST_F(AuxLibTest, ByteBufferBuildsLongStringsFromCharsAndValues)
{
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    std::string expected;
    // 3000 letters plus a 600-byte piece at i = 0, 700, 1400, 2100 and 2800 (five pieces) plus
    // "end" gives 6003 bytes, crossing the buffer's size many times in both add paths.
    for (int i = 0; i < 3000; i++) {
        char c = static_cast<char>('a' + i % 26);
        luaL_addchar(&b, c);
        expected += c;
        if (i % 700 == 0) {
            std::string piece(600, 'Z');
            lua_pushlstring(L, piece.data(), piece.size());
            // luaL_addvalue takes the value from the stack top, which has to sit directly above
            // the buffer's own pieces.
            luaL_addvalue(&b);
            expected += piece;
        }
    }
    luaL_addstring(&b, "end");
    expected += "end";
    luaL_pushresult(&b);
    // Only the result is left: the flushed pieces and every added value were consumed by the
    // buffer.
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), expected);
}

TEST_F(AuxLibTest, WideBufferTakesWideValuesAndNumbers)
{
    luaL_Buffer b;
    luaL_wbuffinit(L, &b);
    const lua_WChar hi[] = {'h', 'i', 0};
    luaL_addlwstring(&b, hi, 2);
    // lua_pushwstring finds the length from the terminating zero, which is why hi carries one even
    // though luaL_addlwstring was given the length 2.
    lua_pushwstring(L, hi);
    luaL_addvalue(&b);
    lua_pushnumber(L, 12);
    // The number is added as its text, giving "12" in wide units.
    luaL_addvalue(&b);
    luaL_pushresult(&b);
    EXPECT_EQ(luatest::StackText(L), "L\"hihi12\"");
}

TEST_F(AuxLibTest, OpenlibFillsANamedTableAndSharesUpvalues)
{
    // Both functions read upvalue 1, so each must receive the same value pushed before
    // luaL_openlib.
    static const luaL_reg funcs[] = {
        {"first", [](lua_State* L1) { lua_pushvalue(L1, lua_upvalueindex(1)); return 1; }},
        {"second", [](lua_State* L1) { lua_pushvalue(L1, lua_upvalueindex(1)); return 1; }},
        {nullptr, nullptr},
    };
    lua_pushstring(L, "shared");
    // The count 1 takes the value on top of the stack as an upvalue for every function in the
    // list, which ends at the null entry.
    luaL_openlib(L, "mylib", funcs, 1);
    EXPECT_EQ(lua_gettop(L), 1);  // the library table, upvalues removed
    EXPECT_TRUE(lua_istable(L, 1));
    EXPECT_EQ(Run("return mylib.first(), mylib.second()"), "\"shared\", \"shared\"");
}

TEST_F(AuxLibTest, ByteBufferRejectsAWideValue)
{
    int status = lua_protect(L, [](lua_State* L1) {
        luaL_Buffer b;
        luaL_buffinit(L1, &b);
        luaL_addstring(&b, "x");
        const lua_WChar smile[] = {0x263A, 0};
        lua_pushwstring(L1, smile);
        // Adding a wstring to a byte buffer raises an error instead of mixing unit widths.
        luaL_addvalue(&b);
    });
    EXPECT_NE(status, 0);
    EXPECT_NE(luatest::DescribeAt(L, -1).find("string expected, got wstring"), std::string::npos);
}

// ---- Sizes and references ------------------------------------------------------------------

TEST_F(AuxLibTest, ArraySizesUseFieldNThenTheSizeTableThenCounting)
{
    // With no field n and no kept size, the count stops at the first nil, giving 3 for {1, 2, 3,
    // nil, 5}.
    EXPECT_EQ(Run("t = {1, 2, 3, nil, 5}"), "");
    lua_getglobal(L, "t");
    EXPECT_EQ(luaL_getn(L, 1), 3);
    luaL_setn(L, 1, 10);
    EXPECT_EQ(luaL_getn(L, 1), 10);
    EXPECT_EQ(Run("return rawget(t, 'n')"), "nil");  // kept aside, not in the table
    lua_settop(L, 0);
    // A field n wins over the elements themselves (2 despite three entries), and luaL_setn then
    // writes that field instead of keeping the size aside.
    EXPECT_EQ(Run("u = {n = 2, 'a', 'b', 'c'}"), "");
    lua_getglobal(L, "u");
    EXPECT_EQ(luaL_getn(L, 1), 2);
    luaL_setn(L, 1, 7);
    EXPECT_EQ(Run("return u.n"), "7");
}

// The kept sizes live in a table at the registry's key 2 that holds its keys
// weakly: a size does not keep its table alive, and goes with it.
TEST_F(AuxLibTest, KeptSizesAreWeakEntriesOfTheRegistrySizeTable)
{
    // kept stays reachable through its global, while gone loses its only reference later in the
    // test.
    EXPECT_EQ(Run("kept = {} gone = {}"), "");
    lua_getglobal(L, "kept");
    luaL_setn(L, 1, 4);
    lua_getglobal(L, "gone");
    // Index 2, because kept still sits at index 1.
    luaL_setn(L, 2, 9);
    EXPECT_EQ(luaL_getn(L, 2), 9);
    lua_settop(L, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, 2);
    lua_setglobal(L, "sizes");
    // sizes is its own metatable, so its "__mode" string key sits beside the table keys; tablekeys
    // counts only the table keys so that field is left out.
    EXPECT_EQ(Run("function tablekeys() local n = 0 for k in pairs(sizes) do"
                  " if type(k) == 'table' then n = n + 1 end end return n end"
                  " return getmetatable(sizes) == sizes, sizes.__mode, sizes[kept], sizes[gone], tablekeys()"),
              "true, \"k\", 4, 9, 2");
    EXPECT_EQ(Run("gone = nil"), "");
    // A full collection removes the entry whose key table is no longer referenced: the count drops
    // from 2 to 1, while kept's size of 4 stays.
    EXPECT_EQ(Run("collectgarbage()"), "");
    EXPECT_EQ(Run("return sizes[kept], tablekeys()"), "4, 1");
}

TEST_F(AuxLibTest, ReferencesAreReusedAfterRelease)
{
    lua_pushstring(L, "one");
    // luaL_ref pops the value and returns its key; the test requires keys above 2, clear of the
    // size table at key 2.
    int r1 = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, "two");
    int r2 = luaL_ref(L, LUA_REGISTRYINDEX);
    EXPECT_GT(r1, 2);
    EXPECT_NE(r1, r2);
    lua_getref(L, r1);
    lua_getref(L, r2);
    EXPECT_EQ(luatest::StackText(L), "\"one\", \"two\"");
    lua_settop(L, 0);
    // A released key is reused by the next luaL_ref, so "three" gets r1 back.
    luaL_unref(L, LUA_REGISTRYINDEX, r1);
    lua_pushstring(L, "three");
    EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), r1);
    lua_pushnil(L);
    // Nil is not stored: the call pops it and returns LUA_REFNIL.
    EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), LUA_REFNIL);
    // Releasing LUA_NOREF or LUA_REFNIL must not put a slot back for reuse; the next key has to
    // differ from both live keys.
    luaL_unref(L, LUA_REGISTRYINDEX, LUA_NOREF);
    luaL_unref(L, LUA_REGISTRYINDEX, LUA_REFNIL);
    lua_pushstring(L, "four");
    int r4 = luaL_ref(L, LUA_REGISTRYINDEX);
    EXPECT_NE(r4, r1);
    EXPECT_NE(r4, r2);
    // Every luaL_ref popped its value, including the nil.
    EXPECT_EQ(lua_gettop(L), 0);
}

// ---- Loading files -----------------------------------------------------------------------------

int WriteToString(lua_State*, const void* p, size_t size, void* data)
{
    // Appends each piece of the dump to the std::string passed as data.
    static_cast<std::string*>(data)->append(static_cast<const char*>(p), size);
    return 0;
}

class AuxLibFileTest : public AuxLibTest {
protected:
    void TearDown() override
    {
        // Each name is registered again with no data before the state closes, so no file outlives
        // its test.
        for (const char* name : registered) RegisterMemoryFile(name, nullptr, 0);
        AuxLibTest::TearDown();
    }
    void AddFile(const char* name, const std::string& content)
    {
        // A std::list keeps each element at its address when more are added, so the block handed
        // to RegisterMemoryFile stays valid.
        contents.push_back(content);
        RegisterMemoryFile(name, contents.back().data(), static_cast<int>(contents.back().size()));
        // Stores the pointer itself; callers pass string literals, which outlive the fixture.
        registered.push_back(name);
    }
    std::vector<const char*> registered;
    std::list<std::string> contents;  // registered blocks must not move
};

TEST_F(AuxLibFileTest, LoadsTextAndBinaryScriptFiles)
{
    // A leading tab and a CR LF line end must both load as ordinary text.
    AddFile("scripts/tab.lua", "\treturn 1 + 1\r\n");
    AddFile("scripts/letter.lua", "return 'x' .. 'y'\n");
    ASSERT_EQ(luaL_loadbuffer(L, "return 40 + 2", 13, "=chunk"), 0);
    std::string binary;
    ASSERT_EQ(lua_dump(L, WriteToString, &binary), 1);
    lua_settop(L, 0);
    // Precompiled chunks begin with the escape byte, which is what lets the loader tell a binary
    // file from source text.
    ASSERT_EQ(binary[0], '\033');
    AddFile("scripts/binary.luc", binary);

    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"scripts/tab.lua", "2"},
        {"scripts/letter.lua", "\"xy\""},
        {"scripts/binary.luc", "42"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(luaL_loadfile(L, c.name), 0) << c.name << ": " << luatest::StackText(L);
        // A successful load leaves only the compiled function on the stack.
        EXPECT_EQ(lua_gettop(L), 1);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        EXPECT_EQ(luatest::StackText(L), c.expected) << c.name;
        lua_settop(L, 0);
    }
}

// A file that starts with the UTF-16 mark is reopened in binary mode (a text
// read would drop the zero bytes' neighbours) and compiled as UTF-16 source.
TEST_F(AuxLibFileTest, FileStartingWithAUtf16MarkIsReadAsUtf16Source)
{
    auto utf16 = [](const std::string& text) {
        // Writes the FF FE mark, then each ASCII character followed by a zero byte, which is
        // little-endian UTF-16 for ASCII text.
        std::string out = "\xFF\xFE";
        for (char c : text) out += std::string{c, '\0'};
        return out;
    };
    // Long enough to arrive in several reads, with a line end of CR LF.
    std::string source = "local s = '" + std::string(600, 'x') + "'\r\nreturn string.len(s), 7";
    AddFile("scripts/utf16.lua", utf16(source));
    // "ret" is an incomplete statement, so the UTF-16 path must still fail with LUA_ERRSYNTAX and
    // leave exactly one message.
    AddFile("scripts/utf16bad.lua", utf16("ret"));
    AddFile("scripts/empty.lua", "");
    // The script calls string.len, and lua_settop drops what opening the string library left on
    // the stack.
    luaopen_string(L);
    lua_settop(L, 0);
    ASSERT_EQ(luaL_loadfile(L, "scripts/utf16.lua"), 0) << luatest::StackText(L);
    ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << luatest::StackText(L);
    // 600 is the length of the run of x characters.
    EXPECT_EQ(luatest::StackText(L), "600, 7");
    lua_settop(L, 0);
    EXPECT_EQ(luaL_loadfile(L, "scripts/utf16bad.lua"), LUA_ERRSYNTAX);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    // An empty file is an empty chunk.
    ASSERT_EQ(luaL_loadfile(L, "scripts/empty.lua"), 0);
    EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(AuxLibFileTest, SyntaxErrorsNameTheFile)
{
    AddFile("scripts/bad.lua", "return +\n");
    EXPECT_EQ(luaL_loadfile(L, "scripts/bad.lua"), LUA_ERRSYNTAX);
    ASSERT_EQ(lua_gettop(L), 1);
    // The file name serves as the chunk name, so the message begins with the path itself.
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "scripts/bad.lua:1: unexpected symbol near `+'");
}

TEST_F(AuxLibFileTest, MissingFileGivesTheFileStatusAndMessage)
{
    // "below" shows that a failed load only pushes its message and leaves existing values in
    // place.
    lua_pushstring(L, "below");
    EXPECT_EQ(luaL_loadfile(L, "scripts/nosuch.lua"), LUA_ERRFILE);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "cannot read scripts/nosuch.lua: No such file or directory");
    EXPECT_EQ(luatest::DescribeAt(L, 1), "\"below\"");
    // A null name is refused with the same status.
    EXPECT_EQ(luaL_loadfile(L, nullptr), LUA_ERRFILE);
}

TEST_F(AuxLibFileTest, RunsFilesThroughLoadfileAndDofile)
{
    AddFile("scripts/mod.lua", "return 5\n");
    AddFile("scripts/two.lua", "return 1, 2\n");
    // dofile returns every result of the chunk, here two.
    EXPECT_EQ(Run("return dofile('scripts/two.lua')"), "1, 2");
    EXPECT_EQ(Run("return type(loadfile('scripts/mod.lua'))"), "\"function\"");
    // loadfile reports failure as nil and the message instead of raising an error.
    EXPECT_EQ(Run("local f, m = loadfile('scripts/none.lua') return f, m"),
              "nil, \"cannot read scripts/none.lua: No such file or directory\"");
    // Called directly by pcall, so the argument error has no position prefix.
    EXPECT_EQ(Run("return pcall(loadfile)"), "false, \"bad argument #1 to `loadfile' (string expected, got no value)\"");
}

// ---- Running buffers -----------------------------------------------------------------------------

int alertCalls = 0;
// Shared by RecordAlert and the test; alertCalls is reset at the start of the test that reads it.
std::string alertMessage;
int RecordAlert(lua_State* L)
{
    alertCalls++;
    // lua_tostring gives null for values that are not text, so the check keeps the std::string
    // assignment valid.
    alertMessage = lua_tostring(L, 1) ? lua_tostring(L, 1) : "";
    return 0;
}
int FailingAlert(lua_State* L)
{
    lua_pushstring(L, "alert failed");
    return lua_error(L);
}

TEST_F(AuxLibTest, DostringWithoutAlertWritesTheMessageToStandardError)
{
    ::testing::internal::CaptureStderr();
    // No _ALERT is registered here; the source text becomes the chunk name, and the message goes
    // to standard error followed by a newline.
    int status = lua_dostring(L, "x = = 1");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, LUA_ERRSYNTAX);
    EXPECT_EQ(err, "[string \"x = = 1\"]:1: unexpected symbol near `='\n");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(AuxLibTest, DobufferHandsFailuresToAlert)
{
    alertCalls = 0;
    lua_register(L, "_ALERT", RecordAlert);
    const char code[] = "error('boom')";
    // sizeof counts the terminating zero, which the length must leave out.
    EXPECT_EQ(lua_dobuffer(L, code, sizeof(code) - 1, "=buf"), LUA_ERRRUN);
    EXPECT_EQ(alertCalls, 1);
    // The "=buf" chunk name gives the "buf:1:" position.
    EXPECT_EQ(alertMessage, "buf:1: boom");
    EXPECT_EQ(lua_gettop(L), 0);

    // Success keeps every result.
    EXPECT_EQ(lua_dostring(L, "return 1, 'a'"), 0);
    EXPECT_EQ(luatest::StackText(L), "1, \"a\"");
    lua_settop(L, 0);

    // An alert that fails itself does not escape.
    lua_register(L, "_ALERT", FailingAlert);
    // The chunk's own LUA_ERRRUN is returned, and the handler's error leaves nothing on the stack.
    EXPECT_EQ(lua_dostring(L, "error('again')"), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);

    // A message that is not text is reported by its type; a wide one by the
    // low byte of each unit, and neither gets a position.
    lua_pushnil(L);
    // With _ALERT nil, failures go to standard error again.
    lua_setglobal(L, "_ALERT");
    const struct {
        const char* code;
        const char* written;
    } unprinted[] = {
        {"error({})", "(error object is a table value)\n"},
        {"error(L\"w\\x263A\")", "w:\n"},
        {"error(12)", "[string \"error(12)\"]:1: 12\n"},
    };
    for (const auto& c : unprinted) {
        ::testing::internal::CaptureStderr();
        // error(12) does get a position, because a number counts as text, while the table and wide
        // cases below it do not.
        EXPECT_EQ(lua_dostring(L, c.code), LUA_ERRRUN) << c.code;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written) << c.code;
        EXPECT_EQ(lua_gettop(L), 0) << c.code;
    }
}

} // namespace
