// The designer's lesson list, its lesson files and catalogue, and the save,
// new, delete and undo operations behind its buttons.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "framework/file_system.h"
#include "framework/log.h"
#include "screens/app/command_queue.h"
#include "screens/app/designer/diy_window.h"
#include "screens/app/docx_text.h"
#include "screens/app/file_browser.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/lesson_titles.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/custom_lessons.h"
#include "tutor/document.h"
#include "tutor/lesson_file.h"
#include "tutor/lesson_record.h"
#include "tutor/lua_text.h"
#include "tutor/prefs_store.h"
#include "tutor/text_cleanup.h"
#include "tutor/text_file_lesson.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

std::string_view View(const TSharedString& text)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

// A lesson's name as the list shows it and sorts it: a title of both
// languages in the learner's.
TSharedString ShownName(const DiyWindow::Entry& entry)
{
    return TitleForLearner(entry->name, LearnerIsSpanish());
}

int ProfileMode()
{
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    return doc != nullptr ? doc->GetProfile().GetMode() : 0;
}

CPrefsStore* Store()
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    return prefs != nullptr ? &prefs->GetStore() : nullptr;
}

// "user:custom/" and the file name.
TSharedString LessonFileName(const TSharedString& fileName)
{
    return TSharedString(kCustomLessonFolder) + fileName;
}

bool LessFolded(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(a[i])));
        const auto y = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void SetFlagsOf(TWindow* window, bool visible)
{
    if (window != nullptr)
        window->SetFlags(visible ? window->GetFlags() | kWindowVisible : window->GetFlags() & ~kWindowVisible);
}

template <class T> T* FindChildAs(TWindow* under, const char* name)
{
    TWindow* found = under != nullptr ? under->FindChild(name, -1) : nullptr;
    return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list

void DiyWindow::LoadLessonList()
{
    m_listSlider = FindChildAs<TSlider>(this, "sliderContent");
    m_scrollLock = FindChildAs<TWindow>(this, "ScrollLock");
    m_allLessons = ReadCustomLessonCatalogue(kCustomLessonCatalogue, 0);
    // The lessons of the learner's keyboard, without those whose own text is
    // in the other language.
    m_shownLessons = ReadCustomLessonCatalogue(kCustomLessonCatalogue,
                                               (ProfileMode() == 1 ? kCatalogueTenKeyMode : kCatalogueStandardMode) |
                                                   CatalogueLanguageFilter(LearnerIsSpanish()));
    // Sorted as InsertSorted would have put them, the file's order kept
    // among equal names.
    for (std::vector<Entry>* list : {&m_allLessons, &m_shownLessons}) {
        std::stable_sort(list->begin(), list->end(), [](const Entry& a, const Entry& b) {
            return LessFolded(View(ShownName(a)), View(ShownName(b)));
        });
    }
    ShowList(m_shownLessons, 0, true);
}

void DiyWindow::ShowList(const std::vector<Entry>& list, int32_t first, bool updateSlider)
{
    for (int i = 0; i < kRowCount; ++i) {
        const int64_t index = static_cast<int64_t>(first) + i;
        SetRow(index >= 0 && index < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(index)] : Entry(), i);
    }
    m_firstVisible = first;
    ClearRowToggles();
    if (updateSlider) {
        const int64_t n = static_cast<int64_t>(m_shownLessons.size()) - kRowCount;
        SetFlagsOf(m_listSlider, n > 0);
        SetFlagsOf(m_scrollLock, n > 0);
        if (n > 0 && m_listSlider != nullptr)
            m_listSlider->SetValue(static_cast<float>(first) / static_cast<float>(n), true);
    }
}

void DiyWindow::SetRow(const Entry& entry, int row)
{
    m_rows[static_cast<size_t>(row)] = entry;
    TWindow* button = FindChild(TSharedString::Format("%s%d", kRowPrefix, row).CStr(), -1);
    if (button == nullptr)
        return;
    SetFlagsOf(button, entry != nullptr);
    // A name too long for its row is cut short rather than wrapped.
    if (TText* text = FindChildAs<TText>(button, "txt"))
        SetTextOnOneLine(text, entry != nullptr ? EscapeMarkup(View(ShownName(entry))) : TSharedString());
    if (TImage* image = FindChildAs<TImage>(button, "img"))
        image->SetImage(nullptr, 1.0f);
}

void DiyWindow::ClearRowToggles()
{
    for (int i = 0; i < kRowCount; ++i) {
        if (TButton* button = FindChildAs<TButton>(this, TSharedString::Format("%s%d", kRowPrefix, i).CStr()))
            button->SetToggleState(false);
    }
    m_lastClickedRow = nullptr;
}

