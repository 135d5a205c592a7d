/*
 * Draws the window and then its sprite tree, and adds sprites under one root; an animated sprite's
 * change watch invalidates the layer's area through a weak reference tied to the layer's lifetime.
 */
#include "screens/app/sprite_layer.h"

#include "render/animated_sprite.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/sprite.h"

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
    // The address of Create serves as the class identity, distinct for each class with its own
    // creator.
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
    // Begins 2D drawing only when not already in it, so End2d closes only what this call opened.
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    m_root->Draw(TDrawParams(), -1);
    if (began)
        renderer->End2d();
}

void RSpriteLayer::AddSprite(const std::shared_ptr<TSprite>& sprite)
{
    if (!sprite)
        return;
    m_root->AddChild(sprite);
    if (sprite->IsKindOf(TAnimatedSprite::ClassId())) {
        const std::weak_ptr<RSpriteLayer> layer = m_lifetime.Track(this);
        static_cast<TAnimatedSprite&>(*sprite).SetChangeWatch([layer] {
            if (const std::shared_ptr<RSpriteLayer> live = layer.lock())
                live->InvalidateArea();
        });
    }
}
