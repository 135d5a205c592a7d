/*
 * Supplies primitive value equality, the floating-byte encoding of sizes, message formatting onto
 * the thread's stack and chunk identifiers for messages. luaO_pushvfstring builds the text in a
 * TempBuffer whose storage comes from luaM_realloc. It then makes a string object with
 * luaS_newlstr and pushes it. The buffer's destructor frees the storage even when an error unwinds
 * through.
 */
#include "lua/lua_object.h"

#include <cstdio>
#include <cstring>

#include "lua/lua_do.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"

const TObject luaO_nilobject = {LUA_TNIL, {nullptr}};

int luaO_rawequalObj(const TObject* t1, const TObject* t2)
{
    // Different tags never compare equal, so the number 1 and the string "1" differ.
    if (ttype(t1) != ttype(t2)) return 0;
    switch (ttype(t1)) {
    case LUA_TNIL:
        return 1;
    case LUA_TNUMBER:
        // Numbers compare with ==, so a NaN never equals itself.
        return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN:
        return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA:
        return pvalue(t1) == pvalue(t2);
    default:
        // All collectable values compare by object identity.
        return gcvalue(t1) == gcvalue(t2);
    }
}

int luaO_int2fb(unsigned int x)
{
    int m = 0;
    // Halves x, rounding up, until it fits three bits. Example: 25 gives 13 and then 7 with m=2,
    // so the result is 23, which luaO_fb2int reads as 7<<2 = 28; sizes round up.
    while (x >= 8) {
        x = (x + 1) >> 1;
        m++;
    }
    return (m << 3) | static_cast<int>(x);
}

namespace {

// A block from the state's allocator that is freed when it goes out of scope,
// also when an error unwinds through.
class TempBuffer {
public:
    explicit TempBuffer(lua_State* L) : L_(L) {}
    ~TempBuffer() { luaM_freemem(L_, data_, size_); }
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;

    void Append(const char* s, size_t n)
    {
        if (len_ + n > size_) {
            // Starts at 64 bytes and doubles; the check stops the doubling from overflowing
            // size_t.
            size_t newsize = size_ == 0 ? 64 : size_;
            while (newsize < len_ + n) {
                if (newsize > MAX_SIZET / 2) luaM_toobig(L_);
                newsize *= 2;
            }
            data_ = static_cast<char*>(luaM_realloc(L_, data_, static_cast<lu_mem>(size_), newsize));
            size_ = newsize;
        }
        if (n > 0) std::memcpy(data_ + len_, s, n);
        len_ += n;
    }
    // Yields "" before any append so that luaS_newlstr always gets a valid pointer.
    const char* Data() const { return data_ == nullptr ? "" : data_; }
    size_t Length() const { return len_; }

private:
    lua_State* L_;
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t len_ = 0;
};

} // namespace

const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp)
{
    TString* ts;
    {
        TempBuffer b(L);
        for (;;) {
            const char* e = std::strchr(fmt, '%');
            if (e == nullptr) break;
            b.Append(fmt, static_cast<size_t>(e - fmt));
            switch (e[1]) {
            case 's': {
                const char* s = va_arg(argp, const char*);
                if (s == nullptr) s = "(null)";
                b.Append(s, std::strlen(s));
                break;
            }
            case 'c': {
                char c = static_cast<char>(va_arg(argp, int));
                b.Append(&c, 1);
                break;
            }
            case 'd': {
                char buff[16];
                int n = std::snprintf(buff, sizeof(buff), "%d", va_arg(argp, int));
                b.Append(buff, static_cast<size_t>(n));
                break;
            }
            case 'f': {
                char buff[LUAI_MAXNUMBER2STR];
                int n = luaO_number2str(va_arg(argp, lua_Number), buff);
                b.Append(buff, static_cast<size_t>(n));
                break;
            }
            case '%':
                b.Append("%", 1);
                break;
            // A lone '%' at the end is copied and the loop is left early, since fmt = e + 2 would
            // step past the terminator.
            case '\0':
                b.Append("%", 1);
                fmt = e + 1;
                goto done;
            default:
                // An unknown directive is copied as its two characters and consumes no argument.
                b.Append(e, 2);
                break;
            }
            fmt = e + 2;
        }
        b.Append(fmt, std::strlen(fmt));
    done:
        // The string is made inside the block so the buffer is freed before the push.
        ts = luaS_newlstr(L, b.Data(), b.Length());
    }
    setsvalue(L->top, ts);
    incr_top(L);
    return getstr(ts);
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    const char* msg = luaO_pushvfstring(L, fmt, argp);
    va_end(argp);
    return msg;
}

void luaO_chunkid(char* out, const char* source, int bufflen)
{
    if (bufflen <= 0) return;
    size_t room = static_cast<size_t>(bufflen) - 1;  // characters that fit
    if (*source == '=') {
        // Used as it stands, cut to the buffer.
        size_t l = std::strlen(source + 1);
        if (l > room) l = room;
        std::memcpy(out, source + 1, l);
        out[l] = '\0';
    } else if (*source == '@') {
        // A file name: whole, or "..." and its last part.
        const char* name = source + 1;
        size_t l = std::strlen(name);
        // Keeps bufflen - 8 characters of the name. Example: bufflen 20 and a 30-character name
        // give avail 12, so the output is "..." followed by the last 12 characters.
        size_t avail = static_cast<size_t>(bufflen) > 8 ? static_cast<size_t>(bufflen) - 8 : 0;
        out[0] = '\0';
        if (l > avail) {
            name += l - avail;
            std::strcpy(out, "...");
        }
        std::strncat(out, name, room - std::strlen(out));
    } else {
        // Source text: [string "first line..."].
        size_t len = std::strcspn(source, "\n");
        // Example: bufflen 60 and a 100-character first line give len 43, so the output is [string
        // "<43 characters>..."], 57 characters within room 59.
        size_t avail = static_cast<size_t>(bufflen) > 17 ? static_cast<size_t>(bufflen) - 17 : 0;
        bool cut = false;
        if (len > avail) {
            len = avail;
            cut = true;
        }
        // Source with more than one line is marked cut even when its first line fits.
        if (source[len] != '\0') cut = true;
        std::strcpy(out, "");
        std::strncat(out, "[string \"", room);
        std::strncat(out, source, len < room - std::strlen(out) ? len : room - std::strlen(out));
        if (cut) std::strncat(out, "...", room - std::strlen(out));
        std::strncat(out, "\"]", room - std::strlen(out));
    }
}
