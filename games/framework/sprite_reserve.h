// Animated sprites made ready between keys. A sprite's animation runs in a
// script host of its own (a Lua state): setting one up at the sprite's first
// play, and closing it when the sprite goes, are most of a key's work in the
// games that add a piece and drop one at every key. A reserve does both in
// the first update after the key's own: it keeps one sprite ready, its host
// set up, for every animation taken from it, and closes the hosts of the
// sprites let go.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/shared_string.h"

class TAnimatedSprite;

namespace TolvaGames {

class KSpriteReserve {
public:
    // `make` makes a sprite of an animation (a sprite without its animation
    // texture when the file does not load: one that plays nothing, and gets
    // no host).
    using Maker = std::function<std::shared_ptr<TAnimatedSprite>(const TSharedString& animation)>;
    explicit KSpriteReserve(Maker make);
    ~KSpriteReserve();
    KSpriteReserve(const KSpriteReserve&) = delete;
    KSpriteReserve& operator=(const KSpriteReserve&) = delete;

    // A sprite of the animation: the one made ready, else a new one.
    std::shared_ptr<TAnimatedSprite> Take(const TSharedString& animation);
    // A sprite that is shown no more: its animation's scripts stop now and
    // are deleted between keys (the sprite goes then too, unless it is held).
    void LetGo(const std::shared_ptr<TAnimatedSprite>& sprite);
    // A key came: the update of its frame leaves the work to the next.
    void OnKey() { m_keyed = true; }
    // At each update: unless a key came since the last, deletes the scripts
    // of the sprites let go and makes a sprite ready for every animation
    // taken.
    void Tend();

    // The sprite ready for the animation, or null.
    std::shared_ptr<TAnimatedSprite> GetReady(const TSharedString& animation) const;

private:
    Maker m_make;
    std::vector<std::pair<TSharedString, std::shared_ptr<TAnimatedSprite>>> m_ready;  // null: taken
    std::vector<std::shared_ptr<TAnimatedSprite>> m_letGo;
    bool m_keyed = false;
};

}  // namespace TolvaGames
