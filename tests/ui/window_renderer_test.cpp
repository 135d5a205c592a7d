// Frames of the window system through the program's renderer, on a headless
// display: the root screen clears the screen to its background; a part
// invalidated is drawn there only.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "tests/ui/text_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text.h"
#include "ui/text_layout.h"
#include "ui/window_renderer.h"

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

namespace {

// Frames of windows that fill their rectangles with colours, through the
// program's renderer: a part invalidated is drawn in that part only, straight
// into the last frame, and every frame, in part or recorded, leaves the
// pixels that drawing the whole tree afresh leaves.
class PartialFrames : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    PartialFrames()
    {
        ui.manager->SetRenderer(GetProgramRenderer());
        ui.manager->SetDrawingSuspended(false);
        ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, kWidth, kHeight));
        Filled(dialog, "back", TRect(0, 0, kWidth, kHeight), 0xFF404040u);
        Filled(dialog, "first", TRect(10, 10, 30, 30), 0xFFFF0000u);
        Filled(dialog, "second", TRect(60, 30, 80, 45), 0xFF0000FFu);
        Frame();
    }

    // A window that fills itself with the colour kept for its name.
    void Filled(TWindow* parent, const char* name, TRect rect, uint32_t colour)
    {
        colours[name] = colour;
        ProbeWindow* window = ui.AddProbe(parent, name, rect);
        windows[name] = window;
        window->onDraw = [this, name, rect] {
            const uint32_t c = colours[name];
            GetProgramRenderer()->FillRect(TRect(0, 0, rect.right - rect.left, rect.bottom - rect.top),
                                           TColorF(c >> 16 & 0xFFu, c >> 8 & 0xFFu, c & 0xFFu, 255u));
        };
    }
    // A window takes a new colour and asks for its own part of the screen.
    void Recolour(const char* name, uint32_t colour)
    {
        colours[name] = colour;
        windows[name]->InvalidateArea();
    }
    // The next frame, after the frame interval; the windows that drew.
    std::vector<std::string> Frame()
    {
        ui.log.clear();
        ui.host->time += 100;
        ui.manager->DrawFrame();
        std::vector<std::string> drawn;
        for (const std::string& line : ui.log) {
            if (line.rfind("draw ", 0) == 0)
                drawn.push_back(line.substr(5));
        }
        return drawn;
    }
    // What the tree shows drawn whole from nothing, and what was presented,
    // are the back buffer's pixels.
    void ExpectAsDrawnWhole()
    {
        const platform::Surface back = *screen.headless->GetBackBuffer();
        const platform::Surface shown = screen.headless->GetPresenter().LastFrame();
        screen.renderer->ForgetRecordedFrame();
        screen.headless->GetBackBuffer()->Fill(0xFF00FF00u);
        ui.manager->Invalidate();
        Frame();
        const platform::Surface& whole = *screen.headless->GetBackBuffer();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                ASSERT_EQ(back.Pixel(x, y), whole.Pixel(x, y)) << "drawn at " << x << "," << y;
                ASSERT_EQ(shown.Pixel(x, y), whole.Pixel(x, y)) << "shown at " << x << "," << y;
            }
        }
    }

    text_test::Screen screen{kWidth, kHeight};
    UiFixture ui;
    std::map<std::string, uint32_t> colours;
    std::map<std::string, ProbeWindow*> windows;
};

// One frame of a case: windows recoloured, each asking for its own part, or
// the whole screen invalidated; the windows that then draw (none listed: not
// checked).
struct PartialStep {
    std::vector<std::pair<const char*, uint32_t>> recolour;
    bool whole = false;
    bool strayPixel = false;  // a pixel of the back buffer written behind the renderer's back first
    std::vector<std::string> drawn;
};

struct PartialCase {
    const char* what;
    std::vector<PartialStep> steps;
};

