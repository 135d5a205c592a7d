/*
 * Describes sheets of paper in hundredths of a millimetre, turns them into device pixels at
 * kPrintDpi, and keeps one PDF document's calls in order for the backends that spool it. BeginDoc
 * asks the subclass's Open for the paper and then creates a PdfDocument whose output is appended
 * to m_bytes. The page calls go to that document, and a refused call is logged and, while a
 * document is open, traced. EndDoc finishes the document, hands the bytes to Deliver only when it
 * finished with at least one page, then traces, frees the bytes and calls Close last.
 * CreatePrintBackend chooses the folder or the CUPS backend from the environment.
 */
#include "platform/print_backend.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/cups_printer.h"
#include "platform/folder_printer.h"
#include "platform/pdf_document.h"

namespace platform {

namespace {

// 635 hundredths of a millimetre is 6.35 mm, which is exactly a quarter inch.
constexpr int kQuarterInch = 635;  // hundredths of a millimetre

PaperSize WithQuarterInchMargins(int width, int length)
{
    return PaperSize{width, length, kQuarterInch, kQuarterInch, kQuarterInch, kQuarterInch};
}

int ToDots(int hundredthsOfMm)
{
    // Rounds to the nearest dot. For example, Letter's width 21590 becomes 21590 x 300 / 2540 =
    // 2550 dots, and a quarter-inch margin of 635 becomes 75 dots.
    return static_cast<int>(std::lround(hundredthsOfMm * static_cast<double>(kPrintDpi) / 2540.0));
}

double ToPoints(int hundredthsOfMm)
{
    // PDF page sizes are in points, at 72 per inch. For example, 21590 becomes 612 points.
    return hundredthsOfMm * 72.0 / 2540.0;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // Output longer than 255 characters is cut off there; the buffer always ends with a
    // terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}

}  // namespace

PaperSize LetterPaper()
{
    return WithQuarterInchMargins(21590, 27940);
}

PaperSize A4Paper()
{
    return WithQuarterInchMargins(21000, 29700);
}

PaperSize PaperFromMillimetres(int width, int length)
{
    // Letter is 215.9 x 279.4 mm, so the locale reports it as 216 x 279. That size maps to the
    // exact Letter sheet rather than to the rounded one.
    if (width == 216 && length == 279)
        return LetterPaper();
    // Any other size is taken as exact. For example, A4's 210 x 297 gives 21000 x 29700, the same
    // as A4Paper.
    return WithQuarterInchMargins(width * 100, length * 100);
}

PaperSize LocalePaper(const char* locale)
{
    // Only the LC_PAPER category is loaded. A null locale is read from the environment, the same
    // as "".
    locale_t paper = newlocale(LC_PAPER_MASK, locale ? locale : "", static_cast<locale_t>(nullptr));
    if (!paper)
        return A4Paper();
    // The paper items are numbers (millimetres) in the place of the string.
    const auto length = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, paper)));
    const auto width = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
    // The two sizes are already plain ints, so the locale can be freed before they are used.
    freelocale(paper);
    // Zero or negative sizes fall back to A4, the same as a locale that fails to load.
    if (width <= 0 || length <= 0)
        return A4Paper();
    return PaperFromMillimetres(width, length);
}

PageMetrics MetricsFor(const PaperSize& paper, bool landscape)
{
    // Only the left and top margins become the offsets. The header's centring rule takes the right
    // margin to equal the left one.
    PageMetrics metrics{ToDots(paper.width), ToDots(paper.length), ToDots(paper.left), ToDots(paper.top), kPrintDpi};
    if (landscape) {
        std::swap(metrics.horzRes, metrics.vertRes);
        std::swap(metrics.physOffsetX, metrics.physOffsetY);
    }
    return metrics;
}

// --- PdfSpoolBackend ---

PdfSpoolBackend::PdfSpoolBackend(PrintLog log, PrintClock clock) : m_log(std::move(log)), m_clock(std::move(clock))
{
    // Without a clock, documents carry the current wall-clock time.
    if (!m_clock)
        m_clock = [] { return std::time(nullptr); };
}

PdfSpoolBackend::~PdfSpoolBackend() = default;

void PdfSpoolBackend::Log(const std::string& line) const
{
    // With no log function, nothing is written.
    if (m_log)
        m_log("Printing: " + line);
}

bool PdfSpoolBackend::Refuse(const std::string& call, const char* why)
{
    Log(call + " ignored: " + why);
    // Refusals made outside a document are logged but not traced. Trace sees only the calls of an
    // open document.
    if (m_document)
        Trace(call + " ignored");
    return false;
}

