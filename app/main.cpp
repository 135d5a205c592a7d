// The program's entry point: names the application, then hands over to the
// framework with the tutor's application main function. The exit code is the
// framework's: 0 after a normal run (and when another instance was running),
// 1 when no main window could be made.
//
// The entry point is the program's own, above the tutor library: it is where
// the screens, built above the tutor, are plugged into it (tutor/ui_hooks.h).
#include <memory>
#include <string>

#include "framework/framework_main.h"
#include "framework/platform.h"
#include "platform/text_encoding.h"
#include "render/platform_display.h"
#include "render/sound/sound_manager.h"
#include "screens/app/screen_hooks.h"
#include "tutor/startup.h"
#include "ui/window_manager.h"
#include "ui/window_script.h"

int main(int argc, char** argv)
{
    PreInitFramework();

    TPlatformSetup setup;
    setup.osCommandLine = JoinCommandLine(argc, argv);
    const std::string commandLine = platform::Utf8ToCp1252(setup.osCommandLine);
    setup.commandLine = TSharedString(commandLine.data(), static_cast<int>(commandLine.size()));
    setup.version.productName = TOLVA_PRODUCT_NAME;
    setup.version.versionText = TOLVA_VERSION_TEXT;
    setup.version.internalName = TOLVA_INTERNAL_NAME;
    // The window manager with its script host, the sound manager and the
    // display back end (and with it the renderer) plug into the platform.
    setup.factories.windowManager = CreateWindowManager;
    setup.factories.windowScript = [](TPlatform&) { return std::make_shared<TWindowScript>(); };
    setup.factories.soundManager = [] { return std::make_unique<TSoundManager>(); };
    setup.factories.display = CreatePlatformDisplay;
    // The screens: their window types and what the core asks of them.
    SetUiHooks(std::make_shared<CScreenHooks>());
    return FrameworkMain(std::move(setup), TutorApplicationMain);
}
