// What printing needs of the window system: a window tree drawn into a texture
// of its own size, a text window drawn into a texture, the busy pointer shown
// while pages are sent, and a window seen as a text window.
#pragma once

#include <memory>

class TText;
class TTexture;
class TWindow;

// The window and its subtree drawn into a new texture of the window's size,
// wherever the window sits on the screen (it is moved to the screen's
// origin for the drawing and put back). Opaque: on a white ground. With
// alpha: a text window through RenderTextToTexture, any other window drawn
// once for its colours and once for its coverage. Null for a null window, a
// window of no size, or when the renderer cannot draw into a texture now
// (inside a frame).
std::shared_ptr<TTexture> RenderWindowToTexture(TWindow* window, bool withAlpha);

// Draws the text window's layout as it stands into the texture at its top
// left, at scale 1, without clearing the texture.
void RenderTextToTexture(TText* text, const std::shared_ptr<TTexture>& texture);

// On: the hourglass pointer ("cursor/hourglass", hot spot in its middle).
// Off: the program's pointer as the start-up set it: "cursor/cursor" when
// there is one, else the built-in arrow.
void SetBusyCursor(bool on);

// The window when it is a text window; null otherwise and for null.
TText* CastToText(TWindow* window);
