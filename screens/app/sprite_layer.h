// RSpriteLayer: a window that draws a tree of sprites over itself, under one
// root sprite. An animated sprite added to it has its part of the screen
// drawn again whenever its animation shows something new (a frame, an alpha,
// the end), and only then, so that it moves while the rest of the screen
// sleeps. The keyboard panel carries its start-button animation in one.
// Scripts create it with the window type "RSpriteLayer".
//
// Its kind test answers only for itself and TWindow: although it is built on
// RWindow, it is not taken for one (nor for an image window).
#pragma once

#include <memory>

#include "framework/lifetime.h"
#include "screens/app/app_window.h"

class TSprite;

class RSpriteLayer : public RWindow {
public:
    RSpriteLayer();
    ~RSpriteLayer() override;

    // The creator of the type "RSpriteLayer" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The window, then the whole sprite tree in the window's coordinates.
    void Draw() override;

    // Adds the sprite under the root sprite; an animated one is watched
    // (TAnimatedSprite::SetChangeWatch) for as long as the layer lives.
    void AddSprite(const std::shared_ptr<TSprite>& sprite);
    const std::shared_ptr<TSprite>& GetRootSprite() const { return m_root; }

private:
    std::shared_ptr<TSprite> m_root;
    TLifetime m_lifetime;  // the watches of its sprites end with it
};
