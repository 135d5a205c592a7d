/*
 * Loads the CUPS client library on first use, binds the functions it needs from one name list, and
 * uses them to print a finished PDF on the server's default destination. Open connects, finds the
 * default destination, refuses one that reports it does not accept jobs, and takes the paper from
 * the destination's default media or else from the locale. Deliver then creates a job, streams the
 * PDF in 64 KiB chunks and finishes the document, cancelling the job if any later step fails. The
 * connection, destination and its info stay held until Close, which the destructor runs after
 * aborting an open document. JobState makes a connection of its own, so it still works after
 * Close.
 */
#include "platform/cups_printer.h"

#include <algorithm>
#include <cstring>

#include "platform/system_library.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

constexpr char kCupsLibrary[] = "libcups.so.2";

// The CUPS functions the printer uses.
#define CUPS_PRINTER_FUNCTIONS(X)                                                                                      \
    X(cupsCancelDestJob)                                                                                               \
    X(cupsCopyDestInfo)                                                                                                \
    X(cupsCreateDestJob)                                                                                               \
    X(cupsEncryption)                                                                                                  \
    X(cupsFinishDestDocument)                                                                                          \
    X(cupsFreeDestInfo)                                                                                                \
    X(cupsFreeDests)                                                                                                   \
    X(cupsFreeJobs)                                                                                                    \
    X(cupsGetDestMediaDefault)                                                                                         \
    X(cupsGetJobs2)                                                                                                    \
    X(cupsGetNamedDest)                                                                                                \
    X(cupsGetOption)                                                                                                   \
    X(cupsLastErrorString)                                                                                             \
    X(cupsServer)                                                                                                      \
    X(cupsStartDestDocument)                                                                                           \
    X(cupsWriteRequestData)                                                                                            \
    X(httpClose)                                                                                                       \
    X(httpConnect2)                                                                                                    \
    X(httpSetTimeout)                                                                                                  \
    X(ippPort)

// Each member has the exact pointer type of the CUPS function of the same name and stays null
// until LoadCups binds it.
struct CupsFunctions {
#define CUPS_DECLARE(name) decltype(&::name) name = nullptr;
    CUPS_PRINTER_FUNCTIONS(CUPS_DECLARE)
#undef CUPS_DECLARE
};

// Open and JobState call LoadCups before reaching the functions through this table.
const CupsFunctions& Api()
{
    return LibraryFunctions<CupsFunctions>::Get();
}

// Opens CUPS when the program first prints and binds its functions (Api);
// false, with the reason in `error`, when the library or a function is
// missing.
bool LoadCups(std::string& error)
{
    auto bind = [](const SystemLibrary& library, CupsFunctions& functions, std::string& error) {
        bool bound = true;
// The && stops binding at the first function that fails, so the functions after it are not tried.
#define CUPS_BIND(name) bound = bound && library.Bind(#name, functions.name, &error);
        CUPS_PRINTER_FUNCTIONS(CUPS_BIND)
#undef CUPS_BIND
        return bound;
    };
    return LibraryFunctions<CupsFunctions>::Load(kCupsLibrary, bind, error);
}

// A server that stops answering is given up after the timeout instead of
// holding the program.
int GiveUp(http_t*, void*)
{
    // Returning 0 from the timeout callback makes CUPS abandon the request instead of waiting
    // again.
    return 0;
}

http_t* Connect()
{
    // Uses the server, port and encryption from the CUPS client settings, any address family, in
    // blocking mode, with the connection attempt limited to 5 * 1000 = 5,000 ms.
    http_t* http = Api().httpConnect2(Api().cupsServer(), Api().ippPort(), nullptr, AF_UNSPEC, Api().cupsEncryption(),
                                      1, CupsPrinter::kTimeoutSeconds * 1000, nullptr);
    // The same 5 seconds then limits each answer, and GiveUp decides at each expiry.
    if (http)
        Api().httpSetTimeout(http, CupsPrinter::kTimeoutSeconds, &GiveUp, nullptr);
    return http;
}

}  // namespace

PaperSize PaperFromMedia(const cups_size_t& media)
{
    // The CUPS values, in hundredths of a millimetre, are passed on unchanged.
    return PaperSize{media.width, media.length, media.left, media.top, media.right, media.bottom};
}

CupsPrinter::CupsPrinter(PrintLog log, PrintClock clock) : PdfSpoolBackend(std::move(log), std::move(clock))
{
}

CupsPrinter::~CupsPrinter()
{
    // The document is aborted first, while the connection and destination are still held.
    if (DocumentOpen())
        AbortDoc();
    Close();
}

