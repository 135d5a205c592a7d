// The keyboard panel's fixture, for its tests and its benchmark: a panel
// script ("scripts/keyboard.lua") with the children the panel uses, its
// pictures and the glow's animation ("buttons/greenbutton") made in memory,
// on the screen tests' harness.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "screens/app/app_window.h"
#include "screens/app/disable_button.h"
#include "screens/app/screen_hooks.h"
#include "screens/app/sprite_layer.h"
#include "screens/lesson/gauges.h"
#include "screens/lesson/keyboard_panel.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sprite_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tests/ui/widget_test_support.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/animation_script_host.h"
#include "ui/image.h"
#include "ui/text.h"

namespace keyboard_panel_test {

// The glow: frames 0 to 3 and back to 1, 80 ms each, six steps.
constexpr int kGlowFrames = 4;
constexpr int kGlowSteps = 6;
constexpr uint32_t kGlowFrameMs = 80;
inline const char kGlowScript[] = R"(
function DoAnim()
  local order = {0, 1, 2, 3, 2, 1}
  for i = 1, 6 do
    SetCurrentFrame(order[i])
    WaitLuaNextFrame(80)
  end
end
)";

// The dial sweeps from the lower left over the top to the lower right: the
// needle points right at angle 0 and turns clockwise.
constexpr double kDialMin = 2.35619449;  // 3/4 pi
constexpr double kDialMax = 7.06858347;  // 9/4 pi

// The names of the dial's scale labels and the script's standard scale.
inline const char* const kScaleNames[7] = {"txt_wpmguage_min", "txt_wpmguage_low",     "txt_wpmguage_lowmid",
                                           "txt_wpmguage_mid", "txt_wpmguage_midhigh", "txt_wpmguage_high",
                                           "txt_wpmguage_max"};
inline const char* const kStandardScale[7] = {"0", "20", "40", "60", "80", "100", "120"};

inline bool Omitted(const std::vector<std::string>& omit, const std::string& name)
{
    for (const std::string& o : omit)
        if (o == name)
            return true;
    return false;
}

// The panel's script: 560 x 160, children at fixed places; `omit` names
// children left out.
inline std::string PanelScript(const std::vector<std::string>& omit = {})
{
    std::string s = "-- The keyboard panel of the tests.\n"
                    "RWindow{ name = 'panel_back', w = 560, h = 160, bgcolor = {0.15, 0.19, 0.25, 1} }()\n";
    const auto add = [&](const std::string& name, const std::string& line) {
        if (!Omitted(omit, name))
            s += line + "\n";
    };
    add("btn_start", "RDisableButton{ name = 'btn_start', x = 16, y = 16, graphics = {'kb/start0.png', "
                     "'kb/start1.png', 'kb/start2.png', 'kb/start3.png'} }()");
    add("btn_start_spritelayer", "RSpriteLayer{ name = 'btn_start_spritelayer', x = 16, y = 16, w = 120, h = 54 }()");
    add("btn_pause", "RDisableButton{ name = 'btn_pause', x = 150, y = 16, disabled = true, graphics = "
                     "{'kb/pause0.png', 'kb/pause1.png', 'kb/pause2.png', 'kb/pause3.png'} }()");
    add("txt_wpm", "Text{ name = 'txt_wpm', x = 250, y = 20, w = 110, h = 44, flags = 5, "
                   "font = {'fonts/text_sample.mvec', 30, {1, 1, 1, 1}}, label = '0' }()");
    add("lesson_skill_bar", "Bitmap{ name = 'lesson_skill_bar', x = 16, y = 96, image = 'kb/skill.png' }()");
    add("lesson_percent_bar", "Bitmap{ name = 'lesson_percent_bar', x = 16, y = 124, image = 'kb/percent.png' }()");
    std::string dial = "KDial{ name = 'dial_wpm', x = 400, y = 8, w = 144, h = 144, needle = 'kb/needle.png', "
                       "centerX = 72, centerY = 72, needle_regX = 10, needle_regY = 4, minRot = " +
                       std::to_string(kDialMin) + ", maxRot = " + std::to_string(kDialMax) +
                       ", startingPos = 0, Bitmap{ name = 'dial_face', x = 2, y = 2, image = 'kb/face.png' }";
    // The scale around the dial.
    for (int i = 0; i < 7; ++i) {
        const double angle = kDialMin + (kDialMax - kDialMin) * i / 6.0;
        const int x = static_cast<int>(std::lround(72 + 50 * std::cos(angle))) - 14;
        const int y = static_cast<int>(std::lround(72 + 50 * std::sin(angle))) - 7;
        if (!Omitted(omit, kScaleNames[i]))
            dial += ", Text{ name = '" + std::string(kScaleNames[i]) + "', x = " + std::to_string(x) +
                    ", y = " + std::to_string(y) +
                    ", w = 28, h = 14, flags = 5, "
                    "font = {'fonts/text_sample.mvec', 10, {0.1, 0.1, 0.2, 1}}, label = '" +
                    kStandardScale[i] + "' }";
    }
    add("dial_wpm", dial + " }()");
    return s;
}

