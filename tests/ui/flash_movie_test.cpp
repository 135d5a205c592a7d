// The movie window on a system without a movie player: every start fails and
// leaves the framework cursor, the window manager's flags and the last frame
// as they were; a movie that never ran wipes nothing when it goes; the script
// functions hold no movie and the close request finds none to cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "render/renderer.h"
#include "tests/framework/platform_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/text_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/flash_movie.h"
#include "ui/screen.h"
#include "ui/window_renderer.h"
#include "ui/window_script.h"

namespace {

using script_test::Global;
using script_test::LogLines;
using script_test::RunLua;

std::vector<uint32_t> Pixels(const platform::Surface& surface)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(surface.Width()) * surface.Height());
    for (int y = 0; y < surface.Height(); ++y)
        std::copy_n(surface.Pixels() + static_cast<size_t>(y) * surface.Pitch(), surface.Width(),
                    pixels.begin() + static_cast<ptrdiff_t>(y) * surface.Width());
    return pixels;
}

class FlashMovieTest : public ::testing::Test {
protected:
    FlashMovieTest()
    {
        ui.manager->SetRenderer(GetProgramRenderer());
        ui.manager->SetScript(host);
        ui.root->SetBackground(TColorF(0.2f, 0.4f, 0.6f, 1.0f));
        ui.manager->SetDrawingSuspended(false);
        ui.host->time += 1000;
        ui.manager->DrawFrame();
        // A wipe from now on would show in the picture too.
        ui.root->SetBackground(TColorF(1.0f, 0.0f, 0.0f, 1.0f));
        frames = Presenter().FrameCount();
        picture = Pixels(Presenter().LastFrame());
        EXPECT_EQ(frames, 1u);
        EXPECT_EQ(picture.size(), 1024u * 768u);
        display()->cursorShown.clear();
    }

    platform::HeadlessPresenter& Presenter() { return screen.headless->GetPresenter(); }
    platform_test::RecordingDisplay* display() { return platformUnderTest.standIns.display; }
    TPlatform& Platform() { return *platformUnderTest.platform; }
    std::string Lua(const std::string& code) { return RunLua(host->GetState(), code); }

    // The screen, the cursor and the manager's flags are as the fixture left
    // them (the cursor as `cursorShown`).
    void ExpectUntouched(bool cursorShown)
    {
        EXPECT_EQ(Presenter().FrameCount(), frames);
        EXPECT_TRUE(Pixels(Presenter().LastFrame()) == picture);
        EXPECT_EQ(Platform().IsCursorShown(), cursorShown);
        EXPECT_EQ(platformUnderTest.window.systemArrows, 0);
        EXPECT_TRUE(platformUnderTest.window.pointerVisible);
        EXPECT_FALSE(ui.manager->IsDrawingSuspended());
        EXPECT_FALSE(ui.manager->IsMouseBlocked());
    }

    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platformUnderTest{env, "", platform_test::Parts{false, false, false, true, false}};
    text_test::Screen screen{1024, 768};
    LogLines log;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    uint32_t frames = 0;
    std::vector<uint32_t> picture;
};

TEST_F(FlashMovieTest, EveryStartFailsAndLeavesEverythingAsItWas)
{
    for (bool cursorShown : {true, false}) {
        Platform().ShowCursor(cursorShown);
        for (int flags = 0; flags < 8; ++flags) {
            const bool loop = (flags & 1) != 0;
            const bool setTexts = (flags & 2) != 0;
            const bool allowInput = (flags & 4) != 0;
            SCOPED_TRACE("cursor " + std::to_string(cursorShown) + ", loop " + std::to_string(loop) + ", texts " +
                         std::to_string(setTexts) + ", input " + std::to_string(allowInput));
            log.Clear();
            {
                TFlashMovie movie("movies/intro.swf");
                EXPECT_FALSE(movie.Start(loop, setTexts, allowInput));
                EXPECT_TRUE(log.Has("TFlashMovie::Start: cannot play movies/intro.swf"));
                EXPECT_FALSE(movie.IsPlaying());
                ExpectUntouched(cursorShown);
            }
            // Its destructor stops it: still nothing changes.
            ExpectUntouched(cursorShown);
        }
    }
}

TEST_F(FlashMovieTest, WithoutAControlEveryCallFails)
{
    TFlashMovie movie("intro.swf");
    EXPECT_FALSE(movie.Start(false, true, true));
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.GetFlashVersion(), 0);

    TSharedString result("kept");
    EXPECT_FALSE(movie.CallMethod("Play"));
    EXPECT_FALSE(movie.CallMethod("GetVariable", "textvarnames", nullptr, &result));
    EXPECT_FALSE(movie.CallMethod("SetVariable", "title", "\xc3\xb1", &result));
    EXPECT_EQ(result, TSharedString("kept"));

    EXPECT_FALSE(movie.SetProperty("Movie", "intro.swf"));
    EXPECT_FALSE(movie.SetProperty("Movie", TSharedString("intro.swf")));
    EXPECT_FALSE(movie.SetProperty("Loop", true));
    EXPECT_FALSE(movie.SetProperty("Quality", int32_t{2}));
    bool flag = true;
    int32_t number = 7;
    EXPECT_FALSE(movie.GetProperty("Playing", flag));
    EXPECT_FALSE(movie.GetProperty("FrameNum", number));
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 7);

    // Stopping a movie that never ran, once or twice, changes nothing.
    movie.Stop();
    movie.Stop();
    ExpectUntouched(true);
}

TEST_F(FlashMovieTest, AMovieThatNeverRanLeavesTheCursorToOthers)
{
    // Made while the cursor shows; meanwhile something else hides it (a
    // portal wait). The movie going away must not bring it back.
    auto movie = std::make_unique<TFlashMovie>("intro.swf");
    Platform().ShowCursor(false);
    display()->cursorShown.clear();
    movie.reset();
    EXPECT_FALSE(Platform().IsCursorShown());
    EXPECT_TRUE(display()->cursorShown.empty());
    ExpectUntouched(false);
}

TEST_F(FlashMovieTest, ScriptsHoldNoMovie)
{
    for (const char* call : {"StartMovie('intro.swf', false, false)", "StartMovie('intro.swf', false, true)",
                             "StartMovie('intro.swf', true, false)", "StartMovie('intro.swf', true, true)"}) {
        SCOPED_TRACE(call);
        log.Clear();
        EXPECT_EQ(Lua(std::string("return ") + call), "false");
        EXPECT_TRUE(log.Has("TFlashMovie::Start: cannot play intro.swf"));
        EXPECT_EQ(host->GetMovie(), nullptr);
        EXPECT_EQ(Lua("return IsMoviePlaying()"), "false");
        ExpectUntouched(true);
    }
    // An empty name is no movie at all.
    log.Clear();
    EXPECT_EQ(Lua("return StartMovie('', true, true)"), "false");
    EXPECT_FALSE(log.Has("TFlashMovie"));
    EXPECT_EQ(Lua("StopMovie() StopMovie()"), "");
    ExpectUntouched(true);
}

TEST_F(FlashMovieTest, ACloseRequestFindsNoMovieToCancel)
{
    EXPECT_EQ(Lua("resumed = false"), "");
    ASSERT_TRUE(host->DoLuaString("return function() HandleGetMessage() resumed = true end"));
    ASSERT_TRUE(host->IsYielded());
    EXPECT_EQ(Lua("return StartMovie('intro.swf', false, false)"), "false");
    host->CancelMovie();
    EXPECT_EQ(Global(host->GetState(), "resumed"), "false");
    EXPECT_TRUE(host->IsYielded());
    ExpectUntouched(true);
}

}  // namespace
