#include "platform/pdf_document.h"

#include <cairo-pdf.h>

#include <cstring>

#include "platform/text_encoding.h"

namespace platform {

PdfDocument::PdfDocument(Sink sink, double pageWidth, double pageHeight, int dpi, const std::string& title,
                         std::time_t date)
    : m_sink(std::move(sink)), m_pointsPerDot(dpi > 0 ? 72.0 / dpi : 1.0)
{
    m_surface = cairo_pdf_surface_create_for_stream(&PdfDocument::Write, this, pageWidth, pageHeight);
    m_cairo = cairo_create(m_surface);
    if (!title.empty()) {
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, Cp1252ToUtf8(title).c_str());
    }
    // cairo stamps the time of writing unless it is given a date.
    std::tm utc{};
    char text[32] = "";
    if (gmtime_r(&date, &utc) && std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc) > 0) {
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATE_DATE, text);
    }
    cairo_scale(m_cairo, m_pointsPerDot, m_pointsPerDot);
    CheckCairo();
}

PdfDocument::~PdfDocument()
{
    // Destroying an unfinished surface would write the rest of the file.
    m_dropped = !m_finished;
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

cairo_status_t PdfDocument::Write(void* closure, const unsigned char* data, unsigned int size)
{
    auto* document = static_cast<PdfDocument*>(closure);
    if (document->m_dropped)
        return CAIRO_STATUS_SUCCESS;
    if (document->m_sinkFailed || !document->m_sink || !document->m_sink(data, size)) {
        document->m_sinkFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool PdfDocument::Fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

bool PdfDocument::CheckCairo()
{
    if (m_sinkFailed)
        return Fail("the document could not be written");
    cairo_status_t status = cairo_status(m_cairo);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(m_surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return Fail(std::string("cairo: ") + cairo_status_to_string(status));
    return true;
}

bool PdfDocument::StartPage()
{
    if (m_finished)
        return Fail("the document is finished");
    if (m_pageOpen)
        return Fail("a page is already open");
    if (!CheckCairo())
        return false;
    m_pageOpen = true;
    return true;
}

bool PdfDocument::DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight,
                            int pitch)
{
    if (!m_pageOpen)
        return Fail("no page is open");
    if (width <= 0 || height <= 0)
        return Fail("the placed size is zero");
    if (srcWidth <= 0 || srcHeight <= 0)
        return Fail("the picture is empty");
    if (!pixels)
        return Fail("there are no pixels");
    if (pitch < srcWidth)
        return Fail("the pitch is shorter than the width");
    if (!CheckCairo())
        return false;

    // cairo writes the page's images out when the page ends; the copy is its
    // own, so the caller's pixels may go at once.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, srcWidth, srcHeight);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        std::string reason = std::string("the picture cannot be copied: ") +
                             cairo_status_to_string(cairo_surface_status(image));
        cairo_surface_destroy(image);
        return Fail(std::move(reason));
    }
    cairo_surface_flush(image);
    unsigned char* rows = cairo_image_surface_get_data(image);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(image));
    const size_t rowBytes = static_cast<size_t>(srcWidth) * 4;
    for (size_t row = 0; row < static_cast<size_t>(srcHeight); ++row) {
        std::memcpy(rows + row * stride, pixels + row * static_cast<size_t>(pitch), rowBytes);
    }
    cairo_surface_mark_dirty(image);

    cairo_save(m_cairo);
    cairo_translate(m_cairo, x, y);
    cairo_scale(m_cairo, static_cast<double>(width) / srcWidth, static_cast<double>(height) / srcHeight);
    cairo_set_source_surface(m_cairo, image, 0, 0);
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
    cairo_surface_destroy(image);
    return CheckCairo();
}

bool PdfDocument::EndPage()
{
    if (!m_pageOpen)
        return Fail("no page is open");
    m_pageOpen = false;
    cairo_show_page(m_cairo);
    ++m_pages;
    return CheckCairo();
}

bool PdfDocument::Finish()
{
    if (m_finished)
        return Fail("the document is finished");
    if (m_pageOpen)
        EndPage();
    m_finished = true;
    cairo_surface_finish(m_surface);
    return CheckCairo();
}

}  // namespace platform
