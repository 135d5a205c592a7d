// Printing a window tree: a Letter page at 300 dpi from a 1024 x 768 page of
// five windows (a 512 x 384 picture, a panel of 20 bars, two columns of 20
// text lines, a footer band), through the real window manager on a headless
// screen, into a PDF in memory:
//
//   Whole      the tree drawn into one texture, read back and fitted to the
//              printable width (the progress graphs' and key report's way)
//   PerChild   each of the five children drawn into a texture of its own and
//              placed at its scaled position (the summary's way)
//   WholeDrawingOnly   the share of Whole that is drawing the tree
//
// Peers in the same run, drawing the same page with cairo:
//
//   CairoVector   the page drawn straight into the PDF: the picture as an
//                 image, bars as rectangles, text as glyphs
//   CairoRaster   the page drawn by cairo into a 1024 x 768 picture, which is
//                 then placed on the PDF page as Whole places its texture
//
// Target: Whole at most 1.5 times CairoRaster. Reported: bytes of the PDF.
#include <cairo-pdf.h>
#include <cairo.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "platform/print_backend.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "screens/app/app_window.h"
#include "screens/app/print_job.h"
#include "screens/app/window_printing.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"
#include "ui/font_cache.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPictureWidth = 512;
constexpr int kPictureHeight = 384;
constexpr int kBars = 20;
constexpr int kLines = 40;
constexpr int kLineHeight = 16;
constexpr int kFontSize = 14;
// The page: Letter at 300 dpi, the picture fitted to the printable width.
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr int kMargin = 75;
constexpr int kPrintedWidth = 2400;
constexpr int kPrintedHeight = 1800;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A photograph-like picture: soft gradients.
std::vector<uint32_t> PicturePixels()
{
    std::vector<uint32_t> pixels(size_t(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            pixels[size_t(y) * kPictureWidth + x] = 0xFF000000u | uint32_t(x / 2) << 16 |
                                                    uint32_t((x + y) / 4 % 256) << 8 | uint32_t(y * 2 / 3);
    return pixels;
}

// The page's parts, shared by the windows and the cairo peers.
struct Bar {
    int x, y, w, h;
    float r, g, b;
};
std::vector<Bar> Bars()
{
    std::vector<Bar> bars;
    for (int i = 0; i < kBars; ++i) {
        const int height = 40 + (i * 37) % 300;
        bars.push_back({560 + i * 22, 16 + 360 - height, 18, height, 0.2f + 0.03f * i, 0.4f, 0.8f - 0.03f * i});
    }
    return bars;
}
std::string Line(int i)
{
    char text[80];
    std::snprintf(text, sizeof(text), "Lesson %d: %d words a minute, %d%% accurate, %d errors", i + 1, 20 + i % 30,
                  80 + i % 20, i % 7);
    return text;
}

class BenchHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override { return 1000; }
    bool IsForeground() override { return true; }
    bool IsFullScreen() override { return false; }
    bool IsDisplayReady() override { return true; }
    bool IsDisplayUsable() override { return true; }
    bool KeepsFramePaceInBackground() override { return false; }
    void PostQuit(int) override { }
    TTaskList& GetFrameTasks() override { return m_tasks; }

private:
    TTaskList m_tasks;
};

// A printer that keeps the document in memory.
class MemoryPrinter : public platform::PdfSpoolBackend {
public:
    MemoryPrinter() : PdfSpoolBackend(nullptr, [] { return std::time_t(1577934245); }) { }
    size_t bytes = 0;

protected:
    bool Open(const std::string&, bool, platform::PaperSize& paper) override
    {
        paper = platform::LetterPaper();
        return true;
    }
    platform::PrintOutcome Deliver(const std::vector<unsigned char>& pdf) override
    {
        bytes = pdf.size();
        return {true, 1, ""};
    }
};

struct Page {
    Page()
    {
        SetPlatformTimerSource([] { return 1000u; });
        font = ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/default.mvec");
        RegisterMemoryFile("fonts/default.mvec", font.data(), static_cast<int>(font.size()));
        picture = image_test::WriteRgbaPng(kPictureWidth, kPictureHeight, PicturePixels());
        RegisterMemoryFile("bench/picture.png", picture.data(), static_cast<int>(picture.size()));
        renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(kWidth, kHeight));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);
        manager = std::make_unique<TWindowManager>(std::make_unique<BenchHost>());
        manager->SetRenderer(GetProgramRenderer());
        manager->SetDrawingSuspended(true);

        // The page, never shown: a bare window with five children.
        root = std::make_unique<TWindow>();
        root->SetSize(kWidth, kHeight);
        auto image = std::make_unique<RWindow>();
        image->SetImage(TTexture::Get("bench/picture.png"), 1.0f);
        image->SetPosition(16, 16);
        root->AttachChild(std::move(image), false);
        TWindow* bars = Child(540, 16, 460, 384);
        for (const Bar& bar : Bars()) {
            auto window = std::make_unique<RWindow>();
            window->SetPosition(bar.x - 540, bar.y - 16);
            window->SetSize(bar.w, bar.h);
            window->SetBackgroundColor(TColorF(bar.r, bar.g, bar.b, 1.0f));
            bars->AttachChild(std::move(window), false);
        }
        for (int column = 0; column < 2; ++column) {
            TWindow* lines = Child(16 + column * 504, 416, 496, kLines / 2 * kLineHeight);
            for (int i = 0; i < kLines / 2; ++i) {
                auto text = std::make_unique<TText>();
                text->BuildLayout(Line(column * kLines / 2 + i).c_str(), 496, kLineHeight, 0, "fonts/default.mvec",
                                  kFontSize, TColorF(0.1f, 0.1f, 0.2f, 1.0f));
                text->SetPosition(0, i * kLineHeight);
                lines->AttachChild(std::move(text), false);
            }
        }
        auto footer = std::make_unique<RWindow>();
        footer->SetPosition(0, 740);
        footer->SetSize(kWidth, 28);
        footer->SetBackgroundColor(TColorF(0.18f, 0.37f, 0.55f, 1.0f));
        root->AttachChild(std::move(footer), false);
    }
    ~Page()
    {
        root.reset();
        manager.reset();
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
        ClearFontCache();
        RegisterMemoryFile("fonts/default.mvec", nullptr, 0);
        RegisterMemoryFile("bench/picture.png", nullptr, 0);
    }
    TWindow* Child(int x, int y, int w, int h)
    {
        auto window = std::make_unique<TWindow>();
        window->SetPosition(x, y);
        window->SetSize(w, h);
        return root->AttachChild(std::move(window), false);
    }
    size_t Print(bool perChild)
    {
        TPrintJob job(&printer);
        job.Begin("Report", false);
        job.StartPage();
        job.PrintWindowTree(root.get(), perChild, 0, 0);
        job.EndPage();
        job.End();
        return printer.bytes;
    }

    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platform{env};
    std::string font;
    std::string picture;
    TRenderer* renderer = nullptr;
    TBkMiniVecDraw drawer;
    std::unique_ptr<TWindowManager> manager;
    std::unique_ptr<TWindow> root;
    MemoryPrinter printer;
};

