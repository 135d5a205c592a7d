// The slider: made from script tables once the application registers
// "Slider"; presses, drags and releases through the window manager giving
// the value, the thumb's place and picture, the capture and the parent's
// messages; the axis from "hslider"; the thickness; values out of range; a
// second Init; frames of both axes with both thumb pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/texture.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"
#include "ui/slider.h"

namespace {

using widget_test::MarkedPixels;
using widget_test::WidgetRig;

// The five picture fields most tables share: the three rails, the thumb and its rollover picture.
// They go after the other fields, joined by ", ", so the Lua table stays well formed.
const char kPictures[] = "railtop = 'slider/top.png', railmid = 'slider/mid.png', railbot = 'slider/bot.png', "
                         "sliderimage = 'slider/thumb.png', sliderrollimage = 'slider/roll.png'";

// Sizes the cases rely on: every rail piece is 8 wide, and the thumb and rollover pictures are
// both 20 x 10, so swapping them never changes the thumb's rect. Each picture has its own colour,
// so frames can tell them apart.
void AddSliderPictures(WidgetRig& rig)
{
    rig.AddPicture("slider/top.png", 8, 4, MarkedPixels(8, 4, 0xFFC03030u));
    rig.AddPicture("slider/mid.png", 8, 2, MarkedPixels(8, 2, 0xFF30A030u));
    rig.AddPicture("slider/bot.png", 8, 4, MarkedPixels(8, 4, 0xFF3050C0u));
    rig.AddPicture("slider/thumb.png", 20, 10, MarkedPixels(20, 10, 0xFF606060u));
    rig.AddPicture("slider/roll.png", 20, 10, MarkedPixels(20, 10, 0xFFE08020u));
}

// A dialog at (100, 100) with a panel at its corner that holds the slider
// "s" made from `fields`.
struct PanelWithSlider {
    // The pictures and the "Slider" type must exist before the script runs. The panel is pushed on
    // the host so the script creates the slider inside it. The log is cleared last, so Messages()
    // holds only what a test's own steps caused.
    explicit PanelWithSlider(const std::string& fields)
    {
        AddSliderPictures(rig);
        rig.ui.manager->RegisterWindowType("Slider", &TSlider::Create);
        ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(100, 100, 400, 400));
        panel = rig.ui.AddProbe(dialog, "panel", TRect(0, 0, 300, 300));
        // Lets the panel record what the slider sends it, seen as "panel message <number> s".
        panel->handlesMessages = true;
        rig.host->PushWindow(panel);
        slider = rig.Make<TSlider>(panel, "Slider{ name = 's', " + fields + " }()", "s");
        rig.ui.log.clear();
    }
    // True while the thumb shows the rollover picture rather than "slider/thumb.png".
    bool ShowsRollover() const { return slider->GetThumb()->GetTexture() == TTexture::Get("slider/roll.png"); }

    WidgetRig rig;
    ProbeWindow* panel = nullptr;
    TSlider* slider = nullptr;
};

