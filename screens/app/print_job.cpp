/*
 * Drives one printer document from opening to submission and turns off-screen window trees into
 * page images. LayOutPrintPage builds a page's tree from a script. A TPrintJob then opens the
 * document with Begin, brackets each page with StartPage and EndPage, and submits it with End;
 * failures at Begin or End are shown to the user through ShowPrintFailure. In between,
 * PrintWindowTree renders the whole tree, or each child through PrintSpider, into textures, and
 * PrintTexture scales them and hands the locked pixels to the backend. The three Print* free
 * functions run these steps in fixed orders.
 */
#include "screens/app/print_job.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/log.h"
#include "framework/platform.h"
#include "render/texture.h"
#include "screens/app/command_queue.h"
#include "screens/app/window_printing.h"
#include "ui/window_manager.h"

namespace {

// a x b / c, floored; 64-bit so that large pages cannot overflow.
int ScaleFloor(int a, int b, int c)
{
    // The product is formed in int64_t before dividing, and c must not be zero; FitToPage only
    // passes positive sizes. For example, ScaleFloor(2400, 1000, 1600) gives 2,400,000 / 1600 =
    // 1500.
    return static_cast<int>(std::floor(static_cast<double>(static_cast<int64_t>(a) * b) / c));
}

TLaidOutPage LayOut(const TPrintPage& page)
{
    return LayOutPrintPage(page.script, page.rootName);
}

}  // namespace

void ShowPrintFailure(TPrintFailure failure)
{
    switch (failure) {
    case TPrintFailure::kNone:
        return;
    case TPrintFailure::kNoPrinter:
        ShowErrorDialog("print_failed_title", "print_failed_no_printer");
        return;
    case TPrintFailure::kRefused:
        ShowErrorDialog("print_failed_title", "print_failed_refused");
        return;
    }
}

TLaidOutPage LayOutPrintPage(const TSharedString& script, const TSharedString& rootName)
{
    TLaidOutPage laid;
    laid.bare = std::make_unique<TWindow>();
    if (TWindowManager* manager = GetWindowManager())
        manager->RunWindowScript(laid.bare.get(), script);
    // FindChild with -1 searches at any depth. root points into the tree held by bare, so it stays
    // usable only while the returned TLaidOutPage is alive. A null root makes PrintWindowPage
    // return false and makes PrintWindowPages skip the page.
    laid.root = rootName.IsEmpty() ? laid.bare.get() : laid.bare->FindChild(rootName, -1);
    if (!laid.root)
        LogPrintf("Printing: %s made no page \"%s\"", script.CStr(), rootName.CStr());
    return laid;
}

TPrintJob::TPrintJob(platform::PrintBackend* backend) : m_backend(backend)
{
    if (!m_backend) {
        if (TPlatform* platform = TPlatform::Get())
            m_backend = platform->GetPrintBackend();
    }
}

TPrintJob::~TPrintJob()
{
    if (m_open && m_backend) {
        LogPrintf("Printing: \"%s\" was not finished; its document is dropped", m_title);
        m_backend->AbortDoc();
    }
}

bool TPrintJob::Begin(const char* title, bool landscape)
{
    m_landscape = landscape;
    // strnlen stops at kTitleSize - 1, so a 40-byte title keeps its first 31 bytes and the
    // terminator lands at m_title[31].
    const size_t length = title ? strnlen(title, kTitleSize - 1) : 0;
    std::memcpy(m_title, title ? title : "", length);
    m_title[length] = '\0';
    if (m_open) {
        LogPrintf("Printing: a document is already open");
        return false;
    }
    // BeginDoc is tried only when a backend exists. A missing backend and a refused document both
    // end up as kNoPrinter, but only the missing backend is logged here.
    m_open = m_backend != nullptr && m_backend->BeginDoc(m_title, landscape);
    if (!m_open) {
        if (!m_backend)
            LogPrintf("Printing: there is no printer");
        m_failure = TPrintFailure::kNoPrinter;
        ShowPrintFailure(m_failure);
    }
    return m_open;
}

bool TPrintJob::StartPage()
{
    // Without an open document these return false without touching the backend. This also covers a
    // null m_backend, since m_open can only become true when a backend exists.
    return m_open && m_backend->StartPage();
}

