#include "screens/lesson/gauges.h"

#include <cmath>
#include <cstdint>

#include "framework/log.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "render/texture_data.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

namespace {

// A value that is not a number counts as 0; the rest is clamped to 0..1.
float ClampValue(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The picture a style names, or none when it names none or it does not load.
std::shared_ptr<TTexture> StylePicture(const TStyleLookup& style, const char* name, const char* window)
{
    const TSharedString file = style.GetString(name, TSharedString());
    if (file.IsEmpty())
        return nullptr;
    std::shared_ptr<TTexture> texture = TTexture::Get(file);
    if (!texture)
        LogPrintf("%s: the %s picture '%s' does not load", window, name, file.CStr());
    return texture;
}

// The share of the texture's surface that its picture covers across and
// down (the picture sits at the surface's top left); 1 without a texture.
TVec2 PictureShare(const std::shared_ptr<TTexture>& texture)
{
    if (!texture)
        return TVec2(1.0f, 1.0f);
    const TTextureData* data = texture->GetData();
    const uint32_t surfaceWidth = data->GetSurfaceWidth();
    const uint32_t surfaceHeight = data->GetSurfaceHeight();
    if (surfaceWidth == 0 || surfaceHeight == 0)
        return TVec2(1.0f, 1.0f);
    return TVec2(static_cast<float>(data->GetWidth()) / static_cast<float>(surfaceWidth),
                 static_cast<float>(data->GetHeight()) / static_cast<float>(surfaceHeight));
}

// A translation by (x, y) in the row-vector convention.
TMat3 Translation(float x, float y)
{
    TMat3 m;
    m.m[2] = TVec3(x, y, 1.0f);
    return m;
}

// A registration coordinate less half the picture's size (whole pixels),
// in signed arithmetic, held to the int32 range.
int32_t LessHalf(int32_t coordinate, uint32_t size)
{
    const int64_t moved = int64_t{coordinate} - int64_t{size / 2u};
    return moved < INT32_MIN ? INT32_MIN : static_cast<int32_t>(moved);
}

void AskForFrame()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

// --- KGauge ----------------------------------------------------------------------------------

std::unique_ptr<TWindow> KGauge::Create()
{
    return nullptr;
}

TClassId KGauge::GetClassId()
{
    return reinterpret_cast<TClassId>(&KGauge::Create);
}

const char* KGauge::GetClassName() const
{
    return "KGauge";
}

bool KGauge::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

// --- KBarGauge -------------------------------------------------------------------------------

KBarGauge::KBarGauge() = default;

KBarGauge::~KBarGauge() = default;

std::unique_ptr<TWindow> KBarGauge::Create()
{
    return std::make_unique<KBarGauge>();
}

TClassId KBarGauge::GetClassId()
{
    return reinterpret_cast<TClassId>(&KBarGauge::Create);
}

const char* KBarGauge::GetClassName() const
{
    return "KBarGauge";
}

bool KBarGauge::IsKindOf(TClassId id) const
{
    return id == GetClassId() || KGauge::IsKindOf(id);
}

void KBarGauge::Init(const TStyleLookup& style)
{
    const auto point = [&style](const char* x, const char* y) {
        return TVec2(static_cast<float>(style.GetNumber(x, kGaugeNotGiven)),
                     static_cast<float>(style.GetNumber(y, kGaugeNotGiven)));
    };
    m_base = point("BasePosX", "BasePosY");
    m_start = point("StartPosX", "StartPosY");
    m_end = point("EndPosX", "EndPosY");
    m_bar = StylePicture(style, "bar", "KBarGauge");
    m_overlay = StylePicture(style, "overlay", "KBarGauge");
    // The starting value stands as the style gives it: 1.5 draws past the end.
    const float start = static_cast<float>(style.GetNumber("startingPos", 0.0));
    m_value = std::isnan(start) ? 0.0f : start;
    for (int i = 0; i < 4; ++i) {
        m_indices[i] = static_cast<uint16_t>(i);
        m_vertices[i].diffuse = TColor32(255, 255, 255, 255);
    }
    TWindow::Init(style);
    UpdateGeometry();
}

void KBarGauge::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
}

void KBarGauge::UpdateGeometry()
{
    const TVec2 cur = m_start + (m_end - m_start) * m_value;
    const TVec2 corners[4] = {m_base, TVec2(m_base.x, cur.y), cur, TVec2(cur.x, m_base.y)};
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    const TVec2 share = PictureShare(m_bar);
    for (int i = 0; i < 4; ++i) {
        TLitVertex& vertex = m_vertices[i];
        vertex.x = corners[i].x;
        vertex.y = corners[i].y;
        vertex.z = 0.0f;
        // A window without width or height shows nothing of the picture.
        vertex.u = width != 0.0f ? corners[i].x / width * share.x : 0.0f;
        vertex.v = height != 0.0f ? corners[i].y / height * share.y : 0.0f;
    }
}

void KBarGauge::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    renderer->SetTexture(m_bar);
    TVertexArray array;
    array.MakeKind1(m_vertices, 4);
    renderer->DrawIndexedVertices(kPrimitiveTriangleFan, array, m_indices, 4);
    if (m_overlay) {
        // The texture is drawn centred on the translation: half its size
        // puts its top-left corner at the window's.
        TDrawParams params;
        params.transform = Translation(static_cast<float>(m_overlay->GetWidth()) * 0.5f,
                                       static_cast<float>(m_overlay->GetHeight()) * 0.5f);
        m_overlay->Draw(params);
    }
    if (began)
        renderer->End2d();
}

