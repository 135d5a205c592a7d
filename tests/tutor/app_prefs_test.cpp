// The application prefs: construction, the user slots, the stored current
// user, the game mode, writing the store at the end, the display mode and the
// full-screen switch, the volumes on the sound manager, the string tables,
// the certificate dialog and the way back to the main menu.
#include "tutor/app_prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/string_table.h"
#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "platform/text_encoding.h"
#include "tests/framework/hiscore_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/certificate_dialog.h"
#include "tutor/lua_text.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/text_markup.h"
#include "ui/window_script.h"

namespace {

using tutor_test::MemoryPrefs;
using tutor_test::RecordingStore;
using tutor_test::StoreWrite;
using tutor_test::Str;
using tutor_test::TutorEnvironment;
using tutor_test::TutorPlatform;

// The bytes of a store filled by `fill`.
std::string StoreBytes(const std::function<void(TPrefs&)>& fill)
{
    // Fills a fresh in-memory store and returns its serialized chunks, so a test can hand a
    // prepared file image to TutorEnvironment, a RecordingStore or a file on disk.
    std::unique_ptr<TPrefs> prefs = MemoryPrefs();
    fill(*prefs);
    return prefs->WriteChunks();
}

// Each name is written at the slot GetUserCount() returns. This relies on the count rising once a
// slot has a name, so {"Ann", "Bob"} on an empty store lands in slots 0 and 1.
void AddUsers(TPrefs& prefs, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        prefs.SetString("name", name, prefs.GetUserCount(), false);
}

// Collects the name of every slot from 0 to GetNumUsers()-1, including slots whose name is empty,
// as the Lua steps show with "Ann,,Cy".
std::vector<std::string> UserNames(CAppPrefs& prefs)
{
    std::vector<std::string> names;
    for (int i = 0; i < prefs.GetNumUsers(); ++i)
        names.push_back(Str(prefs.GetUserName(i)));
    return names;
}

// ---------------------------------------------------------------------------
// Without a platform

TEST(AppPrefs, ConstructionSetsTheKeyThenOpensTheStore)
{
    TutorEnvironment env;
    // The configured key is compared byte for byte with the expected text.
    EXPECT_EQ(Str(GetConfig("encryptionkey")), "qwmtzvkrLPDN");
    EXPECT_EQ(CAppPrefs::GetInstance(), env.prefs);
    EXPECT_EQ(CAppPrefs::GetExisting(), env.prefs);
    // Mode 0 pairs with the table "fernhollow_gamemode1", and mode 1 with "fernhollow_gamemode2",
    // as the game-mode test shows.
    EXPECT_EQ(env.prefs->GetCurrentGameMode(), 0);
    EXPECT_EQ(Str(env.prefs->GetHiscores().GetGameMode()), "fernhollow_gamemode1");
    EXPECT_EQ(&env.prefs->GetStore(), env.store);

    // The key must be there before the store reads its file: a store built
    // by Create itself finds it set.
    ClearFrameworkGlobals();
    // With the globals cleared just before, this Create must set the key itself before its store
    // reads the file, or the key check on the next line would fail.
    CAppPrefs* own = CAppPrefs::Create();
    EXPECT_EQ(Str(GetConfig("encryptionkey")), "qwmtzvkrLPDN");
    EXPECT_EQ(own->GetNumUsers(), 0);
    EXPECT_EQ(CAppPrefs::GetExisting(), own);
}

// A stored "curuser" is kept only when it names an existing slot. Otherwise it becomes -1, in the
// prefs and back in the store.
TEST(AppPrefs, TheStoredCurrentUserMustExist)
{
    struct Case {
        const char* what;
        int users;
        // INT_MIN is a sentinel here, so no case can store that value as a real index.
        int stored;  // INT_MIN: absent
        int current;
    };
    // With 2 users only 0 and 1 survive. For example, "the count" stores 2, which is one past the
    // last slot, and reads back as -1. With 0 users even 0 is rejected.
    const Case cases[] = {
        {"absent", 2, INT_MIN, -1}, {"none", 2, -1, -1},
        {"first", 2, 0, 0},         {"last", 2, 1, 1},
        {"the count", 2, 2, -1},    {"far past the count", 2, 500, -1},
        {"below -1", 2, -7, -1},    {"a user, none left", 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The file image names slot i "user i", so the expected player name on the high score
        // tables can be rebuilt from the index.
        const std::string bytes = StoreBytes([&](TPrefs& prefs) {
            for (int i = 0; i < c.users; ++i)
                prefs.SetString("name", ("user " + std::to_string(i)).c_str(), i, false);
            if (c.stored != INT_MIN)
                prefs.SetInt("curuser", c.stored, -1, false);
        });
        TutorEnvironment env(bytes);
        EXPECT_EQ(env.prefs->GetCurrentUserIndex(), c.current) << c.what;
        // The check reads the store, not the prefs: an out-of-range value such as 500 is replaced
        // by -1 in the store itself.
        EXPECT_EQ(env.store->GetInt("curuser", INT_MIN, -1), c.current) << c.what << ": stored for later reads";
        // The high score tables take the current user's name as their player, or an empty name
        // when no user is current.
        EXPECT_EQ(Str(env.prefs->GetHiscores().GetPlayer()), c.current >= 0 ? "user " + std::to_string(c.current) : "")
            << c.what;
        // A bad stored index never adds a slot: the user count stays what the file held.
        EXPECT_EQ(env.prefs->GetNumUsers(), c.users) << c.what << ": no slot is made";
    }
}

TEST(AppPrefs, SetCurrentUser)
{
    TutorEnvironment env;
    env.AddUsers({"Ann", "Bob", "Cy"});
    struct Case {
        int index;
        int current;
        bool written;
    };
    // With 3 users: 3 and INT_MAX are past the end, so they leave the current index at 2 and write
    // nothing. Any negative index, such as -1 or -9, clears it to -1 and writes.
    const Case cases[] = {{2, 2, true},   {3, 2, false}, {INT_MAX, 2, false},
                          {-1, -1, true}, {1, 1, true},  {-9, -1, true}};
    for (const Case& c : cases) {
        // The writes are cleared for each case, so each case sees only the writes of its own
        // SetCurrentUser call.
        env.store->writes.clear();
        env.prefs->SetCurrentUser(c.index);
        EXPECT_EQ(env.prefs->GetCurrentUserIndex(), c.current) << c.index;
        if (c.written) {
            // Exactly one write, of "curuser" on slot -1. The tests use slot -1 for values not
            // tied to a user, such as "curuser" and "fullscreen".
            EXPECT_EQ(env.store->writes, (std::vector<StoreWrite>{{"curuser", -1, true}})) << c.index;
        } else {
            EXPECT_TRUE(env.store->writes.empty()) << c.index;
        }
    }
    env.prefs->SetCurrentUser(1);
    EXPECT_EQ(Str(env.prefs->GetCurrentUserName()), "Bob");
    EXPECT_EQ(Str(env.prefs->GetHiscores().GetPlayer()), "Bob");
    // An index past the last user yields an empty name rather than failing.
    EXPECT_EQ(Str(env.prefs->GetUserName(7)), "");
}

TEST(AppPrefs, DeleteUserMovesTheCurrentUser)
{
    struct Case {
        const char* what;
        int users;
        int current;
        int deleted;
        std::vector<std::string> left;
        int newCurrent;
    };
    // For "first of three", current 2 moves down to 1 along with the names after the deleted slot.
    // For "middle of three", current 0 sits before slot 1 and stays 0. Deleting the only user
    // leaves -1. Out-of-range deletes remove no name.
    const Case cases[] = {
        {"first of three", 3, 2, 0, {"B", "C"}, 1},    {"middle of three", 3, 0, 1, {"A", "C"}, 0},
        {"last of three", 3, 2, 2, {"A", "B"}, 1},     {"the only one", 1, 0, 0, {}, -1},
        {"past the end", 3, 2, 5, {"A", "B", "C"}, 2}, {"negative", 3, 1, -1, {"A", "B", "C"}, 2},
    };
    for (const Case& c : cases) {
        TutorEnvironment env;
        std::vector<std::string> names = {"A", "B", "C"};
        // Cuts the list to the case's user count, so "the only one" starts with just "A".
        names.resize(static_cast<size_t>(c.users));
        env.AddUsers(names);
        // The current user is set before the delete, so each case checks how the delete moves it.
        env.prefs->SetCurrentUser(c.current);
        env.prefs->DeleteUser(c.deleted);
        EXPECT_EQ(UserNames(*env.prefs), c.left) << c.what;
        EXPECT_EQ(env.prefs->GetCurrentUserIndex(), c.newCurrent) << c.what;
    }
}

TEST(AppPrefs, NamesOfUsers)
{
    TutorEnvironment env;
    EXPECT_FALSE(env.prefs->IsNameInUse("")) << "no users";
    EXPECT_FALSE(env.prefs->IsNameInUse("Ann"));

    // An index equal to the user count appends a slot, so slot 0 is created here on an empty
    // store.
    env.prefs->ChangeUserName(0, "Ann");  // the count makes a new slot
    // The name carries a Latin-1 byte, to show that names are stored and compared as raw bytes.
    env.prefs->ChangeUserName(1, "Jos\xe9");
    EXPECT_EQ(env.store->writes, (std::vector<StoreWrite>{{"name", 0, true}, {"name", 1, true}}));
    env.store->writes.clear();
    // Index 3 is past the count of 2, and -1 is not a slot. Both are ignored without any store
    // write, so no gap of unnamed slots appears.
    env.prefs->ChangeUserName(3, "Gap");   // would leave slot 2 without a name
    env.prefs->ChangeUserName(-1, "All");  // not a user
    EXPECT_TRUE(env.store->writes.empty());
    EXPECT_EQ(UserNames(*env.prefs), (std::vector<std::string>{"Ann", "Jos\xe9"}));

    EXPECT_TRUE(env.prefs->IsNameInUse("Ann"));
    EXPECT_TRUE(env.prefs->IsNameInUse("Jos\xe9"));
    // The match is exact and covers the whole name: case differs for "ann" and "JOS\xc9", and "An"
    // is only a prefix of "Ann". None of them match.
    EXPECT_FALSE(env.prefs->IsNameInUse("ann")) << "letter case counts";
    EXPECT_FALSE(env.prefs->IsNameInUse("JOS\xc9"));
    EXPECT_FALSE(env.prefs->IsNameInUse("An"));

    env.prefs->SetCurrentUser(1);
    // This writes the name into the current user's slot, here 1, which is the last write recorded.
    env.prefs->ChangeCurrentUserName("Pepe");
    EXPECT_EQ(env.store->writes.back(), (StoreWrite{"name", 1, true}));
    EXPECT_EQ(Str(env.prefs->GetCurrentUserName()), "Pepe");
}

TEST(AppPrefs, GameModesNameTheTable)
{
    TutorEnvironment env;
    struct Case {
        int mode;
        int current;
        const char* table;
    };
    // Only 0 and 1 are accepted. Every other value, here -1, 2, INT_MIN and 7, leaves the mode as
    // it was, so the table name keeps following the last valid mode.
    const Case cases[] = {{1, 1, "fernhollow_gamemode2"}, {-1, 1, "fernhollow_gamemode2"},
                          {2, 1, "fernhollow_gamemode2"}, {INT_MIN, 1, "fernhollow_gamemode2"},
                          {0, 0, "fernhollow_gamemode1"}, {7, 0, "fernhollow_gamemode1"}};
    for (const Case& c : cases) {
        env.prefs->SetCurrentGameMode(c.mode);
        EXPECT_EQ(env.prefs->GetCurrentGameMode(), c.current) << c.mode;
        EXPECT_EQ(Str(env.prefs->GetHiscores().GetGameMode()), c.table) << c.mode;
    }
}

// Each case stores its own value over the previous case's, so the toggle's result depends only on
// that value. Every toggle makes exactly one "soundoff" write on user slot 0.
TEST(AppPrefs, SoundMuteFlipsAndStores)
{
    TutorEnvironment env;
    env.AddUsers({"Ann"});
    struct Case {
        int stored;  // INT_MIN: absent
        int after;
    };
    const Case cases[] = {{INT_MIN, 1}, {0, 1}, {1, 0}, {2, 1}, {-1, 0}, {INT_MAX, 0}};
    for (const Case& c : cases) {
        if (c.stored != INT_MIN)
            env.store->SetInt("soundoff", c.stored, 0, false);
        env.store->writes.clear();
        env.prefs->ToggleSoundMute();
        EXPECT_EQ(env.store->GetInt("soundoff", -5, 0), c.after) << c.stored;
        EXPECT_EQ(env.store->writes, (std::vector<StoreWrite>{{"soundoff", 0, true}})) << c.stored;
    }
}

// Without a platform, the display, volume and menu calls return without effect, and the
// full-screen switch reports false.
TEST(AppPrefs, NothingNeedsAPlatform)
{
    TutorEnvironment env;
    env.AddUsers({"Ann"});
    EXPECT_FALSE(env.prefs->IsFullScreen());
    EXPECT_FALSE(env.prefs->ToggleFullScreen());
    env.prefs->InitDisplay();
    env.prefs->ApplyVolumes();
    env.prefs->QuitToMainMenu();
    env.prefs->LoadStrings("sp", true);
    // LoadStrings with its second argument true still records the language in the store, here 1
    // for "sp" on user slot 0, even though no string table is loaded.
    EXPECT_EQ(env.store->GetInt("m_bSpanish", -1, 0), 1);
    // The language comes from a registered user profile. None is registered here, so it stays
    // "en".
    EXPECT_EQ(Str(env.prefs->GetLanguage()), "en") << "no profile registered";
}

// The store is written when the prefs go, and when a new Create replaces them.
TEST(AppPrefs, TheStoreIsWrittenAtTheEnd)
{
    TutorEnvironment env;
    file_test::TempFolder temp;
    // All three roots point at one folder, so prefs.dat is written where the stored helper reads
    // it.
    SetRootDirectories(temp / "user", temp / "user", temp / "user");
    std::filesystem::create_directories(temp / "user");
    // Reads through a separate TPrefs, so the lambda sees only what has reached the disk, not the
    // live store's memory.
    auto stored = [&](const char* key) {
        TPrefs prefs(false);
        return prefs.GetInt(key, -1, 0);
    };

    CAppPrefs* prefs = CAppPrefs::Create();
    prefs->ChangeUserName(0, "Ann");
    prefs->GetStore().SetInt("late", 1, 0, false);
    // A SetInt whose last argument is false only changes memory, so the file on disk still lacks
    // "late".
    EXPECT_EQ(stored("late"), -1) << "not written by itself";
    // Destroy saves the store, then clears the instance.
    CAppPrefs::Destroy();
    EXPECT_EQ(CAppPrefs::GetExisting(), nullptr);
    EXPECT_EQ(stored("late"), 1);

    prefs = CAppPrefs::Create();
    // The saved file has Ann, but ChangeUserName did not make her current, so the reopened store
    // has no current user.
    EXPECT_EQ(prefs->GetCurrentUserIndex(), -1);
    prefs->GetStore().SetInt("later", 2, 0, false);
    // The old instance is not destroyed first: Create replacing it must save the old store before
    // the new one opens.
    CAppPrefs::Create();
    EXPECT_EQ(stored("later"), 2) << "a replacing Create writes the old store first";
}

// The tables are built after the cipher key is set, so a saved score file
// made under that key is read; they follow the current user and game mode.
TEST(AppPrefs, TheHighScoreTablesReadTheSavedFile)
{
    TutorEnvironment env;
    file_test::TempFolder temp;
    SetRootDirectories(temp / "user", temp / "user", temp / "user");
    // The score file is enciphered with the same key CAppPrefs installs, so it only reads back if
    // the tables are built after the key is set.
    file_test::WriteBytes(temp / "user/hiscore.dat",
                          hiscore_test::ScoreFile("<score name=\"fernhollow_gamemode2\">"
                                                  "<row rank=\"1\" score=\"90\" name=\"Ann\"/></score>",
                                                  CAppPrefs::kEncryptionKey));
    // Clearing the globals leaves the key unset, so a correct read proves Create sets it before
    // building the tables.
    ClearFrameworkGlobals();
    CAppPrefs* prefs = CAppPrefs::Create();
    const TBkHiscores& tables = prefs->GetHiscores();
    ASSERT_EQ(tables.GetTableCount(), 1);
    const HiscoreTable* table = tables.GetTable("fernhollow_gamemode2");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0].score, 90);
    // Only the mode-2 table exists in the file, yet the tables point at the mode-1 name, because
    // game mode 0 is current at start.
    EXPECT_EQ(Str(tables.GetGameMode()), "fernhollow_gamemode1");
    EXPECT_EQ(Str(tables.GetPlayer()), "");

