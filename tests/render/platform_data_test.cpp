// The display back end: the decision chain of the display set-up as a table
// over capability records (forced modes, the fall-back to the other mode, the
// fatal paths with their message boxes), the switch between full screen and a
// window, frames through the headless presenter, recovery after a lost
// device, the reaction to exhausted video memory with "common:display.xml",
// and the one-time texel test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/portal.h"
#include "framework/settings.h"
#include "tests/render/display_test_support.h"

namespace {

using display_test::DisplayRig;
using platform::DisplayCapabilities;
using platform::DisplayResult;
using platform::MessageBoxKind;

// Only the desktop mode is set. Cases pass 256 or 16 colours to reach the palette paths; the
// default reaches neither.
DisplayCapabilities Desktop(int width, int height, int colours = -1)
{
    DisplayCapabilities capabilities;
    capabilities.desktop = platform::DesktopMode{width, height, colours};
    return capabilities;
}

// Keeps the full-screen flag of each target in the order tried, so {true, false} means full screen
// first, then a window.
std::vector<bool> Attempts(const platform::HeadlessDisplaySystem& system)
{
    std::vector<bool> modes;
    for (const auto& attempt : system.attempts)
        modes.push_back(attempt.fullScreen);
    return modes;
}

// Collects the texts only, in order. Captions are checked on their own in the table loop.
std::vector<std::string> BoxTexts(const platform::HeadlessDisplaySystem& system)
{
    std::vector<std::string> texts;
    for (const auto& box : system.boxes)
        texts.push_back(box.text);
    return texts;
}

// ---- The set-up's decisions --------------------------------------------------

struct SetupCase {
    const char* name;
    DisplayCapabilities capabilities;
    // Changes the situation before the set-up. An empty function is skipped and leaves the
    // situation as the rig built it.
    std::function<void(TDisplaySituation&)> adjust;
    bool askFullScreen;
    // What follows.
    std::vector<bool> attempts;  // full screen or not, per target asked of the display system
    // Says whether a device exists afterwards. fullScreen and bitsPerPixel are compared only when
    // it does.
    bool ready;
    bool fullScreen;
    int bitsPerPixel;  // of the target made
    // Each of these lines must appear in the log; other lines may appear too.
    std::vector<std::string> logs;
    // Compared exactly and in order, unlike the log lines.
    std::vector<std::string> boxes;
    // Exit codes the display system recorded. Every exiting case here records -1.
    std::vector<int> exits;
    bool fatal = false;
    bool quitPosted = false;
    // The text of the settings file the rig starts with; empty in most cases.
    std::string displayXml = std::string();
};

// The flags name the modes that fail, the opposite of the capability flags they set. Failing(d,
// true, false) makes windows fail and full screen work.
DisplayCapabilities Failing(DisplayCapabilities capabilities, bool window, bool fullScreen)
{
    capabilities.windowCreates = !window;
    capabilities.fullScreenCreates = !fullScreen;
    return capabilities;
}

TEST(PlatformDataSetupTest, DecisionChain)
{
    const auto none = std::function<void(TDisplaySituation&)>();
    // The window fails for lack of video memory and full screen works. The set-up falls back to
    // full screen and shows the fall-back-memory box.
    DisplayCapabilities outOfMemory = Failing(Desktop(1280, 1024), true, false);
    outOfMemory.windowOutOfVideoMemory = true;
    // When the program is not in the foreground, a failed window gets no fall-back. The set-up
    // only logs the display as broken.
    DisplayCapabilities background = Failing(Desktop(1280, 1024), true, false);
    background.foreground = false;
    // Embedded under an external parent. There a palette or small desktop exits instead of forcing
    // full screen, and a failed window gets no fall-back.
    const auto parent = [](TDisplaySituation& s) {
        s.embedded = true;
        s.externalParent = true;
    };

    // An 800 x 600 desktop, and one exactly 1024 x 768, both force full screen with the SMALL log.
    // 256 colours force it with PALLETTED, and 16 colours end the program. In a portal page the
    // low-memory setting exits with the out-of-memory box.
    const std::vector<SetupCase> cases = {
        {"a window that fits", Desktop(1280, 1024), none, false, {false}, true, false, 32, {}, {}, {}},
        {"a window on a small desktop", Desktop(800, 600), none, false, {true}, true, true, 32,
         {"SetDisplay Forcing Fullscreen (SMALL)"}, {}, {}},
        {"a window as large as the desktop", Desktop(1024, 768), none, false, {true}, true, true, 32,
         {"SetDisplay Forcing Fullscreen (SMALL)"}, {}, {}},
        {"a window on a 256-colour desktop", Desktop(1280, 1024, 256), none, false, {true}, true, true, 32,
         {"SetDisplay Forcing Fullscreen (PALLETTED)"}, {}, {}},
        {"full screen asked", Desktop(1280, 1024), none, true, {true}, true, true, 32, {}, {}, {}},
        {"the low-memory setting", Desktop(1280, 1024), none, false, {true}, true, true, 16,
         {"Low memory video card setting enabled!", "SetDisplay Forcing Fullscreen (MEMORY)"}, {}, {},
         false, false, "<Settings LowMemoryVideo=\"1\"/>"},
        {"the low-memory setting inside a portal page", Desktop(1280, 1024),
         [](TDisplaySituation& s) { s.portalPage = true; }, false, {}, false, false, 0, {},
         {TPlatformData::kOutOfMemoryText}, {-1}, false, false, "<Settings LowMemoryVideo=\"1\"/>"},
        {"a window without the video memory", outOfMemory, none, false, {false, true}, true, true, 32, {},
         {TPlatformData::kFallbackMemoryText}, {}},
        {"full screen fails, the window works", Failing(Desktop(1280, 1024), false, true), none, true,
         {true, false}, true, false, 32, {}, {TPlatformData::kFullScreenFailedText}, {}},
        {"a window fails, full screen works", Failing(Desktop(1280, 1024), true, false), none, false,
         {false, true}, true, true, 32, {}, {TPlatformData::kWindowFailedText}, {}},
        {"both modes fail", Failing(Desktop(1280, 1024), true, true), none, true, {true, false}, false, false, 0,
         {"ERROR FALLBACK FAILED"}, {TPlatformData::kFallbackFailedText, TPlatformData::kFullScreenFailedText},
         {}, true, true},
        {"a 16-colour desktop", Desktop(1280, 1024, 16), none, true, {}, false, true, 0, {},
         {TPlatformData::kTooFewColoursText}, {-1}, true},
        {"a window on a 16-colour desktop", Desktop(1280, 1024, 16), none, false, {}, false, true, 0,
         {"SetDisplay Forcing Fullscreen (PALLETTED)"}, {TPlatformData::kTooFewColoursText}, {-1}, true},
        {"the Zylom portal runs a window", Desktop(1280, 1024), [](TDisplaySituation& s) { s.zylom = true; }, true,
         {false}, true, false, 32, {}, {}, {}},
        {"the Zylom portal shows no boxes", Failing(Desktop(1280, 1024), true, false),
         [](TDisplaySituation& s) { s.zylom = true; }, true, {false}, false, false, 0, {}, {}, {}},
        {"the program is not active", Desktop(1280, 1024), [](TDisplaySituation& s) { s.active = false; }, false,
         {}, false, false, 0, {}, {}, {}},
        {"a failure in the background", background, none, false, {false}, false, false, 0,
         {"SetDisplay marking DirectX Broken: ACTIVE, BACKGROUND"}, {}, {}},
        {"the parent window is gone", Desktop(1280, 1024),
         [](TDisplaySituation& s) {
             // With the parent gone, the set-up logs, exits with -1 and tries no target.
             s.embedded = s.externalParent = true;
             s.externalParentAlive = false;
         },
         false, {}, false, false, 0, {"Error: mExternalWindowParent is lost, exiting!"}, {}, {-1}},
        {"inside a parent on a 256-colour desktop", Desktop(1280, 1024, 256), parent, false, {}, false, false, 0,
         {}, {TPlatformData::kPalettisedText}, {-1}},
        {"inside a parent on a small desktop", Desktop(800, 600), parent, false, {}, false, false, 0, {},
         {TPlatformData::kResolutionText}, {-1}},
        {"the main window is suspended", Desktop(1280, 1024), [](TDisplaySituation& s) { s.suspended = true; },
         false, {}, false, false, 0, {}, {}, {}},
        {"a scaled frame larger than the desktop", Desktop(1280, 1024),
         [](TDisplaySituation& s) {
             // 1024 x 768 scaled by 1.5 is 1536 x 1152. That is larger than the 1280 x 1024
             // desktop, so the window is forced to full screen as on a small desktop.
             s.embedded = true;
             s.displayScale = 1.5f;
         },
         false, {true}, true, true, 32, {"SetDisplay Forcing Fullscreen (SMALL)"}, {}, {}},
        {"a window in a portal page on a small desktop", Desktop(800, 600),
         [](TDisplaySituation& s) { s.portalPage = true; }, false, {true}, true, true, 32, {},
         {TPlatformData::kFallbackSmallText}, {}},
        {"a window inside a parent fails", Failing(Desktop(1280, 1024), true, false), parent, false, {false}, false,
         false, 0, {}, {}, {}},
    };

    // Each case gets a fresh rig, so no decision depends on an earlier case's display.
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig(c.capabilities, true, c.displayXml);
        if (c.adjust)
            rig.Adjust(c.adjust);
        // Every case asks for 1024 x 768; only the full-screen wish changes.
        rig.SetDisplay(1024, 768, c.askFullScreen);

        EXPECT_EQ(Attempts(*rig.system), c.attempts);
        EXPECT_EQ(rig.data->IsDeviceReady(), c.ready);
        if (c.ready) {
            EXPECT_EQ(rig.data->IsFullScreen(), c.fullScreen);
            // 32 bits, except 16 under the low-memory setting.
            EXPECT_EQ(rig.system->target.bitsPerPixel, c.bitsPerPixel);
            EXPECT_EQ(rig.system->target.width, 1024);
            EXPECT_EQ(rig.system->target.height, 768);
        }
        for (const std::string& line : c.logs)
            EXPECT_TRUE(rig.Logged(line)) << "missing log line: " << line;
        EXPECT_EQ(BoxTexts(*rig.system), c.boxes);
        // Every box in this table has the caption Error.
        for (const auto& box : rig.system->boxes)
            EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(rig.system->exits, c.exits);
        EXPECT_EQ(rig.data->IsFatal(), c.fatal);
        // Only the case where both modes fail posts a quit to the window.
        EXPECT_EQ(rig.window.quitPosted, c.quitPosted);
        if (c.ready) {
            // A ready device never stays in the fall-back state, whichever mode it ended in.
            EXPECT_FALSE(rig.data->IsInFallback());
        }
    }
}

