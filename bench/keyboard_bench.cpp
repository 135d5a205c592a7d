// The on-screen keyboard on a headless 1024 x 768 screen: a layout of 60 keys
// (56 x 48 pictures with a cap each, the shift keys among them) on an
// 800 x 340 background, with 160 x 200 hands, in the default font.
//   Frame         one frame drawn by BKeyboardBase::Draw after PressChar('A')
//                 (its key and the right shift key down, the hands posed);
//   ReportFrame   the same layout in report mode with every key glowing;
//   ...Floor      the same pictures drawn straight through TTexture::Draw
//                 with their parameters fixed beforehand, and the caps' glyph
//                 runs, captured once, replayed through the renderer (target:
//                 the frames within 1.25 times their floors);
//   GlowPass      HighlightChar on every key, twice;
//   GlowCopy      the floor of a glow pass: the pixels of every key's picture
//                 copied into a picture of the same size, twice (target: the
//                 glow pass within 3 times it);
//   SilhouettePerKey  a white silhouette made anew for every key, twice:
//                 what glows would cost without sharing one per picture.
// Frames are drawn inside one 2D scene with the glyph cache warm.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "platform/raster_surface.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard/silhouette.h"
#include "tests/render/image_test_support.h"
#include "ui/font_cache.h"
#include "ui/style_lookup.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kKeyWidth = 56, kKeyHeight = 48;
constexpr int kHandWidth = 160, kHandHeight = 200;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A keyboard's window attributes.
class BenchStyle : public TStyleLookup {
public:
    BenchStyle(const char* mode, bool report) : m_mode(mode), m_report(report) { }
    double GetNumber(const char*, double defaultValue) const override { return defaultValue; }
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override
    {
        return std::strcmp(name, "mode") == 0 ? TSharedString(m_mode) : defaultValue;
    }
    bool GetBool(const char* name, bool defaultValue) const override
    {
        if (std::strcmp(name, "forceGhostHands") == 0)
            return true;
        if (std::strcmp(name, "ReportMode") == 0)
            return m_report;
        return defaultValue;
    }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }

private:
    const char* m_mode;
    bool m_report;
};

// A rounded block of `fill` inside a one-pixel `border`, transparent beyond.
std::vector<uint32_t> Block(int width, int height, uint32_t fill, uint32_t border, int radius)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x < radius ? radius - x : (x >= width - radius ? x - (width - radius - 1) : 0);
            const int dy = y < radius ? radius - y : (y >= height - radius ? y - (height - radius - 1) : 0);
            const int d = dx * dx + dy * dy;
            if (d > radius * radius)
                continue;
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1 || d > (radius - 1) * (radius - 1);
            pixels[static_cast<size_t>(y) * width + x] = edge ? border : fill;
        }
    }
    return pixels;
}

// Five rows of twelve keys: the marks, letters and digits of the key rows,
// the shift keys, Tab, Backspace, Enter, the space bar and eight keys of
// codes of their own.
std::string Layout()
{
    const char* rows[4] = {"`1234567890-", "qwertyuiop[]", "asdfghjkl;'\\", "\x01zxcvbnm,./\x02"};
    std::string xml = "<keyboard><background><image>background</image><x>512</x><y>300</y>"
                      "<directory>bench/keys/</directory></background>";
    auto key = [&xml](const std::string& name, int id, int id2, int row, int column, const std::string& cap) {
        xml += "<key><name>" + name + "</name><up>key</up><down>keydown</down><id>" + std::to_string(id) + "</id>";
        if (id2 > 0)
            xml += "<id2>" + std::to_string(id2) + "</id2>";
        xml += "<x>" + std::to_string(-352 + column * 64) + "</x><y>" + std::to_string(-128 + row * 64) + "</y>";
        if (!cap.empty())
            xml += "<text><x>28</x><y>24</y><t>" + cap + "</t><fontsize>16</fontsize></text><offset>1</offset>";
        xml += "</key>";
    };
    auto escaped = [](char c) {
        switch (c) {
        case '<':
            return std::string("&lt;");
        case '&':
            return std::string("&amp;");
        case '\\':
            return std::string("\\\\");
        default:
            return std::string(1, c);
        }
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 12; ++column) {
            const char c = rows[row][column];
            if (c == '\x01') {
                key("left_shift", -100, 0, row, column, "Shift");
                continue;
            }
            if (c == '\x02') {
                key("right_shift", -101, 0, row, column, "Shift");
                continue;
            }
            const char shifted = ToShiftedKeyRowChar(c);
            const char cap = c >= 'a' && c <= 'z' ? shifted : c;
            key(std::string(1, c), static_cast<unsigned char>(c),
                shifted != c ? static_cast<unsigned char>(shifted) : 0, row, column, escaped(cap));
        }
    }
    const int codes[12] = {9, 8, 13, 32, 200, 201, 202, 203, 204, 205, 206, 207};
    const char* caps[12] = {"Tab", "Bksp", "Enter", "Space", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
    for (int column = 0; column < 12; ++column)
        key(caps[column], codes[column], codes[column] == 13 ? 10 : 0, 4, column, caps[column]);
    return xml + "</keyboard>";
}

