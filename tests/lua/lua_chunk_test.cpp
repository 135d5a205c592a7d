// Binary chunks: the exact bytes written, round trips (the loaded function
// behaves as the source did and writes the same bytes again), chunks in the
// other byte order, and the rejection of bad headers, truncated input,
// hostile counts and code that breaks the rules of the machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lua/lua.h"
#include "lua/lua_debug.h"
#include "lua/lua_opcodes.h"
#include "lua/lua_undump.h"
#include "tests/lua/lua_api_support.h"
#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

using Bytes = std::string;

// ---- Chunks written independently of the interpreter's writer ----------------------------

struct Constant {
    int tag;  // 0 nil, 3 number, 4 string, 9 wide string
    // Only the member that matches tag is written by ChunkWriter::Function. The other members keep
    // these defaults, and the writer ignores them.
    lua_Number n;
    std::string s;
    std::u16string w;
};

// Each maker sets only the member that its tag uses. TagK leaves every payload empty;
// DescribeProto uses it as a base before filling a payload, and FunctionErrors uses it to write a
// constant with a tag the loader does not know.
Constant NumK(lua_Number n) { return Constant{LUA_TNUMBER, n, "", u""}; }
Constant StrK(const std::string& s) { return Constant{LUA_TSTRING, 0, s, u""}; }
Constant WStrK(const std::u16string& w) { return Constant{LUA_TWSTRING, 0, "", w}; }
Constant TagK(int tag) { return Constant{tag, 0, "", u""}; }

// One local-variable record: a name and the range of instructions in which it lives. The writer
// emits the name as a string, then startpc and endpc as two ints.
struct LocalVar {
    std::string name;
    int startpc, endpc;
};

// "Write the real count".
constexpr int64_t kReal = INT64_MIN;

// A function as a chunk lays it out. The forced counts, when set, are
// written in place of the real ones.
struct FuncDesc {
    // When false, only a zero length word is written in place of the source. The loader then takes
    // the parent's source, or for the main function the name it was loaded under, as
    // FunctionErrors checks.
    bool hasSource = true;
    std::string source = "=g";
    int lineDefined = 0;
    // A stack of two is what the compiler records for the one-constant return in
    // SmallChunkIsWrittenByteForByte. Build therefore matches the golden bytes without changing
    // this field.
    int nups = 0, numparams = 0, isVararg = 0, maxStack = 2;
    std::vector<int> lines;
    std::vector<LocalVar> locals;
    std::vector<std::string> upnames;
    std::vector<Constant> constants;
    std::vector<FuncDesc> nested;
    std::vector<Instruction> code;
    // A forced count replaces only the count word, and the items are still written from the
    // vectors. A forced count larger than its vector therefore leaves the reader short of data.
    // forcedSourceSize replaces the whole source string with a bare length word.
    int64_t forcedSourceSize = kReal, forcedLines = kReal, forcedLocals = kReal, forcedUpnames = kReal,
            forcedConstants = kReal, forcedNested = kReal, forcedCode = kReal;
};

// Rebuilds a FuncDesc from a loaded prototype, recursing into nested prototypes and passing the
// current source to each. hasSource comes out false wherever a child's source is the same TString
// pointer as its parent's. The top call passes nullptr, so the main function always writes its
// source.
FuncDesc DescribeProto(const Proto* p, const TString* parentSource)
{
    FuncDesc f;
    f.hasSource = p->source != parentSource;
    f.source = getstr(p->source);
    f.lineDefined = p->lineDefined;
    f.nups = p->nups;
    f.numparams = p->numparams;
    f.isVararg = p->is_vararg;
    f.maxStack = p->maxstacksize;
    f.lines.assign(p->lineinfo, p->lineinfo + p->sizelineinfo);
    for (int i = 0; i < p->sizelocvars; i++)
        f.locals.push_back({getstr(p->locvars[i].varname), p->locvars[i].startpc, p->locvars[i].endpc});
    for (int i = 0; i < p->sizeupvalues; i++) f.upnames.push_back(getstr(p->upvalues[i]));
    for (int i = 0; i < p->sizek; i++) {
        const TObject* o = &p->k[i];
        Constant c = TagK(ttype(o));
        if (ttisnumber(o)) c.n = nvalue(o);
        // The length comes from the string object and not from a terminator, so text with embedded
        // zeros is copied whole.
        if (ttisstring(o)) c.s.assign(svalue(o), tsvalue(o)->len);
        // len counts 16-bit units here, so the stored units are copied one for one as char16_t.
        if (ttiswstring(o)) c.w.assign(reinterpret_cast<const char16_t*>(getwstr(tsvalue(o))), tsvalue(o)->len);
        f.constants.push_back(c);
    }
    for (int i = 0; i < p->sizep; i++) f.nested.push_back(DescribeProto(p->p[i], p->source));
    f.code.assign(p->code, p->code + p->sizecode);
    return f;
}

