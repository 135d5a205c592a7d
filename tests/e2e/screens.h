// Where things are on the tutor's screens (the screen scripts place them on
// the 1024 by 768 frame) and how the walk tells one screen from another by
// what it shows: the hub pages' blue band with its gold stripe, the dialogs'
// panels.
#pragma once

#include <cstdint>

#include "tests/e2e/desktop.h"

namespace e2e {

struct Point {
    int x = 0;
    int y = 0;
};

// The hub pages' colours.
inline constexpr uint32_t kHubBand = 0x2E5E8C;
inline constexpr uint32_t kHubStripe = 0xF7C948;
inline constexpr uint32_t kHubCream = 0xF4F1E8;
inline constexpr uint32_t kHubInk = 0x1E344D;

// Whether the screen is a hub page whose band is `band` pixels high.
inline bool IsHubPage(const Image& screen, int band)
{
    if (screen.width < kScreenWidth || screen.height < kScreenHeight)
        return false;
    for (int x : {6, 1017}) {
        if (!Near(screen.At(x, band - 4), kHubBand) || !Near(screen.At(x, band + 2), kHubStripe) ||
            !Near(screen.At(x, band + 12), kHubCream))
            return false;
    }
    return true;
}

// The login screen: the first screen, with its menu.
inline constexpr Point kLoginStart{512, 376};
inline constexpr Point kLoginNewPlayer{512, 446};
inline constexpr Point kLoginChangePlayer{512, 516};
inline constexpr Point kLoginQuit{512, 656};
inline bool IsLogin(const Image& screen)
{
    return IsHubPage(screen, 220);
}

// The new player dialog, over the login screen.
inline constexpr Rect kNewPlayerPanel{212, 64, 600, 640};
inline constexpr Rect kNewPlayerName{382, 148, 400, 44};
inline constexpr Point kNewPlayerEnglish{479, 232};
inline constexpr Point kNewPlayerSpanish{684, 232};
inline constexpr Point kNewPlayerStandard{479, 290};
inline constexpr Point kNewPlayerDone{422, 660};
inline bool IsNewPlayerDialog(const Image& screen)
{
    // The dialog's blue band across the top of its panel, its frame around it.
    return Near(screen.At(220, 100), kHubBand) && Near(screen.At(800, 100), kHubBand) &&
           Near(screen.At(220, 300), kHubCream) && Near(screen.At(210, 300), 0x1E3F60);
}

// The lesson choosers (practice, replay, custom lessons, speed tests): a hub
// page with a band 84 high and four tabs under it, the chooser's own gold.
// Rows of the list are 52 apart; the own-text button under the list.
inline constexpr uint32_t kTabOff = 0xDDE6EF;
enum ChooserTab { kPracticeTab = 0, kReplayTab = 1, kCustomTab = 2 };
inline bool IsChooser(const Image& screen, int tab)
{
    return IsHubPage(screen, 84) && Near(screen.At(45 + 210 * tab, 120), kHubStripe) &&
           Near(screen.At(45 + 210 * ((tab + 1) % 4), 120), kTabOff);
}
inline Point ChooserRow(int row)
{
    return {280, 183 + 52 * row};
}
inline constexpr Point kChooserOwnText{170, 581};

// The classroom, the main hub.
inline constexpr Point kClassroomLesson{512, 340};
inline constexpr Point kClassroomChangePlayer{362, 496};
inline constexpr Point kClassroomGames{362, 636};
inline constexpr Point kClassroomReports{662, 636};
inline constexpr Point kClassroomSettings{362, 706};
inline constexpr Point kClassroomPractice{662, 706};
inline constexpr Point kClassroomHelp{362, 566};
inline constexpr Rect kClassroomWelcome{40, 170, 944, 56};
inline constexpr Rect kClassroomSpanish{640, 40, 200, 40};
inline bool IsClassroom(const Image& screen)
{
    return IsHubPage(screen, 120);
}
// The help over a hub screen: a panel in the middle with a blue band on top,
// reaching below the hub page's own band (which is blue where the help's is
// at the classroom's height of 120).
inline constexpr Rect kHelpPanel{172, 84, 680, 600};
inline bool ShowsHelp(const Image& screen)
{
    return Near(screen.At(180, 140), kHubBand, 8) && Near(screen.At(844, 140), kHubBand, 8) &&
           Near(screen.At(180, 200), kHubCream, 8);
}
inline bool ShowsSpanishMarker(const Image& screen)
{
    int gold = 0;
    for (int y = kClassroomSpanish.y; y < kClassroomSpanish.y + kClassroomSpanish.h; ++y)
        for (int x = kClassroomSpanish.x; x < kClassroomSpanish.x + kClassroomSpanish.w; ++x)
            gold += Near(screen.At(x, y), kHubStripe, 30) ? 1 : 0;
    return gold > 40;
}

}  // namespace e2e

