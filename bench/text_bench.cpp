// A lesson screen of text, as the lesson window writes it: 12 rows of 56
// columns in the monospaced font (even rows display lines in one font tag,
// odd rows typed lines with a font tag per character, the last with the
// cursor) and 20 short labels in the default font, on a headless 1024 x 768
// screen with the glyph cache warm. Per frame:
//   Layout  every text laid out anew;
//   Draw    every text drawn from its layout;
//   Frame   both (the target: under 3 ms, a quarter of the 12 ms frame);
//   Floor   what the frame's drawing hands the device (glyph runs as span
//           lists), captured once, replayed straight into the device;
//   Cold    a frame with an empty glyph cache (every glyph rasterised).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/raster_device.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "ui/font_cache.h"
#include "ui/text_layout.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRows = 12, kColumns = 56;

const char kLessonText[] =
    "Touch typing is a habit of the hands more than of the eyes: each finger rests on its home key and "
    "reaches out to a few neighbours, so that the eyes can stay on the text. Learners begin with the "
    "home row, then add the rows above and below, the numbers and the symbols, one small lesson at a time. "
    "Speed comes later and by itself; accuracy has to be earned first, because every mistake that is "
    "practised becomes a habit too. A few minutes every day do more than an hour once a week.";

const char* const kLabels[20] = {"Lesson 4: the home row",
                                 "<b>Speed</b>",
                                 "<b>Accuracy</b>",
                                 "<b>Errors</b>",
                                 "37 WPM",
                                 "96 %",
                                 "3",
                                 "Time",
                                 "1:24",
                                 "Level",
                                 "<i>Beginner</i>",
                                 "Next key:",
                                 "Press <b>F</b> with your left index finger.",
                                 "Pause",
                                 "Start",
                                 "Menu",
                                 "Keyboard",
                                 "Hands",
                                 "Options",
                                 "<font color='FF0000'>Stop on errors</font>"};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

struct Text {
    TSharedString markup;
    TRect rect;
    int flags;
    TSharedString face;
    int size;
};

// The texts of the screen, in the mark-up the lesson window writes.
std::vector<Text> LessonScreen()
{
    std::vector<Text> texts;
    const std::string lesson = kLessonText;
    for (int row = 0; row < kRows; ++row) {
        const std::string line = lesson.substr(static_cast<size_t>(row / 2 * kColumns), kColumns);
        std::string markup;
        if (row % 2 == 0) {
            markup = "<font color=\"000000\">" + line + "</font>";
        } else {
            for (size_t i = 0; i < line.size(); ++i)
                markup += std::string("<font color=\"") + (i % 11 == 5 ? "FF0000" : "0000FF") + "\">" + line[i] +
                          "</font>";
            if (row == kRows - 1)
                markup += "<cursor>";
        }
        texts.push_back(
            {markup.c_str(), TRect(40, 120 + row * 34, 1000, 150 + row * 34), 0, "fonts/couriermono.mvec", 24});
    }
    for (int i = 0; i < 20; ++i)
        texts.push_back({kLabels[i],
                         TRect(20 + (i % 5) * 200, 10 + (i / 5) * 26, 210 + (i % 5) * 200, 34 + (i / 5) * 26),
                         kTextCenter | kTextMiddle, TSharedString(), i < 4 ? 20 : 16});
    return texts;
}

struct Fixture {
    Fixture()
    {
        for (const char* name : {"fonts/couriermono.mvec", "fonts/default.mvec"}) {
            files.push_back(ReadFile(std::string(TOLVA_ASSET_DIR) + "/" + name));
            RegisterMemoryFile(name, files.back().data(), static_cast<int>(files.back().size()));
        }
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);
        renderer->BeginDraw();
        renderer->Begin2d();
        texts = LessonScreen();
        Layout();
        Draw();  // the glyph cache is warm from here on
    }
    ~Fixture()
    {
        renderer->End2d();
        renderer->EndFrame();
        SetHeadlessVecDraw(nullptr);
        layouts.clear();
        TRenderer::DestroyInstance();
        ClearFontCache();
    }

    void Layout()
    {
        layouts.clear();
        for (const Text& text : texts)
            layouts.push_back(CreateTextLayout(text.markup, text.rect.right - text.rect.left,
                                               text.rect.bottom - text.rect.top, text.flags, text.face, text.size,
                                               TColorF(0.1f, 0.1f, 0.2f, 1.0f)));
    }
    void Draw()
    {
        for (size_t i = 0; i < texts.size(); ++i) {
            TTextDrawParams params;
            params.rect = texts[i].rect;
            layouts[i]->Draw(params);
        }
    }

    std::vector<std::vector<uint8_t>> files;
    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    TBkMiniVecDraw drawer;
    std::vector<Text> texts;
    std::vector<std::unique_ptr<TTextLayout>> layouts;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_TextLayout(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.Layout();
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

void BM_TextDraw(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.Draw();
}
BENCHMARK(BM_TextDraw)->Unit(benchmark::kMicrosecond);

void BM_TextFrame(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.Layout();
        f.Draw();
    }
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMicrosecond);

