// The program's entry point: names the application, then hands over to the
// framework with the application's main function.
#include "framework/event.h"
#include "framework/framework_main.h"
#include "framework/platform.h"
#include "framework/settings.h"

namespace {

// The application's main function: the window, then the event loop until the
// program is to end.
int ApplicationMainFunction(TPlatform* platform, const char* commandLine)
{
    (void)commandLine;
    platform->SetWindowTitle("Tolva");
    platform->SetDisplay(1024, 768, false);

    TEvent event;
    for (;;) {
        platform->GetEvent(event);
        if (event.kind == kEventQuit)
            break;
        if (event.kind == kEventClose) {
            // Closing asks the user first once screens and dialogs exist;
            // without a window manager or a screen, it ends the program.
            break;
        }
        if (TWindowManagerBase* manager = platform->GetWindowManager())
            manager->HandleEvent(event);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SetGlobal("gamename", "Tolva");
    SetGlobal("publisher", "Helmstrand");
    SetGlobal("QarveldUnicode", "1");

    TVersionInfo version;
    version.productName = TOLVA_PRODUCT_NAME;
    version.versionText = TOLVA_VERSION_TEXT;
    version.internalName = TOLVA_INTERNAL_NAME;
    return FrameworkMain(argc, argv, ApplicationMainFunction, version);
}