void KBarGauge::SetValue(float value)
{
    const float clamped = ClampValue(value);
    if (clamped == m_value)
        return;
    m_value = clamped;
    UpdateGeometry();
    AskForFrame();
}

// --- Gauges::KGauge and Gauges::KDial --------------------------------------------------------

namespace Gauges {

std::unique_ptr<TWindow> KGauge::Create()
{
    return nullptr;
}

TClassId KGauge::GetClassId()
{
    return reinterpret_cast<TClassId>(&KGauge::Create);
}

const char* KGauge::GetClassName() const
{
    return "KGauge";
}

bool KGauge::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

KDial::KDial() = default;

KDial::~KDial() = default;

std::unique_ptr<TWindow> KDial::Create()
{
    return std::make_unique<KDial>();
}

TClassId KDial::GetClassId()
{
    return reinterpret_cast<TClassId>(&KDial::Create);
}

const char* KDial::GetClassName() const
{
    return "KDial";
}

bool KDial::IsKindOf(TClassId id) const
{
    return id == GetClassId() || KGauge::IsKindOf(id);
}

void KDial::Init(const TStyleLookup& style)
{
    m_needle = StylePicture(style, "needle", "KDial");
    if (!m_needle)
        LogPrintf("KDial: '%s' has no needle: nothing is drawn", style.GetString("name", "").CStr());
    m_centerX = style.GetInt("centerX", kGaugeNotGiven);
    m_centerY = style.GetInt("centerY", kGaugeNotGiven);
    m_regX = style.GetInt("needle_regX", kGaugeNotGiven);
    m_regY = style.GetInt("needle_regY", kGaugeNotGiven);
    m_maxRot = static_cast<float>(style.GetNumber("maxRot", kGaugeNotGiven));
    m_minRot = static_cast<float>(style.GetNumber("minRot", kGaugeNotGiven));
    // The registration point from the needle's middle, which is where the
    // texture is placed when drawn.
    if (m_needle) {
        m_regX = LessHalf(m_regX, m_needle->GetWidth());
        m_regY = LessHalf(m_regY, m_needle->GetHeight());
    }
    const double start = style.GetNumber("startingPos", kGaugeNotGiven);
    SetValue(start == kGaugeNotGiven ? 0.0f : static_cast<float>(start));
    TWindow::Init(style);
}

void KDial::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
}

void KDial::SetValue(float value)
{
    m_angle = m_minRot + (m_maxRot - m_minRot) * ClampValue(value);
    AskForFrame();
}

float KDial::GetValue() const
{
    const float range = m_maxRot - m_minRot;
    if (range == 0.0f)
        return 0.0f;
    return (m_angle - m_minRot) / range;
}

bool KDial::NormalizeAngle(float angle, float& normalized)
{
    if (!std::isfinite(angle))
        return false;
    // As taking 2 pi away (or adding it) until the angle lies in 0..2 pi,
    // exactly and at once, however large the angle.
    if (angle > kTwoPi || angle < 0.0f) {
        angle = std::fmod(angle, kTwoPi);
        if (angle < 0.0f)
            angle += kTwoPi;
    }
    normalized = angle;
    return true;
}

bool KDial::GetNeedleTransform(float angle, TMat3& transform) const
{
    float turned = 0.0f;
    if (!NormalizeAngle(angle, turned))
        return false;
    TMat3 rotation;
    rotation.Rotate(turned);
    transform = Translation(-static_cast<float>(m_regX), -static_cast<float>(m_regY)) * rotation *
                Translation(static_cast<float>(m_centerX), static_cast<float>(m_centerY));
    return true;
}

void KDial::PostDraw()
{
    TDrawParams params;
    if (!m_needle || !GetNeedleTransform(m_angle, params.transform))
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    m_needle->Draw(params);
    if (began)
        renderer->End2d();
}

}  // namespace Gauges
