/*
 * Dismisses the print alert on its own after a delay. PostInit arms a repeating animation timer of
 * kAlertTime ms. Its first OnTimer queues kCloseText for the main script rather than closing
 * anything directly.
 */
#include "screens/app/print_alert_window.h"

#include "screens/app/command_queue.h"

BPrintAlertWindow::BPrintAlertWindow() = default;

BPrintAlertWindow::~BPrintAlertWindow() = default;

std::unique_ptr<TWindow> BPrintAlertWindow::Create()
{
    return std::make_unique<BPrintAlertWindow>();
}

TClassId BPrintAlertWindow::GetClassId()
{
    // The address of Create differs for each class, so it serves as the class identity that
    // IsKindOf compares before asking TWindow.
    return reinterpret_cast<TClassId>(&BPrintAlertWindow::Create);
}

const char* BPrintAlertWindow::GetClassName() const
{
    return "BPrintAlertWindow";
}

bool BPrintAlertWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void BPrintAlertWindow::PostInit(const TStyleLookup&)
{
    // Repeating, but the first tick ends the task.
    StartAnim(kAlertTime, true, true, false);
}

bool BPrintAlertWindow::OnTimer()
{
    QueueLuaCommand(kCloseText);
    return false;
}
