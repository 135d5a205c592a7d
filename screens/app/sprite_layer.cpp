#include "screens/app/sprite_layer.h"

#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "ui/window_manager.h"

RSpriteLayer::RSpriteLayer() : m_root(TSprite::Create(0))
{
}

RSpriteLayer::~RSpriteLayer() = default;

std::unique_ptr<TWindow> RSpriteLayer::Create()
{
    return std::make_unique<RSpriteLayer>();
}

TClassId RSpriteLayer::GetClassId()
{
    return reinterpret_cast<TClassId>(&RSpriteLayer::Create);
}

const char* RSpriteLayer::GetClassName() const
{
    return "RSpriteLayer";
}

bool RSpriteLayer::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void RSpriteLayer::Draw()
{
    RWindow::Draw();
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    m_root->Draw(TDrawParams(), -1);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
    if (began)
        renderer->End2d();
}

void RSpriteLayer::AddSprite(const std::shared_ptr<TSprite>& sprite)
{
    if (sprite)
        m_root->AddChild(sprite);
}
