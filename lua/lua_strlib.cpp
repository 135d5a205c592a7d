// The string library: the byte-string functions, escape expansion
// ("lualex"), and the string table as the per-type metatable of strings.
// Wide strings are rejected wherever bytes are needed.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"

namespace {

// Turns a 1-based position, where negative values count from the end, into a plain index. With len
// 5, -1 gives 5 and -5 gives 1, but -7 gives -1 and 0 stays 0, so callers must clamp.
long PosRelat(long pos, size_t len)
{
    return pos >= 0 ? pos : static_cast<long>(len) + pos + 1;
}

int str_len(lua_State* L)
{
    size_t l = 0;
    luaL_checklstring(L, 1, &l);
    lua_pushnumber(L, static_cast<lua_Number>(l));
    return 1;
}

int str_sub(lua_State* L)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    long start = PosRelat(luaL_checklong(L, 2), l);
    long end = PosRelat(luaL_optlong(L, 3, -1), l);
    // Out-of-range bounds are clamped, not refused: sub("hello", 2, -2) gives "ell", sub("hello",
    // 0, 99) gives the whole text, and a start past the end gives the empty string.
    if (start < 1) start = 1;
    if (end > static_cast<long>(l)) end = static_cast<long>(l);
    if (start <= end)
        lua_pushlstring(L, s + start - 1, static_cast<size_t>(end - start + 1));
    else
        lua_pushliteral(L, "");
    return 1;
}

// From this length on, a string is mapped through a table of the 256 answers
// of the case function, asked anew on every call (they follow the locale).
constexpr size_t kMapTableFrom = 256;

// Maps every byte of the string argument through a case function of the C
// library.
template <typename Map> int MapBytes(lua_State* L, Map map)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    // Works on a copy, since the argument text is const.
    std::string out(s, l);
    // At 256 bytes or more, 256 library calls fill a table first; shorter texts call the function
    // once per byte, at most 255 times.
    if (l >= kMapTableFrom) {
        unsigned char table[256];
        for (int c = 0; c < 256; c++)
            table[c] = static_cast<unsigned char>(map(c));
        for (char& c : out)
            c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    } else {
        for (char& c : out)
            c = static_cast<char>(map(static_cast<unsigned char>(c)));
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int str_lower(lua_State* L) { return MapBytes(L, [](int c) { return std::tolower(c); }); }
int str_upper(lua_State* L) { return MapBytes(L, [](int c) { return std::toupper(c); }); }

int str_rep(lua_State* L)
{
    size_t l = 0;
    luaL_Buffer b;
    const char* s = luaL_checklstring(L, 1, &l);
    int n = luaL_checkint(L, 2);
    luaL_buffinit(L, &b);
    while (n-- > 0) luaL_addlstring(&b, s, l);
    luaL_pushresult(&b);
    return 1;
}

int str_byte(lua_State* L)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    long pos = PosRelat(luaL_optlong(L, 2, 1), l);
    // Position 0 or a position outside the text returns no value at all, not nil.
    if (pos <= 0 || static_cast<size_t>(pos) > l) return 0;
    lua_pushnumber(L, static_cast<unsigned char>(s[pos - 1]));
    return 1;
}

int str_char(lua_State* L)
{
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; i++) {
        int c = luaL_checkint(L, i);
        // The round trip through unsigned char rejects anything outside 0 to 255: 256 becomes 0
        // and -1 becomes 255, and neither equals the original.
        luaL_argcheck(L, static_cast<unsigned char>(c) == c, i, "invalid value");
        luaL_putchar(&b, static_cast<char>(c));
    }
    luaL_pushresult(&b);
    return 1;
}