// Before the rig registers it, the host knows no "Slider", so the type is not built in.
TEST(SliderTest, TheApplicationRegistersTheType)
{
    WidgetRig rig;
    EXPECT_EQ(rig.host->FindWindowType("Slider"), nullptr);
    PanelWithSlider p(std::string("w = 200, h = 20, ") + kPictures);
    ASSERT_NE(p.slider, nullptr);
    EXPECT_STREQ(p.slider->GetClassName(), "TSlider");
    EXPECT_TRUE(p.slider->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(p.slider->IsKindOf(TImage::GetClassId()));
    // 200 long; across, the thumb (10) is thicker than the rails (8).
    EXPECT_EQ(RectText(p.slider->GetRect()), "0,0,200,10");
    ASSERT_NE(p.slider->GetThumb(), nullptr);
    EXPECT_EQ(p.slider->GetThumb()->GetParent(), p.slider);
    EXPECT_EQ(RectText(p.slider->GetThumb()->GetRect()), "0,0,20,10");
}

// One event for the window manager: its kind and a point in screen coordinates.
struct Step {
    int kind;
    int x;
    int y;
};

// The numbers follow one rule: the thumb sits at value x (length - thumb), rounded down.
// Horizontally that is 0.5 x (200 - 20) = 90, and vertically 0.5 x (200 - 10) = 95. Message 9
// follows a value change during a drag and 10 follows the release. Message 11 follows a press
// before the thumb and 12 a press after it.
TEST(SliderTest, PressMoveAndRelease)
{
    struct Case {
        const char* what;
        bool horizontal;
        std::vector<Step> steps;
        float value;
        int thumbAt;  // along the axis
        bool rollover;
        bool captured;
        bool dragging;
        std::vector<std::string> messages;
    } const cases[] = {
        // Horizontal: the slider at (100, 100), 200 x 10; at 0.5 the thumb
        // covers 190 to 209 on the screen.
        {"a drag to the middle gives 0.5",
         true,
         {{kEventMouseDown, 195, 105}, {kEventMouseMove, 200, 105}, {kEventMouseUp, 200, 105}},
         0.5f,
         90,
         true,
         true,
         false,
         {"panel message 9 s", "panel message 10 s"}},
        {"a press left of the thumb",
         true,
         {{kEventMouseDown, 150, 105}},
         0.5f,
         90,
         false,
         false,
         false,
         {"panel message 11 s"}},
        {"a press right of the thumb",
         true,
         {{kEventMouseDown, 250, 105}},
         0.5f,
         90,
         false,
         false,
         false,
         {"panel message 12 s"}},
        {"a press on the thumb's left edge starts a drag",
         true,
         {{kEventMouseDown, 190, 105}},
         0.5f,
         90,
         false,
         true,
         true,
         {}},
        {"a drag past the end, released outside",
         true,
         {{kEventMouseDown, 195, 105}, {kEventMouseMove, 400, 105}, {kEventMouseUp, 400, 105}},
         1.0f,
         180,
         false,
         false,
         false,
         {"panel message 9 s", "panel message 10 s"}},
        {"a drag before the start",
         true,
         {{kEventMouseDown, 195, 105}, {kEventMouseMove, 50, 300}},
         0.0f,
         0,
         true,
         true,
         true,
         {"panel message 9 s"}},
        {"hovering the thumb", true, {{kEventMouseMove, 195, 105}}, 0.5f, 90, true, true, false, {}},
        {"off the thumb again",
         true,
         {{kEventMouseMove, 195, 105}, {kEventMouseMove, 150, 105}},
         0.5f,
         90,
         false,
         false,
         false,
         {}},
        {"leaving while dragging keeps the capture",
         true,
         {{kEventMouseDown, 195, 105}, {kEventMouseLeave, 0, 0}},
         0.5f,
         90,
         false,
         true,
         true,
         {}},
        {"leaving after hovering",
         true,
         {{kEventMouseMove, 195, 105}, {kEventMouseLeave, 0, 0}},
         0.5f,
         90,
         false,
         false,
         false,
         {}},
        // Vertical: the slider at (100, 100), 20 x 200; at 0.5 the thumb
        // covers 195 to 204.
        {"vertical: a press above the thumb",
         false,
         {{kEventMouseDown, 110, 150}},
         0.5f,
         95,
         false,
         false,
         false,
         {"panel message 11 s"}},
        {"vertical: a press below the thumb",
         false,
         {{kEventMouseDown, 110, 250}},
         0.5f,
         95,
         false,
         false,
         false,
         {"panel message 12 s"}},
        {"vertical: a drag to a quarter",
         false,
         {{kEventMouseDown, 110, 200}, {kEventMouseMove, 110, 150}, {kEventMouseUp, 110, 150}},
         0.25f,
         47,
         true,
         true,
         false,
         {"panel message 9 s", "panel message 10 s"}},
    };
    // Each case gets a new rig, so capture, hover and the log never carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelWithSlider p(std::string(c.horizontal ? "w = 200, h = 20, " : "w = 20, h = 200, ") + kPictures);
        ASSERT_NE(p.slider, nullptr);
        ASSERT_EQ(p.slider->IsHorizontal(), c.horizontal);
        // Silent, so setting up the start value adds nothing to the expected messages.
        p.slider->SetValue(0.5f, true);
        for (const Step& step : c.steps)
            p.rig.ui.Send(step.kind, step.x, step.y);
        // A drag past either end clamps the value: 400 gives 1.0 (thumb at 180) and 50 gives 0.0.
        EXPECT_FLOAT_EQ(p.slider->GetValue(), c.value);
        const TRect thumb = p.slider->GetThumb()->GetRect();
        EXPECT_EQ(c.horizontal ? thumb.left : thumb.top, c.thumbAt);
        EXPECT_EQ(p.ShowsRollover(), c.rollover);
        // Capture is held while the pointer hovers the thumb or drags it. It is kept on leaving
        // mid-drag and dropped by a release outside or by moving off the thumb.
        EXPECT_EQ(p.rig.ui.manager->IsCapturing(p.slider), c.captured);
        EXPECT_EQ(p.slider->IsDragging(), c.dragging);
        EXPECT_EQ(p.rig.Messages(), c.messages);
    }
}

