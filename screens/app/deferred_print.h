// TDeferredPrint: how a report window prints without printing inside a Lua
// call. The window's Lua print function (PrintSummaryReport, PrintGraphReport,
// PrintKeyReport) calls Request; the report container then opens the print
// alert ("PrintAlert"). A Poker on the platform's task list (the platform
// clock runs on while modal layers pause theirs) ticks every 100 ms and calls
// the window's OnTimer, which hands the tick to OnTimer here:
//   state 1 (requested) -> 2 -> 3, the screen invalidated on each tick, so the
//   alert is drawn; on the third tick the pages are printed with the busy
//   pointer on, the pointer is put back, "PrintAlert" is popped, the state is
//   0 again and the task ends.
// A request while one is pending is ignored. The Poker holds the window
// weakly (through the lifetime of this member): a window gone before the
// third tick prints nothing, and the alert is popped all the same. Whatever
// the print does (no printer, no page, a Lua error, an exception), the
// pointer is put back, the alert popped and the state 0.
//
// A report window keeps one as a member, constructed with the window, answers
// OnTimer with OnTimer(its print function), and names the task class as its
// own: using Poker = TDeferredPrint::Poker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/lifetime.h"
#include "framework/task.h"

class TWindow;

class TDeferredPrint {
public:
    enum State : int { kIdle = 0, kRequested = 1, kWaiting = 2, kPrinting = 3 };
    // The ticks' interval (ms).
    static constexpr int32_t kTickInterval = 100;
    // The modal window popped when the print is over.
    static constexpr const char* kAlertName = "PrintAlert";

    // The task of a pending print: each tick is the window's OnTimer.
    class Poker : public TAnimTask {
    public:
        explicit Poker(std::weak_ptr<TWindow> window);
        // The window's OnTimer; a window gone pops the alert and ends the task.
        bool OnTick() override;

    private:
        std::weak_ptr<TWindow> m_window;
    };

    explicit TDeferredPrint(TWindow* window);
    TDeferredPrint(const TDeferredPrint&) = delete;
    TDeferredPrint& operator=(const TDeferredPrint&) = delete;

    // The print request: state 1 and a Poker on the platform's task list.
    // False (nothing changes) while a print is pending or without a platform.
    bool Request();
    // One tick of the Poker; runs `print` on the third. True keeps the task.
    bool OnTimer(const std::function<void()>& print);
    int GetState() const { return m_state; }

private:
    TWindow* m_window;
    int m_state = kIdle;
    TLifetime m_lifetime;
};

// Pops the print alert's modal window, when it is open.
void PopPrintAlert();
