/*
 * Keeps one sprite ready for each animation taken and delays the slow work of set-up and teardown.
 * Take hands out the ready sprite and empties its slot. LetGo stops a sprite at once and queues
 * it. Tend, skipped on the update right after OnKey, finishes the queued sprites and refills the
 * empty slots.
 */
#include "games/framework/sprite_reserve.h"

#include <algorithm>

#include "render/animated_sprite.h"

namespace TolvaGames {

KSpriteReserve::KSpriteReserve(Maker make) : m_make(std::move(make))
{
}

KSpriteReserve::~KSpriteReserve() = default;

std::shared_ptr<TAnimatedSprite> KSpriteReserve::Take(const TSharedString& animation)
{
    auto found = std::find_if(m_ready.begin(), m_ready.end(), [&](const auto& r) { return r.first == animation; });
    if (found == m_ready.end()) {
        // The empty slot is what makes Tend prepare a sprite of this animation for the next Take.
        m_ready.emplace_back(animation, nullptr);
        return m_make(animation);
    }
    if (found->second)
        return std::exchange(found->second, nullptr);
    // The ready sprite was already taken and Tend has not refilled it yet.
    return m_make(animation);
}

void KSpriteReserve::LetGo(const std::shared_ptr<TAnimatedSprite>& sprite)
{
    if (!sprite)
        return;
    // The first death takes the scripts off the platform's tasks; the second,
    // between keys, deletes what the first put aside.
    sprite->Die();
    m_letGo.push_back(sprite);
}

void KSpriteReserve::Tend()
{
    // Clears the flag while skipping, so only the first update after a key is left out.
    if (std::exchange(m_keyed, false))
        return;
    for (const std::shared_ptr<TAnimatedSprite>& sprite : m_letGo)
        sprite->Die();
    m_letGo.clear();
    for (auto& [animation, sprite] : m_ready) {
        if (sprite)
            continue;
        sprite = m_make(animation);
        // Only a sprite whose texture loaded gets its scripts set up.
        if (sprite && sprite->GetTexture())
            sprite->RegisterScriptFunctions();
    }
}

std::shared_ptr<TAnimatedSprite> KSpriteReserve::GetReady(const TSharedString& animation) const
{
    auto found = std::find_if(m_ready.begin(), m_ready.end(), [&](const auto& r) { return r.first == animation; });
    return found != m_ready.end() ? found->second : nullptr;
}

}  // namespace TolvaGames