bool CupsPrinter::Open(const std::string& title, bool, PaperSize& paper)
{
    // Frees the handles of any earlier Open so that they are not leaked.
    Close();
    std::string error;
    if (!LoadCups(error)) {
        Log("no printing: the printing library cannot be loaded (" + error + ")");
        return false;
    }
    m_http = Connect();
    if (!m_http) {
        Log(std::string("no printing: no CUPS server at ") + Api().cupsServer() + " (" + Api().cupsLastErrorString() +
            ")");
        return false;
    }
    // With no name and no instance, CUPS returns the default destination.
    m_dest = Api().cupsGetNamedDest(m_http, nullptr, nullptr);
    if (!m_dest) {
        Log(std::string("no printing: no default printer on ") + Api().cupsServer());
        Close();
        return false;
    }
    m_printerName = m_dest->name;
    const char* accepting = Api().cupsGetOption("printer-is-accepting-jobs", m_dest->num_options, m_dest->options);
    // Only an explicit "false" refuses the printer; a missing option counts as accepting jobs.
    if (accepting && std::strcmp(accepting, "false") == 0) {
        Log("no printing: the default printer " + m_printerName + " does not accept jobs");
        Close();
        return false;
    }
    // m_info may be null; then the default media is not asked for, and the paper comes from the
    // locale.
    m_info = Api().cupsCopyDestInfo(m_http, m_dest);
    cups_size_t media{};
    // Media with a zero width or length is treated like no media at all.
    if (m_info && Api().cupsGetDestMediaDefault(m_http, m_dest, m_info, 0, &media) && media.width > 0 &&
        media.length > 0) {
        paper = PaperFromMedia(media);
    } else {
        paper = LocalePaper();
    }
    m_title = Cp1252ToUtf8(title);
    return true;
}

PrintOutcome CupsPrinter::Refused(const char* step, int jobId)
{
    PrintOutcome outcome;
    outcome.message = std::string(step) + ": " + Api().cupsLastErrorString();
    Log("the printer " + m_printerName + " refused the document: " + outcome.message);
    // A positive id means a job was already created, so it is cancelled instead of being left on
    // the queue.
    if (jobId > 0)
        Api().cupsCancelDestJob(m_http, m_dest, jobId);
    return outcome;
}

PrintOutcome CupsPrinter::Deliver(const std::vector<unsigned char>& pdf)
{
    if (!m_http || !m_dest)
        return Refused("no printer", 0);
    int jobId = 0;
    // Any IPP status above IPP_STATUS_OK_EVENTS_COMPLETE is an error, and a job id that is not
    // positive also counts as a failure.
    if (Api().cupsCreateDestJob(m_http, m_dest, m_info, &jobId, m_title.c_str(), 0, nullptr) >
            IPP_STATUS_OK_EVENTS_COMPLETE ||
        jobId <= 0) {
        return Refused("create job", 0);
    }
    // The final 1 marks this as the job's last document; the server must answer CONTINUE before
    // any data is sent.
    if (Api().cupsStartDestDocument(m_http, m_dest, m_info, jobId, m_title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
        HTTP_STATUS_CONTINUE) {
        return Refused("start document", jobId);
    }
    bool written = true;
    constexpr size_t kChunk = 64 * 1024;
    // A 150 KiB PDF goes as 64, 64 and 22 KiB; the loop stops at the first chunk not answered with
    // CONTINUE. An empty PDF writes nothing and still counts as written.
    for (size_t at = 0; at < pdf.size() && written; at += kChunk) {
        const size_t size = std::min(kChunk, pdf.size() - at);
        written = Api().cupsWriteRequestData(m_http, reinterpret_cast<const char*>(pdf.data() + at), size) ==
                  HTTP_STATUS_CONTINUE;
    }
    // The document is finished even after a failed write, so the request is ended before Refused
    // cancels the job.
    const bool finished = Api().cupsFinishDestDocument(m_http, m_dest, m_info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (!written || !finished)
        return Refused("send document", jobId);
    PrintOutcome outcome;
    outcome.accepted = true;
    outcome.jobId = jobId;
    return outcome;
}

void CupsPrinter::Close()
{
    // Nulling every handle makes a second Close do nothing, which matters because both Open and
    // the destructor call it.
    if (m_info)
        Api().cupsFreeDestInfo(m_info);
    if (m_dest)
        Api().cupsFreeDests(1, m_dest);
    if (m_http)
        Api().httpClose(m_http);
    m_info = nullptr;
    m_dest = nullptr;
    m_http = nullptr;
}

int CupsPrinter::JobState(int jobId) const
{
    std::string error;
    if (!LoadCups(error))
        return 0;
    // Uses a fresh connection, because the printer's own connection may already be closed.
    http_t* http = Connect();
    if (!http)
        return 0;
    cups_job_t* jobs = nullptr;
    // An empty name asks about jobs on every destination; CUPS_WHICHJOBS_ALL includes completed
    // jobs as well.
    const int count = Api().cupsGetJobs2(http, &jobs, m_printerName.empty() ? nullptr : m_printerName.c_str(), 0,
                                         CUPS_WHICHJOBS_ALL);
    int state = 0;
    // The loop does not stop at a match, so the last job with the id wins; with no match the state
    // stays 0.
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id == jobId)
            state = jobs[i].state;
    }
    Api().cupsFreeJobs(count, jobs);
    Api().httpClose(http);
    return state;
}

}  // namespace platform
