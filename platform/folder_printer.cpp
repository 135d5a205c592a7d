/*
 * Prints each document into a folder as a numbered PDF with a matching log. Open claims the next
 * free number by creating the log file exclusively, Trace appends lines to that log, Deliver
 * writes the PDF under the same number, and Close releases the log file.
 */
#include "platform/folder_printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_write.h"
#include "platform/text_encoding.h"

namespace platform {

FolderPrinter::FolderPrinter(std::string folder, PaperSize paper, PrintLog log, PrintClock clock)
    : PdfSpoolBackend(std::move(log), std::move(clock)), m_folder(std::move(folder)), m_paper(paper)
{
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
}

FolderPrinter::~FolderPrinter()
{
    // A document still open when the printer goes away is aborted before the log is closed.
    if (DocumentOpen())
        AbortDoc();
    Close();
}

std::string FolderPrinter::FilePath(int number, const char* extension) const
{
    char name[32];
    // Numbers are padded to four digits (7 gives "/0007"); larger ones simply grow wider.
    std::snprintf(name, sizeof(name), "/%04d%s", number, extension);
    return m_folder + name;
}

int FolderPrinter::NextNumber() const
{
    int highest = 0;
    DIR* listing = opendir(m_folder.c_str());
    if (!listing)
        return 1;
    while (const dirent* entry = readdir(listing)) {
        // NNNN.pdf or NNNN.log, four digits or more.
        const char* name = entry->d_name;
        size_t digits = std::strspn(name, "0123456789");
        // Up to nine digits keeps atoi within int; names with fewer than four digits are not
        // counted.
        if (digits < 4 || digits > 9)
            continue;
        if (std::strcmp(name + digits, ".pdf") != 0 && std::strcmp(name + digits, ".log") != 0)
            continue;
        highest = std::max(highest, std::atoi(name));
    }
    closedir(listing);
    return highest + 1;
}

bool FolderPrinter::Open(const std::string& title, bool, PaperSize& paper)
{
    // Only the last level of the folder is made; a missing parent makes Open fail.
    if (mkdir(m_folder.c_str(), 0755) != 0 && errno != EEXIST) {
        Log("cannot make the print folder " + m_folder + ": " + std::strerror(errno));
        return false;
    }
    // O_EXCL claims the number against another printer on the same folder.
    int number = NextNumber();
    int file = -1;
    // Each taken number moves on to the next, up to 100 tries; any error other than an existing
    // file stops the search.
    for (int tries = 0; tries < 100 && file < 0; ++tries, ++number) {
        file = open(FilePath(number, ".log").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0 && errno != EEXIST)
            break;
    }
    if (file < 0) {
        Log("cannot print \"" + title + "\" to the folder " + m_folder + ": " + std::strerror(errno));
        return false;
    }
    // Any log of an earlier document is closed before the new one is kept.
    Close();
    m_logFile = file;
    // The loop's increment also runs after the successful open, so the claimed number is one less.
    m_number = number - 1;
    // The paper is always the one given to the constructor, whatever the orientation asked for.
    paper = m_paper;
    return true;
}

PrintOutcome FolderPrinter::Deliver(const std::vector<unsigned char>& pdf)
{
    PrintOutcome outcome;
    const std::string path = FilePath(m_number, ".pdf");
    // errno in the message is whatever the atomic write left on failure.
    if (!WriteFileAtomically(path, pdf.data(), pdf.size())) {
        outcome.message = "cannot write " + path + ": " + std::strerror(errno);
        Log(outcome.message);
        return outcome;
    }
    outcome.accepted = true;
    outcome.jobId = m_number;
    return outcome;
}

void FolderPrinter::Trace(const std::string& line)
{
    if (m_logFile < 0)
        return;
    // Titles are program text; the file is UTF-8.
    const std::string text = Cp1252ToUtf8(line) + "\n";
    // After a failed write the log is closed and later lines are silently dropped.
    if (write(m_logFile, text.data(), text.size()) < 0) {
        Log("cannot write " + FilePath(m_number, ".log") + ": " + std::strerror(errno));
        close(m_logFile);
        m_logFile = -1;
    }
}

void FolderPrinter::Close()
{
    if (m_logFile >= 0)
        close(m_logFile);
    m_logFile = -1;
}

}  // namespace platform