// Writes chunks in either byte order without the interpreter's dump code, so that its output can
// be compared byte for byte with lua_dump and fed to the loader with any field altered.
class ChunkWriter {
public:
    explicit ChunkWriter(bool bigEndian) : big_(bigEndian) {}

    void Byte(int b) { out_ += static_cast<char>(b); }
    // Writes the low size bytes of v. Little-endian puts the least significant byte first;
    // big-endian puts the most significant first. For example, v = 0x0102 with size 4 gives 02 01
    // 00 00 little-endian and 00 00 01 02 big-endian.
    void Item(uint64_t v, int size)
    {
        for (int i = 0; i < size; i++) {
            int shift = big_ ? (size - 1 - i) * 8 : i * 8;
            Byte(static_cast<int>((v >> shift) & 0xFF));
        }
    }
    // Keeps only the low 32 bits, so -1 becomes FF FF FF FF and -1000 becomes its two's-complement
    // word. That is how FunctionErrors writes negative integers.
    void Int(int64_t v) { Item(static_cast<uint32_t>(v), 4); }
    // The forced value is written instead of the vector's size whenever it is not the kReal mark.
    void Count(int64_t forced, size_t real) { Int(forced != kReal ? forced : static_cast<int64_t>(real)); }
    void Number(double d)
    {
        // The raw bits of the double are copied through memcpy, which avoids aliasing rules. They
        // are then written in the chosen byte order like any 8-byte item.
        uint64_t v;
        std::memcpy(&v, &d, 8);
        Item(v, 8);
    }
    void String(const std::string& s)
    {
        // The length counts the terminating zero. "=g" is therefore written as 3, then '=', 'g'
        // and 0, as in the golden bytes.
        Item(s.size() + 1, 4);
        out_ += s;
        Byte(0);
    }
    void WString(const std::u16string& w)
    {
        // The length is in 16-bit units and includes the terminator, and each unit follows the
        // chosen byte order. For example, u"ab" little-endian gives 3 0 0 0, 61 00, 62 00, 00 00.
        Item(w.size() + 1, 4);
        for (char16_t u : w) Item(u, 2);
        Item(0, 2);
    }
    void Header()
    {
        // Signature and version byte, then the byte-order flag (1 when little-endian), the eight
        // size bytes that HeaderErrors checks one by one, and the 8-byte test number. HeaderErrors
        // alters bytes 20 and 21 of that number to provoke "unknown number format".
        out_ += "\x1BLua";
        Byte(0x50);
        Byte(big_ ? 0 : 1);
        for (int b : {4, 4, 4, 6, 8, 9, 9, 8}) Byte(b);
        Number(31415926.535897933);
    }
    void Function(const FuncDesc& f)
    {
        // The field order must be the one the loader reads: source, line defined, four single
        // bytes, line info, locals, upvalue names, constants, nested functions, code. A shift
        // anywhere misreads every later field.
        if (f.forcedSourceSize != kReal)
            Int(f.forcedSourceSize);
        else if (f.hasSource)
            String(f.source);
        else
            Int(0);
        Int(f.lineDefined);
        // These four go through Byte, so only the low 8 bits of each are kept; 255 is the largest
        // nups that survives unchanged.
        Byte(f.nups);
        Byte(f.numparams);
        Byte(f.isVararg);
        Byte(f.maxStack);
        Count(f.forcedLines, f.lines.size());
        for (int l : f.lines) Int(l);
        Count(f.forcedLocals, f.locals.size());
        for (const LocalVar& v : f.locals) {
            String(v.name);
            Int(v.startpc);
            Int(v.endpc);
        }
        Count(f.forcedUpnames, f.upnames.size());
        for (const std::string& s : f.upnames) String(s);
        Count(f.forcedConstants, f.constants.size());
        for (const Constant& c : f.constants) {
            Byte(c.tag);
            if (c.tag == LUA_TNUMBER) Number(c.n);
            if (c.tag == LUA_TSTRING) String(c.s);
            if (c.tag == LUA_TWSTRING) WString(c.w);
        }
        Count(f.forcedNested, f.nested.size());
        // Nested functions are written in full, recursively, before the parent's own code count.
        for (const FuncDesc& n : f.nested) Function(n);
        Count(f.forcedCode, f.code.size());
        for (Instruction i : f.code) Item(i, 4);
    }
    const Bytes& Out() const { return out_; }

private:
    bool big_;
    Bytes out_;
};