int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expands the lexer's escape sequences. With wide set every character is
// written as a UTF-16LE unit (low byte, then high byte).
int str_lualex(lua_State* L)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    bool wide = luaL_checknumber(L, 2) != 0;
    std::string out;
    // Every output character goes through put. It writes the low byte, and when wide also the next
    // byte, so all later cases only choose a value.
    auto put = [&](unsigned value) {
        out += static_cast<char>(value & 0xFF);
        if (wide) out += static_cast<char>((value >> 8) & 0xFF);
    };
    size_t i = 0;
    while (i < l) {
        unsigned char c = static_cast<unsigned char>(s[i++]);
        if (c != '\\') {
            put(c);
            continue;
        }
        if (i >= l) {  // a backslash that ends the text
            put(0);
            break;
        }
        unsigned char e = static_cast<unsigned char>(s[i++]);
        switch (e) {
        case 'a': put(7); break;
        case 'b': put(8); break;
        case 'f': put(12); break;
        case 'n': put(10); break;
        case 'r': put(13); break;
        case 't': put(9); break;
        case 'v': put(11); break;
        case 'x': {
            // \x reads up to 2 hex digits (4 when wide) and stops early at a non-digit. "\x41"
            // gives 0x41, wide "\x263A" gives bytes 0x3A 0x26, and \x followed by no digit yields
            // a plain x.
            unsigned value = 0;
            int digits = 0;
            int maxDigits = wide ? 4 : 2;
            while (digits < maxDigits && i < l && HexValue(static_cast<unsigned char>(s[i])) >= 0) {
                value = value * 16 + static_cast<unsigned>(HexValue(static_cast<unsigned char>(s[i++])));
                digits++;
            }
            put(digits == 0 ? 'x' : value);
            break;
        }
        default:
            // A decimal escape takes up to three digits and keeps the value modulo 256, even when
            // wide: \65 gives 65 and \300 gives 44.
            if (std::isdigit(e)) {
                unsigned value = e - '0';
                for (int digits = 1; digits < 3 && i < l && std::isdigit(static_cast<unsigned char>(s[i])); digits++)
                    value = value * 10 + static_cast<unsigned>(s[i++] - '0');
                put(value % 256);
            } else {
                // Any other escaped character stands for itself, so a doubled backslash gives one
                // backslash and an escaped quote gives a quote.
                put(e);
            }
            break;
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// ---- format ----------------------------------------------------------------------------------

constexpr size_t MAX_ITEM = 512;
// form holds a '%', the scanned specification and a terminator, so ScanFormat refuses
// specifications longer than MAX_FORMAT - 1 characters.
constexpr int MAX_FORMAT = 20;
const char FMT_FLAGS[] = "-+ #0";

// A number truncated toward zero to 64 bits (out of range: the most negative value).
int64_t ToInt64(lua_Number d)
{
    // NaN fails both tests and also yields INT64_MIN; -2^63 itself falls to the fallback, which
    // has the same value.
    if (d > -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
    return INT64_MIN;
}

void AddQuoted(lua_State* L, luaL_Buffer* b, int arg)
{
    char hex[16];
    // Escapes one unit. Control characters, quote and backslash get their named escapes. Other
    // units of 256 or more, or units that are not printable, become hex with four digits for wide
    // units and two otherwise: byte 1 gives \x01 and wide unit 0x263A gives \x263a.
    auto escape = [&](unsigned unit, bool wideUnit) {
        switch (unit) {
        case 7: luaL_addlstring(b, "\\a", 2); return;
        case 8: luaL_addlstring(b, "\\b", 2); return;
        case 9: luaL_addlstring(b, "\\t", 2); return;
        case 10: luaL_addlstring(b, "\\n", 2); return;
        case 11: luaL_addlstring(b, "\\v", 2); return;
        case 12: luaL_addlstring(b, "\\f", 2); return;
        case 13: luaL_addlstring(b, "\\r", 2); return;
        case '"': luaL_addlstring(b, "\\\"", 2); return;
        case '\\': luaL_addlstring(b, "\\\\", 2); return;
        default: break;
        }
        if (unit >= 256 || !std::isprint(static_cast<int>(unit & 0xFF))) {
            int n = std::snprintf(hex, sizeof(hex), wideUnit ? "\\x%04x" : "\\x%02x", unit);
            luaL_addlstring(b, hex, static_cast<size_t>(n));
        } else {
            luaL_putchar(b, static_cast<char>(unit));
        }
    };
    // A wide argument is written as L"..." with every unit escaped as wide; anything else goes
    // through luaL_checklstring as bytes.
    if (lua_type(L, arg) == LUA_TWSTRING) {
        const lua_WChar* w = lua_towstring(L, arg);
        size_t n = lua_strlen(L, arg);
        luaL_addlstring(b, "L\"", 2);
        for (size_t i = 0; i < n; i++) escape(w[i], true);
        luaL_putchar(b, '"');
        return;
    }
    size_t l = 0;
    const char* s = luaL_checklstring(L, arg, &l);
    luaL_putchar(b, '"');
    for (size_t i = 0; i < l; i++) escape(static_cast<unsigned char>(s[i]), false);
    luaL_putchar(b, '"');
}

// The classic quoting: quote, backslash and newline escaped, zero as "\\000".
void AddClassicQuoted(lua_State* L, luaL_Buffer* b, int arg)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, arg, &l);
    luaL_putchar(b, '"');
    for (size_t i = 0; i < l; i++) {
        switch (s[i]) {
        case '"':
        case '\\':
        // The newline byte itself follows the backslash, not the letter n.
        case '\n':
            luaL_putchar(b, '\\');
            luaL_putchar(b, s[i]);
            break;
        case '\0':
            luaL_addlstring(b, "\\000", 4);
            break;
        default:
            luaL_putchar(b, s[i]);
            break;
        }
    }
    luaL_putchar(b, '"');
}

const char* ScanFormat(lua_State* L, const char* strfrmt, char* form, int* hasprecision)
{
    // Skips any flags, up to two width digits and up to two precision digits, leaving p on the
    // conversion letter. For "5.2f", p stops on 'f', n is 4 and form becomes "%5.2f".
    const char* p = strfrmt;
    while (*p != '\0' && std::strchr(FMT_FLAGS, *p)) p++;
    if (std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (*p == '.') {
        p++;
        *hasprecision = 1;
        if (std::isdigit(static_cast<unsigned char>(*p))) p++;
        if (std::isdigit(static_cast<unsigned char>(*p))) p++;
    }
    // A third digit in the width or the precision is refused here.
    if (std::isdigit(static_cast<unsigned char>(*p))) luaL_error(L, "invalid format (width or precision too long)");
    // The check keeps '%', the n copied characters and the terminator within form's MAX_FORMAT + 1
    // bytes.
    if (p - strfrmt + 2 > MAX_FORMAT) luaL_error(L, "invalid format (too long)");
    form[0] = '%';
    size_t n = static_cast<size_t>(p - strfrmt + 1);
    std::memcpy(form + 1, strfrmt, n);
    form[n + 1] = '\0';
    return p;
}

// Appends the bytes of a little-endian value.
void AddBytes(luaL_Buffer* b, uint64_t v, int count)
{
    // Writes the low count bytes of v, least significant first, whatever the host byte order.
    for (int i = 0; i < count; i++) luaL_putchar(b, static_cast<char>((v >> (8 * i)) & 0xFF));
}

int str_format(lua_State* L)
{
    int arg = 1;
    size_t sfl = 0;
    const char* strfrmt = luaL_checklstring(L, arg, &sfl);
    const char* strfrmt_end = strfrmt + sfl;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (strfrmt < strfrmt_end) {
        if (*strfrmt != '%') {
            luaL_putchar(&b, *strfrmt++);
            continue;
        }
        // A doubled percent writes one '%' and consumes no argument.
        if (*++strfrmt == '%') {
            luaL_putchar(&b, *strfrmt++);
            continue;
        }
        char form[MAX_FORMAT + 1];
        char buff[MAX_ITEM];
        int hasprecision = 0;
        // Positional items such as "1$d" are refused.
        if (std::isdigit(static_cast<unsigned char>(*strfrmt)) && *(strfrmt + 1) == '$')
            luaL_error(L, "obsolete option (d$) to `format'");
        // Each item consumes the next argument, starting at 2; %q, %Q, %B and the binary items do
        // too.
        arg++;
        strfrmt = ScanFormat(L, strfrmt, form, &hasprecision);
        // The scan can stop at the end of the text without a conversion letter, as in a format
        // ending with "%5".
        if (strfrmt >= strfrmt_end) luaL_error(L, "invalid option to `format'");
        int n = 0;
        switch (*strfrmt++) {
        case 'c':
        case 'd':
        case 'i':
            n = std::snprintf(buff, sizeof(buff), form, luaL_checkint(L, arg));
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            // The number is truncated to 64 bits and cut to the low 32, so -1 prints as ffffffff
            // with %x, and values of 2^32 or more wrap.
            n = std::snprintf(buff, sizeof(buff), form,
                              static_cast<unsigned>(static_cast<uint64_t>(ToInt64(luaL_checknumber(L, arg))) & 0xFFFFFFFFu));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            n = std::snprintf(buff, sizeof(buff), form, luaL_checknumber(L, arg));
            break;
        // The quoting, boolean and binary items append directly and continue, ignoring any width
        // or flags that were scanned.
        case 'q':
            AddClassicQuoted(L, &b, arg);
            continue;
        case 'Q':
            AddQuoted(L, &b, arg);
            continue;
        case 'B': {
            int t = lua_type(L, arg);
            // nil or a missing argument counts as false; any other non-boolean type is a type
            // error.
            if (t != LUA_TBOOLEAN && t != LUA_TNIL && t != LUA_TNONE) luaL_typerror(L, arg, "boolean");
            luaL_addstring(&b, lua_toboolean(L, arg) ? "true" : "false");
            continue;
        }
        // Binary items append raw little-endian bytes. bF writes a double (8 bytes) and bf a float
        // (4). bd writes the low 4 bytes of the 64-bit truncation, and bw and bb the low 2 or 1
        // byte of the integer. An unknown second letter appends nothing but still uses up the
        // argument.
        case 'b': {
            // A binary item needs its second letter; at the end of the format there is none.
            if (strfrmt >= strfrmt_end) {
                strfrmt = strfrmt_end;
                continue;
            }
            switch (*strfrmt++) {
            case 'F': {
                double d = luaL_checknumber(L, arg);
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                AddBytes(&b, bits, 8);
                break;
            }
            case 'f': {
                float f = static_cast<float>(luaL_checknumber(L, arg));
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                AddBytes(&b, bits, 4);
                break;
            }
            case 'd':
                AddBytes(&b, static_cast<uint64_t>(ToInt64(luaL_checknumber(L, arg))), 4);
                break;
            case 'w':
                AddBytes(&b, static_cast<uint32_t>(luaL_checkint(L, arg)), 2);
                break;
            case 'b':
                AddBytes(&b, static_cast<uint32_t>(luaL_checkint(L, arg)), 1);
                break;
            default:
                break;
            }
            continue;
        }
        case 's': {
            size_t l = 0;
            const char* s = luaL_checklstring(L, arg, &l);
            // Without a precision, texts of 100 bytes or more are appended whole, since snprintf
            // into buff would cut them at MAX_ITEM - 1 bytes.
            if (!hasprecision && l >= 100) {
                lua_pushvalue(L, arg);
                luaL_addvalue(&b);
                continue;
            }
            n = std::snprintf(buff, sizeof(buff), form, s);
            break;
        }
        default:
            luaL_error(L, "invalid option to `format'");
        }
        // The count from snprintf keeps a zero byte written by %c.
        if (n > 0) luaL_addlstring(&b, buff, std::min(static_cast<size_t>(n), sizeof(buff) - 1));
    }
    luaL_pushresult(&b);
    return 1;
}

// ---- dump ------------------------------------------------------------------------------------

int DumpWriter(lua_State*, const void* b, size_t size, void* B)
{
    // Each chunk that lua_dump produces is appended to the buffer passed as B.
    luaL_addlstring(static_cast<luaL_Buffer*>(B), static_cast<const char*>(b), size);
    return 1;
}

int str_dump(lua_State* L)
{
    luaL_Buffer b;
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 1);  // the function is dumped from the top
    luaL_buffinit(L, &b);
    // All dumped chunks become one string result; a function that lua_dump cannot dump raises an
    // error instead.
    if (!lua_dump(L, DumpWriter, &b)) luaL_error(L, "unable to dump given function");
    luaL_pushresult(&b);
    return 1;
}

// ---- Patterns --------------------------------------------------------------------------------

constexpr int CAP_UNFINISHED = -1;
// Capture lengths use two negative markers: CAP_UNFINISHED while a capture is still open, and
// CAP_POSITION for "()", which captures a position instead of text.
constexpr int CAP_POSITION = -2;
constexpr int MAX_CAPTURES = 32;
// Every repetition, optional item and capture of a pattern nests one more
// call of the matcher; a pattern with more of them than this is refused
// instead of exhausting the native stack.
constexpr int MAX_MATCH_DEPTH = 200;
constexpr char ESC = '%';
// str_find searches a pattern as plain text when it contains none of these characters.
const char SPECIALS[] = "^$*+?.([%-";

// The character classes of patterns that the C library answers: %a, %c,
// %d, %l, %p, %s, %u, %w, %x (numbered 0 to 8 in this order).
constexpr int kClassCount = 9;
// After this many class tests a match asks the C library once for all 256
// bytes of a class and keeps the answers: long subjects test classes many
// times, short ones keep the direct calls.
constexpr int kClassTestsBeforeTable = 256;

// Holds the subject bounds and the captures for one search. capture[i].len is a byte length or one
// of the two markers, and level counts the captures started so far. Only classtests and tabled
// have initialisers, so callers must set L, depth, src_init, src_end and level themselves.
struct MatchState {
    const char* src_init;
    const char* src_end;
    lua_State* L;
    int level;
    int depth;  // nested calls of Match
    struct {
        const char* init;
        long len;
    } capture[MAX_CAPTURES];
    int classtests = 0;   // class tests answered by the C library
    unsigned tabled = 0;  // bit k: classbytes[k] holds class k (1 for a member)
    unsigned char classbytes[kClassCount][256];
};

const char* Match(MatchState* ms, const char* s, const char* p);

inline int UChar(char c) { return static_cast<unsigned char>(c); }

int CheckCapture(MatchState* ms, int l)
{
    // l arrives as the digit character, so '1' maps to capture 0; "%0", a capture not yet started
    // or one still open is an error.
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED) luaL_error(ms->L, "invalid capture index");
    return l;
}

