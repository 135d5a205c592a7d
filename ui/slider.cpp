/*
 * A slider window. Its rail is drawn from up to three textures (two ends and a stretched middle),
 * and a thumb image child sits along the axis at a position that shows a value from 0 to 1. Init
 * reads the style once, loads the pictures and attaches the thumb. UpdateThickness sizes the cross
 * side from the rails and the thumb, and SetValue with PlaceThumb moves the thumb. The mouse
 * handlers capture the pointer for drags and report presses, value changes and drag ends to the
 * parent as messages carrying the slider's name.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/raster_surface.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "ui/image.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

namespace {

// A picture's side scaled and truncated.
int32_t ScaledSide(uint32_t side, float scale)
{
    // Example: a 16-pixel side at scale 1.5 gives 24; at scale 0.7 it gives 11, with 11.2
    // truncated.
    return static_cast<int32_t>(static_cast<float>(side) * scale);
}

std::shared_ptr<TTexture> LoadPicture(const TSharedString& name)
{
    return name.IsEmpty() ? nullptr : TTexture::Get(name);
}

// Draws one rail piece: `along` and `length` on the slider's axis, centred
// across it. On a horizontal slider the upright picture is turned a quarter
// turn, its top towards the start of the axis.
void DrawRailPiece(const std::shared_ptr<TTexture>& texture, float scale, bool horizontal, int32_t along,
                   int32_t length, int32_t crossSize)
{
    if (!texture || length <= 0)
        return;
    const TRenderSurfaceInfo info = texture->GetRenderSurface();
    // A picture with no surface, an empty surface or a surface in system memory is not drawn at
    // all.
    if (!info.surface || info.surface->IsEmpty() || info.systemMemory)
        return;
    // The rail's thickness is the picture's scaled width on either axis. It is centred across, so
    // a cross size of 30 and a thickness of 24 put it 3 pixels in.
    const int32_t thickness = ScaledSide(texture->GetWidth(), scale);
    const int32_t across = (crossSize - thickness) / 2;
    // The picture may fill only part of its surface; u1 and v1 are the used fractions, so the quad
    // samples just that part.
    const float u1 = static_cast<float>(info.width) / static_cast<float>(info.surface->Width());
    const float v1 = static_cast<float>(info.height) / static_cast<float>(info.surface->Height());

    float x0, y0, x1, y1;
    // Texture coordinates of the corners top-left, top-right, bottom-right,
    // bottom-left of the quad on the screen.
    float u[4], v[4];
    if (horizontal) {
        x0 = static_cast<float>(along);
        x1 = static_cast<float>(along + length);
        y0 = static_cast<float>(across);
        y1 = static_cast<float>(across + thickness);
        const float cu[4] = {u1, u1, 0.0f, 0.0f};
        const float cv[4] = {0.0f, v1, v1, 0.0f};
        std::copy(cu, cu + 4, u);
        std::copy(cv, cv + 4, v);
    } else {
        x0 = static_cast<float>(across);
        x1 = static_cast<float>(across + thickness);
        y0 = static_cast<float>(along);
        y1 = static_cast<float>(along + length);
        const float cu[4] = {0.0f, u1, u1, 0.0f};
        const float cv[4] = {0.0f, 0.0f, v1, v1};
        std::copy(cu, cu + 4, u);
        std::copy(cv, cv + 4, v);
    }
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    TLitVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].z = 0.1f;
        quad[i].diffuse = TColor32(255, 255, 255, 255);
        quad[i].specular = TColor32(0, 0, 0, 255);
        quad[i].u = u[i];
        quad[i].v = v[i];
    }
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->SetTexture(texture);
    TVertexArray array;
    array.MakeKind2(quad, 4);
    // The corners in the order top-left, top-right, bottom-right, bottom-left make one fan of two
    // triangles.
    renderer->DrawVertices(kPrimitiveTriangleFan, array);
}

bool Contains(const TRect& rect, const TWindowPoint& point)
{
    // Half-open: a point on the right or bottom edge is outside.
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

}  // namespace

// The slider owns its thumb image until SetThumbImages attaches it as a child; m_thumb points at
// it in both cases.
TSlider::TSlider() : m_ownThumb(std::make_unique<TImage>(false))
{
    m_thumb = m_ownThumb.get();
}

TSlider::~TSlider() = default;

std::unique_ptr<TWindow> TSlider::Create()
{
    return std::make_unique<TSlider>();
}

TClassId TSlider::GetClassId()
{
    // The address of Create serves as a class id that belongs to TSlider alone.
    return reinterpret_cast<TClassId>(&TSlider::Create);
}

const char* TSlider::GetClassName() const
{
    return "TSlider";
}

bool TSlider::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void TSlider::Init(const TStyleLookup& style)
{
    TWindow::Init(style);
    // Later calls rerun only the base Init; the slider's own style entries are read once.
    if (m_initialised)
        return;
    m_initialised = true;

    const double width = style.GetNumber("w", 0.0);
    const double height = style.GetNumber("h", 0.0);
    // A number first: a boolean reads 0 there, an absent value -1.
    if (style.GetNumber("hslider", -1.0) >= 0.0)
        m_horizontal = style.GetBool("hslider", false);
    else
        m_horizontal = height < width;

    const TSharedString railTop = style.GetString("railtop", TSharedString());
    const TSharedString railMid = style.GetString("railmid", TSharedString());
    const TSharedString railBottom = style.GetString("railbot", TSharedString());
    const TSharedString thumb = style.GetString("sliderimage", TSharedString());
    const TSharedString thumbRoll = style.GetString("sliderrollimage", TSharedString());
    const float scale = static_cast<float>(style.GetNumber("scale", 1.0));
    m_crossOffset = static_cast<int32_t>(style.GetInt("yoffset", 0));
    m_jump = style.GetBool("jump", false);

    std::shared_ptr<TTexture> thumbImage = LoadPicture(thumb);
    std::shared_ptr<TTexture> thumbRollImage = LoadPicture(thumbRoll);
    // The scale is set before SetRails and SetThumbImages, because both size pictures and
    // thickness with it.
    m_scale = scale;
    SetRails(LoadPicture(railTop), LoadPicture(railMid), LoadPicture(railBottom));
    SetThumbImages(std::move(thumbImage), std::move(thumbRollImage));
    PlaceThumb();
    if (m_ownThumb) {
        m_thumb = AttachChild(std::move(m_ownThumb), true);
        UpdateThickness();
    }
}

void TSlider::RemoveChild(TWindow* child)
{
    TWindow::RemoveChild(child);
    // The thumb is forgotten only once it is really detached and no longer owned, so m_thumb does
    // not keep pointing at a removed window.
    if (child && child == m_thumb && child->GetParent() == nullptr && !m_ownThumb)
        m_thumb = nullptr;
}

void TSlider::SetValue(float value, bool silent)
{
    // NaN becomes 0 before clamping, and 1.7 becomes 1. A silent set moves the thumb without
    // telling the parent.
    if (std::isnan(value))
        value = 0.0f;
    m_value = std::clamp(value, 0.0f, 1.0f);
    PlaceThumb();
    if (!silent)
        Notify(kSliderSet);
}

void TSlider::SetRails(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> mid, std::shared_ptr<TTexture> bottom)
{
    m_railTop = std::move(top);
    m_railMid = std::move(mid);
    m_railBottom = std::move(bottom);
    UpdateThickness();
}

void TSlider::SetThumbImages(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollover)
{
    m_thumbImage = std::move(normal);
    m_thumbRollImage = std::move(rollover);
    if (m_thumb)
        m_thumb->SetImage(m_thumbImage, m_scale);
    // The first call attaches the owned thumb as a child. After that m_ownThumb is empty and only
    // the picture changes.
    if (m_ownThumb)
        m_thumb = AttachChild(std::move(m_ownThumb), true);
    UpdateThickness();
}

void TSlider::UpdateThickness()
{
    // Example: a rail 16 wide at scale 1.5 gives 24, and a thumb 20 high with cross offset -6
    // gives 26, so a horizontal slider becomes 26 high.
    int32_t thickness = 0;
    for (const std::shared_ptr<TTexture>* rail : {&m_railTop, &m_railMid, &m_railBottom}) {
        if (*rail)
            thickness = std::max(thickness, ScaledSide((*rail)->GetWidth(), m_scale));
    }
    if (m_thumb) {
        const int32_t thumbSide = m_horizontal ? m_thumb->GetHeight() : m_thumb->GetWidth();
        thickness = std::max(thickness, std::abs(m_crossOffset) + thumbSide);
    }
    m_thickness = thickness;
    // Only the cross side is resized; the length along the axis stays as it was.
    if (m_horizontal)
        SetSize(GetWidth(), thickness);
    else
        SetSize(thickness, GetHeight());
}

void TSlider::PlaceThumb()
{
    if (!m_thumb)
        return;
    if (m_horizontal) {
        // The room is the travel left once the thumb fits. Value 0 puts the thumb at the start and
        // 1 puts it flush with the end; a width of 200, a thumb of 20 and value 0.5 give x 90.
        const float room = static_cast<float>(GetWidth() - m_thumb->GetWidth());
        m_thumb->SetPosition(static_cast<int32_t>(m_value * room), m_crossOffset);
    } else {
        const float room = static_cast<float>(GetHeight() - m_thumb->GetHeight());
        m_thumb->SetPosition(m_crossOffset, static_cast<int32_t>(m_value * room));
    }
}

void TSlider::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // 2D mode is begun only if it is not already on, and only what was begun here is ended.
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    const int32_t length = m_horizontal ? GetWidth() : GetHeight();
    const int32_t crossSize = m_horizontal ? GetHeight() : GetWidth();
    // Pieces run their natural (scaled) height along the axis; the middle
    // stretches over what the ends leave.
    const int32_t topLength = m_railTop ? ScaledSide(m_railTop->GetHeight(), m_scale) : 0;
    const int32_t bottomLength = m_railBottom ? ScaledSide(m_railBottom->GetHeight(), m_scale) : 0;
    // Example: length 100 with 10-pixel ends gives a middle of 80 from 10, and the bottom piece at
    // 90. When the ends overrun the length, the middle is skipped and the bottom follows the top.
    const int32_t midLength = length - topLength - bottomLength;
    DrawRailPiece(m_railTop, m_scale, m_horizontal, 0, topLength, crossSize);
    DrawRailPiece(m_railMid, m_scale, m_horizontal, topLength, midLength, crossSize);
    DrawRailPiece(m_railBottom, m_scale, m_horizontal, topLength + std::max(midLength, 0), bottomLength, crossSize);
    if (began)
        renderer->End2d();
}

bool TSlider::InThumb(const TWindowPoint& point) const
{
    return m_thumb && Contains(m_thumb->GetRect(), point);
}

void TSlider::ShowThumbImage(bool rollover)
{
    if (!m_thumb)
        return;
    // Without a rollover picture the thumb keeps its normal one.
    const std::shared_ptr<TTexture>& picture = rollover && m_thumbRollImage ? m_thumbRollImage : m_thumbImage;
    m_thumb->SetImage(picture, m_scale);
}

void TSlider::ReleaseCapture()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->RemoveCapture(this);
}

void TSlider::Notify(int32_t type)
{
    if (TWindow* parent = GetParent())
        parent->HandleMessage(std::make_unique<TMessage>(type, GetName(), nullptr));
}

bool TSlider::OnMouseDown(const TWindowPoint& point)
{
    if (!m_thumb)
        return false;
    // A press on the thumb starts a drag and captures the pointer, so moves outside the slider
    // still arrive.
    if (InThumb(point)) {
        m_dragging = 1;
        if (TWindowManager* manager = GetWindowManager())
            manager->AddCapture(this);
        return true;
    }
    const TRect thumb = m_thumb->GetRect();
    // A press elsewhere is reported as falling before or after the thumb, judged by the thumb's
    // left edge (horizontal) or top edge (vertical).
    const bool atOrAfter = m_horizontal ? point.x >= thumb.left : point.y >= thumb.top;
    Notify(atOrAfter ? kSliderPressAfter : kSliderPressBefore);
    if (m_jump && m_thumb) {
        // The thumb comes to the pointer, and the press drags it on.
        m_dragging = 1;
        if (TWindowManager* manager = GetWindowManager())
            manager->AddCapture(this);
        ShowThumbImage(true);
        SetValue(ValueAt(point), false);
    }
    // Every press is taken once a thumb exists, even when nothing moves.
    return true;
}

float TSlider::ValueAt(const TWindowPoint& point) const
{
    // The thumb trails the pointer a little towards the far end. A slider
    // without length stays at 0.
    const int32_t length = m_horizontal ? GetWidth() : GetHeight();
    const int32_t position = m_horizontal ? point.x : point.y;
    // Example: width 200, thumb 20 and pointer x 100 give 0.5, which PlaceThumb puts at 90.
    return length > 0 ? static_cast<float>(position) / static_cast<float>(length) : 0.0f;
}

bool TSlider::OnMouseMove(const TWindowPoint& point)
{
    // The rollover picture and the capture last while the pointer is over the thumb or a drag is
    // under way.
    const bool over = InThumb(point) || m_dragging == 1;
    ShowThumbImage(over);
    if (over) {
        if (TWindowManager* manager = GetWindowManager())
            manager->AddCapture(this);
    } else {
        ReleaseCapture();
    }
    // Only a drag changes the value, and each move notifies the parent through SetValue.
    if (m_dragging != 1)
        return false;
    SetValue(ValueAt(point), false);
    return true;
}

bool TSlider::OnMouseUp(const TWindowPoint& point)
{
    if (m_dragging != 1)
        return false;
    m_dragging = 0;
    ShowThumbImage(InThumb(point));
    // On a release outside the slider, the capture is dropped and the thumb goes back to its
    // normal picture.
    if (!Contains(GetClientRect(), point)) {
        ReleaseCapture();
        ShowThumbImage(false);
    }
    // Every drag ends with this message, wherever the button was released.
    Notify(kSliderDragEnd);
    return true;
}

bool TSlider::OnMouseLeave()
{
    if (m_dragging == 1)
        return true;  // the drag keeps the capture
    // Without a drag, leaving restores the normal picture and drops the capture.
    ShowThumbImage(false);
    ReleaseCapture();
    return true;
}
