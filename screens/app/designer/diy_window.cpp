/*
 * Runs the lesson designer screen. The constructor binds its Lua functions, takes the top modal
 * dialog as the place to search for controls, and loads a template lesson record into plain int
 * and string fields. PostInit finds the dialog's controls and fills the labels and sliders from
 * those fields. Each of the five settings keeps an int field and a range, and a slider position
 * from 0 to 1 maps onto that range both ways. Slider messages write their values back into the
 * fields. StoreToRecord copies the fields into the lesson record and LoadFromRecord does the
 * reverse, while the static tables link format, environment and text-kind names to their numbers.
 */
#include "screens/app/designer/diy_window.h"

#include <algorithm>
#include <cmath>

#include "framework/file_system.h"
#include "framework/log.h"
#include "lua/lua.h"
#include "screens/app/command_queue.h"
#include "screens/app/disable_button.h"
#include "screens/app/file_browser.h"
#include "screens/app/hub/welcome_name.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/script.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

// FormatOf falls back to the first row, so a format value that is not in this table is stored with
// the standard row's flags.
const DiyWindow::Format DiyWindow::kFormats[4] = {
    {"standard", kFormatStandard, false, false},
    {"dictation", kFormatDictation, false, true},
    {"transcription", kFormatTranscription, true, true},
    {"speed", kFormatSpeed, false, false},
};

// ChangeEnvironment finds a row by name, while DisplayFormat and GetCurrentEnvironment find it by
// lesson type, so each lesson type appears only once here. The "speed" row also carries the speed
// format, so picking it switches the format as well.
const DiyWindow::Environment DiyWindow::kEnvironments[18] = {
    {"standard", 3, kFormatStandard, "environment_standard"},
    {"speed", 11, kFormatSpeed, "environment_speed"},
    {"chameleon", 4, kFormatStandard, "environment_chameleon"},
    {"faroff", 5, kFormatStandard, "environment_faroff"},
    {"roadrace", 6, kFormatStandard, "environment_roadrace"},
    {"shark", 7, kFormatStandard, "environment_shark"},
    {"checkout", 8, kFormatStandard, "environment_checkout"},
    {"spacejunk", 9, kFormatStandard, "environment_spacejunk"},
    {"crazy", 10, kFormatStandard, "environment_crazy"},
    {"penguin", 12, kFormatStandard, "environment_penguin"},
    {"creature", 13, kFormatStandard, "environment_creature"},
    {"gumball", 14, kFormatStandard, "environment_gumball"},
    {"ridewave", 15, kFormatStandard, "environment_ridewave"},
    {"roadtrip", 16, kFormatStandard, "environment_roadtrip"},
    {"undersea", 18, kFormatStandard, "environment_undersea"},
    {"pirate", 19, kFormatStandard, "environment_pirate"},
    {"bubblepop", 20, kFormatStandard, "environment_bubblepop"},
    {"rockslide", 21, kFormatStandard, "environment_rockslide"},
};

// GetCurrentText maps a source number back to the first row that has it, and each source appears
// once, so a kind chosen by name reads back as the same name.
const DiyWindow::TextKind DiyWindow::kTextKinds[17] = {
    {"top500words", 0},     {"fiction", 1},         {"famousquotes", 2}, {"hurdlewords", 3}, {"number", 4},
    {"symbol", 5},          {"businessquizzes", 6}, {"funfacts", 7},     {"10key", 8},       {"commonwords", 31},
    {"misspelledword", 32}, {"singlekey", 33},      {"drillkey", 34},    {"knownkeys", 35},  {"pattern", 37},
    {"sentences", 41},      {"paragraphs", 42},
};

// Rows are indexed by Setting: FindControls and SettingOfSlider treat the row index as the
// Setting, so this order must follow the enum's order.
const DiyWindow::SettingControls DiyWindow::kSettingControls[kSettingCount] = {
    {"sld_time", "txt_time_value", "txt_time_min", "txt_time_max"},
    {"sld_errors", "txt_errors_value", "txt_errors_min", "txt_errors_max"},
    {"sld_words", "txt_words_value", "txt_words_min", "txt_words_max"},
    {"sld_wpm", "txt_wpm_value", "txt_wpm_min", "txt_wpm_max"},
    {"sld_accuracy", "txt_accuracy_value", "txt_accuracy_min", "txt_accuracy_max"},
};

