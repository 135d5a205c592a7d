// The scrolling container: made from script tables ("RScrollable"); its set-up
// over lists of children (no slider, two sliders, excepted names, an "except"
// entry or list of the wrong type) giving who stays, the interior's order and
// the slider; the slider shown and hidden; the interior placed by the scroll
// position, in range and out of it, and by a drag of the slider; children the
// interior refuses; the interior and the slider going away; a scrollable
// dropped before its set-up; a frame of a scrolled interior, clipped.
#include "screens/app/scrollable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/slider.h"

namespace {

using widget_test::MarkedPixels;
using widget_test::WidgetRig;

const char kSliderPictures[] = "railtop = 'slider/top.png', railmid = 'slider/mid.png', "
                               "railbot = 'slider/bot.png', sliderimage = 'slider/thumb.png'";

struct Scrollables {
    Scrollables()
    {
        rig.RegisterProbeType();
        rig.ui.manager->RegisterWindowType("RScrollable", &RScrollable::Create);
        rig.ui.manager->RegisterWindowType("RWindow", &RWindow::Create);
        rig.ui.manager->RegisterWindowType("Slider", &TSlider::Create);
        rig.AddPicture("slider/top.png", 8, 4, MarkedPixels(8, 4, 0xFFC03030u));
        rig.AddPicture("slider/mid.png", 8, 2, MarkedPixels(8, 2, 0xFF30A030u));
        rig.AddPicture("slider/bot.png", 8, 4, MarkedPixels(8, 4, 0xFF3050C0u));
        rig.AddPicture("slider/thumb.png", 8, 10, MarkedPixels(8, 10, 0xFF606060u));
    }
    // An RScrollable named "sc" with the fields and the child tables.
    RScrollable* Make(const std::string& fields, const std::string& children = "")
    {
        return rig.Make<RScrollable>(
            rig.ui.root, "RScrollable{ name = 'sc', " + fields + (children.empty() ? "" : ", " + children) + " }()",
            "sc");
    }

