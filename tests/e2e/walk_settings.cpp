// Step 6 of the walk: the settings screen (the other language, a music style,
// the three volumes moved, a window asked for instead of the full screen,
// OK), then the games hall: every entry opened, started, paused with Esc and
// quit, back to the classroom each time. What was chosen is recorded for the
// restart of step 7.
//
// The walk's screen is the program's frame size, 1024 by 768, on which the
// program keeps to the full screen: a window would not fit with its frame.
// The window chosen is asked for on OK, which shows why it is refused, and
// the full screen stays.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"

namespace e2e {

namespace {

// The settings screen (its page's band is 90 pixels high).
inline constexpr Point kSettingsEnglish{250, 174};
inline constexpr Point kSettingsSpanish{410, 174};
inline constexpr Point kSettingsFullOff{410, 422};
inline constexpr Point kSettingsOk{324, 722};
// The volume sliders run from x 655 to 955; the thumb's middle lies at
// 663 + 284 x the level in thousandths.
inline constexpr int kVolumeLeft = 663;
inline constexpr int kVolumeSpan = 284;
inline constexpr int kVoiceY = 160;
inline constexpr int kMusicY = 206;
inline constexpr int kSoundsY = 252;
inline constexpr Rect kSettingsControls{0, 100, kScreenWidth, 590};
inline constexpr Rect kSettingsScreenChoice{175, 404, 310, 36};
// The error dialog of a refused switch, and its OK.
inline constexpr Rect kDialogPanel{252, 264, 520, 240};
inline constexpr Point kDialogOk{512, 460};

bool IsSettings(const Image& screen)
{
    return IsHubPage(screen, 90);
}

// The music styles, four to a row from (520, 378), 104 by 32 pixels, 8 apart.
Point MusicStyle(int index)
{
    return {520 + (index % 4) * 112 + 52, 378 + (index / 4) * 40 + 16};
}
inline constexpr int kRock = 6;
inline constexpr const char* kRockTrack = "music/07rock_01.ogg";

// The games hall: its band is the classroom's, its preview frame white.
bool IsGamesHall(const Image& screen)
{
    return IsHubPage(screen, 120) && Near(screen.At(960, 600), 0xFFFFFF, 6) && Near(screen.At(380, 640), 0xFFFFFF, 6);
}

// The hall's column: fifteen entries 64 pixels apart from y 160, eight shown;
// its slider (x 312 to 328) scrolls the rest into view.
struct HallEntry {
    const char* name;
    bool game;  // a game opens; otherwise the lesson is typed on the lesson screen
};
inline constexpr HallEntry kHallEntries[] = {
    {"speed test", false}, {"space", true},     {"road trip", true}, {"steady", false}, {"undersea", true},
    {"gumball", true},     {"chameleon", true}, {"pirate", true},    {"shark", true},   {"ride the wave", true},
    {"checkout", true},    {"road race", true}, {"far-off", true},   {"penguin", true}, {"creature", true},
};
inline constexpr int kHallShown = 8;
inline constexpr int kHallCount = static_cast<int>(std::size(kHallEntries));
// Row `row` of the column, and whether it shows an entry: its button with
// the entry's name in white.
Rect HallRow(int row)
{
    return {40, 160 + row * 64, 260, 52};
}
bool ShowsHallEntry(const Image& row)
{
    return row.Count([](uint32_t p) { return Near(p, 0xFFFFFF, 40); }) > 40;
}
inline constexpr Point kHallSliderTop{320, 175};
inline constexpr Point kHallSliderBottom{320, 700};

// The lesson screen's start button, on its keyboard panel.
inline constexpr Point kLessonStart{794, 504};

// A game's pause dialog: its backdrop covers the screen; Continue and Quit.
inline constexpr uint32_t kDialogBackdrop = 0x1B3A57;
inline constexpr Rect kPausePanel{234, 221, 556, 323};
inline constexpr Point kPauseQuit{602, 506};
bool IsPauseDialog(const Image& screen)
{
    return Near(screen.At(4, 4), kDialogBackdrop, 6) && Near(screen.At(1019, 763), kDialogBackdrop, 6) &&
           Near(screen.At(4, 700), kDialogBackdrop, 6) && !Near(screen.At(512, 300), kDialogBackdrop, 6);
}
// A game is on: neither a hub page nor a dialog, and not black.
bool IsGameScreen(const Image& screen)
{
    if (IsHubPage(screen, 84) || IsHubPage(screen, 120) || IsPauseDialog(screen))
        return false;
    return screen.Count([](uint32_t p) { return p != 0; }) > screen.width * screen.height / 2;
}

int ThumbX(int level)
{
    return kVolumeLeft + kVolumeSpan * level / 1000;
}

// Moves one volume slider's thumb from `from` to `to` (levels in thousandths).
void MoveVolume(Desktop& desktop, int y, int from, int to)
{
    desktop.Drag(ThumbX(from), y, ThumbX(to), y, 10);
}

void ChangeSettings(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    const std::string player = ToCp1252(walk.player);
    const StoredPrefs before(desktop.UserFolder());
    const int user = before.FindUser(player);
    ASSERT_GE(user, 0) << "no stored player " << walk.player;
    const bool wasSpanish = before.Int("m_bSpanish", user) == 1;
    const int voice = before.Int("voicelevel", user, 750);
    const int music = before.Int("musiclevel", user, 515);
    const int sounds = before.Int("soundlevel", user, 750);

    desktop.Click(kClassroomSettings.x, kClassroomSettings.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsSettings)) << "no settings screen: " << desktop.Problem();
    desktop.WaitForStill(kSettingsControls, 300ms, 10s);
    walk.Shot("settings");