namespace {

// The panels of the screen: found and kept.
constexpr const char* kSubWindowNames[7] = {
    "BackgroundSubWindow", "LessonTextSubWindow", "TimeSubWindow",     "ErrorsSubWindow",
    "WordsSubWindow",      "WpmSubWindow",        "AccuracySubWindow",
};

// The ranges of the settings but the speed goal.
constexpr DiyWindow::Range kTimeRange = {0, 15};
constexpr DiyWindow::Range kErrorsRange = {0, 255};
// Words start at 1, so ValueAt never turns a slider position into a word count of 0.
constexpr DiyWindow::Range kWordsRange = {1, 999};
// GetRange also returns this range for kSettingCount.
constexpr DiyWindow::Range kAccuracyRange = {50, 100};

CAppState* App()
{
    return CAppState::GetExisting();
}

CTolvaDoc* Document()
{
    CAppState* app = App();
    return app != nullptr ? app->GetDocument() : nullptr;
}

// The user's typing mode by the profile (0 without a document).
int ProfileMode()
{
    CTolvaDoc* doc = Document();
    return doc != nullptr ? doc->GetProfile().GetMode() : 0;
}

TWindowScriptHost* ScriptHost()
{
    TWindowManager* manager = GetWindowManager();
    return manager != nullptr ? manager->GetScriptHost() : nullptr;
}

// The view uses the string's own length, so only an exact, whole match is true; a name that merely
// begins with the text does not match.
bool Equals(const TSharedString& text, const char* name)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length())) == name;
}

// The descendant of that name below `under` (all depths) when it is of the
// class; null otherwise.
template <class T> T* FindAs(TWindow* under, const char* name)
{
    TWindow* found = under != nullptr ? under->FindChild(name, -1) : nullptr;
    // IsKindOf accepts T and its subclasses. A window of some other class that has the name gives
    // null, just as if it were missing.
    return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
}

void SetText(TText* text, const TSharedString& value)
{
    if (text != nullptr)
        text->SetText(value);
}

void Show(TWindow* window)
{
    // The visible flag is added to the existing flags, and no other flag is cleared.
    if (window != nullptr)
        window->SetFlags(window->GetFlags() | kWindowVisible);
}

const DiyWindow::Environment* EnvironmentOfType(int32_t lessonType)
{
    // Linear scan for the first row with this type; null when no row has it, which callers turn
    // into the standard label or name.
    for (const DiyWindow::Environment& row : DiyWindow::kEnvironments) {
        if (row.lessonType == lessonType)
            return &row;
    }
    return nullptr;
}

