// Lexes arbitrary bytes (narrow, or UTF-16 after a byte-order mark) until the
// end of input or a lexical error; nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include "lua/lua_do.h"
#include "lua/lua_gc.h"
#include "lua/lua_lexer.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    bool done;
};

const char* ReadAll(lua_State*, void* ud, size_t* size)
{
    Input* in = static_cast<Input*>(ud);
    if (in->done || in->size == 0) {
        *size = 0;
        return nullptr;
    }
    in->done = true;
    *size = in->size;
    return reinterpret_cast<const char*>(in->data);
}

void LexAll(lua_State* L, void* ud)
{
    ZIO z;
    luaZ_init(L, &z, ReadAll, ud, "=fuzz");
    luaZ_checkwide(&z);
    LexState ls;
    luaX_setinput(L, &ls, &z, luaS_newliteral(L, "=fuzz"));
    for (int n = 0; n < 1000000; n++) {
        SemInfo si;
        if (luaX_lex(&ls, &si) == TK_EOS) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = lua_open();
    if (L == nullptr) return 0;
    Input in{data, size, false};
    StkId top = L->top;
    luaD_rawrunprotected(L, LexAll, &in);
    L->top = top;
    luaC_collectgarbage(L);
    return 0;
}
