// PracticeWindow ("PracticeWindow", scripts/practicewindow.lua): the chooser
// of free practice texts. It reads the practice content file
// ("resources/practice.xml", or "resources/practicenumbers.xml" for a
// ten-key learner) into a tree of categories and texts, lets the learner
// browse it (ContentWindow), shows the word count of the text selected in
// "txt_detail", and starts a practice lesson on the chosen text in a new
// lesson screen over itself. "btn_import" opens the file browser for a text
// or .docx file of the learner's own, which is practised the same way.
//
// Windows it uses besides those of ContentWindow, each skipped when missing
// or of another kind: "txt_area_label" (the header), "txt_detail" (TText)
// and "keyboard_window" (the keyboard panel, whose start button it enables
// while something is selected).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "screens/lesson/content_window.h"

class Content;
class RKeyboardWindow;
class TText;

class PracticeWindow : public ContentWindow {
public:
    static constexpr const char* kPracticeFile = "resources/practice.xml";
    static constexpr const char* kTenKeyPracticeFile = "resources/practicenumbers.xml";
    static constexpr const char* kLessonScreen = "DoModal(\"scripts/lessonwindow.lua\");";

    PracticeWindow();
    ~PracticeWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The header, the practice file of the learner's typing mode, the top
    // level.
    void PostInit(const TStyleLookup& style) override;
    // "btn_import" opens the file browser; the rest is ContentWindow's.
    bool OnMessage(TMessage& message) override;

    void ResetSelection() override;
    void OnItemSelected(const std::shared_ptr<ContentItem>& item) override;
    void OnItemActivated(const std::shared_ptr<ContentItem>& item) override;

    // Fills filePrefix and rootItems from a practice content file.
    void LoadContent(const TSharedString& file);
    // Starts a practice lesson on a text of the tree.
    void StartPractice(const std::shared_ptr<Content>& content);
    // The file browser's completion: a practice lesson on the chosen file.
    static void OnImportChosen(TWindow* caller, int32_t argument);
    // The keyboard panel's start button, enabled while an item is selected
    // (the lesson screen asks for it when it closes).
    void EnableStartIfSelected();

    // What "txt_detail" shows for a text of `wordCount` words.
    static TSharedString WordCountDetail(int32_t wordCount);

    // Put in front of each text's file name.
    TSharedString filePrefix;

private:
    // Opens the lesson screen over this window and launches practice on
    // `file` under `title`; nothing starts when no new lesson screen came.
    void LaunchPracticeOn(const TSharedString& file, const TSharedString& title);
    RKeyboardWindow* KeyboardPanel();
    TText* Detail();
};

// The number as text in the language of the string table: its groups of
// three digits through the table's "localizer_number_*_format" patterns
// (1,234 in English, 1.234 in Spanish). A pattern the table gets wrong gives
// the plain number, logged.
TSharedString FormatLocalizedNumber(int32_t n);