Bytes Build(const FuncDesc& f, bool bigEndian = false)
{
    ChunkWriter w(bigEndian);
    w.Header();
    w.Function(f);
    return w.Out();
}

Instruction ABC(OpCode o, int a, int b, int c) { return CREATE_ABC(o, a, b, c); }
Instruction ABx(OpCode o, int a, int bx) { return CREATE_ABx(o, a, static_cast<unsigned>(bx)); }
// sBx is stored with a bias of MAXARG_sBx, so negative offsets fit in the unsigned Bx field. For
// example, -2 is stored as MAXARG_sBx - 2.
Instruction AsBx(OpCode o, int a, int sbx) { return CREATE_ABx(o, a, static_cast<unsigned>(sbx + MAXARG_sBx)); }

// A small valid function: return 1.
FuncDesc ReturnOne()
{
    // The code has one line entry per instruction, and ends in RETURN 0 1 0. The "line information
    // of another length" and "no final RETURN" cases show the loader requires both.
    FuncDesc f;
    f.constants.push_back(NumK(1));
    f.code = {ABx(OP_LOADK, 0, 0), ABC(OP_RETURN, 0, 2, 0), ABC(OP_RETURN, 0, 1, 0)};
    f.lines = {1, 1, 1};
    return f;
}

// ---- Fixture ------------------------------------------------------------------------------------

struct BlockReader {
    const Bytes* bytes;
    size_t block;
    size_t pos = 0;
};

// Hands out slices of at most block bytes straight from the string, without copying. A zero size
// with nullptr marks the end. The string must outlive the whole lua_load call because the returned
// pointers point into it.
const char* ReadBlocks(lua_State*, void* ud, size_t* size)
{
    BlockReader* r = static_cast<BlockReader*>(ud);
    if (r->pos >= r->bytes->size()) {
        *size = 0;
        return nullptr;
    }
    // For a 10-byte chunk read in blocks of 7, the slices are 7 bytes and then 3 bytes. The next
    // call then reports the end.
    size_t n = std::min(r->block, r->bytes->size() - r->pos);
    const char* p = r->bytes->data() + r->pos;
    r->pos += n;
    *size = n;
    return p;
}

int WriteBytes(lua_State*, const void* p, size_t size, void* ud)
{
    // Appends each piece in the order lua_dump emits it and returns 1 for every write.
    static_cast<Bytes*>(ud)->append(static_cast<const char*>(p), size);
    return 1;
}

class ChunkTest : public LuaRunTest {
protected:
    void SetUp() override
    {
        LuaRunTest::SetUp();
        // The stack is emptied so that helpers reading the whole stack, such as StackText, see
        // only what the test pushed.
        lua_settop(L, 0);
    }

    // Loads bytes (source or binary) and leaves the function or the message on the top.
    int LoadBytes(const Bytes& b, const char* name = "=g", size_t block = 1 << 20)
    {
        // The default block of 1 << 20 bytes hands each chunk in these tests over in one read.
        // Smaller blocks split words and strings across reads.
        BlockReader r{&b, block};
        return lua_load(L, ReadBlocks, &r, name);
    }

    // The chunk of the function on the top; pops it.
    Bytes DumpTop()
    {
        Bytes out;
        // Output is appended to a fresh string, so a failed dump shows up both as a return other
        // than 1 and as missing bytes.
        EXPECT_EQ(lua_dump(L, WriteBytes, &out), 1);
        lua_pop(L, 1);
        return out;
    }

    Bytes Compile(const char* source, const char* name = "=g")
    {
        // A const char* source becomes a temporary Bytes here; it lives until lua_load has
        // returned.
        EXPECT_EQ(LoadBytes(source, name), 0) << lua_tostring(L, -1);
        return DumpTop();
    }

    // The message of a load that must fail with status 1.
    std::string LoadError(const Bytes& b, const char* name = "=g")
    {
        int status = LoadBytes(b, name);
        std::string msg = DescribeAt(L, -1);
        lua_settop(L, 0);
        // A status other than LUA_ERRRUN is put in front of the message, so a load that fails in
        // the wrong way cannot match an expected message.
        return status == LUA_ERRRUN ? msg : "status " + std::to_string(status) + ": " + msg;
    }

