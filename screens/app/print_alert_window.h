// BPrintAlertWindow: closes the print alert on its own. Placed in an alert
// script's layer (the one shown after a certificate's pages are sent), it
// queues the Lua text that pops the modal window "PrintAlert" 3000 ms after
// it was set up, once. Scripts create it with the window type
// "BPrintAlertWindow"; it draws nothing and its style's "fit" is ignored.
#pragma once

#include <memory>

#include "ui/window.h"

class BPrintAlertWindow : public TWindow {
public:
    // How long the alert stays (ms).
    static constexpr int32_t kAlertTime = 3000;
    // What the tick queues for the main script.
    static constexpr const char* kCloseText = "DebugOut( 'Removing Print Alert Screen...' );PopModal( 'PrintAlert' );";

    BPrintAlertWindow();
    ~BPrintAlertWindow() override;

    // The creator of the type "BPrintAlertWindow" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Starts the one tick, kAlertTime from now.
    void PostInit(const TStyleLookup& style) override;
    // Queues kCloseText; the task ends.
    bool OnTimer() override;
};
