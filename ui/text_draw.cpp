// TTextLayout::Draw: the laid-out lines through the platform's vector-font
// drawer, on the screen or into a texture.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "render/bk_mini_vec_draw.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/vec_font.h"
#include "ui/text_layout.h"
#include "ui/text_layout_internal.h"
#include "ui/text_markup.h"

namespace {

void PutPoint(std::vector<uint8_t>& program, uint8_t command, int x, int y)
{
    program.push_back(command);
    for (const int v : {x, y}) {
        program.push_back(static_cast<uint8_t>(v & 0xFF));
        program.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
}

// A filled rectangle as a glyph program; corners in font units.
std::vector<uint8_t> BarProgram(int left, int top, int right, int bottom)
{
    std::vector<uint8_t> program{2, 1};  // left fill style 1: the drawer's colour 1
    PutPoint(program, 4, left * 128, top * 128);
    PutPoint(program, 5, right * 128, top * 128);
    PutPoint(program, 5, right * 128, bottom * 128);
    PutPoint(program, 5, left * 128, bottom * 128);
    PutPoint(program, 5, left * 128, top * 128);
    program.push_back(8);
    return program;
}

// The bar under underlined text: one unit wide (the drawer's horizontal
// size makes it as wide as the text), 8 to 11 units below the baseline.
const uint8_t* UnderlineProgram()
{
    static const std::vector<uint8_t> program = BarProgram(0, 8, 1, 11);
    return program.data();
}

// The cursor bar: 3 units wide, from `top` to `bottom` (font units). The
// drawer caches glyphs by the address of their program, so each bar keeps
// one program for the life of the program.
const uint8_t* CursorProgram(int top, int bottom)
{
    static std::map<std::pair<int, int>, std::vector<uint8_t>> programs;
    top = std::clamp(top, -255, 255);
    bottom = std::clamp(bottom, -255, 255);
    auto found = programs.find({top, bottom});
    if (found == programs.end())
        found = programs.emplace(std::make_pair(top, bottom), BarProgram(0, top, 3, bottom)).first;
    return found->second.data();
}

// A pen offset in quarter pixels that moves along the rotation.
struct Pen {
    float x = 0.0f;
    float y = 0.0f;
};

}  // namespace

void TTextLayout::Draw(const TTextDrawParams& params) const
{
    if (params.ink != nullptr)
        *params.ink = TTextInk();
    const float scale = params.scale;
    if (!(scale > 0.0f)) {
        if (params.ink != nullptr)
            params.ink->known = !params.target;  // nothing shows at scale 0 or below
        return;
    }
    TBkMiniVecDraw* drawer = GetVecDraw();
    if (drawer == nullptr)
        return;
    TRenderer* renderer = TRenderer::GetInstance();

    // 2. The origin, on the screen within the viewport; the display scale.
    float originX = static_cast<float>(params.rect.left);
    float originY = static_cast<float>(params.rect.top);
    float display = 1.0f;
    bool displayScaled = false;
    if (!params.target) {
        const TRect viewport = renderer->GetViewport();
        originX += static_cast<float>(viewport.left);
        originY += static_cast<float>(viewport.top);
        displayScaled = renderer->GetDisplayScale(display);
    }
    const float glyphFactor = displayScaled ? scale * display : scale;
    const bool gatherInk = params.ink != nullptr && !params.target && !displayScaled;
    if (gatherInk)
        drawer->BeginInk();

    // 3. Write modes and rotation.
    drawer->SetWriteModes(m_replace, m_accumulate);
    drawer->SetRotation(m_cos, m_sin);

    // 4. The first line and the running line position.
    const int first = FirstLineIndex();
    float y = m_spriteMode ? m_yShift + static_cast<float>(m_yOrigin) / scale
                           : scale * m_yShift + static_cast<float>(m_yOrigin);
    if (m_firstLine > 0.0f && first < GetLineCount())
        originY -= scale * (m_firstLine - static_cast<float>(first)) * static_cast<float>(m_size);
    const float height = static_cast<float>(params.rect.bottom - params.rect.top);
    const std::string_view text(m_text.CStr(), static_cast<size_t>(m_text.Length()));

    // 5. The lines that fit.
    for (size_t index = static_cast<size_t>(first); index < m_lines.size(); ++index) {
        const TTextLine& line = m_lines[index];
        const float bottom = m_spriteMode ? scale * (y + static_cast<float>(m_size))
                                          : scale * static_cast<float>(line.height) + y;
        const bool fits = bottom >= 0.0f && bottom <= height;
        Pen pen;
        bool previousItalic = false;
        for (const TTextRun& run : line.runs) {
            if (!fits)
                break;
            const TVecFont* font = run.font.get();
            if (font == nullptr)
                continue;

            // b, c. Slant, outline strokes and colours.
            const TColorF colour = (!m_hoverLink.IsEmpty() && m_hoverLink == run.linkId) ? run.linkColour : run.colour;
            drawer->SetOblique(run.italic);
            float stroke0 = 0.0f;
            float stroke1 = 0.0f;
            const bool outlined = run.outlineSize != 0.0f;
            if (outlined) {
                stroke0 = run.outlineSize;
                drawer->SetColor(255, run.outlineColour, params.opacity);
            }
            if (run.bold || font->IsFixedPitch()) {
                const float bold = static_cast<float>(run.size) * scale * 0.0125f * font->GetScale();
                if (outlined) {
                    stroke1 = bold;
                    drawer->SetColor(254, colour, params.opacity);
                    stroke0 += bold;
                } else {
                    stroke0 = bold;
                    drawer->SetColor(255, colour, params.opacity);
                }
            }
            if (displayScaled) {
                stroke0 *= display;
                stroke1 *= display;
            }
            drawer->SetOutlineWidths(stroke0, stroke1);

            // d. The run's pen origin.
            float x = static_cast<float>(line.x) + scale * line.xShift;
            float baseY = scale * (static_cast<float>(line.baseline) / 4.0f + y);
            if (m_sin != 0.0f) {
                const float ox = static_cast<float>(m_rotationX);
                const float oy = static_cast<float>(m_rotationY);
                const float turnedX = ox + (x - ox) * m_cos - (baseY - oy) * m_sin;
                const float turnedY = oy + (x - ox) * m_sin + (baseY - oy) * m_cos;
                x = turnedX;
                baseY = turnedY;
            }
            if (displayScaled) {
                x = static_cast<float>(RoundToInt(originX * display)) + display * x;
                baseY = static_cast<float>(RoundToInt(originY * display)) + display * baseY;
            } else {
                x += originX;
                baseY += originY;
            }

            // e. The glyphs.
            if (!drawer->Begin(x, baseY, params.target))
                continue;
            drawer->SetColor(1, colour, params.opacity);
            if (run.italic != previousItalic) {
                const float lean = run.glyphScale * scale / 3.0f *
                                   (run.italic ? font->GetAscent() : font->GetDescent());
                pen.x += lean * m_cos;
                pen.y += lean * m_sin;
            }
            previousItalic = run.italic;
            const Pen start = pen;
            const float size = run.glyphScale * glyphFactor;
            float advances = 0.0f;
            const size_t end = std::min(static_cast<size_t>(std::max(run.end, 0)), text.size());
            for (size_t p = static_cast<size_t>(std::max(run.start, 0)); p < end;) {
                char32_t code = 0;
                bool escaped = false;
                if (!DecodeUtf8(text, p, code, escaped))
                    continue;
                const int glyph = FindTextGlyph(font, code);
                if (glyph < 0)
                    continue;
                drawer->SetScale(size, font->GetGlyphScale(glyph) * size);
                drawer->DrawGlyph(font->GetGlyphStrokes(glyph), RoundToInt(pen.x), TruncToInt(pen.y));
                const float advance = font->GetGlyphAdvance(glyph);
                pen.x += advance * size * m_cos;
                pen.y += advance * size * m_sin;
                advances += advance;
            }

            // f. A tab moves the pen.
            if (run.tabPosition != 0) {
                const float position = static_cast<float>(run.tabPosition) * glyphFactor;
                pen.x = position * m_cos;
                pen.y = position * m_sin;
            }

            // g. The cursor: a bar from the ascent to the descent.
            if (run.cursor) {
                const int top = -TruncToInt(font->GetAscent() + 0.5f);
                const int bottom = TruncToInt(font->GetDescent() + 0.5f);
                drawer->SetScale(1.0f, size);
                drawer->DrawGlyph(CursorProgram(top, bottom), RoundToInt(pen.x), TruncToInt(pen.y));
            }

            // h. The underline, upright and without strokes.
            if (run.underline) {
                drawer->SetOblique(false);
                drawer->SetOutlineWidths(0.0f, 0.0f);
                drawer->SetScale(advances * size, 1.0f);
                drawer->DrawGlyph(UnderlineProgram(), RoundToInt(start.x), TruncToInt(start.y));
            }
        }
        // i. The next line.
        y += static_cast<float>(line.height + params.padding);
    }

    // 6.
    drawer->Flush();
    if (gatherInk) {
        params.ink->rect = drawer->EndInk();
        params.ink->known = true;
        if (params.ink->rect.right > params.ink->rect.left) {
            const TRect viewport = renderer->GetViewport();
            params.ink->rect.left -= viewport.left;
            params.ink->rect.right -= viewport.left;
            params.ink->rect.top -= viewport.top;
            params.ink->rect.bottom -= viewport.top;
        }
    }
}