// Decisions that depend on what an earlier set-up left behind: the first
// request runs, the machine or the program's state changes, then the second
// request (as the recovery asks it: forced, no boxes suppressed) decides.
TEST(PlatformDataSetupTest, DecisionsAfterAnEarlierSetUp)
{
    struct Case {
        const char* name;
        DisplayCapabilities capabilities;
        bool firstFullScreen;
        // Runs between the two requests to change the machine or the program's state.
        std::function<void(DisplayRig&)> between;
        bool fullScreen;  // of the second request
        std::vector<bool> attempts;  // targets tried by the second request
        bool ready;                  // afterwards (a stand-in exit leaves the display as it was)
        std::vector<std::string> logs;
        std::vector<std::string> boxes;
        std::vector<int> exits;
        // Pauses the display system recorded during the second request. When full screen fails
        // after working once, the set-up pauses 150, then stops with no box and no exit.
        std::vector<uint32_t> sleeps;
    };
    // The first window request runs out of video memory and falls back to full screen. The
    // shortage is remembered: a later window request is forced to full screen at once, and inside
    // a parent it exits with the window-out-of-memory box.
    DisplayCapabilities windowShort = Failing(Desktop(1280, 1024), true, false);
    windowShort.windowOutOfVideoMemory = true;
    const auto parent = [](TDisplaySituation& s) {
        s.embedded = true;
        s.externalParent = true;
    };
    const std::vector<Case> cases = {
        {"a window after the video memory ran short", windowShort, false, [](DisplayRig&) {}, false, {true}, true,
         {"SetDisplay Forcing Fullscreen (MEMORY)"}, {}, {}, {}},
        {"inside a parent after the video memory ran short", windowShort, false,
         [&](DisplayRig& rig) { rig.Adjust(parent); }, false, {}, true, {},
         {TPlatformData::kWindowOutOfMemoryText}, {-1}, {}},
        {"inside a parent, just after the device was lost", Desktop(1280, 1024), false,
         [&](DisplayRig& rig) {
             // 999 units after the loss, a set-up inside a parent does nothing. The next case
             // waits 1000 and tries a window again.
             rig.Adjust(parent);
             rig.data->SetDeviceLost();
             rig.now += 999;
         },
         false, {}, false, {}, {}, {}, {}},
        {"inside a parent, a second after the device was lost", Desktop(1280, 1024), false,
         [&](DisplayRig& rig) {
             rig.Adjust(parent);
             rig.data->SetDeviceLost();
             rig.now += 1000;
         },
         false, {false}, true, {}, {}, {}, {}},
        {"full screen worked before and fails now", Desktop(1280, 1024), true,
         [](DisplayRig& rig) { rig.system->capabilities.fullScreenCreates = false; }, true, {true}, false, {}, {},
         {}, {150}},
        {"a failure while the program is not active", Desktop(1280, 1024), false,
         [](DisplayRig& rig) {
             // Windows now fail and the program is inactive. The failure is logged as INACTIVE,
             // FOREGROUND, and no full-screen fall-back follows.
             rig.system->capabilities.windowCreates = false;
             rig.Adjust([](TDisplaySituation& s) { s.active = false; });
         },
         false, {false}, false, {"SetDisplay marking DirectX Broken: INACTIVE, FOREGROUND"}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig(c.capabilities);
        // The first request must give a working display for the second to start from.
        rig.SetDisplay(1024, 768, c.firstFullScreen);
        ASSERT_TRUE(rig.data->IsDeviceReady());
        // Boxes and sleeps are cleared so they show the second request alone. Attempts are counted
        // from an index instead.
        rig.system->boxes.clear();
        rig.system->sleeps.clear();
        c.between(rig);
        const size_t before = rig.system->attempts.size();
        rig.data->SetDisplay(1024, 768, c.fullScreen, true, false, false);

        std::vector<bool> attempts;
        for (size_t i = before; i < rig.system->attempts.size(); ++i)
            attempts.push_back(rig.system->attempts[i].fullScreen);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(rig.data->IsDeviceReady(), c.ready);
        for (const std::string& line : c.logs)
            EXPECT_TRUE(rig.Logged(line)) << "missing log line: " << line;
        EXPECT_EQ(BoxTexts(*rig.system), c.boxes);
        EXPECT_EQ(rig.system->exits, c.exits);
        EXPECT_EQ(rig.system->sleeps, c.sleeps);
        // None of these cases ends in the fatal state, even those that exit or end with no device.
        EXPECT_FALSE(rig.data->IsFatal());
    }
}

// Builds the platform the way the program does. The back end it registers serves the renderer
// until shutdown removes it.
TEST(PlatformDataSetupTest, TheProgramsFactoryMakesTheDisplayAndShutDownRemovesIt)
{
    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    TPlatformSetup setup;
    setup.skipSingleInstance = true;
    setup.programFile = env.ProgramFile();
    setup.factories = platform_test::RecordingFactories(log, standIns, platform_test::Parts{});
    // Replaces only the display factory among the recording factories, so the display back end is
    // the real one.
    setup.factories.display = CreatePlatformDisplay;
    // Each window the platform asks for is a FakeWindow over the shared window state.
    setup.createWindow = [&window](const platform::WindowSettings&) {
        return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
    };
    auto platformObject = std::make_unique<TPlatform>(CreatePlatformImpl(std::move(setup)));
    ASSERT_TRUE(platformObject->CreateMainWindow());
    platformObject->CreateDisplay();
    // Not an SDL window: the frames stay in memory.
    ASSERT_NE(GetPlatformData(), nullptr);
    EXPECT_EQ(TRenderer::GetInstance()->GetBackEnd(), GetPlatformData());
    EXPECT_TRUE(platformObject->SetDisplay(1024, 768, false));
    EXPECT_TRUE(platformObject->IsDisplayUsable());
    platformObject->Shutdown();
    // Shutdown clears the global back end.
    EXPECT_EQ(GetPlatformData(), nullptr);
}

TEST(PlatformDataSetupTest, TheZylomPortalModeTakesEveryRequestAsAWindow)
{
    DisplayRig rig(Desktop(1280, 1024));
    // A free call, yet it shows in the rig's situation. ResetPortalState clears it again, as the
    // last check confirms.
    InstallZylomHandler();
    EXPECT_TRUE(rig.data->GetSituation().zylom);
    rig.SetDisplay(1024, 768, true);
    // The full-screen request is tried only as a window.
    EXPECT_EQ(Attempts(*rig.system), std::vector<bool>{false});
    ResetPortalState();
    EXPECT_FALSE(rig.data->GetSituation().zylom);
}

TEST(PlatformDataSetupTest, BoxKindsAndOwners)
{
    // The box of the failed fall-back is a stop sign owned by the main window;
    // the others have no owner.
    DisplayRig both(Failing(Desktop(1280, 1024), true, true));
    both.SetDisplay(1024, 768, true);
    // Both failures give two boxes: the failed fall-back first, then the full-screen failure.
    ASSERT_EQ(both.system->boxes.size(), 2u);
    EXPECT_EQ(both.system->boxes[0].kind, MessageBoxKind::Error);
    EXPECT_TRUE(both.system->boxes[0].owned);
    EXPECT_EQ(both.system->boxes[1].kind, MessageBoxKind::Plain);
    EXPECT_FALSE(both.system->boxes[1].owned);

    // After the fatal failure the next set-up ends the program.
    both.data->SetDisplay(1024, 768, false, true, false, false);
    EXPECT_EQ(both.system->exits, std::vector<int>{-1});
}

TEST(PlatformDataSetupTest, TheSameModeAgainDoesNothingUnlessForced)
{
    DisplayRig rig;
    rig.SetDisplay(1024, 768, false);
    ASSERT_EQ(rig.system->attempts.size(), 1u);
    // Same size and mode, not forced: success without a new target.
    EXPECT_TRUE(rig.data->SetDisplay(1024, 768, false, false, false, false));
    EXPECT_EQ(rig.system->attempts.size(), 1u);
    // Forcing makes a second target even for an unchanged mode.
    EXPECT_TRUE(rig.data->SetDisplay(1024, 768, false, true, false, false));
    EXPECT_EQ(rig.system->attempts.size(), 2u);
    // Another size is a new set-up.
    EXPECT_TRUE(rig.data->SetDisplay(800, 600, false, false, false, false));
    EXPECT_EQ(rig.system->target.width, 800);
    EXPECT_EQ(rig.data->GetDisplayWidth(), 800);
}

TEST(PlatformDataSetupTest, ASetUpResetsAssetsAndTellsThePlatform)
{
    DisplayRig rig;
    rig.SetDisplay(1024, 768, false);
    EXPECT_EQ(rig.window.shown, false);  // the display system shows the window, not the fake
    EXPECT_EQ(rig.system->windowShows, 1);
    // The pump reports the display reset.
    TEvent event;
    // The first event after a set-up reports the display reset.
    rig.platformObject->GetEvent(event);
    EXPECT_EQ(event.kind, kEventDisplayReset);
    EXPECT_GT(rig.standIns.windowManager->invalidations, 0);
    // The state the renderer starts from is the display.
    const TRenderDeviceState& state = rig.data->GetState();
    EXPECT_EQ(state.displayRect.right, 1024);
    EXPECT_EQ(state.displayRect.bottom, 768);
    // The renderer's clip starts as the whole display.
    EXPECT_EQ(rig.renderer->GetClipRect().right, 1024);
    // The first set-up gives the program the built-in cursor.
    EXPECT_FALSE(rig.data->GetContext().GetPointerImage().IsEmpty());
    EXPECT_EQ(rig.data->GetContext().GetHotSpotX(), 2);
}

TEST(PlatformDataSetupTest, DeviceCapabilitiesReachTheRenderer)
{
    DisplayCapabilities capabilities = Desktop(1280, 1024);
    // Both flags reach the renderer and the back end as the display system gave them.
    capabilities.caps.squareTexturesOnly = true;
    capabilities.caps.separateTextureMemories = true;
    DisplayRig rig(capabilities);
    rig.SetDisplay(1024, 768, false);
    EXPECT_TRUE(rig.renderer->IsSquareTexturesOnly());
    EXPECT_TRUE(rig.data->HasSeparateTextureMemories());

    // A device without 1024 x 1024 textures is no device.
    DisplayCapabilities small = Desktop(1280, 1024);
    // Textures 512 wide fall short of the 1024 x 1024 the context demands, so it logs and no
    // device is made.
    small.caps.maxTextureWidth = 512;
    DisplayRig refused(small);
    refused.SetDisplay(1024, 768, false);
    EXPECT_TRUE(refused.Logged("TDXContext::Create - context does not support 1024x1024 textures! Failing!"));
    EXPECT_FALSE(refused.data->IsDeviceReady());
}

TEST(PlatformDataSetupTest, TheDeviceIsDescribedInTheLog)
{
    DisplayRig rig;
    rig.SetDisplay(1024, 768, true);
    EXPECT_TRUE(rig.Logged("Created screen at 32 bpp."));
    // The identifier block is one log entry with line breaks in it. The description contains empty
    // capability sections.
    EXPECT_TRUE(rig.Logged("Device identifier:  \n  Driver: 'headless'\n  Description: 'frames kept in memory'\n"));
    EXPECT_TRUE(rig.Logged("  GUID:      0:0:0:0\n"));
    const std::string description = rig.data->GetContext().GetDescription().CStr();
    EXPECT_NE(description.find("DDCAPS: \nD3DDESC: \n"), std::string::npos);
}

// ---- Full screen and window --------------------------------------------------

TEST(PlatformDataModeTest, SetFullScreenAndAltEnterSwitchModes)
{
    DisplayRig rig;
    rig.SetDisplay(1024, 768, false);
    ASSERT_FALSE(rig.platformObject->IsFullScreen());

    // Makes a new full-screen target and records that the display was full screen.
    EXPECT_TRUE(rig.platformObject->SetFullScreen(true));
    EXPECT_TRUE(rig.platformObject->IsFullScreen());
    EXPECT_TRUE(rig.system->target.fullScreen);
    EXPECT_TRUE(rig.data->WasFullScreen());

    // Alt+Enter through the event pump: back to a window.
    platform::OsMessage message = platform_test::Message(platform::MessageKind::SysKeyDown, 0x0D);
    message.alt = true;
    rig.window.queue.push_back(message);
    TEvent event;
    // Other events may come first, so the pump is called up to ten times until the mode change
    // arrives.
    for (int i = 0; i < 10 && event.kind != kEventDisplayModeChanged; ++i)
        rig.platformObject->GetEvent(event);
    EXPECT_EQ(event.kind, kEventDisplayModeChanged);
    // Data 0 comes with the windowed target the toggle made.
    EXPECT_EQ(event.data, 0);
    EXPECT_FALSE(rig.system->target.fullScreen);
    EXPECT_EQ(rig.system->target.width, 1024);
    EXPECT_TRUE(rig.data->IsDeviceReady());
}

TEST(PlatformDataModeTest, AWindowThatTheMachineDoesNotAllowIsRefused)
{
    // Forced full screen on a desktop no larger than the display: no window.
    DisplayRig small(Desktop(1024, 768));
    small.SetDisplay(1024, 768, false);
    ASSERT_TRUE(small.data->IsFullScreen());
    const size_t attempts = small.system->attempts.size();
    // Refused outright: no target is tried and full screen stays.
    EXPECT_FALSE(small.platformObject->SetFullScreen(false));
    EXPECT_TRUE(small.data->IsFullScreen());
    EXPECT_EQ(small.system->attempts.size(), attempts);

    // The low-memory mode keeps full screen too.
    DisplayRig lowMemory(Desktop(1280, 1024), true, "<Settings LowMemoryVideo=\"1\"/>");
    lowMemory.SetDisplay(1024, 768, true);
    // Under the low-memory setting, ResetDisplay to a window fails the same way.
    EXPECT_FALSE(lowMemory.data->ResetDisplay(false));
    EXPECT_TRUE(lowMemory.data->IsFullScreen());
}

// ---- Frames ------------------------------------------------------------------

TEST(PlatformDataFrameTest, FramesAreDrawnAndPresented)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    const uint32_t before = rig.FramesShown();
    // The rectangle spans (10, 20) to (30, 40), so (15, 25) is green. (5, 25) lies outside and has
    // zero colour bits.
    ASSERT_TRUE(rig.Frame([&] { display_test::DrawRect(rig.renderer, 10, 20, 30, 40, 0xFF00FF00u); }));
    EXPECT_EQ(rig.FramesShown(), before + 1);
    const platform::Surface& frame = rig.LastFrame();
    ASSERT_EQ(frame.Width(), 320);
    EXPECT_EQ(frame.Pixel(15, 25), 0xFF00FF00u);
    EXPECT_EQ(frame.Pixel(5, 25) & 0x00FFFFFFu, 0u);
    // After the frame the scene is closed and the counter since the last restore has moved.
    EXPECT_FALSE(rig.data->IsInScene());
    EXPECT_GE(rig.data->GetFramesSinceRestore(), 1u);
}