    // Loads and runs; the results or "error: message".
    std::string Run(const Bytes& b, const char* name = "=g")
    {
        if (LoadBytes(b, name) != 0) {
            // Load failures get their own prefix, so they are told apart from errors raised while
            // running.
            std::string msg = "load error: " + DescribeAt(L, -1);
            lua_settop(L, 0);
            return msg;
        }
        int status = lua_pcall(L, 0, LUA_MULTRET, 0);
        // StackText renders every result left by LUA_MULTRET, so multiple returns compare as one
        // string.
        std::string out = (status == 0 ? "" : "error: ") + StackText(L);
        lua_settop(L, 0);
        return out;
    }

    // The prototype of the function on the top.
    const Proto* TopProto() { return static_cast<LClosure*>(clvalue(L->top - 1))->p; }
};

TEST_F(ChunkTest, SmallChunkIsWrittenByteForByte)
{
    const unsigned char expected[] = {
        0x1B, 'L', 'u', 'a', 0x50, 0x01, 4, 4, 4, 6, 8, 9, 9, 8,  // header
        0xB6, 0x09, 0x93, 0x68, 0xE7, 0xF5, 0x7D, 0x41,           // 31415926.535897933
        3, 0, 0, 0, '=', 'g', 0,                                  // source
        0, 0, 0, 0,                                               // line defined
        0, 0, 0, 2,                                               // upvalues, parameters, vararg, stack
        3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,           // line information
        0, 0, 0, 0,                                               // locals
        0, 0, 0, 0,                                               // upvalue names
        1, 0, 0, 0, 9, 3, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0,        // constants: L"ab"
        0, 0, 0, 0,                                               // nested functions
        3, 0, 0, 0,                                               // code
        0x01, 0x00, 0x00, 0x00,                                   //   LOADK 0 0
        0x1F, 0x00, 0x01, 0x00,                                   //   RETURN 0 2
        0x1F, 0x80, 0x00, 0x00,                                   //   RETURN 0 1
    };
    Bytes golden(reinterpret_cast<const char*>(expected), sizeof(expected));
    // The compiler's dump and the independent writer below must both give exactly these bytes.
    EXPECT_EQ(Compile("return L\"ab\""), golden);
    FuncDesc f;
    f.constants.push_back(WStrK(u"ab"));
    f.code = {ABx(OP_LOADK, 0, 0), ABC(OP_RETURN, 0, 2, 0), ABC(OP_RETURN, 0, 1, 0)};
    f.lines = {1, 1, 1};
    // The hand-built function repeats the compiler's choices field for field: the default source
    // "=g", a stack of 2, one line per instruction.
    EXPECT_EQ(Build(f), golden);
    EXPECT_EQ(Run(golden), "L\"ab\"");
    // The golden bytes carry byte-order flag 1, so they hold only on a machine where
    // luaU_endianness reports 1.
    EXPECT_EQ(luaU_endianness(), 1);
}

TEST_F(ChunkTest, RoundTripsKeepBehaviourAndBytes)
{
    const char* sources[] = {
        "return 1, -2.5, 1e300, 'text', L\"w\\x263A\", nil, true, false",
        "local a, b = 10, 20 local function add(x, y) return x + y + a end return add(b, 1), add(1, 2)",
        "local function counter() local n = 0 return function() n = n + 1 return n end end"
        " local c = counter() c() c() return c()",
        "local t = {} for i = 1, 10 do t[i] = i * i end local s = 0 for k, v in next, t do s = s + v end return s",
        "local function f(a, ...) return a, arg.n end return f(1, 2, 3)",
        "local s = '' local i = 0 while i < 3 do i = i + 1 if i == 2 then s = s .. 'two' else s = s .. i end end"
        " repeat i = i - 1 until i == 0 return s, i",
        "local o = {v = 3} function o:get(k) return self.v * k end return o:get(2), 5 & 3, 1 << 4, 6 ^ 3",
        "local function a() local function b() local function c() return 'deep' end return c() end return b() end"
        " return a()",
        "return L\"\" .. 1, '' .. 2, {1, 2, 3, x = 'y'}",
        "x = 1\nlocal y = 2\n\nreturn x + y",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        Bytes a = Compile(source);
        // Same behaviour as the source.
        EXPECT_EQ(Run(a), Run(source));
        // Loading it and writing it again gives the same bytes, in any reading blocks.
        for (size_t block : {size_t{1}, size_t{7}, size_t{1} << 20}) {
            // Blocks of 1 and 7 bytes make the loader read fields that straddle the reader's
            // calls.
            ASSERT_EQ(LoadBytes(a, "=g", block), 0) << lua_tostring(L, -1);
            EXPECT_EQ(DumpTop(), a);
        }
        // An independent writer agrees, in this byte order and in the other.
        ASSERT_EQ(LoadBytes(a), 0);
        // nullptr as the parent source makes the main function write its own source, as lua_dump
        // does.
        FuncDesc f = DescribeProto(TopProto(), nullptr);
        lua_settop(L, 0);
        EXPECT_EQ(Build(f), a);
        Bytes big = Build(f, true);
        EXPECT_EQ(Run(big), Run(source));
        ASSERT_EQ(LoadBytes(big), 0) << lua_tostring(L, -1);
        // A chunk in the other byte order is converted on load, so dumping it again gives this
        // machine's bytes, the same as a.
        EXPECT_EQ(DumpTop(), a);  // written back in this machine's order
    }
}