void DiyWindow::HighlightRow(const Entry& entry)
{
    if (entry == nullptr)
        return;
    for (int i = 0; i < kRowCount; ++i) {
        if (m_rows[static_cast<size_t>(i)] != entry)
            continue;
        if (TButton* button = FindChildAs<TButton>(this, TSharedString::Format("%s%d", kRowPrefix, i).CStr()))
            button->SelectLayer(1);
        return;
    }
}

void DiyWindow::Scroll(int32_t delta)
{
    const int64_t most = std::max<int64_t>(0, static_cast<int64_t>(m_shownLessons.size()) - kRowCount);
    const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(m_firstVisible) + delta, 0, most);
    ShowList(m_shownLessons, static_cast<int32_t>(first), true);
}

void DiyWindow::ScrollToPosition(float position)
{
    const int64_t most = std::max<int64_t>(0, static_cast<int64_t>(m_shownLessons.size()) - kRowCount);
    const double clamped = std::isnan(position) ? 0.0 : std::clamp(static_cast<double>(position), 0.0, 1.0);
    ShowList(m_shownLessons, static_cast<int32_t>(clamped * static_cast<double>(most) + 0.5), false);
}

// ---------------------------------------------------------------------------
// Choosing a lesson

bool DiyWindow::ClickRow(const TSharedString& name)
{
    const std::string_view text = View(name);
    const std::string_view prefix(kRowPrefix);
    if (!text.starts_with(prefix))
        return false;
    const std::string_view digits = text.substr(prefix.size());
    int row = -1;
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(digits.data(), digits.data() + digits.size(), row);
    if (row < 0 || row >= kRowCount)
        return false;
    TButton* button = FindChildAs<TButton>(this, TSharedString(name).CStr());
    const Entry entry = m_rows[static_cast<size_t>(row)];
    if (m_selection != nullptr && entry != m_selection && m_unsaved) {
        // The edits stay on screen until the save question is answered; a
        // further click changes only the lesson to show afterwards.
        const bool ask = m_pendingSelection == nullptr;
        if (ask)
            m_pendingSelection = m_selection;
        m_selection = entry;
        m_lastClickedRow = button;
        // The screen's script asks whether to discard the edits, once.
        if (ask)
            QueueLuaCommand(kAskToSave);
        return true;
    }
    if (button != nullptr && button == m_lastClickedRow)
        return true;
    m_lastClickedRow = button;
    m_selection = entry;
    SelectLesson(entry);
    return true;
}

void DiyWindow::AnswerSaveQuestion(const TSharedString& answer)
{
    // "yes" discards the edits: the script goes on with Cancel.
    if (View(answer) != "yes")
        Save(false);
}

// Loads the selected lesson (or the template) and shows it on every control.
void DiyWindow::ShowSelectedLesson()
{
    LoadSelectedLesson();
    ShowFields();
}

void DiyWindow::ShowFields()
{
    DisplayFormat();
    UpdateValueLabels();
    UpdateSliderPositions();
    SetTitleText();
    DisplayTextPreview();
    ShowEditPanel();
}

void DiyWindow::SelectLesson(const Entry& entry)
{
    m_selection = entry;
    if (entry == nullptr)
        m_lessonLoaded = false;
    m_updating = true;
    ShowSelectedLesson();
    EnableButton("btn_delete", true);
    EnableButton("btn_start", true);
    m_updating = false;
}

void DiyWindow::LoadSelectedLesson()
{
    if (m_selection == nullptr)
        return;
    // The lesson file by the path of the disk, as the custom lesson list
    // reads it; one that cannot be read leaves a new record's defaults.
    const TSharedString path = ResolvePath(LessonFileName(m_selection->fileName), false);
    auto record = std::make_unique<CLessonRecord>();
    if (path.IsEmpty() || !record->ReadFile(path, false))
        LogPrintf("DiyWindow: the lesson file %s could not be read", m_selection->fileName.CStr());
    m_lesson = std::move(record);
    LoadFromRecord(*m_lesson);
    m_lessonLoaded = true;
}

DiyWindow::Entry DiyWindow::FindByFileName(const std::vector<Entry>& list, const Entry& entry)
{
    if (entry == nullptr)
        return nullptr;
    for (const Entry& item : list) {
        if (item != nullptr && View(item->fileName) == View(entry->fileName))
            return item;
    }
    return nullptr;
}

