// The keyboard panel on a fixture "scripts/keyboard.lua": what its script
// builds and its finishing step sets (the glow in its layer, the skill bar by
// level, the ten-key scale, the empty percent bar, the speed at 0); the
// button functions from Lua, with two panels and after the last is gone; the
// bars for fractions out of range and not numbers; the speed read-out by
// mode and setting; children missing or of another kind; no application
// state; the glow looping on a hand-moved clock; and the panel drawn at rest
// and in mid-lesson.
#include "screens/lesson/keyboard_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/screens/lesson/keyboard_panel_fixture.h"

namespace {

using keyboard_panel_test::PanelRig;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The layer a button of the panel shows; -1 when it is not a disable button.
int Layer(RKeyboardWindow* panel, const char* name)
{
    TWindow* window = panel->FindChild(name, -1);
    return window && window->IsKindOf(RDisableButton::GetClassId())
               ? static_cast<RDisableButton*>(window)->GetCurrentLayer()
               : -1;
}

TEST(KeyboardPanelTest, TheScriptBuildsThePanelAndItsFinishingStepSetsItUp)
{
    PanelRig r;
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetClassName(), "RKeyboardWindow");
    EXPECT_TRUE(panel->IsKindOf(RKeyboardWindow::GetClassId()));
    EXPECT_TRUE(panel->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(panel->IsKindOf(TImage::GetClassId()));
    EXPECT_FALSE(panel->IsKindOf(RWindow::GetClassId()));

    // The script's children are the panel's.
    for (const char* name : {"btn_start", "btn_pause", "btn_start_spritelayer", "txt_wpm", "dial_wpm",
                             "lesson_skill_bar", "lesson_percent_bar"}) {
        TWindow* child = panel->FindChild(name, -1);
        ASSERT_NE(child, nullptr) << name;
        EXPECT_EQ(child->GetParent(), panel) << name;
    }

    // The glow: its animation, its place, in the start button's layer.
    const std::shared_ptr<TAnimatedSprite>& glow = panel->GetGlow();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetLayer(), 0);
    ASSERT_NE(glow->GetAnimatedTexture(), nullptr);
    EXPECT_EQ(glow->GetAnimatedTexture()->GetFrameCount(), keyboard_panel_test::kGlowFrames);
    const TVec3 place = glow->GetDrawParams().transform.m[2];
    EXPECT_EQ(place.x, 38.0f);
    EXPECT_EQ(place.y, 27.0f);
    RSpriteLayer* layer = r.FindAs<RSpriteLayer>(panel, "btn_start_spritelayer");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetRootSprite()->GetChildren().size(), 1u);
    EXPECT_EQ(layer->GetRootSprite()->GetChildren().front(), glow);

    // A new player: the skill bar at 0.3, nothing typed, speed 0, the
    // script's own scale.
    EXPECT_EQ(r.Width(panel, "lesson_skill_bar"), 60);
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 0);
    EXPECT_EQ(r.Text(panel, "txt_wpm"), "0");
    ASSERT_NE(r.Dial(panel), nullptr);
    EXPECT_EQ(r.Dial(panel)->GetValue(), 0.0f);
    EXPECT_EQ(r.Text(panel, "txt_wpmguage_max"), "120");
    // Both buttons start as the script made them.
    EXPECT_EQ(Layer(panel, "btn_start"), 0);
    EXPECT_EQ(Layer(panel, "btn_pause"), 3);
}

TEST(KeyboardPanelTest, LuaFunctionsDisableAndEnableTheButtons)
{
    PanelRig r;
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    const struct {
        const char* call;
        int start;
        int pause;
    } steps[] = {
        {"DisableStart()", 3, 3}, {"EnablePause()", 3, 0},  {"EnableStart()", 0, 0},
        {"DisablePause()", 0, 3}, {"DisablePause()", 0, 3}, {"EnableStart(1, 'x')", 0, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.call);
        EXPECT_EQ(r.rig.Lua(step.call), "");
        EXPECT_EQ(Layer(panel, "btn_start"), step.start);
        EXPECT_EQ(Layer(panel, "btn_pause"), step.pause);
    }
    // The same from the program.
    panel->DisableStart();
    panel->EnablePause();
    EXPECT_EQ(Layer(panel, "btn_start"), 3);
    EXPECT_EQ(Layer(panel, "btn_pause"), 0);
}

