// Helpers of the keyboard tests: the fixture layouts and hands files of
// tests/data/keyboards entered under "keyboards/", their pictures made in
// memory, the committed test font as the caps' font, keyboards finished from
// plain styles, and a frame of a keyboard's sprite tree with its hands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "render/sprite.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tests/render/image_test_support.h"
#include "tests/render/sprite_test_support.h"
#include "tests/ui/text_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text_layout.h"

// Texts print as text in failure messages.
inline void PrintTo(const TSharedString& text, std::ostream* out)
{
    *out << '"' << text.CStr() << '"';
}

namespace keyboard_test {

inline const std::string kFixtureFolder = std::string(TOLVA_TEST_DATA) + "/keyboards";
// Where the fixture layouts find their pictures.
inline const std::string kPictureFolder = "keyboards/fixture/";
inline const std::string kHandFolder = "keyboards/fixture/hands/";

// A key picture: a face inside a border one pixel wide, the four corner
// pixels transparent.
inline std::vector<uint32_t> KeyPixels(uint32_t width, uint32_t height, uint32_t face, uint32_t border)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, face);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool edgeX = x == 0 || x + 1 == width;
            const bool edgeY = y == 0 || y + 1 == height;
            uint32_t& p = pixels[static_cast<size_t>(y) * width + x];
            if (edgeX && edgeY)
                p = 0;
            else if (edgeX || edgeY)
                p = border;
        }
    }
    return pixels;
}

constexpr uint32_t kHandWidth = 24;
constexpr uint32_t kHandHeight = 32;

// A hand of 24 x 32 seen from above: a palm, four fingers and a thumb (on
// the right for a left hand), outlined. `reach` is the finger drawn long
// with a red tip (0 little finger to 3 index finger, -1 none).
inline std::vector<uint32_t> HandPixels(bool left, uint32_t skin, int reach)
{
    std::vector<uint32_t> shape(static_cast<size_t>(kHandWidth) * kHandHeight, 0);
    auto fill = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const int mx = left ? x : static_cast<int>(kHandWidth) - 1 - x;
                shape[static_cast<size_t>(y) * kHandWidth + static_cast<size_t>(mx)] = colour;
            }
        }
    };
    fill(3, 15, 19, 31, skin);
    const int tops[4] = {8, 5, 4, 6};
    for (int f = 0; f < 4; ++f) {
        const int top = f == reach ? 1 : tops[f];
        fill(3 + 4 * f, top, 6 + 4 * f, 16, skin);
        if (f == reach)
            fill(3 + 4 * f, top, 6 + 4 * f, top + 2, 0xFFD03020u);
    }
    fill(19, 17, 23, 24, skin);
    // The outline: transparent pixels beside the hand.
    std::vector<uint32_t> pixels = shape;
    for (int y = 0; y < static_cast<int>(kHandHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kHandWidth); ++x) {
            if (shape[static_cast<size_t>(y) * kHandWidth + static_cast<size_t>(x)] != 0)
                continue;
            for (int d = 0; d < 4; ++d) {
                const int nx = x + (d == 0) - (d == 1);
                const int ny = y + (d == 2) - (d == 3);
                if (nx >= 0 && ny >= 0 && nx < static_cast<int>(kHandWidth) && ny < static_cast<int>(kHandHeight) &&
                    shape[static_cast<size_t>(ny) * kHandWidth + static_cast<size_t>(nx)] != 0) {
                    pixels[static_cast<size_t>(y) * kHandWidth + static_cast<size_t>(x)] = 0xFF5A3A28u;
                    break;
                }
            }
        }
    }
    return pixels;
}