TEST(PlatformDataFrameTest, APendingFlipSkipsTheFrame)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    const uint32_t frames = rig.data->GetFramesSinceRestore();
    // A still-drawing answer to the last flip makes BeginDraw refuse without counting a frame. The
    // queued answer is used once, so the next frame draws.
    rig.system->presentDoneResults.push_back(DisplayResult::StillDrawing);
    EXPECT_FALSE(rig.renderer->BeginDraw());
    EXPECT_EQ(rig.data->GetFramesSinceRestore(), frames);
    EXPECT_TRUE(rig.Frame());  // the next tick draws
}

TEST(PlatformDataFrameTest, SuppressedPresentingDrawsButShowsNothing)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    const uint32_t before = rig.FramesShown();
    // With drawing suspended the frame succeeds, but nothing is presented.
    rig.standIns.windowManager->drawingSuspended = true;
    EXPECT_TRUE(rig.Frame());
    EXPECT_EQ(rig.FramesShown(), before);
}

TEST(PlatformDataFrameTest, FailuresOfAFrameLoseOrRestoreTheDevice)
{
    {
        SCOPED_TRACE("closing the scene fails");
        DisplayRig rig;
        rig.SetDisplay(320, 240, false);
        // A failed scene end drops the frame and leaves the device not ready.
        rig.system->endSceneResults.push_back(DisplayResult::SceneEndFailed);
        const uint32_t before = rig.FramesShown();
        EXPECT_TRUE(rig.Frame());
        EXPECT_EQ(rig.FramesShown(), before);
        EXPECT_FALSE(rig.data->IsDeviceReady());
    }
    {
        SCOPED_TRACE("an unexpected present failure");
        DisplayRig rig;
        rig.SetDisplay(320, 240, false);
        // The set-up's calibrations drew frames of their own.
        rig.data->ResetFrameCount();
        rig.system->presentResults.push_back(DisplayResult::Failed);
        EXPECT_TRUE(rig.Frame());
        EXPECT_TRUE(rig.Logged("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene"));
        // Few frames since the set-up: the restore makes the display again.
        EXPECT_TRUE(rig.Logged("TPlatformData::Restore: Working count too small ("));
        // The restore's new set-up is the second target made.
        EXPECT_EQ(rig.system->attempts.size(), 2u);
        EXPECT_TRUE(rig.data->IsDeviceReady());
    }
    {
        SCOPED_TRACE("lost surfaces when the scene begins");
        DisplayRig rig;
        rig.SetDisplay(320, 240, false);
        // Three frames are enough for the later restore to keep the display and not make it anew.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(rig.Frame());
        rig.system->beginSceneResults.push_back(DisplayResult::SurfaceLost);
        EXPECT_TRUE(rig.Frame());
        EXPECT_TRUE(rig.Logged("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene"));
        EXPECT_EQ(rig.system->attempts.size(), 1u);  // surfaces restored, display kept
    }
}