// With "jump" a press on the rail also brings the thumb to the pointer, as a
// drag there would, and the drag goes on; the page message still goes first.
// Without it the press only tells the parent (the cases above).
TEST(SliderTest, AJumpingSliderTakesTheThumbToThePress)
{
    // In these cases the value is the pointer's offset along the axis over the whole length. A
    // press at 150 is 50 into 200, giving 0.25, and the thumb goes to 0.25 x 180 = 45. Vertically,
    // 180 of 200 gives 0.9 and 0.9 x 190 = 171.
    struct Case {
        const char* what;
        bool horizontal;
        std::vector<Step> steps;
        float value;
        int thumbAt;  // along the axis
        bool dragging;
        std::vector<std::string> messages;
    } const cases[] = {
        // The slider at (100, 100), 200 long; the thumb 20 (10 down).
        {"a press left of the thumb",
         true,
         {{kEventMouseDown, 150, 105}},
         0.25f,
         45,
         true,
         {"panel message 11 s", "panel message 9 s"}},
        {"a press right of the thumb, released",
         true,
         {{kEventMouseDown, 250, 105}, {kEventMouseUp, 250, 105}},
         0.75f,
         135,
         false,
         {"panel message 12 s", "panel message 9 s", "panel message 10 s"}},
        {"the press dragged on",
         true,
         {{kEventMouseDown, 150, 105}, {kEventMouseMove, 290, 105}, {kEventMouseUp, 290, 105}},
         0.95f,
         171,
         false,
         {"panel message 11 s", "panel message 9 s", "panel message 9 s", "panel message 10 s"}},
        {"a press on the thumb drags as before", true, {{kEventMouseDown, 195, 105}}, 0.5f, 90, true, {}},
        {"vertical: a press below the thumb",
         false,
         {{kEventMouseDown, 110, 280}},
         0.9f,
         171,
         true,
         {"panel message 12 s", "panel message 9 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Appended after the pictures so "jump" joins the same table.
        PanelWithSlider p(std::string(c.horizontal ? "w = 200, h = 20, " : "w = 20, h = 200, ") + kPictures +
                          ", jump = true");
        ASSERT_NE(p.slider, nullptr);
        EXPECT_TRUE(p.slider->JumpsToPresses());
        p.slider->SetValue(0.5f, true);
        for (const Step& step : c.steps)
            p.rig.ui.Send(step.kind, step.x, step.y);
        EXPECT_FLOAT_EQ(p.slider->GetValue(), c.value);
        const TRect thumb = p.slider->GetThumb()->GetRect();
        EXPECT_EQ(c.horizontal ? thumb.left : thumb.top, c.thumbAt);
        EXPECT_EQ(p.slider->IsDragging(), c.dragging);
        EXPECT_EQ(p.rig.Messages(), c.messages);
    }
}

// "hslider" decides over the shape, and the numbers 1 and 0 count as true and false. Without it
// only a slider wider than tall is horizontal, so a square one is vertical.
TEST(SliderTest, TheAxis)
{
    struct Case {
        const char* fields;
        bool horizontal;
    } const cases[] = {
        {"w = 200, h = 20", true},
        {"w = 20, h = 200", false},
        {"w = 200, h = 20, hslider = false", false},
        {"w = 20, h = 200, hslider = true", true},
        {"w = 20, h = 200, hslider = 1", true},
        {"w = 200, h = 20, hslider = 0", false},
        {"w = 20, h = 20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        PanelWithSlider p(c.fields);
        ASSERT_NE(p.slider, nullptr);
        EXPECT_EQ(p.slider->IsHorizontal(), c.horizontal);
    }
}

// Across the axis the slider takes the thickest of the scaled rails and the thumb. The rails are
// 8, or 16 at scale 2. The thumb's 10 grows to 15 with yoffset -5. A vertical slider's 20 already
// equals the thumb's width.
TEST(SliderTest, ThicknessFromTheRailsAndTheThumb)
{
    struct Case {
        const char* fields;
        const char* rect;
    } const cases[] = {
        // Rails 8 wide; the thumb 20 x 10.
        {"w = 200, h = 20, railmid = 'slider/mid.png'", "0,0,200,8"},
        {"w = 200, h = 20, railmid = 'slider/mid.png', scale = 2", "0,0,200,16"},
        {"w = 200, h = 20, railmid = 'slider/mid.png', sliderimage = 'slider/thumb.png'", "0,0,200,10"},
        {"w = 200, h = 20, sliderimage = 'slider/thumb.png', yoffset = -5", "0,0,200,15"},
        {"w = 20, h = 200, railmid = 'slider/mid.png', sliderimage = 'slider/thumb.png'", "0,0,20,200"},
        // Nothing gives a thickness: placement fills in the height again.
        {"w = 200, h = 20, railmid = 'slider/missing.png'", "0,0,200,20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        PanelWithSlider p(c.fields);
        ASSERT_NE(p.slider, nullptr);
        EXPECT_EQ(RectText(p.slider->GetRect()), c.rect);
    }
}

// Values are clamped to 0 to 1, and NaN is stored as 0. The log is not cleared between cases, so
// the message counts add up: each non-silent call here adds one message 9 and the silent call adds
// none.
TEST(SliderTest, ValuesAreClampedAndSentUnlessSilent)
{
    PanelWithSlider p(std::string("w = 200, h = 20, ") + kPictures);
    ASSERT_NE(p.slider, nullptr);
    struct Case {
        float value;
        bool silent;
        float stored;
        int thumbAt;
        size_t messages;
    } const cases[] = {
        {1.5f, true, 1.0f, 180, 0},
        {-0.2f, false, 0.0f, 0, 1},
        {0.25f, false, 0.25f, 45, 2},
        {NAN, false, 0.0f, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        p.slider->SetValue(c.value, c.silent);
        EXPECT_EQ(p.slider->GetValue(), c.stored);
        EXPECT_EQ(p.slider->GetThumb()->GetRect().left, c.thumbAt);
        EXPECT_EQ(p.rig.Messages().size(), c.messages);
    }
    EXPECT_EQ(p.rig.Messages().back(), "panel message 9 s");

    // Without a parent nothing is told.
    TSlider loose;
    loose.SetValue(0.3f, false);
    EXPECT_FLOAT_EQ(loose.GetValue(), 0.3f);
}

// A second Init moves the slider by "x" and renames it. It ignores "w", "hslider" and
// "sliderimage", so the rect stays 200 x 10 at x = 7. It keeps the value and makes no second
// thumb.
TEST(SliderTest, ASecondInitOnlyNamesAndPlaces)
{
    PanelWithSlider p(std::string("w = 200, h = 20, ") + kPictures);
    ASSERT_NE(p.slider, nullptr);
    p.slider->SetValue(0.5f, true);
    MapStyle again{{"x", 7.0}, {"hslider", 0.0}, {"w", 50.0}};
    again.strings["name"] = "again";
    again.strings["sliderimage"] = "slider/roll.png";
    p.slider->Init(again);
    EXPECT_EQ(p.slider->GetName(), TSharedString("again"));
    EXPECT_EQ(RectText(p.slider->GetRect()), "7,0,207,10");
    EXPECT_TRUE(p.slider->IsHorizontal());
    EXPECT_FLOAT_EQ(p.slider->GetValue(), 0.5f);
    EXPECT_FALSE(p.ShowsRollover());
    EXPECT_EQ(p.slider->GetChildCount(), 1);
}

// With no length to divide by, a drag must still give 0 and not NaN, and the thumb stays at 0.
TEST(SliderTest, ADragOnASliderWithoutLengthGivesZero)
{
    PanelWithSlider p(std::string("w = 0, h = 0, hslider = true, ") + kPictures);
    ASSERT_NE(p.slider, nullptr);
    EXPECT_EQ(p.slider->GetWidth(), 0);
    EXPECT_TRUE(p.slider->OnMouseDown(TWindowPoint{5, 5}));
    EXPECT_TRUE(p.slider->OnMouseMove(TWindowPoint{9, 5}));
    EXPECT_EQ(p.slider->GetValue(), 0.0f);
    EXPECT_FALSE(std::isnan(p.slider->GetValue()));
    EXPECT_EQ(p.slider->GetThumb()->GetRect().left, 0);
}

// After RemoveChild the test holds and deletes the thumb. The slider then refuses mouse events and
// takes its thickness from the 8-wide rails alone.
TEST(SliderTest, AThumbTakenAwayIsForgotten)
{
    PanelWithSlider p(std::string("w = 200, h = 20, ") + kPictures);
    ASSERT_NE(p.slider, nullptr);
    std::unique_ptr<TWindow> thumb(p.slider->GetThumb());
    p.slider->RemoveChild(thumb.get());
    EXPECT_EQ(p.slider->GetThumb(), nullptr);
    EXPECT_FALSE(p.slider->OnMouseDown(TWindowPoint{5, 5}));
    EXPECT_FALSE(p.slider->OnMouseMove(TWindowPoint{5, 5}));
    p.slider->SetValue(0.5f, true);
    p.slider->UpdateThickness();
    EXPECT_EQ(p.slider->GetHeight(), 8);
}

// The hovered sliders sit at 0.75. Horizontally the travel is 120 - 20 = 100, so the thumb covers
// 75 to 94 and x = 75 is on it. Vertically 0.75 x (76 - 10) = 49, so the thumb covers 49 to 58 and
// y = 55 is on it.
TEST(SliderTest, FramesOfBothAxesWithBothThumbPictures)
{
    WidgetRig rig;
    AddSliderPictures(rig);
    rig.ui.manager->RegisterWindowType("Slider", &TSlider::Create);
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 160, 120));
    const char* const tables[] = {
        "name = 'h', x = 4, y = 6, w = 120, h = 20",
        "name = 'hover', x = 4, y = 26, w = 120, h = 20",
        "name = 'v', x = 100, y = 40, w = 20, h = 76",
        "name = 'vover', x = 130, y = 40, w = 20, h = 76",
    };
    // Each table must run without an error or any result.
    for (const char* fields : tables)
        ASSERT_EQ(rig.Lua(std::string("Slider{ ") + fields + ", " + kPictures + " }()"), "");
    const float values[] = {0.25f, 0.75f, 0.25f, 0.75f};
    int i = 0;
    for (const char* name : {"h", "hover", "v", "vover"})
        static_cast<TSlider*>(dialog->FindChild(name, 1))->SetValue(values[i++], true);
    // The pointer over the thumbs of the second and the fourth (in their own
    // coordinates: the manager serves one pointer).
    EXPECT_FALSE(static_cast<TSlider*>(dialog->FindChild("hover", 1))->OnMouseMove(TWindowPoint{75, 5}));
    EXPECT_FALSE(static_cast<TSlider*>(dialog->FindChild("vover", 1))->OnMouseMove(TWindowPoint{10, 55}));
    const platform::Surface& frame = rig.DrawFrame(TColorF(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "sliders", "widgets"));
}

}  // namespace
