/*
 * Turns a character stream into tokens for the parser. luaX_setinput binds the stream, the text
 * buffer and the source name, and skips a leading "#" line. After that, luaX_next fills the
 * current token either from the single lookahead slot that luaX_lookahead fills or by calling
 * luaX_lex. Scanned text builds up in a growable buffer that each reader resets per token. Errors
 * raise a syntax error that names the chunk and line through luaX_errorline. luaX_init must run
 * first, so that reserved words are interned and tagged with their token codes.
 */
#include "lua/lua_lexer.h"

#include <cstring>

#include "lua/lua_do.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"

// Entries follow the token codes from FIRST_RESERVED up to TK_EOS. The first NUM_RESERVED entries
// are interned by luaX_init, and the rest are only display forms for luaX_token2str.
const char* const luaX_tokens[TK_EOS - FIRST_RESERVED + 1] = {
    "and", "break", "continue", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
    "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
    "*name", "..", "...", "==", ">=", "<=", "~=", "*number", "*string", "*wstring", "<<", ">>", "<eof>",
};

namespace {

// Character classes of the lexer: ASCII only, whatever the source width.
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(int c) { return IsAlpha(c) || IsDigit(c) || c == '_'; }
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Returns -1 for a non-hex character, so callers use one call both as the test and as the digit
// value.
int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// current always holds the one character of lookahead that every scanner branches on.
void Next(LexState* ls) { ls->current = zgetchar(ls->z); }

// Makes room for n more bytes of token text.
void Reserve(LexState* ls, size_t n)
{
    Mbuffer* b = ls->buff;
    if (b->n + n <= b->buffsize) return;
    // Growth starts at LUA_MINBUFFER and doubles until the text fits. Example: buffsize 64 with n
    // 63 and n=2 needed grows to 128.
    size_t size = b->buffsize < LUA_MINBUFFER ? LUA_MINBUFFER : b->buffsize;
    while (size < b->n + n) {
        // Raises an error before doubling could overflow size_t.
        if (size > MAX_SIZET / 2) luaM_toobig(ls->L);
        size *= 2;
    }
    luaZ_resizebuffer(ls->L, b, size);
}

// Appends a character to the token text as one byte (its low 8 bits).
void Save(LexState* ls, int c)
{
    Reserve(ls, 1);
    // Only the low byte survives. Example: a source character 0x263A is stored as 0x3A.
    ls->buff->buffer[ls->buff->n++] = static_cast<char>(c & 0xFF);
}

// Appends a 16-bit unit to the token text of a wide literal.
void SaveUnit(LexState* ls, int c)
{
    Reserve(ls, 2);
    lua_WChar u = static_cast<lua_WChar>(c);
    // The unit is copied in host byte order. n counts bytes, so a text of k units has n equal to
    // 2k.
    std::memcpy(ls->buff->buffer + ls->buff->n, &u, sizeof(u));
    ls->buff->n += 2;
}

void SaveAndNext(LexState* ls)
{
    Save(ls, ls->current);
    Next(ls);
}

// Zero-terminates the token text without counting the zero.
const char* TokenText(LexState* ls)
{
    Reserve(ls, 1);
    // n is not advanced, so a later Save overwrites the terminator.
    ls->buff->buffer[ls->buff->n] = '\0';
    return ls->buff->buffer;
}

[[noreturn]] void LexError(LexState* ls, const char* msg, int token)
{
    // At end of input the message cites "<eof>" instead of partial text. luaX_errorline throws, so
    // control never reaches the next call.
    if (token == TK_EOS)
        luaX_errorline(ls, msg, luaX_token2str(ls, TK_EOS), ls->linenumber);
    luaX_errorline(ls, msg, TokenText(ls), ls->linenumber);
}

[[noreturn]] void CharError(LexState* ls, const char* msg, int c)
{
    luaX_errorline(ls, msg, luaO_pushfstring(ls->L, "char(%d)", c), ls->linenumber);
}

// An error inside a wide literal shows the literal as scanned so far: "L"
// and each unit narrowed to its low byte.
[[noreturn]] void WideLiteralError(LexState* ls, const char* msg)
{
    Mbuffer* b = ls->buff;
    size_t units = b->n / 2;
    Reserve(ls, 2);
    char* p = b->buffer;
    // Keeps the first byte of each unit, then shifts the result right by one to make room for "L".
    // Example: units '"', 'a', 'b' become L"ab. Reserve(2) makes room for the terminator when
    // there are no units.
    for (size_t i = 0; i < units; i++) p[i] = p[2 * i];
    std::memmove(p + 1, p, units);
    p[0] = 'L';
    p[units + 1] = '\0';
    luaX_errorline(ls, msg, p, ls->linenumber);
}

[[noreturn]] void StringError(LexState* ls, const char* msg, bool wide)
{
    // WideLiteralError never returns, so only narrow literals reach LexError.
    if (wide) WideLiteralError(ls, msg);
    LexError(ls, msg, TK_STRING);
}

void IncLineNumber(LexState* ls)
{
    Next(ls);  // skip the newline
    ++ls->linenumber;
    luaX_checklimit(ls, ls->linenumber, MAX_INT, "lines in a chunk");
}

// A long string or comment; the first "[" is consumed and the current
// character is the second one.
void ReadLongString(LexState* ls, SemInfo* seminfo)
{
    luaZ_resetbuffer(ls->buff);
    Save(ls, '[');
    SaveAndNext(ls);
    // SaveAndNext has stored the second "[" and moved on, so this checks the character right after
    // the opening.
    if (ls->current == '\n') IncLineNumber(ls);  // a newline right after the opening is dropped
    int cont = 0;
    for (;;) {
        switch (ls->current) {
        case EOZ:
            LexError(ls, seminfo != nullptr ? "unfinished long string" : "unfinished long comment", TK_EOS);
        case '[':
            SaveAndNext(ls);
            if (ls->current == '[') {
                // cont counts nested openings, so an inner "]]" does not end the string. Example:
                // in [[a[[b]]c]] the inner pair lowers cont to 0 and is kept, and the last pair
                // ends the string.
                cont++;
                SaveAndNext(ls);
            }
            continue;
        case ']':
            SaveAndNext(ls);
            if (ls->current == ']') {
                // This break leaves the switch, and the break after the switch leaves the loop.
                // The first "]" is already saved, and current is the second.
                if (cont == 0) break;
                cont--;
                SaveAndNext(ls);
            }
            continue;
        case '\n':
            Save(ls, '\n');
            IncLineNumber(ls);
            if (seminfo == nullptr) luaZ_resetbuffer(ls->buff);  // comments keep no text
            continue;
        default:
            SaveAndNext(ls);
            continue;
        }
        break;
    }
    SaveAndNext(ls);  // the second "]"
    size_t n = luaZ_bufflen(ls->buff);
    TokenText(ls);
    // The buffer holds both brackets pairs, so the text skips 2 bytes and drops 4. Example: [[hi]]
    // has n 6 and gives "hi".
    if (seminfo != nullptr) seminfo->ts = luaS_newlstr(ls->L, ls->buff->buffer + 2, n - 4);
}

// A quoted literal; narrow literals keep the low byte of each character,
// wide ones (after L) each character as a unit.
void ReadString(LexState* ls, int del, SemInfo* seminfo, bool wide)
{
    luaZ_resetbuffer(ls->buff);
    auto put = [ls, wide](int c) {
        if (wide)
            SaveUnit(ls, c);
        else
            Save(ls, c);
    };
    // The quote is stored so that error messages show the opening of the literal. It is stripped
    // when the string is made.
    put(del);
    Next(ls);
    while (ls->current != del) {
        switch (ls->current) {
        case EOZ:
            // End of input reports "<eof>" for wide literals as well.
            LexError(ls, "unfinished string", TK_EOS);
        case '\n':
            StringError(ls, "unfinished string", wide);
        case '\\': {
            Next(ls);  // the backslash is not kept
            int c;
            switch (ls->current) {
            case 'a': c = '\a'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'v': c = '\v'; break;
            // A backslash followed by a newline keeps a newline in the string and still counts the
            // line.
            case '\n':
                put('\n');
                IncLineNumber(ls);
                continue;
            case EOZ:
                // continue resumes the outer while with current still EOZ, which then raises
                // "unfinished string".
                continue;  // "unfinished string" on the next round
            case 'x': {
                Next(ls);
                // Narrow literals read up to 2 hex digits and wide ones up to 4. Example: narrow
                // "\x263" gives 0x26 followed by '3', and wide L"\x263A" gives the unit 0x263A.
                // "\x" with no digit stores a plain 'x'.
                int maxdigits = wide ? 4 : 2;
                int value = 0;
                int n = 0;
                while (n < maxdigits && HexValue(ls->current) >= 0) {
                    value = value * 16 + HexValue(ls->current);
                    Next(ls);
                    n++;
                }
                put(n == 0 ? 'x' : value);
                continue;
            }
            default:
                if (!IsDigit(ls->current)) {
                    put(ls->current);  // \\, \", \' and any other character
                    Next(ls);
                    continue;
                }
                c = 0;
                // At most three decimal digits are read. Example: "\0659" gives 65 followed by
                // '9', while "\300" exceeds 255 and fails, in wide literals too.
                for (int i = 0; i < 3 && IsDigit(ls->current); i++) {
                    c = 10 * c + (ls->current - '0');
                    Next(ls);
                }
                if (c > 255) StringError(ls, "escape sequence too large", wide);
                put(c);
                continue;
            }
            // Only the letter escapes reach this point, since every other branch continues on its
            // own.
            put(c);
            Next(ls);
            continue;
        }
        default:
            put(ls->current);
            Next(ls);
            continue;
        }
    }
    put(del);
    Next(ls);
    if (wide) {
        size_t units = luaZ_bufflen(ls->buff) / 2;
        // The +1 skips the opening quote and units - 2 drops both quotes. Example: L"ab" holds 4
        // units and gives 2.
        seminfo->ts = luaS_newlwstr(ls->L, reinterpret_cast<const lua_WChar*>(ls->buff->buffer) + 1, units - 2);
    } else {
        size_t n = luaZ_bufflen(ls->buff);
        TokenText(ls);
        // The +1 skips the opening quote and n - 2 drops both quotes. Example: "ab" has n 4 and
        // gives 2 bytes.
        seminfo->ts = luaS_newlstr(ls->L, ls->buff->buffer + 1, n - 2);
    }
}

void ReadNumeral(LexState* ls, bool comma, SemInfo* seminfo)
{
    luaZ_resetbuffer(ls->buff);
    // With comma set, the caller has already consumed "." and seen a digit after it, so the
    // numeral already has a point.
    bool point = comma;
    bool exponent = false;
    if (comma) {
        Save(ls, '.');
    } else if (ls->current == '0') {
        SaveAndNext(ls);
        if (ls->current == 'x') {
            // Hexadecimal: up to 8 digits, read as an unsigned 32-bit integer.
            SaveAndNext(ls);
            uint32_t value = 0;
            int digits = 0;
            // Leading zeros count toward the 8-digit limit, so 0x000000001 is rejected.
            while (HexValue(ls->current) >= 0) {
                value = value * 16 + static_cast<uint32_t>(HexValue(ls->current));
                digits++;
                SaveAndNext(ls);
            }
            if (digits > 8) LexError(ls, "malformed number", TK_NUMBER);
            TokenText(ls);
            seminfo->r = static_cast<lua_Number>(value);
            return;
        }
    }
    while (IsDigit(ls->current)) SaveAndNext(ls);
    if (ls->current == '.') {
        point = true;
        SaveAndNext(ls);
        // "1..2" is rejected because "1." followed by "." could be read either as a number or as
        // concatenation.
        if (ls->current == '.') {
            SaveAndNext(ls);
            LexError(ls, "ambiguous syntax (decimal point x string concatenation)", TK_NUMBER);
        }
    }
    while (IsDigit(ls->current)) SaveAndNext(ls);
    if (ls->current == 'e' || ls->current == 'E') {
        exponent = true;
        SaveAndNext(ls);
        if (ls->current == '+' || ls->current == '-') SaveAndNext(ls);
        while (IsDigit(ls->current)) SaveAndNext(ls);
    }
    // luaO_str2d decides validity, because the scan accepts forms such as "1e". The message
    // depends on whether a point or exponent was seen.
    if (!luaO_str2d(TokenText(ls), &seminfo->r))
        LexError(ls, (point || exponent) ? "malformed number" : "malformed integer", TK_NUMBER);
}

} // namespace

