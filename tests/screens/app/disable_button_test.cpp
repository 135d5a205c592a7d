// The disable button: made from script tables ("RDisableButton") with its
// four pictures; pointer sequences through the window manager, enabled and
// disabled (by the style, before and during a press), giving the layer shown,
// what the manager reported as handled and whether the command ran; Enter on
// a default button and a text link, which a disabled button refuses too; a
// frame of the four layers.
#include "screens/app/disable_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"
#include "ui/text.h"

namespace {

using widget_test::MarkedPixels;
using widget_test::WidgetRig;

// A command of the program's own that counts its runs.
class CountingAction : public TButton::Action {
public:
    explicit CountingAction(int& runs) : m_runs(runs) { }
    void Execute(TButton&) override { ++m_runs; }

private:
    int& m_runs;
};

// Pictures of the four layers: 6 x 4, scaled by 2 in the buttons (12 x 8).
const uint32_t kLayerColours[4] = {0xFFC03030u, 0xFF30A030u, 0xFF3050C0u, 0xFF909090u};
const char kGraphics[] = "graphics = {'buttons/0.png', 'buttons/1.png', 'buttons/2.png', 'buttons/3.png'}, scale = 2";

// A dialog at (100, 100) holding the disable button "ok" at (10, 10), whose
// command counts its runs.
struct DialogWithButton {
    explicit DialogWithButton(const std::string& fields = "")
    {
        for (int i = 0; i < 4; ++i)
            rig.AddPicture("buttons/" + std::to_string(i) + ".png", 6, 4, MarkedPixels(6, 4, kLayerColours[i]));
        rig.ui.manager->RegisterWindowType("RDisableButton", &RDisableButton::Create);
        dialog = rig.ui.PushDialog("dialog", TRect(100, 100, 300, 200));
        button = rig.Make<RDisableButton>(dialog,
                                          std::string("RDisableButton{ name = 'ok', x = 10, y = 10, ") + kGraphics +
                                              (fields.empty() ? "" : ", " + fields) + " }()",
                                          "ok");
        if (button)
            button->SetAction(std::make_unique<CountingAction>(runs));
        rig.ui.log.clear();
    }

