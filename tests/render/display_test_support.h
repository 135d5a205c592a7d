// Helpers of the display tests: a platform object with a fake main window and
// recording stand-ins, whose display slot holds the real display back end
// (TPlatformDisplay, and with it the renderer and TPlatformData) on a headless
// display system that answers from a capability record. The log, the data
// folders and the settings live in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_main.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "platform/headless_display.h"
#include "platform/presenter.h"
#include "platform/raster_surface.h"
#include "render/platform_data.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "tests/framework/file_test_support.h"
#include "tests/framework/platform_test_support.h"

namespace display_test {

// A texture the test owns pixel by pixel.
class TestTexture : public TRenderTexture {
public:
    TestTexture(int width, int height, bool alpha) : surface(width, height), width(width), height(height), alpha(alpha)
    {
    }
    TRenderSurfaceInfo GetRenderSurface() override
    {
        return TRenderSurfaceInfo{hasSurface ? &surface : nullptr, width, height, systemMemory, alpha};
    }

    platform::Surface surface;
    int width;
    int height;
    bool alpha;
    bool systemMemory = false;
    bool hasSurface = true;
};

class DisplayRig {
public:
    // displayXml: the content of "common:display.xml" when not empty.
    explicit DisplayRig(const platform::DisplayCapabilities& capabilities = {}, bool windowManager = true,
                        const std::string& displayXml = std::string())
    {
        if (!displayXml.empty())
            file_test::WriteBytes(CommonFile("display.xml"), displayXml);
        platform_test::Parts parts;
        parts.windowManager = windowManager;
        parts.cursorThread = false;
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        setup.factories.display = [this, capabilities](TPlatform&) {
            auto headless = std::make_unique<platform::HeadlessDisplaySystem>(capabilities);
            system = headless.get();
            return std::unique_ptr<TDisplayBackEnd>(std::make_unique<TPlatformDisplay>(std::move(headless)));
        };
        setup.createWindow = [this](const platform::WindowSettings&) {
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        SetPlatformTimerSource([this] { return now; });
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        OpenLogFile(LogFolder().c_str());
        platformObject = std::make_unique<TPlatform>(std::move(impl));
        platformObject->CreateMainWindow();
        platformObject->CreateSoundManager();
        platformObject->CreateDisplay();
        data = GetPlatformData();
        renderer = TRenderer::GetInstance();
    }

    ~DisplayRig()
    {
        platformObject.reset();
        OpenLogFile(nullptr);
    }

    DisplayRig(const DisplayRig&) = delete;
    DisplayRig& operator=(const DisplayRig&) = delete;

    std::string LogFolder() const { return env.temp / "logs"; }
    std::string LogText() const { return file_test::ReadBytes(LogFolder() + "/logfile.txt"); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    int CountLogged(const std::string& text) const
    {
        const std::string all = LogText();
        int count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
    std::string CommonFile(const std::string& name) const { return env.temp / ("common/" + name); }

    // The display set-up as the platform does it.
    bool SetDisplay(int width, int height, bool fullScreen)
    {
        return platformObject->SetDisplay(width, height, fullScreen);
    }

    // Adjusts what the display reads of the program's state from now on.
    void Adjust(std::function<void(TDisplaySituation&)> adjust) { data->SetSituationAdjuster(std::move(adjust)); }

    // Draws one frame in which `draw` runs (inside 2D); false when the frame
    // was skipped.
    template <typename Draw>
    bool Frame(Draw draw)
    {
        if (!renderer->BeginDraw())
            return false;
        if (renderer->Begin2d()) {
            draw();
            renderer->End2d();
        }
        renderer->EndFrame();
        return true;
    }
    bool Frame()
    {
        return Frame([] {});
    }

    const platform::Surface& LastFrame() const { return system->presenter.LastFrame(); }
    uint32_t FramesShown() const { return system->presenter.FrameCount(); }

    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    uint32_t now = 1000;
    std::unique_ptr<TPlatform> platformObject;
    platform::HeadlessDisplaySystem* system = nullptr;
    TPlatformData* data = nullptr;
    TRenderer* renderer = nullptr;
};

// An untextured quad in viewport coordinates.
inline bool DrawRect(TRenderer* renderer, float left, float top, float right, float bottom, uint32_t argb)
{
    TLitVertex quad[4];
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].z = 0.1f;
        quad[i].diffuse.SetValue(argb);
    }
    TVertexArray array;
    array.MakeKind2(quad, 4);
    return renderer->DrawVertices(kPrimitiveTriangleFan, array);
}

}  // namespace display_test