    // Changing the mode and the current user updates the same tables object the reference was
    // taken from.
    prefs->SetCurrentGameMode(1);
    prefs->ChangeUserName(0, "Ann");
    prefs->SetCurrentUser(0);
    EXPECT_EQ(Str(tables.GetGameMode()), "fernhollow_gamemode2");
    EXPECT_EQ(Str(tables.GetPlayer()), "Ann");
}

TEST(AppPrefs, ADamagedFileLoadsAsAnEmptyStoreAndIsKept)
{
    TutorEnvironment env;
    file_test::TempFolder temp;
    SetRootDirectories(temp / "user", temp / "user", temp / "user");
    // A short run of bytes that the store cannot read as whole chunks.
    const std::string damaged = std::string("IKEY\x10\0\0\0", 8) + std::string(5, '\x7f');
    file_test::WriteBytes(temp / "user/prefs.dat", damaged);

    CAppPrefs* prefs = CAppPrefs::Create();
    EXPECT_EQ(prefs->GetNumUsers(), 0);
    EXPECT_EQ(prefs->GetCurrentUserIndex(), -1);
    // Settings and profile load from the empty store without failing. The font size falls back to
    // 0.
    CSettings settings;
    settings.Load();
    CUserProfile profile;
    profile.Load();
    EXPECT_EQ(settings.GetFontSize(), 0);
    prefs->ChangeUserName(0, "Ann");
    CAppPrefs::Destroy();
    // The save keeps the unreadable original beside the new file as "prefs.dat.damaged", byte for
    // byte.
    EXPECT_EQ(file_test::ReadBytes(temp / "user/prefs.dat.damaged"), damaged);
    TPrefs reread(false);
    // The rewritten file reads whole, with Ann in slot 0.
    EXPECT_EQ(Str(reread.GetString("name", "", 0)), "Ann");
}

