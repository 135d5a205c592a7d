/*
 * Connects the tutor to the screens. The table maps each window type name that scripts use to its
 * creator. GetWindowCreator looks a name up in it, and GetScreenWindowTypes hands out the whole
 * table. A new window type needs a row here, or scripts naming it get no creator. The lesson hooks
 * forward to whichever lesson window is current at the moment of the call and do nothing when
 * there is none. QueueLuaCommand and ReadDocxText pass straight to the global functions of the
 * same names.
 */
#include "screens/app/screen_hooks.h"

#include "games/bubble/bubble_host.h"
#include "games/catering/catering_host.h"
#include "games/chameleon/chameleon_host.h"
#include "games/checkout/checkout_host.h"
#include "games/faroff/far_off_host.h"
#include "games/creature/creature_host.h"
#include "games/framework/game_window.h"
#include "games/gumball/gumball_host.h"
#include "games/penguin/penguin_host.h"
#include "games/pirate/pirate_host.h"
#include "games/ridewave/ridewave_host.h"
#include "games/roadrace/roadrace_host.h"
#include "games/rockslide/rock_slide_host.h"
#include "games/roadtrip/road_trip_host.h"
#include "games/shark/shark_host.h"
#include "games/space/space_host.h"
#include "games/undersea/undersea_host.h"
#include "screens/app/app_window.h"
#include "screens/app/bar_graph.h"
#include "screens/app/certificates.h"
#include "screens/app/command_queue.h"
#include "screens/app/credits.h"
#include "screens/app/designer/diy_window.h"
#include "screens/app/disable_button.h"
#include "screens/app/docx_text.h"
#include "screens/app/file_browser.h"
#include "screens/app/help_window.h"
#include "screens/app/hub/choose_player.h"
#include "screens/app/hub/create_user.h"
#include "screens/app/hub/games_hall.h"
#include "screens/app/hub/hub_screens.h"
#include "screens/app/hub/split9.h"
#include "screens/app/print_alert_window.h"
#include "screens/app/report_summary.h"
#include "screens/app/report_windows.h"
#include "screens/app/reports/report_graphs.h"
#include "screens/app/reports/report_key_prop.h"
#include "screens/app/reports/report_syllabus.h"
#include "screens/app/scrollable.h"
#include "screens/app/settings_window.h"
#include "screens/app/sprite_layer.h"
#include "screens/lesson/custom_lesson_player.h"
#include "screens/lesson/custom_text_edit.h"
#include "screens/lesson/finger_guide.h"
#include "screens/lesson/gauges.h"
#include "screens/lesson/history_window.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/ktext.h"
#include "screens/lesson/lesson_window.h"
#include "screens/lesson/practice_window.h"

