/*
 * Lists the designer's lessons or the speed tests and starts the chosen one. The screen script
 * reaches SetLessonFilter and LoadLessons through the Lua functions the constructor binds.
 * LoadLessons hands the filter bits that SetLessonFilter built to the catalogue reader, so the
 * filter must be set before the list is loaded. A single click reads the item's lesson file and
 * writes DescribeLesson's text, built from string-table labels, into the detail box. Activation
 * reads the file again; only a readable file closes the chooser's screen, runs the lesson screen
 * script and, if a new LessonWindow appeared, makes the record the current lesson and launches it.
 */
#include "screens/lesson/custom_lesson_player.h"

#include <iterator>
#include <string>

#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/command_queue.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_state.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/safe_format.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// Passed to SafeFormat with each pattern, so its log entries name the describing method.
constexpr const char* kDescriptionCaller = "CustomLessonPlayer::DescribeLesson";
// The error limit of a lesson that has none: the designer's highest.
constexpr int32_t kNoErrorLimit = 255;

// Where a lesson of a type is typed; every other type is typed on the lesson
// screen. The games that the lesson screen opens for the types 16 and 18 to
// 21 are named as the designer's choice of where to type names them.
struct LocationRow {
    int32_t lessonType;
    const char* label;
};
// LocationLabel searches this table from the top. Type 17 is not listed and gets the standard
// label, and types 10 and 13 share one label.
constexpr LocationRow kLocations[] = {
    {4, "custom_lsn_desc_locStr_lt_chamgame"},
    {5, "custom_lsn_desc_locStr_lt_flygame"},
    {6, "custom_lsn_desc_locStr_lt_racegame"},
    {7, "custom_lsn_desc_locStr_lt_subgame"},
    {8, "custom_lsn_desc_locStr_lt_grocgame"},
    {9, "custom_lsn_desc_locStr_lt_spacegame"},
    {10, "custom_lsn_desc_locStr_lt_labgame"},
    {11, "custom_lsn_desc_locStr_lt_speedtest"},
    {12, "custom_lsn_desc_locStr_lt_penguingame"},
    {13, "custom_lsn_desc_locStr_lt_labgame"},
    {14, "custom_lsn_desc_locStr_lt_gumballgame"},
    {15, "custom_lsn_desc_locStr_lt_waterracegame"},
    {16, "environment_roadtrip"},
    {18, "environment_undersea"},
    {19, "environment_pirate"},
    {20, "environment_bubblepop"},
    {21, "environment_rockslide"},
};
// The label for any lesson type that kLocations does not list.
constexpr const char* kStandardLocation = "custom_lsn_desc_locStr_lt_standard";

// What a lesson's text is made of, by content source; null names nothing.
// Sources past the table name the learner's own text.
constexpr const char* kContentLabels[] = {
    "text_top500words",                     // 0
    "text_fiction",                         // 1
    "text_famousquotes",                    // 2
    "text_hurdlewords",                     // 3
    "text_number",                          // 4
    "text_symbol",                          // 5
    "text_businessquizzes",                 // 6
    "text_funfacts",                        // 7
    "text_10key",                           // 8
    nullptr,                                // 9
    nullptr,                                // 10
    nullptr,                                // 11
    nullptr,                                // 12
    nullptr,                                // 13
    nullptr,                                // 14
    nullptr,                                // 15
    nullptr,                                // 16
    nullptr,                                // 17
    nullptr,                                // 18
    nullptr,                                // 19
    nullptr,                                // 20
    nullptr,                                // 21
    nullptr,                                // 22
    nullptr,                                // 23
    nullptr,                                // 24
    nullptr,                                // 25
    nullptr,                                // 26
    nullptr,                                // 27
    nullptr,                                // 28
    nullptr,                                // 29
    nullptr,                                // 30
    "text_commonwords",                     // 31
    "text_misspelledword",                  // 32
    "text_singlekey",                       // 33
    "text_drillkey",                        // 34
    "text_knownkeys",                       // 35
    "text_10key",                           // 36
    "text_pattern",                         // 37
    nullptr,                                // 38
    "text_drillkey",                        // 39
    nullptr,                                // 40
    "text_sentences",                       // 41
    "text_paragraphs",                      // 42
    nullptr,                                // 43
    nullptr,                                // 44
    "custom_lsn_desc_locStr_lt_speedtest",  // 45
};
// ContentLabel returns this for a negative source or one past index 45.
constexpr const char* kOwnTextLabel = "lesson_content_default_description";