TEST(AppPrefs, QuitToMainMenuPopsDownToTheFirstLayer)
{
    TutorEnvironment env;
    UiFixture ui;
    // With the root layer, the three pushed dialogs give 4 modal layers.
    ui.PushDialog("screen", TRect(0, 0, 1024, 768));
    ui.PushDialog("dialog", TRect(100, 100, 400, 300));
    ui.PushDialog("question", TRect(150, 150, 300, 250));
    ASSERT_EQ(ui.manager->GetModalStack().size(), 4u);

    env.prefs->QuitToMainMenu();
    ASSERT_EQ(ui.manager->GetModalStack().size(), 1u);
    EXPECT_EQ(ui.manager->GetTopModal(), ui.root);
    // A second call with only the root left pops nothing.
    env.prefs->QuitToMainMenu();
    EXPECT_EQ(ui.manager->GetTopModal(), ui.root) << "the first layer stays";
}

// ---------------------------------------------------------------------------
// The functions for the scripts

// The prefs on a window manager with a script host, as at start-up: the
// functions are bound on the host's state when the prefs are made.
class AppPrefsFromLua : public testing::Test {
protected:
    // The script host is set on the manager before the prefs exist, because the prefs bind their
    // functions on the host's state when they are created.
    AppPrefsFromLua()
    {
        ui.manager->SetScript(host);
        env = std::make_unique<TutorEnvironment>();
        // Two users, so the Lua steps can switch between slots 0 and 1.
        env->AddUsers({"Ann", "Bob"});
        // Two dialogs over the root give 3 layers, so QuitToMainMenu has something to pop.
        ui.PushDialog("screen", TRect(0, 0, 1024, 768));
        ui.PushDialog("dialog", TRect(100, 100, 400, 300));
    }

