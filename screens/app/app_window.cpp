/*
 * Implements the image window that can paint a plain coloured rectangle over its picture. A style
 * colour or a direct call builds a four-vertex quad from the current size, and each draw renders
 * that quad after the picture.
 */
#include "screens/app/app_window.h"

#include "ui/style_lookup.h"
#include "ui/window_manager.h"

RWindow::RWindow() = default;

RWindow::~RWindow() = default;

std::unique_ptr<TWindow> RWindow::Create()
{
    return std::make_unique<RWindow>();
}

TClassId RWindow::GetClassId()
{
    // The address of Create serves as the class identity, so it differs from that of any other
    // class that uses its own creator.
    return reinterpret_cast<TClassId>(&RWindow::Create);
}

const char* RWindow::GetClassName() const
{
    return "RWindow";
}

bool RWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TImage::IsKindOf(id);
}

void RWindow::PostInit(const TStyleLookup& style)
{
    TImage::PostInit(style);
    if (style.GetBool("disable", false))
        SetFlags(0);
    const TColorF colour = style.GetColor("bgcolor", m_background);
    // A colour equal to the stored one, such as the all -1 default, leaves the window without a
    // background.
    if (colour != m_background)
        SetBackgroundColor(colour);
}

void RWindow::SetBackgroundColor(const TColorF& colour)
{
    m_background = colour;
    m_hasBackground = true;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // Corner order fits a triangle strip: two triangles that cover the window.
    const TVec2 corners[4] = {TVec2(0.0f, 0.0f), TVec2(width, 0.0f), TVec2(0.0f, height), TVec2(width, height)};
    const TColor32 packed(colour);
    for (int i = 0; i < 4; ++i) {
        m_quad[i] = TLitVertex();
        m_quad[i].x = corners[i].x;
        m_quad[i].y = corners[i].y;
        m_quad[i].diffuse = packed;
    }
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void RWindow::Draw()
{
    TImage::Draw();
    if (!m_hasBackground)
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d runs only when this call opened 2D, so a draw nested in an open 2D pass leaves it
    // open.
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    // Untextured: the picture drawn before must not tint the colour.
    renderer->SetTexture(nullptr);
    TVertexArray vertices;
    vertices.MakeKind2(m_quad, 4);
    renderer->DrawVertices(kPrimitiveTriangleStrip, vertices);
    if (began)
        renderer->End2d();
}

bool RWindow::OnTimer()
{
    return true;
}