TEST(KeyboardPanelTest, TheNewestPanelStillOpenAnswersTheFunctionsAndNoneAfterTheLast)
{
    PanelRig r;
    RKeyboardWindow* chooser = r.MakePanel("chooser_panel");
    RKeyboardWindow* lesson = r.MakePanel("lesson_panel");
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(r.rig.Lua("DisableStart()"), "");
    EXPECT_EQ(Layer(lesson, "btn_start"), 3);
    EXPECT_EQ(Layer(chooser, "btn_start"), 0);

    // The lesson screen closes: the chooser's panel takes the calls again.
    r.Destroy(lesson);
    EXPECT_EQ(r.rig.Lua("DisableStart(); EnablePause()"), "");
    EXPECT_EQ(Layer(chooser, "btn_start"), 3);
    EXPECT_EQ(Layer(chooser, "btn_pause"), 0);
    EXPECT_EQ(r.rig.Lua("EnableStart()"), "");
    EXPECT_EQ(Layer(chooser, "btn_start"), 0);

    // No panel left: the calls do nothing, each name says so once.
    r.Destroy(chooser);
    r.rig.log.Clear();
    EXPECT_EQ(r.rig.Lua("EnableStart(); EnableStart(); DisablePause()"), "");
    EXPECT_EQ(r.rig.log.Count("Lua function EnableStart called after its object was destroyed"), 1);
    EXPECT_EQ(r.rig.log.Count("Lua function DisablePause called after its object was destroyed"), 1);
}

TEST(KeyboardPanelTest, BarsShowTheLeftPartOfTheirPicture)
{
    PanelRig r;
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    const int height = r.Height(panel, "lesson_percent_bar");
    const struct {
        float fraction;
        int width;
    } rows[] = {{-0.5f, 0}, {0.0f, 0}, {0.333f, 66}, {1.0f, 200}, {1.5f, 200}, {kNaN, 0}, {0.999f, 199}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fraction);
        panel->SetBar("lesson_percent_bar", row.fraction);
        EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), row.width);
        EXPECT_EQ(r.Height(panel, "lesson_percent_bar"), height);
        panel->SetPercentBar(row.fraction);
        EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), row.width);
        panel->SetSkillBar(row.fraction);
        EXPECT_EQ(r.Width(panel, "lesson_skill_bar"), row.width);
    }
    // A name that is not there, or not an image: nothing happens.
    const TRect text = panel->FindChild("txt_wpm", -1)->GetRect();
    panel->SetBar("no_such_bar", 0.5f);
    panel->SetBar("txt_wpm", 0.5f);
    EXPECT_EQ(RectText(panel->FindChild("txt_wpm", -1)->GetRect()), RectText(text));
}

TEST(KeyboardPanelTest, TheSkillBarFollowsTheLevelOfTheUsersMode)
{
    const struct {
        int mode;
        int level;
        int width;
    } rows[] = {{0, 0, 60}, {0, 1, 120}, {0, 2, 180}, {0, 3, 60}, {1, 1, 120}, {1, 2, 180}, {1, -1, 60}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.level));
        PanelRig r;
        CUserProfile& profile = r.Profile();
        profile.SetFreshStart(true);
        profile.SetMode(row.mode);
        profile.SetLevel(row.mode, row.level);
        // The other mode's level plays no part.
        profile.SetLevel(1 - row.mode, 2);
        RKeyboardWindow* panel = r.MakePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(r.Width(panel, "lesson_skill_bar"), row.width);
        EXPECT_FLOAT_EQ(RKeyboardWindow::SkillBarFraction(row.level) * 200.0f, static_cast<float>(row.width));
    }
}