// Without a platform or a string table, the result is the table's kMissing text, never an empty
// string.
TSharedString LookUp(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString(TStringTable::kMissing);
}

// Null when no application state exists yet. Callers then treat the learner as neither ten-key nor
// Spanish.
CTolvaDoc* Document()
{
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

}  // namespace

// rowCount is set before anything can fill rows. Without a Lua state the chooser still exists, but
// the scripts have none of its functions.
CustomLessonPlayer::CustomLessonPlayer()
{
    rowCount = kRowCount;
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr)
        return;
    // Each binding is tied to m_lifetime, so a call that arrives after this chooser is destroyed
    // does nothing.
    BindMember(L, "SetLessonFilter", this, m_lifetime, &CustomLessonPlayer::SetLessonFilter);
    BindMember(L, "LoadLessons", this, m_lifetime, &CustomLessonPlayer::LoadLessons);
    BindMember(L, "ReloadLessons", this, m_lifetime, &CustomLessonPlayer::ReloadLessons);
}

CustomLessonPlayer::~CustomLessonPlayer() = default;

std::unique_ptr<TWindow> CustomLessonPlayer::Create()
{
    // Unlike ContentWindow's creator, this one makes a real window, so the scripts can create the
    // chooser by its type name.
    return std::make_unique<CustomLessonPlayer>();
}

TClassId CustomLessonPlayer::GetClassId()
{
    return reinterpret_cast<TClassId>(&CustomLessonPlayer::Create);
}

const char* CustomLessonPlayer::GetClassName() const
{
    return "CustomLessonPlayer";
}

bool CustomLessonPlayer::IsKindOf(TClassId id) const
{
    return id == GetClassId() || ContentWindow::IsKindOf(id);
}

void CustomLessonPlayer::PostInit(const TStyleLookup& style)
{
    TWindow* parent = GetParent();
    // The tab is searched for below the parent, not below the chooser. A missing tab, or one that
    // is not a button, is skipped.
    if (TButton* tab = parent != nullptr ? CastToButton(parent->FindChild("highlighted_button", -1)) : nullptr) {
        tab->SetToggleState(true);
        tab->MoveBehind(this);
    }
    ContentWindow::PostInit(style);
}

// --- The list -------------------------------------------------------------------

void CustomLessonPlayer::SetLessonFilter(const TSharedString& kind)
{
    // The mask of the kind bits. Only these survive from the previous filter, and only when the
    // word names neither kind.
    constexpr int kKindBits = kCatalogueStandardKind | kCatalogueSpeedKind;
    TSharedString header;
    int kindBits = m_lessonFilter & kKindBits;
    if (kind == TSharedString("standard")) {
        kindBits = kCatalogueStandardKind;
        header = "<b>" + LookUp("lesson_header_custom") + "</b>";
    } else if (kind == TSharedString("speed")) {
        kindBits = kCatalogueSpeedKind;
        header = "<b>" + LookUp("lesson_header_speed") + "</b>";
    }
    // The mode bit is replaced, never added to the one set before: 4 and 8
    // together would keep no lesson at all, and an added bit carries into
    // the next.
    CTolvaDoc* doc = Document();
    // Mode 1 is the ten-key pad, as DescribeLesson also reads it; any other mode filters for the
    // standard keyboard.
    const bool tenKey = doc != nullptr && doc->GetProfile().GetMode() == 1;
    const bool spanish = doc != nullptr && doc->GetProfile().IsSpanish();
    m_lessonFilter = kindBits | (tenKey ? kCatalogueTenKeyMode : kCatalogueStandardMode) |
                     CatalogueLanguageFilter(spanish);
    // The header is empty for an unknown word, so the label is then cleared rather than kept.
    if (TText* label = FindAs<TText>("txt_area_label"))
        label->SetText(header);
}

