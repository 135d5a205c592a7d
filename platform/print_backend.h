// Printing: documents of pictures sent to a printer without a dialog. A
// document is a sequence of pages, each a set of pictures (32-bit BGRX pixels)
// placed on the sheet; a backend turns it into PDF and hands it to the default
// CUPS printer, or to a folder (for tests).
//
// Device space is the whole sheet at kPrintDpi dots per inch, origin at its
// top left corner. The sheet's unprintable margins are given as the offsets
// of the printable area, so the printable width is horzRes - 2 x physOffsetX
// and content placed at (physOffsetX, physOffsetY) over that width is centred.
// A landscape document turns the sheet: width and height, and the two
// offsets, swap.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PdfDocument;

inline constexpr int kPrintDpi = 300;

struct PageMetrics {
    int horzRes = 0;      // the sheet's width in device pixels
    int vertRes = 0;      // its height
    int physOffsetX = 0;  // the left margin
    int physOffsetY = 0;  // the top margin
    int dpi = 0;

    bool operator==(const PageMetrics&) const = default;
};

// A sheet, portrait, in hundredths of a millimetre, with the margins the
// printer cannot print on.
struct PaperSize {
    int width = 0;
    int length = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Letter and A4 with quarter-inch margins.
PaperSize LetterPaper();
PaperSize A4Paper();
// A sheet of the size given in whole millimetres with quarter-inch margins;
// Letter when the size is Letter's rounded (216 x 279).
PaperSize PaperFromMillimetres(int width, int length);
// The paper of a locale's LC_PAPER category; "" reads the environment, as the
// C library does. A locale that cannot be loaded gives A4, the C locale's.
PaperSize LocalePaper(const char* locale = "");
// The sheet in device pixels at kPrintDpi, rounded to the nearest pixel.
PageMetrics MetricsFor(const PaperSize& paper, bool landscape);

// What became of a document at its end.
struct PrintOutcome {
    bool accepted = false;  // the printer (or the folder) took it
    int jobId = 0;          // the printer's job, or the folder's file number
    std::string message;    // why it was not taken
};

// Where a backend writes its diagnostic lines (the program's log).
using PrintLog = std::function<void(const std::string& line)>;
// The date a document carries; tests fix it so output is reproducible.
using PrintClock = std::function<std::time_t()>;

// The calls of one document, in this order: BeginDoc, then for each page
// StartPage, DrawImage any number of times and EndPage, then EndDoc (or
// AbortDoc at any point). A call out of order, or with a zero size, no
// pixels or a pitch shorter than the width, is written to the log and
// otherwise ignored.
class PrintBackend {
public:
    virtual ~PrintBackend() = default;

    // Opens a document on the printer; false (and one log line) when there is
    // no printer that takes it. The title is Windows-1252 text.
    virtual bool BeginDoc(const std::string& title, bool landscape) = 0;
    // The open document's page; zeros without one.
    virtual PageMetrics Metrics() const = 0;
    virtual bool StartPage() = 0;
    // Places a picture of srcWidth x srcHeight pixels (rows of `pitch` pixels,
    // top row first) on the rectangle (x, y, width, height) of the page, in
    // device pixels. The pixels are copied: the caller may free them at once.
    virtual bool DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight,
                           int pitch) = 0;
    virtual bool EndPage() = 0;
    // Ends the page still open, if any, and hands the document over.
    virtual PrintOutcome EndDoc() = 0;
    // Drops the document: nothing of it reaches the printer.
    virtual void AbortDoc() = 0;
};

// The common part of the backends that build the document as PDF in memory
// and hand the finished bytes over at its end: the order of the calls, their
// arguments and the page. Each call is also described to Trace.
class PdfSpoolBackend : public PrintBackend {
public:
    ~PdfSpoolBackend() override;

    bool BeginDoc(const std::string& title, bool landscape) override;
    PageMetrics Metrics() const override;
    bool StartPage() override;
    bool DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight,
                   int pitch) override;
    bool EndPage() override;
    PrintOutcome EndDoc() override;
    void AbortDoc() override;

protected:
    PdfSpoolBackend(PrintLog log, PrintClock clock);

    // Finds where the document goes and the paper it is printed on; false
    // (after one log line) when it cannot go anywhere.
    virtual bool Open(const std::string& title, bool landscape, PaperSize& paper) = 0;
    // Hands the finished document over.
    virtual PrintOutcome Deliver(const std::vector<unsigned char>& pdf) = 0;
    // One line per call of the open document, with its arguments and
    // "ignored" when it was refused.
    virtual void Trace(const std::string&) { }
    // The document is over, delivered or not; called after its last Trace.
    virtual void Close() { }

    bool DocumentOpen() const { return m_document != nullptr; }
    void Log(const std::string& line) const;

private:
    bool Refuse(const std::string& call, const char* why);

    PrintLog m_log;
    PrintClock m_clock;
    std::unique_ptr<PdfDocument> m_document;
    std::vector<unsigned char> m_bytes;
    PageMetrics m_metrics;
};

// The backend of this run: a folder backend writing to $TOLVA_PRINT_DIR when
// that is set (on the paper of the locale), else the default CUPS printer.
std::unique_ptr<PrintBackend> CreatePrintBackend(PrintLog log);

}  // namespace platform