void luaX_init(lua_State* L)
{
    for (int i = 0; i < NUM_RESERVED; i++) {
        // luaS_fix keeps the word from being swept. reserved is i+1 so that 0 means "not
        // reserved", and luaX_lex maps it back by subtracting 1 and adding FIRST_RESERVED.
        TString* ts = luaS_new(L, luaX_tokens[i]);
        luaS_fix(ts);
        ts->reserved = static_cast<lu_byte>(i + 1);
    }
}

void luaX_checklimit(LexState* ls, int val, int limit, const char* msg)
{
    if (val > limit) {
        // The formatted message is pushed on the stack, and luaX_syntaxerror then throws.
        msg = luaO_pushfstring(ls->L, "too many %s (limit=%d)", msg, limit);
        luaX_syntaxerror(ls, msg);
    }
}

void luaX_errorline(LexState* ls, const char* s, const char* token, int line)
{
    lua_State* L = ls->L;
    char buff[MAXSRC];
    // luaO_chunkid fits a printable form of the source name into MAXSRC bytes.
    luaO_chunkid(buff, getstr(ls->source), MAXSRC);
    luaO_pushfstring(L, "%s:%d: %s near `%s'", buff, line, s, token);
    luaD_throw(L, LUA_ERRSYNTAX);
}