void CustomLessonPlayer::LoadLessons()
{
    // The catalogue's entries are appended after whatever rootItems already holds. Only
    // ReloadLessons clears it first.
    for (std::shared_ptr<Content>& item : ReadCustomLessonCatalogue(kCustomLessonCatalogue, m_lessonFilter))
        rootItems.push_back(std::move(item));
    Refresh(0);
}

void CustomLessonPlayer::ReloadLessons()
{
    // The order matters: the list and the selection are emptied, the detail and the rows are
    // cleared, and start is disabled before the catalogue is read again.
    rootItems.clear();
    selectedItem.reset();
    ResetSelection();
    if (RKeyboardWindow* panel = KeyboardPanel())
        panel->DisableStart();
    LoadLessons();
}

TText* CustomLessonPlayer::Detail()
{
    return FindAs<TText>("txt_detail");
}

RKeyboardWindow* CustomLessonPlayer::KeyboardPanel()
{
    return FindAs<RKeyboardWindow>("keyboard_window");
}

// The detail text is emptied before the base releases the rows, so no description outlives a
// refill.
void CustomLessonPlayer::ResetSelection()
{
    if (TText* detail = Detail())
        detail->SetText(TSharedString());
    ContentWindow::ResetSelection();
}

TSharedString CustomLessonPlayer::LessonFilePath(const TSharedString& fileName)
{
    // The plain path of the disk: the file is opened, never put into Lua.
    return ResolvePath(TSharedString(kCustomLessonFolder) + fileName, true);
}

void CustomLessonPlayer::OnItemSelected(const std::shared_ptr<ContentItem>& item)
{
    // Categories and back entries are ignored here. The detail and the start button keep their
    // state.
    if (item == nullptr || !item->IsKindOf(Content::GetClassId()))
        return;
    const Content& content = static_cast<const Content&>(*item);
    CLessonRecord record;
    const TSharedString path = LessonFilePath(content.fileName);
    // A lesson file that cannot be read is still described, using a default-constructed record,
    // and the start button is still enabled.
    if (path.IsEmpty() || !record.ReadFile(path, false)) {
        LogPrintf("CustomLessonPlayer: the lesson file \"%.200s\" cannot be read; its defaults are described",
                  content.fileName.CStr());
        record = CLessonRecord();
    }
    if (TText* detail = Detail())
        detail->SetText(DescribeLesson(record, ContentName(record.GetCustLessonSource())));
    if (RKeyboardWindow* panel = KeyboardPanel())
        panel->EnableStart();
}

void CustomLessonPlayer::OnItemActivated(const std::shared_ptr<ContentItem>& item)
{
    if (item == nullptr || !item->IsKindOf(Content::GetClassId()))
        return;
    // A lesson refused leaves the chooser as it was, its lesson selected.
    if (!LaunchCustomLesson(std::static_pointer_cast<Content>(item)))
        return;
    // The chooser's screen is closed but lives to the end of this event.
    if (RKeyboardWindow* panel = KeyboardPanel())
        panel->DisableStart();
}

bool CustomLessonPlayer::OnMessage(TMessage& message)
{
    const TSharedString& name = message.GetName();
    // "btn_cld" records the designer as the place of origin and runs kDesignerScreen. That script
    // reloads the list when the designer closes. Both names then pass to the base, which does not
    // treat them as its own.
    if (name == TSharedString("btn_cld")) {
        if (CAppState* app = CAppState::GetExisting())
            app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromDoItYourself]);
        if (TWindowManager* manager = GetWindowManager())
            manager->DoWindowLuaString(this, kDesignerScreen);
    } else if (name == TSharedString("btn_tolvaspeed")) {
        LaunchSpeedTest();
    }
    return ContentWindow::OnMessage(message);
}