void DiyWindow::InsertSorted(const Entry& entry, std::vector<Entry>& list)
{
    const TSharedString name = ShownName(entry);
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&name](const Entry& item) { return !LessFolded(View(ShownName(item)), View(name)); });
    list.insert(at, entry);
}

void DiyWindow::AddLesson(const Entry& entry, bool select)
{
    InsertSorted(entry, m_allLessons);
    InsertSorted(entry, m_shownLessons);
    m_selection = entry;
    ShowList(m_shownLessons, 0, true);
    if (select) {
        SelectLesson(entry);
        HighlightRow(entry);
    }
    WriteCatalogue();
}

bool DiyWindow::WriteCatalogue(bool tellAgain)
{
    if (WriteCustomLessonCatalogue(kCustomLessonCatalogue, m_allLessons)) {
        m_catalogueFailureTold = false;
        return true;
    }
    LogPrintf("DiyWindow: the lesson catalogue %s could not be written", kCustomLessonCatalogue);
    // The lessons stay listed here, and the next change writes the list
    // again; until then a new lesson would be missing from it at the next
    // start.
    if (tellAgain || !m_catalogueFailureTold)
        ShowErrorDialog("error_list_not_saved_title", "error_list_not_saved");
    m_catalogueFailureTold = true;
    return false;
}

int32_t DiyWindow::TakeFileNumber()
{
    CPrefsStore* store = Store();
    int32_t n = store != nullptr ? store->GetInt(kCounterKey, kFirstFileNumber, -1) : kFirstFileNumber;
    // A counter that was lost or set back must not reuse a lesson's file.
    const auto taken = [this](int32_t number) {
        const TSharedString file = TSharedString::Format("%d.mcq", number);
        if (FileExists(LessonFileName(file)))
            return true;
        const TSharedString path = ResolvePath(LessonFileName(file), false);
        std::error_code error;
        if (!path.IsEmpty() && std::filesystem::exists(std::string(View(path)), error))
            return true;
        return std::any_of(m_allLessons.begin(), m_allLessons.end(),
                           [&file](const Entry& item) { return View(item->fileName) == View(file); });
    };
    while (n < INT32_MAX && taken(n))
        ++n;
    if (store != nullptr)
        store->SetInt(kCounterKey, n < INT32_MAX ? n + 1 : n, -1, true);
    return n;
}

// ---------------------------------------------------------------------------
// The Lua functions

void DiyWindow::Cancel()
{
    // The lesson shown after discarding is the selected one: a switch that
    // was pending is done, and the next Save goes into that lesson.
    m_pendingSelection = nullptr;
    m_updating = true;
    ShowSelectedLesson();
    m_unsaved = false;
    EnableButton("btn_cancel", false);
    m_updating = false;
}

void DiyWindow::Save(bool quit)
{
    WriteEdits(quit);
}

bool DiyWindow::WriteEdits(bool quit)
{
    m_quit = quit;
    const Entry target = m_pendingSelection != nullptr ? m_pendingSelection : m_selection;
    if (!m_lessonLoaded || target == nullptr) {
        // No lesson file yet: the main script asks for a title and makes one.
        // The prompt starts with the title the Title box holds, so that it
        // takes Enter at once rather than asking for it again.
        const TSharedString boxTitle = m_titleEdit != nullptr ? m_titleEdit->GetText() : TSharedString();
        const TSharedString askTitle =
            TSharedString("gTempFunction = function() gPromptLabel = \"diy_enter_lessonname\"; gPromptText = \"") +
            EscapeLuaString(boxTitle) +
            "\"; local title = DoModal(\"scripts/entertext.lua\"); "
            "if title == nil or title == \"\" then ResetQuitFlag() else New(title, true) end; end; "
            "table.insert( gCommandQueue,gTempFunction );";
        TWindowManager* manager = GetWindowManager();
        if (manager != nullptr) {
            manager->DoWindowLuaString(this, askTitle);
            WakeScriptForCommand();
        }
        return false;
    }
    StoreToRecord();
    if (!m_lesson->WriteFile(LessonFileName(target->fileName))) {
        // The edits stay unsaved, the catalogue as it was, and the lesson
        // being edited stays the selected one.
        LogPrintf("DiyWindow: the lesson file %s could not be written", target->fileName.CStr());
        ShowErrorDialog("error_file_not_saved_title", "error_file_not_saved");
        if (m_pendingSelection != nullptr) {
            m_selection = m_pendingSelection;
            m_pendingSelection = nullptr;
            ClearRowToggles();
            HighlightRow(m_selection);
        }
        m_quit = false;
        return false;
    }
    if (const Entry found = FindByFileName(m_allLessons, target))
        found->lessonKind = m_lesson->GetLessonType() == kSpeedLessonType ? 2 : 1;
    // Saved only once the list says what the lesson is.
    if (WriteCatalogue(true))
        ShowErrorDialog("error_file_saved_title", "error_file_saved");
    if (m_pendingSelection != nullptr) {
        SelectLesson(m_selection);
        m_pendingSelection = nullptr;
    }
    m_unsaved = false;
    EnableButton("btn_cancel", false);
    return true;
}

