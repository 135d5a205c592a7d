// Helpers of the widget tests: a window manager with the real script host on
// a platform whose fake window holds the clipboard, a headless screen that
// frames are drawn on, pictures and sounds in memory, a sound manager on a
// fake device, and the messages that reached the probe windows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform_timer.h"
#include "platform/raster_surface.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"
#include "tests/render/sound/sound_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/text_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/window_renderer.h"
#include "ui/window_script.h"

namespace widget_test {

// A command loop for the script's coroutine: it notes each message it is
// handed and runs the command that comes with it.
inline const char kCommandLoop[] = R"(
received = ''
function CommandLoop()
  while true do
    local m, f = HandleGetMessage()
    if m then received = received .. m.type .. ':' .. m.name .. ';' end
    if f then f() end
  end
end
)";

// A picture that shows which way it is turned: the top-left pixel white, the
// rest of the top row yellow, the rest of the left column blue, the other
// pixels `fill` (0xAARRGGBB).
inline std::vector<uint32_t> MarkedPixels(uint32_t width, uint32_t height, uint32_t fill)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, fill);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t& p = pixels[static_cast<size_t>(y) * width + x];
            if (x == 0 && y == 0)
                p = 0xFFFFFFFFu;
            else if (y == 0)
                p = 0xFFFFE000u;
            else if (x == 0)
                p = 0xFF2040FFu;
        }
    }
    return pixels;
}

// The window type "Probe" of a rig (RegisterProbeType): a plain window that
// logs its destruction to the rig's window log.
inline Log*& ProbeLog()
{
    static Log* log = nullptr;
    return log;
}
inline std::unique_ptr<TWindow> CreateProbe()
{
    return std::make_unique<ProbeWindow>(*ProbeLog(), "");
}

// Which window library the rig's scripts get: a small stand-in that creates
// windows from tables as they stand ("beginGroup" included), or the host's
// own.
enum class Library { kStandIn, kBuiltIn };

class WidgetRig {
public:
    explicit WidgetRig(int screenWidth = 160, int screenHeight = 120, Library library = Library::kStandIn)
        : screen(screenWidth, screenHeight)
    {
        SetPlatformTimerSource([this] { return now; });
        fonts.Add("fonts/text_sample.mvec", text_test::SampleFont());
        fonts.Add("fonts/default.mvec", text_test::SampleFont());
        AddFile("sounds/click.ogg", text_test::ReadFile(sound_test::Fixture("short_22050_mono.ogg")));
        AddFile("sounds/over.ogg", text_test::ReadFile(sound_test::Fixture("tone_22050_mono.ogg")));
        ui.manager->SetScript(host);
        if (library == Library::kStandIn) {
            EXPECT_TRUE(host->DoLuaString(script_test::kCreateLibrary));
        }
        EXPECT_TRUE(host->DoLuaString(kCommandLoop));
        ui.log.clear();
    }
    ~WidgetRig() { host.reset(); }
    WidgetRig(const WidgetRig&) = delete;
    WidgetRig& operator=(const WidgetRig&) = delete;

    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        files.Add(name, std::string(bytes.begin(), bytes.end()));
    }
    // A PNG in memory of width x height 0xAARRGGBB pixels (alpha kept).
    void AddPicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
    {
        files.Add(name, image_test::WriteRgbaPng(width, height, pixels));
    }

    // Runs Lua text in the script host; "" when it ran without error.
    std::string Lua(const std::string& code) { return script_test::RunLua(host->GetState(), code); }
    std::string Global(const char* name) { return script_test::Global(host->GetState(), name); }
    // Runs Lua text that makes windows under the current window and returns
    // the window named `name` below `parent` as a T (null when it is not one).
    template <class T> T* Make(TWindow* parent, const std::string& lua, const char* name)
    {
        EXPECT_EQ(Lua(lua), "");
        TWindow* window = parent->FindChild(name, -1);
        return window && window->IsKindOf(T::GetClassId()) ? static_cast<T*>(window) : nullptr;
    }
    // Scripts may make windows of the type "Probe".
    void RegisterProbeType()
    {
        ProbeLog() = &ui.log;
        ui.manager->RegisterWindowType("Probe", &CreateProbe);
    }
    // A window of that name (a probe) was deleted.
    bool Destroyed(const std::string& name) const
    {
        const std::string line = name + " destroyed";
        return std::find(ui.log.begin(), ui.log.end(), line) != ui.log.end();
    }
    // Starts the script's coroutine in CommandLoop, waiting for a message.
    void StartCommandLoop()
    {
        ASSERT_TRUE(host->DoLuaString("return function() CommandLoop() end"));
        ASSERT_TRUE(host->IsYielded());
    }

    // The messages the probe windows were offered, in order, as "<window>
    // message <type> <name>".
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : ui.log) {
            if (line.find(" message ") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    // Draws a frame of the window tree on the headless screen (the root
    // screen cleared to `background`) and returns it.
    const platform::Surface& DrawFrame(const TColorF& background)
    {
        ui.root->SetBackground(background);
        ui.manager->SetRenderer(GetProgramRenderer());
        ui.manager->SetDrawingSuspended(false);
        ui.manager->Invalidate();
        ui.host->time += 1000;
        ui.manager->DrawFrame();
        ui.manager->SetDrawingSuspended(true);
        ui.manager->SetRenderer(&ui.renderer);
        return screen.headless->GetPresenter().LastFrame();
    }
    // Draws a frame (through the recording renderer), which leaves the screen
    // valid.
    void Settle()
    {
        ui.manager->SetDrawingSuspended(false);
        ui.host->time += 1000;
        ui.manager->DrawFrame();
        ui.manager->SetDrawingSuspended(true);
        ASSERT_FALSE(ui.manager->IsInvalidated());
    }

    uint32_t now = 10000;
    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest running{env};
    text_test::Screen screen;
    image_test::MemoryFiles files;
    text_test::MemoryFonts fonts;
    sound_test::FakeSoundSystem sound;
    script_test::LogLines log;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
};

// How many copies of a sound were started (and not yet ended).
inline size_t Plays(const std::shared_ptr<TSound>& sound)
{
    return sound ? sound->GetData()->Instances().size() : 0;
}

}  // namespace widget_test
