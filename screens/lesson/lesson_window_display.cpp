// What the lesson window shows: the lines of the text to type and the typed
// rows, the clock and the meter labels, the header, the key guide and the
// on-screen keyboard, the keyboard panel's bars, the panels before and after
// a lesson and the results. The layout itself is lesson_text_layout's; these
// members write what it gives into the screen's labels.
//
// Texts of the lesson and the learner (the text to type, the key hints, the
// lesson's description and introduction) are single-byte and reach the
// labels escaped; string-table labels go in as they stand.
#include <string>

#include "framework/log.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_text_layout.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/special_keys.h"
#include "tutor/teach.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

// Texts from the application's string table; as the file header says, these go into labels without
// escaping.
TSharedString String(const char* label)
{
    return CAppState::TolvaGetString(label);
}

// The length is passed explicitly, so the view covers exactly Length() bytes of the lesson or
// learner text before it is escaped for markup.
TSharedString Escaped(const TSharedString& text)
{
    return EscapeMarkup(std::string_view(text.CStr(), static_cast<size_t>(text.Length())));
}

// A null label is skipped, so a Control<> lookup that found nothing can be passed straight in.
void SetText(TText* label, const TSharedString& text)
{
    if (label != nullptr)
        label->SetText(text);
}

// Asks for a redraw and does nothing when there is no window manager.
void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

// Looks up a descendant by name and returns it only if it is of class T; otherwise returns null.
// Only required controls are reported missing, while optional ones are quietly absent.
template <class T> T* LessonWindow::Control(TWindow* under, const char* name, bool required)
{
    TWindow* found = under != nullptr ? under->FindChild(name, -1) : nullptr;
    if (found != nullptr && found->IsKindOf(T::GetClassId()))
        return static_cast<T*>(found);
    if (required)
        NoteMissing(name);
    return nullptr;
}

// insert(...).second is true only the first time a name goes in, so a required control looked up
// on every update is logged once per window.
void LessonWindow::NoteMissing(const char* name)
{
    if (m_missingLogged.insert(name).second)
        LogPrintf("LessonWindow: the screen lacks (or has of another kind) %s", name);
}

// The step is passed both to DisplayRows and to the scroll rule, so the lines shown and the
// scrolling agree on how many rows a line takes.
int32_t LessonWindow::RowStep() const
{
    return m_bOverstrike ? 1 : 2;
}

// A row given as nullopt keeps its current text, entries beyond the window's row labels are
// ignored, and one redraw follows all the writes.
void LessonWindow::WriteRows(const std::vector<std::optional<TSharedString>>& texts)
{
    for (size_t r = 0; r < texts.size() && r < m_lineTexts.size(); ++r) {
        if (texts[r].has_value())
            SetText(m_lineTexts[r], *texts[r]);
    }
    InvalidateScreen();
}

// ---------------------------------------------------------------------------
// The lines

void LessonWindow::BreakIntoLines()
{
    // Both vectors start empty before the layout fills them for the current text.
    m_displayLines.clear();
    m_lineSpans.clear();
    // The spans are recorded only for MarkLineEnds, which uses them and then clears them, so
    // MarkLineEnds must follow this call.
    lesson_text::BreakIntoLines(std::string_view(m_strText.CStr(), static_cast<size_t>(m_strText.Length())),
                                m_nLineWidth, m_displayLines, &m_lineSpans);
}

// The run and the lesson get the marked text, so the run's typing position indexes the same string
// that ShowNextKey reads from m_strText.
void LessonWindow::MarkLineEnds()
{
    m_strText = lesson_text::MarkLineEnds(std::string_view(m_strText.CStr(), static_cast<size_t>(m_strText.Length())),
                                          m_displayLines, m_lineSpans);
    m_lineSpans.clear();
    if (m_pRun != nullptr)
        m_pRun->SetText(m_strText);
    if (m_pLesson != nullptr)
        m_pLesson->SetContent(m_strText);
}

void LessonWindow::ShowLines()
{
    // Dictation, transcription and lessons that hide their text show only
    // what is typed.
    if (m_pLesson != nullptr && m_pLesson->HasSpecialMode())
        return;
    // Rows start from m_nFirstLine, the first display line in view, which ShowTypedChar moves when
    // it scrolls.
    WriteRows(lesson_text::DisplayRows(m_displayLines, m_nRows, RowStep(), m_nFirstLine));
}

