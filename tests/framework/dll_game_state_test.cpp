// Handler modules that the project builds for the tests, copied into a
// temporary program folder and loaded as the program loads them: forwarding
// of every question, rejection (and unloading) of broken modules, teardown in
// order, and the modules FrameworkMain finds and loads.
#include "framework/dll_game_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_state.h"
#include "tests/framework/platform_test_support.h"

namespace {

using platform_test::Log;

class DllGameStateTest : public ::testing::Test {
protected:
    void SetUp() override { env.SaveAndSet("TOLVA_TEST_MODULE_LOG", LogPath()); }

    // Copies a module the build made into the program folder; its path there.
    std::string Install(const char* module, const std::string& name)
    {
        const std::string target = env.temp / ("prog/" + name);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::filesystem::copy_file(std::string(TOLVA_TEST_MODULE_DIR) + "/" + module + ".so", target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    std::string LogPath() const { return env.temp / "module.log"; }
    Log TakeModuleLog()
    {
        Log lines = file_test::ReadLines(LogPath());
        std::filesystem::remove(LogPath());
        return lines;
    }

    platform_test::PlatformEnvironment env;
};

TEST_F(DllGameStateTest, EveryQuestionReachesTheModulesHandler)
{
    platform_test::PlatformUnderTest running(env);
    TGameState* state = TGameState::Get();
    const std::string path = Install("handler_module", "assets/game.bkmod");
    ASSERT_TRUE(LoadHandlerModule(path, env.ProgramFolder()));
    EXPECT_EQ(state->GetHandlerCount(), 1);
    EXPECT_EQ(TakeModuleLog(), (Log{"loaded", "create handler"}));

    // The module's answer is a text it frees on its next call: it is copied.
    const TSharedString answer = state->GetState("module.query");
    EXPECT_FALSE(state->QueryRestartMode());
    EXPECT_STREQ(answer.CStr(), "from module");
    EXPECT_TRUE(state->GetState("other") == "");

    // Each yes/no question, by the value the module saw last.
    struct Question {
        const char* key;
        bool (TGameState::*ask)();
    };
    const Question questions[] = {
        {"module.restart", &TGameState::QueryRestartMode},
        {"module.menu", &TGameState::QueryJumpToMenu},
        {"module.mute", &TGameState::QueryMuteGame},
        {"module.held", &TGameState::IsGameHeld},
    };
    for (const Question& question : questions) {
        state->SetValue(question.key, "1");
        EXPECT_TRUE((state->*question.ask)()) << question.key;
        state->SetValue(question.key, "0");
        EXPECT_FALSE((state->*question.ask)()) << question.key;
    }
    TakeModuleLog();

    // A value the module consumes is still stored; "mute" it consumed does not
    // silence the sound.
    state->SetValue("module.consume", "yes");
    EXPECT_TRUE(state->GetState("module.consume") == "yes");
    EXPECT_EQ(TakeModuleLog(), (Log{"value module.consume=yes", "query module.consume (yes)"}));

    // Teardown: the handler goes back to its module, then the module is unloaded.
    TGameState::Destroy();
    EXPECT_EQ(TakeModuleLog(), (Log{"destroy handler", "unloaded"}));
}

TEST_F(DllGameStateTest, BrokenModulesAreRejectedAndUnloaded)
{
    struct Case {
        const char* module;  // null: a file that is no shared object
        const char* name;
        bool inProgramFolder;
        Log log;
    };
    const Case cases[] = {
        {"handler_module_without_destroy", "assets/a.bkmod", true, {"loaded", "unloaded"}},
        {"handler_module_null", "assets/b.bkmod", true, {"loaded", "create handler", "unloaded"}},
        {nullptr, "assets/c.bkmod", true, {}},
        {"handler_module", "assets/missing.bkmod", true, {}},   // not there
        {"handler_module", "../elsewhere/d.bkmod", false, {}},  // outside the program folder: never loaded
    };
    platform_test::PlatformUnderTest running(env);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (std::string(c.name).find("missing") != std::string::npos)
            path = env.temp / "prog/assets/missing.bkmod";
        else if (c.module)
            path = Install(c.module, c.name);
        else
            file_test::WriteBytes(path = env.temp / ("prog/" + std::string(c.name)), "not a module");
        if (!c.inProgramFolder)
            path = std::filesystem::weakly_canonical(path).string();

        {
            TDllGameState module;
            EXPECT_FALSE(module.Load(path, env.ProgramFolder()));
            // Without a handler object every question has the plain answer.
            EXPECT_FALSE(module.OnValue("k", "v"));
            EXPECT_STREQ(module.Query("k", "now"), "now");
            EXPECT_FALSE(module.QueryRestartMode() || module.QueryJumpToMenu() || module.QueryMuteGame() ||
                         module.IsGameHeld());
        }
        EXPECT_FALSE(LoadHandlerModule(path, env.ProgramFolder()));
        Log twice = c.log;  // once by hand, once through LoadHandlerModule
        twice.insert(twice.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(TakeModuleLog(), twice);
    }
    EXPECT_EQ(TGameState::Get()->GetHandlerCount(), 0);
}

// --- Through FrameworkMain ---------------------------------------------------

Log* g_events = nullptr;

int ApplicationWithOneTick(TPlatform* platform, const char*)
{
    TEvent event;
    platform->GetEvent(event);  // the first call says "sessionready"
    g_events->push_back("application main");
    return 0;
}

TEST_F(DllGameStateTest, FrameworkMainLoadsTheProgramsModulesOnly)
{
    Install("handler_module", "assets/game.bkmod");
    Install("handler_module", "assets/sub/deeper.bkmod");  // in a sub-folder: not loaded
    std::filesystem::create_directories(env.temp / "user");
    std::filesystem::copy_file(std::string(TOLVA_TEST_MODULE_DIR) + "/handler_module.so",
                               env.temp / "user/extra.bkmod");  // the user's folder: never

    Log log;
    g_events = &log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    TPlatformSetup setup;
    setup.commandLine = "--multiple";
    setup.programFile = env.ProgramFile();
    setup.factories = platform_test::RecordingFactories(log, standIns, {});
    setup.createWindow = [&window](const platform::WindowSettings&) {
        return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
    };
    EXPECT_EQ(FrameworkMain(std::move(setup), ApplicationWithOneTick), 0);
    g_events = nullptr;

    const Log expected = {
        "loaded",
        "create handler",
        "value cmdline=--multiple",
        "value commondatadir=" + env.temp / "common",
        "value sessionready=0",
        "asked held",
        "destroy handler",
        "unloaded",
    };
    EXPECT_EQ(TakeModuleLog(), expected);
}

}  // namespace