// --- The description --------------------------------------------------------------

const char* CustomLessonPlayer::LocationLabel(int32_t lessonType)
{
    // The first matching row wins; any unlisted type gets the standard location.
    for (const LocationRow& row : kLocations) {
        if (row.lessonType == lessonType)
            return row.label;
    }
    return kStandardLocation;
}

const char* CustomLessonPlayer::ContentLabel(int32_t source)
{
    constexpr int32_t kCount = static_cast<int32_t>(std::size(kContentLabels));
    // For example, source 31 gives "text_commonwords", source 12 gives null, and -1 or 46 gives
    // the own-text label.
    if (source < 0 || source >= kCount)
        return kOwnTextLabel;
    return kContentLabels[source];
}

TSharedString CustomLessonPlayer::ContentName(int32_t source)
{
    const char* label = ContentLabel(source);
    // A null label gives an empty name, which the second line then shows as nothing.
    return label != nullptr ? LookUp(label) : TSharedString();
}

TSharedString CustomLessonPlayer::DescribeLesson(const CLessonRecord& record, const TSharedString& contentName)
{
    const bool tenKey = record.GetMode() == 1;
    // 1. and 2.
    TSharedString kind;
    // Transcription takes precedence over dictation, and both take precedence over the place where
    // the lesson is typed.
    if (record.IsTranscription())
        kind = LookUp("custom_lsn_desc_frmStr_trans");
    else if (record.IsDictation())
        kind = LookUp("custom_lsn_desc_frmStr_dictate");
    else
        kind = LookUp(LocationLabel(record.GetLessonType()));
    const TSharedString line1 = SafeFormat(
        LookUp(tenKey ? "custom_lsn_desc_format1_tenkey" : "custom_lsn_desc_format1_standard"), "s", {kind},
        kDescriptionCaller);
    // A count is followed by its unit, singular after 1.
    const auto count = [](int32_t n, const char* unit, const char* unitOfOne) {
        // The unit label follows the number with nothing in between. With n = 1 the singular label
        // is used, with any other n the plural.
        return TSharedString::Format("%d", n) + LookUp(n == 1 ? unitOfOne : unit);
    };
    // 3.
    const int32_t seconds = record.GetMaxTime();
    // A time of 0 is shown by a fixed label instead of a count.
    const TSharedString time = seconds != 0 ? count(seconds, "custom_lsn_desc_strMsg", "custom_lsn_desc_strMsg_one")
                                            : LookUp("custom_lsn_desc_timeStr");
    // 4. The learner's own text is measured: in keystrokes on the ten-key
    // pad, in words of five characters on the keyboard.
    int32_t length = record.GetWordCount();
    if (record.GetCustLessonSource() == CLessonRecord::kNoContentSource)
        length = tenKey ? record.GetContentLength() : record.GetContentLength() / 5;
    const TSharedString lengthText = tenKey ? count(length, "custom_lsn_desc_keystrokes", "custom_lsn_desc_keystroke")
                                            : count(length, "custom_lsn_desc_words", "custom_lsn_desc_word");
    // 5. A speed goal of 0 is the learner's own, which the lesson takes when
    // it starts; 255 errors, the most a lesson can be given, is no limit.
    const int32_t speedGoal = record.GetSpeedGoal();
    // The goal number is followed by a space and then the speed unit for the mode.
    const TSharedString goal = speedGoal > 0 ? TSharedString::Format("%d ", speedGoal) +
                                                   LookUp(tenKey ? "lesson_kpm" : "lesson_wpm")
                                             : LookUp("custom_lsn_desc_own_goal");
    const int32_t maxErrors = record.GetMaxErrors();
    // A maximum of 255 errors or more is shown as no limit.
    const TSharedString errors = maxErrors >= kNoErrorLimit ? LookUp("custom_lsn_desc_no_error_limit")
                                                            : TSharedString::Format("%d", maxErrors);
    // The five arguments fill the pattern in this order: text, length, time, goal, errors.
    const TSharedString line2 = SafeFormat(
        LookUp(tenKey ? "custom_lsn_desc_format2_tenkey" : "custom_lsn_desc_format2_standard"), "sssss",
        {contentName, lengthText, time, goal, errors}, kDescriptionCaller);
    // 6.
    return line1 + line2;
}