void LessonWindow::ShowTypedLines()
{
    lesson_text::TypedRowsLayout layout;
    layout.rows = m_nRows;
    layout.overstrike = m_bOverstrike;
    layout.firstLine = m_nFirstLine;
    layout.line = m_nLine;
    layout.cursor = m_bShowCursor;
    // The rest of the text is shown under the typing only in overstrike mode, and not for lesson
    // type 0, which the commands treat as an introduction.
    layout.showRest = m_bOverstrike && m_nLessonType != 0;
    WriteRows(lesson_text::TypedRows(m_displayLines, m_typedLines, m_typedPlain, layout));
}

void LessonWindow::ShowTypedChar(uint8_t character, bool correct)
{
    lesson_text::TypedKey key;
    key.character = character;
    key.correct = correct;
    // Backspace is recognised by the app's configured special-key code, not by a fixed byte.
    key.backspace = character == CAppState::GetSpecialKey(kSpecialKeyBackspace);
    key.canBackspace = m_bCanBackspace;
    key.stopOnError = m_bStopOnError;
    lesson_text::ScrollRule rule;
    rule.rows = m_nRows;
    rule.step = RowStep();
    rule.threshold = m_nScrollThreshold;
    rule.always = m_bAlwaysScroll;
    // The result tells whether the key fell past the last display line or scrolled the view. A
    // scroll rewrites the text rows from the new first line.
    const lesson_text::TypedResult result = lesson_text::ApplyTypedKey(
        m_displayLines, lesson_text::TypingState{m_typedLines, m_typedPlain, m_nLine, m_nFirstLine}, rule, key);
    // A key past the end is only logged; no row changes.
    if (result.pastEnd) {
        LogPrintf("LessonWindow::ShowTypedChar: character %u after the last line (line %d of %zu); not shown",
                  static_cast<unsigned>(character), m_nLine, m_displayLines.size());
        return;
    }
    if (result.scrolled)
        ShowLines();
}

// ---------------------------------------------------------------------------
// Clock, labels and header

bool LessonWindow::ShowClock(uint32_t minutes, uint32_t seconds)
{
    // Returns false when the clock is hidden, so the caller can tell that nothing was written.
    if (m_bTimerHidden)
        return false;
    SetText(m_labels[kLabelTimer], lesson_text::ClockText(minutes, seconds));
    return true;
}

void LessonWindow::ShowMeterLabels()
{
    // No caption over a clock that is not written.
    SetText(m_labels[kLabelTimerGauge],
            m_bTimerHidden ? TSharedString() : String(m_bTimed ? "lesson_count_down" : "lesson_count_up"));
    // The speed caption appears only with the speed meter: mode 0 shows the words-per-minute
    // label, mode 1 the keys label, and any other mode a blank.
    if (!m_bSpeedMeter)
        return;
    SetText(m_labels[kLabelWpmGauge], m_nMode == 0   ? String("lesson_wpm")
                                      : m_nMode == 1 ? String("lesson_kpm")
                                                     : TSharedString());
}

void LessonWindow::SetHeader()
{
    TSharedString title;
    // The header depends on where the lesson was opened from. Practice also gets a bold title and
    // hides the sub-navigation buttons, looked up as optional so any missing one is skipped.
    switch (m_nWhereFrom) {
    case CAppState::kFromPractice:
        title = "<b>";
        title += String("lesson_header_practice");
        title += "</b>";
        for (const char* name : {"subnav_custom", "subnav_speed", "subnav_history"})
            Show(Control<TButton>(this, name, false), false);
        break;
    case CAppState::kFromHistory:
        title = String("lesson_header_history");
        break;
    case CAppState::kFromDoItYourself:
        title = String("lesson_header_custom");
        break;
    case CAppState::kFromSpeed:
        title = String("lesson_header_speed");
        break;
    default:
        title = String("lesson_header");
        break;
    }
    SetText(Control<TText>(this, "txt_window_title", true), title);
}

void LessonWindow::UpdateSkillBar()
{
    if (m_pKeyboardPanel == nullptr || m_pDoc == nullptr)
        return;
    // The profile keeps a level per mode; the keyboard class turns the level for the current mode
    // into the bar's fraction.
    m_pKeyboardPanel->SetSkillBar(RKeyboardWindow::SkillBarFraction(m_pDoc->GetProfile().GetLevel(m_nMode)));
}