std::string Hands()
{
    std::string xml = "<hands><directory>bench/hands/</directory>";
    auto pose = [&xml](int id, const char* left, int lx, int ly, const char* right, int rx, int ry) {
        xml += "<key><id>" + std::to_string(id) + "</id><left><image>" + left + "</image><x>" + std::to_string(lx) +
               "</x><y>" + std::to_string(ly) + "</y></left><right><image>" + right + "</image><x>" +
               std::to_string(rx) + "</x><y>" + std::to_string(ry) + "</y></right></key>";
    };
    pose(-10, "lrest", -160, 60, "rrest", 160, 60);
    pose(-100, "lleftshift", -300, 90, "rrest", 160, 60);
    pose(-101, "lrest", -160, 60, "rrightshift", 300, 90);
    pose('a', "ltype", -250, 20, "rrest", 160, 60);
    return xml + "</hands>";
}

// One picture draw of a frame, its parameters fixed.
struct PictureDraw {
    std::shared_ptr<TTexture> texture;
    TDrawParams params;
};

// A list of glyph runs handed to the renderer.
struct SpanList {
    std::vector<platform::PaletteSpan> spans;
    int32_t originX, originY;
    std::vector<uint32_t> palette;
};

// What a frame of the keyboard draws: its pictures in drawing order, as
// TSprite::Draw walks the tree, and its caps' glyph runs in drawing order.
struct FrameFloor {
    std::vector<PictureDraw> pictures;
    std::vector<SpanList> runs;

    void Walk(const TSprite& sprite, const TDrawParams& parent)
    {
        if (!sprite.IsVisible())
            return;
        const TDrawParams combined = sprite.GetDrawParams().Combine(parent);
        for (const std::shared_ptr<TSprite>& child : sprite.GetChildren()) {
            if (child->GetLayer() < 0)
                Walk(*child, combined);
        }
        if (sprite.GetTexture())
            pictures.push_back({sprite.GetTexture(), combined});
        for (const std::shared_ptr<TSprite>& child : sprite.GetChildren()) {
            if (child->GetLayer() >= 0)
                Walk(*child, combined);
        }
    }
    void Capture(TRenderer* renderer, BKeyboardBase& keyboard)
    {
        Walk(*keyboard.GetRoot(), keyboard.GetDrawParams());
        const TDrawParams hands = keyboard.GetHandDrawParams();
        Walk(*keyboard.GetLeftHand(), hands);
        Walk(*keyboard.GetRightHand(), hands);
        renderer->SetSpanObserver([this](const platform::PaletteSpan* spans, int32_t count, int32_t originX,
                                         int32_t originY, const uint32_t* palette, int32_t paletteSize) {
            runs.push_back({{spans, spans + count}, originX, originY, {palette, palette + paletteSize}});
        });
        keyboard.Draw();
        renderer->SetSpanObserver(nullptr);
    }
    // The same pictures and glyph runs, the runs after the pictures.
    void Draw(TRenderer* renderer) const
    {
        for (const PictureDraw& draw : pictures)
            draw.texture->Draw(draw.params);
        for (const SpanList& list : runs)
            renderer->DrawSpans(list.spans.data(), static_cast<int32_t>(list.spans.size()), list.originX, list.originY,
                                list.palette.data(), static_cast<int32_t>(list.palette.size()));
    }
};