// ---- Recovery ----------------------------------------------------------------

TEST(PlatformDataRestoreTest, ALostDeviceComesBackThroughTheEventPump)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    // Five frames, so the first restore works on the surfaces and makes no new target.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.Frame());
    rig.data->SetDeviceLost();
    // With the device lost, no frame begins.
    EXPECT_FALSE(rig.renderer->BeginDraw());
    const int invalidations = rig.standIns.windowManager->invalidations;

    TEvent event;
    // The pump restores the device along the way and still returns no event. The counter restarts
    // at zero and the window is invalidated for a repaint.
    rig.platformObject->GetEvent(event);
    EXPECT_EQ(event.kind, kEventNone);
    EXPECT_TRUE(rig.data->IsDeviceReady());
    EXPECT_EQ(rig.system->attempts.size(), 1u);  // restored, not re-created
    EXPECT_EQ(rig.data->GetFramesSinceRestore(), 0u);
    EXPECT_GT(rig.standIns.windowManager->invalidations, invalidations);

    // Lost again before three frames: the second restore makes the display anew.
    ASSERT_TRUE(rig.Frame());
    rig.data->SetDeviceLost();
    // Called directly this time. With one frame since the last restore, it makes a new target.
    rig.data->Restore();
    EXPECT_TRUE(rig.Logged("TPlatformData::Restore: Working count too small (1). Calling SetDisplay()"));
    EXPECT_EQ(rig.system->attempts.size(), 2u);
    EXPECT_TRUE(rig.data->IsDeviceReady());
}