    // Runs the code on the host's state and returns its result as text. This is an empty string
    // when the code returns nothing.
    std::string Lua(const std::string& code) { return script_test::RunLua(host->GetState(), code); }

    // What the functions change, in one line.
    std::string State() const
    {
        // The mute flag is read on the current user's slot, so it changes when the current user
        // moves even if no toggle ran.
        std::string users;
        const std::vector<std::string> names = UserNames(*env->prefs);
        for (size_t i = 0; i < names.size(); ++i)
            users += (i > 0 ? "," : "") + names[i];
        const int current = env->prefs->GetCurrentUserIndex();
        return "users=" + users + " current=" + std::to_string(current) +
               " mode=" + std::to_string(env->prefs->GetCurrentGameMode()) +
               " mute=" + std::to_string(env->store->GetInt("soundoff", 0, current)) +
               " layers=" + std::to_string(ui.manager->GetModalStack().size());
    }

    // The log is declared first, so it is constructed before the UI and the prefs and records any
    // message they produce.
    script_test::LogLines log;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    std::unique_ptr<TutorEnvironment> env;
};

TEST_F(AppPrefsFromLua, EveryFunctionReachesItsMember)
{
    // Each step runs on the state the previous ones left.
    struct Step {
        const char* code;
        const char* result;
        const char* state;
    };
    // The steps trace how arguments are converted. SetCurrentUser(1.9) selects 1, so the number is
    // cut down. The string '0' selects slot 0. SetCurrentGameMode() with no argument selects 0.
    // ChangeUserName(1) without a name empties slot 1. After DeleteUser(0) the current index is 1,
    // and mute reads slot 1, which is 0.
    const Step steps[] = {
        {"return GetNumUsers()", "2", "users=Ann,Bob current=0 mode=0 mute=0 layers=3"},
        {"return IsNameInUse('Bob')", "true", "users=Ann,Bob current=0 mode=0 mute=0 layers=3"},
        {"return IsNameInUse('bob')", "false", "users=Ann,Bob current=0 mode=0 mute=0 layers=3"},
        {"return IsNameInUse()", "false", "users=Ann,Bob current=0 mode=0 mute=0 layers=3"},
        {"return SetCurrentUser(1.9)", "", "users=Ann,Bob current=1 mode=0 mute=0 layers=3"},
        {"SetCurrentUser(2)", "", "users=Ann,Bob current=1 mode=0 mute=0 layers=3"},
        {"SetCurrentUser('0')", "", "users=Ann,Bob current=0 mode=0 mute=0 layers=3"},
        {"SetCurrentGameMode(1)", "", "users=Ann,Bob current=0 mode=1 mute=0 layers=3"},
        {"SetCurrentGameMode(2)", "", "users=Ann,Bob current=0 mode=1 mute=0 layers=3"},
        {"SetCurrentGameMode()", "", "users=Ann,Bob current=0 mode=0 mute=0 layers=3"},
        {"ChangeUserName(2, 'Cy')", "", "users=Ann,Bob,Cy current=0 mode=0 mute=0 layers=3"},
        {"ChangeUserName(1)", "", "users=Ann,,Cy current=0 mode=0 mute=0 layers=3"},
        {"ChangeCurrentUserName('Di')", "", "users=Di,,Cy current=0 mode=0 mute=0 layers=3"},
        {"ToggleSoundMute()", "", "users=Di,,Cy current=0 mode=0 mute=1 layers=3"},
        {"DeleteUser(0)", "", "users=,Cy current=1 mode=0 mute=0 layers=3"},
        {"return ToggleFullScreen()", "false", "users=,Cy current=1 mode=0 mute=0 layers=3"},
        {"QuitToMainMenu()", "", "users=,Cy current=1 mode=0 mute=0 layers=1"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Lua(step.code), step.result) << step.code;
        EXPECT_EQ(State(), step.state) << step.code;
    }
    // While the prefs exist, no call reports a destroyed object.
    EXPECT_FALSE(log.Has("destroyed"));
}