bool PdfSpoolBackend::BeginDoc(const std::string& title, bool landscape)
{
    const std::string call = "BeginDoc \"" + title + "\"" + (landscape ? " landscape" : " portrait");
    // A second BeginDoc leaves the open document as it was.
    if (m_document)
        return Refuse(call, "a document is open");
    PaperSize paper;
    // Open logs its own failure. Nothing is traced, because no document exists yet.
    if (!Open(title, landscape, paper))
        return false;
    m_metrics = MetricsFor(paper, landscape);
    double width = ToPoints(paper.width);
    double length = ToPoints(paper.length);
    // The PDF page is turned in the same way that MetricsFor turns the device metrics.
    if (landscape)
        std::swap(width, length);
    m_bytes.clear();
    // The sink appends every chunk the document writes to m_bytes and always reports success.
    m_document = std::make_unique<PdfDocument>(
        [this](const unsigned char* data, size_t size) {
            m_bytes.insert(m_bytes.end(), data, data + size);
            return true;
        },
        width, length, kPrintDpi, title, m_clock());
    Trace(call);
    return true;
}

PageMetrics PdfSpoolBackend::Metrics() const
{
    return m_document ? m_metrics : PageMetrics{};
}

bool PdfSpoolBackend::StartPage()
{
    const std::string call = "StartPage";
    if (!m_document)
        return Refuse(call, "no document is open");
    if (!m_document->StartPage())
        return Refuse(call, m_document->Error().c_str());
    Trace(call);
    return true;
}

bool PdfSpoolBackend::DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth,
                                int srcHeight, int pitch)
{
    // The call text is built before any check, so a refusal records the arguments. The arguments
    // themselves are checked by PdfDocument, whose error text becomes the reason.
    const std::string call = Format("DrawImage %d %d %d %d from %dx%d pitch %d%s", x, y, width, height, srcWidth,
                                    srcHeight, pitch, pixels ? "" : " without pixels");
    if (!m_document)
        return Refuse(call, "no document is open");
    if (!m_document->DrawImage(x, y, width, height, pixels, srcWidth, srcHeight, pitch)) {
        return Refuse(call, m_document->Error().c_str());
    }
    Trace(call);
    return true;
}

bool PdfSpoolBackend::EndPage()
{
    const std::string call = "EndPage";
    if (!m_document)
        return Refuse(call, "no document is open");
    if (!m_document->EndPage())
        return Refuse(call, m_document->Error().c_str());
    Trace(call);
    return true;
}

PrintOutcome PdfSpoolBackend::EndDoc()
{
    PrintOutcome outcome;
    if (!m_document) {
        Refuse("EndDoc", "no document is open");
        outcome.message = "no document is open";
        return outcome;
    }
    // A page left open is only noted here; Finish is left to end it.
    if (m_document->PageOpen())
        Log("EndDoc: the open page is ended first");
    const bool finished = m_document->Finish();
    const int pages = m_document->PageCount();
    // A failure in Finish takes precedence over the empty-document message.
    if (!finished) {
        outcome.message = m_document->Error();
    } else if (pages == 0) {
        outcome.message = "the document has no pages";
    }
    // The document is dropped before Deliver, so DocumentOpen is false while the bytes are handed
    // over.
    m_document.reset();
    if (outcome.message.empty()) {
        // Deliver's outcome replaces the empty one as a whole, including accepted and jobId.
        outcome = Deliver(m_bytes);
    } else {
        Log("EndDoc: " + outcome.message);
    }
    Trace(outcome.accepted ? Format("EndDoc %d pages, job %d", pages, outcome.jobId)
                           : "EndDoc not accepted: " + outcome.message);
    // shrink_to_fit releases the buffer, so a large document's memory is not kept between
    // documents.
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    // Close comes after the last Trace, as the header requires.
    Close();
    return outcome;
}

void PdfSpoolBackend::AbortDoc()
{
    if (!m_document) {
        Refuse("AbortDoc", "no document is open");
        return;
    }
    // The abort is traced while the document still exists, and Close comes last.
    Trace("AbortDoc");
    m_document.reset();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    Close();
}

std::unique_ptr<PrintBackend> CreatePrintBackend(PrintLog log)
{
    const char* folder = std::getenv("TOLVA_PRINT_DIR");
    // An empty value counts as unset.
    if (folder && *folder)
        return std::make_unique<FolderPrinter>(folder, LocalePaper(), std::move(log));
    return std::make_unique<CupsPrinter>(std::move(log));
}

}  // namespace platform
