// Lays arbitrary bytes out as mark-up in boxes of varied sizes, flags, fonts
// sizes and rotations, asks the layout its questions, and draws it on a
// headless screen and into a texture in each write mode. Every line must hold
// runs within the text, and everything must end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "ui/font_cache.h"
#include "ui/text_layout.h"

namespace {

struct Box {
    int width, height, flags, size;
    float rotation, scale, firstLine;
    int padding;
};

const Box kBoxes[] = {
    {300, 100, 0, 16, 0.0f, 1.0f, 0.0f, 0},
    {40, 20, kTextCenter | kTextMiddle, 12, 0.0f, 1.0f, 1.5f, 3},
    {0, 0, kTextRight | kTextBottom, 0, 0.0f, 1.0f, -4.0f, 0},
    {1000, 30, kTextRight, 60, 30.0f, 0.5f, 0.0f, -2},
    {-5, 50, 255, 3, -90.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 1},
    {7, 4000, kTextCenter, 4096, 180.0f, 1.0f, 1e9f, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TBkMiniVecDraw drawer;
    static bool started = false;
    if (!started) {
        started = true;
        SetHeadlessVecDraw(&drawer);
        TRenderer* renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(96, 64));
        renderer->PushClipRect(TRect(0, 0, 96, 64));
    }
    const TSharedString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    TRenderer* renderer = TRenderer::GetInstance();
    std::shared_ptr<TTexture> texture = TTexture::Create(48, 24, true);
    int mode = 0;
    for (const Box& box : kBoxes) {
        auto layout = CreateTextLayout(text, box.width, box.height, box.flags, TSharedString(), box.size,
                                       TColorF(0.2f, 0.4f, 0.6f, 1.0f));
        if (box.rotation != 0.0f)
            layout->SetRotation(box.rotation, box.width / 2, box.height / 2);
        if (mode == 1)
            layout->SetReplaceMode();
        for (const TTextLine& line : layout->GetLines()) {
            if (line.runs.empty())
                std::abort();
            for (const TTextRun& run : line.runs) {
                if (run.start < 0 || run.end < run.start || run.end > text.Length())
                    std::abort();
            }
        }
        layout->SetFirstLine(box.firstLine);
        layout->GetBounds(box.scale);
        layout->GetScrollLimit(box.scale, box.padding);
        const TWindowPoint points[] = {{0, 0}, {5, 5}, {box.width / 2, box.height / 2}, {-3, 70000}};
        for (const TWindowPoint& point : points) {
            layout->LinkAt(point, box.padding);
            layout->SetHoverLink(&point, box.padding);
        }
        TTextDrawParams params;
        params.rect = TRect(3, 2, 3 + box.width, 2 + box.height);
        params.scale = box.scale;
        params.padding = box.padding;
        params.opacity = 0.75f;
        renderer->BeginDraw();
        if (renderer->Begin2d()) {
            layout->Draw(params);
            renderer->End2d();
        }
        renderer->EndFrame();
        params.target = texture;
        layout->Draw(params);
        mode = (mode + 1) % 2;
    }
    ClearFontCache();  // faces named by the input are not kept from one input to the next
    return 0;
}