void DiyWindow::New(const TSharedString& title, bool keepEdits)
{
    const int32_t n = TakeFileNumber();
    const Entry entry = Content::Create(title, TSharedString::Format("%d.mcq", n), {}, ProfileMode());
    entry->lessonKind = 1;
    const TSharedString path = LessonFileName(entry->fileName);

    auto record = std::make_unique<CLessonRecord>();
    const TSharedString templatePath = TSharedString::Format("%s/%s", GetAssetFolder().c_str(), kTemplateFile);
    if (!record->ReadFile(templatePath, false))
        LogPrintf("DiyWindow: the lesson template %s could not be read", templatePath.CStr());
    record->SetTitle(title);
    if (!record->WriteFile(path)) {
        LogPrintf("DiyWindow: the new lesson file %s could not be written", path.CStr());
        ShowErrorDialog("error_file_not_saved_title", "error_file_not_saved");
        m_quit = false;
        return;
    }
    if (keepEdits) {
        // The edits are filed under the title just given, in the lesson
        // file as in the catalogue.
        m_title = title;
        SetTitleText();
    }
    m_lesson = std::move(record);
    m_lessonLoaded = true;
    AddLesson(entry, !keepEdits);
    m_updating = true;
    if (keepEdits && !WriteEdits(m_quit)) {
        // The edits stay on screen, unsaved, for another try.
        m_updating = false;
        return;
    }
    ShowSelectedLesson();
    // The new lesson is the selection, as a row click makes it: it can be
    // started and deleted at once.
    EnableButton("btn_delete", true);
    EnableButton("btn_start", true);
    m_updating = false;
    if (keepEdits)
        HighlightRow(entry);
    if (m_quit) {
        if (CAppPrefs* prefs = CAppPrefs::GetExisting())
            prefs->QuitToMainMenu();
    }
}

void DiyWindow::Delete()
{
    if (m_selection == nullptr)
        return;
    const Entry selection = m_selection;
    for (std::vector<Entry>* list : {&m_allLessons, &m_shownLessons}) {
        const Entry found = FindByFileName(*list, selection);
        const auto at = std::find(list->begin(), list->end(), found);
        if (found == nullptr || at == list->end()) {
            m_selection = nullptr;
            return;
        }
        list->erase(at);
    }
    if (!DeleteFile(LessonFileName(selection->fileName)))
        LogPrintf("DiyWindow: the lesson file %s could not be deleted", selection->fileName.CStr());
    m_selection = nullptr;
    m_pendingSelection = nullptr;
    // The deleted lesson leaves the form too: what stayed on screen could
    // still be started, or saved back under a new name.
    ShowTemplate();
    ShowList(m_shownLessons, 0, true);
    WriteCatalogue();
}

void DiyWindow::ShowTemplate()
{
    m_updating = true;
    if (!LoadTemplate()) {
        // Without a template the deleted lesson's settings stay; its title
        // and text do not.
        m_lesson = std::make_unique<CLessonRecord>();
        m_title = TSharedString();
        m_content = TSharedString();
    }
    m_lessonLoaded = false;
    m_unsaved = false;
    ShowFields();
    EnableButton("btn_cancel", false);
    EnableButton("btn_delete", false);
    EnableButton("btn_start", false);
    m_updating = false;
}

// ---------------------------------------------------------------------------
// Starting the lesson

void DiyWindow::Launch()
{
    StoreToRecord();
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    TWindowManager* manager = GetWindowManager();
    if (doc == nullptr || manager == nullptr)
        return;
    app->SetWhereFrom(m_format == kFormatSpeed ? "FROMSPEED" : "FROMDOITYOURSELF");
    LessonWindow* before = LessonWindow::GetCurrent();
    manager->DoWindowLuaString(this, kLaunchScript);
    doc->GetHistory().SetCurrentLesson(*m_lesson, true);
    // Only a lesson window this start made is marked and started: one left
    // from before belongs to another screen.
    LessonWindow* window = LessonWindow::GetCurrent();
    if (window == nullptr || window == before) {
        LogPrintf("DiyWindow: the lesson screen did not open; the lesson is not started");
        return;
    }
    window->MarkOpenedFromDesigner();
    window->LaunchLesson();
}

