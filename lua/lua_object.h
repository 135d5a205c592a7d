// Values and the objects behind them: the tagged value TObject, the common
// header of collectable objects, strings and wide strings, full userdata,
// tables and their nodes, function prototypes, closures and upvalues; plus
// the small object helpers (primitive equality, floating-byte encoding,
// formatted messages, chunk identifiers).
#pragma once

#include <bit>
#include <cstdarg>
#include <cstddef>

#include "lua/lua_limits.h"
#include "lua/lua_number.h"

struct GCObject;
struct TString;
struct Udata;
struct Table;
struct Closure;
struct Proto;
struct UpVal;

// Payload of a value.
union Value {
    GCObject* gc;   // tags 4 to 11
    void* p;        // light userdata
    lua_Number n;   // number
    int b;          // boolean: 0 or 1
};

// A tagged value.
struct TObject {
    int tt;
    Value value;
};

typedef TObject* StkId;  // index into a thread's stack

// Common header of every collectable object: the next object in its
// collector list, the tag and the mark bits.
struct GCObject {
    GCObject* next;
    lu_byte tt;
    lu_byte marked;
};

// Narrow (tag 4) or wide (tag 9) string; the text follows the header: bytes
// and a zero byte, or 16-bit units and a zero unit. len counts bytes or units.
struct TString : GCObject {
    lu_byte reserved;   // 0, or the position plus one of a reserved word
    lu_hash hash;
    size_t len;
};

inline char* getstr(TString* ts) { return reinterpret_cast<char*>(ts + 1); }
inline const char* getstr(const TString* ts) { return reinterpret_cast<const char*>(ts + 1); }
inline lua_WChar* getwstr(TString* ts) { return reinterpret_cast<lua_WChar*>(ts + 1); }
inline const lua_WChar* getwstr(const TString* ts) { return reinterpret_cast<const lua_WChar*>(ts + 1); }
inline size_t sizestring(size_t len) { return sizeof(TString) + len + 1; }
inline size_t sizewstring(size_t len) { return sizeof(TString) + (len + 1) * sizeof(lua_WChar); }

// Full userdata (tag 7); the block follows the header. The stored size is
// even for blocks made by lua_newuserdata; an odd stored size marks a boxed
// pointer, whose block holds one pointer of the host program.
struct alignas(16) Udata : GCObject {
    Table* metatable;
    size_t len;
};

inline void* getudata(Udata* u) { return u + 1; }
inline bool isboxedpointer(const Udata* u) { return (u->len & 1) != 0; }
// Bytes allocated for a userdata: header and block (a boxed pointer's block
// holds one pointer whatever its stored size says).
inline size_t sizeudata(const Udata* u)
{
    return sizeof(Udata) + (isboxedpointer(u) ? sizeof(void*) : u->len);
}

// Local-variable record of a prototype.
struct LocVar {
    TString* varname;
    int startpc;  // first instruction where the variable is active
    int endpc;    // first instruction where it is dead
};

// Function prototype (tag 10).
struct Proto : GCObject {
    TObject* k;             // constants
    Instruction* code;
    Proto** p;              // nested prototypes
    int* lineinfo;          // source line of each instruction
    LocVar* locvars;
    TString** upvalues;     // upvalue names
    TString* source;
    int sizeupvalues;
    int sizek;
    int sizecode;
    int sizelineinfo;
    int sizep;
    int sizelocvars;
    int lineDefined;
    GCObject* gclist;
    lu_byte nups;           // number of upvalues
    lu_byte numparams;
    lu_byte is_vararg;
    lu_byte maxstacksize;
};

// Upvalue (tag 11): v points into a stack while open, at value once closed.
struct UpVal : GCObject {
    TObject* v;
    TObject value;
};

inline bool upisopen(const UpVal* u) { return u->v != &u->value; }

// Closure (tag 6): native (CClosure) or Lua (LClosure).
struct Closure : GCObject {
    lu_byte isC;
    lu_byte nupvalues;
    GCObject* gclist;
};

// Native closure; its nupvalues values follow the header.
struct CClosure : Closure {
    lua_CFunction f;
};

// Lua closure; its nupvalues upvalue pointers follow the header.
struct LClosure : Closure {
    Proto* p;
    TObject g;  // table of globals
};

inline TObject* cclupvalues(CClosure* c) { return reinterpret_cast<TObject*>(c + 1); }
inline UpVal** lclupvals(LClosure* c) { return reinterpret_cast<UpVal**>(c + 1); }
inline size_t sizeCclosure(int n) { return sizeof(CClosure) + sizeof(TObject) * static_cast<size_t>(n); }
inline size_t sizeLclosure(int n) { return sizeof(LClosure) + sizeof(UpVal*) * static_cast<size_t>(n); }

// Hash node: key, value and the next node of the same collision chain.
struct Node {
    TObject i_key;
    TObject i_val;
    Node* next;
};

// Table (tag 5).
struct Table : GCObject {
    lu_byte flags;       // bit n set: the metatable has no handler for event n (0..7)
    lu_byte lsizenode;   // log2 of the hash-part size
    Table* metatable;    // never null
    TObject* array;      // array part
    Node* node;          // hash part: 2^lsizenode nodes
    Node* firstfree;     // nodes above this one are in use
    GCObject* gclist;
    int sizearray;
};

