/*
 * Lists practice texts from a content file in a ContentWindow, using the ten-key file when the
 * settings mode is 1, and launches the lesson screen on the chosen text. Selecting a text shows
 * its word count and enables the keyboard panel's start button. Activating an item opens a
 * category, goes back, or starts practice on a text. A button whose name begins with "btn_import"
 * opens a file browser whose static callback practises the chosen file. Every launch goes through
 * LaunchPracticeOn, which stores the file in the app state, runs the lesson screen script and
 * configures the LessonWindow that script created.
 */
#include "screens/lesson/practice_window.h"

#include <string>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/file_browser.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_state.h"
#include "tutor/content_tree.h"
#include "tutor/document.h"
#include "tutor/safe_format.h"
#include "tutor/settings.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/window_manager.h"

namespace {

// With no platform or no string table, TStringTable::kMissing is returned in place of the text.
TSharedString LookUp(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString(TStringTable::kMissing);
}

}  // namespace

// --- The number in the learner's language -------------------------------------

TSharedString FormatLocalizedNumber(int32_t n)
{
    static const char kCaller[] = "FormatLocalizedNumber";
    TSharedString text;
    bool formatted = false;
    // Each branch splits the number into groups of three digits for its pattern. For example,
    // 1234567 gives 1, 234 and 567 to the millions pattern, and any value below 1000, including a
    // negative one, uses the tens pattern.
    if (n < 1000) {
        formatted = SafeFormat(LookUp("localizer_number_tens_format"), "d", {n}, text, kCaller);
    } else if (n < 1000000) {
        formatted = SafeFormat(LookUp("localizer_number_thousands_format"), "dd", {n / 1000, n % 1000}, text, kCaller);
    } else if (n < 1000000000) {
        formatted = SafeFormat(LookUp("localizer_number_millions_format"), "ddd",
                               {n / 1000000, n % 1000000 / 1000, n % 1000}, text, kCaller);
    } else {
        // Above the millions, the billions pattern takes four groups.
        formatted = SafeFormat(LookUp("localizer_number_billions_format"), "dddd",
                               {n / 1000000000, n % 1000000000 / 1000000, n % 1000000 / 1000, n % 1000}, text, kCaller);
    }
    // The refusal is in the log; the number still shows.
    return formatted ? text : TSharedString(std::to_string(n).c_str());
}

// --- The window ---------------------------------------------------------------

PracticeWindow::PracticeWindow() = default;
PracticeWindow::~PracticeWindow() = default;

std::unique_ptr<TWindow> PracticeWindow::Create()
{
    return std::make_unique<PracticeWindow>();
}

TClassId PracticeWindow::GetClassId()
{
    // The address of Create is distinct for each class, so it serves as the class id. IsKindOf
    // checks it and then defers to ContentWindow.
    return reinterpret_cast<TClassId>(&PracticeWindow::Create);
}

const char* PracticeWindow::GetClassName() const
{
    return "PracticeWindow";
}

bool PracticeWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || ContentWindow::IsKindOf(id);
}

void PracticeWindow::PostInit(const TStyleLookup& style)
{
    // 1.
    if (TText* header = FindAs<TText>("txt_area_label"))
        header->SetText("<b>" + LookUp("lesson_header_practice") + "</b>");
    // 2.
    ContentWindow::PostInit(style);
    // 3.
    CAppState* app = CAppState::GetInstance();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    // Mode 1 in the settings selects the ten-key practice file.
    const bool tenKey = doc != nullptr && doc->GetSettings().GetMode() == 1;
    // 4.
    LoadContent(tenKey ? kTenKeyPracticeFile : kPracticeFile);
    Refresh(0);
}

void PracticeWindow::LoadContent(const TSharedString& file)
{
    // The root items are replaced. filePrefix is passed along with the file and later put before
    // each text's fileName in StartPractice.
    rootItems = LoadPracticeContent(file, filePrefix);
}

bool PracticeWindow::OnMessage(TMessage& message)
{
    static const char kImport[] = "btn_import";
    // The length excludes the terminator, and the match is on the prefix, so any button whose name
    // begins with "btn_import" opens the browser.
    constexpr int kImportLength = static_cast<int>(sizeof kImport) - 1;
    const TSharedString& name = message.GetName();
    if (message.GetType() == kButtonPress && name.Length() >= kImportLength &&
        name.Substring(0, kImportLength) == TSharedString(kImport)) {
        // The callback is static; the browser hands this window back to it as the caller.
        FileBrowserDialog::Show(this, &PracticeWindow::OnImportChosen, FileBrowserDialog::kBrowseDocuments, 0);
        return true;
    }
    return ContentWindow::OnMessage(message);
}