TEST(KeyboardPanelTest, TheTenKeyPadTakesItsScaleFromTheStringTable)
{
    using keyboard_panel_test::kScaleNames;
    using keyboard_panel_test::kStandardScale;
    const char* const tenKey[] = {"k0", "k67", "k133", "k200", "k267", "k333", "k400"};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PanelRig r;
        r.SetStrings({{"lesson_kpm_min", "k0"},
                      {"lesson_kpm_low", "k67"},
                      {"lesson_kpm_lowmid", "k133"},
                      {"lesson_kpm_mid", "k200"},
                      {"lesson_kpm_midhigh", "k267"},
                      {"lesson_kpm_high", "k333"},
                      {"lesson_kpm_max", "k400"}});
        r.Profile().SetMode(mode);
        RKeyboardWindow* panel = r.MakePanel();
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(r.Text(panel, kScaleNames[i]), mode == 1 ? tenKey[i] : kStandardScale[i]) << kScaleNames[i];
    }
}

TEST(KeyboardPanelTest, TheSpeedShowsAsANumberAndOnTheDial)
{
    const struct {
        const char* what;
        int mode;
        bool meter;
        int speed;
        bool number;  // "txt_wpm" is there
        const char* text;
        float dial;
    } rows[] = {
        {"60 words a minute: half the standard scale", 0, true, 60, true, "60", 0.5f},
        {"119 words: divided as floats", 0, true, 119, true, "119", 119.0f / 120.0f},
        {"200 keystrokes on the ten-key pad", 1, true, 200, true, "200", 0.5f},
        {"500 keystrokes: the dial stops at its end", 1, true, 500, true, "500", 1.0f},
        {"below 0", 0, true, -10, true, "-10", 0.0f},
        {"speed meter off: neither moves", 0, false, 60, true, "0", 0.0f},
        {"speed meter off on the ten-key pad", 1, false, 400, true, "0", 0.0f},
        {"no number: the dial moves all the same", 0, true, 90, false, nullptr, 0.75f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PanelRig r;
        if (!row.number)
            r.WriteScript(keyboard_panel_test::PanelScript({"txt_wpm"}));
        r.Profile().SetMode(row.mode);
        r.Settings().SetSpeedMeterShown(row.meter);
        RKeyboardWindow* panel = r.MakePanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(r.Dial(panel), nullptr);
        panel->SetSpeed(row.speed);
        if (row.number)
            EXPECT_EQ(r.Text(panel, "txt_wpm"), row.text);
        else
            EXPECT_EQ(panel->FindChild("txt_wpm", -1), nullptr);
        EXPECT_FLOAT_EQ(r.Dial(panel)->GetValue(), row.dial);
    }
}

TEST(KeyboardPanelTest, ChildrenOfAnotherKindAreSkipped)
{
    PanelRig r;
    r.SetStrings({{"lesson_kpm_min", "k0"}, {"lesson_kpm_max", "k400"}, {"pause", "pause"}, {"dial", "dial"}});
    // Every child the panel uses is of another kind, and the percent bar is
    // an image without a picture; one scale label is a text window.
    r.WriteScript(keyboard_panel_test::MismatchedPanelScript());
    r.Profile().SetMode(1);
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> rects;
    for (TWindow* child : panel->GetChildren())
        rects.push_back(RectText(child->GetRect()));
    EXPECT_EQ(RectText(panel->FindChild("lesson_percent_bar", -1)->GetRect()), "10,130,110,142");
    panel->EnableStart();
    panel->DisableStart();
    panel->EnablePause();
    panel->DisablePause();
    panel->SetSpeed(60);
    panel->SetPercentBar(0.5f);
    panel->SetSkillBar(1.0f);
    r.DrawFrame();
    std::vector<std::string> after;
    for (TWindow* child : panel->GetChildren())
        after.push_back(RectText(child->GetRect()));
    EXPECT_EQ(after, rects);
    // The glow has no layer to go in; the labels keep their texts but the
    // one text window's.
    EXPECT_EQ(panel->GetGlow()->GetParent(), nullptr);
    EXPECT_EQ(r.Text(panel, "txt_wpmguage_max"), "k400");
    EXPECT_EQ(r.Text(panel, "btn_pause"), "pause");
    EXPECT_EQ(r.Text(panel, "dial_wpm"), "dial");
}

TEST(KeyboardPanelTest, MissingChildrenAreSkipped)
{
    PanelRig r;
    r.WriteScript("");
    r.Profile().SetMode(1);
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetChildCount(), 0);
    panel->EnableStart();
    panel->DisablePause();
    panel->SetSpeed(60);
    panel->SetPercentBar(0.5f);
    EXPECT_EQ(panel->GetGlow()->GetParent(), nullptr);
    r.DrawFrame();
}

