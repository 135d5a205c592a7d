// The default CUPS printer. A document is built as PDF in memory and becomes a
// job only at its end, so an aborted document never reaches the printer.
// Landscape pages are made landscape-sized; the job asks for no orientation,
// so the printer turns them once, to fit the paper.
#pragma once

#include <cups/cups.h>

#include <string>

#include "platform/print_backend.h"

namespace platform {

// A CUPS media size as the sheet the program draws on.
PaperSize PaperFromMedia(const cups_size_t& media);

class CupsPrinter : public PdfSpoolBackend {
public:
    // Seconds allowed for connecting to the server and for each answer.
    static constexpr int kTimeoutSeconds = 5;

    explicit CupsPrinter(PrintLog log, PrintClock clock = {});
    ~CupsPrinter() override;

    // The IPP state of a job on the last printer used (IPP_JSTATE_PENDING to
    // IPP_JSTATE_COMPLETED); 0 when the job or the server cannot be found.
    int JobState(int jobId) const;
    // The printer of the open (or last) document.
    const std::string& PrinterName() const { return m_printerName; }

protected:
    // Finds the default destination of the server (cupsServer()) and its
    // default media; without media, the paper of the locale.
    bool Open(const std::string& title, bool landscape, PaperSize& paper) override;
    // Sends the PDF as a job of one document.
    PrintOutcome Deliver(const std::vector<unsigned char>& pdf) override;
    void Close() override;

private:
    PrintOutcome Refused(const char* step, int jobId);

    http_t* m_http = nullptr;
    cups_dest_t* m_dest = nullptr;
    cups_dinfo_t* m_info = nullptr;
    std::string m_title;  // UTF-8
    std::string m_printerName;
};

}  // namespace platform
