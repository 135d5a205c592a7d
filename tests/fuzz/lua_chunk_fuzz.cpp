// Loads arbitrary bytes as a binary chunk; nothing loaded is ever run. A
// chunk that loads is written again, and that chunk must load and be written
// to the very same bytes. Nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lua/lua.h"
#include "lua/lua_do.h"
#include "lua/lua_gc.h"
#include "lua/lua_state.h"

namespace {

struct Input {
    const char* data;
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
    return in->data;
}

int Append(lua_State*, const void* p, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 1;
}

// Loads the bytes as a binary chunk; on success writes the function back
// into out. Leaves the stack as it was.
bool LoadAndDump(lua_State* L, const char* data, size_t size, std::string* out)
{
    int top = lua_gettop(L);
    Input in{data, size, false};
    ZIO z;
    luaZ_init(L, &z, ReadAll, &in, "=fuzz");
    bool ok = luaD_protectedparser(L, &z, true) == 0;
    if (ok) lua_dump(L, Append, out);
    lua_settop(L, top);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = lua_open();
    if (L == nullptr) return 0;
    std::string first;
    if (LoadAndDump(L, reinterpret_cast<const char*>(data), size, &first)) {
        std::string second;
        if (!LoadAndDump(L, first.data(), first.size(), &second) || second != first) std::abort();
    }
    luaC_collectgarbage(L);
    return 0;
}
