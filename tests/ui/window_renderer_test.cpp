// Frames of the window system through the program's renderer, on a headless
// display: the root screen clears the screen to its background.
#include <gtest/gtest.h>

#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "tests/ui/ui_test_support.h"

namespace {

TEST(ProgramRenderer, AnEmptyRootScreenClearsTheFrameToItsBackground)
{
    auto backEnd = std::make_unique<THeadlessBackEnd>(64, 48);
    THeadlessBackEnd* headless = backEnd.get();
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetBackEnd(std::move(backEnd));
    renderer->PushClipRect(TRect(0, 0, 64, 48));

    {
        auto host = std::make_unique<FakeHost>();
        TWindowManager manager(std::move(host));
        manager.SetRenderer(GetProgramRenderer());
        manager.EnsureRootScreen(64, 48);
        manager.GetRoot()->SetBackground(TColorF(1.0f, 0.0f, 0.0f, 1.0f));

        TEvent tick;
        tick.kind = kEventTick;
        manager.HandleEvent(tick);
        ASSERT_EQ(headless->GetPresenter().FrameCount(), 1u);
        const platform::Surface& frame = headless->GetPresenter().LastFrame();
        EXPECT_EQ(frame.Pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(frame.Pixel(63, 47) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(renderer->GetClipRect().right, 64);  // every push was popped
    }
    TRenderer::DestroyInstance();
}

}  // namespace