TText* PracticeWindow::Detail()
{
    return FindAs<TText>("txt_detail");
}

RKeyboardWindow* PracticeWindow::KeyboardPanel()
{
    return FindAs<RKeyboardWindow>("keyboard_window");
}

void PracticeWindow::ResetSelection()
{
    if (TText* detail = Detail())
        detail->SetText(TSharedString());
    ContentWindow::ResetSelection();
}

TSharedString PracticeWindow::WordCountDetail(int32_t wordCount)
{
    // A pattern the table gets wrong shows no detail; the log says why.
    return SafeFormat(LookUp("practice_num_words"), "s", {FormatLocalizedNumber(wordCount)},
                      "PracticeWindow::OnItemSelected");
}

void PracticeWindow::OnItemSelected(const std::shared_ptr<ContentItem>& item)
{
    if (item == nullptr)
        return;
    // 1.
    if (TText* detail = Detail()) {
        // Only texts have a word count; categories and back items clear the detail.
        detail->SetText(item->IsKindOf(Content::GetClassId())
                            ? WordCountDetail(static_cast<const Content&>(*item).wordCount)
                            : TSharedString());
    }
    // 2.
    selectedItem = item;
    if (RKeyboardWindow* panel = KeyboardPanel())
        panel->EnableStart();
}

void PracticeWindow::OnItemActivated(const std::shared_ptr<ContentItem>& item)
{
    if (item == nullptr)
        return;
    if (item->IsKindOf(BackItem::GetClassId())) {
        // The back target is weak, so it locks to null if its category is gone.
        OpenCategory(static_cast<const BackItem&>(*item).target.lock(), 0);
    } else if (item->IsKindOf(ContentCategory::GetClassId())) {
        OpenCategory(std::static_pointer_cast<ContentCategory>(item), 0);
    } else if (item->IsKindOf(Content::GetClassId())) {
        StartPractice(std::static_pointer_cast<Content>(item));
    }
    // Start is disabled after every activation, whatever the item was.
    if (RKeyboardWindow* panel = KeyboardPanel())
        panel->DisableStart();
}

void PracticeWindow::StartPractice(const std::shared_ptr<Content>& content)
{
    if (content == nullptr)
        return;
    LaunchPracticeOn(filePrefix + content->fileName, content->name);
}

void PracticeWindow::OnImportChosen(TWindow* caller, int32_t /*argument*/)
{
    if (!FileBrowserDialog::WasFileChosen())
        return;
    // Because the callback is static, the caller's class is checked before it is treated as a
    // practice window.
    if (caller == nullptr || !caller->IsKindOf(GetClassId())) {
        LogPrintf("PracticeWindow::OnImportChosen: the browse was not started by a practice window");
        return;
    }
    static_cast<PracticeWindow*>(caller)->LaunchPracticeOn(FileBrowserDialog::GetSelectedPath(),
                                                           FileBrowserDialog::GetSelectedName());
}

void PracticeWindow::LaunchPracticeOn(const TSharedString& file, const TSharedString& title)
{
    CAppState* app = CAppState::GetInstance();
    TWindowManager* manager = GetWindowManager();
    if (app == nullptr || manager == nullptr)
        return;
    app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromPractice]);
    app->m_strPracticeFile = file;
    // The lesson window current before the script runs is kept so the launch can tell whether the
    // script made a new one.
    LessonWindow* before = LessonWindow::GetCurrent();
    manager->DoWindowLuaString(this, kLessonScreen);
    // Only a lesson screen that this call made is launched: a script that is
    // missing or failed leaves none, or the one still open below.
    LessonWindow* window = LessonWindow::GetCurrent();
    if (window == nullptr || window == before) {
        LogPrintf("PracticeWindow: the lesson screen did not open; \"%.200s\" is not practised", file.CStr());
        return;
    }
    window->SetLessonTitle(title);
    window->LaunchPractice();
}

void PracticeWindow::EnableStartIfSelected()
{
    if (selectedItem == nullptr)
        return;
    if (RKeyboardWindow* panel = KeyboardPanel())
        panel->EnableStart();
}