TEST(PlatformDataRestoreTest, WhatTheDisplayReportsDecidesTheRecovery)
{
    struct Case {
        const char* name;
        // Queued answers for the cooperative check, the exclusive claim and the surface restore.
        // With all three empty, the restore keeps the display.
        std::vector<DisplayResult> checks;
        std::vector<DisplayResult> claims;
        std::vector<DisplayResult> restores;
        bool active;
        const char* log;  // null: none expected
        size_t attempts;  // targets made in all, the first set-up included
        bool ready;
    };
    // Six failed checks, another owner of the display, or an inactive program leave no device and
    // no new target. A wrong mode or surfaces that stay lost make the second target.
    const std::vector<Case> cases = {
        {"restored surfaces", {}, {}, {}, true, nullptr, 1, true},
        {"the mode changed", {DisplayResult::WrongMode}, {}, {}, true, nullptr, 2, true},
        {"exclusive mode lost, then claimed", {DisplayResult::NoExclusiveMode}, {DisplayResult::Ok}, {}, true,
         "Restore: Test Cooperative level failed. Calling SetDisplay", 2, true},
        {"another program owns the display", {DisplayResult::ExclusiveModeAlreadySet}, {}, {}, true, nullptr, 1,
         false},
        {"five failed passes", std::vector<DisplayResult>(6, DisplayResult::Failed), {}, {}, true, nullptr, 1,
         false},
        {"inactive while the display is taken", {DisplayResult::Failed}, {}, {}, false, nullptr, 1, false},
        {"surfaces in the wrong mode", {}, {}, {DisplayResult::WrongMode}, true,
         "Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.", 2, true},
        {"surfaces that do not come back", {}, {}, {DisplayResult::Failed}, true, "RestoreAllSurfaces failed!", 2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig;
        rig.SetDisplay(320, 240, false);
        // Four frames keep the working count high enough that a plain restore needs no new target.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(rig.Frame());
        rig.data->SetDeviceLost();
        rig.system->checkResults.assign(c.checks.begin(), c.checks.end());
        rig.system->claimResults.assign(c.claims.begin(), c.claims.end());
        rig.system->restoreResults.assign(c.restores.begin(), c.restores.end());
        if (!c.active)
            rig.Adjust([](TDisplaySituation& s) { s.active = false; });
        rig.data->Restore();
        if (c.log != nullptr) {
            EXPECT_TRUE(rig.Logged(c.log)) << c.log;
        }
        EXPECT_EQ(rig.system->attempts.size(), c.attempts);
        EXPECT_EQ(rig.data->IsDeviceReady(), c.ready);
    }
}

TEST(PlatformDataRestoreTest, BeforeTheFirstSetUpThereIsNothingToRestore)
{
    // Before any set-up the pump tries no target, shows no box and does not go fatal.
    DisplayRig rig;
    EXPECT_FALSE(rig.platformObject->IsDisplayUsable());
    TEvent event;
    for (int i = 0; i < 3; ++i)
        rig.platformObject->GetEvent(event);
    EXPECT_TRUE(rig.system->attempts.empty());
    EXPECT_TRUE(rig.system->boxes.empty());
    EXPECT_FALSE(rig.data->IsFatal());
}

TEST(PlatformDataRestoreTest, RestoringBringsBackTheAssetsAndRunsTheRestoreTasks)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    int runs = 0;
    // The task is handed over as a raw pointer and counts its runs in runs.
    rig.platformObject->AddRestoreTask(new platform_test::RecordingTask(rig.log, runs));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(rig.Frame());
    rig.data->SetDeviceLost();
    rig.data->Restore();
    EXPECT_EQ(runs, 1);

    // Without a device there is nothing to restore.
    rig.data->SetDeviceLost();
    // With the device lost, RestoreAssets only logs, and the count stays at one.
    rig.data->RestoreAssets();
    EXPECT_TRUE(rig.Logged("RestoreAssets: DX broken"));
    EXPECT_EQ(runs, 1);
}

