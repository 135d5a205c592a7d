// TModalWindow: one layer of the modal stack (a screen, a dialog, a pop-up).
// While it is on top it takes all input. It owns a clock and a task list for
// the timed work of its windows, remembers which of its windows has the
// keyboard focus, turns Enter into a press of its default button, closes
// itself on a close message, and keeps the set of descendants that cover it
// completely.
#pragma once

#include <memory>
#include <set>

#include "framework/clock.h"
#include "framework/task.h"
#include "ui/window.h"

// What Enter and Esc need of a button: whether it is its layer's default
// button (Enter) or its cancel button (Esc) and a click. The button window
// implements it.
class TDefaultButtonInterface {
public:
    virtual ~TDefaultButtonInterface() = default;
    virtual bool IsDefaultButton() const = 0;
    virtual bool IsCancelButton() const { return false; }
    // Clicks the button as Enter does; false when the click took the button
    // out of the window tree (its command closed the layer).
    virtual bool ClickAsDefault() = 0;
};

class TModalWindow : public TWindow {
public:
    TModalWindow();
    ~TModalWindow() override;

    static TClassId GetClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    // Starts (or resumes) the layer's clock.
    bool OnAttach() override;
    // Fits the layer to its children, then places it.
    void PostInit(const TStyleLookup& style) override;
    // A close message closes the layer it names (this one or one below).
    bool OnMessage(TMessage& message) override;
    // Enter: clicks the default button or sends a default-action message.
    bool OnChar(uint8_t character) override;
    // Hands the focus on to the layer's focus child.
    void OnFocus(TWindow* previous) override;

    // The layer's timed tasks; the list owns them.
    void AddTask(TTask* task);
    void ClearTasks();
    void UpdateTasks(int mode);
    TTaskList& GetTaskList() { return *m_tasks; }

    // The window that gets the focus while this layer has it. When the layer
    // is the focus window now, the focus moves at once.
    void SetFocusWindow(TWindow* window);
    TWindow* GetFocusWindow() const { return m_focusChild; }

    // Adds or removes a covering descendant; the layer's kWindowFullCover
    // follows whether any is left.
    void UpdateCover(TWindow* window, bool covers);
    bool IsCoveredBy(TWindow* window) const { return m_covers.count(window) != 0; }
    int GetCoverCount() const { return static_cast<int>(m_covers.size()); }

    TClock& GetClock() { return m_clock; }

private:
    std::unique_ptr<TTaskList> m_tasks;
    TWindow* m_focusChild = nullptr;  // not owned
    std::set<TWindow*> m_covers;      // not owned
    TClock m_clock;
};
