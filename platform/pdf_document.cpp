/*
 * Writes a PDF of placed images through cairo, which is loaded at run time and bound function by
 * function into one table shared by all documents. The constructor loads cairo and makes a PDF
 * stream surface whose callback, Write, forwards each byte to the sink. It then scales the context
 * so that drawing units are dots. StartPage, DrawImage and EndPage must come in that order, each
 * reading cairo's and the sink's state through CheckCairo, and Finish writes the end of the file.
 * Failures store their reason through Fail.
 */
#include "platform/pdf_document.h"

#include <cairo-pdf.h>

#include <cstring>

#include "platform/system_library.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

// The library is opened by this soname at run time rather than linked, so a system without cairo
// still builds documents that report the load error.
constexpr char kCairoLibrary[] = "libcairo.so.2";

// The cairo functions the document uses.
#define PDF_CAIRO_FUNCTIONS(X)                                                                                         \
    X(cairo_create)                                                                                                    \
    X(cairo_destroy)                                                                                                   \
    X(cairo_image_surface_create)                                                                                      \
    X(cairo_image_surface_get_data)                                                                                    \
    X(cairo_image_surface_get_stride)                                                                                  \
    X(cairo_paint)                                                                                                     \
    X(cairo_pdf_surface_create_for_stream)                                                                             \
    X(cairo_pdf_surface_set_metadata)                                                                                  \
    X(cairo_restore)                                                                                                   \
    X(cairo_save)                                                                                                      \
    X(cairo_scale)                                                                                                     \
    X(cairo_set_source_surface)                                                                                        \
    X(cairo_show_page)                                                                                                 \
    X(cairo_status)                                                                                                    \
    X(cairo_status_to_string)                                                                                          \
    X(cairo_surface_destroy)                                                                                           \
    X(cairo_surface_finish)                                                                                            \
    X(cairo_surface_flush)                                                                                             \
    X(cairo_surface_mark_dirty)                                                                                        \
    X(cairo_surface_status)                                                                                            \
    X(cairo_translate)

// One pointer per function listed in PDF_CAIRO_FUNCTIONS, each typed from cairo's own declaration
// with decltype.
struct CairoFunctions {
#define PDF_DECLARE(name) decltype(&::name) name = nullptr;
    PDF_CAIRO_FUNCTIONS(PDF_DECLARE)
#undef PDF_DECLARE
};

// The code below reaches this table only after LoadCairo has succeeded: each use is guarded by
// m_cairo, either directly or through an open page.
const CairoFunctions& Api()
{
    return LibraryFunctions<CairoFunctions>::Get();
}

// Opens cairo on the first document and binds its functions (Api); false,
// with the reason in `error`, when the library or a function is missing.
bool LoadCairo(std::string& error)
{
    // The && stops at the first failed bind, so `error` names the first missing function and the
    // later ones are not tried.
    auto bind = [](const SystemLibrary& library, CairoFunctions& functions, std::string& error) {
        bool bound = true;
#define PDF_BIND(name) bound = bound && library.Bind(#name, functions.name, &error);
        PDF_CAIRO_FUNCTIONS(PDF_BIND)
#undef PDF_BIND
        return bound;
    };
    return LibraryFunctions<CairoFunctions>::Load(kCairoLibrary, bind, error);
}

}  // namespace

// With a dpi of 300 a dot is 72 / 300 = 0.24 points; a dpi of zero or less falls back to one point
// per dot.
PdfDocument::PdfDocument(Sink sink, double pageWidth, double pageHeight, int dpi, const std::string& title,
                         std::time_t date)
    : m_sink(std::move(sink)), m_pointsPerDot(dpi > 0 ? 72.0 / dpi : 1.0)
{
    std::string error;
    // On failure m_cairo stays null, and every later call fails with m_loadError.
    if (!LoadCairo(error)) {
        m_loadError = "cairo cannot be loaded: " + error;
        Fail(m_loadError);
        return;
    }
    // The surface keeps `this` as the closure for Write until it is destroyed.
    m_surface = Api().cairo_pdf_surface_create_for_stream(&PdfDocument::Write, this, pageWidth, pageHeight);
    // The creation calls are not checked one by one: cairo keeps an error status on the context
    // and the surface, which CheckCairo reads at the end.
    m_cairo = Api().cairo_create(m_surface);
    if (!title.empty()) {
        // cairo takes metadata as UTF-8, so the Windows-1252 title is converted.
        Api().cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, Cp1252ToUtf8(title).c_str());
    }
    // cairo stamps the time of writing unless it is given a date.
    std::tm utc{};
    char text[32] = "";
    // A date of 0 gives "1970-01-01T00:00:00Z". If the conversion fails, the date is left out.
    if (gmtime_r(&date, &utc) && std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc) > 0) {
        Api().cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATE_DATE, text);
    }
    // Set once for the whole document, so every later coordinate is in dots: at 0.24 points per
    // dot, a width of 2550 dots spans 612 points.
    Api().cairo_scale(m_cairo, m_pointsPerDot, m_pointsPerDot);
    // Any failure so far is kept in Error(), since a constructor cannot return it.
    CheckCairo();
}

