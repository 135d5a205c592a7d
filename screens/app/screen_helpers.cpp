/*
 * Stateless helpers shared by the screens. DrawLine draws directly through the renderer, and
 * SetTextOnOneLine edits the text window it is given in place.
 */
#include "screens/app/screen_helpers.h"

#include <cstring>

#include "render/renderer.h"
#include "screens/app/markup_text.h"
#include "ui/button.h"
#include "ui/text.h"

bool IsEnterKey(int32_t keyCode)
{
    // Only the low byte counts, so 0x10D matches just as 13 does.
    const int32_t low = keyCode & 0xFF;
    return low == 3 || low == 10 || low == 13;
}

TButton* CastToButton(TWindow* window)
{
    if (window == nullptr || !window->IsKindOf(TButton::GetClassId()))
        return nullptr;
    return static_cast<TButton*>(window);
}

int32_t RowOfButtonName(const TSharedString& name, const char* prefix, uint32_t rows)
{
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    // The name must be longer than the prefix, so the bare prefix gives -1.
    if (name.Length() <= prefixLength || name.Substring(0, prefixLength) != TSharedString(prefix))
        return -1;
    uint32_t row = 0;
    for (int i = prefixLength; i < name.Length(); ++i) {
        const char c = name.CharAt(i);
        if (c < '0' || c > '9')
            return -1;
        row = row * 10 + static_cast<uint32_t>(c - '0');
        // Each digit is checked as soon as it is read. With rows 5, "btn_file3" gives 3, while
        // "btn_file12" reaches 12 and gives -1.
        if (row >= rows)
            return -1;
    }
    return static_cast<int32_t>(row);
}

void DrawLine(const TVec2& from, const TVec2& to, TColor32 colour)
{
    TLitVertex line[2];
    const TVec2* ends[2] = {&from, &to};
    for (int i = 0; i < 2; ++i) {
        line[i].x = ends[i]->x;
        line[i].y = ends[i]->y;
        line[i].z = 1.0f;
        line[i].diffuse = colour;
    }
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture(nullptr);
    // The blend mode in force is saved and put back after the draw, so later drawing keeps its own
    // mode.
    const int32_t previousMode = renderer->GetBlendMode();
    renderer->SetBlendMode(2);
    TVertexArray vertices;
    vertices.MakeKind2(line, 2);
    renderer->DrawVertices(kPrimitiveLineList, vertices);
    renderer->SetBlendMode(previousMode);
}

void SetTextOnOneLine(TText* text, const TSharedString& markup)
{
    if (text == nullptr)
        return;
    text->SetText(markup);
    const auto fits = [text] {
        const TRect bounds = text->GetTextBounds();
        return bounds.bottom - bounds.top <= text->GetHeight();
    };
    static const char kEllipsis[] = "\xE2\x80\xA6";
    uint32_t end = static_cast<uint32_t>(markup.Length());
    // Each pass steps the end back by one character of the mark-up and lays the text out again.
    // The loop stops at the first fit or when nothing is left.
    while (!fits() && end > 0) {
        MarkupStepBack(markup, end);
        // No blank before the ellipsis.
        uint32_t kept = end;
        while (kept > 0 && markup.CharAt(static_cast<int>(kept) - 1) == ' ')
            --kept;
        text->SetText(markup.Substring(0, static_cast<int>(kept)) + kEllipsis);
    }
}
