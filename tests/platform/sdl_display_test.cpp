// The SDL display system under SDL's dummy video driver: the desktop mode, a
// windowed and a full-screen target of the frame's size, presenting, and the
// pointer image (the dummy driver has no colour cursors: the system's arrow
// stands in and the call says so).
#include "platform/sdl_display.h"

#include <gtest/gtest.h>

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

}  // namespace