bool TPrintJob::EndPage()
{
    return m_open && m_backend->EndPage();
}

bool TPrintJob::End()
{
    if (!m_open)
        return false;
    // m_open is cleared before EndDoc, so whatever the outcome the destructor will not abort this
    // document, and a second End returns false.
    m_open = false;
    const platform::PrintOutcome outcome = m_backend->EndDoc();
    if (!outcome.accepted) {
        LogPrintf("Printing: \"%s\" was not printed: %s", m_title, outcome.message.c_str());
        m_failure = TPrintFailure::kRefused;
        ShowPrintFailure(m_failure);
    }
    return outcome.accepted;
}

platform::PageMetrics TPrintJob::GetMetrics() const
{
    return m_open ? m_backend->Metrics() : platform::PageMetrics{};
}

int TPrintJob::PrintableWidth() const
{
    const platform::PageMetrics page = GetMetrics();
    // The offset is trimmed from both sides. For example, horzRes 5100 with physOffsetX 150 gives
    // 4800. Before Begin the metrics are zeros, so this gives 0.
    return page.horzRes - 2 * page.physOffsetX;
}

int TPrintJob::PrintableHeight() const
{
    const platform::PageMetrics page = GetMetrics();
    return page.vertRes - 2 * page.physOffsetY;
}

float TPrintJob::ComputePageScale(const std::shared_ptr<TTexture>& texture) const
{
    if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0)
        return 0.0f;
    const double w = PrintableWidth();
    const double h = PrintableHeight();
    const double width = texture->GetWidth();
    const double height = texture->GetHeight();
    // With a printable area of 4800 x 6300 and a 1200 x 900 texture, the portrait branch takes w /
    // width = 4.0. The landscape branch takes h / width = 5.25, which matches the texture's longer
    // side to the page height.
    if (m_landscape)
        return static_cast<float>(height < width ? h / width : w / height);
    return static_cast<float>(height < width ? w / width : h / height);
}

void TPrintJob::FitToPage(int dw, int dh, int pw, int ph, int& width, int& height)
{
    width = 0;
    height = 0;
    if (dw <= 0 || dh <= 0 || pw <= 0 || ph <= 0)
        return;
    // For example, a 1600 x 1000 picture in a 4800 x 2000 area first takes width 4800 and height
    // 3000. The height overflows 2000, so the height becomes 2000 and the width becomes 2000 x
    // 1600 / 1000 = 3200.
    if (dh < dw) {
        width = pw;
        height = ScaleFloor(pw, dh, dw);
        if (height > ph) {
            height = ph;
            width = ScaleFloor(ph, dw, dh);
        }
    } else if (dh > dw) {
        height = ph;
        width = ScaleFloor(ph, dw, dh);
        if (width > pw) {
            width = pw;
            height = ScaleFloor(pw, dh, dw);
        }
    } else {
        // A 500 x 500 picture in a 4800 x 6300 area becomes 4800 x 4800.
        width = height = std::min(pw, ph);
    }
}

bool TPrintJob::PrintTexture(int x, int y, const std::shared_ptr<TTexture>& texture, float scale, bool fit)
{
    if (!m_open || !texture)
        return false;
    // The image, not the padded surface around it.
    const int imageWidth = static_cast<int>(texture->GetWidth());
    const int imageHeight = static_cast<int>(texture->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0)
        return false;
    // The cast truncates toward zero, so a scale leaving less than one pixel on a side yields 0,
    // and the check below returns false.
    int width = static_cast<int>(imageWidth * static_cast<double>(scale));
    int height = static_cast<int>(imageHeight * static_cast<double>(scale));
    if (fit)
        FitToPage(width, height, PrintableWidth(), PrintableHeight(), width, height);
    if (width <= 0 || height <= 0)
        return false;

    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture->Lock(pixels, pitch)) {
        LogPrintf("Printing: a texture of %d x %d cannot be read", imageWidth, imageHeight);
        return false;
    }
    // The printer takes a copy of the pixels at once.
    const platform::PageMetrics page = m_backend->Metrics();
    const bool drawn = m_backend->DrawImage(page.physOffsetX + x, page.physOffsetY + y, width, height, pixels,
                                            imageWidth, imageHeight, pitch);
    // Unlock runs whether or not DrawImage succeeded, pairing every Lock that succeeded.
    texture->Unlock();
    return drawn;
}

