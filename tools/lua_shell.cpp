// Interpreter shell: runs script files and -e texts, in the order given, in
// one script state with the libraries the interpreter offers. Used by hand and
// by tests and benchmarks.
//
//   lua_shell [-e text]... [script]...
//
// Exits with 0, or with 1 after the first error, whose message goes to the
// standard error stream (2 for a usage error or a file that cannot be read).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "lua/lua_do.h"
#include "lua/lua_state.h"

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

void CallChunk(lua_State* L, void* ud)
{
    luaD_call(L, restorestack(L, *static_cast<ptrdiff_t*>(ud)), 0);
}

// Compiles and runs one chunk; returns the status.
int RunChunk(lua_State* L, const std::string& text, const std::string& chunkname)
{
    ptrdiff_t func = savestack(L, L->top);
    ChunkText c{&text, false};
    ZIO z;
    luaZ_init(L, &z, ReadText, &c, chunkname.c_str());
    int status = luaD_protectedparser(L, &z);
    if (status == 0) status = luaD_pcall(L, CallChunk, &func, func, 0);
    if (status != 0) {
        const TObject* msg = L->top - 1;
        if (ttisstring(msg))
            std::fprintf(stderr, "lua_shell: %s\n", svalue(msg));
        else
            std::fprintf(stderr, "lua_shell: (error object is a %s value)\n", ttype(msg) == LUA_TNIL ? "nil" : "non-string");
    }
    L->top = restorestack(L, func);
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