const DiyWindow::Format& FormatOf(int32_t value)
{
    for (const DiyWindow::Format& row : DiyWindow::kFormats) {
        if (row.value == value)
            return row;
    }
    return DiyWindow::kFormats[0];
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

DiyWindow::DiyWindow() : m_lesson(std::make_unique<CLessonRecord>())
{
    // A ten-key profile (mode 1) starts its speed goal at the ten-key minimum. LoadTemplate runs
    // below and overwrites the goal when the template can be read.
    if (ProfileMode() == 1)
        m_speedGoal = kTenKeySpeedRange.minimum;
    // The dialog is the top modal at construction time. FindControls searches only under it, so
    // the designer's dialog must already be on top when this window is built.
    if (TWindowManager* manager = GetWindowManager())
        m_dialog = manager->GetTopModal();
    if (CTolvaDoc* doc = Document())
        m_settingsMode = doc->GetSettings().GetMode();
    // Each binding is tied to m_lifetime, the same tracker that belongs to this window.
    if (TWindowScriptHost* host = ScriptHost()) {
        lua_State* L = host->GetLuaState();
        BindMember(L, "SetWelcomeName", this, m_lifetime, &DiyWindow::SetWelcomeName);
        BindMember(L, "ChangeText", this, m_lifetime, &DiyWindow::ChangeText);
        BindMember(L, "ChangeEnvironment", this, m_lifetime, &DiyWindow::ChangeEnvironment);
        BindMember(L, "SetFormat", this, m_lifetime, &DiyWindow::SetFormat);
        BindMember(L, "GetMenu", this, m_lifetime, &DiyWindow::GetMenu);
        BindMember(L, "GetToSave", this, m_lifetime, &DiyWindow::GetToSave);
        BindMember(L, "ChangeTextWindow", this, m_lifetime, &DiyWindow::ChangeTextWindow);
        BindMember(L, "ChangeEnvironmentWindow", this, m_lifetime, &DiyWindow::ChangeEnvironmentWindow);
        BindMember(L, "ResetQuitFlag", this, m_lifetime, &DiyWindow::ResetQuitFlag);
        BindMember(L, "GetCurrentText", this, m_lifetime, &DiyWindow::GetCurrentText);
        BindMember(L, "GetCurrentEnvironment", this, m_lifetime, &DiyWindow::GetCurrentEnvironment);
        BindMember(L, "DisplayFormat", this, m_lifetime, &DiyWindow::DisplayFormat);
        BindMember(L, "DisplayTextPreview", this, m_lifetime, &DiyWindow::DisplayTextPreview);
        BindMember(L, "New", this, m_lifetime, &DiyWindow::New);
        BindMember(L, "Save", this, m_lifetime, &DiyWindow::Save);
        BindMember(L, "Delete", this, m_lifetime, &DiyWindow::Delete);
        BindMember(L, "Cancel", this, m_lifetime, &DiyWindow::Cancel);
    }
    LoadTemplate();
    m_lessonLoaded = false;
}

// The file is read into a fresh record, and m_lesson is replaced only when the read succeeds, so a
// failed read keeps the empty record made by the constructor and the fields keep their defaults.
bool DiyWindow::LoadTemplate()
{
    // One that cannot be read leaves the defaults.
    const TSharedString path = TSharedString::Format("%s/%s", GetAssetFolder().c_str(), kTemplateFile);
    auto record = std::make_unique<CLessonRecord>();
    if (!record->ReadFile(path, false)) {
        LogPrintf("DiyWindow: the lesson template %s could not be read; the designer starts from its defaults",
                  path.CStr());
        return false;
    }
    m_lesson = std::move(record);
    LoadFromRecord(*m_lesson);
    return true;
}

DiyWindow::~DiyWindow() = default;

std::unique_ptr<TWindow> DiyWindow::Create()
{
    return std::make_unique<DiyWindow>();
}

TClassId DiyWindow::GetClassId()
{
    // The address of this class's own Create function serves as its id, which gives each class a
    // different value; IsKindOf compares against this one first and then asks the base class.
    return reinterpret_cast<TClassId>(&DiyWindow::Create);
}

const char* DiyWindow::GetClassName() const
{
    return "DiyWindow";
}

bool DiyWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void DiyWindow::FindControls()
{
    // Controls that are not found stay null, and every later user of these members checks for null
    // before using one.
    m_rightPanel = FindAs<TWindow>(m_dialog, "DiyRightWindow");
    for (size_t i = 0; i < m_subWindows.size(); ++i)
        m_subWindows[i] = FindAs<TWindow>(m_dialog, kSubWindowNames[i]);
    m_selectText = FindAs<TText>(m_dialog, "txt_select");
    m_importButton = FindAs<TButton>(m_dialog, "btn_import");
    m_scrollContainer = FindAs<TImage>(m_dialog, "scroll_container");
    m_scrollSlider = FindAs<TSlider>(m_dialog, "sld_scroll");
    m_menuButton = FindAs<TButton>(m_dialog, "btn_diy_menu0");
    m_titleEdit = FindAs<TTextEdit>(m_dialog, "txt_title_txt");
    for (int i = 0; i < kSettingCount; ++i) {
        m_sliders[i] = FindAs<TSlider>(m_dialog, kSettingControls[i].slider);
        m_valueLabels[i] = FindAs<TText>(m_dialog, kSettingControls[i].value);
        m_minimumLabels[i] = FindAs<TText>(m_dialog, kSettingControls[i].minimum);
        m_maximumLabels[i] = FindAs<TText>(m_dialog, kSettingControls[i].maximum);
    }
    m_environmentText = FindAs<TText>(m_dialog, "txt_lesson_environment");
    m_previewText = FindAs<TText>(m_dialog, "txt_text_preview");
}

int DiyWindow::CountControls() const
{
    int count = 0;
    // The fold expression adds one for each non-null argument. With all controls found, the count
    // is 9 single controls, plus 7 panels, plus 5 settings times 4 controls each, which is 36.
    const auto add = [&count](const auto*... controls) { ((count += controls != nullptr ? 1 : 0), ...); };
    add(m_rightPanel, m_selectText, m_importButton, m_scrollContainer, m_scrollSlider, m_menuButton, m_titleEdit,
        m_environmentText, m_previewText);
    for (const TWindow* window : m_subWindows)
        add(window);
    for (int i = 0; i < kSettingCount; ++i)
        add(m_sliders[i], m_valueLabels[i], m_minimumLabels[i], m_maximumLabels[i]);
    return count;
}

void DiyWindow::PostInit(const TStyleLookup& style)
{
    // Controls must be found first, because every label and slider update below writes into them.
    FindControls();
    if (CAppState* app = App())
        SetText(FindAs<TText>(this, "txt_wpm"), app->GetModeSpeedAbbr());
    // In settings mode 1 the words row is relabelled with the "diy_keys" string.
    if (m_settingsMode == 1)
        SetText(FindAs<TText>(m_dialog, "txt_words"), CAppState::TolvaGetString("diy_keys"));
    UpdateValueLabels();
    UpdateSliderPositions();
    if (TSlider* errors = m_sliders[kSettingErrors])
        errors->SetValue(PositionOf(m_maxErrors, kErrorsRange), true);
    UpdateRangeLabels();
    ShowEditPanel();
    DisplayFormat();
    DisplayTextPreview();
    // The base PostInit runs after the designer's own controls are filled, and the lesson list is
    // loaded last.
    TWindow::PostInit(style);
    LoadLessonList();
}

// ---------------------------------------------------------------------------
// The lesson record

void DiyWindow::LoadFromRecord(const CLessonRecord& record)
{
    m_title = record.GetTitle();
    m_content = record.GetContent();
    m_words = record.GetWordCount();
    m_sourceFlag = record.GetCustLessonSource();
    m_source = record.GetCustLessonSource();
    // Seconds are cut down to whole minutes: a record with 90 seconds loads as 1 minute, and
    // StoreToRecord then writes 60 seconds back.
    m_minutes = record.GetMaxTime() / 60;
    m_maxErrors = record.GetMaxErrors();
    m_speedGoal = record.GetSpeedGoal();
    m_accuracyGoal = record.GetAccuracyGoal();
    m_lessonType = record.GetLessonType();
    // The previous type starts equal to the loaded type, so a later SetFormat("standard") has a
    // type to go back to.
    m_previousLessonType = record.GetLessonType();
    // Transcription is checked before dictation, so a record that has both flags loads as
    // transcription. The speed format is chosen only when neither flag is set.
    if (record.IsTranscription())
        m_format = kFormatTranscription;
    else if (record.IsDictation())
        m_format = kFormatDictation;
    else if (record.GetLessonType() == kSpeedLessonType)
        m_format = kFormatSpeed;
    else
        m_format = kFormatStandard;
}

void DiyWindow::StoreToRecord()
{
    if (m_titleEdit != nullptr) {
        const TSharedString typed = m_titleEdit->GetText();
        // An empty title field keeps the title held before, so clearing the field does not erase
        // the title.
        if (!typed.IsEmpty())
            m_title = typed;
    }
    CLessonRecord& record = *m_lesson;
    record.SetTitle(m_title);
    record.SetMaxTime(m_minutes * 60);
    record.SetMaxErrors(m_maxErrors);
    record.SetSpeedGoal(m_speedGoal);
    record.SetAccuracyGoal(m_accuracyGoal);
    record.SetContent(m_content);
    record.SetWordCount(m_words);
    record.SetCustLessonSource(m_source);
    // The stop-on-error flag is only set here. A lesson type outside the list leaves the record's
    // flag as it already was.
    if (std::find(std::begin(kStopOnErrorTypes), std::end(kStopOnErrorTypes), m_lessonType) !=
        std::end(kStopOnErrorTypes))
        record.SetStopOnError(true);
    const Format& format = FormatOf(m_format);
    record.SetTranscription(format.transcription);
    record.SetDictation(format.dictation);
    record.SetLessonType(m_lessonType);
}

// ---------------------------------------------------------------------------
// Settings and sliders

float DiyWindow::PositionOf(int32_t value, Range range)
{
    // The span is computed in 64 bits so that wide ranges cannot overflow. An empty or reversed
    // range gives position 0.
    const int64_t span = static_cast<int64_t>(range.maximum) - range.minimum;
    if (span <= 0)
        return 0.0f;
    // For example, 8 minutes in 0..15 gives 8/15, about 0.533; values outside the range are
    // clamped to 0 or 1.
    const double position = static_cast<double>(static_cast<int64_t>(value) - range.minimum) /
                            static_cast<double>(span);
    return static_cast<float>(std::clamp(position, 0.0, 1.0));
}

int32_t DiyWindow::ValueAt(float position, Range range)
{
    // The nearest whole value: a value's own position, stored in single
    // precision, reads back as that value.
    const double clamped = std::isnan(position) ? 0.0 : std::clamp(static_cast<double>(position), 0.0, 1.0);
    const double span = static_cast<double>(range.maximum) - range.minimum;
    // Going back, 0.533 × 15 = 8.0 rounds to 8, so a value's own position reads back as that
    // value. A NaN position gives the range minimum.
    return range.minimum + static_cast<int32_t>(std::lround(clamped * span));
}

DiyWindow::Range DiyWindow::GetRange(Setting setting) const
{
    switch (setting) {
    case kSettingTime:
        return kTimeRange;
    case kSettingErrors:
        return kErrorsRange;
    case kSettingWords:
        return kWordsRange;
    case kSettingSpeed:
        // The speed range depends on the profile mode at the moment of the call, so the labels and
        // sliders follow that mode.
        return ProfileMode() == 1 ? kTenKeySpeedRange : kStandardSpeedRange;
    case kSettingAccuracy:
    case kSettingCount:
        break;
    }
    return kAccuracyRange;
}

int32_t* DiyWindow::Field(Setting setting)
{
    // The const overload picks the field. The fields themselves are not const, so the returned
    // pointer may be written through.
    return const_cast<int32_t*>(static_cast<const DiyWindow*>(this)->Field(setting));
}

const int32_t* DiyWindow::Field(Setting setting) const
{
    switch (setting) {
    case kSettingTime:
        return &m_minutes;
    case kSettingErrors:
        return &m_maxErrors;
    case kSettingWords:
        return &m_words;
    case kSettingSpeed:
        return &m_speedGoal;
    case kSettingAccuracy:
    case kSettingCount:
        break;
    }
    return &m_accuracyGoal;
}

DiyWindow::Setting DiyWindow::SettingOfSlider(std::string_view name)
{
    for (int i = 0; i < kSettingCount; ++i) {
        if (name == kSettingControls[i].slider)
            return static_cast<Setting>(i);
    }
    // kSettingCount means "not a setting slider", and ReadSliders ignores the message when it gets
    // it.
    return kSettingCount;
}

void DiyWindow::UpdateValueLabels()
{
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting setting = static_cast<Setting>(i);
        // Accuracy is shown with a percent sign: 95 is shown as "95%".
        const char* format = setting == kSettingAccuracy ? "%d%%" : "%d";
        SetText(m_valueLabels[i], TSharedString::Format(format, GetValue(setting)));
    }
}