    WidgetRig rig;
};

// The names of the window's children, front first; the scrollable's interior
// as "(interior)", an unnamed window as "-".
std::string Names(TWindow* window, const RScrollable* scrollable)
{
    std::string names;
    for (TWindow* child : window->GetChildren()) {
        std::string name = child == scrollable->GetInterior() ? "(interior)" : child->GetName().CStr();
        names += (names.empty() ? "" : " ") + (name.empty() ? std::string("-") : name);
    }
    return names;
}

std::string Probe(const char* name, int y = 0)
{
    return std::string("Probe{ name = '") + name + "', x = 0, y = " + std::to_string(y) + ", w = 10, h = 10 }";
}

std::string SliderTable(const char* name)
{
    return std::string("Slider{ name = '") + name + "', x = 90, y = 0, w = 8, h = 100, " + kSliderPictures + " }";
}

TEST(ScrollableTest, ScriptsCreateIt)
{
    Scrollables s;
    RScrollable* scrollable = s.Make("w = 100, h = 100");
    ASSERT_NE(scrollable, nullptr);
    EXPECT_STREQ(scrollable->GetClassName(), "RScrollable");
    for (TClassId id : {RScrollable::GetClassId(), RWindow::GetClassId(), TImage::GetClassId(), TWindow::GetClassId()})
        EXPECT_TRUE(scrollable->IsKindOf(id));
    ASSERT_NE(scrollable->GetInterior(), nullptr);
    EXPECT_EQ(scrollable->GetInterior()->GetParent(), scrollable);
    EXPECT_STREQ(scrollable->GetInterior()->GetClassName(), "RWindow");
    EXPECT_EQ(scrollable->GetSlider(), nullptr);
    EXPECT_EQ(scrollable->GetScrollPosition(), 0.0f);
    EXPECT_TRUE(scrollable->IsVertical());
    EXPECT_FALSE(scrollable->IsAlwaysShowingSlider());
    EXPECT_FALSE(s.Make("w = 100, h = 100, vscroll = false")->IsVertical());
}

TEST(ScrollableTest, SetUpOverItsChildren)
{
    struct Case {
        const char* what;
        std::string fields;
        std::vector<std::string> children;  // in the order the script makes them
        const char* stays;                  // front first
        const char* interior;               // front first
        const char* slider;
    } const cases[] = {
        {"no slider: all go in, in their order", "", {Probe("a"), Probe("b"), Probe("c")}, "(interior)", "c b a", ""},
        {"the slider stays", "", {Probe("a"), SliderTable("s"), Probe("b")}, "(interior) s", "b a", "s"},
        {"only the first slider stays",
         "",
         {SliderTable("s1"), Probe("a"), SliderTable("s2")},
         "(interior) s1",
         "s2 a",
         "s1"},
        {"excepted names stay",
         "except = {'b', 'c'}",
         {Probe("a"), Probe("b"), Probe("c"), Probe("d")},
         "(interior) c b",
         "d a",
         ""},
        {"an excepted slider stays, and is not the slider",
         "except = {'s1'}",
         {SliderTable("s1"), SliderTable("s2"), Probe("a")},
         "(interior) s2 s1",
         "a",
         "s2"},
        {"an entry that is not a string is the empty name",
         "except = {3, 'b'}",
         {"Probe{ x = 0, y = 0, w = 10, h = 10 }", Probe("a"), Probe("b")},
         "(interior) b -",
         "a",
         ""},
        {"an except that is not a list", "except = 'a'", {Probe("a"), Probe("b")}, "(interior)", "b a", ""},
        {"no children", "", {}, "(interior)", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scrollables s;
        std::string children;
        for (const std::string& child : c.children)
            children += (children.empty() ? "" : ", ") + child;
        RScrollable* scrollable = s.Make("w = 100, h = 100" + (c.fields.empty() ? "" : ", " + c.fields), children);
        ASSERT_NE(scrollable, nullptr);
        ASSERT_NE(scrollable->GetInterior(), nullptr);
        EXPECT_EQ(Names(scrollable, scrollable), c.stays);
        EXPECT_EQ(Names(scrollable->GetInterior(), scrollable), c.interior);
        EXPECT_EQ(scrollable->GetSlider() ? scrollable->GetSlider()->GetName().CStr() : "", std::string(c.slider));
        // Nothing was lost on the way.
        EXPECT_EQ(s.rig.Destroyed("a"), false);
    }
}

TEST(ScrollableTest, TheSliderShowsOnlyWhenTheInteriorDoesNotFit)
{
    struct Case {
        const char* what;
        const char* fields;
        const char* child;  // a window of the interior
        bool shown;
    } const cases[] = {
        {"fits", "", "Probe{ name = 'a', x = 0, y = 0, w = 80, h = 100 }", false},
        {"taller", "", "Probe{ name = 'a', x = 0, y = 0, w = 80, h = 101 }", true},
        {"wider, scrolling vertically", "", "Probe{ name = 'a', x = 0, y = 0, w = 101, h = 10 }", true},
        {"placed lower", "", "Probe{ name = 'a', x = 0, y = 95, w = 10, h = 10 }", true},
        {"taller, scrolling horizontally", "vscroll = false", "Probe{ name = 'a', x = 0, y = 0, w = 10, h = 101 }",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scrollables s;
        RScrollable* scrollable = s.Make(std::string("w = 100, h = 100") + (*c.fields ? ", " : "") + c.fields,
                                         std::string(c.child) + ", " + SliderTable("s"));
        ASSERT_NE(scrollable, nullptr);
        ASSERT_NE(scrollable->GetSlider(), nullptr);
        EXPECT_EQ((scrollable->GetSlider()->GetFlags() & kWindowVisible) != 0, c.shown);
    }

    // The contents change: the interior grows with them.
    Scrollables s;
    RScrollable* scrollable = s.Make("w = 100, h = 100", Probe("a") + ", " + SliderTable("s"));
    ASSERT_NE(scrollable, nullptr);
    EXPECT_FALSE(scrollable->GetSlider()->GetFlags() & kWindowVisible);
    auto tall = std::make_unique<ProbeWindow>(s.rig.ui.log, "tall");
    tall->SetPosition(0, 50);
    tall->SetSize(20, 200);
    ASSERT_TRUE(scrollable->AddToInterior(tall.get()));
    (void)tall.release();
    scrollable->UpdateScrollBar();
    EXPECT_EQ(RectText(scrollable->GetInterior()->GetRect()), "0,0,20,250");
    EXPECT_TRUE(scrollable->GetSlider()->GetFlags() & kWindowVisible);
}

TEST(ScrollableTest, TheScrollPositionPlacesTheInterior)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        bool vertical;
        float position;
        const char* rect;  // of the interior
    } const cases[] = {
        {"top", true, 0.0f, "0,0,20,400"},
        {"half way", true, 0.5f, "0,-150,20,250"},
        {"the end", true, 1.0f, "0,-300,20,100"},
        {"truncated, not rounded", true, 0.999f, "0,-299,20,101"},
        {"past the end", true, 1.5f, "0,-300,20,100"},
        {"before the top", true, -0.25f, "0,0,20,400"},
        {"not a number", true, nan, "0,0,20,400"},
        {"horizontal: the interior is not wider", false, 0.5f, "0,0,20,400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scrollables s;
        RScrollable* scrollable = s.Make(std::string("w = 100, h = 100") + (c.vertical ? "" : ", vscroll = false"),
                                         "Probe{ name = 'a', x = 0, y = 0, w = 20, h = 400 }");
        ASSERT_NE(scrollable, nullptr);
        scrollable->SetScrollPosition(c.position);
        scrollable->ApplyScroll();
        EXPECT_EQ(RectText(scrollable->GetInterior()->GetRect()), c.rect);
    }

    // Horizontal scrolling keeps the interior's height where it is.
    Scrollables s;
    RScrollable* scrollable = s.Make("w = 100, h = 100, vscroll = false",
                                     "Probe{ name = 'a', x = 0, y = 0, w = 400, h = 20 }");
    ASSERT_NE(scrollable, nullptr);
    scrollable->GetInterior()->SetPosition(0, 7);
    scrollable->SetScrollPosition(0.5f);
    scrollable->ApplyScroll();
    EXPECT_EQ(RectText(scrollable->GetInterior()->GetRect()), "-150,7,250,27");
}

TEST(ScrollableTest, DraggingTheSliderScrolls)
{
    Scrollables s;
    RScrollable* scrollable = s.Make("x = 0, y = 0, w = 100, h = 100",
                                     "Probe{ name = 'a', x = 0, y = 0, w = 20, h = 300 }, " + SliderTable("s"));
    ASSERT_NE(scrollable, nullptr);
    TSlider* slider = scrollable->GetSlider();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->GetFlags() & kWindowVisible);
    // The thumb (10 high) from the top of the rail to its middle: 0.5.
    s.rig.ui.Send(kEventMouseDown, 94, 5);
    s.rig.ui.Send(kEventMouseMove, 94, 50);
    s.rig.ui.Send(kEventMouseUp, 94, 50);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(scrollable->GetScrollPosition(), 0.5f);
    EXPECT_EQ(scrollable->GetInterior()->GetRect().top, -100);

    // Only a slider-set message scrolls, whatever its name; without a slider
    // none does.
    TMessage set(kSliderSet, "another");
    slider->SetValue(1.0f, true);
    EXPECT_TRUE(scrollable->OnMessage(set));
    EXPECT_EQ(scrollable->GetInterior()->GetRect().top, -200);
    TMessage dragEnd(kSliderDragEnd, "s");
    EXPECT_FALSE(scrollable->OnMessage(dragEnd));
    RScrollable* plain = s.rig.Make<RScrollable>(s.rig.ui.root, "RScrollable{ name = 'plain', w = 10, h = 10 }()",
                                                 "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->OnMessage(set));
}

// With a step the interior rests at whole steps or at its end, whichever is
// nearer; the wheel moves it to the whole step before or after (kWheelStep
// without a step) or the end, and the slider with it, stops at either end,
// and leaves the wheel to the windows around when nothing is hidden or the
// button is another.
TEST(ScrollableTest, StepsAndTheWheel)
{
    struct Case {
        const char* what;
        int step;
        int height;  // of the child: hidden = height - 100
        float position;
        int top;  // of the interior
    } const cases[] = {
        {"no step: anywhere", 0, 400, 0.1f, -30},
        {"nearer the step below", 40, 400, 0.1f, -40},
        {"nearer the step above", 40, 400, 0.2f, -80},
        {"nearer the end", 40, 400, 0.97f, -300},
        {"the end between two steps", 40, 390, 0.99f, -290},
        {"the last step before the end", 40, 390, 0.9f, -280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scrollables s;
        RScrollable* scrollable = s.Make("w = 100, h = 100, step = " + std::to_string(c.step),
                                         "Probe{ name = 'a', x = 0, y = 0, w = 20, h = " + std::to_string(c.height) +
                                             " }");
        ASSERT_NE(scrollable, nullptr);
        scrollable->SetScrollPosition(c.position);
        scrollable->ApplyScroll();
        EXPECT_EQ(scrollable->GetInterior()->GetRect().top, c.top);
    }

    for (const int step : {0, 64}) {
        SCOPED_TRACE(step);
        Scrollables s;
        RScrollable* scrollable = s.Make("x = 0, y = 0, w = 100, h = 100, step = " + std::to_string(step),
                                         "Probe{ name = 'a', x = 0, y = 0, w = 20, h = 300 }, " + SliderTable("s"));
        ASSERT_NE(scrollable, nullptr);
        const int notch = step > 0 ? step : RScrollable::kWheelStep;
        const auto top = [&] { return scrollable->GetInterior()->GetRect().top; };
        for (int turn = 1; turn <= 6; ++turn) {
            s.rig.ui.Send(kEventMouseButton, 10, 10, kButtonWheelBackward);
            EXPECT_EQ(top(), -std::min(turn * notch, 200)) << turn;
        }
        EXPECT_FLOAT_EQ(scrollable->GetSlider()->GetValue(), 1.0f);
        s.rig.ui.Send(kEventMouseButton, 10, 10, kButtonWheelForward);
        EXPECT_EQ(top(), step > 0 ? -192 : -160) << "a step back from the end";
        EXPECT_FLOAT_EQ(scrollable->GetSlider()->GetValue(), -static_cast<float>(top()) / 200.0f);
        for (int turn = 0; turn < 6; ++turn)
            s.rig.ui.Send(kEventMouseButton, 10, 10, kButtonWheelForward);
        EXPECT_EQ(top(), 0);
        EXPECT_FALSE(scrollable->OnMouseButton({10, 10}, kButtonMiddleDown));
        EXPECT_EQ(top(), 0);
    }
    Scrollables s;
    RScrollable* fits = s.Make("w = 100, h = 100", "Probe{ name = 'a', x = 0, y = 0, w = 20, h = 50 }");
    ASSERT_NE(fits, nullptr);
    EXPECT_FALSE(fits->OnMouseButton({10, 10}, kButtonWheelBackward)) << "nothing hidden";
}

TEST(ScrollableTest, AChildTheInteriorRefusesStaysInItsPlace)
{
    WidgetRig rig;
    std::unique_ptr<TWindow> made = RScrollable::Create();
    auto* scrollable = static_cast<RScrollable*>(rig.ui.root->AttachChild(std::move(made), false));
    ASSERT_NE(scrollable, nullptr);
    scrollable->SetSize(100, 100);
    // Added in this order: a at the back, d at the front.
    std::vector<ProbeWindow*> children;
    for (const char* name : {"a", "b", "c", "d"})
        children.push_back(rig.ui.AddProbe(scrollable, name, TRect(0, 0, 10, 10)));
    children[1]->refuseAttach = true;
    children[3]->refuseAttach = true;
    scrollable->PostInit(MapStyle());
    EXPECT_EQ(Names(scrollable, scrollable), "(interior) d b");
    EXPECT_EQ(Names(scrollable->GetInterior(), scrollable), "c a");
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_FALSE(rig.Destroyed(name)) << name;

    // Later windows go in through AddToInterior; a refused one stays the
    // caller's.
    auto refused = std::make_unique<ProbeWindow>(rig.ui.log, "refused");
    refused->refuseAttach = true;
    EXPECT_FALSE(scrollable->AddToInterior(refused.get()));
    EXPECT_EQ(refused->GetParent(), nullptr);
    auto taken = std::make_unique<ProbeWindow>(rig.ui.log, "taken");
    EXPECT_TRUE(scrollable->AddToInterior(taken.get()));
    EXPECT_EQ(taken.release()->GetParent(), scrollable->GetInterior());

    // The visitor sees the interior's children.
    struct Collect : TWindowSpider {
        bool Visit(TWindow* window) override
        {
            names += window->GetName().CStr();
            return true;
        }
        std::string names;
    } collect;
    scrollable->ForEachInteriorChild(collect, true);
    EXPECT_EQ(collect.names, "actaken");
}

TEST(ScrollableTest, TheInteriorAndTheSliderGoingAwayAreForgotten)
{
    Scrollables s;
    RScrollable* scrollable = s.Make("w = 100, h = 100", Probe("a") + ", " + SliderTable("s"));
    ASSERT_NE(scrollable, nullptr);
    ASSERT_NE(scrollable->GetSlider(), nullptr);
    // Every child retired at once, the interior and the slider with them.
    scrollable->DeleteChildren();
    s.rig.ui.manager->FlushDeletions();
    EXPECT_TRUE(s.rig.Destroyed("a"));
    EXPECT_EQ(scrollable->GetInterior(), nullptr);
    EXPECT_EQ(scrollable->GetSlider(), nullptr);
    // What needs them does nothing now.
    scrollable->SetScrollPosition(0.5f);
    scrollable->ApplyScroll();
    scrollable->UpdateScrollBar();
    auto window = std::make_unique<ProbeWindow>(s.rig.ui.log, "late");
    EXPECT_FALSE(scrollable->AddToInterior(window.get()));
    TMessage set(kSliderSet, "s");
    EXPECT_FALSE(scrollable->OnMessage(set));
}

TEST(ScrollableTest, AScrollableDroppedBeforeItsSetUpTakesItsInteriorAlong)
{
    // The sanitizer build reports the interior if it leaked.
    WidgetRig rig;
    std::unique_ptr<TWindow> scrollable = RScrollable::Create();
    RWindow* interior = static_cast<RScrollable*>(scrollable.get())->GetInterior();
    ASSERT_NE(interior, nullptr);
    EXPECT_EQ(interior->GetParent(), nullptr);
    // Windows may already have gone in.
    auto child = std::make_unique<ProbeWindow>(rig.ui.log, "early");
    ASSERT_TRUE(static_cast<RScrollable*>(scrollable.get())->AddToInterior(child.get()));
    (void)child.release();
    scrollable.reset();
    EXPECT_TRUE(rig.Destroyed("early"));
}

TEST(ScrollableTest, FrameOfAScrolledInteriorClipped)
{
    Scrollables s;
    // Four bands of 30 pixels in an interior of 120 under a 90 x 60 window,
    // the slider at its right: half way down, 30 pixels are scrolled off the
    // top, and the last band lies below the window.
    std::string bands;
    const char* colours[4] = {"{0.9, 0.2, 0.2, 1}", "{0.2, 0.7, 0.2, 1}", "{0.2, 0.3, 0.9, 1}", "{0.9, 0.8, 0.1, 1}"};
    for (int i = 0; i < 4; ++i)
        bands += std::string(i ? ", " : "") + "RWindow{ name = 'band" + std::to_string(i) +
                 "', x = " + std::to_string(5 * i) + ", y = " + std::to_string(30 * i) +
                 ", w = 60, h = 30, bgcolor = " + colours[i] + " }";
    RScrollable* scrollable = s.Make("x = 20, y = 20, w = 90, h = 60, bgcolor = {0.3, 0.3, 0.3, 1}",
                                     bands + ", " + SliderTable("s"));
    ASSERT_NE(scrollable, nullptr);
    scrollable->GetSlider()->SetPosition(81, 0);
    scrollable->GetSlider()->SetSize(8, 60);
    scrollable->GetSlider()->SetValue(0.5f, false);
    EXPECT_EQ(scrollable->GetInterior()->GetRect().top, -30);
    const platform::Surface& frame = s.rig.DrawFrame(TColorF(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "scrolled_interior", "screens"));
}

}  // namespace