bool TPrintJob::PrintWindowTree(TWindow* window, bool perChild, int x, int y)
{
    if (!window)
        return false;
    if (!perChild) {
        // The whole tree becomes one texture. PrintTexture's result is ignored, so true here only
        // means the window was non-null.
        const std::shared_ptr<TTexture> texture = RenderWindowToTexture(window, false);
        if (texture)
            PrintTexture(x, y, texture, ComputePageScale(texture), true);
        return true;
    }
    // A root of no size has no place to scale its children from.
    if (window->GetWidth() <= 0 || window->GetHeight() <= 0)
        return true;
    // For example, an 800 x 600 root on a 4800 x 6300 printable area gives sx 6.0 and sy 10.5.
    // Each child is sized by the smaller scale, 6.0, but placed with each axis's own scale.
    PrintSpider spider(this, static_cast<double>(PrintableWidth()) / window->GetWidth(),
                       static_cast<double>(PrintableHeight()) / window->GetHeight());
    // In drawing order, so that a child in front covers the ones behind it
    // on paper as it does on the screen.
    window->ForEachChild(spider, true);
    return true;
}

bool PrintSpider::Visit(TWindow* child)
{
    if (!m_job || !child)
        return false;
    // A hidden child is not on the page: printing it would cover its
    // siblings with a white box.
    if (!(child->GetFlags() & kWindowVisible))
        return true;
    const std::shared_ptr<TTexture> texture = RenderWindowToTexture(child, false);
    if (!texture)
        return true;
    // With the scales above, a child at left 100 and top 50 lands at (600, 525).
    const int px = static_cast<int>(child->GetRect().left * m_sx);
    const int py = static_cast<int>(child->GetRect().top * m_sy);
    // fit is off, so each child keeps the uniform scale rather than being enlarged to fill the
    // page.
    m_job->PrintTexture(px, py, texture, static_cast<float>(std::min(m_sx, m_sy)), false);
    return true;
}

bool PrintWindowPage(const TPrintPage& page, const char* title, platform::PrintBackend* backend)
{
    const TLaidOutPage laid = LayOut(page);
    if (!laid.root)
        return false;
    // The busy cursor is turned on only once a root exists, and is turned off again on every path
    // after this.
    SetBusyCursor(true);
    if (page.fill)
        page.fill(laid.root);
    TPrintJob job(backend);
    bool printed = false;
    // When Begin fails, the user has already been told, nothing is drawn, and printed stays false.
    if (job.Begin(title, false)) {
        job.StartPage();
        job.PrintWindowTree(laid.root, false, 0, 0);
        job.EndPage();
        printed = job.End();
    }
    SetBusyCursor(false);
    return printed;
}

bool PrintWindowPages(const std::vector<TPrintPage>& pages, const char* title, platform::PrintBackend* backend)
{
    TPrintJob job(backend);
    if (!job.Begin(title, false))
        return false;
    for (const TPrintPage& page : pages) {
        // laid is destroyed at the end of each iteration, after EndPage, so each page's bare
        // window lives only while its page prints.
        const TLaidOutPage laid = LayOut(page);
        if (!laid.root)
            continue;
        if (page.fill)
            page.fill(laid.root);
        job.StartPage();
        job.PrintWindowTree(laid.root, true, 0, 0);
        job.EndPage();
    }
    // End runs even when every page was skipped, so the printer is handed a document with no
    // pages.
    return job.End();
}

bool PrintWindowLandscape(TWindow* page, const char* title, platform::PrintBackend* backend)
{
    SetBusyCursor(true);
    TPrintJob job(backend);
    bool printed = false;
    if (job.Begin(title, true)) {
        job.StartPage();
        const std::shared_ptr<TTexture> texture = RenderWindowToTexture(page, false);
        // If rendering yields no texture, ComputePageScale returns 0 and PrintTexture returns
        // false, but the page and the document are still ended.
        job.PrintTexture(0, 0, texture, job.ComputePageScale(texture), true);
        job.EndPage();
        printed = job.End();
    }
    SetBusyCursor(false);
    return printed;
}