    // The other language, a music style (it plays at once), the three
    // volumes, and the window instead of the full screen.
    const Point language = wasSpanish ? kSettingsEnglish : kSettingsSpanish;
    desktop.Click(language.x, language.y);
    const Point rock = MusicStyle(kRock);
    desktop.Click(rock.x, rock.y);
    MoveVolume(desktop, kVoiceY, voice, 200);
    MoveVolume(desktop, kMusicY, music, 900);
    MoveVolume(desktop, kSoundsY, sounds, 350);
    desktop.WaitForStill(kSettingsControls, 300ms, 10s);
    walk.Shot("settings-changed");

    // A window is only noted when it is chosen: the page stays where it is
    // under the pointer, with no dialog over it.
    const Image fullScreenChosen = desktop.Grab(kSettingsScreenChoice);
    desktop.Click(kSettingsFullOff.x, kSettingsFullOff.y);
    EXPECT_TRUE(desktop.WaitForChange(kSettingsScreenChoice, fullScreenChosen))
        << "the window is not shown chosen: " << desktop.Problem();
    // The frame that shows the choice shows what the click did.
    const Image chosen = desktop.Grab(kWholeScreen);
    EXPECT_TRUE(IsSettings(chosen) && Near(chosen.At(512, 300), kHubCream, 6))
        << "the settings page did not stay as it was";
    walk.Shot("settings-window-chosen");

    // OK asks for the window; on this screen it is refused with a reason,
    // over the settings page, which stays with the full screen chosen again.
    const Image noDialog = desktop.Grab(kDialogPanel);
    desktop.Click(kSettingsOk.x, kSettingsOk.y);
    EXPECT_TRUE(desktop.WaitForChange(kDialogPanel, noDialog, kPatience, 0.3))
        << "no word on the refused window: " << desktop.Problem();
    desktop.WaitForStill(kDialogPanel, 300ms, 5s);
    walk.Shot("settings-no-window");
    desktop.Click(kDialogOk.x, kDialogOk.y);
    EXPECT_TRUE(desktop.WaitForScreen(
        kWholeScreen,
        [&](const Image& screen) { return IsSettings(screen) && Near(screen.At(512, 300), kHubCream, 6); }))
        << "the error dialog does not close over the settings page: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(kSettingsScreenChoice, [&](const Image& choice) {
        return choice == fullScreenChosen;
    })) << "the screen choice does not show the full screen kept";

    // OK again writes the rest, and the classroom comes back in the new
    // language.
    desktop.Click(kSettingsOk.x, kSettingsOk.y);
    ASSERT_TRUE(OnClassroom(walk)) << "OK does not lead back to the classroom: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(kWholeScreen,
                                      [&](const Image& screen) { return ShowsSpanishMarker(screen) != wasSpanish; }))
        << "the classroom does not show the language chosen: " << desktop.Problem();
    desktop.WaitForStill(kClassroomWelcome, 300ms, 10s);
    walk.Shot("classroom-other-language");

    const StoredPrefs after(desktop.UserFolder());
    ASSERT_EQ(after.FindUser(player), user);
    EXPECT_EQ(after.Int("m_bSpanish", user), wasSpanish ? 0 : 1);
    EXPECT_EQ(after.Text("m_strAmbFile", user), kRockTrack);
    EXPECT_EQ(after.Int("fullscreen", -1, 1), 1) << "a window was stored";
    // Where a thumb lands depends on the pixel it was let go; the levels
    // only have to have moved well over the way.
    const int newVoice = after.Int("voicelevel", user);
    const int newMusic = after.Int("musiclevel", user);
    const int newSounds = after.Int("soundlevel", user);
    EXPECT_NEAR(newVoice, 200, 60);
    EXPECT_NEAR(newMusic, 900, 60);
    EXPECT_NEAR(newSounds, 350, 60);

    walk.settings["m_bSpanish"] = wasSpanish ? "0" : "1";
    walk.settings["m_strAmbFile"] = kRockTrack;
    walk.settings["voicelevel"] = std::to_string(newVoice);
    walk.settings["musiclevel"] = std::to_string(newMusic);
    walk.settings["soundlevel"] = std::to_string(newSounds);
}

