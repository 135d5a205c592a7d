// The auxiliary layer: argument checks, buffers, registration, sizes,
// references and chunk loading (see lua_aux.h).
#include "lua/lua_aux.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/file_handle.h"

namespace {

// Registry slots: the head of the free reference list, then the table of
// array sizes (lua_sizes.cpp).
constexpr int FREELIST_REF = 1;
// References are handed out only above this, so the first new reference is 3.
constexpr int RESERVED_REFS = 2;

// Turns a relative negative index into an absolute one that stays valid after pushes: with 5
// values, -1 becomes 5. Positive and pseudo-indices are unchanged.
int AbsIndex(lua_State* L, int i)
{
    return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1;
}

[[noreturn]] void TagError(lua_State* L, int narg, int tag)
{
    luaL_typerror(L, narg, lua_typename(L, tag));
}

} // namespace

// ---- Errors -------------------------------------------------------------------------------

int luaL_argerror(lua_State* L, int narg, const char* extramsg)
{
    // For a method call, self is not counted: obj:f(bad) reports #1 for narg 2, and narg 1 becomes
    // a message about self.
    lua_Debug ar;
    const char* name = nullptr;
    if (lua_getstack(L, 0, &ar)) {
        lua_getinfo(L, "n", &ar);
        if (ar.namewhat && std::strcmp(ar.namewhat, "method") == 0) {
            narg--;
            if (narg == 0) luaL_error(L, "calling `%s' on bad self (%s)", ar.name ? ar.name : "?", extramsg);
        }
        name = ar.name;
    }
    // luaL_error does not return, so no value is ever returned here.
    luaL_error(L, "bad argument #%d to `%s' (%s)", narg, name ? name : "?", extramsg);
}

int luaL_typerror(lua_State* L, int narg, const char* tname)
{
    int t = lua_type(L, narg);
    const char* got = t == LUA_TNONE ? "no value" : lua_typename(L, t);
    const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, got);
    luaL_argerror(L, narg, msg);
}

// Pushes "source:line: " for the given level, or an empty string when that level has no current
// line.
void luaL_where(lua_State* L, int level)
{
    lua_Debug ar;
    if (lua_getstack(L, level, &ar)) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            return;
        }
    }
    lua_pushliteral(L, "");
}

// Level 1 is the caller of the running function. The prefix and the message are joined into one
// value, which is then raised.
int luaL_error(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    luaL_where(L, 1);
    lua_pushvfstring(L, fmt, argp);
    va_end(argp);
    lua_concat(L, 2);
    lua_error(L);
}

// ---- Argument checks ----------------------------------------------------------------------

void luaL_checkstack(lua_State* L, int space, const char* mes)
{
    if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t)
{
    if (lua_type(L, narg) != t) TagError(L, narg, t);
}

void luaL_checkany(lua_State* L, int narg)
{
    if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

// A number is accepted and converted in place, so the length is read after the conversion.
const char* luaL_checklstring(lua_State* L, int narg, size_t* len)
{
    const char* s = lua_tostring(L, narg);
    if (!s) TagError(L, narg, LUA_TSTRING);
    if (len) *len = lua_strlen(L, narg);
    return s;
}

// A null default gives a length of 0.
const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len)
{
    if (lua_isnoneornil(L, narg)) {
        if (len) *len = def ? std::strlen(def) : 0;
        return def;
    }
    return luaL_checklstring(L, narg, len);
}

const lua_WChar* luaL_checkwstring(lua_State* L, int narg, size_t* len)
{
    const lua_WChar* s = lua_towstring(L, narg);
    if (!s) luaL_typerror(L, narg, "wstring");
    if (len) *len = lua_strlen(L, narg);
    return s;
}

// Only a result of 0 needs the second test, since 0 is also what a failed conversion returns.
lua_Number luaL_checknumber(lua_State* L, int narg)
{
    lua_Number d = lua_tonumber(L, narg);
    if (d == 0 && !lua_isnumber(L, narg)) TagError(L, narg, LUA_TNUMBER);
    return d;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def)
{
    if (lua_isnoneornil(L, narg)) return def;
    return luaL_checknumber(L, narg);
}