struct Fixture {
    Fixture()
    {
        SetPlatformTimerSource([] { return 1000u; });
        font = ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/default.mvec");
        Register(BKeyText::kFont, font);
        layout = Layout();
        hands = Hands();
        for (const char* name : {"keyboards/standard/standard.xml", "keyboards/reports/reportkey.xml"})
            Register(name, layout);
        Register("keyboards/standard/hands.xml", hands);
        auto picture = [this](const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) {
            Register(name + ".png",
                     image_test::WriteRgbaPng(static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels));
        };
        picture("bench/keys/background", 800, 340, Block(800, 340, 0xFF2B3A4Au, 0xFF6C7F93u, 12));
        picture("bench/keys/key", kKeyWidth, kKeyHeight, Block(kKeyWidth, kKeyHeight, 0xFF506A85u, 0xFF9FB6CCu, 6));
        picture("bench/keys/keydown", kKeyWidth, kKeyHeight, Block(kKeyWidth, kKeyHeight, 0xFF34465Au, 0xFF9FB6CCu, 6));
        for (const char* hand : {"lrest", "rrest", "ltype", "rtype", "lleftshift", "rrightshift"})
            picture(std::string("bench/hands/") + hand, kHandWidth, kHandHeight,
                    Block(kHandWidth, kHandHeight, 0xFFE8B890u, 0xFF5A3A28u, 40));

        manager = std::make_unique<TAssetManager>();
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);

        standard.PostInit(BenchStyle("", false));
        report.PostInit(BenchStyle("reportkey", true));
        standard.PressChar('A');
        for (const auto& [code, key] : report.GetKeys())
            report.HighlightChar(static_cast<char>(code), TColorF(0.0f, 0.5f, 0.0f, 0.5f));

        renderer->BeginDraw();
        renderer->Begin2d();
        standard.Draw();  // the glyph cache is warm from here on
        report.Draw();
    }
    ~Fixture()
    {
        renderer->End2d();
        renderer->EndFrame();
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
        ClearFontCache();
    }
    void Register(const std::string& name, const std::string& bytes)
    {
        files[name] = bytes;
        RegisterMemoryFile(name.c_str(), files[name].data(), static_cast<int>(files[name].size()));
    }

    std::map<std::string, std::string> files;
    std::string font, layout, hands;
    std::unique_ptr<TAssetManager> manager;
    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    TBkMiniVecDraw drawer;
    BKeyboardBase standard;
    BKeyboardBase report;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Counters(benchmark::State& state, const FrameFloor& floor)
{
    state.counters["pictures"] = static_cast<double>(floor.pictures.size());
    size_t spans = 0;
    for (const SpanList& list : floor.runs)
        spans += list.spans.size();
    state.counters["spans"] = static_cast<double>(spans);
}

// Frames of a keyboard drawn by its window.
void DrawFrames(benchmark::State& state, BKeyboardBase& keyboard)
{
    for (auto _ : state)
        keyboard.Draw();
    state.counters["keys"] = static_cast<double>(keyboard.GetKeys().size());
}

// The same frames' pictures and glyph runs drawn straight.
void DrawFloors(benchmark::State& state, BKeyboardBase& keyboard)
{
    Fixture& f = Shared();
    FrameFloor floor;
    floor.Capture(f.renderer, keyboard);
    for (auto _ : state)
        floor.Draw(f.renderer);
    Counters(state, floor);
}

void BM_KeyboardFrame(benchmark::State& state)
{
    DrawFrames(state, Shared().standard);
}
BENCHMARK(BM_KeyboardFrame)->Unit(benchmark::kMicrosecond);