inline Node* gnode(Table* t, int i) { return &t->node[i]; }
inline TObject* gkey(Node* n) { return &n->i_key; }
inline TObject* gval(Node* n) { return &n->i_val; }
inline int sizenode(const Table* t) { return 1 << t->lsizenode; }

// ---- Tests and accessors of values -------------------------------------

inline int ttype(const TObject* o) { return o->tt; }
inline bool ttisnil(const TObject* o) { return o->tt == LUA_TNIL; }
inline bool ttisboolean(const TObject* o) { return o->tt == LUA_TBOOLEAN; }
inline bool ttislightuserdata(const TObject* o) { return o->tt == LUA_TLIGHTUSERDATA; }
inline bool ttisnumber(const TObject* o) { return o->tt == LUA_TNUMBER; }
inline bool ttisstring(const TObject* o) { return o->tt == LUA_TSTRING; }
inline bool ttiswstring(const TObject* o) { return o->tt == LUA_TWSTRING; }
inline bool ttistable(const TObject* o) { return o->tt == LUA_TTABLE; }
inline bool ttisfunction(const TObject* o) { return o->tt == LUA_TFUNCTION; }
inline bool ttisuserdata(const TObject* o) { return o->tt == LUA_TUSERDATA; }
inline bool ttisthread(const TObject* o) { return o->tt == LUA_TTHREAD; }
inline bool iscollectable(const TObject* o) { return o->tt >= LUA_TSTRING; }

inline GCObject* gcvalue(const TObject* o) { return o->value.gc; }
inline void* pvalue(const TObject* o) { return o->value.p; }
inline lua_Number nvalue(const TObject* o) { return o->value.n; }
inline int bvalue(const TObject* o) { return o->value.b; }
inline TString* tsvalue(const TObject* o) { return static_cast<TString*>(o->value.gc); }
inline Udata* uvalue(const TObject* o) { return static_cast<Udata*>(o->value.gc); }
inline Closure* clvalue(const TObject* o) { return static_cast<Closure*>(o->value.gc); }
inline Table* hvalue(const TObject* o) { return static_cast<Table*>(o->value.gc); }
inline lua_State* thvalue(const TObject* o);  // defined in lua_state.h

inline const char* svalue(const TObject* o) { return getstr(tsvalue(o)); }

// false and nil are false; everything else is true.
inline bool l_isfalse(const TObject* o) { return ttisnil(o) || (ttisboolean(o) && bvalue(o) == 0); }

inline void setnilvalue(TObject* o) { o->tt = LUA_TNIL; }
inline void setnvalue(TObject* o, lua_Number n) { o->tt = LUA_TNUMBER; o->value.n = n; }
inline void setbvalue(TObject* o, int b) { o->tt = LUA_TBOOLEAN; o->value.b = b; }
inline void setpvalue(TObject* o, void* p) { o->tt = LUA_TLIGHTUSERDATA; o->value.p = p; }
inline void setgcovalue(TObject* o, GCObject* gc, int tt) { o->tt = tt; o->value.gc = gc; }
inline void setsvalue(TObject* o, TString* s) { setgcovalue(o, s, LUA_TSTRING); }
inline void setwsvalue(TObject* o, TString* s) { setgcovalue(o, s, LUA_TWSTRING); }
// Sets a narrow or wide string value by the string object's own tag.
inline void setanystrvalue(TObject* o, TString* s) { setgcovalue(o, s, s->tt); }
inline void sethvalue(TObject* o, Table* t) { setgcovalue(o, t, LUA_TTABLE); }
inline void setuvalue(TObject* o, Udata* u) { setgcovalue(o, u, LUA_TUSERDATA); }
inline void setclvalue(TObject* o, Closure* c) { setgcovalue(o, c, LUA_TFUNCTION); }
inline void setthvalue(TObject* o, lua_State* th);  // defined in lua_state.h
inline void setobj(TObject* dst, const TObject* src) { *dst = *src; }

// The shared nil value that lookups return for an absent key.
extern const TObject luaO_nilobject;

// Primitive equality: same tag and payload (numbers by value).
int luaO_rawequalObj(const TObject* t1, const TObject* t2);

// Floating-byte encoding of table sizes: (m << 3) | x stands for x << m.
int luaO_int2fb(unsigned int x);
inline int luaO_fb2int(int x) { return (x & 7) << (x >> 3); }

// Floor of the base-2 logarithm; -1 for 0.
inline int luaO_log2(unsigned int x)
{
    return std::bit_width(x) - 1;
}

// Formats a message and pushes it as a string on the thread's stack:
// %d (int), %f (number, "%.14g"), %s (narrow text), %c (char), %%.
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* luaO_pushfstring(lua_State* L, const char* fmt, ...);

// Writes the identifier of a chunk, as shown in messages, into out (bufflen
// bytes, terminating zero included).
void luaO_chunkid(char* out, const char* source, int bufflen);