// The field is read raw. On success only the field is left; on failure the stack is as before.
int luaL_getmetafield(lua_State* L, int obj, const char* event)
{
    if (!lua_getmetatable(L, obj)) return 0;
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    lua_remove(L, -2);
    return 1;
}

// obj is made absolute before the pushes move the top. The field is called with the object and
// keeps one result.
int luaL_callmeta(lua_State* L, int obj, const char* event)
{
    obj = AbsIndex(L, obj);
    if (!luaL_getmetafield(L, obj, event)) return 0;
    lua_pushvalue(L, obj);
    lua_call(L, 1, 1);
    return 1;
}

// ---- Registration -----------------------------------------------------------------------

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup)
{
    if (libname) {
        lua_pushstring(L, libname);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushstring(L, libname);
            lua_pushvalue(L, -2);
            lua_settable(L, LUA_GLOBALSINDEX);
        }
        // Moving the library table below the nup upvalues gives the layout [lib, up1..upn].
        // Without a name, that table must already sit there.
        lua_insert(L, -(nup + 1));
    }
    for (; l->name; l++) {
        lua_pushstring(L, l->name);
        // While the copies are pushed, -(nup+1) names each upvalue in turn, and lib then sits at
        // -(nup+3).
        for (int i = 0; i < nup; i++) lua_pushvalue(L, -(nup + 1));
        lua_pushcclosure(L, l->func, nup);
        lua_settable(L, -(nup + 3));
    }
    lua_pop(L, nup);
}

// ---- References -------------------------------------------------------------------------

int luaL_ref(lua_State* L, int t)
{
    t = AbsIndex(L, t);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return LUA_REFNIL;
    }
    // The free-list head lives in slot FREELIST_REF. A reused slot holds the next free one, which
    // becomes the new head.
    lua_rawgeti(L, t, FREELIST_REF);
    // With no free list, the head reads as nil, which converts to 0, so a fresh slot is taken.
    int ref = luaL_numbertoint(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (ref > 0) {
        lua_rawgeti(L, t, ref);
        lua_rawseti(L, t, FREELIST_REF);
    } else {
        // A fresh slot comes after the count, never at or below RESERVED_REFS.
        ref = luaL_getn(L, t);
        if (ref < RESERVED_REFS) ref = RESERVED_REFS;
        ref++;
        luaL_setn(L, t, ref);
    }
    lua_rawseti(L, t, ref);
    return ref;
}

// A freed slot stores the old head and then becomes the head itself.
void luaL_unref(lua_State* L, int t, int ref)
{
    // References start above the reserved slots; anything else (no reference,
    // nil, a reserved slot) is ignored so the free list stays sound.
    if (ref > RESERVED_REFS) {
        t = AbsIndex(L, t);
        lua_rawgeti(L, t, FREELIST_REF);
        lua_rawseti(L, t, ref);
        lua_pushnumber(L, ref);
        lua_rawseti(L, t, FREELIST_REF);
    }
}

// ---- Buffers --------------------------------------------------------------------------------

namespace {

// Pieces allowed on the stack before they are forced together.
constexpr int LIMIT = LUA_MINSTACK / 2;

size_t BuffLen(const luaL_Buffer* B) { return static_cast<size_t>(B->p - B->buffer); }
size_t BuffFree(const luaL_Buffer* B) { return LUAL_BUFFERSIZE - BuffLen(B); }

// Pushes the area's content as one piece and returns 0 when the area is empty. A wide area holds
// 2-byte units, copied into a lua_WChar array before the push.
int EmptyBuffer(luaL_Buffer* B)
{
    size_t l = BuffLen(B);
    if (l == 0) return 0;
    if (B->wide) {
        lua_WChar units[LUAL_BUFFERSIZE / 2];
        std::memcpy(units, B->buffer, l / 2 * 2);
        lua_pushlwstring(B->L, units, l / 2);
    } else {
        lua_pushlstring(B->L, B->buffer, l);
    }
    B->p = B->buffer;
    B->lvl++;
    return 1;
}

// Joins the top pieces while the accumulated text is longer than the piece below, or while there
// are too many. Pieces of 3 and 8 become one piece of 11, while 4 over 4 stays as it is.
void AdjustStack(luaL_Buffer* B)
{
    if (B->lvl > 1) {
        lua_State* L = B->L;
        int toget = 1;
        size_t toplen = lua_strlen(L, -1);
        do {
            size_t l = lua_strlen(L, -(toget + 1));
            if (B->lvl - toget + 1 >= LIMIT || toplen > l) {
                toplen += l;
                toget++;
            } else {
                break;
            }
        } while (toget < B->lvl);
        lua_concat(L, toget);
        B->lvl = B->lvl - toget + 1;
    }
}

} // namespace

