// Helpers of the text engine's tests: fonts built in the test and entered in
// the file system as memory files, the committed test font, and a headless
// screen whose vector-font drawer the text engine draws with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "tests/render/vec_font_test_support.h"
#include "ui/font_cache.h"

namespace text_test {

using vec_font_test::Glyph;
using vec_font_test::Program;

// A font in which every glyph is 10 units wide with an ink box from 0 to 10
// (a filled square, or a bar for "|"), ascent 6 ("W"), descent 2 ("g").
// With the spacing factor 0.8 a size of 10 pixels gives a glyph scale of 4
// quarter pixels (one pixel) per unit, so each character is 10 pixels wide.
// "f" is wider in ink (12) than its advance (10); "-" is narrower (ink to 6).
// `codes` are the characters besides those; `advance` widens every glyph.
inline std::vector<uint8_t> FixedFont(const std::u32string& codes, int advance = 10)
{
    std::u32string all = U" W|fg-" + codes;
    std::vector<char32_t> sorted(all.begin(), all.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<Glyph> glyphs;
    for (char32_t code : sorted) {
        Glyph g;
        g.code = static_cast<uint32_t>(code);
        g.advance = static_cast<int16_t>(advance * 128);
        g.left = 0;
        g.right = static_cast<int16_t>(advance * 128);
        g.top = -6 * 128;
        g.bottom = 0;
        if (code == U'g')
            g.bottom = 2 * 128;
        if (code == U'f')
            g.right = 12 * 128;
        if (code == U'-')
            g.right = 6 * 128;
        if (code == U' ')
            g.right = 0;
        else
            g.program = Program().Left(1).Rect(128, -5 * 128, 9 * 128, 0).End().bytes;
        glyphs.push_back(g);
    }
    return vec_font_test::BuildFont(glyphs);
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Fonts entered in the file system under names for the length of a test,
// with an empty font cache before and after.
class MemoryFonts {
public:
    MemoryFonts() { ClearFontCache(); }
    ~MemoryFonts()
    {
        for (const std::string& name : m_names)
            RegisterMemoryFile(name.c_str(), nullptr, 0);
        ClearFontCache();
    }
    MemoryFonts(const MemoryFonts&) = delete;
    MemoryFonts& operator=(const MemoryFonts&) = delete;

    void Add(const std::string& name, std::vector<uint8_t> bytes)
    {
        m_files.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        m_names.push_back(name);
        RegisterMemoryFile(name.c_str(), m_files.back()->data(), static_cast<int>(m_files.back()->size()));
    }

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_files;
    std::vector<std::string> m_names;
};

// The committed test font (printable ASCII, Spanish letters, curly quotes,
// the euro sign).
inline std::vector<uint8_t> SampleFont()
{
    return ReadFile(std::string(TOLVA_TEST_DATA) + "/fonts/text_sample.mvec");
}

// A renderer on a headless screen whose drawer the text engine uses.
class Screen {
public:
    Screen(int width, int height, std::unique_ptr<THeadlessBackEnd> backEnd = nullptr)
    {
        SetPlatformTimerSource([] { return 1000u; });
        renderer = TRenderer::GetInstance();
        if (!backEnd)
            backEnd = std::make_unique<THeadlessBackEnd>(width, height);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, width, height));
        SetHeadlessVecDraw(&drawer);
    }
    ~Screen()
    {
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
        SetPlatformTimerSource({});
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // One frame on `background` in which `draw` runs inside 2D drawing; the
    // frame as shown.
    template <typename Draw> const platform::Surface& Frame(Draw draw, uint32_t background = 0xFFFFFFFFu)
    {
        renderer->BeginDraw();
        headless->GetBackBuffer()->Fill(background);
        if (renderer->Begin2d()) {
            draw();
            renderer->End2d();
        }
        renderer->EndFrame();
        return headless->GetPresenter().LastFrame();
    }

    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    TBkMiniVecDraw drawer;
};

}  // namespace text_test
