// Feeds arbitrary bytes to the vector-font reader and draws every glyph it
// accepts: plain, with two outline strokes, slanted and turned, at huge and
// tiny scales, on a headless screen and into a texture in each write mode. A
// font must answer its lookups consistently and drawing must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vec_font.h"

namespace {

struct Look {
    float scale;
    float outline0, outline1;
    bool oblique;
    float cosine, sine;
};

const Look kLooks[] = {
    {0.3f, 0.0f, 0.0f, false, 1.0f, 0.0f},        {1.0f, 1.5f, 0.5f, true, 0.866f, 0.5f},
    {4000.0f, 2.0f, 0.0f, false, 0.0f, 1.0f},     {1e-6f, 0.0f, 3.0f, false, 1.0f, 0.0f},
    {-2.0f, 1.0f, 1.0f, true, -0.7071f, 0.7071f},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        started = true;
        TRenderer* renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(64, 48));
        renderer->PushClipRect(TRect(0, 0, 64, 48));
    }
    const TVecFont font(std::vector<uint8_t>(data, data + size));
    const int count = font.GetGlyphCount();
    if (count < 0 || (count > 0 && size < 12 + 18 * static_cast<size_t>(count)))
        std::abort();
    if (font.GetGlyphStrokes(-1) != nullptr || font.GetGlyphStrokes(count) != nullptr)
        std::abort();

    TBkMiniVecDraw drawer;
    TRenderer* renderer = TRenderer::GetInstance();
    std::shared_ptr<TTexture> texture = TTexture::Create(40, 24, true);
    renderer->BeginDraw();
    renderer->Begin2d();
    int mode = 0;
    for (const Look& look : kLooks) {
        drawer.SetScale(look.scale, look.scale * 1.25f);
        drawer.SetOutlineWidths(look.outline0, look.outline1);
        drawer.SetOblique(look.oblique);
        drawer.SetRotation(look.cosine, look.sine);
        drawer.SetColor(1, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        drawer.SetColor(255, TColorF(0.0f, 0.0f, 1.0f, 0.5f), 1.0f);
        drawer.SetWriteModes(mode == 1, mode == 2);
        mode = (mode + 1) % 3;
        for (int target = 0; target < 2; ++target) {
            drawer.Begin(10.25f, 30.5f, target == 0 ? nullptr : texture);
            for (int i = 0; i < count && i < 300; ++i) {
                const uint8_t* program = font.GetGlyphStrokes(i);
                if (program == nullptr)
                    std::abort();
                drawer.DrawGlyph(program, (i % 7) * 5, (i % 3) - 1);
            }
            drawer.Flush();
        }
    }
    renderer->End2d();
    renderer->EndFrame();
    return 0;
}