void luaL_buffinit(lua_State* L, luaL_Buffer* B)
{
    B->p = B->buffer;
    B->lvl = 0;
    B->wide = 0;
    B->L = L;
}

void luaL_wbuffinit(lua_State* L, luaL_Buffer* B)
{
    luaL_buffinit(L, B);
    B->wide = 1;
}

// Flushes the area and returns it empty, ready for up to LUAL_BUFFERSIZE bytes.
char* luaL_prepbuffer(luaL_Buffer* B)
{
    if (EmptyBuffer(B)) AdjustStack(B);
    return B->buffer;
}

void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l)
{
    while (l--) luaL_putchar(B, *s++);
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, std::strlen(s)); }

// Each unit takes 2 bytes, and the area is flushed when fewer than 2 are free.
void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t l)
{
    for (size_t i = 0; i < l; i++) {
        if (BuffFree(B) < 2) luaL_prepbuffer(B);
        std::memcpy(B->p, &s[i], 2);
        B->p += 2;
    }
}

void luaL_addvalue(luaL_Buffer* B)
{
    lua_State* L = B->L;
    if (B->wide) {
        // Wide pieces only: the value's units go through the area.
        size_t n = 0;
        const lua_WChar* w = lua_towstring(L, -1);
        if (!w) luaL_error(L, "wstring expected, got %s", lua_typename(L, lua_type(L, -1)));
        n = lua_strlen(L, -1);
        lua_pushvalue(L, -1);  // keeps the units alive while they are copied
        luaL_addlwstring(B, w, n);
        lua_pop(L, 2);
        return;
    }
    // A byte buffer takes bytes only: a wide string has none to give.
    const char* s = lua_tostring(L, -1);
    if (!s) luaL_error(L, "string expected, got %s", lua_typename(L, lua_type(L, -1)));
    size_t vl = lua_strlen(L, -1);
    // Text that fits is copied and the value popped. Otherwise the area is flushed and the value
    // itself becomes a piece.
    if (vl <= BuffFree(B)) {
        std::memcpy(B->p, s, vl);
        B->p += vl;
        lua_pop(L, 1);
    } else {
        // The flush pushes above the value, so the two are swapped to keep the text in order.
        if (EmptyBuffer(B)) lua_insert(L, -2);
        B->lvl++;
        AdjustStack(B);
    }
}

void luaL_pushresult(luaL_Buffer* B)
{
    EmptyBuffer(B);
    // A wide buffer with no pieces pushes an empty wide string, where joining 0 values would give
    // a byte string.
    if (B->lvl == 0 && B->wide) {
        lua_pushlwstring(B->L, nullptr, 0);
    } else {
        lua_concat(B->L, B->lvl);
    }
    B->lvl = 1;
}

// ---- Loading ----------------------------------------------------------------------------------

namespace {

struct FileReader {
    TFileHandle* file;
    char buff[LUAL_BUFFERSIZE];
};

// Returns null at the end of the file or on a failed read; the caller then checks the file for a
// read error.
const char* ReadFile(lua_State*, void* ud, size_t* size)
{
    FileReader* r = static_cast<FileReader*>(ud);
    *size = 0;
    if (FileEof(r->file)) return nullptr;
    int n = FileRead(r->file, r->buff, static_cast<int>(sizeof(r->buff)));
    if (n <= 0) return nullptr;
    *size = static_cast<size_t>(n);
    return r->buff;
}

// Replaces the chunk name at fnameindex by the message; returns LUA_ERRFILE.
int FileError(lua_State* L, int fnameindex, int err)
{
    // The +1 skips the "@" that luaL_loadfile put before the name.
    const char* filename = lua_tostring(L, fnameindex) + 1;
    lua_pushfstring(L, "cannot read %s: %s", filename, std::strerror(err));
    lua_remove(L, fnameindex);
    return LUA_ERRFILE;
}

// errno after a failed open or read; a file system that set none still reports a reason.
int CurrentError(int fallback)
{
    return errno != 0 ? errno : fallback;
}

struct BufferReader {
    const char* s;
    size_t size;
};

// The whole buffer is handed over as one piece, then the end.
const char* ReadBuffer(lua_State*, void* ud, size_t* size)
{
    BufferReader* r = static_cast<BufferReader*>(ud);
    if (r->size == 0) {
        *size = 0;
        return nullptr;
    }
    *size = r->size;
    r->size = 0;
    return r->s;
}

} // namespace