TEST_F(ChunkTest, ChunkNamesInMessages)
{
    Bytes bad = Build(ReturnOne());
    // Byte 0 keeps the escape byte, and only the next signature byte is broken.
    bad[0] = 0x1B;
    bad[1] = 'X';
    EXPECT_EQ(LoadError(bad, "=g"), "\"bad signature in g\"");
    EXPECT_EQ(LoadError(bad, "@dir/file.luac"), "\"bad signature in dir/file.luac\"");
    // A name beginning with the escape byte, as bad.c_str() does here, is shown as "binary
    // string". Names starting with '=' or '@' lose that first character, and a null name is shown
    // as '?'.
    EXPECT_EQ(LoadError(bad, bad.c_str()), "\"bad signature in binary string\"");
    EXPECT_EQ(LoadError(bad, "plain"), "\"bad signature in plain\"");
    EXPECT_EQ(LoadError(bad, nullptr), "\"bad signature in ?\"");
}

TEST_F(ChunkTest, HeaderErrors)
{
    struct HeaderCase {
        size_t offset;
        unsigned char value;
        const char* message;
    };
    const HeaderCase cases[] = {
        {3, 'b', "bad signature in g"},
        {4, 0x51, "g too new: read version 5.1; expected at most 5.0"},
        {4, 0x40, "g too old: read version 4.0; expected at least 5.0"},
        {6, 8, "virtual machine mismatch in g: size of int is 4 but read 8"},
        {7, 8, "virtual machine mismatch in g: size of size_t is 4 but read 8"},
        {8, 2, "virtual machine mismatch in g: size of Instruction is 4 but read 2"},
        {9, 7, "virtual machine mismatch in g: size of OP is 6 but read 7"},
        {10, 9, "virtual machine mismatch in g: size of A is 8 but read 9"},
        {11, 8, "virtual machine mismatch in g: size of B is 9 but read 8"},
        {12, 8, "virtual machine mismatch in g: size of C is 9 but read 8"},
        {13, 4, "virtual machine mismatch in g: size of number is 8 but read 4"},
        {21, 0x42, "unknown number format in g"},
        {21, 0xFF, "unknown number format in g"},  // negative
        {20, 0xF0, "unknown number format in g"},  // a NaN
    };
    for (const HeaderCase& c : cases) {
        Bytes b = Build(ReturnOne());
        // For the NaN case, byte 21 is set to 0x7F and byte 20 to 0xF0. Together with the top bit
        // clear, this makes the exponent all ones with a nonzero fraction.
        if (c.offset == 20) b[21] = 0x7F;
        b[c.offset] = static_cast<char>(c.value);
        EXPECT_EQ(LoadError(b), "\"" + std::string(c.message) + "\"") << c.offset;
    }
    // A byte-order byte other than this machine's means the other order, not an error.
    Bytes b = Build(ReturnOne(), true);
    // Byte 5 is the byte-order flag. The chunk was written big-endian and still runs, so any flag
    // other than this machine's selects the other order.
    b[5] = 7;
    EXPECT_EQ(Run(b), "1");
}

