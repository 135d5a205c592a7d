#include "screens/app/help_window.h"

#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/scrollable.h"
#include "tutor/app_state.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_layout.h"

namespace {

// The help label of each where-from code; null: no help.
constexpr const char* kHelpLabels[] = {
    "help_message_lessonarea",               // FROMLESSON
    "help_message_practicearea",             // FROMPRACTICE
    "help_message_lessonarealessonhistory",  // FROMHISTORY
    "help_message_games",                    // FROMGAMEHALL
    "help_message_customlessondesigner",     // FROMDOITYOURSELF
    nullptr,                                 // FROMLOGIN
    nullptr,                                 // FROMMEDIACTR
    "help_message_home",                     // FROMCLASSROOM
    nullptr,                                 // FROMDOWNLOAD
    "help_message_reportssummary",           // FROMREPORTS
    "help_message_settings",                 // FROMSETTINGS
    "help_message_lessonareaspeedtest",      // FROMSPEED
    nullptr,                                 // 12 has no name
    "help_message_lessonareacustomlessons",  // FROMCUSTOMLESSONLIST
    "help_message_keyproficiency",           // FROMKEYPROFICIENCYREPORT
    "help_message_curriculummap",            // FROMCURRICULUMMAPREPORT
    "help_message_progressovertime",         // FROMPROGRESSOVERTIMEREPORT
    "help_message_fingerpositions",          // FROMFINGERPOSITIONS
};
constexpr int kHelpLabelCount = static_cast<int>(sizeof kHelpLabels / sizeof kHelpLabels[0]);

// How far a press of a scroll button moves the slider.
constexpr float kScrollStep = 0.1f;
// Room left below the measured text.
constexpr int32_t kTextMargin = 50;

RScrollable* FindScroller(TWindow* under)
{
    TWindow* found = under->FindChild("help_scroller", -1);
    return found != nullptr && found->IsKindOf(RScrollable::GetClassId()) ? static_cast<RScrollable*>(found) : nullptr;
}

void Hide(TWindow* window)
{
    if (window != nullptr)
        window->SetFlags(window->GetFlags() & ~kWindowVisible);
}

// Gives the text window and its layout the width, and a height that holds
// the laid-out text and the margin.
void FitText(TText& text, int32_t width)
{
    TTextLayout* layout = text.GetLayout();
    if (layout != nullptr)
        layout->SetSize(width, text.GetHeight());
    const TRect bounds = text.GetTextBounds();
    const int32_t height = bounds.bottom - bounds.top + kTextMargin;
    text.SetSize(width, height);
    if (layout != nullptr)
        layout->SetSize(width, height);
}

// Measures the text and lets the scroller fit it: narrowed beside the slider
// when it needs scrolling, the scroll buttons hidden when it does not.
void FitScrollingText(RScrollable& scroller, TText& text)
{
    FitText(text, text.GetWidth());
    scroller.UpdateScrollBar();

    TSlider* slider = scroller.GetSlider();
    if (slider != nullptr && (slider->GetFlags() & kWindowVisible) != 0) {
        // Beside the slider the text wraps into more lines: measured again,
        // so that its last line still scrolls into view.
        FitText(text, text.GetWidth() - slider->GetWidth());
        scroller.UpdateScrollBar();
        scroller.ApplyScroll();
    } else {
        Hide(scroller.FindChild("btn_scrollUp", -1));
        Hide(scroller.FindChild("btn_scrollDown", -1));
    }
}

}  // namespace

TSharedString GetHelpText(int whereFromCode)
{
    if (whereFromCode >= kHelpLabelCount)
        return "Invalid location, cannot retrive helptext.";
    if (whereFromCode < 0 || kHelpLabels[whereFromCode] == nullptr)
        return TSharedString();
    return TPlatform::Get()->GetStringTable()->Lookup(kHelpLabels[whereFromCode], 0, nullptr);
}

bool HandleHelpScrollMessage(RScrollable* scroller, TMessage& message)
{
    if (message.GetType() != kButtonPress || scroller == nullptr)
        return false;
    float step = 0.0f;
    if (message.GetName() == "btn_scrollUp")
        step = -kScrollStep;
    else if (message.GetName() == "btn_scrollDown")
        step = kScrollStep;
    else
        return false;
    if (TSlider* slider = scroller->GetSlider())
        slider->SetValue(scroller->GetScrollPosition() + step, false);
    return true;
}

// ---------------------------------------------------------------------------
// The help window

HelpWindow::HelpWindow() = default;

HelpWindow::~HelpWindow() = default;

std::unique_ptr<TWindow> HelpWindow::Create()
{
    return std::make_unique<HelpWindow>();
}

TClassId HelpWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&HelpWindow::Create);
}

const char* HelpWindow::GetClassName() const
{
    return "HelpWindow";
}

bool HelpWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void HelpWindow::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
    m_scroller = FindScroller(this);
    if (m_scroller == nullptr)
        return;
    TWindow* found = m_scroller->FindChild("txt_help_message", -1);
    if (found == nullptr || !found->IsKindOf(TText::GetClassId()))
        return;
    TText& text = *static_cast<TText*>(found);
    CAppState* app = CAppState::GetExisting();
    text.SetText(GetHelpText(app != nullptr ? app->GetWhereFromCode() : 0));
    FitScrollingText(*m_scroller, text);
}

bool HelpWindow::OnMessage(TMessage& message)
{
    return HandleHelpScrollMessage(m_scroller, message);
}

// ---------------------------------------------------------------------------
// The pause window

PauseWindow::PauseWindow() : TImage(true)
{
}

PauseWindow::~PauseWindow() = default;

std::unique_ptr<TWindow> PauseWindow::Create()
{
    return std::make_unique<PauseWindow>();
}

TClassId PauseWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&PauseWindow::Create);
}

const char* PauseWindow::GetClassName() const
{
    return "PauseWindow";
}

bool PauseWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TImage::IsKindOf(id);
}

void PauseWindow::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
    m_scroller = FindScroller(this);
    if (m_scroller == nullptr)
        return;
    // The text the script put in the scroller is measured as the help's is,
    // so that a long one scrolls to its last line and a short one shows no
    // buttons.
    TWindow* found = m_scroller->FindChild("txt_help_message", -1);
    if (found != nullptr && found->IsKindOf(TText::GetClassId()))
        FitScrollingText(*m_scroller, *static_cast<TText*>(found));
}

bool PauseWindow::OnMessage(TMessage& message)
{
    return HandleHelpScrollMessage(m_scroller, message);
}