void DiyWindow::UpdateRangeLabels()
{
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting setting = static_cast<Setting>(i);
        const Range range = GetRange(setting);
        // The time row's minimum label is the "diy_unlimited" string instead of the number 0, and
        // its maximum is the number followed by the minutes word, for example "15" plus that word.
        if (setting == kSettingTime) {
            SetText(m_minimumLabels[i], CAppState::TolvaGetString("diy_unlimited"));
            SetText(m_maximumLabels[i],
                    TSharedString::Format("%d %s", range.maximum, CAppState::TolvaGetString("diy_minutes").CStr()));
            continue;
        }
        const char* format = setting == kSettingAccuracy ? "%d%%" : "%d";
        SetText(m_minimumLabels[i], TSharedString::Format(format, range.minimum));
        SetText(m_maximumLabels[i], TSharedString::Format(format, range.maximum));
    }
}

void DiyWindow::UpdateSliderPositions()
{
    for (int i = 0; i < kSettingCount; ++i) {
        const Setting setting = static_cast<Setting>(i);
        if (m_sliders[i] != nullptr)
            m_sliders[i]->SetValue(PositionOf(GetValue(setting), GetRange(setting)), true);
    }
}

bool DiyWindow::ReadSliders(const TSharedString& sliderName)
{
    const Setting setting = SettingOfSlider(
        std::string_view(sliderName.CStr(), static_cast<size_t>(sliderName.Length())));
    // A name that is not a setting, or a setting whose slider was not found, changes nothing and
    // does not mark the lesson edited.
    if (setting == kSettingCount || m_sliders[setting] == nullptr)
        return false;
    SetValue(setting, ValueAt(m_sliders[setting]->GetValue(), GetRange(setting)));
    MarkEdited();
    return true;
}

