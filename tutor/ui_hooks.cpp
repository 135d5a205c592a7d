/*
 * Holds the installed hooks in one shared pointer made on first use, so the default hooks exist
 * before any caller asks for them; the default trimmers forward to the free functions of
 * text_cleanup.h.
 */
#include "tutor/ui_hooks.h"

#include <utility>

#include "tutor/text_cleanup.h"

// Exactly kScreenWindowTypeCount names, 58 of them: a longer list fails to compile, and a shorter
// one leaves null entries at the end.
const char* const kScreenWindowTypes[kScreenWindowTypeCount] = {
    // Lesson screens and the keyboard display.
    "TextEdit", "LessonWindow", "KeyboardWindow", "HistoryWindow", "KBar", "BKeyboard", "KeyboardProp",
    "PracticeWindow", "KText", "CustomLessonPlayer", "KeyboardPositioningGuide", "KDial",
    // Application screens.
    "LoginWindow", "CreateUserWindow", "ChoosePlayerWindow", "TipsWindow", "GamesWindow", "ClassroomWindow",
    "DiyWindow", "SettingsWindow", "HelpWindow", "FileBrowserDialog", "SelectCertificate", "PrintCertificate",
    "BPrintAlertWindow", "JPreviewButton", "JReportButton", "Split9", "ReportKeyProp", "ReportContainer",
    "ReportSyllabus", "ReportSyllabusElement", "ReportGraphs", "ReportSummary", "VBarGraph", "RWindow", "RScrollable",
    "RDisableButton", "RSpriteLayer", "TCredits", "PauseWindow",
    // Game host windows.
    "ChameleonGame", "GumballGame", "PirateGame", "SharkGame", "CheckoutGame", "FarOffGame", "PenguinGame",
    "CateringGame", "CreatureGame", "SpaceGame", "RoadRaceGame", "RideWaveGame", "UnderseaGame", "RoadTripGame",
    "RockSlideGame", "BubbleGame", "BPauseWindow"};

TSharedString CUiHooks::TrimLeadingBlanks(const TSharedString& text)
{
    // The :: selects the free function; unqualified, the name would find this member and call
    // itself.
    return ::TrimLeadingBlanks(text);
}

TSharedString CUiHooks::TrimTrailingBlanks(const TSharedString& text)
{
    return ::TrimTrailingBlanks(text);
}

namespace {

std::shared_ptr<CUiHooks>& Installed()
{
    static std::shared_ptr<CUiHooks> hooks = std::make_shared<CUiHooks>();
    return hooks;
}

}  // namespace

std::shared_ptr<CUiHooks> GetUiHooks()
{
    return Installed();
}

void SetUiHooks(std::shared_ptr<CUiHooks> hooks)
{
    // Null installs a fresh default object, so GetUiHooks never returns null.
    Installed() = hooks ? std::move(hooks) : std::make_shared<CUiHooks>();
}