int luaL_loadfile(lua_State* L, const char* filename)
{
    if (!filename) {
        lua_pushliteral(L, "cannot read a file without a name");
        return LUA_ERRFILE;
    }
    // The chunk name goes at fnameindex and is removed again on every return.
    int fnameindex = lua_gettop(L) + 1;
    lua_pushfstring(L, "@%s", filename);
    errno = 0;
    TFileHandle* file = FileOpen(filename, 1);
    if (!file) return FileError(L, fnameindex, CurrentError(ENOENT));
    int c = FileGetc(file);
    if (c != -1) FileUngetc(file);
    // An empty file or a first byte that is not printable or space ASCII leads to reopening the
    // file with the other mode.
    if (!(c >= 0 && c < 128 && (std::isspace(c) || std::isprint(c)))) {
        FileClose(file);
        errno = 0;
        file = FileOpen(filename, 0);
        if (!file) return FileError(L, fnameindex, CurrentError(ENOENT));
    }
    // The reader's area is owned by the load; the handle is closed on every path.
    auto reader = std::make_unique<FileReader>();
    reader->file = file;
    int status;
    // An exception from the load closes the file before it goes on; the reader area is freed by
    // its owner.
    try {
        status = lua_load(L, ReadFile, reader.get(), lua_tostring(L, -1));
    } catch (...) {
        FileClose(file);
        throw;
    }
    errno = 0;
    int readerror = FileError(file);
    int err = CurrentError(EIO);
    FileClose(file);
    if (readerror) {
        // After a read error, whatever the load pushed is dropped and replaced by the message.
        lua_settop(L, fnameindex);
        return FileError(L, fnameindex, err);
    }
    // This leaves the loaded function or the parse error message.
    lua_remove(L, fnameindex);
    return status;
}

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name)
{
    BufferReader r{buff, size};
    return lua_load(L, ReadBuffer, &r, name);
}

namespace {

// An error value as text: a string or a number as it reads, a wide string
// by the low byte of each unit, any other value by its type.
std::string ErrorText(lua_State* L, int idx)
{
    int t = lua_type(L, idx);
    if (t == LUA_TWSTRING) {
        const lua_WChar* w = lua_towstring(L, idx);
        std::string text(lua_strlen(L, idx), '\0');
        for (size_t i = 0; i < text.size(); i++) text[i] = static_cast<char>(w[i] & 0xFF);
        return text;
    }
    if (t == LUA_TSTRING || t == LUA_TNUMBER) return std::string(lua_tostring(L, idx), lua_strlen(L, idx));
    return std::string("(error object is a ") + lua_typename(L, t) + " value)";
}

// Hands a failure's message to "_ALERT" (protected) or to the standard error stream.
void CallAlert(lua_State* L, int status)
{
    // The message at the top is passed to _ALERT under protection, and a failing _ALERT's own
    // message is dropped. Otherwise the text goes to stderr and both values are popped.
    if (status == 0) return;
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        return;
    }
    std::string text = ErrorText(L, -2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    lua_pop(L, 2);
}

} // namespace

int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name)
{
    int status = luaL_loadbuffer(L, buff, size, name);
    // All results of a run that succeeds stay on the stack.
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    CallAlert(L, status);
    return status;
}

int lua_dostring(lua_State* L, const char* str)
{
    // The string itself serves as the chunk name.
    return lua_dobuffer(L, str, std::strlen(str), str);
}