void BM_KeyboardFrameFloor(benchmark::State& state)
{
    DrawFloors(state, Shared().standard);
}
BENCHMARK(BM_KeyboardFrameFloor)->Unit(benchmark::kMicrosecond);

void BM_ReportFrame(benchmark::State& state)
{
    DrawFrames(state, Shared().report);
}
BENCHMARK(BM_ReportFrame)->Unit(benchmark::kMicrosecond);

void BM_ReportFrameFloor(benchmark::State& state)
{
    DrawFloors(state, Shared().report);
}
BENCHMARK(BM_ReportFrameFloor)->Unit(benchmark::kMicrosecond);

// The keys a character reaches (all but the shift keys), each once.
std::vector<std::shared_ptr<BKeyboardKey>> CharacterKeys(const BKeyboardBase& keyboard)
{
    std::vector<std::shared_ptr<BKeyboardKey>> keys;
    for (const auto& [code, key] : keyboard.GetKeys()) {
        if (code == key->id && code >= 0 && code < 256)
            keys.push_back(key);
    }
    return keys;
}

void BM_GlowPass(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<char> characters;
    for (const std::shared_ptr<BKeyboardKey>& key : CharacterKeys(f.standard))
        characters.push_back(static_cast<char>(key->id));
    const TColorF colours[2] = {TColorF(0.5f, 0.0f, 0.0f, 0.5f), TColorF(0.0f, 0.0f, 0.5f, 0.5f)};
    for (auto _ : state) {
        for (const TColorF& colour : colours) {
            for (char c : characters)
                f.standard.HighlightChar(c, colour);
        }
    }
    state.counters["keys"] = static_cast<double>(characters.size());
}
BENCHMARK(BM_GlowPass)->Unit(benchmark::kMicrosecond);

// The up pictures of the keys of a glow pass.
std::vector<std::shared_ptr<TTexture>> KeyPictures(const BKeyboardBase& keyboard)
{
    std::vector<std::shared_ptr<TTexture>> pictures;
    for (const std::shared_ptr<BKeyboardKey>& key : CharacterKeys(keyboard))
        pictures.push_back(key->upImage->GetTexture());
    return pictures;
}

// Runs `work` on the up picture of every key of a glow pass, twice, per
// iteration.
template <class Work> void OnEveryKeyPictureTwice(benchmark::State& state, Work work)
{
    Fixture& f = Shared();
    const std::vector<std::shared_ptr<TTexture>> pictures = KeyPictures(f.standard);
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::shared_ptr<TTexture>& picture : pictures)
                work(picture);
        }
        benchmark::ClobberMemory();
    }
    state.counters["keys"] = static_cast<double>(pictures.size());
}

void BM_GlowCopy(benchmark::State& state)
{
    const std::shared_ptr<TTexture> target = TTexture::Create(kKeyWidth, kKeyHeight, true);
    OnEveryKeyPictureTwice(state, [&target](const std::shared_ptr<TTexture>& picture) {
        uint32_t* in = nullptr;
        uint32_t* out = nullptr;
        int inPitch = 0;
        int outPitch = 0;
        picture->Lock(in, inPitch);
        target->Lock(out, outPitch);
        for (uint32_t y = 0; y < picture->GetHeight(); ++y)
            std::memcpy(out + static_cast<size_t>(y) * outPitch, in + static_cast<size_t>(y) * inPitch,
                        picture->GetWidth() * sizeof(uint32_t));
        target->Unlock();
        picture->Unlock();
    });
}
BENCHMARK(BM_GlowCopy)->Unit(benchmark::kMicrosecond);

void BM_SilhouettePerKey(benchmark::State& state)
{
    OnEveryKeyPictureTwice(state, [](const std::shared_ptr<TTexture>& picture) {
        benchmark::DoNotOptimize(MakeWhiteSilhouette(picture));
    });
}
BENCHMARK(BM_SilhouettePerKey)->Unit(benchmark::kMicrosecond);

}  // namespace