// ---------------------------------------------------------------------------
// Imports

void DiyWindow::OnImportChosen(TWindow* caller, int32_t argument)
{
    if (caller == nullptr || !caller->IsKindOf(GetClassId()))
        return;
    auto* designer = static_cast<DiyWindow*>(caller);
    if (!FileBrowserDialog::WasFileChosen())
        return;
    if (argument == 0) {
        designer->ImportLessonFile(FileBrowserDialog::GetSelectedPath());
    } else if (designer->ImportText(FileBrowserDialog::GetSelectedPath())) {
        // The chooser that asked for the file previewed the text before
        // the file was chosen; nothing else shows the text now read.
        designer->DisplayTextPreview();
    }
}

bool DiyWindow::ImportLessonFile(const TSharedString& path)
{
    auto record = std::make_unique<CLessonRecord>();
    if (path.IsEmpty() || !record->ReadFile(path, false)) {
        ShowErrorDialog("error_import_failed_title", "error_import_failed_general");
        return false;
    }
    if (record->IsDictation() || record->IsTranscription()) {
        ShowErrorDialog("error_import_failed_title", "error_import_failed_dict_transc");
        return false;
    }
    const int32_t n = TakeFileNumber();
    const Entry entry = Content::Create(record->GetTitle(), TSharedString::Format("%d.mcq", n), {}, record->GetMode());
    entry->lessonKind = record->GetLessonType() == kSpeedLessonType ? 2 : 1;
    if (!record->WriteFile(LessonFileName(entry->fileName))) {
        LogPrintf("DiyWindow: the imported lesson could not be written to %s", entry->fileName.CStr());
        ShowErrorDialog("error_file_not_saved_title", "error_file_not_saved");
        return false;
    }
    m_lesson = std::move(record);
    AddLesson(entry, true);
    m_updating = true;
    ShowSelectedLesson();
    m_updating = false;
    return true;
}

namespace {

bool EndsWithDocx(std::string_view path)
{
    constexpr std::string_view kDocx = ".docx";
    if (path.size() < kDocx.size())
        return false;
    const std::string_view end = path.substr(path.size() - kDocx.size());
    return std::equal(end.begin(), end.end(), kDocx.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

// The whole of a regular file, opened without waiting (a pipe or a device is
// refused, not waited on); false when it cannot be read or is over `limit`.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= limit;
    bytes.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        else if (got == 0)
            break;
        else if (bytes.size() + static_cast<size_t>(got) > limit)
            ok = false;
        else
            bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return ok;
}

}  // namespace

bool DiyWindow::ImportText(const TSharedString& path)
{
    // A file that gives no text changes nothing.
    const auto refuse = [&path]() {
        LogPrintf("DiyWindow: no text could be imported from %s", path.CStr());
        ShowErrorDialog("error_import_failed_title", "error_import_failed_general");
        return false;
    };
    if (path.IsEmpty())
        return refuse();
    std::string text;
    if (EndsWithDocx(View(path))) {
        const TSharedString document = ReadDocxText(path);
        text.assign(document.CStr(), static_cast<size_t>(document.Length()));
    } else {
        std::string bytes;
        if (!ReadRegularFile(std::string(View(path)), static_cast<size_t>(kMaxLessonFileSize), bytes) ||
            !DecodeUserText(bytes, text))
            return refuse();
        // Read as text: a carriage return before a line feed goes.
        std::string lines;
        lines.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                lines += text[i];
        }
        text.swap(lines);
    }
    const TSharedString content = FilterTextForTenKey(TSharedString(text.data(), static_cast<int>(text.size())),
                                                      ProfileMode());
    if (content.IsEmpty())
        return refuse();
    // The lesson must still make a lesson file that can be read back.
    CLessonRecord sized;
    sized.CopyFrom(*m_lesson);
    sized.SetContent(content);
    if (sized.FileBytes().size() > static_cast<size_t>(kMaxLessonFileSize))
        return refuse();
    m_content = content;
    m_lesson->SetContent(content);
    m_sourceFlag = kSourceFlagImport;
    m_source = kImportSource;
    m_lesson->SetCustLessonSource(kImportSource);
    return true;
}
