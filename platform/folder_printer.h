// A printer that is a folder: each document becomes NNNN.pdf (the bytes a
// printer would be sent) and NNNN.log (one line for each call made on it), at
// the number after the highest already there. For tests, and for looking at
// printed pages without a printer.
#pragma once

#include <string>

#include "platform/print_backend.h"

namespace platform {

class FolderPrinter : public PdfSpoolBackend {
public:
    // Documents are printed on `paper`; the folder is made when it is missing.
    FolderPrinter(std::string folder, PaperSize paper, PrintLog log, PrintClock clock = {});
    ~FolderPrinter() override;

    // The number of the last document begun; 0 before the first.
    int LastNumber() const { return m_number; }
    // The folder's file of that number with the extension (".pdf", ".log").
    std::string FilePath(int number, const char* extension) const;

protected:
    bool Open(const std::string& title, bool landscape, PaperSize& paper) override;
    PrintOutcome Deliver(const std::vector<unsigned char>& pdf) override;
    void Trace(const std::string& line) override;
    void Close() override;

private:
    int NextNumber() const;

    std::string m_folder;
    PaperSize m_paper;
    int m_number = 0;
    int m_logFile = -1;
};

}  // namespace platform
