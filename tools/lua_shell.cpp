// Interpreter shell: runs script files (source or binary chunks) and -e
// texts, in the order given, in one script state with the libraries the
// interpreter offers. Used by hand and by tests and benchmarks.
//
//   lua_shell [-e text]... [script]...
//
// Exits with 0, or with 1 after the first error, whose message goes to the
// standard error stream (2 for a usage error or a file that cannot be read).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lua/lua.h"
#include "lua/lua_lib.h"

namespace {

struct ChunkText {
    const std::string* text;
    bool done;
};

const char* ReadText(lua_State*, void* ud, size_t* size)
{
    ChunkText* c = static_cast<ChunkText*>(ud);
    if (c->done || c->text->empty()) {
        *size = 0;
        return nullptr;
    }
    c->done = true;
    *size = c->text->size();
    return c->text->data();
}

// The error value on the top as text: wide strings by the low byte of each unit.
std::string ErrorText(lua_State* L)
{
    switch (lua_type(L, -1)) {
    case LUA_TSTRING:
    case LUA_TNUMBER:
        return std::string(lua_tostring(L, -1), lua_strlen(L, -1));
    case LUA_TWSTRING: {
        const lua_WChar* w = lua_towstring(L, -1);
        std::string out;
        for (size_t i = 0; i < lua_strlen(L, -1); i++) out += static_cast<char>(w[i] & 0xFF);
        return out;
    }
    default:
        return std::string("(error object is a ") + lua_typename(L, lua_type(L, -1)) + " value)";
    }
}

// Compiles and runs one chunk; returns the status.
int RunChunk(lua_State* L, const std::string& text, const std::string& chunkname)
{
    ChunkText c{&text, false};
    int status = lua_load(L, ReadText, &c, chunkname.c_str());
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    if (status != 0) {
        std::fprintf(stderr, "lua_shell: %s\n", ErrorText(L).c_str());
        lua_settop(L, 0);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    lua_State* L = lua_open();
    if (L == nullptr) {
        std::fprintf(stderr, "lua_shell: cannot create a script state\n");
        return 1;
    }
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    lua_settop(L, 0);
    int exitcode = 0;
    for (int i = 1; i < argc && exitcode == 0; i++) {
        std::string arg = argv[i];
        if (arg == "-e") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "usage: lua_shell [-e text]... [script]...\n");
                exitcode = 2;
                break;
            }
            if (RunChunk(L, argv[++i], "=(command line)") != 0) exitcode = 1;
            continue;
        }
        std::ifstream in(arg, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "lua_shell: cannot open %s\n", arg.c_str());
            exitcode = 2;
            break;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (RunChunk(L, text, "@" + arg) != 0) exitcode = 1;
    }
    lua_close(L);
    return exitcode;
}