void luaX_syntaxerror(LexState* ls, const char* msg)
{
    const char* lasttoken;
    switch (ls->t.token) {
    case TK_NAME:
        lasttoken = getstr(ls->t.seminfo.ts);
        break;
    case TK_STRING:
    case TK_NUMBER:
        // The buffer still holds the scanner's text for these tokens, and TokenText terminates it.
        // TK_WSTRING falls to the default and shows "*wstring".
        lasttoken = TokenText(ls);
        break;
    default:
        lasttoken = luaX_token2str(ls, ls->t.token);
        break;
    }
    luaX_errorline(ls, msg, lasttoken, ls->linenumber);
}

const char* luaX_token2str(LexState* ls, int token)
{
    // Single-character tokens are their own codes, all below FIRST_RESERVED.
    if (token < FIRST_RESERVED) return luaO_pushfstring(ls->L, "%c", token);
    return luaX_tokens[token - FIRST_RESERVED];
}

void luaX_setinput(lua_State* L, LexState* ls, ZIO* z, TString* source, Mbuffer* buff)
{
    ls->L = L;
    // TK_EOS in lookahead marks the slot as empty, as luaX_next tests.
    ls->lookahead.token = TK_EOS;
    ls->t.token = 0;
    ls->z = z;
    ls->fs = nullptr;
    ls->linenumber = 1;
    ls->lastline = 1;
    ls->source = source;
    ls->buff = buff != nullptr ? buff : &G(L)->buff;
    ls->nestlevel = 0;
    Next(ls);
    // The newline that ends a leading "#" line is left in current, so luaX_lex still counts it and
    // line numbers stay right.
    if (ls->current == '#') {
        do {
            Next(ls);
        } while (ls->current != '\n' && ls->current != EOZ);
    }
}