TEST_F(ChunkTest, FunctionErrors)
{
    FuncDesc f = ReturnOne();
    // Tag 5 is none of the tags that Function writes a payload for, so only the tag byte is
    // emitted.
    f.constants.push_back(TagK(5));
    EXPECT_EQ(LoadError(Build(f)), "\"bad constant type (5) in g\"");
    f = ReturnOne();
    // The count of upvalue names must equal nups. Here one name is given while nups stays 0.
    f.upnames = {"u"};
    EXPECT_EQ(LoadError(Build(f)), "\"bad nupvalues in g: read 1; expected 0\"");
    FuncDesc inner = ReturnOne();
    inner.nups = 2;
    inner.upnames = {"a", "b", "c"};
    f = ReturnOne();
    f.nested = {inner};
    EXPECT_EQ(LoadError(Build(f)), "\"bad nupvalues in g: read 3; expected 2\"");
    f = ReturnOne();
    // A negative integer written through Int is read back as invalid and reported as a bad
    // integer, whether it is a line, a line entry or a count.
    f.lineDefined = -1;
    EXPECT_EQ(LoadError(Build(f)), "\"bad integer in g\"");
    f = ReturnOne();
    f.lines = {1, -5, 1};
    EXPECT_EQ(LoadError(Build(f)), "\"bad integer in g\"");
    f = ReturnOne();
    f.forcedLocals = -1000;
    EXPECT_EQ(LoadError(Build(f)), "\"bad integer in g\"");
    // Names and string constants are never absent.
    Bytes b = Build(ReturnOne());
    f = ReturnOne();
    f.constants = {StrK("s")};
    b = Build(f);
    // Finds string constant "s": tag 4, then length word 2. The 6 bytes from the length word
    // onward (4-byte length, 's', terminator) are replaced by a zero length word, which marks an
    // absent string.
    size_t at = b.find(std::string("\x04\x02\x00\x00\x00s", 6));
    ASSERT_NE(at, Bytes::npos);
    b.replace(at + 1, 6, std::string("\x00\x00\x00\x00", 4));
    EXPECT_EQ(LoadError(b), "\"bad code in g\"");
    // A main function without a source name takes the name it was loaded under.
    f = ReturnOne();
    f.hasSource = false;
    f.code[0] = ABC(OP_GETTABLE, 0, 0, 0);  // indexes nil
    f.code.insert(f.code.begin(), ABC(OP_LOADNIL, 0, 0, 0));
    f.lines = {7, 7, 7, 7};
    EXPECT_EQ(Run(Build(f), "=named"), "error: \"named:7: attempt to index a nil value\"");
}

TEST_F(ChunkTest, EveryTruncationIsRejected)
{
    // The function mixes string, wide and number constants with a nested function, so the cut
    // points fall inside every kind of field.
    Bytes whole = Compile("local function f(a, b) local c = a .. b return c, L\"wide\", 2.5 end return f('x', 'y')");
    ASSERT_EQ(Run(whole), "\"xy\", L\"wide\", 2.5");
    // Every length from 1 byte to one short of the whole chunk must fail, and with the same
    // message.
    for (size_t n = 1; n < whole.size(); n++)
        EXPECT_EQ(LoadError(whole.substr(0, n)), "\"unexpected end of file in g\"") << n;
}

