// Every script the program ships compiles: the staged asset folder and the
// repository's assets/ are searched for *.lua files at run time, and each
// one that the compiler refuses is named with the compiler's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lua/lua.h"
#include "lua/lua_aux.h"

namespace {

namespace fs = std::filesystem;

const std::string kStaged = TOLVA_ASSET_DIR;
const std::string kSources = std::string(TOLVA_TEST_DATA) + "/../../assets";

// The *.lua files below a folder, in name order.
std::vector<fs::path> Scripts(const fs::path& folder)
{
    std::vector<fs::path> scripts;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".lua")
            scripts.push_back(it->path());
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// "<file>: <message>" for every script below the folder that does not
// compile.
std::vector<std::string> CompileFailures(const fs::path& folder)
{
    std::vector<std::string> failures;
    lua_State* L = lua_open();
    for (const fs::path& script : Scripts(folder)) {
        std::ifstream in(script, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = "@" + script.lexically_relative(folder).generic_string();
        if (!in.good() && !in.eof()) {
            failures.push_back(script.string() + ": cannot be read");
        } else if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) != 0) {
            const char* message = lua_tostring(L, -1);
            failures.push_back(script.string() + ": " + (message ? message : "?"));
        }
        lua_settop(L, 0);
    }
    lua_close(L);
    return failures;
}

TEST(ScriptAssets, EveryShippedScriptCompiles)
{
    ASSERT_TRUE(fs::is_directory(kStaged)) << kStaged;
    for (const std::string& folder : {kStaged, kSources}) {
        for (const std::string& failure : CompileFailures(folder))
            ADD_FAILURE() << failure;
    }
}

// The search finds a script that does not compile among those that do, and
// names it with the compiler's message.
TEST(ScriptAssets, AFaultyScriptIsNamed)
{
    const fs::path fixtures = fs::path(TOLVA_TEST_DATA) / "ui/window_library";
    EXPECT_GE(Scripts(fixtures).size(), 5u);
    const std::vector<std::string> failures = CompileFailures(fixtures);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (fixtures / "scripts/broken.lua").string() +
                               ": scripts/broken.lua:3: `}' expected (to close `{' at line 2) near `<eof>'");
}

}  // namespace
