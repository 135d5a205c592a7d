// Compiles arbitrary bytes as a chunk (narrow, or UTF-16 after a byte-order
// mark) until it compiles or raises a syntax error; the compiled function is
// never run. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>

#include "lua/lua_do.h"
#include "lua/lua_gc.h"
#include "lua/lua_state.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = lua_open();
    if (L == nullptr) return 0;
    Input in{data, size, false};
    StkId top = L->top;
    ZIO z;
    luaZ_init(L, &z, ReadAll, &in, "=fuzz");
    luaD_protectedparser(L, &z);  // pushes the function or the message
    L->top = top;
    luaC_collectgarbage(L);
    return 0;
}