// --- Starting ---------------------------------------------------------------------

bool CustomLessonPlayer::LaunchCustomLesson(const std::shared_ptr<Content>& content)
{
    CAppState* app = CAppState::GetExisting();
    // A null item or a missing application state is refused silently, with no dialog.
    if (content == nullptr || app == nullptr)
        return false;
    // The file is read before anything changes: one that cannot be read
    // would start an empty lesson without text or keys.
    const TSharedString path = LessonFilePath(content->fileName);
    CLessonRecord record;
    if (path.IsEmpty() || !record.ReadFile(path, false)) {
        LogPrintf("CustomLessonPlayer: the lesson file \"%.200s\" cannot be read; it is not started",
                  content->fileName.CStr());
        // The dialog is shown before returning, so the chooser stays open and its lesson stays
        // selected.
        ShowErrorDialog("custom_lesson_unreadable_title", "custom_lesson_unreadable");
        return false;
    }
    // 1. to 3.
    app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromDoItYourself]);
    app->m_strPracticeFile = content->fileName;
    StartOnNewScreen(record, content->fileName);
    // True once the file has been read, whether or not StartOnNewScreen finds a new lesson screen.
    return true;
}

void CustomLessonPlayer::LaunchSpeedTest()
{
    CAppState* app = CAppState::GetExisting();
    if (app == nullptr)
        return;
    // Where the application state finds it too.
    const std::string path = GetAssetFolder() + "/" + CAppState::kSpeedTestFile;
    CLessonRecord record;
    if (!record.ReadFile(TSharedString(path.c_str()), false)) {
        LogPrintf("CustomLessonPlayer: the speed test \"%.200s\" cannot be read; it is not started", path.c_str());
        ShowErrorDialog("custom_lesson_unreadable_title", "custom_lesson_unreadable");
        return;
    }
    // The speed test records its own place of origin, unlike a designer lesson.
    app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromSpeed]);
    StartOnNewScreen(record, CAppState::kSpeedTestFile);
}

void CustomLessonPlayer::StartOnNewScreen(const CLessonRecord& record, const TSharedString& fileName)
{
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    TWindowManager* manager = GetWindowManager();
    // Without a document or a window manager, nothing changes and nothing is logged.
    if (doc == nullptr || manager == nullptr)
        return;
    // 4. The chooser's screen leaves the stack; its windows, this one
    // among them, are deleted after the event.
    if (TModalWindow* top = manager->GetTopModal())
        manager->DoPopModal(top->GetName());
    // 5.
    LessonWindow* before = LessonWindow::GetCurrent();
    manager->DoWindowLuaString(this, kLessonScreen);
    // Only a lesson screen this start made is started: a script that is
    // missing or failed leaves none, or one that belongs to another screen.
    LessonWindow* window = LessonWindow::GetCurrent();
    if (window == nullptr || window == before) {
        LogPrintf("CustomLessonPlayer: the lesson screen did not open; \"%.200s\" is not started", fileName.CStr());
        return;
    }
    // 6. The record was read before the chooser closed.
    if (record.GetLessonType() == 11)
        app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromSpeed]);
    // 7.
    doc->GetHistory().SetCurrentLesson(record, true);
    window->LaunchLesson();
}