// The pictures the fixtures name, as PNG files in memory.
inline void AddFixturePictures(image_test::MemoryFiles& files)
{
    auto add = [&](const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
        files.Add(name + ".png", image_test::WriteRgbaPng(width, height, pixels));
    };
    struct Background {
        const char* name;
        uint32_t width, height, fill, border;
    };
    const Background backgrounds[] = {
        {"bg_standard", 200, 100, 0xFF2B3A4Au, 0xFF6C7F93u}, {"bg_ergonomic", 200, 100, 0xFF3A2B4Au, 0xFF7F6C93u},
        {"bg_undersea", 200, 100, 0xFF1F6F8Bu, 0xFF9AD3E0u}, {"bg_report", 200, 100, 0xFFF4F1E8u, 0xFFB8B2A0u},
        {"bg_numeric", 100, 120, 0xFF2B3A4Au, 0xFF6C7F93u},
    };
    for (const Background& b : backgrounds)
        add(kPictureFolder + b.name, b.width, b.height, KeyPixels(b.width, b.height, b.fill, b.border));
    struct KeySet {
        const char* prefix;
        uint32_t up, down, border;
    };
    const KeySet sets[] = {
        {"", 0xFF506A85u, 0xFF34465Au, 0xFF9FB6CCu},
        {"u", 0xFFCFE8F0u, 0xFF9CC9D8u, 0xFF2E6E80u},
        {"r", 0xFFD8DEE6u, 0xFFB9C2CEu, 0xFF7A8594u},
    };
    for (const KeySet& s : sets) {
        const std::string p = kPictureFolder + s.prefix;
        add(p + "key", 18, 18, KeyPixels(18, 18, s.up, s.border));
        add(p + "keydown", 18, 18, KeyPixels(18, 18, s.down, s.border));
        add(p + "wide", 30, 18, KeyPixels(30, 18, s.up, s.border));
        add(p + "widedown", 30, 18, KeyPixels(30, 18, s.down, s.border));
        add(p + "space", 80, 14, KeyPixels(80, 14, s.up, s.border));
        add(p + "spacedown", 80, 14, KeyPixels(80, 14, s.down, s.border));
    }
    const uint32_t skin = 0xFFE8B890u;
    add(kHandFolder + "lrest", kHandWidth, kHandHeight, HandPixels(true, skin, -1));
    add(kHandFolder + "rrest", kHandWidth, kHandHeight, HandPixels(false, skin, -1));
    add(kHandFolder + "ltype", kHandWidth, kHandHeight, HandPixels(true, skin, 3));
    add(kHandFolder + "rtype", kHandWidth, kHandHeight, HandPixels(false, skin, 3));
    add(kHandFolder + "lleftshift", kHandWidth, kHandHeight, HandPixels(true, skin, 0));
    add(kHandFolder + "rrightshift", kHandWidth, kHandHeight, HandPixels(false, skin, 0));
}

// A style of text, boolean and number attributes.
inline MapStyle Style(std::initializer_list<std::pair<const std::string, std::string>> strings,
                      std::initializer_list<std::pair<const std::string, bool>> bools = {},
                      std::initializer_list<std::pair<const std::string, double>> numbers = {})
{
    MapStyle style(numbers);
    style.strings = strings;
    style.bools = bools;
    return style;
}

// The fixtures in the file system with their pictures and the caps' font,
// an asset manager and a headless screen whose text drawer draws the caps.
class KeyboardRig {
public:
    explicit KeyboardRig(int width = 220, int height = 120) : screen(width, height)
    {
        ResetFileSystem();
        IndexDirectory(kFixtureFolder, "keyboards/");
        manager = std::make_unique<TAssetManager>();
        fonts.Add(BKeyText::kFont, text_test::SampleFont());
        AddFixturePictures(files);
    }
    ~KeyboardRig()
    {
        keyboards.clear();
        manager.reset();
        ResetFileSystem();
    }
    KeyboardRig(const KeyboardRig&) = delete;
    KeyboardRig& operator=(const KeyboardRig&) = delete;

    // A keyboard finished from the style, kept until the rig goes.
    BKeyboardBase& Make(const TStyleLookup& style)
    {
        keyboards.push_back(std::make_unique<BKeyboardBase>());
        keyboards.back()->PostInit(style);
        return *keyboards.back();
    }
    // A keyboard of the mode with the layout file read and its sprites built.
    BKeyboardBase& Load(const std::string& layout)
    {
        keyboards.push_back(std::make_unique<BKeyboardBase>());
        keyboards.back()->LoadLayout(layout.c_str());
        keyboards.back()->BuildSprites();
        return *keyboards.back();
    }
    void AddFile(const std::string& name, const std::string& bytes) { files.Add(name, bytes); }

    // A frame of the keyboard as the window draws itself: its sprite tree
    // and its hands.
    const platform::Surface& DrawFrame(BKeyboardBase& keyboard, uint32_t background = 0xFFFFFFFFu)
    {
        return screen.Frame([&] { keyboard.Draw(); }, background);
    }

    sprite_test::TestLog log;
    text_test::Screen screen;
    text_test::MemoryFonts fonts;
    image_test::MemoryFiles files;
    std::unique_ptr<TAssetManager> manager;
    std::vector<std::unique_ptr<BKeyboardBase>> keyboards;
};

// The name of a texture's file without its folder and extension; "-" for none.
inline std::string PictureName(const std::shared_ptr<TSprite>& sprite)
{
    if (!sprite || !sprite->GetTexture())
        return "-";
    std::string name = sprite->GetTexture()->GetFileName().CStr();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A sprite's translation.
inline std::pair<float, float> Position(const TSprite& sprite)
{
    const TVec3& t = sprite.GetDrawParams().transform.m[2];
    return {t.x, t.y};
}

}  // namespace keyboard_test