PdfDocument::~PdfDocument()
{
    // Destroying an unfinished surface would write the rest of the file.
    m_dropped = !m_finished;
    // The surface and the context exist only after a successful load, so without one there is
    // nothing to free.
    if (m_cairo == nullptr)
        return;
    Api().cairo_destroy(m_cairo);
    // The context goes first, because it holds a reference to the surface.
    Api().cairo_surface_destroy(m_surface);
}

// This is cairo's stream callback. Once the sink has refused bytes, it is never called again. That
// write and every later one, like a missing sink, return a write error that cairo keeps on the
// surface for CheckCairo to find.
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

// Keeps only the latest reason. It returns false so that callers can write `return Fail(...)`.
bool PdfDocument::Fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

// The checks run in order: not loaded, sink refused, context status, surface status. A refused
// sink is therefore reported in plain words rather than as cairo's write error.
bool PdfDocument::CheckCairo()
{
    if (m_cairo == nullptr)
        return Fail(m_loadError);
    if (m_sinkFailed)
        return Fail("the document could not be written");
    cairo_status_t status = Api().cairo_status(m_cairo);
    if (status == CAIRO_STATUS_SUCCESS)
        status = Api().cairo_surface_status(m_surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return Fail(std::string("cairo: ") + Api().cairo_status_to_string(status));
    return true;
}

// Opening a page only sets the flag. What is drawn until cairo_show_page in EndPage makes up the
// page.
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
    // The pitch counts pixels, not bytes: a picture 100 pixels wide stored in rows of 128 pixels
    // passes 128.
    if (pitch < srcWidth)
        return Fail("the pitch is shorter than the width");
    if (!CheckCairo())
        return false;

    // cairo writes the page's images out when the page ends; the copy is its
    // own, so the caller's pixels may go at once.
    cairo_surface_t* image = Api().cairo_image_surface_create(CAIRO_FORMAT_RGB24, srcWidth, srcHeight);
    if (Api().cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        std::string reason = std::string("the picture cannot be copied: ") +
                             Api().cairo_status_to_string(Api().cairo_surface_status(image));
        Api().cairo_surface_destroy(image);
        return Fail(std::move(reason));
    }
    // cairo requires a flush before its pixel data is written directly, and mark_dirty afterwards.
    Api().cairo_surface_flush(image);
    unsigned char* rows = Api().cairo_image_surface_get_data(image);
    const size_t stride = static_cast<size_t>(Api().cairo_image_surface_get_stride(image));
    // RGB24 keeps each pixel in a 32-bit word, the same size as the caller's, so each row is one
    // memcpy. Only the strides differ: with srcWidth 100 that is 400 bytes per row, read from
    // pixels + row * pitch.
    const size_t rowBytes = static_cast<size_t>(srcWidth) * 4;
    for (size_t row = 0; row < static_cast<size_t>(srcHeight); ++row) {
        std::memcpy(rows + row * stride, pixels + row * static_cast<size_t>(pitch), rowBytes);
    }
    Api().cairo_surface_mark_dirty(image);

    // save and restore confine this translate and scale to the one image, leaving the document's
    // points-per-dot scale for the next one. For example, a 200 x 100 picture placed at 400 x 100
    // is scaled by 2 and 1.
    Api().cairo_save(m_cairo);
    Api().cairo_translate(m_cairo, x, y);
    Api().cairo_scale(m_cairo, static_cast<double>(width) / srcWidth, static_cast<double>(height) / srcHeight);
    Api().cairo_set_source_surface(m_cairo, image, 0, 0);
    Api().cairo_paint(m_cairo);
    Api().cairo_restore(m_cairo);
    // Only this function's reference to the image is released here.
    Api().cairo_surface_destroy(image);
    return CheckCairo();
}

bool PdfDocument::EndPage()
{
    if (!m_pageOpen)
        return Fail("no page is open");
    m_pageOpen = false;
    // The page is closed and counted before cairo's status is read, so even a failing EndPage
    // leaves no page open.
    Api().cairo_show_page(m_cairo);
    ++m_pages;
    return CheckCairo();
}

bool PdfDocument::Finish()
{
    if (m_finished)
        return Fail("the document is finished");
    if (m_pageOpen)
        EndPage();
    // Set before anything can fail, so a second call is refused and the destructor does not drop
    // the file's closing bytes. The result of EndPage is not kept; any failure it left in cairo's
    // status is reported by the CheckCairo below.
    m_finished = true;
    if (m_cairo == nullptr)
        return Fail(m_loadError);
    Api().cairo_surface_finish(m_surface);
    return CheckCairo();
}

}  // namespace platform
