/*
 * Lists the learner's past lessons of the current typing mode and replays the chosen one in a new
 * lesson screen. PostInit checks the required labels and sets the header, runs ContentWindow's
 * finishing step, then fills rootItems once through LoadHistory and refreshes. Selecting an entry
 * shows its escaped description and enables the keyboard panel's start. Activating an entry sets
 * the app's where-from and the history lesson index, runs the lesson script, and puts both values
 * back when no new lesson screen appears.
 */
#include "screens/lesson/history_window.h"

#include <list>
#include <string>
#include <string_view>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_titles.h"
#include "screens/lesson/lesson_window.h"
#include "tutor/app_state.h"
#include "tutor/content_tree.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

// The labels the screen must have.
constexpr const char* kRequiredLabels[] = {"txt_detail", "txt_lesson_description"};

// Gives the string table's text for a label, or TStringTable::kMissing when there is no platform
// or no table.
TSharedString LookUp(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString(TStringTable::kMissing);
}

// Null when there is no app state or it has no document; callers then do nothing.
CTolvaDoc* Document()
{
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

// A missing label is skipped, so optional labels need no check at the call site.
void SetText(TText* label, const TSharedString& text)
{
    if (label != nullptr)
        label->SetText(text);
}

}  // namespace

HistoryWindow::HistoryWindow() = default;
HistoryWindow::~HistoryWindow() = default;

std::unique_ptr<TWindow> HistoryWindow::Create()
{
    return std::make_unique<HistoryWindow>();
}

TClassId HistoryWindow::GetClassId()
{
    // The address of Create is distinct for each class, so it serves as the class identity.
    return reinterpret_cast<TClassId>(&HistoryWindow::Create);
}

const char* HistoryWindow::GetClassName() const
{
    return "HistoryWindow";
}

bool HistoryWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || ContentWindow::IsKindOf(id);
}

TText* HistoryWindow::Label(const char* name)
{
    return FindAs<TText>(name);
}

void HistoryWindow::PostInit(const TStyleLookup& style)
{
    std::string missing;
    // Joins the names of absent or non-TText labels with ", ", for example "txt_detail,
    // txt_lesson_description" when both are missing, and logs them once.
    for (const char* name : kRequiredLabels) {
        if (Label(name) == nullptr)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    if (!missing.empty())
        LogPrintf("HistoryWindow: the screen lacks (or has of another kind) %s", missing.c_str());
    // 1.
    SetText(Label("txt_area_label"), "<b>" + LookUp("lesson_header_history") + "</b>");
    // 2. to 4.
    ContentWindow::PostInit(style);
    // The list is filled after ContentWindow's finishing step and before the refresh.
    LoadHistory();
    Refresh(0);
    // 5. The screen's tab of this chooser.
    TWindow* parent = GetParent();
    // The tab is skipped when there is no parent, no such child, or a child that is not a button.
    if (TButton* tab = CastToButton(parent != nullptr ? parent->FindChild("highlighted_button", -1) : nullptr)) {
        tab->SetToggleState(true);
        tab->MoveBehind(this);
    }
}

void HistoryWindow::LoadHistory()
{
    // Cleared first, so without a document the list stays empty.
    rootItems.clear();
    CTolvaDoc* doc = Document();
    if (doc == nullptr)
        return;
    std::list<CLessonRecord*> lessons;
    doc->CopyHistoryLessons(lessons);
    const int mode = doc->GetProfile().GetMode();
    // The index counts the lessons of both modes: it is the entry's place in
    // the document's list, which the replay reads.
    int32_t index = 0;
    // Example: with lessons of modes [A, B, A] and the profile in mode A, the entries get indices
    // 0 and 2.
    for (const CLessonRecord* lesson : lessons) {
        if (lesson != nullptr && lesson->GetMode() == mode) {
            const TSharedString title = lesson->GetTitle();
            // The past lesson's title is passed as both of the first two arguments.
            std::shared_ptr<Content> content = Content::Create(title, title, {}, mode);
            content->historyIndex = index;
            rootItems.push_back(std::move(content));
        }
        ++index;
    }
}

void HistoryWindow::ResetSelection()
{
    SetText(Label("txt_detail"), TSharedString());
    ContentWindow::ResetSelection();
}

void HistoryWindow::OnItemSelected(const std::shared_ptr<ContentItem>& item)
{
    // 1. The description is the learner's own text in a custom lesson:
    // escaped, it shows as it was written.
    TSharedString description;
    CTolvaDoc* doc = Document();
    if (item != nullptr && item->IsKindOf(Content::GetClassId()) && doc != nullptr) {
        CLessonRecord pastLesson;
        // historyIndex is the entry's place in the document's whole history list, not its place in
        // this chooser.
        doc->GetHistoryLesson(static_cast<const Content&>(*item).historyIndex, pastLesson);
        const TSharedString text = DescriptionForLearner(pastLesson.GetTitle(), pastLesson.GetDescription(),
                                                         LearnerIsSpanish());
        // The view carries the text's explicit length, so the escape reads exactly Length() bytes.
        description = EscapeMarkup(std::string_view(text.CStr(), static_cast<size_t>(text.Length())));
    }
    SetText(Label("txt_lesson_description"), description);
    // 2.
    selectedItem = item;
    // 3.
    if (RKeyboardWindow* panel = FindAs<RKeyboardWindow>("keyboard_window"))
        panel->EnableStart();
}

void HistoryWindow::OnItemActivated(const std::shared_ptr<ContentItem>& item)
{
    if (item != nullptr && item->IsKindOf(Content::GetClassId()))
        LaunchEntry(std::static_pointer_cast<Content>(item));
}

void HistoryWindow::LaunchEntry(const std::shared_ptr<Content>& content)
{
    CAppState* app = CAppState::GetExisting();
    TWindowManager* manager = GetWindowManager();
    if (content == nullptr || app == nullptr || manager == nullptr)
        return;
    // 1. and 2. What the new lesson screen reads as it opens.
    const TSharedString previousWhereFrom = app->GetWhereFrom();
    const int32_t previousIndex = GetHistoryLessonIndex();
    app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromHistory]);
    SetHistoryLessonIndex(content->historyIndex);
    // 3.
    LessonWindow* before = LessonWindow::GetCurrent();
    manager->DoWindowLuaString(this, kLessonScreen);
    // 4. Only a lesson screen that this call made is launched: a script that
    // is missing or failed leaves none, or the one still open below.
    LessonWindow* window = LessonWindow::GetCurrent();
    if (window == nullptr || window == before) {
        LogPrintf("HistoryWindow: the lesson screen did not open; the past lesson %d is not replayed",
                  content->historyIndex);
        app->SetWhereFrom(previousWhereFrom);
        SetHistoryLessonIndex(previousIndex);
        return;
    }
    // Runs only after the where-from and index are set, because the new screen reads them as it
    // opens.
    window->LaunchHistoryLesson();
}
