// Helpers of the printing tests: a printer that records the calls made on it
// (the page of a paper at the printer's resolution), windows of one colour to
// print, and a window system that draws through the program's renderer on a
// 1024 x 768 headless screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/print_backend.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "tests/ui/widget_test_support.h"
#include "ui/text.h"
#include "ui/window.h"
#include "ui/window_renderer.h"

namespace printing_test {

// A picture placed on a page, in printer pixels, with the size of its source.
struct Placed {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int srcWidth = 0;
    int srcHeight = 0;
    bool operator==(const Placed&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "(" << p.x << ", " << p.y << ") " << p.width << "x" << p.height << " from " << p.srcWidth << "x"
               << p.srcHeight;
}

class RecordingPrinter : public platform::PrintBackend {
public:
    explicit RecordingPrinter(platform::PaperSize paper = platform::LetterPaper()) : paper(paper) { }

    bool BeginDoc(const std::string& docTitle, bool docLandscape) override
    {
        if (!accept) {
            calls.push_back("BeginDoc refused");
            return false;
        }
        open = true;
        title = docTitle;
        landscape = docLandscape;
        calls.push_back("BeginDoc");
        return true;
    }
    platform::PageMetrics Metrics() const override
    {
        return open ? platform::MetricsFor(paper, landscape) : platform::PageMetrics{};
    }
    bool StartPage() override
    {
        calls.push_back("StartPage");
        return open;
    }
    bool DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight,
                   int pitch) override
    {
        calls.push_back("DrawImage");
        placed.push_back({x, y, width, height, srcWidth, srcHeight});
        // The picture's middle pixel, without its fourth byte.
        firstPixels.push_back(pixels ? pixels[(srcHeight / 2) * pitch + srcWidth / 2] & 0xFFFFFFu : 0);
        return open;
    }
    bool EndPage() override
    {
        calls.push_back("EndPage");
        return open;
    }
    platform::PrintOutcome EndDoc() override
    {
        calls.push_back("EndDoc");
        open = false;
        return takes ? platform::PrintOutcome{true, 1, ""} : platform::PrintOutcome{false, 0, "the printer is off"};
    }
    void AbortDoc() override
    {
        calls.push_back("AbortDoc");
        open = false;
    }

    platform::PaperSize paper;
    bool accept = true;  // BeginDoc opens the document
    bool takes = true;   // EndDoc hands it over
    bool open = false;
    bool landscape = false;
    std::string title;
    std::vector<std::string> calls;
    std::vector<Placed> placed;
    std::vector<uint32_t> firstPixels;  // 0xRRGGBB of each picture's middle
};

// A window that fills itself with one colour.
class ColourWindow : public TWindow {
public:
    explicit ColourWindow(uint32_t argb) : m_colour(argb) { }
    void Draw() override
    {
        const TColorF colour(((m_colour >> 16) & 0xFF) / 255.0f, ((m_colour >> 8) & 0xFF) / 255.0f,
                             (m_colour & 0xFF) / 255.0f, (m_colour >> 24) / 255.0f);
        TRenderer::GetInstance()->FillRect(GetClientRect(), colour);
    }

private:
    uint32_t m_colour;
};

inline void Place(TWindow* window, const TRect& rect)
{
    window->SetPosition(rect.left, rect.top);
    window->SetSize(rect.right - rect.left, rect.bottom - rect.top);
}

// A child of that colour on the rectangle (parent coordinates).
inline TWindow* AddColour(TWindow* parent, const TRect& rect, uint32_t argb)
{
    auto window = std::make_unique<ColourWindow>(argb);
    Place(window.get(), rect);
    return parent->AttachChild(std::move(window), false);
}

// A plain window on the rectangle.
inline TWindow* AddPlain(TWindow* parent, const TRect& rect)
{
    auto window = std::make_unique<TWindow>();
    Place(window.get(), rect);
    return parent->AttachChild(std::move(window), false);
}

// A text in the rig's font, black, laid out in a box of the window's size.
inline TText* AddText(TWindow* parent, const TRect& rect, const char* text, int size)
{
    auto window = std::make_unique<TText>();
    window->BuildLayout(text, rect.right - rect.left, rect.bottom - rect.top, 0, "", size,
                        TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    Place(window.get(), rect);
    return parent->AttachChild(std::move(window), false);
}

// The texture's pixel (0xAARRGGBB).
inline uint32_t TexturePixel(const std::shared_ptr<TTexture>& texture, int x, int y)
{
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture || !texture->Lock(pixels, pitch))
        return 0;
    const uint32_t pixel = pixels[static_cast<size_t>(y) * pitch + x];
    texture->Unlock();
    return pixel;
}

// The window system of a widget rig drawing through the program's renderer,
// as the program's does, on a 1024 x 768 screen.
class DrawingRig {
public:
    DrawingRig() { rig.ui.manager->SetRenderer(GetProgramRenderer()); }
    ~DrawingRig() { rig.ui.manager->SetRenderer(&rig.ui.renderer); }

    widget_test::WidgetRig rig{1024, 768};
};

}  // namespace printing_test