TEST_F(AppPrefsFromLua, CallsAfterThePrefsAreGoneDoNothing)
{
    // After Destroy, the Lua names are still bound on the host, but their object is gone.
    CAppPrefs::Destroy();
    const char* const calls[] = {
        "ToggleFullScreen",      "ToggleSoundMute", "SetCurrentGameMode", "GetNumUsers", "SetCurrentUser",
        "ChangeCurrentUserName", "ChangeUserName",  "DeleteUser",         "IsNameInUse", "QuitToMainMenu",
    };
    for (const char* name : calls) {
        // Every function gets the same two arguments. This is enough for any of them, and they
        // must be ignored.
        const std::string call = std::string(name) + "(1, 'x')";
        EXPECT_EQ(Lua("return " + call), "") << name;
        EXPECT_EQ(Lua("return " + call), "") << name;
        // Each function is called twice, but its message is logged only once.
        EXPECT_EQ(log.Count(std::string("Lua function ") + name + " called after its object was destroyed"), 1)
            << name << ": logged once";
    }
    // The stale QuitToMainMenu popped no layer: the root and two dialogs remain.
    EXPECT_EQ(ui.manager->GetModalStack().size(), 3u) << "nothing popped";

    // New prefs bind the names again.
    CAppPrefs* prefs = CAppPrefs::Create(std::make_unique<RecordingStore>());
    // A fresh RecordingStore has no users, so 0 shows that the name now reaches the new prefs
    // rather than the old ones.
    EXPECT_EQ(Lua("return GetNumUsers()"), "0");
    prefs->ChangeUserName(0, "Eve");
    EXPECT_EQ(Lua("return IsNameInUse('Eve')"), "true");
}

// ---------------------------------------------------------------------------
// On a platform

class AppPrefsOnPlatform : public testing::Test {
protected:
    void SetUp() override
    {
        // The English body holds a quote, double quotes, a backslash and an entity for a line
        // break. The certificate test expects that entity to arrive as a newline.
        platform.WriteStrings("en", {{"windowtitle", "Tolva"},
                                     {"selectcertificate_body_first", "It's \"yours\" \\ now!&#10;Well done."},
                                     {"selectcertificate_body_map", "On the map"}});
        platform.WriteStrings("sp", {{"windowtitle", "Tolva ES"}});
        // The string files must be written before Build, which sets up the platform with them.
        platform.Build();
        SetScreenSize(1024, 768);
    }
    // The screen size and the UI hooks are reset so the next test does not see this test's values.
    void TearDown() override
    {
        SetScreenSize(0, 0);
        SetUiHooks(nullptr);
    }

    // The prefs on a store with these contents.
    void Open(const std::function<void(TPrefs&)>& fill = [](TPrefs&) {})
    {
        // The store is seeded with fill's bytes. A raw pointer is kept before ownership moves into
        // Create, and the writes made while opening are cleared, so each test sees only its own
        // writes.
        auto recording = std::make_unique<RecordingStore>(MemoryPrefs(StoreBytes(fill)));
        store = recording.get();
        prefs = CAppPrefs::Create(std::move(recording));
        store->writes.clear();
    }

    // Reads the volume the sound manager holds for the given group.
    float Volume(int group) const { return platform.soundManager->GetVolume(group); }

    TutorPlatform platform;
    RecordingStore* store = nullptr;
    CAppPrefs* prefs = nullptr;
};

TEST_F(AppPrefsOnPlatform, VolumesOfTheCurrentUser)
{
    struct Case {
        int sound;  // INT_MIN: absent
        int music;
        int off;
        float effects;
        float musicVolume;
    };
    // A stored level is divided by 1000 after being clamped to 0–1000: 500 gives 0.5, 2000 gives
    // 1.0 and -20 gives 0. Any nonzero "soundoff" makes every group report 0.
    const Case cases[] = {
        {INT_MIN, INT_MIN, INT_MIN, 0.75f, 0.515f},  // the defaults
        {500, 2000, 0, 0.5f, 1.0f},                  // a stored level above 1000 is taken as 1000
        {-20, 0, 0, 0.0f, 0.0f},                     // below 0 as 0
        {1000, 515, 1, 0.0f, 0.0f},                  // muted: the master volume is 0
        {250, 250, 7, 0.0f, 0.0f},                   // any value but 0 mutes
    };
    for (const Case& c : cases) {
        Open([&](TPrefs& p) {
            AddUsers(p, {"Ann"});
            p.SetInt("curuser", 0, -1, false);
            if (c.sound != INT_MIN) {
                p.SetInt("soundlevel", c.sound, 0, false);
                p.SetInt("musiclevel", c.music, 0, false);
                p.SetInt("soundoff", c.off, 0, false);
            }
        });
        // Groups 1000 and 0 both get the effects volume, and group 1001 gets the music volume.
        EXPECT_FLOAT_EQ(Volume(1000), c.effects) << c.sound;
        EXPECT_FLOAT_EQ(Volume(0), c.effects) << c.sound;
        EXPECT_FLOAT_EQ(Volume(1001), c.musicVolume) << c.sound;
    }
}

TEST_F(AppPrefsOnPlatform, ChoosingAUserAppliesTheirVolumesAndMuteFlipsTheMaster)
{
    Open([](TPrefs& p) {
        AddUsers(p, {"Ann", "Bob"});
        p.SetInt("soundlevel", 100, 0, false);
        p.SetInt("soundlevel", 900, 1, false);
        p.SetInt("curuser", 0, -1, false);
    });
    // The voice group is set by hand, so the test can show that choosing users never changes it.
    platform.soundManager->SetGroupVolume(1002, 0.25f);
    // Slot 0 stores 100, so the current user Ann gets 100/1000 = 0.1 at start.
    EXPECT_FLOAT_EQ(Volume(1000), 0.1f);
    prefs->SetCurrentUser(1);
    EXPECT_FLOAT_EQ(Volume(1000), 0.9f);
    // With no user, the volumes last applied, Bob's 0.9, stay in place.
    prefs->SetCurrentUser(-1);
    EXPECT_FLOAT_EQ(Volume(1000), 0.9f) << "no user: no volumes applied";
    EXPECT_FLOAT_EQ(Volume(1002), 0.25f) << "the voice group is not touched";

    prefs->SetCurrentUser(1);
    // Muting writes 1 to "soundoff" on the current user's slot, 1, and zeroes the effects group.
    // The second toggle writes 0 and restores 0.9.
    prefs->ToggleSoundMute();
    EXPECT_FLOAT_EQ(Volume(1000), 0.0f);
    EXPECT_EQ(store->GetInt("soundoff", -1, 1), 1);
    prefs->ToggleSoundMute();
    EXPECT_FLOAT_EQ(Volume(1000), 0.9f);
    EXPECT_EQ(store->GetInt("soundoff", -1, 1), 0);
}

