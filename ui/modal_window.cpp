#include "ui/modal_window.h"

#include "ui/window_manager.h"

namespace {

// Finds the layer's default (or cancel) button: the last visible one in a
// depth-first walk in child-list order (a find ends the walk of its own
// level only).
class FindDefault : public TWindowSpider {
public:
    explicit FindDefault(bool cancel = false) : m_cancel(cancel) { }
    bool Visit(TWindow* window) override
    {
        auto* button = dynamic_cast<TDefaultButtonInterface*>(window);
        if (button && (m_cancel ? button->IsCancelButton() : button->IsDefaultButton()) &&
            window->IsVisibleOnScreen()) {
            found = button;
            return false;
        }
        window->ForEachChild(*this, false);
        return true;
    }

    TDefaultButtonInterface* found = nullptr;

private:
    bool m_cancel;
};

}  // namespace

TModalWindow::TModalWindow() : m_tasks(std::make_unique<TTaskList>())
{
    SetFlagBits(kWindowModalRoot | kWindowTakesFocus, true);
}

TModalWindow::~TModalWindow()
{
    if (TWindowManager* manager = GetWindowManager()) {
        manager->ForgetLayer(this);
        // The scripts learn that the layer is gone.
        manager->PostMessage(std::make_unique<TMessage>(kModalClosed, GetIdText(), nullptr));
    }
    // The tasks go first: the animation tasks of the windows inside let go of
    // their windows while those still exist.
    m_tasks.reset();
}

TClassId TModalWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&TModalWindow::GetClassId);
}

const char* TModalWindow::GetClassName() const
{
    return "TModalWindow";
}

bool TModalWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

bool TModalWindow::OnAttach()
{
    m_clock.Start();
    return true;
}

void TModalWindow::PostInit(const TStyleLookup& style)
{
    FitToChildren();
    TWindow::PostInit(style);
}

bool TModalWindow::OnMessage(TMessage& message)
{
    if (message.GetType() != kCloseWindow)
        return false;
    if (TWindowManager* manager = GetWindowManager())
        manager->DoPopModal(message.GetName());
    return true;
}

bool TModalWindow::OnChar(uint8_t character)
{
    // Esc presses the layer's cancel button, when it has one.
    if (character == 27) {
        FindDefault spider(true);
        ForEachChild(spider, false);
        if (!spider.found)
            return false;
        spider.found->ClickAsDefault();
        return true;
    }
    if (character != 13)
        return false;
    TWindowManager* manager = GetWindowManager();
    auto message = std::make_unique<TMessage>(kDefaultAction, TSharedString(), nullptr);
    TWindow* focusAtEnter = manager ? manager->GetFocusWindow() : nullptr;

    FindDefault spider;
    ForEachChild(spider, false);
    if (spider.found && !spider.found->ClickAsDefault())
        return true;  // the button's command closed the layer: nothing more to do

    TWindow* receiver = focusAtEnter ? focusAtEnter : this;
    receiver->HandleMessage(std::move(message));
    return true;
}

void TModalWindow::OnFocus(TWindow*)
{
    if (!m_focusChild || m_focusChild == this)
        return;
    if (TWindowManager* manager = GetWindowManager())
        manager->SetFocusWindow(m_focusChild);
}

void TModalWindow::AddTask(TTask* task)
{
    m_tasks->Add(task);
}

void TModalWindow::ClearTasks()
{
    m_tasks->Clear();
}

void TModalWindow::UpdateTasks(int mode)
{
    m_tasks->Update(mode);
}

void TModalWindow::SetFocusWindow(TWindow* window)
{
    m_focusChild = window;
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->GetFocusWindow() == this && window != this)
        manager->SetFocusWindow(window);
}

void TModalWindow::UpdateCover(TWindow* window, bool covers)
{
    const bool changed = covers ? m_covers.insert(window).second : m_covers.erase(window) != 0;
    if (changed)
        NoteTreeChange();
    if (!m_covers.empty())
        SetFlags(GetFlags() | kWindowFullCover);
    else
        SetFlags(GetFlags() & ~kWindowFullCover);
}
