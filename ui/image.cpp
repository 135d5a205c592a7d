#include "ui/image.h"

#include <cmath>

#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

namespace {

void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// A size scaled and rounded as the window takes it.
int32_t ScaledSize(uint32_t size, float scale)
{
    return static_cast<int32_t>(static_cast<float>(size) * scale + 0.5f);
}

// Whether the style gives a size code of its own for the axis.
bool StyleGivesSize(const TStyleLookup& style, const char* name)
{
    const double code = style.GetNumber(name, NAN);
    return !std::isnan(code) && static_cast<int32_t>(code) != 0;
}

}  // namespace

TImage::TImage(bool plainMark)
{
    if (plainMark)
        SetFlagBits(kWindowPlainMark, true);
    SetFlags(GetFlags() | kWindowFullCover);
}

TImage::~TImage() = default;

std::unique_ptr<TWindow> TImage::Create()
{
    return std::make_unique<TImage>(true);
}

TClassId TImage::GetClassId()
{
    return reinterpret_cast<TClassId>(&TImage::Create);
}

const char* TImage::GetClassName() const
{
    return "TImage";
}

bool TImage::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void TImage::Init(const TStyleLookup& style)
{
    const TSharedString image = style.GetString("image", TSharedString());
    const TSharedString mask = style.GetString("mask", TSharedString());
    const float scale = static_cast<float>(style.GetNumber("scale", 1.0));
    const bool alpha = style.GetBool("alpha", false);
    const bool mipmap = style.GetBool("mipmap", false);
    const bool hflip = style.GetBool("hflip", false);
    const bool vflip = style.GetBool("vflip", false);
    const bool rotate = style.GetBool("rotate", false);

    if (alpha)
        SetFlags(GetFlags() & ~kWindowFullCover);
    m_flipFlags = (hflip ? TDrawParams::kFlipHorizontal : 0) | (vflip ? TDrawParams::kFlipVertical : 0);
    m_rotated = rotate;

    std::shared_ptr<TTexture> texture;
    if (!image.IsEmpty() && !mask.IsEmpty()) {
        texture = TTexture::GetWithMask(image, mask, mipmap);
    } else if (!image.IsEmpty()) {
        texture = TTexture::Get(image, (alpha ? TTexture::kForceAlpha : 0u) | (mipmap ? TTexture::kMipmap : 0u));
    }
    SetImage(std::move(texture), scale);

    // Placement fills in only what is still 0: a size that the style gives
    // replaces the picture's, a size it leaves out keeps the picture's.
    const bool styleWidth = StyleGivesSize(style, "w");
    const bool styleHeight = StyleGivesSize(style, "h");
    if (styleWidth || styleHeight)
        SetSize(styleWidth ? 0 : GetWidth(), styleHeight ? 0 : GetHeight());
    TWindow::Init(style);
}

void TImage::SetImage(std::shared_ptr<TTexture> texture, float scale)
{
    m_texture = std::move(texture);
    m_scale = scale;
    FitToTexture();
    InvalidateScreen();
}

void TImage::SetRotated(bool rotated)
{
    if (rotated == m_rotated)
        return;
    m_rotated = rotated;
    FitToTexture();
    InvalidateScreen();
}

void TImage::SetFlipFlags(int flags)
{
    m_flipFlags = flags;
    InvalidateScreen();
}

void TImage::FitToTexture()
{
    if (!m_texture)
        return;
    const int32_t width = ScaledSize(m_texture->GetWidth(), m_scale);
    const int32_t height = ScaledSize(m_texture->GetHeight(), m_scale);
    if (m_rotated)
        SetSize(height, width);
    else
        SetSize(width, height);
}

void TImage::Draw()
{
    if (!m_texture)
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer->Begin2d();
    // The picture's top-left corner lies at the window's origin.
    TDrawParams params(TVec2(0.0f, 0.0f), m_alpha, m_scale, m_flipFlags | TDrawParams::kUseCentre);
    params.centre = TVec2(0.0f, 0.0f);
    if (m_rotated) {
        // A quarter turn about the bottom-left corner, which the centre puts
        // at the origin: the turned picture covers the swapped size.
        params.centre = TVec2(0.0f, static_cast<float>(m_texture->GetHeight()));
        params.transform.Rotate(1.5707964f);
    }
    m_texture->Draw(params);
    if (began)
        renderer->End2d();
}
