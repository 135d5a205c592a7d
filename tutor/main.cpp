// The program's entry point: names the application, then hands over to the
// framework with the application's main function.
#include <string>

#include "framework/event.h"
#include "framework/framework_main.h"
#include "framework/platform.h"
#include "framework/settings.h"
#include "platform/text_encoding.h"
#include "render/animated_texture.h"
#include "render/model.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/sound/sound_manager.h"
#include "render/texture.h"
#include "ui/animation_script_host.h"
#include "ui/window_manager.h"
#include "ui/window_script.h"

namespace {

// Frames are drawn no sooner than this after the previous one.
constexpr uint32_t kFrameInterval = 12;  // ms

// The application's main function: the window, then the event loop until the
// program is to end.
int ApplicationMainFunction(TPlatform* platform, const char* commandLine)
{
    (void)commandLine;
    if (TAssetManager* assets = platform->GetAssetManager()) {
        TTexture::RegisterLoaders(*assets);
        TAnimatedTexture::RegisterLoaders(*assets);
        TModel::RegisterLoader(*assets);
    }
    // Animated sprites run their animations in script hosts of the bridge.
    InstallAnimationScripts();
    platform->SetWindowTitle("Tolva");
    platform->SetDisplay(1024, 768, false);

    // Until a window manager draws the screens, the loop shows the display's
    // own frame whenever the window needs one.
    bool frameWanted = true;
    uint32_t lastFrame = platform->GetTimer() - kFrameInterval;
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
        if (TWindowManagerBase* manager = platform->GetWindowManager()) {
            manager->HandleEvent(event);
            continue;
        }
        if (event.kind == kEventPaint || event.kind == kEventDisplayReset ||
            event.kind == kEventDisplayModeChanged || event.kind == kEventActivate)
            frameWanted = true;
        if (event.kind == kEventTick && frameWanted && platform->GetTimer() - lastFrame >= kFrameInterval) {
            lastFrame = platform->GetTimer();
            TRenderer* renderer = TRenderer::GetInstance();
            if (renderer->BeginDraw()) {
                renderer->EndFrame();
                frameWanted = false;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SetGlobal("gamename", "Tolva");
    SetGlobal("publisher", "Helmstrand");
    SetGlobal("QarveldUnicode", "1");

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
    return FrameworkMain(std::move(setup), ApplicationMainFunction);
}