// Finds the innermost capture still open, which a ')' closes; with none open the pattern is
// malformed.
int CaptureToClose(MatchState* ms)
{
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == CAP_UNFINISHED) return level;
    luaL_error(ms->L, "invalid pattern capture");
}

// Returns the pattern position just after one single-character class: two characters on for "%x",
// past the closing ']' for a set, one on otherwise. A ']' right after '[' or "[^" is a member, so
// "[]a]" ends after its second ']', and "%]" inside a set does not close it.
const char* ClassEnd(MatchState* ms, const char* p)
{
    switch (*p++) {
    case ESC:
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with `%%')");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        do {
            if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing `]')");
            if (*(p++) == ESC && *p != '\0') p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// What a character after "%" names: a library class (0 to 8), 9 for the
// zero byte (z), or -1 for a character that stands for itself; 16 is added
// for an upper-case letter, which names the complement.
constexpr int kZeroClass = 9;
constexpr int kComplement = 16;
// Built at compile time. The letters of "acdlpsuwxz" get their index, so 'd' is 2 and 'z' is 9,
// and each upper-case letter gets that index plus 16, so 'D' is 18.
constexpr std::array<signed char, 256> kClassOf = [] {
    std::array<signed char, 256> of{};
    for (auto& code : of)
        code = -1;
    const char letters[] = "acdlpsuwxz";
    for (int k = 0; letters[k] != '\0'; k++) {
        of[static_cast<unsigned char>(letters[k])] = static_cast<signed char>(k);
        of[static_cast<unsigned char>(letters[k] - 'a' + 'A')] = static_cast<signed char>(k + kComplement);
    }
    return of;
}();

// Whether byte c is in library class k, as the C library answers in the
// current locale.
bool InLibraryClass(int k, int c)
{
    // Class 8, the letter x, is the default case.
    switch (k) {
    case 0:
        return std::isalpha(c) != 0;
    case 1:
        return std::iscntrl(c) != 0;
    case 2:
        return std::isdigit(c) != 0;
    case 3:
        return std::islower(c) != 0;
    case 4:
        return std::ispunct(c) != 0;
    case 5:
        return std::isspace(c) != 0;
    case 6:
        return std::isupper(c) != 0;
    case 7:
        return std::isalnum(c) != 0;
    default:
        return std::isxdigit(c) != 0;
    }
}

// Byte c in library class k, for a class not yet kept in a table: asks the
// C library, and once enough tests were made keeps its answers for all bytes.
bool TestClass(MatchState* ms, int k, int c)
{
    // The count is shared by all classes. After 256 direct tests, each later test of a class not
    // yet tabled fills that class's 256 answers once, and later tests of that class read the
    // table.
    if (++ms->classtests <= kClassTestsBeforeTable)
        return InLibraryClass(k, c);
    for (int b = 0; b < 256; b++)
        ms->classbytes[k][b] = InLibraryClass(k, b);
    ms->tabled |= 1u << k;
    return ms->classbytes[k][c] != 0;
}

// Byte c against the character cl after "%".
inline int MatchClass(MatchState* ms, int c, int cl)
{
    // The low four bits give the class and bit 16 the complement, so 'S' is 21, class 5 (space)
    // negated. A code of -1 compares c with the character itself, so "%." matches only a dot.
    const int code = kClassOf[static_cast<size_t>(cl)];
    if (code < 0)
        return cl == c;
    const int k = code & (kComplement - 1);
    bool res;
    if (k == kZeroClass)
        res = c == 0;
    else if ((ms->tabled & (1u << k)) != 0)
        res = ms->classbytes[k][c] != 0;
    else
        res = TestClass(ms, k, c);
    return (code & kComplement) != 0 ? !res : res;
}

int MatchBracketClass(MatchState* ms, int c, const char* p, const char* ec)
{
    // p points at '[' and ec at the closing ']'; a leading '^' flips every answer.
    int sig = 1;
    if (*(p + 1) == '^') {
        sig = 0;
        p++;
    }
    while (++p < ec) {
        if (*p == ESC) {
            p++;
            if (MatchClass(ms, c, UChar(*p)))
                return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (UChar(*(p - 2)) <= c && c <= UChar(*p)) return sig;
        } else if (UChar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

int SingleMatch(MatchState* ms, int c, const char* p, const char* ep)
{
    // ep is the position after the class as given by ClassEnd, so ep - 1 is a set's closing ']'.
    switch (*p) {
    case '.': return 1;
    case ESC:
        return MatchClass(ms, c, UChar(*(p + 1)));
    case '[':
        return MatchBracketClass(ms, c, p, ep - 1);
    default: return UChar(*p) == c;
    }
}

const char* MatchBalance(MatchState* ms, const char* s, const char* p)
{
    // Both delimiters must follow %b, as in "%b()", and the subject must start with the opening
    // one.
    if (*p == 0 || *(p + 1) == 0) luaL_error(ms->L, "unbalanced pattern");
    if (s >= ms->src_end || *s != *p) return nullptr;
    int b = *p;
    int e = *(p + 1);
    int cont = 1;
    // Counts nesting, so "(a(b))c" against "%b()" returns the position of 'c'. A close is tested
    // before an open, so with equal delimiters such as "%b''" the next one closes.
    while (++s < ms->src_end) {
        if (*s == e) {
            if (--cont == 0) return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    // Greedy: counts how many characters match, then tries the rest of the pattern from the
    // longest run back down to zero repeats and returns the first success.
    long i = 0;
    while (s + i < ms->src_end && SingleMatch(ms, UChar(*(s + i)), p, ep))
        i++;
    while (i >= 0) {
        const char* res = Match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    // Lazy: tries the rest of the pattern first and takes one more matching character only when
    // that fails.
    for (;;) {
        const char* res = Match(ms, s, ep + 1);
        if (res != nullptr) return res;
        if (s < ms->src_end && SingleMatch(ms, UChar(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, int what)
{
    // Opens a capture and matches the rest; on failure the level is dropped again, so backtracking
    // sees the captures as they were.
    int level = ms->level;
    if (level >= MAX_CAPTURES) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    if (res == nullptr) ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p)
{
    // Closes the innermost open capture with its length; if the rest fails, the capture is marked
    // open again for the next alternative.
    int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    if (res == nullptr) ms->capture[l].len = CAP_UNFINISHED;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    size_t len = static_cast<size_t>(ms->capture[l].len);
    // A position capture's negative length becomes a huge size_t here, so a back reference to it
    // never matches.
    if (static_cast<size_t>(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

struct MatchDepth {
    // Counts the current nesting of Match calls and raises "pattern too complex" past
    // MAX_MATCH_DEPTH; the destructor takes the count back on every return.
    explicit MatchDepth(MatchState* state) : ms(state)
    {
        if (++ms->depth > MAX_MATCH_DEPTH) luaL_error(ms->L, "pattern too complex");
    }
    ~MatchDepth() { ms->depth--; }
    MatchDepth(const MatchDepth&) = delete;
    MatchDepth& operator=(const MatchDepth&) = delete;
    MatchState* ms;
};

const char* Match(MatchState* ms, const char* s, const char* p)
{
    MatchDepth guard(ms);
    // Plain characters and classes without a suffix, %b, %f and back references advance inside
    // this loop; only captures, '?', '*', '+' and '-' recurse.
    for (;;) {
        switch (*p) {
        case '(':
            if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, CAP_POSITION);
            return StartCapture(ms, s, p + 1, CAP_UNFINISHED);
        case ')':
            return EndCapture(ms, s, p + 1);
        case '\0':
            return s;
        case ESC:
            if (*(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (s == nullptr) return nullptr;
                // Skips "%b" and its two delimiters.
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[') luaL_error(ms->L, "missing `[' after `%%f' in pattern");
                const char* ep = ClassEnd(ms, p);
                // A frontier matches where the previous byte is outside the set and the current
                // one is inside. The subject's start and end count as '\0', so "%f[%a]" matches
                // just before the 'h' of "hello".
                char previous = (s == ms->src_init) ? '\0' : *(s - 1);
                char current = (s < ms->src_end) ? *s : '\0';
                if (MatchBracketClass(ms, UChar(previous), p, ep - 1) ||
                    !MatchBracketClass(ms, UChar(current), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(UChar(*(p + 1)))) {
                s = MatchCapture(ms, s, UChar(*(p + 1)));
                if (s == nullptr) return nullptr;
                p += 2;
                continue;
            }
            break;
        case '$':
            // '$' anchors only as the last pattern character; anywhere else it is matched
            // literally.
            if (*(p + 1) == '\0') return (s == ms->src_end) ? s : nullptr;
            break;
        default:
            break;
        }
        // A single character class, maybe with a repetition suffix.
        const char* ep = ClassEnd(ms, p);
        int m = s < ms->src_end && SingleMatch(ms, UChar(*s), p, ep);
        switch (*ep) {
        case '?': {
            const char* res;
            // Tries with the optional character consumed first, then goes on without it.
            if (m && (res = Match(ms, s + 1, ep + 1)) != nullptr) return res;
            p = ep + 1;
            continue;
        }
        case '*':
            return MaxExpand(ms, s, p, ep);
        case '+':
            // '+' requires one match and then behaves like '*' on the rest.
            return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return MinExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

void PushOneCapture(MatchState* ms, int i)
{
    long l = ms->capture[i].len;
    if (l == CAP_UNFINISHED) luaL_error(ms->L, "unfinished capture");
    // A position capture is pushed as its 1-based position number; a text capture is pushed as its
    // string.
    if (l == CAP_POSITION)
        lua_pushnumber(ms->L, static_cast<lua_Number>(ms->capture[i].init - ms->src_init + 1));
    else
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e)
{
    luaL_checkstack(ms->L, ms->level, "too many captures");
    // With no captures and s given, the whole match is the single value; str_find passes null and
    // so gets no extra values.
    if (ms->level == 0 && s) {
        lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
        return 1;
    }
    for (int i = 0; i < ms->level; i++) PushOneCapture(ms, i);
    return ms->level;
}

const char* MemFind(const char* s1, size_t l1, const char* s2, size_t l2)
{
    // An empty needle is found at the start. Otherwise memchr looks for the first needle byte only
    // where the rest could still fit, and memcmp checks the rest. Finding "lo" in "hello" passes
    // over the 'l' at index 2 and returns index 3.
    if (l2 == 0) return s1;
    if (l2 > l1) return nullptr;
    l2--;
    l1 = l1 - l2;
    const char* init;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        init++;
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

int str_find(lua_State* L)
{
    size_t l1 = 0, l2 = 0;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    // init is a 0-based offset clamped to 0..l1, so a start past the end searches from the end.
    long init = PosRelat(luaL_optlong(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > l1)
        init = static_cast<long>(l1);
    // A true fourth argument, or a pattern without special characters, takes the plain search; the
    // results are the 1-based start and end, so "lo" in "hello" gives 4 and 5.
    if (lua_toboolean(L, 4) || std::strpbrk(p, SPECIALS) == nullptr) {
        const char* s2 = MemFind(s + init, l1 - static_cast<size_t>(init), p, l2);
        if (s2) {
            lua_pushnumber(L, static_cast<lua_Number>(s2 - s + 1));
            lua_pushnumber(L, static_cast<lua_Number>(s2 - s + static_cast<long>(l2)));
            return 2;
        }
    } else {
        MatchState ms;
        int anchor = (*p == '^') ? (p++, 1) : 0;
        const char* s1 = s + init;
        ms.L = L;
        ms.depth = 0;
        ms.src_init = s;
        ms.src_end = s + l1;
        // Tries every start from init up to and including the end, where an empty match can still
        // succeed; an anchored pattern tries only init, and level is reset before each try.
        do {
            ms.level = 0;
            const char* res = Match(&ms, s1, p);
            if (res != nullptr) {
                lua_pushnumber(L, static_cast<lua_Number>(s1 - s + 1));
                // res - s is already the 1-based end, since res points just past the match.
                lua_pushnumber(L, static_cast<lua_Number>(res - s));
                return PushCaptures(&ms, nullptr, nullptr) + 2;
            }
        } while (s1++ < ms.src_end && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int GfindAux(lua_State* L)
{
    MatchState ms;
    // The upvalues are the subject, the pattern and the 0-based offset where the next search
    // starts. Each call returns the captures of the next match, or nothing once the subject is
    // exhausted, which ends a generic for.
    const char* s = lua_tostring(L, lua_upvalueindex(1));
    size_t ls = lua_strlen(L, lua_upvalueindex(1));
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    ms.L = L;
    ms.depth = 0;
    ms.src_init = s;
    ms.src_end = s + ls;
    for (const char* src = s + static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(3))); src <= ms.src_end; src++) {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr) {
            long newstart = e - s;
            if (e == src) newstart++;  // an empty match moves on at least one position
            // The new offset is stored back into the third upvalue, so the next call resumes after
            // this match.
            lua_pushnumber(L, static_cast<lua_Number>(newstart));
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    return 0;
}

int str_gfind(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments, so the closure's upvalues are exactly the subject, the pattern and
    // offset 0.
    lua_settop(L, 2);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, GfindAux, 3);
    return 1;
}

// The replacement of a match: the text of a replacement string (news, l
// bytes; "%1" to "%9" the captures, "%" and any other character that
// character) or the result of the function in argument 3 (when news is null).
void AddSubstitute(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, const char* news, size_t l)
{
    lua_State* L = ms->L;
    if (news != nullptr) {
        for (size_t i = 0; i < l; i++) {
            if (news[i] != ESC) {
                luaL_putchar(b, news[i]);
                continue;
            }
            i++;
            if (i >= l) break;  // a lone '%' at the end adds nothing
            // A '%' followed by a non-digit writes that character, so "%%" writes one '%'.
            if (!std::isdigit(UChar(news[i]))) {
                luaL_putchar(b, news[i]);
            } else {
                // A digit selects a capture; "%0" or an index not captured is an error.
                int level = CheckCapture(ms, UChar(news[i]));
                if (ms->capture[level].len >= 0) {  // the captured text itself
                    luaL_addlstring(b, ms->capture[level].init, static_cast<size_t>(ms->capture[level].len));
                } else {
                    // A position capture is pushed as a number and appended through luaL_addvalue.
                    PushOneCapture(ms, level);
                    luaL_addvalue(b);
                }
            }
        }
        return;
    }
    // The function receives the captures, or the whole match when there are none, and one result
    // is kept.
    lua_pushvalue(L, 3);
    int n = PushCaptures(ms, s, e);
    lua_call(L, n, 1);
    // A result that is neither a string nor a number adds nothing, so the matched text is dropped
    // from the output.
    if (lua_isstring(L, -1))
        luaL_addvalue(b);  // a wide result is refused by the byte buffer
    else
        lua_pop(L, 1);
}

int str_gsub(lua_State* L)
{
    size_t srcl = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    // The default limit of srcl + 1 allows a match at every position, empty ones included.
    lua_Number maxn = luaL_optnumber(L, 4, static_cast<lua_Number>(srcl) + 1);
    int anchor = (*p == '^') ? (p++, 1) : 0;
    lua_Number n = 0;
    int t = lua_type(L, 3);
    // A wide replacement string is refused before the general type check.
    if (t == LUA_TWSTRING) luaL_typerror(L, 3, "string");
    luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TFUNCTION, 3, "string or function expected");
    const char* news = t == LUA_TFUNCTION ? nullptr : lua_tostring(L, 3);  // a number becomes its text
    const size_t newl = news != nullptr ? lua_strlen(L, 3) : 0;
    MatchState ms;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    ms.L = L;
    ms.depth = 0;
    ms.src_init = src;
    ms.src_end = src + srcl;
    // Each round tries a match at src. A non-empty match is skipped past; otherwise one subject
    // byte is copied and src moves on, so empty matches cannot loop. gsub("abc", "x*", "-") gives
    // "-a-b-c-" and 4.
    while (n < maxn) {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e) {
            n++;
            AddSubstitute(&ms, &b, src, e, news, newl);
        }
        if (e && e > src)
            src = e;
        else if (src < ms.src_end)
            luaL_putchar(&b, *src++);
        else
            break;
        // An anchored pattern is tried only at the start.
        if (anchor) break;
    }
    // Whatever the limit left unscanned is copied unchanged.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
    luaL_pushresult(&b);
    lua_pushnumber(L, n);
    return 2;
}

// ---- pack and unpack ----------------------------------------------------------------------------

// Repeat counts and lengths above this are refused.
constexpr long long MAX_PACK_COUNT = 0x7FFFFFFF;

// One format item: an optional 'w' prefix for wide text, the code letter and its count. The count
// is 1 when absent or zero, and hasCount is true only for an explicit non-zero count.
struct PackItem {
    bool wide = false;
    char code = 0;
    long long count = 1;
    bool hasCount = false;
};

[[noreturn]] void BadCode(lua_State* L, char c)
{
    luaL_argerror(L, 1, lua_pushfstring(L, "bad code `%c'", c));
}

long long ReadDecimal(lua_State* L, const char*& f, const char* end, bool* present)
{
    long long n = 0;
    *present = false;
    // Reads decimal digits at f and advances f; the check after each digit stops at values above
    // 0x7FFFFFFF before they can grow further.
    while (f < end && std::isdigit(UChar(*f))) {
        n = n * 10 + (*f++ - '0');
        *present = true;
        if (n > MAX_PACK_COUNT) luaL_error(L, "invalid count");
    }
    return n;
}

// Reads the next item; false at the end of the format.
bool NextItem(lua_State* L, const char*& f, const char* end, PackItem* item)
{
    if (f >= end) return false;
    item->wide = false;
    if (*f == 'w') {
        item->wide = true;
        f++;
        // A 'w' with nothing after it ends the format just like the end of the text.
        if (f >= end) return false;
    }
    item->code = *f++;
    // '@' reads no count here, because str_pack reads its own numbers after it.
    if (item->code == '@') {
        item->count = 1;
        return true;
    }
    long long n = ReadDecimal(L, f, end, &item->hasCount);
    item->count = n == 0 ? 1 : n;
    if (!item->hasCount) item->count = 1;
    item->hasCount = item->hasCount && n != 0;
    if (n == 0 && item->code == 'A') item->count = 1;
    return true;
}

// Without swap the low byte comes first, and with swap the order is reversed, so 0x1234 in two
// bytes is 34 12 or 12 34.
void PutValue(std::string& out, uint64_t v, int size, bool swap)
{
    for (int i = 0; i < size; i++) {
        int shift = swap ? 8 * (size - 1 - i) : 8 * i;
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

// Reverses PutValue for the same size and swap flag.
uint64_t GetValue(const char* p, int size, bool swap)
{
    uint64_t v = 0;
    for (int i = 0; i < size; i++) {
        int shift = swap ? 8 * (size - 1 - i) : 8 * i;
        v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << shift;
    }
    return v;
}

void PutText(lua_State* L, std::string& out, int arg, bool wide, bool swap, int lenSize, bool terminated)
{
    // Wide text is written in two bytes per unit. A lenSize above 0 adds a prefix holding the
    // length in units (bytes for narrow text), and terminated adds a zero unit or byte.
    if (wide) {
        size_t n = 0;
        const lua_WChar* w = luaL_checkwstring(L, arg, &n);
        if (lenSize > 0) PutValue(out, n, lenSize, swap);
        for (size_t i = 0; i < n; i++) PutValue(out, w[i], 2, swap);
        if (terminated) PutValue(out, 0, 2, swap);
        return;
    }
    size_t n = 0;
    const char* s = luaL_checklstring(L, arg, &n);
    if (lenSize > 0) PutValue(out, n, lenSize, swap);
    out.append(s, n);
    if (terminated) out += '\0';
}

int str_pack(lua_State* L)
{
    size_t fl = 0;
    const char* f = luaL_checklstring(L, 1, &fl);
    const char* end = f + fl;
    int arg = 2;
    bool swap = false;
    long long fieldLen = 0;
    size_t fieldStart = 0;
    char fill = 0;
    std::string out;
    PackItem item;
    // '<' and '=' select little-endian and '>' big-endian for all following items; spaces and
    // commas are ignored.
    while (NextItem(L, f, end, &item)) {
        switch (item.code) {
        case '<':
        case '=':
            swap = false;
            continue;
        case '>':
            swap = true;
            continue;
        case ' ':
        case ',':
            continue;
        case '@': {
            bool present = false;
            long long n = ReadDecimal(L, f, end, &present);
            // "@n" opens a field of n bytes at the current output size, and the next '@' pads it
            // with the fill byte up to n without cutting. "@n:v" also sets the fill to v modulo
            // 256. "@8 z @" with "ab" writes "ab", a zero and five fill bytes.
            if (f < end && *f == ':') {
                f++;
                long long fv = ReadDecimal(L, f, end, &present);
                if (present) fill = static_cast<char>(fv % 256);
            }
            // While a field is open, a '@' closes it and its own number is ignored.
            if (fieldLen > 0) {
                while (static_cast<long long>(out.size() - fieldStart) < fieldLen) out += fill;
                fieldLen = 0;
            } else if (n > 0) {
                fieldLen = n;
                fieldStart = out.size();
            }
            continue;
        }
        default:
            break;
        }
        // Each repetition consumes the next argument, so "z3" packs three strings and so does
        // "A3".
        for (long long i = 0; i < item.count; i++) {
            switch (item.code) {
            // z writes the text plus a terminator; p, P and a add a length prefix of 1, 2 or 4
            // bytes; A writes the raw text.
            case 'z': PutText(L, out, arg, item.wide, swap, 0, true); break;
            case 'p': PutText(L, out, arg, item.wide, swap, 1, false); break;
            case 'P': PutText(L, out, arg, item.wide, swap, 2, false); break;
            case 'a': PutText(L, out, arg, item.wide, swap, 4, false); break;
            case 'A': PutText(L, out, arg, item.wide, swap, 0, false); break;
            case 'f': {
                float v = static_cast<float>(luaL_checknumber(L, arg));
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                PutValue(out, bits, 4, swap);
                break;
            }
            case 'd':
            case 'n': {
                double v = luaL_checknumber(L, arg);
                uint64_t bits;
                std::memcpy(&bits, &v, 8);
                PutValue(out, bits, 8, swap);
                break;
            }
            case 'c':
            // c and b write the integer's low byte, h and H its low two bytes, and i and l four
            // bytes.
            case 'b': PutValue(out, static_cast<uint32_t>(luaL_checkint(L, arg)), 1, swap); break;
            case 'h':
            case 'H': PutValue(out, static_cast<uint32_t>(luaL_checkint(L, arg)), 2, swap); break;
            case 'i':
            case 'l': PutValue(out, static_cast<uint32_t>(luaL_checkint(L, arg)), 4, swap); break;
            case 'I':
            case 'L': PutValue(out, static_cast<uint64_t>(ToInt64(luaL_checknumber(L, arg))), 4, swap); break;
            case 'B':
                // B requires an actual boolean and writes one byte, 1 or 0.
                if (!lua_isboolean(L, arg)) luaL_error(L, "expected a boolean");
                out += static_cast<char>(lua_toboolean(L, arg) ? 1 : 0);
                break;
            default:
                // An unknown code raises an error at its first repetition.
                BadCode(L, item.code);
            }
            arg++;
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int str_unpack(lua_State* L)
{
    size_t len = 0;
    // Unlike pack, the data comes first and the format second.
    const char* data = luaL_checklstring(L, 1, &len);
    size_t fl = 0;
    const char* f = luaL_checklstring(L, 2, &fl);
    const char* end = f + fl;
    // Positions are kept in signed 64 bits. A start below 1 (or NaN) reads
    // from 1; a huge one is capped at 2^62 (2^62 - 1 after the 1-based shift),
    // far beyond any data, so that no position arithmetic can overflow.
    lua_Number init = luaL_optnumber(L, 3, 1);
    // init = 3 gives pos 2; 0, negatives and NaN fail both tests and leave pos 0.
    int64_t pos = 0;
    if (init >= 4611686018427387904.0)
        pos = INT64_C(4611686018427387903);
    else if (init >= 1)
        pos = static_cast<int64_t>(init) - 1;
    const int64_t size = static_cast<int64_t>(len);
    bool swap = false;
    int results = 0;
    // True when n more bytes lie between pos and the end; pos may be past the end when init was
    // large.
    auto available = [&](int64_t n) { return pos <= size && n <= size - pos; };
    // Wide text is assembled from two-byte units in the current byte order before it is pushed.
    auto pushText = [&](int64_t start, int64_t count, bool wide) {
        if (wide) {
            std::u16string w(static_cast<size_t>(count), u'\0');
            for (int64_t i = 0; i < count; i++)
                w[static_cast<size_t>(i)] = static_cast<char16_t>(GetValue(data + start + 2 * i, 2, swap));
            lua_pushlwstring(L, reinterpret_cast<const lua_WChar*>(w.data()), w.size());
        } else {
            lua_pushlstring(L, data + start, static_cast<size_t>(count));
        }
    };
    lua_pushnil(L);  // the position, filled in at the end
    // The next position is returned first, ahead of all values.
    int posIndex = lua_gettop(L);
    PackItem item;
    bool stop = false;
    while (!stop && NextItem(L, f, end, &item)) {
        switch (item.code) {
        case '<':
        case '=':
            swap = false;
            continue;
        case '>':
            swap = true;
            continue;
        case ' ':
        case ',':
            continue;
        // '@' fields exist only for packing.
        case '@':
            BadCode(L, item.code);
        default:
            break;
        }
        // For A the count is a length read once, not a repeat count, so "A3" reads three units.
        long long repeats = item.code == 'A' ? 1 : item.count;
        // Any item that does not fit stops all unpacking; the values read so far are still
        // returned, along with the position reached.
        for (long long i = 0; i < repeats && !stop; i++) {
            luaL_checkstack(L, 1, "too many results");
            int unit = item.wide ? 2 : 1;
            switch (item.code) {
            case 'z': {
                // z at the end of the data stops unpacking. Otherwise unterminated text runs to
                // the end, and the terminator is skipped when present.
                if (pos >= size) {
                    stop = true;
                    break;
                }
                int64_t e = pos;
                if (item.wide) {
                    while (e + 2 <= size && GetValue(data + e, 2, swap) != 0) e += 2;
                    pushText(pos, (e - pos) / 2, true);
                    // A wide terminator needs two bytes; an odd trailing byte is left unread.
                    pos = e + 2 <= size ? e + 2 : e;
                } else {
                    while (e < size && data[e] != '\0') e++;
                    pushText(pos, e - pos, false);
                    pos = e < size ? e + 1 : size;
                }
                results++;
                break;
            }
            case 'p':
            case 'P':
            case 'a': {
                int lenSize = item.code == 'p' ? 1 : item.code == 'P' ? 2 : 4;
                if (!available(lenSize)) {
                    stop = true;
                    break;
                }
                int64_t n = static_cast<int64_t>(GetValue(data + pos, lenSize, swap));
                // The length prefix is checked together with the text it announces, n units of one
                // or two bytes.
                if (!available(lenSize + n * unit)) {
                    stop = true;
                    break;
                }
                pushText(pos + lenSize, n, item.wide);
                pos += lenSize + n * unit;
                results++;
                break;
            }
            case 'A': {
                int64_t n = item.count;
                if (!available(n * unit)) {
                    stop = true;
                    break;
                }
                pushText(pos, n, item.wide);
                pos += n * unit;
                results++;
                break;
            }
            case 'f':
            case 'd':
            case 'n':
            case 'c':
            case 'b':
            case 'h':
            case 'H':
            case 'i':
            case 'l':
            case 'I':
            case 'L':
            case 'B': {
                int n = (item.code == 'd' || item.code == 'n') ? 8
                        : (item.code == 'f' || item.code == 'i' || item.code == 'l' || item.code == 'I' || item.code == 'L') ? 4
                        : (item.code == 'h' || item.code == 'H') ? 2
                                                                 : 1;
                if (!available(n)) {
                    stop = true;
                    break;
                }
                uint64_t v = GetValue(data + pos, n, swap);
                pos += n;
                switch (item.code) {
                case 'f': {
                    uint32_t bits = static_cast<uint32_t>(v);
                    float x;
                    std::memcpy(&x, &bits, 4);
                    lua_pushnumber(L, x);
                    break;
                }
                case 'd':
                case 'n': {
                    double x;
                    std::memcpy(&x, &v, 8);
                    lua_pushnumber(L, x);
                    break;
                }
                case 'c': lua_pushnumber(L, static_cast<int8_t>(v)); break;
                case 'b': lua_pushnumber(L, static_cast<uint8_t>(v)); break;
                case 'h': lua_pushnumber(L, static_cast<int16_t>(v)); break;
                case 'H': lua_pushnumber(L, static_cast<uint16_t>(v)); break;
                case 'i':
                case 'l': lua_pushnumber(L, static_cast<int32_t>(v)); break;
                case 'B': lua_pushboolean(L, v != 0); break;
                default: lua_pushnumber(L, static_cast<uint32_t>(v)); break;
                }
                results++;
                break;
            }
            default:
                BadCode(L, item.code);
            }
        }
    }
    // pos + 1 is the 1-based position of the first unread byte, so unpack("\1\0\2\0", "hh")
    // returns 5, 1, 2.
    lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
    lua_replace(L, posIndex);
    return results + 1;
}

// pack and unpack are not in this list; luaopen_string registers them separately.
const luaL_reg str_funcs[] = {
    {"len", str_len},
    {"sub", str_sub},
    {"lower", str_lower},
    {"upper", str_upper},
    {"char", str_char},
    {"rep", str_rep},
    {"byte", str_byte},
    {"format", str_format},
    {"dump", str_dump},
    {"find", str_find},
    {"gfind", str_gfind},
    {"gsub", str_gsub},
    {"lualex", str_lualex},
    {nullptr, nullptr},
};

} // namespace

int luaopen_string(lua_State* L)
{
    luaL_openlib(L, "string", str_funcs, 0);
    // The library table also becomes the type metatable of narrow strings. The copy pushed for
    // that is consumed, which leaves the table on top for the second registration.
    lua_pushvalue(L, -1);
    lua_settypemetatable(L, LUA_TSTRING);
    static const luaL_reg pack_funcs[] = {
        {"pack", str_pack},
        {"unpack", str_unpack},
        {nullptr, nullptr},
    };
    // With a null name, the pack functions go into the table already on top, which is the string
    // table.
    luaL_openlib(L, nullptr, pack_funcs, 0);
    return 1;
}