// ---- Out of video memory -----------------------------------------------------

TEST(PlatformDataMemoryTest, RunningOutOfVideoMemoryReconfiguresOnceAndIsRemembered)
{
    // Keeps the written settings past the first rig, so the second rig can start from them.
    std::string saved;
    {
        DisplayRig rig;
        rig.SetDisplay(1024, 768, false);
        ASSERT_FALSE(rig.data->IsFullScreen());
        // Starting from a window, this sets low-memory mode, marks a reconfigure as pending, drops
        // the device and writes the flag to display.xml.
        rig.platformObject->HandleOutOfVideoMemory();
        EXPECT_TRUE(rig.Logged("OutOfVideoMemory triggered!"));
        EXPECT_TRUE(rig.data->IsLowMemoryVideo());
        EXPECT_TRUE(rig.data->IsReconfigurePending());
        EXPECT_FALSE(rig.data->IsDeviceReady());
        saved = file_test::ReadBytes(rig.CommonFile("display.xml"));
        EXPECT_NE(saved.find("<Settings"), std::string::npos);
        EXPECT_NE(saved.find("LowMemoryVideo=\"1\""), std::string::npos);

        // A second time changes nothing.
        rig.data->OnOutOfVideoMemory();
        EXPECT_EQ(rig.CountLogged("OutOfVideoMemory triggered!"), 1);

        // The next recovery makes a 16-bit full-screen display and says why.
        rig.data->Restore();
        // The device is gone, so the restore goes straight to a forced 16-bit full-screen set-up.
        // It shows one owned warning box, titled Reconfiguring, and clears the pending mark.
        EXPECT_TRUE(rig.Logged("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()"));
        EXPECT_TRUE(rig.Logged("SetDisplay Forcing Fullscreen (MEMORY)"));
        ASSERT_EQ(rig.system->boxes.size(), 1u);
        EXPECT_EQ(rig.system->boxes[0].caption, "Reconfiguring");
        EXPECT_EQ(rig.system->boxes[0].text, TPlatformData::kReconfiguringText);
        EXPECT_EQ(rig.system->boxes[0].kind, MessageBoxKind::Warning);
        EXPECT_TRUE(rig.system->boxes[0].owned);
        EXPECT_TRUE(rig.data->IsDeviceReady());
        EXPECT_TRUE(rig.system->target.fullScreen);
        EXPECT_EQ(rig.system->target.bitsPerPixel, 16);
        EXPECT_FALSE(rig.data->IsReconfigurePending());
    }
    // The next run starts in the low-memory mode.
    DisplayRig next(Desktop(1280, 1024), true, saved);
    EXPECT_TRUE(next.data->IsLowMemoryVideo());
    EXPECT_TRUE(next.Logged("Low memory video card setting enabled!"));
}

