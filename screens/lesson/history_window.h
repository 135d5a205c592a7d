// HistoryWindow ("HistoryWindow", scripts/historywindow.lua): the chooser of
// the lessons the learner has taken. It lists the past lessons of the
// learner's typing mode, oldest first, shows the description of the one
// selected and replays the one chosen in a new lesson screen over itself,
// under the past lesson's own title. The list is read once, when the
// chooser opens.
//
// Windows it uses besides those of ContentWindow: "txt_detail" and
// "txt_lesson_description" (TText; the screen must have them: one missing
// or of another kind is told to the log once and skipped), "txt_area_label"
// (TText, the header) and "keyboard_window" (the keyboard panel, whose start
// button a selection enables), each skipped when missing; and, under the
// chooser's parent, "highlighted_button" (the screen's tab of this chooser),
// switched on and drawn just behind the chooser.
#pragma once

#include <memory>

#include "screens/lesson/content_window.h"

class Content;
class TText;

class HistoryWindow : public ContentWindow {
public:
    static constexpr const char* kLessonScreen = "DoModal(\"scripts/lessonwindow.lua\");";

    HistoryWindow();
    ~HistoryWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The header, the past lessons of the learner's typing mode, the tab.
    void PostInit(const TStyleLookup& style) override;

    void ResetSelection() override;
    void OnItemSelected(const std::shared_ptr<ContentItem>& item) override;
    void OnItemActivated(const std::shared_ptr<ContentItem>& item) override;

    // Fills rootItems: one entry per past lesson of the learner's typing
    // mode, its index that of the whole list of past lessons.
    void LoadHistory();
    // Replays the past lesson of the entry in a new lesson screen; nothing
    // changes when no new lesson screen came.
    void LaunchEntry(const std::shared_ptr<Content>& content);

private:
    // The label of that name when it is a TText; null otherwise.
    TText* Label(const char* name);
};