TEST_F(AppPrefsOnPlatform, TheStartUpDisplayMode)
{
    struct Case {
        int stored;  // INT_MIN: absent
        int width;
        int height;
        const char* mode;
    };
    // The mode is always 1024x768. A window is used only when a value other than 1 is stored and
    // the screen is wider than 1200 and taller than 800. An absent value counts as full screen.
    const Case cases[] = {
        {0, 1024, 768, "1024x768 full screen"},   // too small for a window
        {0, 1280, 800, "1024x768 full screen"},   // 800 is not above 800
        {0, 1201, 801, "1024x768 window"},        //
        {0, 1200, 1024, "1024x768 full screen"},  // 1200 is not above 1200
        {INT_MIN, 1920, 1080, "1024x768 full screen"},
        {1, 1920, 1080, "1024x768 full screen"},
        {2, 1920, 1080, "1024x768 window"},  // only 1 means full screen
    };
    for (const Case& c : cases) {
        Open([&](TPrefs& p) {
            if (c.stored != INT_MIN)
                p.SetInt("fullscreen", c.stored, -1, false);
        });
        SetScreenSize(c.width, c.height);
        // The title is cleared first, so a title after InitDisplay shows that it loaded the
        // English strings.
        platform.window.title.clear();
        prefs->InitDisplay();
        ASSERT_FALSE(platform.display->modes.empty());
        EXPECT_EQ(platform.display->modes.back(), c.mode) << c.stored << " " << c.width << "x" << c.height;
        EXPECT_EQ(platform.window.title, "Tolva") << "the English strings are loaded";
        // InitDisplay reads "fullscreen" but writes nothing, whichever mode it picks.
        EXPECT_TRUE(store->writes.empty()) << "the start-up stores nothing";
    }
}

TEST_F(AppPrefsOnPlatform, ToggleFullScreen)
{
    struct Case {
        bool fullScreen;
        int width;
        int height;
        bool switchWorks;
        bool result;
        int stored;  // -1: not written
        int switches;
    };
    // Leaving full screen is refused before any switch is tried on 1152x864 or 1280x800, so
    // switches stays 0. A failed switch counts one attempt but stores nothing. Going to full
    // screen works on any screen. The stored value is the new state: 0 for a window, 1 for full
    // screen.
    const Case cases[] = {
        {true, 1280, 1024, true, true, 0, 1},     // to a window
        {true, 1152, 864, true, false, -1, 0},    // a window is refused on this screen
        {true, 1280, 800, true, false, -1, 0},    //
        {true, 1280, 1024, false, false, -1, 1},  // the switch failed
        {false, 1024, 768, true, true, 1, 1},     // to full screen, on any screen
        {false, 1920, 1080, false, false, -1, 1},
    };
    for (const Case& c : cases) {
        Open();
        SetScreenSize(c.width, c.height);
        platform.display->fullScreen = c.fullScreen;
        platform.display->switchWorks = c.switchWorks;
        platform.display->switches = 0;
        store->writes.clear();
        EXPECT_EQ(prefs->ToggleFullScreen(), c.result) << c.width << "x" << c.height;
        EXPECT_EQ(platform.display->switches, c.switches) << c.width << "x" << c.height;
        // IsFullScreen flips only when the toggle succeeds.
        EXPECT_EQ(prefs->IsFullScreen(), c.result ? !c.fullScreen : c.fullScreen);
        if (c.stored >= 0) {
            EXPECT_EQ(store->writes, (std::vector<StoreWrite>{{"fullscreen", -1, true}}));
            EXPECT_EQ(store->GetInt("fullscreen", -5, -1), c.stored);
        } else {
            EXPECT_TRUE(store->writes.empty()) << c.width << "x" << c.height;
        }
    }

    Open();
    platform.display->fullScreen = false;
    // This stores the display's present state, here a window, as 0 on slot -1, independent of any
    // toggle.
    prefs->StoreFullScreenState();
    EXPECT_EQ(store->GetInt("fullscreen", -5, -1), 0);
    EXPECT_EQ(store->writes.back(), (StoreWrite{"fullscreen", -1, true}));
}

TEST_F(AppPrefsOnPlatform, StringTablesByLanguage)
{
    Open([](TPrefs& p) {
        AddUsers(p, {"Ann"});
        p.SetInt("curuser", 0, -1, false);
    });
    // The table object is taken once. The later checks show each load replaces its contents in
    // place.
    TStringTable* strings = platform.platformObject->GetStringTable();

    // With the second argument true, Spanish sets the Spanish window title and turns on label
    // localizing. It also records the language with one write on the current user's slot 0.
    prefs->LoadStrings("sp", true);
    EXPECT_EQ(platform.window.title, "Tolva ES");
    EXPECT_TRUE(platform.standIns.windowManager->localizeLabels);
    EXPECT_EQ(store->writes, (std::vector<StoreWrite>{{"m_bSpanish", 0, true}}));
    EXPECT_EQ(store->GetInt("m_bSpanish", -1, 0), 1);
    // The Spanish file lacks the map body, so its absence shows that the English entries were
    // dropped, not merged.
    EXPECT_EQ(strings->Find("selectcertificate_body_map"), nullptr) << "only the Spanish table is loaded";

    store->writes.clear();
    // With false, the language is loaded but not stored.
    prefs->LoadStrings("en", false);
    EXPECT_EQ(platform.window.title, "Tolva");
    EXPECT_TRUE(store->writes.empty());
    prefs->LoadStrings("en", true);
    EXPECT_EQ(store->GetInt("m_bSpanish", -1, 0), 0);

    // A language without a file keeps the title it has.
    prefs->LoadStrings("xx", false);
    EXPECT_EQ(platform.window.title, "Tolva");
    EXPECT_EQ(strings->Size(), 0u);
}