// From the classroom into the hall, with entry `index` in view; its point.
bool OpenHall(Walk& walk, int index, Point& entry)
{
    Desktop& desktop = walk.desktop;
    desktop.Click(kClassroomGames.x, kClassroomGames.y);
    if (!desktop.WaitForScreen(kWholeScreen, IsGamesHall))
        return false;
    int first = 0;
    if (index >= kHallShown) {
        // The last eight entries show, the first of them where the list
        // showed it last, so that the list has scrolled once the top row
        // shows what that row showed: for the last entry by the wheel over
        // the column, a notch an entry and one past the end (the last entry
        // then shows whole), else by the slider dragged to its end.
        first = kHallCount - kHallShown;
        static_assert(kHallCount - kHallShown < kHallShown, "the first entry scrolled to shows before scrolling");
        // The drag needs the column laid out: the entry in its row, the
        // slider's thumb at the top of its rail.
        if (!desktop.WaitForScreen(kWholeScreen, [&](const Image& screen) {
                return ShowsHallEntry(screen.Part(HallRow(first))) &&
                       Near(screen.At(kHallSliderTop.x, kHallSliderTop.y), kHubBand, 8);
            }))
            return false;
        const Image firstEntry = desktop.Grab(HallRow(first));
        if (index == kHallCount - 1) {
            for (int notch = 0; notch <= kHallCount - kHallShown; ++notch)
                desktop.Click(170, 400, 5);
        } else {
            desktop.Drag(kHallSliderTop.x, kHallSliderTop.y, kHallSliderBottom.x, kHallSliderBottom.y, 10);
        }
        if (!desktop.WaitForScreen(HallRow(0), [&](const Image& top) { return top == firstEntry; }))
            return false;
        if (index == kHallCount - 1) {
            desktop.WaitForStill({40, 160, 290, 500}, 200ms, 5s);
            walk.Shot("hall-end");
        }
    }
    const Rect row = HallRow(index - first);
    entry = {row.x + row.w / 2, row.y + row.h / 2};
    return true;
}

// One entry of the hall: opened, started, paused and quit (a game), or
// started and left (a lesson typed on the lesson screen); back on the
// classroom afterwards.
void PlayEntry(Walk& walk, int index)
{
    Desktop& desktop = walk.desktop;
    const HallEntry& hall = kHallEntries[index];
    const std::string name = std::string("hall-") + std::to_string(index + 1) + "-" + hall.name;
    SCOPED_TRACE(name);
    Point entry;
    ASSERT_TRUE(OpenHall(walk, index, entry)) << "no games hall: " << desktop.Problem();
    desktop.Click(entry.x, entry.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLessonScreen))
        << "the entry does not open the lesson screen: " << desktop.Problem();

    // The start button prepares the lesson; its panel asks for Enter, which
    // starts it.
    desktop.Click(kLessonStart.x, kLessonStart.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel))
        << "the start button does not prepare the lesson: " << desktop.Problem();
    desktop.Key("Return");
    if (!hall.game) {
        ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, Typing))
            << "Enter does not start the lesson: " << desktop.Problem();
        desktop.WaitForStill(kLessonPaper, 200ms, 5s);
        walk.Shot(name);
        desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
        ASSERT_TRUE(OnClassroom(walk)) << "the classroom button does not lead back: " << desktop.Problem();
        return;
    }

    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsGameScreen)) << "the game does not open: " << desktop.Problem();
    walk.Shot(name);
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsPauseDialog)) << "Esc does not pause: " << desktop.Problem();
    desktop.WaitForStill(kPausePanel, 200ms, 5s);
    walk.Shot(name + "-paused");
    desktop.Click(kPauseQuit.x, kPauseQuit.y);
    // Quitting leaves the game unfinished: the lesson screen, its next run
    // prepared.
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel))
        << "quitting the game does not lead back to the lesson screen: " << desktop.Problem();
    desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << "the classroom button does not lead back: " << desktop.Problem();
}

}  // namespace

void SettingsAndHall(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    ChangeSettings(walk);
    if (::testing::Test::HasFatalFailure())
        return;

    // A game quit from its pause dialog records nothing: the statistics
    // stay as they were.
    const StoredPrefs before(desktop.UserFolder());
    const int user = before.FindUser(ToCp1252(walk.player));
    const std::string stats = before.Text("m_allLessonStats[0].size()", user);
    for (int index = 0; index < kHallCount; ++index) {
        PlayEntry(walk, index);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    const StoredPrefs after(desktop.UserFolder());
    EXPECT_EQ(after.Text("m_allLessonStats[0].size()", user), stats) << "a quit game was recorded";
}

}  // namespace e2e
