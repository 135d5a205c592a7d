/*
 * Builds the sea creatures' sprites: MakeSeaSprite gives each singer and the crab a layer-0 sprite
 * with its animation file, which each object keeps both as its own typed sprite and as the base
 * graphic. The crab is turned once at construction and plays "DoAnim" on every right key.
 */
#include "games/undersea/undersea_pieces.h"

#include <set>
#include <string>

#include "framework/log.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"

namespace TolvaGames {

namespace {

// The order is the singer index the game chooses.
constexpr const char* kSingerAnimations[kSingerCount] = {
    "games/undersea/tug.xml",
    "games/undersea/sealion.xml",
    "games/undersea/shark.xml",
    "games/undersea/starfish.xml",
};
constexpr char kCrabAnimation[] = "games/undersea/crab.xml";
// The crab leans towards the singer.
constexpr float kCrabTurn = 0.15f;

// A sprite on layer 0 showing the animation file; without the file a sprite
// of one frame that plays nothing (logged once per name).
std::shared_ptr<TAnimatedSprite> MakeSeaSprite(const char* animationName)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    if (animationName == nullptr)
        return sprite;
    if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animationName, "", "")) {
        sprite->SetTexture(texture);
    } else {
        // Static, so a missing file is logged once for the program's life, whichever sprite asked
        // for it.
        static std::set<std::string> logged;
        if (logged.insert(animationName).second)
            LogPrintf("undersea: cannot load %s", animationName);
    }
    return sprite;
}

}  // namespace

const char* SingerAnimationName(int index)
{
    // An index outside 0 to 3 gives null, and MakeSeaSprite then returns a sprite with no texture.
    return index >= 0 && index < kSingerCount ? kSingerAnimations[index] : nullptr;
}

KSinger::KSinger(TWindow* game, int index)
    : KObject(game), m_index(index), m_sprite(MakeSeaSprite(SingerAnimationName(index)))
{
    m_graphic = m_sprite;
}

KSinger::~KSinger() = default;

KCrab::KCrab(TWindow* game) : KObject(game), m_sprite(MakeSeaSprite(kCrabAnimation))
{
    m_graphic = m_sprite;
    m_transform.transform.Rotate(kCrabTurn);
}

KCrab::~KCrab() = default;

void KCrab::OnCorrect(const TSharedString& typed)
{
    (void)typed;
    m_sprite->Play("DoAnim");
}

}  // namespace TolvaGames
