// The SDL display system under SDL's dummy video driver: the desktop mode, a
// windowed and a full-screen target of the frame's size, presenting into the
// window's own surface, the pointer mapped back through the frame's placement,
// and the pointer image (the dummy driver has no colour cursors: the system's
// arrow stands in and the call says so).
#include "platform/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/window.h"

namespace {

TEST(SdlDisplayTest, TargetsPresentAndThePointerUnderTheDummyDriver)
{
    std::string error;
    std::unique_ptr<platform::Window> window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<platform::DisplaySystem> system = platform::CreateSdlDisplaySystem(*window);

    const platform::DesktopMode desktop = system->ReadDesktopMode();
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(desktop.height, 0);
    EXPECT_EQ(desktop.colourCount, -1);
    EXPECT_TRUE(system->DrawsPointer());
    EXPECT_FALSE(system->GetIdentity().driver.empty());

    ASSERT_EQ(system->CreateTarget(false, 320, 240, 32, false), platform::DisplayResult::Ok);
    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    system->ShowWindow(false);
    platform::Surface frame(320, 240);
    frame.Fill(0xFF336699u);
    EXPECT_EQ(system->Present(frame, true), platform::DisplayResult::Ok);

    ASSERT_EQ(system->CreateTarget(true, 320, 240, 32, false), platform::DisplayResult::Ok);
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(system->Present(frame, false), platform::DisplayResult::Ok);

    platform::Surface pointer(8, 8);
    pointer.Fill(0xFFFFFFFFu);
    system->SetPointerImage(&pointer, 20, -3);  // hot spot outside: kept inside the picture
    EXPECT_TRUE(system->SetPointerImage(nullptr, 0, 0));

    system->DestroyTarget();
    EXPECT_EQ(system->Present(frame, false), platform::DisplayResult::Failed);
    EXPECT_EQ(system->CreateTarget(false, 0, 240, 32, false), platform::DisplayResult::Failed);
}

TEST(SdlDisplayTest, FramesGoIntoTheWindowSurfaceAndThePointerMapsBack)
{
    std::string error;
    std::unique_ptr<platform::Window> window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
    ASSERT_TRUE(window) << error;
    std::unique_ptr<platform::DisplaySystem> system = platform::CreateSdlDisplaySystem(*window);
    ASSERT_EQ(system->CreateTarget(false, 320, 240, 32, false), platform::DisplayResult::Ok);
    EXPECT_NE(system->GetIdentity().description.find("presented by the window surface"), std::string::npos)
        << system->GetIdentity().description;
    system->ShowWindow(false);

    platform::Surface frame(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            frame.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x << 16 | y << 8 | (x ^ y)));
    ASSERT_EQ(system->Present(frame, false), platform::DisplayResult::Ok);
    SDL_Surface* surface = SDL_GetWindowSurface(window->NativeWindow());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 320);
    ASSERT_EQ(surface->h, 240);
    for (int y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < 320; ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * 4, 4);
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            ASSERT_EQ(static_cast<uint32_t>(r << 16 | g << 8 | b), frame.Pixel(x, y) & 0xFFFFFFu) << x << "," << y;
        }
    }

    // The window grows to twice the frame's size and then to wider than the
    // frame's shape: the pointer maps back through the placement the frame
    // was shown with.
    struct Case {
        int windowWidth;
        int windowHeight;
        int x;
        int y;
        int frameX;
        int frameY;
    };
    for (const Case& c : {Case{640, 480, 101, 201, 50, 100}, Case{640, 480, 639, 479, 319, 239},
                          Case{800, 480, 80, 0, 0, 0}, Case{800, 480, 40, 10, -20, 5}}) {
        SDL_SetWindowSize(window->NativeWindow(), c.windowWidth, c.windowHeight);
        ASSERT_EQ(system->Present(frame, false), platform::DisplayResult::Ok);
        SDL_WarpMouseInWindow(window->NativeWindow(), c.x, c.y);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(system->GetPointerPosition(x, y));
        EXPECT_EQ(x, c.frameX) << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, c.frameY) << c.windowWidth << "x" << c.windowHeight << " at " << c.x << "," << c.y;
    }
}

// The window appears with its first frame, never empty before it; until then
// it counts as shown. A program that goes idle before any frame shows it then.
TEST(SdlDisplayTest, TheWindowShowsWithItsFirstFrame)
{
    for (const bool frameFirst : {true, false}) {
        SCOPED_TRACE(frameFirst ? "a frame comes" : "idle before any frame");
        std::string error;
        std::unique_ptr<platform::Window> window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
        ASSERT_TRUE(window) << error;
        std::unique_ptr<platform::DisplaySystem> system = platform::CreateSdlDisplaySystem(*window);
        auto shown = [&] { return (SDL_GetWindowFlags(window->NativeWindow()) & SDL_WINDOW_SHOWN) != 0; };
        ASSERT_EQ(system->CreateTarget(false, 320, 240, 32, false), platform::DisplayResult::Ok);
        system->ShowWindow(false);
        EXPECT_FALSE(shown());
        EXPECT_TRUE(window->IsForeground());
        if (frameFirst) {
            platform::Surface frame(320, 240);
            frame.Fill(0xFF336699u);
            ASSERT_EQ(system->Present(frame, false), platform::DisplayResult::Ok);
        } else {
            window->WaitMessage(0);
        }
        EXPECT_TRUE(shown());

        // Once a frame was presented, showing is immediate.
        SDL_HideWindow(window->NativeWindow());
        platform::Surface frame(320, 240);
        ASSERT_EQ(system->Present(frame, false), platform::DisplayResult::Ok);
        system->ShowWindow(false);
        EXPECT_TRUE(shown());
    }
}

}  // namespace
