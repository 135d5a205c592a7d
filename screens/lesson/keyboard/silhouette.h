// White silhouettes of pictures: the glow over a highlighted key is the
// silhouette of the key's up picture, tinted by the glow's colour and drawn
// additively.
#pragma once

#include <memory>

class TTexture;

// A new texture of the picture's size with an alpha channel: white, with the
// picture's alpha at every pixel. Empty for no picture, or when the texture
// cannot be made or either one cannot be locked.
std::shared_ptr<TTexture> MakeWhiteSilhouette(const std::shared_ptr<TTexture>& texture);

// The silhouette of a picture, made once and shared by every glow over that
// picture while one of them holds it (the glows' tints carry their colours).
// Empty when none can be made.
std::shared_ptr<TTexture> GetWhiteSilhouette(const std::shared_ptr<TTexture>& texture);