TEST(PlatformDataMemoryTest, OutOfVideoMemoryFromAFrameStepGoesToTheReaction)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    // An out-of-memory answer from the flip check does not stop the frame, and low-memory mode is
    // set by the time EndFrame returns.
    rig.system->presentDoneResults.push_back(DisplayResult::OutOfVideoMemory);
    EXPECT_TRUE(rig.renderer->BeginDraw());  // the frame goes on
    rig.renderer->EndFrame();
    EXPECT_TRUE(rig.data->IsLowMemoryVideo());

    // Without a device nothing happens.
    DisplayRig early;
    // Without a device the reaction does nothing and writes no file.
    early.data->OnOutOfVideoMemory();
    EXPECT_FALSE(early.data->IsLowMemoryVideo());
    EXPECT_FALSE(file_test::Exists(early.CommonFile("display.xml")));
}

TEST(PlatformDataMemoryTest, ASettingsFileWithoutTheFlagChangesNothing)
{
    // Only a Settings element with LowMemoryVideo set to 1 turns the mode on. A truncated file
    // leaves it off and does not block a set-up.
    DisplayRig zero(Desktop(1280, 1024), true, "<Settings LowMemoryVideo=\"0\"/>");
    EXPECT_FALSE(zero.data->IsLowMemoryVideo());
    DisplayRig other(Desktop(1280, 1024), true, "<Other LowMemoryVideo=\"1\"/>");
    EXPECT_FALSE(other.data->IsLowMemoryVideo());
    DisplayRig broken(Desktop(1280, 1024), true, "<Settings LowMemoryVideo=");
    broken.SetDisplay(1024, 768, false);
    EXPECT_TRUE(broken.data->IsDeviceReady());
}

