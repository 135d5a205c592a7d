// The player chooser on the real script host, with a stand-in for the
// script's UpdatePlayerChoices that records what it is handed: the scroll
// position of the column of buttons through every operation, the slider
// both ways, the list's limit, and names of any bytes reaching the script as
// the mark-up that shows them.
#include "screens/app/hub/choose_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lua/lua.h"
#include "tests/screens/screen_test_support.h"
#include "ui/slider.h"
#include "ui/text_markup.h"

namespace {

using screen_test::ScreenRig;

// A chooser of five radio buttons and the slider, in the bottom layer; the
// stand-in notes each call as "current,count,first name..last name;" and
// keeps the last list of names.
const char kChooser[] = R"(
calls = ''
function UpdatePlayerChoices(current, count, names)
  lastNames = names
  calls = calls .. current .. ',' .. count .. ',' .. table.getn(names) .. ',' .. (names[1] or '') .. '..' ..
          (names[table.getn(names)] or '') .. ';'
end
local rows = {}
for i = 0, 4 do
  table.insert(rows, Button{ name = 'button' .. i, type = kRadio, x = 0, y = i * 20, w = 100, h = 20 })
end
ChoosePlayerWindow{ name = 'chooser', x = 0, y = 0, w = 300, h = 300,
  Group(rows),
  Slider{ name = 'userlist_scrollbar', x = 200, y = 0, w = 16, h = 100 },
}()
)";

// A rig with the chooser built over `users` players named P0, P1...
struct ChooserRun {
    ChooserRun(int users, int current, bool withSlider = true)
    {
        std::vector<std::string> names;
        for (int i = 0; i < users; ++i)
            names.push_back("P" + std::to_string(i));
        screen.AddUsers(names, current);
        std::string script = kChooser;
        if (!withSlider) {
            const size_t from = script.find("  Slider{");
            script.erase(from, script.find('\n', from) + 1 - from);
        }
        EXPECT_EQ(screen.Lua(script), "");
        chooser = screen.FindAs<TChoosePlayer>("chooser");
        EXPECT_NE(chooser, nullptr);
    }
    // The calls since the last look, and the last of them.
    std::string Calls()
    {
        const std::string calls = screen.rig.Global("calls");
        EXPECT_EQ(screen.Lua("calls = ''"), "");
        return calls;
    }
    static std::string Last(const std::string& calls)
    {
        if (calls.size() < 2)
            return calls;
        const size_t before = calls.rfind(';', calls.size() - 2);
        return calls.substr(before == std::string::npos ? 0 : before + 1);
    }
    TSlider* Slider() { return chooser->GetScrollBar(); }

    ScreenRig screen;
    TChoosePlayer* chooser = nullptr;
};