// A script whose children of those names are all of other kinds (and the
// percent bar an image without a picture); one scale label is a text.
inline std::string MismatchedPanelScript()
{
    return "Bitmap{ name = 'btn_start', x = 16, y = 16, image = 'kb/start0.png' }()\n"
           "Text{ name = 'btn_pause', x = 150, y = 16, w = 80, h = 20, label = 'pause' }()\n"
           "RWindow{ name = 'btn_start_spritelayer', x = 16, y = 16, w = 120, h = 54 }()\n"
           "Bitmap{ name = 'txt_wpm', x = 250, y = 20, image = 'kb/start0.png' }()\n"
           "Text{ name = 'dial_wpm', x = 400, y = 8, w = 40, h = 20, label = 'dial' }()\n"
           "KBar{ name = 'lesson_skill_bar', x = 10, y = 100, w = 100, h = 12 }()\n"
           "Bitmap{ name = 'lesson_percent_bar', x = 10, y = 130, w = 100, h = 12 }()\n"
           "Bitmap{ name = 'txt_wpmguage_min', x = 0, y = 0, image = 'kb/start0.png' }()\n"
           "Text{ name = 'txt_wpmguage_max', x = 0, y = 0, w = 40, h = 20, label = 'max' }()\n";
}

// --- Pictures ---

inline uint32_t Argb(int a, int r, int g, int b)
{
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// A rounded button face of one colour with a lighter top half and a dark rim.
inline std::vector<uint32_t> ButtonPixels(int width, int height, int r, int g, int b)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0u);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x < 8 ? 8 - x : (x >= width - 8 ? x - (width - 9) : 0);
            const int dy = y < 8 ? 8 - y : (y >= height - 8 ? y - (height - 9) : 0);
            const int d2 = dx * dx + dy * dy;
            if (d2 > 64)
                continue;
            const bool rim = d2 > 36 || x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const int lift = y < height / 2 ? 30 : 0;
            pixels[static_cast<size_t>(y) * width + x] = rim ? Argb(255, r / 2, g / 2, b / 2)
                                                             : Argb(255, std::min(255, r + lift),
                                                                    std::min(255, g + lift), std::min(255, b + lift));
        }
    }
    return pixels;
}

