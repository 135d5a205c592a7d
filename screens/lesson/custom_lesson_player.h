// CustomLessonPlayer ("CustomLessonPlayer"): the chooser of the lessons made
// in the lesson designer and of the speed tests, on eight rows. Its screen
// script creates it, calls SetLessonFilter("standard" or "speed") and
// LoadLessons(); the list is the custom lesson catalogue
// (tutor/custom_lessons.h) for that kind and the learner's typing mode.
// Selecting a lesson shows a description read from its lesson file;
// activating it closes the chooser's screen and starts the lesson on a new
// lesson screen, which opens the chooser's screen again when the learner
// leaves it. "btn_cld" opens the lesson designer, "btn_tolvaspeed" starts
// the built-in speed test.
//
// Windows it uses besides those of ContentWindow, each skipped when missing
// or of another kind: "highlighted_button" (a TButton anywhere below the
// chooser's parent: the screen's tab of this list, shown pressed and drawn
// just behind the chooser), "txt_area_label" (TText, the header),
// "txt_detail" (TText, the description) and "keyboard_window" (the keyboard
// panel, whose start button it enables while a lesson is selected).
//
// Functions for the scripts: SetLessonFilter(kind), LoadLessons() and
// ReloadLessons(). Each chooser binds them anew; once it is gone they do
// nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "screens/lesson/content_window.h"

class CLessonRecord;
class Content;
class RKeyboardWindow;
class TText;

class CustomLessonPlayer : public ContentWindow {
public:
    static constexpr uint32_t kRowCount = 8;
    static constexpr const char* kLessonScreen = "DoModal(\"scripts/lessonwindow.lua\");";
    // The designer, and the list read again when it closes: it may have
    // deleted lessons, or made new ones.
    static constexpr const char* kDesignerScreen = "DoModal(\"scripts/diywindow.lua\"); ReloadLessons();";

    CustomLessonPlayer();
    ~CustomLessonPlayer() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Presses the screen's tab and puts it just behind the chooser, then
    // ContentWindow's.
    void PostInit(const TStyleLookup& style) override;
    // "btn_cld" and "btn_tolvaspeed", then ContentWindow's, whose result it
    // returns.
    bool OnMessage(TMessage& message) override;

    void ResetSelection() override;
    void OnItemSelected(const std::shared_ptr<ContentItem>& item) override;
    void OnItemActivated(const std::shared_ptr<ContentItem>& item) override;

    // --- The scripts' functions ---
    // "standard" lists the custom lessons, "speed" the speed tests, each
    // with its header; another word keeps the kind listed so far and shows
    // no header. The learner's typing mode picks the lessons of that mode.
    void SetLessonFilter(const TSharedString& kind);
    // Appends the catalogue's lessons that pass the filter to the list (a
    // second call lists them twice) and shows the list from the top.
    void LoadLessons();
    // The list anew from the catalogue, nothing selected.
    void ReloadLessons();
    // The catalogue's filter bits (tutor/custom_lessons.h).
    int GetLessonFilter() const { return m_lessonFilter; }

    // --- Starting ---
    // Closes the chooser's screen and starts the lesson of the content's
    // file on a new lesson screen. A file that cannot be read (gone, named
    // out of the folder, too large, not a lesson) is refused with a message
    // and the chooser stays as it is. True when the lesson started.
    bool LaunchCustomLesson(const std::shared_ptr<Content>& content);
    // The same with the built-in speed test.
    void LaunchSpeedTest();

    // --- The description ---
    // Two lines from the string table's patterns: what kind of lesson it is
    // (transcription, dictation or where it is typed), then its text, length,
    // time, speed goal and errors allowed. A pattern the table gets wrong
    // leaves its line empty; the log says why.
    static TSharedString DescribeLesson(const CLessonRecord& record, const TSharedString& contentName);
    // The label of where a lesson of this type is typed.
    static const char* LocationLabel(int32_t lessonType);
    // The label naming what a lesson's text is made of; null for the
    // sources that name nothing.
    static const char* ContentLabel(int32_t source);
    // The text of ContentLabel; empty when it is null.
    static TSharedString ContentName(int32_t source);

    // The disk path of a lesson file of the catalogue ("user:custom/" and
    // the file name); empty when there is no such file or the name leaves
    // the folder.
    static TSharedString LessonFilePath(const TSharedString& fileName);

private:
    // Closes the chooser's screen, opens the lesson screen and starts the
    // lesson read from the file `fileName` on it as the learner's current
    // lesson (a speed test as one); nothing starts when no new lesson
    // screen came.
    void StartOnNewScreen(const CLessonRecord& record, const TSharedString& fileName);
    RKeyboardWindow* KeyboardPanel();
    TText* Detail();

    int m_lessonFilter = 1;
    TLifetime m_lifetime;
};