TEST(ChoosePlayerTest, TheColumnFollowsEveryOperation)
{
    using Act = std::function<void(ChooserRun&)>;
    auto lua = [](const char* code) -> Act { return [code](ChooserRun& run) { EXPECT_EQ(run.screen.Lua(code), ""); }; };
    auto setSlider = [](float value) -> Act {
        return [value](ChooserRun& run) { run.Slider()->SetValue(value, false); };
    };
    struct Case {
        const char* what;
        int users;
        int current;
        Act act;  // after SetButtonCount(5)
        int first;
        const char* lastCall;  // "slot of the current player,count,names listed,first..last;"
        float slider;          // below 0: not checked
    };
    const Case cases[] = {
        {"current player on the last button", 8, 6, nullptr, 2, "4,8,6,P2..P7;", 2.0f / 3.0f},
        {"no current player", 8, -1, nullptr, 0, "-1,8,8,P0..P7;", 0.0f},
        {"fewer players than buttons", 3, 2, nullptr, 0, "2,3,3,P0..P2;", 0.0f},
        {"down at the end stays, and refreshes", 8, 7, lua("ScrollDown()"), 3, "4,8,5,P3..P7;", 1.0f},
        {"up at the start stays, and refreshes", 8, 0, lua("ScrollUp()"), 0, "0,8,8,P0..P7;", 0.0f},
        {"down one", 8, 0, lua("ScrollDown()"), 1, "-1,8,7,P1..P7;", 1.0f / 3.0f},
        {"up one", 8, 7, lua("ScrollUp()"), 2, "5,8,6,P2..P7;", 2.0f / 3.0f},
        {"the slider at 1.0", 8, 0, setSlider(1.0f), 3, "-3,8,5,P3..P7;", 1.0f},
        {"the slider at 0.5: 1.5 rounds up", 8, 0, setSlider(0.5f), 2, "-2,8,6,P2..P7;", 0.5f},
        {"the slider at 0.4", 8, 0, setSlider(0.4f), 1, "-1,8,7,P1..P7;", 0.4f},
        {"a deletion left 7 with the column at 3", 8, 7,
         [](ChooserRun& run) {
             run.screen.tutor.prefs->DeleteUser(0);
             EXPECT_EQ(run.screen.Lua("PlayerListChangedOnDelete()"), "");
         },
         2, "4,7,5,P3..P7;", 1.0f},
        {"an addition made 9", 8, 0,
         [](ChooserRun& run) {
             run.screen.tutor.prefs->ChangeUserName(8, "P8");
             EXPECT_EQ(run.screen.Lua("PlayerListChanged()"), "");
         },
         4, "-4,9,5,P4..P8;", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooserRun run(c.users, c.current);
        ASSERT_NE(run.chooser, nullptr);
        ASSERT_EQ(run.screen.Lua("SetButtonCount(5)"), "");
        if (c.act)
            c.act(run);
        EXPECT_EQ(run.chooser->GetFirstVisible(), c.first);
        EXPECT_EQ(ChooserRun::Last(run.Calls()), c.lastCall);
        if (c.slider >= 0) {
            EXPECT_NEAR(run.Slider()->GetValue(), c.slider, 1e-6);
        }
    }
}

TEST(ChoosePlayerTest, TheWindowsOwnSliderMovesAreNotTheUsers)
{
    // Setting the slider from the window reports to the window at once; taken
    // for the user's, each would refresh the list a second time.
    ChooserRun run(8, 6);
    ASSERT_EQ(run.screen.Lua("SetButtonCount(5)"), "");
    EXPECT_EQ(run.Calls(), "4,8,6,P2..P7;") << "one refresh, none from the slider's own message";
    ASSERT_EQ(run.screen.Lua("ScrollUp() ScrollUp()"), "");
    EXPECT_EQ(run.chooser->GetFirstVisible(), 0);
    EXPECT_EQ(run.Calls(), "5,8,7,P1..P7;6,8,8,P0..P7;");
}

TEST(ChoosePlayerTest, WithoutTheSliderTheColumnStillMoves)
{
    ChooserRun run(8, 6, false);
    ASSERT_NE(run.chooser, nullptr);
    EXPECT_EQ(run.Slider(), nullptr);
    ASSERT_EQ(run.screen.Lua("SetButtonCount(5) ScrollDown() ScrollDown()"), "");
    EXPECT_EQ(run.chooser->GetFirstVisible(), 3);
    EXPECT_EQ(ChooserRun::Last(run.Calls()), "3,8,5,P3..P7;");
    ASSERT_EQ(run.screen.Lua("ScrollUp()"), "");
    EXPECT_EQ(run.chooser->GetFirstVisible(), 2);
}

TEST(ChoosePlayerTest, TheListStopsAt999Names)
{
    // As many players as the store keeps (1,024 slots).
    ChooserRun run(0, -1);
    for (int i = 0; i < 1200; ++i)
        run.screen.tutor.store->Prefs().SetString("name", ("N" + std::to_string(i)).c_str(), i, false);
    const int count = run.screen.tutor.prefs->GetNumUsers();
    ASSERT_GT(count, 999);
    ASSERT_EQ(run.screen.Lua("SetButtonCount(5) ScrollUp()"), "");
    EXPECT_EQ(ChooserRun::Last(run.Calls()), "-1," + std::to_string(count) + ",999,N0..N998;");
}

TEST(ChoosePlayerTest, SelectionIsTheCheckedButtonBelowTheColumn)
{
    ChooserRun run(8, 6);
    ASSERT_EQ(run.screen.Lua("SetButtonCount(5)"), "");
    EXPECT_EQ(run.screen.Lua("return GetCurrentSelectedUser(), GetSelectedPlayerName()"), "0, P0")
        << "no button checked: the first player";
    ASSERT_EQ(run.screen.Lua("SetButtonToggleState('button3', true)"), "");
    EXPECT_EQ(run.screen.Lua("return GetCurrentSelectedUser(), GetSelectedPlayerName()"), "5, P5");
}

TEST(ChoosePlayerTest, NamesReachTheScriptAsTheirMarkupByteForByte)
{
    const std::vector<std::string> names = {
        "O'Neil\\",
        "say \"hi\"",
        "two\nlines\r",
        "%1%",
        "%",
        "A<b>",
        "tab\there",
        std::string("nul\0in", 6),
        "\x80\x93\x9F\xA0\xE9\xF1\xFF",
        "]]--",
        "\\'",
    };
    ScreenRig screen;
    screen.AddUsers(names, 0);
    ASSERT_EQ(screen.Lua(kChooser), "");
    ASSERT_EQ(screen.Lua("SetButtonCount(20)"), "");
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const TSharedString stored = screen.tutor.prefs->GetUserName(static_cast<int>(i));
        const std::string expected = screen_test::Str(EscapeMarkup(std::string_view(stored.CStr(), stored.Length())));
        lua_State* L = screen.rig.host->GetState();
        lua_getglobal(L, "lastNames");
        ASSERT_TRUE(lua_istable(L, -1));
        lua_rawgeti(L, -1, static_cast<int>(i) + 1);
        ASSERT_EQ(lua_type(L, -1), LUA_TSTRING);
        EXPECT_EQ(std::string(lua_tostring(L, -1), lua_strlen(L, -1)), expected);
        lua_pop(L, 2);
    }
}