// Four frames of a soft oval glow, side by side, each brighter than the last.
constexpr int kGlowWidth = 64;
constexpr int kGlowHeight = 30;
inline std::vector<uint32_t> GlowPixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kGlowWidth) * kGlowFrames * kGlowHeight, 0u);
    for (int f = 0; f < kGlowFrames; ++f) {
        for (int y = 0; y < kGlowHeight; ++y) {
            for (int x = 0; x < kGlowWidth; ++x) {
                const double nx = (x + 0.5 - kGlowWidth / 2.0) / (kGlowWidth / 2.0);
                const double ny = (y + 0.5 - kGlowHeight / 2.0) / (kGlowHeight / 2.0);
                const double d = 1.0 - (nx * nx + ny * ny);
                if (d <= 0.0)
                    continue;
                const int alpha = static_cast<int>(d * (70 + 50 * f));
                pixels[static_cast<size_t>(y) * kGlowWidth * kGlowFrames + f * kGlowWidth + x] = Argb(alpha, 190, 255,
                                                                                                      150);
            }
        }
    }
    return pixels;
}

// A bar picture: a gradient from `from` to `to` (0xRRGGBB), 200 x 12.
inline std::vector<uint32_t> BarPixels(uint32_t from, uint32_t to)
{
    std::vector<uint32_t> pixels(200 * 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Darker along the top and bottom edges.
            const int edge = y < 2 || y > 9 ? 30 : 0;
            const auto mix = [&](int shift) {
                const int a = static_cast<int>((from >> shift) & 0xFF);
                const int b = static_cast<int>((to >> shift) & 0xFF);
                return std::max(a + (b - a) * x / 199 - edge, 0);
            };
            pixels[static_cast<size_t>(y) * 200 + x] = Argb(255, mix(16), mix(8), mix(0));
        }
    }
    return pixels;
}

// The dial's face: a light disc with a dark rim, 140 x 140.
inline std::vector<uint32_t> FacePixels()
{
    std::vector<uint32_t> pixels(140 * 140, 0u);
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 140; ++x) {
            const double dx = x + 0.5 - 70.0;
            const double dy = y + 0.5 - 70.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r < 66.0)
                pixels[static_cast<size_t>(y) * 140 + x] = Argb(255, 232, 236, 240);
            else if (r < 70.0)
                pixels[static_cast<size_t>(y) * 140 + x] = Argb(255, 60, 66, 80);
        }
    }
    return pixels;
}

// A needle 54 x 8 pointing right, its hub at (10, 4).
inline std::vector<uint32_t> NeedlePixels()
{
    std::vector<uint32_t> pixels(54 * 8, 0u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 54; ++x) {
            const int dx = x - 10;
            const int dy = y - 4;
            uint32_t& p = pixels[static_cast<size_t>(y) * 54 + x];
            if (dx * dx + dy * dy <= 12)
                p = Argb(255, 40, 40, 48);
            else if (x > 10 && std::abs(2 * y - 7) <= 7 - (x - 10) * 6 / 43)
                p = Argb(255, 210, 40, 30);
        }
    }
    return pixels;
}

// --- The rig ---