namespace e2e {

// The lesson screen (its page has a band 84 pixels high), with the panel
// before typing ("press Enter") and the results panel over its paper.
inline constexpr Point kLessonClassroom{854, 42};
inline constexpr Point kLessonEnd{115, 682};
inline constexpr Point kLessonStartOver{115, 622};
inline constexpr Point kLessonBack{226, 504};
inline constexpr Rect kLessonPaper{40, 116, 640, 424};
inline constexpr Rect kLessonResults{120, 140, 480, 330};
inline constexpr Rect kLessonMeters{704, 552, 280, 208};
inline constexpr uint32_t kLessonReadyPanel = 0xFFF8DB;
inline constexpr uint32_t kLessonResultsPanel = 0xE3F4E3;
inline bool IsLessonScreen(const Image& screen)
{
    return IsHubPage(screen, 84);
}
inline bool ShowsReadyPanel(const Image& screen)
{
    return IsLessonScreen(screen) && Near(screen.At(124, 174), kLessonReadyPanel, 6) &&
           Near(screen.At(596, 386), kLessonReadyPanel, 6);
}
inline bool ShowsResults(const Image& screen)
{
    return IsLessonScreen(screen) && Near(screen.At(124, 144), kLessonResultsPanel, 6) &&
           Near(screen.At(596, 466), kLessonResultsPanel, 6);
}
// A run is typing: no panel over the paper, and the keyboard panel's Pause
// button live (the hub's blue; greyed before a run starts and after it ends,
// as the Start button beside it is while it runs).
inline constexpr Point kLessonPauseFace{880, 520};
inline bool Typing(const Image& screen)
{
    return IsLessonScreen(screen) && !ShowsReadyPanel(screen) && !ShowsResults(screen) &&
           Near(screen.At(kLessonPauseFace.x, kLessonPauseFace.y), kHubBand, 8);
}

}  // namespace e2e

namespace e2e {

// The dialog panel (the quit question, the end of a game) in the middle of
// the screen; the end of a game lays its backdrop over the game first.
inline constexpr Rect kDialogPanel{252, 264, 520, 240};
inline constexpr Point kDialogOk{512, 460};
inline constexpr uint32_t kBackdrop = 0x1B3A57;
// Its frame is the hub's blue, its inside cream.
inline bool ShowsDialogPanel(const Image& screen)
{
    return Near(screen.At(252, 400), kHubBand, 8) && Near(screen.At(771, 400), kHubBand, 8) &&
           Near(screen.At(300, 264), kHubBand, 8) && Near(screen.At(262, 330), kHubCream, 8) &&
           Near(screen.At(762, 330), kHubCream, 8) && Near(screen.At(262, 494), kHubCream, 8);
}
inline bool ShowsGameEnd(const Image& screen)
{
    return ShowsDialogPanel(screen) && Near(screen.At(100, 100), kBackdrop, 40) &&
           Near(screen.At(900, 700), kBackdrop, 40);
}

}  // namespace e2e

namespace e2e {

// The coach's comment: lines of ink beside the results panel's picture.
inline constexpr Rect kLessonComment{256, 140, 320, 144};
inline bool ShowsCoachComment(const Image& screen)
{
    int ink = 0;
    for (int y = kLessonComment.y; y < kLessonComment.y + kLessonComment.h; ++y)
        for (int x = kLessonComment.x; x < kLessonComment.x + kLessonComment.w; ++x)
            ink += Near(screen.At(x, y), kHubInk, 60) ? 1 : 0;
    return ink > 400;
}

}  // namespace e2e