TEST_F(ChunkTest, HostileCountsAreRejectedBeforeAllocating)
{
    // alloc.largest is reset before each load. The check requires that the load fails at end of
    // input and that no allocation of 4096 bytes or more was made first, so a count read from the
    // chunk must not size a buffer ahead of its data.
    auto check = [&](FuncDesc f, const char* what) {
        alloc.largest = 0;
        EXPECT_EQ(LoadError(Build(f)), "\"unexpected end of file in g\"") << what;
        EXPECT_LT(alloc.largest, 4096u) << what;
    };
    const int64_t huge = 0x7FFFFFFF;
    FuncDesc f = ReturnOne();
    // Written through Int as FF FF FF FF, the largest length word.
    f.forcedSourceSize = 0xFFFFFFFF;
    check(f, "source size");
    f = ReturnOne();
    f.forcedLines = huge;
    check(f, "lines");
    f = ReturnOne();
    f.forcedLocals = huge;
    check(f, "locals");
    f = ReturnOne();
    // nups is raised to match the forced name count, so the load passes the nupvalues check and
    // runs out of input while reading names.
    f.nups = 255;
    f.forcedUpnames = 255;
    check(f, "upvalue names");
    f = ReturnOne();
    f.forcedConstants = huge;
    check(f, "constants");
    f = ReturnOne();
    f.forcedNested = huge;
    check(f, "nested functions");
    f = ReturnOne();
    f.forcedNested = 3;  // room for one nested function, not three
    f.nested = {ReturnOne()};
    check(f, "nested functions that do not fit");
    f = ReturnOne();
    f.forcedCode = huge;
    check(f, "code");
    f = ReturnOne();
    f.constants = {WStrK(u"w")};
    Bytes b = Build(f);
    // Finds the wide constant: tag 9, then length 2 (one unit plus terminator). Its length word is
    // then replaced by FF FF FF FF.
    size_t at = b.find(std::string("\x09\x02\x00\x00\x00", 5));
    ASSERT_NE(at, Bytes::npos);
    b.replace(at + 1, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    alloc.largest = 0;
    EXPECT_EQ(LoadError(b), "\"unexpected end of file in g\"");
    EXPECT_LT(alloc.largest, 4096u);
}

TEST_F(ChunkTest, CodeThatBreaksTheRulesIsRejected)
{
    struct CodeCase {
        const char* what;
        void (*change)(FuncDesc& f);
    };
    const CodeCase cases[] = {
        {"no final RETURN", [](FuncDesc& f) { f.code.pop_back(); f.lines.pop_back(); f.code.push_back(ABx(OP_LOADK, 0, 0)); f.lines.push_back(1); }},
        {"no code", [](FuncDesc& f) { f.code.clear(); f.lines.clear(); }},
        {"stack above 250", [](FuncDesc& f) { f.maxStack = 251; }},
        {"line information of another length", [](FuncDesc& f) { f.lines.pop_back(); }},
        {"parameters beyond the stack", [](FuncDesc& f) { f.numparams = 2; f.isVararg = 1; }},
        {"register beyond the stack", [](FuncDesc& f) { f.code[0] = ABx(OP_LOADK, 2, 0); }},
        {"constant beyond the table", [](FuncDesc& f) { f.code[0] = ABx(OP_LOADK, 0, 1); }},
        {"RK constant beyond the table", [](FuncDesc& f) { f.code[0] = ABC(OP_ADD, 0, 0, MAXSTACK + 3); }},
        {"global named by a number", [](FuncDesc& f) { f.code[0] = ABx(OP_GETGLOBAL, 0, 0); }},
        {"unknown opcode", [](FuncDesc& f) { f.code[0] = ABC(static_cast<OpCode>(45), 0, 0, 0); }},
        {"jump past the end", [](FuncDesc& f) { f.code[0] = AsBx(OP_JMP, 0, 5); }},
        {"jump before the start", [](FuncDesc& f) { f.code[0] = AsBx(OP_JMP, 0, -2); }},
        {"loop preparation jumping out", [](FuncDesc& f) { f.code[0] = AsBx(OP_TFORPREP, 0, 100); }},
        {"test without its jump", [](FuncDesc& f) { f.code[0] = ABC(OP_EQ, 0, 0, 0); }},
        {"upvalue that does not exist", [](FuncDesc& f) { f.code[0] = ABC(OP_GETUPVAL, 0, 0, 0); }},
        {"closure of a missing function", [](FuncDesc& f) { f.code[0] = ABx(OP_CLOSURE, 0, 0); }},
        {"closure without its upvalue moves", [](FuncDesc& f) {
             // The closure's function has one upvalue, but the next instruction is RETURN, not the
             // instruction that supplies that upvalue.
             FuncDesc inner = ReturnOne();
             inner.nups = 1;
             f.nested = {inner};
             f.code[0] = ABx(OP_CLOSURE, 0, 0);
         }},
        {"call beyond the stack", [](FuncDesc& f) { f.code[0] = ABC(OP_CALL, 0, 4, 1); }},
        {"open call not followed by its user", [](FuncDesc& f) {
             // C = 0 leaves an open number of results, and the next instruction, LOADK, does not
             // take them.
             f.code.insert(f.code.begin(), ABC(OP_CALL, 0, 1, 0));
             f.lines.push_back(1);
         }},
        {"LOADBOOL skipping the last instruction", [](FuncDesc& f) {
             // With C = 1, LOADBOOL skips the next instruction, which here is the last one, so
             // execution would run past the end.
             f.code = {ABC(OP_LOADBOOL, 0, 1, 1), ABC(OP_RETURN, 0, 1, 0)};
             f.lines = {1, 1};
         }},
        {"CONCAT of fewer than two", [](FuncDesc& f) { f.code[0] = ABC(OP_CONCAT, 0, 1, 1); }},
        {"SETLIST beyond the stack", [](FuncDesc& f) { f.code[0] = ABx(OP_SETLIST, 0, 4); }},
        {"RETURN beyond the stack", [](FuncDesc& f) { f.code[1] = ABC(OP_RETURN, 0, 5, 0); }},
        {"main function with upvalues", [](FuncDesc& f) { f.nups = 1; }},
    };
    EXPECT_EQ(Run(Build(ReturnOne())), "1");
    for (const CodeCase& c : cases) {
        FuncDesc f = ReturnOne();
        c.change(f);
        EXPECT_EQ(LoadError(Build(f)), "\"bad code in g\"") << c.what;
        // Inside a nested function just the same.
        FuncDesc outer = ReturnOne();
        // This case is only meaningful for the main function, so it is not wrapped in an outer
        // function.
        if (std::string(c.what) != "main function with upvalues") {
            outer.nested = {f};
            EXPECT_EQ(LoadError(Build(outer)), "\"bad code in g\"") << c.what << " (nested)";
        }
    }
}

TEST_F(ChunkTest, RunningOutOfMemoryWhileLoadingLeavesNothingBehind)
{
    Bytes chunk = Compile("local function f(a) return function() return a, 'k', L\"w\" end end return f(1)()");
    int failures = 0;
    // Each pass arms a failure one step later than the last, until a load gets through. Every
    // failing pass must report LUA_ERRMEM with the standard message.
    for (long n = 1; n < 2000; n++) {
        alloc.FailIn(n);
        int status = LoadBytes(chunk);
        alloc.Heal();
        if (status == 0) break;
        failures++;
        EXPECT_EQ(status, LUA_ERRMEM) << n;
        EXPECT_EQ(StackText(L), "\"not enough memory\"") << n;
        lua_settop(L, 0);
        lua_setgcthreshold(L, 0);  // the partly built functions are freed
    }
    // More than five failing points shows that the loop reached allocations across the whole load,
    // not just the first.
    EXPECT_GT(failures, 5);
    lua_settop(L, 0);
    // After all the failed loads, the same chunk still loads and runs normally.
    EXPECT_EQ(Run(chunk), "1, \"k\", L\"w\"");
}

TEST_F(ChunkTest, NestingDepthIsLimited)
{
    auto chain = [](int depth) {
        // chain(depth) wraps ReturnOne in depth outer functions, so chain(150) holds 151 functions
        // nested one inside the next.
        FuncDesc f = ReturnOne();
        for (int i = 0; i < depth; i++) {
            FuncDesc outer = ReturnOne();
            outer.nested = {f};
            f = outer;
        }
        return f;
    };
    EXPECT_EQ(Run(Build(chain(150))), "1");
    // At a depth of 250 the load is refused as bad code, while a depth of 150 loads and runs.
    EXPECT_EQ(LoadError(Build(chain(250))), "\"bad code in g\"");
}

TEST_F(ChunkTest, CompiledCodePassesTheCheck)
{
    const char* sources[] = {
        "local a, b, c = 1, 'x', L\"y\" local t = {a, b, c, n = 3; [10] = true}"
        " for i = 1, 3 do for k, v in next, t do if v == nil or k ~= i then a = a + 1 end end end"
        " local function f(...) local x = arg[1] return function() x = x .. b return x, t, c end end"
        " while a < 100 do a = a * 2 if a > 50 then break end end"
        " repeat a = a - 1 until not (a > 10 and b)"
        " local o = {} function o:m(p, q) return self, p or q, not p, -p, p & q, p ^ q end"
        " return f(1, 2)(), o:m(1, 2), a <= 3, a >= 3, {f(), f()}",
        "local x = 1 local y = x == 1 and 'a' or 'b' local z = {} z.a, z.b = x, y return z.a + 1",
    };
    for (const char* s : sources) {
        ASSERT_EQ(LoadBytes(s), 0) << lua_tostring(L, -1);
        // An explicit stack walks every prototype reachable from the main function, so each nested
        // function is checked too.
        std::vector<const Proto*> todo{TopProto()};
        int checked = 0;
        while (!todo.empty()) {
            const Proto* p = todo.back();
            todo.pop_back();
            EXPECT_EQ(luaG_checkcode(p), 1);
            checked++;
            for (int i = 0; i < p->sizep; i++) todo.push_back(p->p[i]);
        }
        EXPECT_GE(checked, 1);
        lua_settop(L, 0);
    }
}

TEST_F(ChunkTest, DumpWritesOnlyLuaFunctionsWithoutUpvalues)
{
    Bytes out;
    lua_pushcfunction(L, NativePCall);
    // A C function cannot be dumped, and lua_dump returns 0 without writing.
    EXPECT_EQ(lua_dump(L, WriteBytes, &out), 0);
    lua_settop(L, 0);
    ASSERT_EQ(LoadBytes("local u = 1 return function() return u end"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    // The closure returned here captures u, and a function with upvalues is refused in the same
    // way.
    EXPECT_EQ(lua_dump(L, WriteBytes, &out), 0);
    lua_pushnumber(L, 1);
    EXPECT_EQ(lua_dump(L, WriteBytes, &out), 0);
    EXPECT_TRUE(out.empty());
    lua_settop(L, 0);
    // A function nested in a chunk is written with its own source name only
    // when that differs from its parent's.
    ASSERT_EQ(LoadBytes("return function() return 2 end"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    Bytes nested = DumpTop();
    // Dumped on its own, the function heads the chunk. Its source therefore sits at offset 22,
    // right after the 14 header bytes and the 8-byte number.
    EXPECT_EQ(nested.substr(22, 7), std::string("\x03\x00\x00\x00=g\x00", 7));
    EXPECT_EQ(Run(nested), "2");
}

} // namespace