// The screen tests' harness (a ScreenRig, or a rig made on one) with the
// panel's script, pictures and glow, and the animation scripts that play the
// glow.
template <class Screen> class BasicPanelRig {
public:
    BasicPanelRig() : rig(screen.rig)
    {
        InstallAnimationScripts();
        AddPictures();
        WriteScript(PanelScript());
    }
    ~BasicPanelRig() { SetAnimationScriptFactory(nullptr); }
    BasicPanelRig(const BasicPanelRig&) = delete;
    BasicPanelRig& operator=(const BasicPanelRig&) = delete;

    void WriteScript(const std::string& text) { rig.files.Add(RKeyboardWindow::kScript, text); }
    void SetStrings(const std::vector<std::pair<std::string, std::string>>& rows) { screen.SetStrings(rows); }

    // A panel made by a script on the screen at (20, 20).
    RKeyboardWindow* MakePanel(const std::string& name = "keyboard")
    {
        return rig.Make<RKeyboardWindow>(
            rig.ui.root, "KeyboardWindow{ name = '" + name + "', x = 20, y = 20, w = 560, h = 160 }()", name.c_str());
    }
    // Takes a panel out and deletes it, as a closed screen's panel goes.
    void Destroy(TWindow* panel)
    {
        panel->GetParent()->RemoveChild(panel);
        rig.ui.manager->DeleteLater(panel);
        rig.ui.manager->FlushDeletions();
    }
    void DestroyAppState()
    {
        CAppState::Destroy();
        screen.app = nullptr;
    }
    CUserProfile& Profile() { return screen.Doc().GetProfile(); }
    CSettings& Settings() { return screen.Doc().GetSettings(); }

    template <class T> T* FindAs(TWindow* panel, const char* name)
    {
        TWindow* window = panel->FindChild(name, -1);
        return window && window->IsKindOf(T::GetClassId()) ? static_cast<T*>(window) : nullptr;
    }
    Gauges::KDial* Dial(TWindow* panel) { return FindAs<Gauges::KDial>(panel, "dial_wpm"); }
    int Width(TWindow* panel, const char* name) { return panel->FindChild(name, -1)->GetWidth(); }
    int Height(TWindow* panel, const char* name) { return panel->FindChild(name, -1)->GetHeight(); }
    // A text window's text; "(none)" when it is not a text window.
    std::string Text(TWindow* panel, const char* name)
    {
        TText* text = FindAs<TText>(panel, name);
        return text ? text->GetText().CStr() : "(none)";
    }

    // Moves the clock on and runs the platform's tasks (the animations).
    void Advance(uint32_t milliseconds)
    {
        rig.now += milliseconds;
        rig.running.platform->GetTaskList().Update(TTaskList::kModeNormal);
    }
    // A frame drawn without the screen, which leaves it valid.
    void Settle() { rig.Settle(); }
    const platform::Surface& DrawFrame() { return rig.DrawFrame(TColorF(0.05f, 0.06f, 0.08f, 1.0f)); }

    Screen screen;
    widget_test::WidgetRig& rig;

private:
    void AddPictures()
    {
        const int colours[4][3] = {{46, 150, 80}, {30, 110, 60}, {70, 190, 110}, {120, 124, 128}};
        const int pauses[4][3] = {{60, 110, 190}, {40, 80, 150}, {90, 140, 220}, {120, 124, 128}};
        for (int i = 0; i < 4; ++i) {
            rig.AddPicture("kb/start" + std::to_string(i) + ".png", 120, 54,
                           ButtonPixels(120, 54, colours[i][0], colours[i][1], colours[i][2]));
            rig.AddPicture("kb/pause" + std::to_string(i) + ".png", 80, 54,
                           ButtonPixels(80, 54, pauses[i][0], pauses[i][1], pauses[i][2]));
        }
        rig.AddPicture("kb/skill.png", 200, 12, BarPixels(0xC08020u, 0xFFE060u));
        rig.AddPicture("kb/percent.png", 200, 12, BarPixels(0x2060C0u, 0x60D0FFu));
        rig.AddPicture("kb/face.png", 140, 140, FacePixels());
        rig.AddPicture("kb/needle.png", 54, 8, NeedlePixels());
        rig.AddPicture("buttons/greenbutton.png", kGlowWidth * kGlowFrames, kGlowHeight, GlowPixels());
        std::vector<sprite_test::AnmFrame> frames(kGlowFrames);
        for (int i = 0; i < kGlowFrames; ++i) {
            frames[static_cast<size_t>(i)].x = i * kGlowWidth;
            frames[static_cast<size_t>(i)].w = kGlowWidth;
            frames[static_cast<size_t>(i)].h = kGlowHeight;
            frames[static_cast<size_t>(i)].regx = kGlowWidth / 2;
            frames[static_cast<size_t>(i)].regy = kGlowHeight / 2;
        }
        const std::string script = kGlowScript;
        rig.files.Add("buttons/greenbutton.anm", sprite_test::MakeAnm(2, "greenbutton.png", frames, &script));
    }
};

using PanelRig = BasicPanelRig<screen_test::ScreenRig>;

}  // namespace keyboard_panel_test