TEST(KeyboardPanelTest, WithoutAnApplicationStateTheDefaultsOfANewPlayer)
{
    PanelRig r;
    r.Profile().SetMode(1);
    r.Settings().SetSpeedMeterShown(false);
    r.DestroyAppState();
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(r.Width(panel, "lesson_skill_bar"), 60);
    EXPECT_EQ(r.Text(panel, "txt_wpmguage_max"), "120");
    panel->SetSpeed(60);
    EXPECT_EQ(r.Text(panel, "txt_wpm"), "60");
    EXPECT_FLOAT_EQ(r.Dial(panel)->GetValue(), 0.5f);
}

// The glow loops while it is visible, and only its part of the screen is
// drawn again, only when it shows something new: each frame of it, and its
// end, which the next frame follows by starting it again.
TEST(KeyboardPanelTest, TheGlowLoopsWhileItIsVisible)
{
    PanelRig r;
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    const std::shared_ptr<TAnimatedSprite>& glow = panel->GetGlow();
    TWindowManager& manager = *r.rig.ui.manager;
    const TRect glowArea = panel->FindChild("btn_start_spritelayer", -1)->GetScreenRect();
    EXPECT_FALSE(glow->IsPlaying(-1));
    // The first frame starts it; a frame asks for no other by itself.
    r.DrawFrame();
    EXPECT_FALSE(manager.IsInvalidated());
    EXPECT_TRUE(glow->IsPlaying(-1));
    EXPECT_EQ(glow->GetCurrentFrame(), 0);
    // It shows its frames as the clock moves, then ends...
    std::vector<int> frames;
    for (int i = 0; i < keyboard_panel_test::kGlowSteps; ++i) {
        r.Settle();
        r.Advance(keyboard_panel_test::kGlowFrameMs);
        frames.push_back(glow->GetCurrentFrame());
        EXPECT_FALSE(manager.IsWholeScreenInvalidated()) << i;
        EXPECT_EQ(manager.GetInvalidRect(), glowArea) << i;
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1, 1}));
    EXPECT_FALSE(glow->IsPlaying(-1));
    EXPECT_FALSE(glow->IsDone(-1));
    // ... and the next frame starts it again.
    r.DrawFrame();
    EXPECT_TRUE(glow->IsPlaying(-1));
    EXPECT_EQ(glow->GetCurrentFrame(), 0);
    // Also after it died.
    glow->Die();
    EXPECT_TRUE(glow->IsDone(-1));
    r.DrawFrame();
    EXPECT_TRUE(glow->IsPlaying(-1));

    // A hidden glow plays to its end and is not started again: the screen
    // rests.
    glow->SetVisible(false);
    for (int i = 0; i < keyboard_panel_test::kGlowSteps; ++i)
        r.Advance(keyboard_panel_test::kGlowFrameMs);
    r.Settle();
    EXPECT_FALSE(glow->IsPlaying(-1));
    r.Advance(10 * keyboard_panel_test::kGlowFrameMs);
    EXPECT_FALSE(manager.IsInvalidated());
}

TEST(KeyboardPanelTest, ThePanelAtRestAndInMidLesson)
{
    PanelRig r;
    RKeyboardWindow* panel = r.MakePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(raster_test::MatchesGolden(r.DrawFrame(), "keyboard_panel_at_rest", "screens"));

    // Typing: the run started, pause on offer, a third typed at 45 words a
    // minute, level 1.
    panel->DisableStart();
    panel->EnablePause();
    panel->SetPercentBar(0.35f);
    panel->SetSpeed(45);
    panel->SetSkillBar(RKeyboardWindow::SkillBarFraction(1));
    r.Advance(2 * keyboard_panel_test::kGlowFrameMs);
    EXPECT_TRUE(raster_test::MatchesGolden(r.DrawFrame(), "keyboard_panel_mid_lesson", "screens"));
}

}  // namespace
