/*
 * Lays out and draws a window that stretches one picture by nine-slice scaling. PostInit reads the
 * borders, the fill size and the picture name from the style and hands them to Layout. Layout cuts
 * the picture into a 3×3 grid of source rectangles and gives each of the nine sprites the draw
 * parameters that stretch its rectangle onto the matching cell of the fill size. Draw then only
 * replays the nine sprites inside one 2D batch. Each Layout call rewrites every piece, so calling
 * it again fully replaces the earlier layout.
 */
#include "screens/app/hub/split9.h"

#include <cstdint>
#include <limits>

#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/style_lookup.h"

namespace {

// Edges along one axis: the picture's (0, border, size - border, size) and
// the window's (0, border, fill - border, fill), wide enough for any
// borders a style gives.
struct Edges {
    // Column or row i spans at[i] to at[i + 1]; 64 bits so that size minus a border cannot
    // overflow for any pair of int32 values.
    int64_t at[4];
};

// The same two borders serve the picture and the fill: borders 8 and 8 give 0, 8, 24, 32 over a
// 32-wide picture and 0, 8, 92, 100 over a fill of 100, so the middle column stretches 16 pixels
// to 84.
Edges AxisEdges(int64_t first, int64_t second, int64_t size)
{
    return Edges{{0, first, size - second, size}};
}

// Guards the casts to the int32 source rectangle, since edges computed in 64 bits can fall outside
// that range.
bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

KSplit9::KSplit9()
{
    // Every slot gets its own sprite; Layout and Draw dereference each slot without a null check.
    for (std::shared_ptr<TSprite>& piece : m_pieces)
        piece = TSprite::Create(0);
}

KSplit9::~KSplit9() = default;

std::unique_ptr<TWindow> KSplit9::Create()
{
    return std::make_unique<KSplit9>();
}

TClassId KSplit9::GetClassId()
{
    // The address of this class's own Create serves as its id, so no separate registry of ids is
    // kept.
    return reinterpret_cast<TClassId>(&KSplit9::Create);
}

const char* KSplit9::GetClassName() const
{
    return "KSplit9";
}

bool KSplit9::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void KSplit9::PostInit(const TStyleLookup& style)
{
    // Borders and sizes default to 0 when the style lacks them; a border of 0 leaves that side's
    // corner and edge pieces with no pixels, so they are not drawn.
    m_imageName = style.GetString("image", TSharedString());
    Layout(style.GetInt("x1", 0), style.GetInt("x2", 0), style.GetInt("y1", 0), style.GetInt("y2", 0),
           style.GetInt("w", 0), style.GetInt("h", 0), TTexture::Get(m_imageName));
    TWindow::PostInit(style);
}

void KSplit9::Layout(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t w, int32_t h,
                     const std::shared_ptr<TTexture>& picture)
{
    m_x1 = x1;
    m_x2 = x2;
    m_y1 = y1;
    m_y2 = y2;
    m_w = w;
    m_h = h;
    m_picture = picture;
    // A missing picture counts as 0×0 so the edge arithmetic still runs; the check in the loop
    // then blanks every piece.
    const int64_t width = picture != nullptr ? picture->GetWidth() : 0;
    const int64_t height = picture != nullptr ? picture->GetHeight() : 0;
    const Edges sourceX = AxisEdges(x1, x2, width);
    const Edges sourceY = AxisEdges(y1, y2, height);
    const Edges targetX = AxisEdges(x1, x2, w);
    const Edges targetY = AxisEdges(y1, y2, h);
    // Pieces go in reading order: column = index % 3 and row = index / 3, so index 5 (kRight)
    // takes column 2 and row 1, the right border between the top and bottom borders.
    for (int index = 0; index < kPieceCount; ++index) {
        TSprite& piece = *m_pieces[static_cast<size_t>(index)];
        const int column = index % 3;
        const int row = index / 3;
        const int64_t left = sourceX.at[column];
        const int64_t right = sourceX.at[column + 1];
        const int64_t top = sourceY.at[row];
        const int64_t bottom = sourceY.at[row + 1];
        // A piece with nothing of the picture to show (or no picture at all)
        // is not drawn: its scale would divide by its empty size.
        if (picture == nullptr || right <= left || bottom <= top || !FitsInt32(left) || !FitsInt32(right) ||
            !FitsInt32(top) || !FitsInt32(bottom)) {
            // Clearing both the texture and the params leaves nothing of an earlier layout;
            // IsPieceDrawn looks only at the texture.
            piece.SetTexture(nullptr);
            piece.SetDrawParams(TDrawParams());
            continue;
        }
        const double sourceWidth = static_cast<double>(right - left);
        const double sourceHeight = static_cast<double>(bottom - top);
        const double targetLeft = static_cast<double>(targetX.at[column]);
        const double targetTop = static_cast<double>(targetY.at[row]);
        // Borders wider than the fill give a negative middle: x1 = x2 = 8 with w = 10 yield edges
        // 0, 8, 2, 10 and a middle width of -6.
        const double targetWidth = static_cast<double>(targetX.at[column + 1]) - targetLeft;
        const double targetHeight = static_cast<double>(targetY.at[row + 1]) - targetTop;

        TDrawParams params;
        params.sourceRect = TRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                                  static_cast<int32_t>(bottom));
        params.flags = TDrawParams::kUseSourceRect;
        params.centre = TVec2(static_cast<float>(sourceWidth / 2), static_cast<float>(sourceHeight / 2));
        // Scaled about its middle, the piece is moved so that its middle lies
        // on the target's: it covers the target exactly (a negative target
        // size mirrors it over the same span).
        params.transform.Scale(static_cast<float>(targetWidth / sourceWidth),
                               static_cast<float>(targetHeight / sourceHeight));
        // Traced: a 16-pixel middle into 84 scales by 5.25, and its centre goes to 8 + 42 = 50, so
        // it covers 8 to 92.
        params.transform.m[2].x = static_cast<float>(targetLeft + targetWidth / 2);
        params.transform.m[2].y = static_cast<float>(targetTop + targetHeight / 2);
        piece.SetDrawParams(params);
        piece.SetTexture(picture);
    }
}

bool KSplit9::IsPieceDrawn(int index) const
{
    // Indices out of range answer false before reaching GetPiece, which does not check its index.
    return index >= 0 && index < kPieceCount && GetPiece(index)->GetTexture() != nullptr;
}

void KSplit9::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    if (renderer == nullptr)
        return;
    // End2d is paired only with a Begin2d that returned true.
    const bool began = renderer->Begin2d();
    // One set of parameters for all nine pieces; where each piece lands comes from the draw params
    // Layout gave it.
    const TDrawParams at(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    for (const std::shared_ptr<TSprite>& piece : m_pieces)
        piece->Draw(at, 0);
    if (began)
        renderer->End2d();
}
