// A PDF document of pictures, written through cairo to a sink as it goes.
// Each picture becomes one image of its own size in the PDF, placed on the
// page by a matrix: no page is rasterised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include <cairo.h>

namespace platform {

class PdfDocument {
public:
    // Takes the next bytes of the file; false when they could not be kept.
    using Sink = std::function<bool(const unsigned char* data, size_t size)>;

    // A document of pages pageWidth x pageHeight points, drawn on in dots of
    // `dpi` to the inch. The title is Windows-1252 text; the date is the
    // document's creation date (UTC), so that equal calls give equal bytes.
    PdfDocument(Sink sink, double pageWidth, double pageHeight, int dpi, const std::string& title, std::time_t date);
    // A document not finished is dropped: nothing more reaches the sink.
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Each returns false, with the reason in Error(), when the call is out of
    // order, its arguments are bad or cairo failed; the document is unchanged.
    bool StartPage();
    // Copies srcWidth x srcHeight BGRX pixels (rows `pitch` pixels apart) and
    // places them on (x, y, width, height) in dots.
    bool DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight, int pitch);
    bool EndPage();
    // Writes the rest of the file. A page still open is ended first. False
    // when cairo or the sink failed on the way.
    bool Finish();

    bool PageOpen() const { return m_pageOpen; }
    int PageCount() const { return m_pages; }
    const std::string& Error() const { return m_error; }

private:
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int size);
    bool Fail(std::string reason);
    bool CheckCairo();

    Sink m_sink;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    double m_pointsPerDot = 1.0;
    bool m_pageOpen = false;
    bool m_finished = false;
    bool m_dropped = false;
    bool m_sinkFailed = false;
    int m_pages = 0;
    std::string m_error;
    std::string m_loadError;  // why cairo could not be loaded
};

}  // namespace platform