namespace {

// The screens' window types. One row a type; the name as scripts give it.
constexpr TWindowTypeRow kScreenWindowRows[] = {
    // Lesson screens: the tutor's text edit replaces the window system's.
    {"KText", &KText::Create},
    {"TextEdit", &TCustomTextEdit::Create},
    {"LessonWindow", &LessonWindow::Create},
    // The keyboard panel and its gauges.
    {"KBar", &KBarGauge::Create},
    {"KDial", &Gauges::KDial::Create},
    {"KeyboardWindow", &RKeyboardWindow::Create},
    // The on-screen keyboard and the finger positioning guide.
    {"BKeyboard", &BKeyboardBase::Create},
    {"KeyboardProp", &KKeyboardProp::Create},
    {"KeyboardPositioningGuide", &KeyboardPositioningGuide::Create},
    // Application widgets.
    {"RWindow", &RWindow::Create},
    {"RScrollable", &RScrollable::Create},
    {"RDisableButton", &RDisableButton::Create},
    {"RSpriteLayer", &RSpriteLayer::Create},
    // Hub screens.
    {"ClassroomWindow", &ClassroomWindow::Create},
    {"LoginWindow", &TLogin::Create},
    {"CreateUserWindow", &TCreateUser::Create},
    {"TipsWindow", &TipsWindow::Create},
    {"ChoosePlayerWindow", &TChoosePlayer::Create},
    // The file picker.
    {"FileBrowserDialog", &FileBrowserDialog::Create},
    // Printing.
    {"BPrintAlertWindow", &BPrintAlertWindow::Create},
    // Reports.
    {"VBarGraph", &VBarGraph::Create},
    {"ReportContainer", &ReportWindows::Create},
    {"ReportSummary", &ReportSummary::Create},
    {"ReportGraphs", &ReportGraphs::Create},
    {"ReportSyllabus", &ReportSyllabus::Create},
    {"ReportSyllabusElement", &ReportSyllabusElement::Create},
    {"ReportKeyProp", &ReportKeyProp::Create},
    // Help, pause and credits.
    {"TCredits", &TCredits::Create},
    {"HelpWindow", &HelpWindow::Create},
    {"PauseWindow", &PauseWindow::Create},
    // The games hall, its buttons and the nine-slice frame.
    {"GamesWindow", &GamesWindow::Create},
    {"JPreviewButton", &JPreviewButton::Create},
    {"JReportButton", &JReportButton::Create},
    {"Split9", &KSplit9::Create},
    // The games' pause picture.
    {"BPauseWindow", &BPauseWindow::Create},
    // The games' hosts.
    {"GumballGame", &GumballGame::Create},
    {"ChameleonGame", &ChameleonGame::Create},
    {"PirateGame", &PirateGame::Create},
    {"RideWaveGame", &RideWaveGame::Create},
    {"UnderseaGame", &UnderseaGame::Create},
    {"SharkGame", &SharkGame::Create},
    {"CheckoutGame", &CheckoutGame::Create},
    {"SpaceGame", &SpaceGame::Create},
    {"RoadRaceGame", &RoadRaceGame::Create},
    {"FarOffGame", &FarOffGame::Create},
    {"RoadTripGame", &RoadTripGame::Create},
    {"CateringGame", &CateringGame::Create},
    {"RockSlideGame", &RockSlideGame::Create},
    {"PenguinGame", &PenguinGame::Create},
    {"BubbleGame", &BubbleGame::Create},
    {"CreatureGame", &CreatureGame::Create},
    // The lesson designer.
    {"DiyWindow", &DiyWindow::Create},
    // The lesson choosers.
    {"PracticeWindow", &PracticeWindow::Create},
    {"HistoryWindow", &HistoryWindow::Create},
    {"CustomLessonPlayer", &CustomLessonPlayer::Create},
    // The player's settings.
    {"SettingsWindow", &SettingsWindow::Create},
    // Certificates: the choice dialog and the printed page.
    {"SelectCertificate", &SelectCertificate::Create},
    {"PrintCertificate", &PrintCertificate::Create},
};

}  // namespace

// Each forwarding hook asks LessonWindow::GetCurrent afresh on every call; when it returns null,
// the call is dropped.
void CScreenHooks::UpdateTimer()
{
    if (LessonWindow* window = LessonWindow::GetCurrent())
        window->UpdateTimer();
}

// Same pattern as UpdateTimer: with no current lesson window, the skill bar is not updated.
void CScreenHooks::UpdateSkillBar()
{
    if (LessonWindow* window = LessonWindow::GetCurrent())
        window->UpdateSkillBar();
}

// The result and the shared CTeach reach the current lesson window by reference; with no lesson
// window they are dropped.
void CScreenHooks::SetResult(const TSharedString& result, const std::shared_ptr<CTeach>& teach)
{
    if (LessonWindow* window = LessonWindow::GetCurrent())
        window->SetResult(result, teach);
}

// Lets the current lesson window react to a finished game; nothing happens without one.
void CScreenHooks::OnGameComplete()
{
    if (LessonWindow* window = LessonWindow::GetCurrent())
        window->OnGameComplete();
}

// The lesson starts only through a current lesson window; without one the request is lost.
void CScreenHooks::LaunchLesson()
{
    if (LessonWindow* window = LessonWindow::GetCurrent())
        window->LaunchLesson();
}

// The leading :: picks the global QueueLuaCommand. Unqualified, the name would find this member,
// and the member would call itself without end.
void CScreenHooks::QueueLuaCommand(const TSharedString& luaText)
{
    ::QueueLuaCommand(luaText);
}

TSharedString CScreenHooks::ReadDocxText(const TSharedString& path)
{
    // Global scope for the same reason as QueueLuaCommand: the member's own name would hide the
    // free function.
    return ::ReadDocxText(path);
}

TWindowCreator CScreenHooks::GetWindowCreator(const TSharedString& typeName) const
{
    // A linear search for the exact name in table order. The first matching row wins, so a name
    // listed twice would always use its first creator.
    for (const TWindowTypeRow& row : kScreenWindowRows) {
        if (typeName == row.name)
            return row.creator;
    }
    // An unknown type name gives null, which the caller has to handle.
    return nullptr;
}

std::span<const TWindowTypeRow> GetScreenWindowTypes()
{
    // The span views the static table, so it stays valid for the whole run of the program.
    return kScreenWindowRows;
}
