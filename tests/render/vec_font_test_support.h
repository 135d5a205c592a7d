// Helpers of the vector-font tests: glyph programs and whole ".mvec" files
// built in the test, and a headless screen to draw glyphs on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/log.h"
#include "framework/platform_timer.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "tests/framework/file_test_support.h"

namespace vec_font_test {

// A glyph program; coordinates in file units (128 to a font unit).
class Program {
public:
    Program& Group() { return Byte(1); }
    Program& Left(uint8_t style) { return Byte(2).Byte(style); }
    Program& Right(uint8_t style) { return Byte(3).Byte(style); }
    Program& Move(int x, int y) { return Byte(4).Point(x, y); }
    Program& Line(int x, int y) { return Byte(5).Point(x, y); }
    Program& Curve(int cx, int cy, int x, int y) { return Byte(6).Point(cx, cy).Point(x, y); }
    Program& Colour(uint8_t r, uint8_t g, uint8_t b) { return Byte(7).Byte(r).Byte(g).Byte(b); }
    Program& End() { return Byte(8); }
    Program& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    Program& Point(int x, int y)
    {
        for (int v : {x, y}) {
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        return *this;
    }
    // A closed rectangle, corners in file units.
    Program& Rect(int left, int top, int right, int bottom)
    {
        return Move(left, top).Line(right, top).Line(right, bottom).Line(left, bottom).Line(left, top);
    }

    std::vector<uint8_t> bytes;
};

struct Glyph {
    uint32_t code = 0;
    int16_t left = 0, right = 0, top = 0, bottom = 0, advance = 0;
    std::vector<uint8_t> program = {8};
};

inline void Put16(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A font file of the glyphs in the order given, programs one after another.
inline std::vector<uint8_t> BuildFont(const std::vector<Glyph>& glyphs)
{
    std::vector<uint8_t> out{'M', 'V', 'C', '4'};
    Put16(out, static_cast<int>(glyphs.size()));
    out.resize(12, 0);
    uint32_t offset = static_cast<uint32_t>(12 + 18 * glyphs.size());
    for (const Glyph& g : glyphs) {
        Put32(out, g.code);
        for (int v : {g.left, g.right, g.top, g.bottom, g.advance})
            Put16(out, v);
        Put32(out, offset);
        offset += static_cast<uint32_t>(g.program.size());
    }
    for (const Glyph& g : glyphs)
        out.insert(out.end(), g.program.begin(), g.program.end());
    return out;
}

// A headless screen of the renderer, a temporary log folder and a fixed clock.
class Screen {
public:
    Screen(int width, int height)
    {
        OpenLogFile(m_folder.c_str());
        SetPlatformTimerSource([] { return 1000u; });
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(width, height);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, width, height));
    }
    ~Screen()
    {
        TRenderer::DestroyInstance();
        SetPlatformTimerSource({});
        OpenLogFile(nullptr);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    std::string LogText() const
    {
        std::string text;
        if (FILE* file = std::fopen((m_folder + "/logfile.txt").c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

    // One frame on opaque black in which `draw` runs inside 2D drawing; the
    // frame as shown.
    template <typename Draw> const platform::Surface& Frame(Draw draw)
    {
        renderer->BeginDraw();
        headless->GetBackBuffer()->Fill(0xFF000000u);
        if (renderer->Begin2d()) {
            draw();
            renderer->End2d();
        }
        renderer->EndFrame();
        return headless->GetPresenter().LastFrame();
    }

    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;

private:
    const file_test::TempFolder m_temp;
    const std::string& m_folder = m_temp.Path();
};

}  // namespace vec_font_test
