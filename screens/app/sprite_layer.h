// RSpriteLayer: a window that draws a tree of sprites over itself, under one
// root sprite, and asks for the next frame every time it is drawn, so that
// its animated sprites move. The keyboard panel carries its start-button
// animation in one. Scripts create it with the window type "RSpriteLayer".
//
// Its kind test answers only for itself and TWindow: although it is built on
// RWindow, it is not taken for one (nor for an image window).
#pragma once

#include <memory>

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
    // The window, then the whole sprite tree in the window's coordinates;
    // then the screen is marked for the next frame.
    void Draw() override;

    // Adds the sprite under the root sprite.
    void AddSprite(const std::shared_ptr<TSprite>& sprite);
    const std::shared_ptr<TSprite>& GetRootSprite() const { return m_root; }

private:
    std::shared_ptr<TSprite> m_root;
};