bool DiyWindow::OnMessage(TMessage& message)
{
    if (message.GetType() == kSliderSet) {
        // The lesson list's slider is not a setting.
        if (Equals(message.GetName(), "sliderContent")) {
            if (m_listSlider != nullptr)
                ScrollToPosition(m_listSlider->GetValue());
            return true;
        }
        // While m_updating is set, a setting slider's message is returned unhandled and no value
        // is read from it.
        if (m_updating)
            return false;
        ReadSliders(message.GetName());
        UpdateValueLabels();
        return true;
    }
    if (message.GetType() == kButtonPress) {
        const TSharedString& name = message.GetName();
        if (Equals(name, "btn_scrollDown") || Equals(name, "btn_scrollUp")) {
            // Down scrolls by +1 and up by -1.
            Scroll(Equals(name, "btn_scrollDown") ? 1 : -1);
            return true;
        }
        if (Equals(name, "btn_import") || Equals(name, kImportTextMessage)) {
            // The import button and the message posted by ChangeText open the same file browser
            // with different arguments and the same OnImportChosen callback.
            const bool text = Equals(name, kImportTextMessage);
            FileBrowserDialog::Show(this, &DiyWindow::OnImportChosen, text ? 2 : 1, text ? 1 : 0);
            return true;
        }
        if (Equals(name, "btn_start")) {
            Launch();
            return true;
        }
        // Any other button name goes to ClickRow. Names it does not claim fall through to the
        // close check and then to the base class.
        if (ClickRow(name))
            return true;
    }
    if (message.GetType() == kCloseWindow && Equals(message.GetName(), "save")) {
        // The answer to the save question is on the script's stack.
        TWindowScriptHost* host = ScriptHost();
        lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
        // The answer is popped only when the Lua stack holds something. The message is returned
        // unhandled in both cases.
        if (L != nullptr && lua_gettop(L) > 0)
            AnswerSaveQuestion(TScript::PopString(L));
        else
            LogPrintf("DiyWindow: the save question closed without an answer");
        return false;
    }
    return TWindow::OnMessage(message);
}