TEST_F(AppPrefsOnPlatform, TheCertificateDialogIsQueuedWithItsBodyAsALuaString)
{
    Open();
    prefs->LoadStrings("en", false);
    auto hooks = std::make_shared<tutor_test::RecordingHooks>();
    SetUiHooks(hooks);
    // The first flag sets iscompletion. The second picks the "_first" body over the "_map" one, so
    // (true, false) gives the map body with iscompletion true.
    GenerateCertificate(true, false, 97, 41);
    GenerateCertificate(false, true, -1, -1);
    ASSERT_EQ(hooks->log.size(), 2u);
    EXPECT_EQ(hooks->log[0], "QueueLuaCommand DisplayDialog { 'scripts/selectcertificate.lua', \n\t\taccuracy=97, "
                             "AWPM=41, body='On the map', iscompletion = 'true'};");
    // Removing the hook's prefix leaves the Lua chunk that was queued.
    const std::string first = hooks->log[1].substr(std::string("QueueLuaCommand ").size());
    // In the single-quoted body, the quote, double quotes and backslash are escaped, and the
    // entity from the string file has become a newline, written as \n.
    EXPECT_EQ(first, "DisplayDialog { 'scripts/selectcertificate.lua', \n\t\taccuracy=-1, AWPM=-1, body='It\\'s "
                     "\\\"yours\\\" \\\\ now!\\nWell done.', iscompletion = 'false'};");

    // Run as a script, the text hands the dialog the body as it is in the table.
    lua_State* L = lua_open();
    luaopen_base(L);
    const std::string capture = "function DisplayDialog(t) gBody = t.body gDone = t.iscompletion gScript = t[1] end";
    ASSERT_EQ(luaL_loadbuffer(L, capture.data(), capture.size(), "capture"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    ASSERT_EQ(luaL_loadbuffer(L, first.data(), first.size(), "queued"), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "gBody");
    // The length is taken from lua_strlen, so the whole body is compared, not just the part before
    // the first zero byte.
    EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), "It's \"yours\" \\ now!\nWell done.");
    lua_getglobal(L, "gScript");
    EXPECT_STREQ(lua_tostring(L, -1), "scripts/selectcertificate.lua");
    lua_getglobal(L, "gDone");
    EXPECT_STREQ(lua_tostring(L, -1), "false");
    lua_close(L);
}

// A prefs file cut short inside the last player's record: the players
// before it are whole, the last one keeps values but loses its name. The
// learner is told once where the copy of the file is, and the nameless
// record, kept, is neither current nor listed.
TEST_F(AppPrefsOnPlatform, AFileCutShortIsToldOnceAndItsNamelessPlayerIsNotShown)
{
    // The English table is rewritten with the damage messages, so the title and the body can be
    // checked.
    platform.WriteStrings("en", {{"windowtitle", "Tolva"},
                                 {"prefs_damaged_title", "Players"},
                                 {"prefs_damaged_kept", "Cut; the copy is at %1%"},
                                 {"prefs_damaged_not_kept", "Cut; no copy yet"}});
    file_test::TempFolder temp;
    SetRootDirectories(temp / "user", temp / "user", temp / "user");
    // The fields are written in this order so that the last chunk is Bo's name, after slot 1
    // already holds "aaa".
    const std::string whole = StoreBytes([](TPrefs& p) {
        p.SetInt("curuser", 1, -1, false);
        p.SetString("name", "Ann", 0, false);
        p.SetInt("aaa", 7, 1, false);
        p.SetString("name", "Bo", 1, false);
    });
    // Every cut inside the last chunk (Bo's name) loses only that name.
    const std::string cut = whole.substr(0, whole.size() - 3);
    // Dropping the last 3 bytes damages only that final chunk.
    file_test::WriteBytes(temp / "user/prefs.dat", cut);
    auto hooks = std::make_shared<tutor_test::RecordingHooks>();
    SetUiHooks(hooks);

    CAppPrefs* opened = CAppPrefs::Create();
    opened->LoadStrings("en", false);
    // Slot 1 still has "aaa", so the record survives without a name.
    EXPECT_EQ(opened->GetNumUsers(), 2) << "the nameless record is kept";
    // The stored "curuser" of 1 points at the nameless record, so it is not used.
    EXPECT_EQ(opened->GetCurrentUserIndex(), -1) << "nobody is welcomed by an empty name";
    // Only slots with a name are listed, which leaves just Ann's slot 0.
    EXPECT_EQ(opened->GetNamedUsers(), std::vector<int>{0});
    opened->TellOfDamagedStore();
    ASSERT_EQ(hooks->log.size(), 1u);
    const std::string copy = temp / "user/prefs.dat.damaged";
    // Title and body are passed as "#" text, not labels, and %1% in the kept message is replaced
    // by the copy's path.
    EXPECT_EQ(hooks->log[0], "QueueLuaCommand DisplayDialog{ \"scripts/error.lua\", title = \"#Players\", "
                             "body = \"#Cut; the copy is at " +
                                 copy + "\" }; ");
    // The copy is on disk before Destroy, so opening the damaged file already saved it.
    EXPECT_EQ(file_test::ReadBytes(copy), cut) << "the copy was kept by the first save";
    CAppPrefs::Destroy();

    // The file written since reads whole: nothing more is told.
    hooks->log.clear();
    // After Destroy wrote a whole file, reopening it finds no damage, and TellOfDamagedStore
    // queues nothing.
    CAppPrefs::Create()->TellOfDamagedStore();
    EXPECT_TRUE(hooks->log.empty());
    CAppPrefs::Destroy();

    // A Spanish player who keeps their name is current, and told in Spanish
    // over the first screen, whose table is the English one.
    platform.WriteStrings("sp", {{"prefs_damaged_title", "Jugadores"}, {"prefs_damaged_kept", "Copia en %1%"}});
    // "zzz" is written last, so the cut falls on it and In\xe9s keeps her name and her language
    // setting.
    const std::string spanish = StoreBytes([](TPrefs& p) {
        p.SetInt("curuser", 0, -1, false);
        p.SetString("name", "In\xe9s", 0, false);
        p.SetInt("m_bSpanish", 1, 0, false);
        p.SetInt("zzz", 1, 0, false);
    });
    file_test::WriteBytes(temp / "user/prefs.dat", spanish.substr(0, spanish.size() - 3));
    hooks->log.clear();
    opened = CAppPrefs::Create();
    // English is loaded for the screen, but the message follows the current user's stored
    // language, Spanish.
    opened->LoadStrings("en", false);
    EXPECT_EQ(opened->GetCurrentUserIndex(), 0);
    opened->TellOfDamagedStore();
    ASSERT_EQ(hooks->log.size(), 1u);
    // The first copy still exists, so the new copy takes the same name with 2 appended.
    EXPECT_EQ(hooks->log[0], "QueueLuaCommand DisplayDialog{ \"scripts/error.lua\", title = \"#Jugadores\", "
                             "body = \"#Copia en " +
                                 copy + "2\" }; ")
        << "beside the first copy";
    CAppPrefs::Destroy();
}