    WidgetRig rig;
    ProbeModal* dialog = nullptr;
    RDisableButton* button = nullptr;
    int runs = 0;
};

// Points on the screen: on the button, on the dialog beside it, outside the
// dialog.
constexpr TWindowPoint kOn{115, 114};
constexpr TWindowPoint kBeside{150, 150};
constexpr TWindowPoint kOutside{500, 500};

// A pointer event, or a change of the disabled state between events.
constexpr int kDisable = -1;
constexpr int kEnable = -2;
struct Step {
    int kind;
    TWindowPoint at;
};

TEST(DisableButtonTest, ScriptsCreateIt)
{
    DialogWithButton d;
    ASSERT_NE(d.button, nullptr);
    EXPECT_STREQ(d.button->GetClassName(), "RDisableButton");
    for (TClassId id :
         {RDisableButton::GetClassId(), TButton::GetClassId(), TLayeredWindow::GetClassId(), TWindow::GetClassId()})
        EXPECT_TRUE(d.button->IsKindOf(id));
    EXPECT_FALSE(d.button->IsKindOf(TImage::GetClassId()));
    EXPECT_EQ(RectText(d.button->GetRect()), "10,10,22,18");
    EXPECT_FALSE(d.button->IsDisabled());
    EXPECT_EQ(d.button->GetCurrentLayer(), 0);
    // A push button keeps its fourth picture for the disabled layer.
    ASSERT_NE(d.button->FindChild("image3", 1), nullptr);
    d.button->SetDisabled(true);
    EXPECT_TRUE(d.button->FindChild("image3", 1)->GetFlags() & kWindowVisible);
    EXPECT_FALSE(d.button->FindChild("image0", 1)->GetFlags() & kWindowVisible);

    DialogWithButton styled("disabled = true");
    ASSERT_NE(styled.button, nullptr);
    EXPECT_TRUE(styled.button->IsDisabled());
    EXPECT_EQ(styled.button->GetCurrentLayer(), RDisableButton::kDisabledLayer);
}

TEST(DisableButtonTest, PointerSequences)
{
    struct Case {
        const char* what;
        const char* fields;
        std::vector<Step> steps;
        int layer;
        std::vector<bool> handled;  // for each pointer event
        int runs;
    } const cases[] = {
        {"enabled: pointed at", "", {{kEventMouseMove, kOn}}, 2, {true}, 0},
        {"enabled: pressed", "", {{kEventMouseDown, kOn}}, 1, {true}, 0},
        {"enabled: a click", "", {{kEventMouseDown, kOn}, {kEventMouseUp, kOn}}, 2, {true, true}, 1},
        {"enabled: moving while pressed shows the pointed-at picture",
         "",
         {{kEventMouseDown, kOn}, {kEventMouseMove, kOn}},
         2,
         {true, true},
         0},
        {"enabled: moving on and off", "", {{kEventMouseMove, kOn}, {kEventMouseMove, kBeside}}, 0, {true, false}, 0},
        // The release outside reaches the button only as a leave.
        {"enabled: released outside", "", {{kEventMouseDown, kOn}, {kEventMouseUp, kOutside}}, 0, {true, false}, 0},
        {"disabled by the style: pointed at", "disabled = true", {{kEventMouseMove, kOn}}, 3, {true}, 0},
        {"disabled by the style: a click",
         "disabled = true",
         {{kEventMouseMove, kOn}, {kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         3,
         {true, true, true},
         0},
        {"disabled by the style: moving on and off",
         "disabled = true",
         {{kEventMouseMove, kOn}, {kEventMouseMove, kBeside}},
         3,
         {true, false},
         0},
        {"disabled before the press",
         "",
         {{kDisable, {}}, {kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         3,
         {true, true},
         0},
        {"disabled during the press",
         "",
         {{kEventMouseDown, kOn}, {kDisable, {}}, {kEventMouseUp, kOn}},
         3,
         {true, true},
         0},
        {"enabled again", "disabled = true", {{kEnable, {}}}, 0, {}, 0},
        {"enabled again: a click",
         "disabled = true",
         {{kEnable, {}}, {kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         2,
         {true, true},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogWithButton d(c.fields);
        ASSERT_NE(d.button, nullptr);
        std::vector<bool> handled;
        for (const Step& step : c.steps) {
            if (step.kind == kDisable || step.kind == kEnable)
                d.button->SetDisabled(step.kind == kDisable);
            else
                handled.push_back(d.rig.ui.Send(step.kind, step.at.x, step.at.y));
        }
        EXPECT_EQ(d.button->GetCurrentLayer(), c.layer);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(d.runs, c.runs);
        // A click's press message reached the dialog; nothing else did.
        EXPECT_EQ(d.rig.Messages().size(), static_cast<size_t>(c.runs));
    }
}

TEST(DisableButtonTest, EnterAndTextLinksClickOnlyAnEnabledButton)
{
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        // Enter presses the default button; the dialog's default action
        // follows either way.
        DialogWithButton d("default = true");
        ASSERT_NE(d.button, nullptr);
        d.button->SetDisabled(disabled);
        EXPECT_TRUE(d.rig.ui.Key(kEventChar, 13));
        EXPECT_EQ(d.runs, disabled ? 0 : 1);
        const std::vector<std::string> afterEnter = disabled ? std::vector<std::string>{"dialog message 2 "}
                                                             : std::vector<std::string>{"dialog message 2 ",
                                                                                        "dialog message 3 ok"};
        EXPECT_EQ(d.rig.Messages(), afterEnter);
        EXPECT_EQ(d.button->GetCurrentLayer(), disabled ? 3 : 0);

        // A link of a text window in the same dialog presses the button of
        // its name.
        d.runs = 0;
        TText* text = d.rig.Make<TText>(d.dialog,
                                        "Text{ name = 'link', x = 0, y = 40, w = 100, h = 20, "
                                        "font = {'fonts/text_sample.mvec', 10}, label = \"<a id='ok'>okay</a>\" }()",
                                        "link");
        ASSERT_NE(text, nullptr);
        TWindowPoint onLink{-1, 5};
        for (int x = 0; x < 100 && onLink.x < 0; ++x) {
            if (text->OnMouseDown(TWindowPoint{x, 5}))
                onLink.x = x;
        }
        ASSERT_GE(onLink.x, 0) << "no point on the link";
        EXPECT_EQ(text->GetPressedLink(), TSharedString("ok"));
        EXPECT_TRUE(text->OnMouseUp(onLink));
        EXPECT_EQ(d.runs, disabled ? 0 : 1);
    }
}

TEST(DisableButtonTest, FrameOfTheFourLayers)
{
    DialogWithButton d;
    ASSERT_NE(d.button, nullptr);
    d.dialog->SetPosition(0, 0);
    // Buttons in layers 0, 1, 2 and 3, side by side.
    std::vector<RDisableButton*> buttons{d.button};
    for (int i = 1; i < 4; ++i) {
        const std::string name = "b" + std::to_string(i);
        buttons.push_back(d.rig.Make<RDisableButton>(d.dialog,
                                                     "RDisableButton{ name = '" + name +
                                                         "', x = " + std::to_string(10 + 20 * i) + ", y = 10, " +
                                                         kGraphics + " }()",
                                                     name.c_str()));
        ASSERT_NE(buttons.back(), nullptr);
    }
    buttons[1]->SetState(TButton::kStatePressed);
    buttons[2]->SetState(TButton::kStateOver);
    buttons[3]->SetDisabled(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[static_cast<size_t>(i)]->GetCurrentLayer(), i);
    const platform::Surface& frame = d.rig.DrawFrame(TColorF(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "disable_button_layers", "screens"));
}

}  // namespace