// ---------------------------------------------------------------------------
// Panels, buttons and texts

void DiyWindow::SetTitleText()
{
    if (m_titleEdit != nullptr)
        m_titleEdit->SetText(m_title);
}

void DiyWindow::ShowEditPanel()
{
    Show(m_rightPanel);
    Show(m_importButton);
    SetText(m_selectText, CAppState::TolvaGetString("diy_select_lesson"));
}

void DiyWindow::EnableButton(const char* name, bool enabled)
{
    if (RDisableButton* button = FindAs<RDisableButton>(this, name))
        button->SetDisabled(!enabled);
}

void DiyWindow::MarkEdited()
{
    // Every edit path calls this: it records unsaved changes and enables the cancel button.
    m_unsaved = true;
    EnableButton("btn_cancel", true);
}

void DiyWindow::SetWelcomeName()
{
    ::SetWelcomeName(m_dialog != nullptr ? *m_dialog : *this);
}

bool DiyWindow::DisplayFormat()
{
    const char* label = "environment_standard";
    // The speed format overrides the environment. A lesson type with no row keeps the standard
    // label.
    if (m_format == kFormatSpeed)
        label = "environment_speed";
    else if (const Environment* row = EnvironmentOfType(m_lessonType))
        label = row->label;
    SetText(m_environmentText, CAppState::TolvaGetString(label));
    return true;
}

bool DiyWindow::DisplayTextPreview()
{
    CTolvaDoc* doc = Document();
    if (doc == nullptr)
        return true;
    CUserHistory& history = doc->GetHistory();
    // The preview is read back from the history after the designer's record is made current there;
    // without a document nothing changes.
    history.SetCurrentLesson(*m_lesson, true);
    const TSharedString text = history.GetCurrentLesson().GetContent();
    // The cut is made in bytes, at most kPreviewBytes of them, before the markup escaping is
    // applied.
    const size_t length = std::min<size_t>(static_cast<size_t>(text.Length()), kPreviewBytes);
    SetText(m_previewText, EscapeMarkup(std::string_view(text.CStr(), length)));
    return true;
}

// ---------------------------------------------------------------------------
// Environment, format and text kind

