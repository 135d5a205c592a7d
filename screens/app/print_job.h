// TPrintJob: one printed document, held on the caller's stack. Reports and
// certificates are printed without a dialog on the default printer: a page is
// an off-screen window tree that a print script builds; the tree, or each
// direct child of the page's root, is drawn into a texture and the pixels are
// placed on the page.
//
// The calling sequences every printing screen follows:
// - One page from one tree (progress graphs, key report): run the print script
//   in a bare window, find the page root, busy cursor on, fill the page,
//   Begin(title, false); when it succeeded StartPage, PrintWindowTree(root,
//   false, 0, 0), EndPage, End; busy cursor off; delete the bare window.
// - Several pages (summary): Begin once (nothing more when it fails); for each
//   page a bare window with its script, its root (a page without one is
//   skipped), StartPage, PrintWindowTree(root, true, 0, 0), EndPage; End. The
//   busy cursor is on around the whole document.
// - One texture on a landscape page (certificates): busy cursor on;
//   Begin(title, true); when it succeeded StartPage, RenderWindowToTexture,
//   ComputePageScale, PrintTexture(0, 0, texture, scale, true), EndPage, End;
//   busy cursor off.
//
// Page sizes are device pixels of the printer (platform::PageMetrics): the
// printable width is horzRes - 2 x physOffsetX and its height vertRes - 2 x
// physOffsetY; content is placed from (physOffsetX, physOffsetY).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "platform/print_backend.h"
#include "ui/window.h"

class TTexture;

// Why a document was not printed: no printer took it when it began, or the
// printer refused it at its end.
enum class TPrintFailure { kNone, kNoPrinter, kRefused };

// Tells the user that nothing was printed and why: "scripts/error.lua" on the
// main script's next turn. Nothing for kNone.
void ShowPrintFailure(TPrintFailure failure);

class TPrintJob {
public:
    // The title handed to the printer: at most this many bytes less one.
    static constexpr int kTitleSize = 32;

    // A job on `backend` (not owned); null: the platform's printer.
    explicit TPrintJob(platform::PrintBackend* backend = nullptr);
    // A job begun and never ended drops its document: nothing of it prints.
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    // Opens a document on the printer, portrait or landscape. The title
    // (Windows-1252; null: "") is cut to kTitleSize - 1 bytes. False when
    // there is no printer or it refused the document; the job is then done,
    // and the user is told (ShowPrintFailure).
    bool Begin(const char* title, bool landscape);
    // True when the printer opened the page. Callers go on either way.
    bool StartPage();
    bool EndPage();
    // Hands the document to the printer; true when it was taken (else the
    // user is told). Only after a successful Begin.
    bool End();

    // The scale that fits the texture to the printable area: across its
    // longer side on a landscape page, along it on a portrait page. 0 for no
    // texture or an empty one.
    float ComputePageScale(const std::shared_ptr<TTexture>& texture) const;
    // Places the texture's image at (x, y) of the printable area, `scale`
    // printer pixels to a texture pixel; with `fit` the size is made to fill
    // the printable width or height, keeping its shape. False when nothing
    // was placed.
    bool PrintTexture(int x, int y, const std::shared_ptr<TTexture>& texture, float scale, bool fit);
    // Draws the window's tree on the open page: whole, fitted to the page at
    // (x, y); or per child, each visible direct child at its place in the
    // window scaled to the printable area (x and y unused). False only for a
    // null window.
    bool PrintWindowTree(TWindow* window, bool perChild, int x, int y);

    // The page of the open document (zeros before Begin).
    platform::PageMetrics GetMetrics() const;
    const char* GetTitle() const { return m_title; }
    bool IsLandscape() const { return m_landscape; }
    bool IsOpen() const { return m_open; }
    // Why the document was not printed, once Begin or End failed.
    TPrintFailure GetFailure() const { return m_failure; }

    // The printable size of the page.
    int PrintableWidth() const;
    int PrintableHeight() const;

    // The size of a picture of dw x dh made to fit a printable area of pw x
    // ph: its wider side fills that side of the area; when the other side
    // then overflows, the other side fills instead; a square takes the
    // smaller side. Zero when any size is zero or less.
    static void FitToPage(int dw, int dh, int pw, int ph, int& width, int& height);

private:
    platform::PrintBackend* m_backend;
    char m_title[kTitleSize] = {};
    bool m_landscape = false;
    bool m_open = false;
    TPrintFailure m_failure = TPrintFailure::kNone;
};

// The visitor of per-child printing: each visible child of the page's root
// is rendered with its subtree and placed at its own position scaled by
// (sx, sy), at the smaller of the two scales. A hidden child, or one that
// cannot be rendered, prints nothing.
class PrintSpider : public TWindowSpider {
public:
    PrintSpider(TPrintJob* job, double sx, double sy) : m_job(job), m_sx(sx), m_sy(sy) { }
    bool Visit(TWindow* window) override;

private:
    TPrintJob* m_job;
    double m_sx;
    double m_sy;
};

// One page that a print script lays out.
struct TPrintPage {
    // The script, run in a bare window that is never shown.
    TSharedString script;
    // The page root's name, looked up at any depth; empty: the bare window.
    TSharedString rootName;
    // Writes the page's data into its windows; may be empty.
    std::function<void(TWindow* root)> fill;
};

// A print script's page: the bare window the script ran in and the page root
// found in it (null when the script made none).
struct TLaidOutPage {
    std::unique_ptr<TWindow> bare;
    TWindow* root = nullptr;
};
// Runs the script in a bare window that is never shown and finds the root by
// name at any depth (empty: the bare window); a missing root is logged.
TLaidOutPage LayOutPrintPage(const TSharedString& script, const TSharedString& rootName);

// The calling sequences above. Each returns true when the printer took the
// document, and prints on `backend` (null: the platform's printer).
// One page, the tree printed whole; the busy pointer is on while it prints.
// Nothing prints when the script makes no page root.
bool PrintWindowPage(const TPrintPage& page, const char* title, platform::PrintBackend* backend = nullptr);
// Pages of one document, each printed per child; a page without its root is
// left out. The caller holds the busy pointer.
bool PrintWindowPages(const std::vector<TPrintPage>& pages, const char* title,
                      platform::PrintBackend* backend = nullptr);
// The window rendered once and fitted to a landscape page, with the busy
// pointer on.
bool PrintWindowLandscape(TWindow* page, const char* title, platform::PrintBackend* backend = nullptr);