// A record cut short by a damaged prefs file may hold values but no name:
// it stays in the store but is not listed, and the rows map to the players
// shown around it.
TEST(ChoosePlayerTest, PlayersWithoutANameAreNotListed)
{
    struct Case {
        const char* what;
        int current;
        const char* shown;     // the last UpdatePlayerChoices call
        const char* selected;  // GetCurrentSelectedUser, GetSelectedPlayerName of button1
    };
    const Case cases[] = {
        {"a named player current", 2, "1,2,2,Ann..Cy;", "2, Cy"},
        {"the nameless player current", 1, "-1,2,2,Ann..Cy;", "2, Cy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooserRun run(0, -1);
        TPrefs& prefs = run.screen.tutor.store->Prefs();
        prefs.SetString("name", "Ann", 0, false);
        prefs.SetInt("soundlevel", 300, 1, false);
        prefs.SetString("name", "Cy", 2, false);
        prefs.SetInt("curuser", c.current, -1, false);
        ASSERT_EQ(run.screen.tutor.prefs->GetNumUsers(), 3);
        ASSERT_EQ(run.screen.Lua("SetButtonCount(5)"), "");
        EXPECT_EQ(ChooserRun::Last(run.Calls()), c.shown);
        ASSERT_EQ(run.screen.Lua("SetButtonToggleState('button1', true)"), "");
        EXPECT_EQ(run.screen.Lua("return GetCurrentSelectedUser(), GetSelectedPlayerName()"), c.selected);
        EXPECT_EQ(run.screen.tutor.prefs->GetNumUsers(), 3) << "the record is kept";
    }
}

}  // namespace