void DiyWindow::ChangeEnvironment(const TSharedString& name)
{
    for (const Environment& row : kEnvironments) {
        if (Equals(name, row.name)) {
            m_lessonType = row.lessonType;
            m_format = row.format;
            break;
        }
    }
    // A name with no row leaves the type and format alone, but the previous type is still reset
    // and the lesson is still marked edited.
    m_previousLessonType = m_lessonType;
    MarkEdited();
    DisplayFormat();
}

void DiyWindow::SetFormat(const TSharedString& name)
{
    if (Equals(name, "standard")) {
        if (m_format == kFormatStandard)
            return;
        m_format = kFormatStandard;
        // Going back from speed restores the type saved on the way in. For example, shark (7)
        // switched to speed and then back to standard becomes 7 again; when the saved type was the
        // speed type itself, the standard type is used.
        m_lessonType = m_previousLessonType == kSpeedLessonType ? kStandardLessonType : m_previousLessonType;
    } else if (Equals(name, "speed")) {
        if (m_format == kFormatSpeed)
            return;
        m_previousLessonType = m_lessonType;
        m_format = kFormatSpeed;
        m_lessonType = kSpeedLessonType;
    } else if (Equals(name, "dictation") || Equals(name, "transcription")) {
        // Dictation and transcription save the current type and switch to the standard type. A
        // second call with the same format returns early and does not mark the lesson edited.
        const int32_t format = Equals(name, "dictation") ? kFormatDictation : kFormatTranscription;
        if (m_format == format)
            return;
        m_previousLessonType = m_lessonType;
        m_format = format;
        m_lessonType = kStandardLessonType;
    }
    // A name that matches no format still marks the lesson edited.
    MarkEdited();
}

void DiyWindow::ChangeText(const TSharedString& kind)
{
    // The import kind only posts a message, which OnMessage handles later in the same way as the
    // import-text request.
    if (Equals(kind, kImportKind)) {
        // The file is chosen later, when the message comes back.
        if (TWindowManager* manager = GetWindowManager())
            manager->PostMessage(std::make_unique<TMessage>(kButtonPress, kImportTextMessage, this));
    } else {
        for (const TextKind& row : kTextKinds) {
            if (Equals(kind, row.name)) {
                // Choosing a kind clears the content both in the field and in the record, and
                // marks the source as chosen by kind instead of by import.
                m_lesson->SetCustLessonSource(row.source);
                m_content = TSharedString();
                m_lesson->SetContent(TSharedString());
                m_source = row.source;
                m_sourceFlag = kSourceFlagKind;
                break;
            }
        }
    }
    // This runs even for a kind name that matches no row.
    MarkEdited();
}

void DiyWindow::SetToggle(const char* prefix, const TSharedString& name)
{
    // The button name is the prefix plus the name, such as "text_fiction" or "environment_shark";
    // a missing button is skipped.
    if (TButton* button = FindAs<TButton>(m_dialog, (TSharedString(prefix) + name).CStr()))
        button->SetToggleState(true);
}

TSharedString DiyWindow::GetCurrentText()
{
    TSharedString kind;
    if (m_sourceFlag == kSourceFlagImport) {
        kind = kImportKind;
    } else {
        for (const TextKind& row : kTextKinds) {
            if (row.source == m_source) {
                kind = row.name;
                break;
            }
        }
    }
    // A source that matches no row gives an empty kind, and then no toggle is set.
    if (!kind.IsEmpty())
        SetToggle("text_", kind);
    return kind;
}

TSharedString DiyWindow::GetCurrentEnvironment()
{
    const Environment* row = EnvironmentOfType(m_lessonType);
    // A lesson type with no row reads back as "standard".
    const TSharedString name = row != nullptr ? row->name : "standard";
    SetToggle("environment_", name);
    return name;
}

// ---------------------------------------------------------------------------
// The choosers

void DiyWindow::QueueChooser(const char* luaText)
{
    // The main script may be asleep in a wait: it runs the chooser on its
    // next turn only once it is woken.
    TWindowScriptHost* host = ScriptHost();
    // The script is woken only when the Lua text was run successfully.
    if (host != nullptr && host->DoLuaString(luaText))
        WakeScriptForCommand();
}

void DiyWindow::ChangeTextWindow()
{
    // A ten-key profile (mode 1) gets its own chooser text.
    QueueChooser(ProfileMode() == 1 ? kTenKeyTextChooser : kTextChooser);
}

void DiyWindow::ChangeEnvironmentWindow()
{
    QueueChooser(ProfileMode() == 1 ? kTenKeyEnvironmentChooser : kEnvironmentChooser);
}
