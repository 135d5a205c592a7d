// Step 1 of the walk: a fresh install, a new player made on the login screen,
// logged in, on the classroom. And the moves between hub screens that every
// step shares.
#include <gtest/gtest.h>

#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"

namespace e2e {

bool OnClassroom(Walk& walk)
{
    return walk.desktop.WaitForScreen(kWholeScreen, IsClassroom);
}

bool BackToClassroom(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    for (int tries = 0; tries < 6; ++tries) {
        if (IsClassroom(desktop.Grab()))
            return true;
        desktop.Key("Escape");
        if (desktop.WaitForScreen(kWholeScreen, IsClassroom, 3s))
            return true;
    }
    return false;
}

bool BeginTyping(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    // The screen's first Enter may prepare the lesson, which shows the panel
    // again with the lesson's own words; the next one starts it.
    for (int enters = 0; enters < 2; ++enters) {
        const Image ready = desktop.Grab(kLessonPaper);
        desktop.Key("Return");
        bool typing = false;
        if (!desktop.WaitFor("typing to begin, or the lesson prepared", [&] {
                const Image screen = desktop.Grab();
                typing = Typing(screen);
                return typing || (ShowsReadyPanel(screen) && screen.Part(kLessonPaper) != ready);
            }))
            return false;
        if (typing)
            return true;
    }
    return false;
}

void FirstStart(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Problem();

    // A fresh install opens on the login screen, with nobody to greet.
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLogin)) << desktop.Problem();
    desktop.WaitForStill(kWholeScreen, 300ms);
    walk.Shot("login");

    // A new player: the name (with an accent), the language, the standard
    // keyboard, and Done.
    desktop.Click(kLoginNewPlayer.x, kLoginNewPlayer.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsNewPlayerDialog)) << desktop.Problem();
    desktop.WaitForStill(kNewPlayerPanel, 300ms);
    walk.Shot("new-player");
    // The name box's hint, the caret blinking in it.
    const Image empty = desktop.Grab(kNewPlayerName);
    desktop.Type(walk.player, 60);
    EXPECT_TRUE(desktop.WaitForChange(kNewPlayerName, empty, kPatience, 0.02))
        << "the name does not show: " << desktop.Problem();
    if (walk.Spanish())
        desktop.Click(kNewPlayerSpanish.x, kNewPlayerSpanish.y);
    desktop.Click(kNewPlayerStandard.x, kNewPlayerStandard.y);
    desktop.WaitForStill(kNewPlayerPanel, 200ms);
    walk.Shot("new-player-filled");
    desktop.Click(kNewPlayerDone.x, kNewPlayerDone.y);

    // Made, logged in and on the classroom. The greeting names the player:
    // the line is not empty.
    ASSERT_TRUE(OnClassroom(walk)) << "the classroom did not open after Done: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(kClassroomWelcome, [](const Image& line) {
        return line.Count([](uint32_t p) { return Near(p, kHubInk, 40); }) > 100;
    })) << "no greeting on the classroom";
    desktop.WaitForStill(kClassroomWelcome, 300ms);
    walk.Shot("classroom");
    // The Spanish marker shows for a Spanish player only.
    EXPECT_EQ(ShowsSpanishMarker(desktop.Grab()), walk.Spanish());

    // The classroom's help over it; Esc closes it.
    desktop.Click(kClassroomHelp.x, kClassroomHelp.y);
    EXPECT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsHelp)) << "no help: " << desktop.Problem();
    desktop.WaitForStill(kHelpPanel, 300ms, 10s);
    walk.Shot("classroom-help");
    desktop.Key("Escape");
    // The classroom's band shows beside the help: the help has to be gone.
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& s) { return IsClassroom(s) && !ShowsHelp(s); }))
        << "Esc does not close the help: " << desktop.Problem();

    // What the program stored for the new player.
    EXPECT_TRUE(desktop.WaitFor("the new player stored", [&] {
        const StoredPrefs stored(desktop.UserFolder());
        return stored.FindUser(ToCp1252(walk.player)) >= 0;
    })) << desktop.Problem();
    const StoredPrefs prefs(desktop.UserFolder());
    ASSERT_TRUE(prefs.Loaded()) << "no prefs file in " << desktop.UserFolder();
    const int user = prefs.FindUser(ToCp1252(walk.player));
    ASSERT_GE(user, 0) << "no stored player named " << walk.player << " among " << prefs.UserCount();
    EXPECT_EQ(prefs.Int("m_bSpanish", user), walk.Spanish() ? 1 : 0);
    EXPECT_EQ(prefs.Int("m_nKbdStyle", user), 1);
    EXPECT_EQ(prefs.Int("m_Mode", user), 0);
    EXPECT_EQ(prefs.Int("curuser", -1), user);
}

}  // namespace e2e
