// The lexer: turns chunk text (narrow Windows-1252 bytes, or UTF-16LE after a
// byte-order mark) into tokens for the parser.
#pragma once

#include "lua/lua_object.h"
#include "lua/lua_zio.h"

constexpr int FIRST_RESERVED = 257;

// Token codes above the single characters: reserved words first (in the
// order of luaX_tokens), then the multi-character tokens.
enum RESERVED {
    TK_AND = FIRST_RESERVED,
    TK_BREAK,
    TK_CONTINUE,
    TK_DO,
    TK_ELSE,
    TK_ELSEIF,
    TK_END,
    TK_FALSE,
    TK_FOR,
    TK_FUNCTION,
    TK_IF,
    TK_IN,
    TK_LOCAL,
    TK_NIL,
    TK_NOT,
    TK_OR,
    TK_REPEAT,
    TK_RETURN,
    TK_THEN,
    TK_TRUE,
    TK_UNTIL,
    TK_WHILE,
    TK_NAME,
    TK_CONCAT,
    TK_DOTS,
    TK_EQ,
    TK_GE,
    TK_LE,
    TK_NE,
    TK_NUMBER,
    TK_STRING,
    TK_WSTRING,
    TK_SHL,
    TK_SHR,
    TK_EOS,
};

// Number of reserved words.
constexpr int NUM_RESERVED = TK_WHILE - FIRST_RESERVED + 1;

// Texts of the tokens from FIRST_RESERVED on, for messages.
extern const char* const luaX_tokens[TK_EOS - FIRST_RESERVED + 1];

// Semantic value of a token: a number, or a string (narrow or wide) object.
struct SemInfo {
    lua_Number r;
    TString* ts;
};

struct Token {
    int token;
    SemInfo seminfo;
};

struct FuncState;  // the parser's function being compiled

struct LexState {
    int current;      // current character: 0..255, 0..65535 in wide source, EOZ at the end
    int linenumber;   // current line
    int lastline;     // line of the last consumed token
    Token t;          // current token
    Token lookahead;  // look-ahead token (TK_EOS when none)
    FuncState* fs;
    lua_State* L;
    ZIO* z;
    Mbuffer* buff;    // token text
    TString* source;  // chunk name
    int nestlevel;    // parser nesting
};

// Interns the reserved words, fixes them and records their codes.
void luaX_init(lua_State* L);

// Prepares the lexer for a stream: reads the first character and skips a
// first line that starts with "#". The token text goes to buff (the global
// scratch buffer when null).
void luaX_setinput(lua_State* L, LexState* ls, ZIO* z, TString* source, Mbuffer* buff = nullptr);

// Scans the next token; its semantic value goes to *seminfo.
int luaX_lex(LexState* ls, SemInfo* seminfo);

// Parser conveniences: move to the next token (taking the look-ahead one
// when present), and read the look-ahead token.
void luaX_next(LexState* ls);
void luaX_lookahead(LexState* ls);

// "too many %s (limit=%d)" when val > limit.
void luaX_checklimit(LexState* ls, int val, int limit, const char* msg);

// Syntax error near the current token.
[[noreturn]] void luaX_syntaxerror(LexState* ls, const char* msg);

// Raises "%s:%d: %s near `%s'" as a syntax error (status 3).
[[noreturn]] void luaX_errorline(LexState* ls, const char* s, const char* token, int line);

// Text of a token for messages.
const char* luaX_token2str(LexState* ls, int token);