// The text engine's reading of mark-up: the characters it shows (as UTF-8),
// its tags left out.
std::string ShownText(std::string_view markup)
{
    // Tags are skipped by jumping to the position ReadTag reports. Anything else is decoded one
    // character at a time and appended as UTF-8. The loop relies on DecodeUtf8 moving pos past
    // what it read.
    TMarkupReader reader(markup);
    std::string shown;
    for (size_t pos = 0; pos < markup.size();) {
        TMarkupTag tag;
        size_t next = 0;
        if (reader.ReadTag(pos, tag, next)) {
            pos = next;
            continue;
        }
        char32_t code = 0;
        bool escaped = false;
        if (DecodeUtf8(markup, pos, code, escaped))
            platform::AppendUtf8(shown, code);
    }
    return shown;
}

// The copy's folder holds characters of the mark-up: a tag ("<b>") and
// backslashes, before a character and before a "<". The message shows the
// path as it is on the disk.
TEST_F(AppPrefsOnPlatform, TheDamagedFileMessageShowsAPathWithMarkUpAsItIs)
{
    platform.WriteStrings("en", {{"windowtitle", "Tolva"},
                                 {"prefs_damaged_title", "Players"},
                                 {"prefs_damaged_kept", "The copy is at %1%"},
                                 {"prefs_damaged_not_kept", "No copy yet"}});
    file_test::TempFolder temp;
    // The folder name holds a tag and backslashes, one before "n" and one before "<", so any
    // mark-up or escape reading of the path would change what is shown.
    const std::string folder = temp / "<b>data\\n\\<i>";
    SetRootDirectories(folder, folder, folder);
    const std::string whole = StoreBytes([](TPrefs& p) { p.SetString("name", "Ann", 0, false); });
    // The file is cut 3 bytes short, so opening it reports damage and makes the copy.
    file_test::WriteBytes(folder + "/prefs.dat", whole.substr(0, whole.size() - 3));
    auto hooks = std::make_shared<tutor_test::RecordingHooks>();
    SetUiHooks(hooks);

    CAppPrefs* opened = CAppPrefs::Create();
    opened->LoadStrings("en", false);
    opened->TellOfDamagedStore();
    ASSERT_EQ(hooks->log.size(), 1u);
    const std::string copy = folder + "/prefs.dat.damaged";
    // The copy sits at the path the message will name.
    ASSERT_EQ(file_test::ReadBytes(copy), whole.substr(0, whole.size() - 3)) << "the copy is where it is said to be";

    // The queued command run as a script hands the dialog its body.
    const std::string queued = hooks->log[0].substr(std::string("QueueLuaCommand ").size());
    // No base library is opened here, since the capture function only assigns a global.
    lua_State* L = lua_open();
    const std::string capture = "function DisplayDialog(t) gBody = t.body end";
    ASSERT_EQ(luaL_loadbuffer(L, capture.data(), capture.size(), "capture"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    ASSERT_EQ(luaL_loadbuffer(L, queued.data(), queued.size(), "queued"), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "gBody");
    ASSERT_TRUE(lua_isstring(L, -1));
    const std::string body(lua_tostring(L, -1), lua_strlen(L, -1));
    lua_close(L);
    // The "#" marks literal text. It is removed before the rest is read as mark-up.
    ASSERT_EQ(body.substr(0, 1), "#") << "text, not a label";
    // Read by the mark-up engine, the body shows the path exactly, so its characters were escaped,
    // not taken as tags or escapes.
    EXPECT_EQ(ShownText(std::string_view(body).substr(1)), "The copy is at " + copy);
    CAppPrefs::Destroy();
}

TEST(LuaText, EveryByteReadsBackAsItself)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Control bytes become three-digit decimal escapes, so "\x01" followed by "9" gives \0019
    // rather than an escape that would take in the 9. Tab gives \009 and 0x7f gives \127. Bytes
    // above 127 and "]]" pass through unchanged.
    const Case cases[] = {
        {"plain", "plain"},
        {"it's", "it\\'s"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"1\n2\r3", "1\\n2\\r3"},
        {"\x01"
         "9",
         "\\0019"},  // three digits, so the 9 stays a character
        {"tab\there", "tab\\009here"},
        {"\x7f", "\\127"},
        {"se\xf1or \xe9t\xe9", "se\xf1or \xe9t\xe9"},  // Latin-1 bytes as they are
        {"]]", "]]"},
    };
    lua_State* L = lua_open();
    for (const Case& c : cases) {
        const TSharedString escaped = EscapeLuaString(TSharedString(c.text.data(), static_cast<int>(c.text.size())));
        EXPECT_EQ(Str(escaped), c.escaped);
        // Both quote characters are escaped, so the text reads back the same inside either kind of
        // quotes.
        for (const char* quote : {"'", "\""}) {
            const std::string chunk = std::string("return ") + quote + Str(escaped) + quote;
            ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "text"), 0) << chunk;
            ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
            EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), c.text) << chunk;
            // The stack is emptied after each read, so it does not grow over the cases.
            lua_settop(L, 0);
        }
    }
    // Every byte from 1 to 255 in one text.
    std::string all;
    // Covers bytes 1 to 255. Byte 0 is left out.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // The length 255 is passed explicitly, matching the byte count of the text.
    const std::string chunk = "return '" + Str(EscapeLuaString(TSharedString(all.data(), 255))) + "'";
    ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "all"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), all);
    lua_close(L);
}

}  // namespace