// What one frame's drawing hands the device, in order: glyph runs as span
// lists with their origin and palette, anything else as screen-vertex arrays.
struct FrameCapture {
    struct Draw {
        bool spans;
        int32_t type;  // vertices: the primitive type
        int32_t originX, originY;
        size_t palette;  // spans: index into palettes
        std::vector<platform::PaletteSpan> runs;
        std::vector<TScreenVertex> vertices;
    };
    std::vector<Draw> draws;
    std::vector<std::vector<uint32_t>> palettes;
    size_t spanCount = 0, vertexCount = 0, otherArrays = 0;

    void Record(TRenderer* renderer, const std::function<void()>& frame)
    {
        renderer->SetSpanObserver([this](const platform::PaletteSpan* spans, int32_t count, int32_t originX,
                                         int32_t originY, const uint32_t* palette, int32_t paletteSize) {
            // The drawer hands every list its one palette; each content is
            // kept once, as the device sees few distinct ones.
            std::vector<uint32_t> colours(palette, palette + paletteSize);
            const auto known = std::find(palettes.begin(), palettes.end(), colours);
            const size_t index = static_cast<size_t>(known - palettes.begin());
            if (known == palettes.end())
                palettes.push_back(std::move(colours));
            Draw draw{true, 0, originX, originY, index, {spans, spans + count}, {}};
            draws.push_back(std::move(draw));
            spanCount += static_cast<size_t>(count);
        });
        renderer->SetDrawObserver([this](int32_t type, const TVertexArray& array) {
            if (array.GetKind() != 3) {
                ++otherArrays;
                return;
            }
            const auto* first = static_cast<const TScreenVertex*>(array.GetVertices());
            draws.push_back({false, type, 0, 0, 0, {}, std::vector<TScreenVertex>(first, first + array.GetCount())});
            vertexCount += static_cast<size_t>(array.GetCount());
        });
        frame();
        renderer->SetSpanObserver(nullptr);
        renderer->SetDrawObserver(nullptr);
    }

    void Replay(platform::RasterDevice& device) const
    {
        for (const Draw& draw : draws) {
            if (draw.spans) {
                const std::vector<uint32_t>& palette = palettes[draw.palette];
                device.DrawSpans(draw.runs.data(), static_cast<uint32_t>(draw.runs.size()), draw.originX, draw.originY,
                                 palette.data(), static_cast<uint32_t>(palette.size()));
            } else {
                device.DrawPrimitive(static_cast<platform::PrimitiveType>(draw.type), platform::VertexFormat::Screen,
                                     draw.vertices.data(), static_cast<uint32_t>(draw.vertices.size()));
            }
        }
    }
};

void BM_TextFloor(benchmark::State& state)
{
    Fixture& f = Shared();
    FrameCapture capture;
    capture.Record(f.renderer, [&f] { f.Draw(); });
    if (capture.spanCount == 0 || capture.otherArrays != 0) {
        // An empty capture would time an empty loop; arrays that are not
        // screen vertices would be left out of the replay.
        state.SkipWithError("the frame's drawing was not captured whole");
        return;
    }
    platform::RasterDevice* device = f.headless->GetDevice();
    f.renderer->SetTexture(nullptr);
    // The replay must light the very pixels the frame lit.
    platform::Surface& screen = *f.headless->GetBackBuffer();
    screen.Fill(0xFFFFFFFFu);
    f.Draw();
    const std::vector<uint32_t> drawn(screen.Pixels(), screen.Pixels() + screen.Pitch() * screen.Height());
    screen.Fill(0xFFFFFFFFu);
    capture.Replay(*device);
    if (!std::equal(drawn.begin(), drawn.end(), screen.Pixels())) {
        state.SkipWithError("the replayed frame differs from the drawn one");
        return;
    }
    for (auto _ : state)
        capture.Replay(*device);
    state.counters["batches"] = static_cast<double>(capture.draws.size());
    state.counters["spans"] = static_cast<double>(capture.spanCount);
    state.counters["vertices"] = static_cast<double>(capture.vertexCount);
    state.counters["palettes"] = static_cast<double>(capture.palettes.size());
}
BENCHMARK(BM_TextFloor)->Unit(benchmark::kMicrosecond);

void BM_TextColdFrame(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.drawer.ClearCache();
        state.ResumeTiming();
        f.Layout();
        f.Draw();
    }
    state.counters["glyphs"] = static_cast<double>(f.drawer.GetCachedGlyphCount());
}
BENCHMARK(BM_TextColdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