int luaX_lex(LexState* ls, SemInfo* seminfo)
{
    for (;;) {
        switch (ls->current) {
        case '\n':
            IncLineNumber(ls);
            continue;
        case '-':
            Next(ls);
            if (ls->current != '-') return '-';
            Next(ls);
            // Only "--[[" opens a long comment. "--[" alone starts an ordinary line comment.
            if (ls->current == '[') {
                Next(ls);
                if (ls->current == '[') {
                    ReadLongString(ls, nullptr);
                    continue;
                }
            }
            while (ls->current != '\n' && ls->current != EOZ) Next(ls);
            continue;
        case '[':
            Next(ls);
            if (ls->current != '[') return '[';
            ReadLongString(ls, seminfo);
            return TK_STRING;
        case '=':
            Next(ls);
            if (ls->current != '=') return '=';
            Next(ls);
            return TK_EQ;
        case '<':
            Next(ls);
            if (ls->current == '<') {
                Next(ls);
                return TK_SHL;
            }
            if (ls->current == '=') {
                Next(ls);
                return TK_LE;
            }
            return '<';
        case '>':
            Next(ls);
            if (ls->current == '>') {
                Next(ls);
                return TK_SHR;
            }
            if (ls->current == '=') {
                Next(ls);
                return TK_GE;
            }
            return '>';
        case '~':
            Next(ls);
            if (ls->current != '=') return '~';
            Next(ls);
            return TK_NE;
        case '"':
        case '\'':
            ReadString(ls, ls->current, seminfo, false);
            return TK_STRING;
        case '.':
            Next(ls);
            if (ls->current == '.') {
                Next(ls);
                if (ls->current == '.') {
                    Next(ls);
                    return TK_DOTS;
                }
                return TK_CONCAT;
            }
            // A "." followed by a digit starts a numeral such as .5.
            if (!IsDigit(ls->current)) return '.';
            ReadNumeral(ls, true, seminfo);
            return TK_NUMBER;
        case EOZ:
            return TK_EOS;
        default: {
            int c = ls->current;
            if (IsBlank(c)) {
                Next(ls);
                continue;
            }
            if (IsDigit(c)) {
                ReadNumeral(ls, false, seminfo);
                return TK_NUMBER;
            }
            if (IsAlpha(c) || c == '_') {
                luaZ_resetbuffer(ls->buff);
                // Only L followed by a double quote starts a wide literal. Otherwise the consumed
                // L is saved by hand as the start of a name.
                if (c == 'L') {
                    Next(ls);
                    if (ls->current == '"') {
                        ReadString(ls, '"', seminfo, true);
                        return TK_WSTRING;
                    }
                    Save(ls, 'L');  // an ordinary name that starts with L
                }
                while (IsNameChar(ls->current)) SaveAndNext(ls);
                size_t n = luaZ_bufflen(ls->buff);
                TString* ts = luaS_newlstr(ls->L, TokenText(ls), n);
                // An interned reserved word returns its token code. Example: "and" has reserved 1
                // and gives FIRST_RESERVED.
                if (ts->reserved > 0) return ts->reserved - 1 + FIRST_RESERVED;
                seminfo->ts = ts;
                return TK_NAME;
            }
            if (c > 254) CharError(ls, "invalid wide char", c);
            // Blanks and newlines were handled above, so any other control character here is
            // rejected.
            if (c < 32 || c == 127) CharError(ls, "invalid control char", c);
            Next(ls);
            return c;  // single-character tokens
        }
        }
    }
}

void luaX_next(LexState* ls)
{
    // lastline keeps the line reached before the new token is scanned.
    ls->lastline = ls->linenumber;
    if (ls->lookahead.token != TK_EOS) {
        ls->t = ls->lookahead;
        ls->lookahead.token = TK_EOS;
    } else {
        ls->t.token = luaX_lex(ls, &ls->t.seminfo);
    }
}

void luaX_lookahead(LexState* ls)
{
    // There is one slot, so this must only be called while it is empty; otherwise the earlier
    // lookahead is lost.
    ls->lookahead.token = luaX_lex(ls, &ls->lookahead.seminfo);
}