void LessonWindow::ShowKeyGuide()
{
    if (m_pDoc == nullptr)
        return;
    // The first instruction line reads "lesson_press", the escaped key name, "lesson_key" and a
    // period; only the key texts from the document are escaped.
    TSharedString press = String("lesson_press");
    press += Escaped(m_pDoc->GetKeyName());
    press += String("lesson_key");
    press += ".";
    SetText(m_labels[kLabelInstructions1], press);
    TSharedString use = String("lesson_use");
    use += Escaped(m_pDoc->GetKeyHowTo());
    SetText(m_labels[kLabelInstructions2], use);
}

void LessonWindow::ClearKeyGuide()
{
    SetText(m_labels[kLabelInstructions1], TSharedString());
    SetText(m_labels[kLabelInstructions2], TSharedString());
}

// ---------------------------------------------------------------------------
// The keyboard and the panel

void LessonWindow::ShowNextKey()
{
    // Without a run, the keyboard lets go of its last key and shows the hands at rest.
    if (m_pRun == nullptr) {
        if (m_pKeysWindow != nullptr) {
            m_pKeysWindow->ReleaseLastKey();
            m_pKeysWindow->ShowRestHands();
        }
        return;
    }
    // With the guide off, the run stopped or no text, the keyboard keeps whatever it shows.
    if (!m_bKeyGuide || !m_pRun->IsRunning() || m_strText.IsEmpty())
        return;
    const int32_t position = m_pRun->GetPosition();
    // The position is checked against the text length before CharAt reads it.
    if (m_pKeysWindow == nullptr || position < 0 || position >= m_strText.Length())
        return;
    m_pKeysWindow->PressChar(m_strText.CharAt(position));
    InvalidateScreen();
}

void LessonWindow::UpdateProgress()
{
    if (m_pKeyboardPanel == nullptr)
        return;
    float fraction = 0.0f;
    int32_t speed = 0;
    if (m_pRun != nullptr) {
        // An empty text has nothing to go through: its bar stays empty.
        const int32_t length = m_pRun->GetText().Length();
        // Example: position 30 in a 120-character text gives 0.25.
        if (length > 0)
            fraction = static_cast<float>(m_pRun->GetPosition()) / static_cast<float>(length);
        speed = m_pRun->GetAdjustedWpm();
    }
    m_pKeyboardPanel->SetPercentBar(fraction);
    m_pKeyboardPanel->SetSpeed(speed);
    InvalidateScreen();
}

// ---------------------------------------------------------------------------
// Panels and results

void LessonWindow::ClearTexts()
{
    // The nine listed labels and every text row are blanked, which leaves string-table captions of
    // other labels as they are.
    for (int label : {kLabelInstructions1, kLabelInstructions2, kLabelWpm, kLabelWpmGauge, kLabelErrors,
                      kLabelUserLevel, kLabelTimer, kLabelTimerGauge, kLabelAccuracy})
        SetText(m_labels[static_cast<size_t>(label)], TSharedString());
    for (TText* row : m_lineTexts)
        SetText(row, TSharedString());
}

void LessonWindow::ShowIntro()
{
    Show(m_pPreWindow, true);
    Show(m_pPostWindow, false);
    TText* note = Control<TText>(this, "txt_note2", true);
    if (note == nullptr || m_pLesson == nullptr)
        return;
    // A lesson without a description (a game from the games hall, most
    // custom lessons) keeps the ready prompt rather than an empty panel.
    const TSharedString description = m_pLesson->GetDescription();
    // Falls back to the ready prompt when the description is empty.
    note->SetText(description.IsEmpty() ? String("lesson_enter") : Escaped(description));
}

void LessonWindow::ShowPanels()
{
    // ShowIntro and ShowResults use these cached pointers, so they rely on this lookup having run.
    m_pPreWindow = Control<TWindow>(this, "PreWindow", true);
    m_pPostWindow = Control<TWindow>(this, "PostWindow", true);
    // Only dictation and transcription lessons have an introduction to show.
    TText* note = Control<TText>(this, "txt_note1", false);
    // Hidden first, so the note shows only for a dictation or transcription lesson that has a run.
    Show(note, false);
    ShowIntro();
    if (m_pLesson == nullptr || !(m_pLesson->IsDictation() || m_pLesson->IsTranscription()))
        return;
    if (note != nullptr && m_pRun != nullptr) {
        note->SetText(Escaped(m_pRun->m_strIntro));
        Show(note, true);
    }
}