TEST_F(PartialFrames, EachFrameLeavesWhatTheWholeTreeDrawnAfreshLeaves)
{
    constexpr uint32_t kGreen = 0xFF00FF00u;
    constexpr uint32_t kRed = 0xFFFF0000u;
    constexpr uint32_t kBlue = 0xFF0000FFu;
    constexpr uint32_t kYellow = 0xFFFFFF00u;
    const std::vector<PartialCase> cases = {
        // Only the windows over the part draw: not the one elsewhere.
        {"one window's part", {{{{"first", kGreen}}, false, false, {"root", "dialog", "back", "first"}}}},
        {"two parts in one frame: the rectangle around both",
         {{{{"first", kGreen}, {"second", kYellow}}, false, false, {"root", "dialog", "back", "first", "second"}}}},
        // The next recorded frame compares with the last recorded one, in
        // which the window was as it is again: the part drawn since is
        // drawn anew all the same.
        {"a part, then the whole with that window as it was",
         {{{{"first", kGreen}}, false, false, {}}, {{{"first", kRed}}, true, false, {}}}},
        {"two parts in turn, then the whole with both as they were",
         {{{{"first", kGreen}}, false, false, {}},
          {{{"second", kYellow}}, false, false, {}},
          {{{"first", kGreen}}, false, false, {}},
          {{{"first", kRed}, {"second", kBlue}}, true, false, {}}}},
        // The back buffer no longer holds the last frame: no frame in part.
        {"the back buffer written in between", {{{{"first", kGreen}}, false, true, {}}}},
    };
    for (const PartialCase& c : cases) {
        SCOPED_TRACE(c.what);
        colours["first"] = kRed;
        colours["second"] = kBlue;
        ui.manager->Invalidate();
        Frame();
        for (const PartialStep& step : c.steps) {
            if (step.strayPixel)
                screen.headless->GetBackBuffer()->SetPixel(50, 5, kYellow);
            for (const auto& [name, colour] : step.recolour) {
                if (step.whole)
                    colours[name] = colour;
                else
                    Recolour(name, colour);
            }
            if (step.whole)
                ui.manager->Invalidate();
            const std::vector<std::string> drawn = Frame();
            if (!step.drawn.empty()) {
                EXPECT_EQ(drawn, step.drawn);
            }
        }
        ExpectAsDrawnWhole();
        EXPECT_EQ(screen.headless->GetBackBuffer()->Pixel(10, 10), colours["first"]);
        EXPECT_EQ(screen.headless->GetBackBuffer()->Pixel(79, 44), colours["second"]);
    }
}

// A label that changes colour asks for the pixels its glyphs lit the last
// time it was drawn, not its whole rectangle, as long as its lines are those
// that were drawn; the frames still leave what drawing the tree afresh does.
TEST_F(PartialFrames, ANewColourOfALabelIsDrawnWhereItsGlyphsLie)
{
    text_test::MemoryFonts fonts;
    fonts.Add("sample.mvec", text_test::SampleFont());
    // Over the edge of "second", as a label over a button.
    Probe<TText>* label = ui.AddProbe<TText>(windows["back"], "label", TRect(30, 26, 90, 58));
    label->BuildLayout("Tag", 60, 32, kTextCenter | kTextMiddle, "sample.mvec", 16, TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    const TRect whole = label->GetScreenRect();
    struct Step {
        const char* what;
        std::function<void()> before;  // behind the label's back, without asking for a frame
        TColorF colour;
        bool wholeLabel;  // the label's whole rectangle asked for
    };
    const Step steps[] = {
        {"a new colour", [] {}, TColorF(1.0f, 0.0f, 0.0f, 1.0f), false},
        {"another", [] {}, TColorF(0.0f, 0.5f, 0.0f, 0.5f), false},
        {"the lines laid out again with another text", [&] { label->GetLayout()->SetText("Wider text"); },
         TColorF(0.2f, 0.2f, 0.8f, 1.0f), true},
        {"the new lines drawn, then a new colour", [] {}, TColorF(0.9f, 0.9f, 0.0f, 1.0f), false},
        {"the lines scrolled", [&] { label->GetLayout()->SetFirstLine(0.5f); }, TColorF(0.0f, 0.0f, 0.0f, 1.0f), true},
    };
    ui.manager->Invalidate();
    Frame();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        label->SetColor(step.colour);
        ASSERT_TRUE(ui.manager->IsInvalidated());
        ASSERT_FALSE(ui.manager->IsWholeScreenInvalidated());
        const TRect part = ui.manager->GetInvalidRect();
        if (step.wholeLabel) {
            EXPECT_EQ(part, whole);
        } else {
            EXPECT_TRUE(part.left > whole.left && part.right < whole.right && part.top > whole.top &&
                        part.bottom < whole.bottom)
                << part.left << "," << part.top << "-" << part.right << "," << part.bottom;
        }
        Frame();
        ExpectAsDrawnWhole();
    }
}

}  // namespace
