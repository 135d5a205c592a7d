/*
 * Drives the lexer over text supplied through a ZIO reader, ReadSource, which hands out the text
 * in fixed-size blocks and can copy each block into one reused buffer. Lex runs luaX_lex inside a
 * protected call until end of input and renders each token with Describe, so each case compares
 * one string of space-separated tokens, or the error message when lexing fails. Further tests call
 * luaX_next, luaX_lookahead and the error helpers directly, make allocation fail during lexing,
 * and feed UTF-16 text marked with bytes FF FE to show it lexes like the same narrow text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lua/lua_gc.h"
#include "lua/lua_lexer.h"
#include "tests/lua/lua_test_support.h"

using namespace luatest;

namespace {

// text is not owned and must outlive the reads; pos is the offset of the next byte to hand out.
struct Source {
    const std::string* text;
    size_t pos;
    size_t block;        // bytes handed out per read
    bool reuse = false;  // every block is copied into one buffer, as file readers do
    std::vector<char> buffer = {};
};

// Returns the next at most block bytes of the text, and null with size 0 once all bytes are handed
// out.
const char* ReadSource(lua_State*, void* data, size_t* size)
{
    Source* s = static_cast<Source*>(data);
    if (s->pos >= s->text->size()) {
        *size = 0;
        return nullptr;
    }
    size_t n = std::min(s->block, s->text->size() - s->pos);
    const char* p = s->text->data() + s->pos;
    s->pos += n;
    *size = n;
    // In reuse mode every read overwrites the same buffer, so the bytes of an earlier block are
    // gone once the next one is read.
    if (s->reuse) {
        s->buffer.resize(s->block);
        std::copy(p, p + n, s->buffer.begin());
        return s->buffer.data();
    }
    return p;
}

// Renders one token for comparison: names as "name:", numbers with 14 significant digits, strings
// with each byte outside printable ASCII and each backslash as two hex digits after a backslash (a
// newline reads "\0a"), wide strings as comma-separated 4-digit code units, single-character
// tokens as the character, and other reserved tokens by their table name.
std::string Describe(int token, const SemInfo& s)
{
    char buf[64];
    switch (token) {
    case TK_NAME:
        return std::string("name:") + getstr(s.ts);
    case TK_NUMBER:
        // %.14g drops a zero fraction, so 3.0 and 314.16e-2 read "3" and "3.1416".
        std::snprintf(buf, sizeof(buf), "num:%.14g", s.r);
        return buf;
    case TK_STRING: {
        std::string out = "str:";
        for (size_t i = 0; i < s.ts->len; i++) {
            unsigned char c = static_cast<unsigned char>(getstr(s.ts)[i]);
            if (c >= 32 && c < 127 && c != '\\') {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buf, sizeof(buf), "\\%02x", c);
                out += buf;
            }
        }
        return out;
    }
    case TK_WSTRING: {
        std::string out = "wstr:";
        for (size_t i = 0; i < s.ts->len; i++) {
            // Each code unit prints as four hex digits, comma-separated: L"ab" gives "0061,0062".
            std::snprintf(buf, sizeof(buf), "%s%04x", i > 0 ? "," : "", getwstr(s.ts)[i]);
            out += buf;
        }
        return out;
    }
    default:
        // Codes below FIRST_RESERVED are the byte itself; others index luaX_tokens from 0.
        if (token < FIRST_RESERVED) return std::string(1, static_cast<char>(token));
        return luaX_tokens[token - FIRST_RESERVED];
    }
}

class LexerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_newstate(&CountingAllocator::Alloc, &alloc);
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        // TearDown checks that closing the state leaves no live bytes, including after the
        // failing-allocation runs.
        lua_close(L);
        EXPECT_EQ(alloc.live, 0u);
    }

    // Lexes the whole text; returns the tokens joined by spaces, or the
    // error message.
    std::string Lex(const std::string& text, const char* chunkname = "=src", size_t block = 4096,
                    std::vector<int>* lines = nullptr, bool reuse = false)
    {
        std::string result;
        // The Source is local to this call, so every Lex reads its text from the start.
        Source src{&text, 0, block, reuse};
        int status = Protect(L, [&](lua_State* L1) {
            ZIO z;
            luaZ_init(L1, &z, ReadSource, &src, chunkname);
            // Lets the stream recognise the FF FE mark at its start; the UTF-16 tests depend on
            // this call, which is made only here in Lex.
            luaZ_checkwide(&z);
            LexState ls;
            // The chunk name becomes the source in error messages; see ChunkNamesInMessages.
            luaX_setinput(L1, &ls, &z, luaS_new(L1, chunkname));
            for (;;) {
                SemInfo si;
                int token = luaX_lex(&ls, &si);
                if (token == TK_EOS) break;
                if (!result.empty()) result += ' ';
                result += Describe(token, si);
                // Records the line the lexer is on just after returning each token, so a token
                // ending on a later line reports that line.
                if (lines != nullptr) lines->push_back(ls.linenumber);
            }
        });
        // A lexing failure may only be a syntax or memory error; the message left on the stack
        // becomes the result and is popped.
        if (status != 0) {
            EXPECT_TRUE(status == LUA_ERRSYNTAX || status == LUA_ERRMEM) << text;
            result = TopString(L);
            L->top--;
        }
        return result;
    }

    CountingAllocator alloc;
    lua_State* L = nullptr;
};

struct Case {
    std::string source;
    std::string tokens;
};

TEST_F(LexerTest, EveryTokenScans)
{
    // Among the cases: "a< <1" stays two separate '<' tokens, ">>=" is '>>' then '=', bytes 0x80
    // and 0xE9 are single-character tokens, \r, \t, \v and \f are whitespace, a first line
    // starting with "#!" is skipped, and a later '#' is a token.
    const Case cases[] = {
        {"and break continue do else elseif end false for function if in",
         "and break continue do else elseif end false for function if in"},
        {"local nil not or repeat return then true until while", "local nil not or repeat return then true until while"},
        {"+ - * / % ^ & | # ( ) { } [ ] ; : , . = < > ~", "+ - * / % ^ & | # ( ) { } [ ] ; : , . = < > ~"},
        {".. ... == >= <= ~= << >>", ".. ... == >= <= ~= << >>"},
        {"a<<1", "name:a << num:1"},
        {"a< <1", "name:a < < num:1"},
        {"x>>=y", "name:x >> = name:y"},
        {"a.b..c...", "name:a . name:b .. name:c ..."},
        {"_x1 x_ AndOr whilex", "name:_x1 name:x_ name:AndOr name:whilex"},
        {"\x80\xe9", "\x80 \xe9"},
        {"a\r\n\tb\v\fc", "name:a name:b name:c"},
        {"#!/usr/bin/lua\nx", "name:x"},
        {"x # y", "name:x # name:y"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

// The token codes are fixed: the reserved words from 257, then the other
// multi-character tokens up to end of input at 291; the token-name table
// holds their texts in code order.
TEST_F(LexerTest, TokenCodesAndNames)
{
    const struct {
        const char* source;
        int code;
        const char* name;
    } rows[] = {
        {"and", 257, "and"},       {"break", 258, "break"},   {"continue", 259, "continue"},
        {"do", 260, "do"},         {"else", 261, "else"},     {"elseif", 262, "elseif"},
        {"end", 263, "end"},       {"false", 264, "false"},   {"for", 265, "for"},
        {"function", 266, "function"}, {"if", 267, "if"},     {"in", 268, "in"},
        {"local", 269, "local"},   {"nil", 270, "nil"},       {"not", 271, "not"},
        {"or", 272, "or"},         {"repeat", 273, "repeat"}, {"return", 274, "return"},
        {"then", 275, "then"},     {"true", 276, "true"},     {"until", 277, "until"},
        {"while", 278, "while"},   {"x", 279, "*name"},       {"..", 280, ".."},
        {"...", 281, "..."},       {"==", 282, "=="},         {">=", 283, ">="},
        {"<=", 284, "<="},         {"~=", 285, "~="},         {"1", 286, "*number"},
        {"'s'", 287, "*string"},   {"L\"w\"", 288, "*wstring"}, {"<<", 289, "<<"},
        {">>", 290, ">>"},         {"", 291, "<eof>"},
        {"&", '&', "&"},           {"|", '|', "|"},           {"^", '^', "^"},
    };
    // Each row lexes a single token and turns its code back into a name; class tokens such as
    // names and numbers name the class, for example "*name".
    for (const auto& r : rows) {
        std::string text = r.source;
        Source src{&text, 0, 4096};
        int code = 0;
        std::string name;
        int status = Protect(L, [&](lua_State* L1) {
            ZIO z;
            luaZ_init(L1, &z, ReadSource, &src, "=src");
            LexState ls;
            luaX_setinput(L1, &ls, &z, luaS_new(L1, "=src"));
            SemInfo si;
            code = luaX_lex(&ls, &si);
            name = luaX_token2str(&ls, code);
        });
        ASSERT_EQ(status, 0) << r.source;
        EXPECT_EQ(code, r.code) << r.source;
        EXPECT_EQ(name, r.name) << r.source;
        L->top = L->base;  // the text of a one-character token was pushed
    }
    // Codes 257 to 291 inclusive are 35 entries.
    EXPECT_EQ(std::size(luaX_tokens), 35u);
    // Reserved words carry their position plus one.
    EXPECT_EQ(luaS_new(L, "continue")->reserved, 3);
    EXPECT_EQ(luaS_new(L, "while")->reserved, 22);
    EXPECT_EQ(luaS_new(L, "Continue")->reserved, 0);
}

TEST_F(LexerTest, Numerals)
{
    // A trailing '.' still belongs to the number, a second '.' starts a new numeral, "1d2" splits
    // into a number and a name, only a lowercase x starts hex, so "0X10" is 0 followed by the name
    // X10, and "0x" without digits yields 0. Eight hex digits are accepted; nine are a malformed
    // number in LexicalErrors.
    const Case cases[] = {
        {"3 3.0 3.1416 314.16e-2 0.31416E1 .5 5.", "num:3 num:3 num:3.1416 num:3.1416 num:3.1416 num:0.5 num:5"},
        {"1e+2 1E2 007", "num:100 num:100 num:7"},
        {"1d2", "num:1 name:d2"},
        {"1.5.3", "num:1.5 num:0.3"},
        {"0xFF 0xff 0x0 0xA 0x7fffffff", "num:255 num:255 num:0 num:10 num:2147483647"},
        {"0xffffffff 0xFFFFFFFF", "num:4294967295 num:4294967295"},
        {"0x00000001", "num:1"},
        {"0X10", "num:0 name:X10"},
        {"0x g", "num:0 name:g"},
        {"0xg", "num:0 name:g"},
        {"0x", "num:0"},
        {"0x1.5", "num:1 num:0.5"},
        {"0x1fz", "num:31 name:z"},
        {"12x", "num:12 name:x"},
        {"-1", "- num:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST_F(LexerTest, StringLiterals)
{
    // Decimal escapes take at most three digits ("\0677" is C then 7), \x takes at most two hex
    // digits ("\x414" is A then 4) and without any digit leaves a plain x, an unknown escape such
    // as \q keeps the letter, and an escaped newline is a newline byte. Long brackets drop a
    // newline right after the opening, nest, and end only at "]]"; "[ [" is two tokens.
    const Case cases[] = {
        {"\"abc\" 'def'", "str:abc str:def"},
        {"'d\"e' \"f'g\"", "str:d\"e str:f'g"},
        {"\"\\a\\b\\f\\n\\r\\t\\v\"", "str:\\07\\08\\0c\\0a\\0d\\09\\0b"},
        {"\"\\65\\066\\0677\"", "str:ABC7"},
        {"\"\\0\\255\"", "str:\\00\\ff"},
        {"\"\\x41\\x4\"", "str:A\\04"},
        {"\"\\xg\"", "str:xg"},
        {"\"\\x414\"", "str:A4"},
        {"\"\\\\\\\"\\'\\q\"", "str:\\5c\"'q"},
        {"\"a\\\nb\"", "str:a\\0ab"},
        {"\"\"", "str:"},
        {"[[abc]]", "str:abc"},
        {"[[\nline]]", "str:line"},
        {"[[a\n\nb]]", "str:a\\0a\\0ab"},
        {"[[a[[b]]c]]", "str:a[[b]]c"},
        {"[[a]b]]", "str:a]b"},
        {"[ [", "[ ["},
        {"a -- comment\nb", "name:a name:b"},
        {"a --[[ long\n comment ]] b", "name:a name:b"},
        {"--[x\nb", "name:b"},
        {"--[[a[[b]]c]]d", "name:d"},
        {"-- end", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST_F(LexerTest, WideLiteralsAndTheNameL)
{
    // L followed directly by a double quote starts a wide literal, whose \x escape takes up to
    // four hex digits ("\x12345" gives 1234 then '5'); with a single quote or long bracket, or any
    // other following character, L is an ordinary name.
    const Case cases[] = {
        {"L\"abc\"", "wstr:0061,0062,0063"},
        {"L\"\"", "wstr:"},
        {"L\"\\x263A\"", "wstr:263a"},
        {"L\"\\x263Ag\"", "wstr:263a,0067"},
        {"L\"\\x12345\"", "wstr:1234,0035"},
        {"L\"\\xg\"", "wstr:0078,0067"},
        {"L\"\\65\\n\"", "wstr:0041,000a"},
        {"L\"\xe9\"", "wstr:00e9"},
        {"L'x'", "name:L str:x"},
        {"L = 1", "name:L = num:1"},
        {"L)", "name:L )"},
        {"Lx", "name:Lx"},
        {"LL\"a\"", "name:LL str:a"},
        {"f L\"x\"", "name:f wstr:0078"},
        {"L", "name:L"},
        {"L[[x]]", "name:L str:x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST_F(LexerTest, LexicalErrors)
{
    // Each message is chunk:line, the text, and near what was scanned so far: an unfinished string
    // names the text read up to the newline, or <eof> at end of input. A decimal escape of 300
    // exceeds one byte, "3..2" is ambiguous, and bytes 0, 1 and 127 are control chars, while 255
    // outside a literal is an invalid wide char. The NUL case needs an explicit length, since the
    // literal would otherwise end at it.
    const Case cases[] = {
        {"x = \"abc", "src:1: unfinished string near `<eof>'"},
        {"x = \"abc\ny\"", "src:1: unfinished string near `\"abc'"},
        {"x = 'a\\300'", "src:1: escape sequence too large near `'a'"},
        {"x = 'a\\", "src:1: unfinished string near `<eof>'"},
        {"x = [[abc", "src:1: unfinished long string near `<eof>'"},
        {"x = [[a\nb", "src:2: unfinished long string near `<eof>'"},
        {"--[[abc", "src:1: unfinished long comment near `<eof>'"},
        {"x = 3..2", "src:1: ambiguous syntax (decimal point x string concatenation) near `3..'"},
        {"x = .5..", "src:1: ambiguous syntax (decimal point x string concatenation) near `.5..'"},
        {"x = 1e", "src:1: malformed number near `1e'"},
        {"x = 1.5e+", "src:1: malformed number near `1.5e+'"},
        {"x = 0x123456789", "src:1: malformed number near `0x123456789'"},
        {"x = \x01", "src:1: invalid control char near `char(1)'"},
        {"x = \x7f", "src:1: invalid control char near `char(127)'"},
        {std::string("x = \0", 5), "src:1: invalid control char near `char(0)'"},
        {"x = \xff", "src:1: invalid wide char near `char(255)'"},
        {"x = L\"abc\ny\"", "src:1: unfinished string near `L\"abc'"},
        {"x = L\"ab\\300\"", "src:1: escape sequence too large near `L\"ab'"},
        {"x = L\"abc", "src:1: unfinished string near `<eof>'"},
        {"\n\n\"x", "src:3: unfinished string near `<eof>'"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex(c.source), c.tokens) << c.source;
}

TEST_F(LexerTest, ChunkNamesInMessages)
{
    // A leading '=' or '@' is dropped from the chunk name; any other name is the source text
    // itself, shown as [string "..."].
    const Case cases[] = {
        {"=stdin", "stdin:1: unfinished string near `<eof>'"},
        {"@scripts/menu.lua", "scripts/menu.lua:1: unfinished string near `<eof>'"},
        {"x = \"", "[string \"x = \"\"]:1: unfinished string near `<eof>'"},
    };
    for (const Case& c : cases) EXPECT_EQ(Lex("x = \"", c.source.c_str()), c.tokens) << c.source;
}

TEST_F(LexerTest, LinesAreCountedAtNewlinesOnly)
{
    std::vector<int> lines;
    Lex("a\nb\r\n\nc [[x\ny]] \"p\\\nq\" d", "=src", 4096, &lines);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 4, 5, 6, 6}));
}

// Parser-side errors name the current token: its text, the scanned text of
// a number or string, or the token name.
TEST_F(LexerTest, SyntaxErrorsNameTheCurrentToken)
{
    // After reading the first token, luaX_syntaxerror names it: a number by its scanned text
    // ("12.50", not 12.5), a narrow string with its quotes, a wide string only by its class name.
    const Case cases[] = {
        {"name", "src:1: unexpected symbol near `name'"},
        {"12.50", "src:1: unexpected symbol near `12.50'"},
        {"'str'", "src:1: unexpected symbol near `'str''"},
        {"L\"w\"", "src:1: unexpected symbol near `*wstring'"},
        {"..", "src:1: unexpected symbol near `..'"},
        {"+", "src:1: unexpected symbol near `+'"},
        {"", "src:1: unexpected symbol near `<eof>'"},
        {"\n\nwhile", "src:3: unexpected symbol near `while'"},
    };
    for (const Case& c : cases) {
        std::string text = c.source;
        Source src{&text, 0, 4096};
        int status = Protect(L, [&](lua_State* L1) {
            ZIO z;
            luaZ_init(L1, &z, ReadSource, &src, "=src");
            LexState ls;
            luaX_setinput(L1, &ls, &z, luaS_new(L1, "=src"));
            luaX_next(&ls);
            luaX_syntaxerror(&ls, "unexpected symbol");
        });
        EXPECT_EQ(status, LUA_ERRSYNTAX);
        EXPECT_EQ(TopString(L), c.tokens) << c.source;
        L->top--;
    }
    // A value equal to the limit passes; one more fails and the message names the limit and the
    // current token x.
    std::string text = "x";
    Source src{&text, 0, 4096};
    int status = Protect(L, [&](lua_State* L1) {
        ZIO z;
        luaZ_init(L1, &z, ReadSource, &src, "=src");
        LexState ls;
        luaX_setinput(L1, &ls, &z, luaS_new(L1, "=src"));
        luaX_next(&ls);
        luaX_checklimit(&ls, 200, 200, "local variables");
        luaX_checklimit(&ls, 201, 200, "local variables");
    });
    EXPECT_EQ(status, LUA_ERRSYNTAX);
    EXPECT_EQ(TopString(L), "src:1: too many local variables (limit=200) near `x'");
    L->top--;
}

TEST_F(LexerTest, LineCountHasALimit)
{
    // Setting the count at MAX_INT before the newline after a makes reading b push it past the
    // limit; the message still names a, the token current when the check fails.
    std::string text = "a\nb";
    Source src{&text, 0, 4096};
    int status = Protect(L, [&](lua_State* L1) {
        ZIO z;
        luaZ_init(L1, &z, ReadSource, &src, "=src");
        LexState ls;
        luaX_setinput(L1, &ls, &z, luaS_new(L1, "=src"));
        luaX_next(&ls);
        ls.linenumber = MAX_INT;
        luaX_next(&ls);
    });
    EXPECT_EQ(status, LUA_ERRSYNTAX);
    EXPECT_EQ(TopString(L), "src:2147483646: too many lines in a chunk (limit=2147483645) near `a'");
    L->top--;
}

TEST_F(LexerTest, LookAheadKeepsTheTokenOrder)
{
    std::string text = "a = b";
    Source src{&text, 0, 4096};
    std::vector<int> tokens;
    int status = Protect(L, [&](lua_State* L1) {
        ZIO z;
        luaZ_init(L1, &z, ReadSource, &src, "=src");
        LexState ls;
        luaX_setinput(L1, &ls, &z, luaS_new(L1, "=src"));
        luaX_next(&ls);
        tokens.push_back(ls.t.token);
        // The lookahead reads '=' ahead without consuming it; the next luaX_next makes it current,
        // so '=' appears twice in the list before b and end of input.
        luaX_lookahead(&ls);
        tokens.push_back(ls.lookahead.token);
        luaX_next(&ls);
        tokens.push_back(ls.t.token);
        luaX_next(&ls);
        tokens.push_back(ls.t.token);
        luaX_next(&ls);
        tokens.push_back(ls.t.token);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tokens, (std::vector<int>{TK_NAME, '=', '=', TK_NAME, TK_EOS}));
}

// Lexing under an allocator that fails at the Nth request ends in the
// memory error or in the full token list, and leaves nothing behind.
TEST_F(LexerTest, RunningOutOfMemoryWhileLexing)
{
    // A name of 300 characters and strings of each kind make the lexer allocate at several points.
    const std::string text = "local name = \"a string\" .. L\"wide\" .. [[long\nstring]] + 0x10 " +
                             std::string(300, 'x') + " -- end";
    const std::string full = Lex(text);
    int failures = 0;
    for (long n = 1; n < 40; n++) {
        // Collecting before each run frees the strings the previous run interned, so this run must
        // allocate them again and the failure at the n-th request lands in the lexer. Every run
        // that differs from the full token list must be the memory error, and more than five of
        // the 39 runs fail.
        luaC_collectgarbage(L);
        alloc.FailIn(n);
        std::string result = Lex(text);
        alloc.Heal();
        if (result != full) {
            EXPECT_EQ(result, "not enough memory") << n;
            failures++;
        }
        EXPECT_EQ(G(L)->nblocks, alloc.live);
    }
    EXPECT_GT(failures, 5);
}

// Encodes text as UTF-16 little-endian, low byte first, after the FF FE mark unless bom is false:
// u"x" becomes FF FE 78 00.
std::string Utf16(const std::u16string& text, bool bom = true)
{
    std::string out = bom ? "\xff\xfe" : "";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST_F(LexerTest, Utf16SourceLexesLikeTheSameBytes)
{
    const std::u16string sources[] = {
        u"local x = 0xFF << 2 -- note\nreturn x ~= 'a\\x41' .. [[long\ntext]]",
        u"while i <= 10 do i = i + 1.5e2 end",
        u"s = L\"wide\\x263A\" t = \"\\65\"",
    };
    for (const std::u16string& s : sources) {
        // Every character of these sources is ASCII, so truncating each unit gives the same text
        // in bytes, whose tokens are the reference.
        std::string narrow(s.begin(), s.end());
        std::string expected = Lex(narrow);
        EXPECT_EQ(Lex(Utf16(s)), expected);
        // One-byte reads split the mark and every code unit across reads, three-byte reads split
        // units unevenly, and the last run also reuses the read buffer.
        EXPECT_EQ(Lex(Utf16(s), "=src", 1), expected);  // the mark split over two reads
        EXPECT_EQ(Lex(Utf16(s), "=src", 3), expected);
        EXPECT_EQ(Lex(Utf16(s), "=src", 1, nullptr, true), expected);
    }
}

// A first byte FF that ends its block is kept while the next block is looked
// at, even when the reader reuses its buffer for that block.
TEST_F(LexerTest, MarkCheckAcrossReusedReadBuffers)
{
    // Each source is read in blocks of one and two bytes, both with a reused buffer.
    const Case cases[] = {
        {"\xffx", "src:1: invalid wide char near `char(255)'"},
        {"\xff", "src:1: invalid wide char near `char(255)'"},
        {Utf16(u"x = 1"), "name:x = num:1"},
        {"x = 1", "name:x = num:1"},
    };
    for (const Case& c : cases) {
        for (size_t block : {1, 2}) EXPECT_EQ(Lex(c.source, "=src", block, nullptr, true), c.tokens) << block;
    }
}

TEST_F(LexerTest, Utf16SourceCharactersBeyondBytes)
{
    // Narrow literals keep the low byte of each unit, wide literals the whole unit, and outside
    // literals units above 0xFF and 0xFF itself are invalid while 0xE9 is a single-character
    // token. In the unfinished wide string, 0141 and 263A appear by their low bytes, 'A' and ':'.
    // A lone last byte ends input, and a FEFF unit after the mark is an ordinary invalid char.
    const Case cases[] = {
        {Utf16(u"x = \"\u0141\""), "name:x = str:A"},            // narrow literals keep the low byte
        {Utf16(u"x = L\"\u0141\u263A\""), "name:x = wstr:0141,263a"},
        {Utf16(u"x = \u0141"), "src:1: invalid wide char near `char(321)'"},
        {Utf16(u"x = \u00ff"), "src:1: invalid wide char near `char(255)'"},
        {Utf16(u"x = \u00e9"), "name:x = \xe9"},
        {Utf16(u"x = L\"\u0141\u263A\n\""), "src:1: unfinished string near `L\"A:'"},
        {Utf16(u"ab") + "c", "name:ab"},                        // a lone last byte ends the input
        {Utf16(u"#skip\nx"), "name:x"},
        {"\xff", "src:1: invalid wide char near `char(255)'"},    // FF without FE is byte source
        {"x\xff\xfe", "src:1: invalid wide char near `char(255)'"},  // the mark counts only at the start
        {Utf16(u"\uFEFFx"), "src:1: invalid wide char near `char(65279)'"},
    };
    // Each case uses one block of 4096 bytes and no buffer reuse.
    for (const Case& c : cases) EXPECT_EQ(Lex(c.source), c.tokens);
}

} // namespace
