// Helpers of the script bridge's tests: the log lines a test caused, running
// Lua text on a bare state, and reading globals back as text.
#pragma once

#include <cmath>
#include <string>

#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "tests/framework/file_test_support.h"
#include "tests/lua/lua_api_support.h"

namespace script_test {

// The part of the built-in window library that creates windows from tables,
// with the message and command queues.
inline const char kCreateLibrary[] = R"(
gMessageQueue = {}
gCommandQueue = {}
function Creating(name, t) end
function DoWindow(t)
  if GenericCreate(t) then
    for i = 1, table.getn(t) do t[i]() end
    PostCreate(t, t.typename)
    PopWindow()
  end
end
)";

// The lines written to the log while it lives.
using LogLines = file_test::LogLines;

// A value as text: strings as they are, NaN as "nan", anything else as the
// interpreter's tests describe it.
inline std::string ValueText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return std::string(lua_tostring(L, index), lua_strlen(L, index));
    if (lua_type(L, index) == LUA_TNUMBER && std::isnan(lua_tonumber(L, index)))
        return "nan";
    return luatest::DescribeAt(L, index);
}

inline std::string Global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string text = ValueText(L, -1);
    lua_pop(L, 1);
    return text;
}

// Runs Lua text protected; returns its results joined by ", ", or "error: "
// and the message. The stack is left as it was.
inline std::string RunLua(lua_State* L, const std::string& code)
{
    const int top = lua_gettop(L);
    int status = luaL_loadbuffer(L, code.data(), code.size(), "test");
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string text;
    if (status != 0) {
        text = "error: " + ValueText(L, -1);
    } else {
        for (int i = top + 1; i <= lua_gettop(L); ++i)
            text += (i > top + 1 ? ", " : "") + ValueText(L, i);
    }
    lua_settop(L, top);
    return text;
}

}  // namespace script_test