// ---- Texel offset and settings -----------------------------------------------

TEST(PlatformDataTexelTest, TheTexelTestRunsOnceAndLeavesABlackScreen)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);  // the platform runs the test after the set-up
    EXPECT_TRUE(rig.data->IsTexelTestDone());
    // The first candidate maps the corners exactly on this device.
    EXPECT_FLOAT_EQ(rig.data->GetState().texelOffset, -0.5f);
    const platform::Surface& back = *rig.data->GetBackBuffer();
    // Samples every seventh pixel to check that the test's drawing leaves the back buffer black.
    for (int y = 0; y < back.Height(); y += 7)
        for (int x = 0; x < back.Width(); x += 7)
            ASSERT_EQ(back.Pixel(x, y), 0xFF000000u) << x << ", " << y;

    // With the test done, calibrating again keeps whatever offset was set.
    rig.data->GetState().texelOffset = 0.25f;
    rig.data->CalibrateTexelOffset();
    EXPECT_FLOAT_EQ(rig.data->GetState().texelOffset, 0.25f);
}

TEST(PlatformDataSettingsTest, VSyncReachesTheDisplay)
{
    DisplayRig rig;
    rig.SetDisplay(320, 240, false);
    // The global setting reaches the context at once. Each frame records whether it waited for the
    // vertical blank, so back() is the latest frame.
    SetGlobal("vsync", "1");
    EXPECT_TRUE(rig.data->GetContext().GetWaitForVerticalBlank());
    ASSERT_TRUE(rig.Frame());
    EXPECT_TRUE(rig.system->verticalBlankWaits.back());
    SetGlobal("vsync", "0");
    ASSERT_TRUE(rig.Frame());
    EXPECT_FALSE(rig.system->verticalBlankWaits.back());
}

}  // namespace