void BM_Whole(benchmark::State& state)
{
    Page page;
    size_t bytes = 0;
    for (auto _ : state)
        bytes = page.Print(false);
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_Whole)->Unit(benchmark::kMillisecond);

void BM_PerChild(benchmark::State& state)
{
    Page page;
    size_t bytes = 0;
    for (auto _ : state)
        bytes = page.Print(true);
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_PerChild)->Unit(benchmark::kMillisecond);

// The drawing alone: the tree into its texture, no PDF.
void BM_WholeDrawingOnly(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        const std::shared_ptr<TTexture> texture = RenderWindowToTexture(page.root.get(), false);
        benchmark::DoNotOptimize(texture.get());
    }
}
BENCHMARK(BM_WholeDrawingOnly)->Unit(benchmark::kMillisecond);

// --- The cairo peers ---

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + size);
    return CAIRO_STATUS_SUCCESS;
}

const std::vector<uint32_t>& Picture()
{
    static const std::vector<uint32_t> pixels = PicturePixels();
    return pixels;
}

// The page in 1024 x 768 units on `cairo`, as the windows show it.
void DrawPage(cairo_t* cairo)
{
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(Picture().data()));
    cairo_surface_t* image = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, kPictureWidth,
                                                                 kPictureHeight, kPictureWidth * 4);
    cairo_set_source_surface(cairo, image, 16, 16);
    cairo_paint(cairo);
    cairo_surface_destroy(image);
    for (const Bar& bar : Bars()) {
        cairo_set_source_rgb(cairo, bar.r, bar.g, bar.b);
        cairo_rectangle(cairo, bar.x, bar.y, bar.w, bar.h);
        cairo_fill(cairo);
    }
    cairo_select_font_face(cairo, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, kFontSize);
    cairo_set_source_rgb(cairo, 0.1, 0.1, 0.2);
    for (int i = 0; i < kLines; ++i) {
        cairo_move_to(cairo, 16 + (i / (kLines / 2)) * 504, 416 + (i % (kLines / 2)) * kLineHeight + 12);
        cairo_show_text(cairo, Line(i).c_str());
    }
    cairo_set_source_rgb(cairo, 0.18, 0.37, 0.55);
    cairo_rectangle(cairo, 0, 740, kWidth, 28);
    cairo_fill(cairo);
}

// A document of one Letter page; `draw` draws on it in printer pixels.
template <typename Draw> size_t OnePagePdf(Draw draw)
{
    std::vector<unsigned char> out;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&AppendTo, &out, kPageWidth, kPageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2020-01-02T03:04:05Z");
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, 72.0 / platform::kPrintDpi, 72.0 / platform::kPrintDpi);
    draw(cairo);
    cairo_show_page(cairo);
    cairo_destroy(cairo);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out.size();
}

void BM_CairoVector(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = OnePagePdf([](cairo_t* cairo) {
            cairo_translate(cairo, kMargin, kMargin);
            cairo_scale(cairo, double(kPrintedWidth) / kWidth, double(kPrintedHeight) / kHeight);
            DrawPage(cairo);
        });
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_CairoVector)->Unit(benchmark::kMillisecond);

void BM_CairoRaster(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* painter = cairo_create(raster);
        DrawPage(painter);
        cairo_destroy(painter);
        cairo_surface_flush(raster);
        bytes = OnePagePdf([raster](cairo_t* cairo) {
            cairo_translate(cairo, kMargin, kMargin);
            cairo_scale(cairo, double(kPrintedWidth) / kWidth, double(kPrintedHeight) / kHeight);
            cairo_set_source_surface(cairo, raster, 0, 0);
            cairo_paint(cairo);
        });
        cairo_surface_destroy(raster);
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_CairoRaster)->Unit(benchmark::kMillisecond);

}  // namespace
