// Printing to PDF: four Letter pages at 300 dpi, each one 1024 x 768 picture
// fitted to the printable width, written to memory by the PDF writer, beside a
// floor measured in the same run: cairo painting the same RGB24 pixels (used
// in place, not copied) into a PDF stream with the same placement.
// Target: within 1.15 times the floor. Reported per page: time and bytes.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/pdf_document.h"
#include "platform/print_backend.h"

namespace {

constexpr int kPages = 4;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A screen-like picture: soft gradients under scattered flat boxes of
// colour, as a report page drawn by the renderer is.
std::vector<uint32_t> ScreenPicture()
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + x] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3) << 8 | 0x80;
    uint32_t state = 7;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int box = 0; box < 400; ++box) {
        const int left = int(next() % kWidth);
        const int top = int(next() % kHeight);
        const int width = 4 + int(next() % 60);
        const int height = 4 + int(next() % 20);
        const uint32_t colour = 0xFF000000u | (next() & 0xFFFFFF);
        for (int y = top; y < std::min(kHeight, top + height); ++y)
            for (int x = left; x < std::min(kWidth, left + width); ++x)
                pixels[size_t(y) * kWidth + x] = colour;
    }
    return pixels;
}

const std::vector<uint32_t>& Picture()
{
    static const std::vector<uint32_t> pixels = ScreenPicture();
    return pixels;
}

void ReportPages(benchmark::State& state, size_t bytes)
{
    state.counters["time_per_page"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
    state.counters["bytes_per_page"] = double(bytes) / kPages;
}

void BM_PdfDocument_FourLetterPages(benchmark::State& state)
{
    const std::vector<uint32_t>& pixels = Picture();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<unsigned char> out;
        platform::PdfDocument document(
            [&out](const unsigned char* data, size_t size) {
                out.insert(out.end(), data, data + size);
                return true;
            },
            612, 792, platform::kPrintDpi, "Report", 1577934245);
        for (int page = 0; page < kPages; ++page) {
            document.StartPage();
            document.DrawImage(75, 75, 2400, 1800, pixels.data(), kWidth, kHeight, kWidth);
            document.EndPage();
        }
        document.Finish();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    ReportPages(state, bytes);
}
BENCHMARK(BM_PdfDocument_FourLetterPages)->Unit(benchmark::kMillisecond);

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + size);
    return CAIRO_STATUS_SUCCESS;
}

void BM_Floor_CairoPaintsThePixels(benchmark::State& state)
{
    // cairo reads the pixels in place: they outlive the document here.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(Picture().data()));
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<unsigned char> out;
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&AppendTo, &out, 612, 792);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Report");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2020-01-02T03:04:05Z");
        cairo_t* cairo = cairo_create(surface);
        cairo_scale(cairo, 72.0 / platform::kPrintDpi, 72.0 / platform::kPrintDpi);
        for (int page = 0; page < kPages; ++page) {
            // A surface for each page, as each page of a document has its
            // own picture (cairo writes a surface painted twice only once).
            cairo_surface_t* image = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, kWidth, kHeight,
                                                                         kWidth * 4);
            cairo_save(cairo);
            cairo_translate(cairo, 75, 75);
            cairo_scale(cairo, 2400.0 / kWidth, 1800.0 / kHeight);
            cairo_set_source_surface(cairo, image, 0, 0);
            cairo_paint(cairo);
            cairo_restore(cairo);
            cairo_surface_destroy(image);
            cairo_show_page(cairo);
        }
        cairo_destroy(cairo);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    ReportPages(state, bytes);
}
BENCHMARK(BM_Floor_CairoPaintsThePixels)->Unit(benchmark::kMillisecond);

}  // namespace