void LessonWindow::ShowReadyPrompt()
{
    // 1.
    m_bFirstStartPending = true;
    // Start is enabled and pause disabled until the user begins.
    if (m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->EnableStart();
        m_pKeyboardPanel->DisablePause();
    }
    // 2.
    Show(Control<TWindow>(this, "PreWindow", true), true);
    Show(Control<TWindow>(this, "PostWindow", true), false);
    TWindow* firstTime = Control<TWindow>(this, "firstTime", true);
    Show(firstTime, true);
    // 3. The very first lesson says more.
    const bool first = m_pDoc != nullptr && m_pDoc->GetHistory().GetSyllabusPos() == 0;
    // The first lesson is the one at syllabus position 0; both the prompt and the firstTime panel
    // depend on it.
    SetText(Control<TText>(this, "txt_note2", true), String(first ? "lesson_enterFirst" : "lesson_enter"));
    Show(firstTime, first);
    // A different voice-over plays for the first lesson than for later ones.
    if (CAppState* app = CAppState::GetExisting())
        app->PlayVO(first ? "007_lesson" : "008_lesson", true);
}

void LessonWindow::ShowResults()
{
    // 1.
    Show(m_pPreWindow, false);
    Show(m_pPostWindow, true);
    // 2. The picture praises a verdict above 1 (and a run without one).
    const bool modest = m_pPrevRun != nullptr && (m_pPrevRun->m_nVerdict == 0 || m_pPrevRun->m_nVerdict == 1);
    // Example: a verdict of 2, or no previous run, shows the picture; a verdict of 0 or 1 hides
    // it.
    Show(Control<TImage>(this, "img_goodJob", true), !modest);
    // 3.
    if (m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->DisablePause();
        m_pKeyboardPanel->EnableStart();
    }
    // 4.
    SetText(Control<TText>(this, "txt_message", false), m_strResult);
    // 5. Without a result record (a run without a lesson has none) the
    // figures are left empty.
    TSharedString accuracy;
    TSharedString speed;
    TSharedString errors;
    TSharedString adjusted;
    CAppState* app = CAppState::GetExisting();
    // All four figures come from the result record. The speed units are the app's abbreviations
    // for the current mode and are blank without an app.
    if (m_pTeach != nullptr) {
        const TSharedString speedUnit = app != nullptr ? app->GetModeSpeedAbbr() : TSharedString();
        const TSharedString adjustedUnit = app != nullptr ? app->GetModeAdjustedAbbr() : TSharedString();
        // The percent sign is passed as an argument, so Format does not read it as a conversion.
        accuracy = TSharedString::Format("<b><i>%d %s</i></b>", m_pTeach->GetAccuracy(), "%");
        speed = TSharedString::Format("<b><i>%d %s</i></b>", m_pTeach->GetSpeed(), speedUnit.CStr());
        errors = TSharedString::Format("<b><i>%d</i></b>", m_pTeach->GetErrors());
        adjusted = TSharedString::Format("<b><i>%d %s</i></b>", m_pTeach->GetAdjustedSpeed(), adjustedUnit.CStr());
    }
    SetText(Control<TText>(this, "txt_ResAccuracy", false), accuracy);
    SetText(Control<TText>(this, "txt_ResSpeed", false), speed);
    SetText(Control<TText>(this, "txt_ResErrors", false), errors);
    SetText(Control<TText>(this, "txt_adjustedSpeed", false), adjusted);
}

void LessonWindow::ShowResultsScreen()
{
    // For the four origins listed, start and pause are both disabled and back is shown, with print
    // added only for the speed test. Other origins keep the start button that ShowResults enabled.
    ShowResults();
    switch (m_nWhereFrom) {
    case CAppState::kFromPractice:
    case CAppState::kFromHistory:
    case CAppState::kFromDoItYourself:
    case CAppState::kFromSpeed:
        // The flow goes back from here: no next lesson to start.
        if (m_pKeyboardPanel != nullptr) {
            m_pKeyboardPanel->DisableStart();
            m_pKeyboardPanel->DisablePause();
        }
        Show(Control<TWindow>(this, "btn_back", true), true);
        if (m_nWhereFrom == CAppState::kFromSpeed)
            Show(Control<TWindow>(this, "btn_Print", true), true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The pulse

bool LessonWindow::OnTimer()
{
    // The label draws its new colour in its own part of the screen; the
    // rest of the screen stays as it is.
    lesson_text::PulseStep(m_pulseColor, m_bPulseRising);
    // PulseStep updates the colour and the rising flag in place; only the pulsing label gets the
    // new colour.
    if (m_pPulseText != nullptr)
        m_pPulseText->SetColor(m_pulseColor);
    return true;
}
