/*
 * Defers a report's print until its alert has been drawn. Request puts a Poker on the platform's
 * task list. Each of the Poker's ticks reaches OnTimer through the window, and OnTimer steps the
 * state until the third tick prints. The two file-local helpers go through the window manager and
 * do nothing when there is none.
 */
#include "screens/app/deferred_print.h"

#include <exception>

#include "framework/log.h"
#include "framework/platform.h"
#include "screens/app/window_printing.h"
#include "ui/window.h"
#include "ui/window_manager.h"

namespace {

void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

void PopPrintAlert()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->DoPopModal(TDeferredPrint::kAlertName);
}

TDeferredPrint::Poker::Poker(std::weak_ptr<TWindow> window) : m_window(std::move(window))
{
}

bool TDeferredPrint::Poker::OnTick()
{
    // Locking the weak handle again on every tick means a window destroyed between ticks is
    // noticed here instead of being called.
    const std::shared_ptr<TWindow> window = m_window.lock();
    if (!window) {
        LogPrintf("Printing: the report closed before it was printed");
        PopPrintAlert();
        return false;
    }
    return window->OnTimer();
}

TDeferredPrint::TDeferredPrint(TWindow* window) : m_window(window)
{
}

bool TDeferredPrint::Request()
{
    if (m_state != kIdle)
        return false;
    TPlatform* platform = TPlatform::Get();
    if (!platform || !m_window)
        return false;
    // The state changes only after the task is queued, so each false return above leaves the state
    // at kIdle and a later Request can still succeed.
    auto poker = std::make_unique<Poker>(m_lifetime.Track(m_window));
    poker->Start(kTickInterval, true, true, false);
    platform->AddTask(poker.release());  // the task list owns it
    m_state = kRequested;
    return true;
}

bool TDeferredPrint::OnTimer(const std::function<void()>& print)
{
    switch (m_state) {
    case kRequested:
        m_state = kWaiting;
        InvalidateScreen();
        return true;
    case kWaiting:
        m_state = kPrinting;
        InvalidateScreen();
        return true;
    case kPrinting:
        break;
    // A tick that finds kIdle only repaints and keeps the task running.
    default:
        InvalidateScreen();
        return true;
    }
    SetBusyCursor(true);
    try {
        // An empty function prints nothing, but the cursor, alert and state steps below still run.
        if (print)
            print();
    } catch (const std::exception& error) {
        LogPrintf("Printing failed: %s", error.what());
    } catch (...) {
        LogPrintf("Printing failed");
    }
    SetBusyCursor(false);
    PopPrintAlert();
    m_state = kIdle;
    // False ends the Poker's task, since OnTick passes the window's OnTimer result straight back.
    return false;
}
