// Helpers of the sprite and animation tests: a headless screen with an asset
// manager (optionally a whole platform, for its task list and random
// numbers), solid and patterned textures, image and animation files in
// memory, and the last frame drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform_timer.h"
#include "platform/raster_surface.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "tests/framework/file_test_support.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"

namespace sprite_test {

// A blank texture filled with one colour (0xAARRGGBB).
inline std::shared_ptr<TTexture> SolidTexture(int width, int height, uint32_t argb)
{
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture || !texture->Lock(pixels, pitch))
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * pitch + x] = argb;
    texture->Unlock();
    return texture;
}

// Little-endian writer of binary animation files.
class Bytes {
public:
    Bytes& Tag(const char* tag)
    {
        m_bytes.append(tag, 4);
        return *this;
    }
    Bytes& Int(int32_t value)
    {
        const uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& Short(int16_t value)
    {
        const uint16_t v = static_cast<uint16_t>(value);
        m_bytes += static_cast<char>(v & 0xFF);
        m_bytes += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Int(static_cast<int32_t>(bits));
    }
    // A string: its byte count, then the bytes.
    Bytes& Str(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    Bytes& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Get() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// One frame record of a binary animation file.
struct AnmFrame {
    int32_t regx = 0, regy = 0, x = 0, y = 0, w = 0, h = 0;
    float alpha = 1.0f;
    float transform[6] = {-10000000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::string name;
    struct Point {
        int32_t x, y;
        std::string name;
    };
    std::vector<Point> points;
};

// A whole binary animation file of version 1 or 2.
inline std::string MakeAnm(int32_t version, const std::string& image, const std::vector<AnmFrame>& frames,
                           const std::string* script = nullptr, const std::string& mask = std::string())
{
    Bytes b;
    b.Tag("ANIM").Int(0).Int(version).Str("walk").Str("artist");
    b.Tag("IMGN").Int(3).Int(4).Int(64).Int(32);
    if (version == 1)
        b.Float(0.5f).Float(0.5f).Float(0.5f).Float(0.5f);
    b.Str(image).Str(mask);
    b.Tag("FRMS").Int(static_cast<int32_t>(frames.size()));
    for (const AnmFrame& f : frames) {
        b.Int(f.regx).Int(f.regy).Int(f.x).Int(f.y).Int(f.w).Int(f.h);
        if (version > 1)
            b.Float(f.alpha);
        for (float t : f.transform)
            b.Float(t);
        b.Str(f.name).Int(static_cast<int32_t>(f.points.size()));
        for (const AnmFrame::Point& p : f.points)
            b.Int(p.x).Int(p.y).Str(p.name);
    }
    if (script)
        b.Tag("SCRP").Str(*script);
    return b.Get();
}

// The renderer on a headless screen of width x height, destroyed with it.
class HeadlessScreen {
public:
    HeadlessScreen(int width, int height) : renderer(TRenderer::GetInstance())
    {
        auto backEnd = std::make_unique<THeadlessBackEnd>(width, height);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, width, height));
    }
    ~HeadlessScreen() { TRenderer::DestroyInstance(); }
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

    // Draws one frame (cleared to opaque black) in which `draw` runs in 2D.
    template <typename Draw> void Frame(Draw draw)
    {
        ASSERT_TRUE(renderer->BeginDraw());
        renderer->FillRect(TRect(0, 0, 4096, 4096), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(renderer->Begin2d());
        draw();
        renderer->End2d();
        renderer->EndFrame();
    }
    const platform::Surface& LastFrame() { return headless->GetPresenter().LastFrame(); }
    uint32_t Pixel(int x, int y) { return LastFrame().Pixel(x, y); }

    TRenderer* renderer;
    THeadlessBackEnd* headless = nullptr;
};

// The log of a test, in a temporary folder.
class TestLog {
public:
    TestLog() { OpenLogFile(m_folder.Path().c_str()); }
    ~TestLog() { OpenLogFile(nullptr); }
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    std::string LogText() const { return file_test::ReadBytes(m_folder.Path() + "/logfile.txt"); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

private:
    file_test::TempFolder m_folder;
};

// A headless screen with an asset manager and files in memory.
class ScreenRig : public TestLog, public HeadlessScreen {
public:
    ScreenRig(int width, int height) : HeadlessScreen(width, height)
    {
        SetPlatformTimerSource([this] { return now; });
        ResetFileSystem();
        manager = std::make_unique<TAssetManager>();
    }
    ~ScreenRig()
    {
        manager.reset();
        ResetFileSystem();
        SetPlatformTimerSource({});
    }

    uint32_t now = 1000;
    image_test::MemoryFiles files;
    std::unique_ptr<TAssetManager> manager;
};

// A platform (stand-ins for its managers; its asset manager, task list and
// random numbers are real) with a headless screen for the renderer and a
// timer moved by hand.
class PlatformRig {
public:
    PlatformRig(int width, int height) : platform(env), screen(width, height)
    {
        SetPlatformTimerSource([this] { return now; });
    }
    PlatformRig(const PlatformRig&) = delete;
    PlatformRig& operator=(const PlatformRig&) = delete;

    TTaskList& Tasks() { return platform.platform->GetTaskList(); }
    // Moves the timer on and runs the platform's task list.
    void Advance(uint32_t milliseconds)
    {
        now += milliseconds;
        Tasks().Update(TTaskList::kModeNormal);
    }

    template <typename Draw> void Frame(Draw draw) { screen.Frame(draw); }
    const platform::Surface& LastFrame() { return screen.LastFrame(); }
    std::string LogText() const { return log.LogText(); }
    bool Logged(const std::string& text) const { return log.Logged(text); }

    uint32_t now = 1000;
    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platform;
    // After the platform: the log and the screen go first.
    TestLog log;
    HeadlessScreen screen;
    image_test::MemoryFiles files;
};

}  // namespace sprite_test
