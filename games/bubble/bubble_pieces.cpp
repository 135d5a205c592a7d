/*
 * Builds the dance's stage pieces: bubbles carrying a letter, ambient light effects, the platform
 * and the dancer. Each is an object whose graphic is an animated sprite from MakeBubbleSprite. A
 * bubble picks its colour at random and gets a position and movement rule at Launch; on a correct
 * letter it plays its pop animation and hides its label. Effects play at random intervals, the
 * platform switches between a lit and a dark frame, and the dancer dances on each pop.
 */
#include "games/bubble/bubble_pieces.h"

#include <set>
#include <string>

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"

namespace TolvaGames {

namespace {

constexpr const char* kBubblePictures[4] = {
    "games/bubble/green.xml",
    "games/bubble/red.xml",
    "games/bubble/yellow.xml",
    "games/bubble/blue.xml",
};
constexpr const char* kDances[3] = {
    "games/bubble/dance2.xml",
    "games/bubble/dance3.xml",
    "games/bubble/dance1.xml",
};
constexpr char kPlatform[] = "games/bubble/platform.xml";
constexpr char kPlay[] = "DoAnim";
const TColorF kLetterColour(0.0f, 0.0f, 0.0f, 1.0f);

uint32_t NextRandom()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

}  // namespace

std::shared_ptr<TAnimatedSprite> MakeBubbleSprite(const char* animationName)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animationName, "", "")) {
        sprite->SetTexture(texture);
    } else {
        // Each missing animation is logged once per name, however often it is asked for, and the
        // sprite is returned without a texture.
        static std::set<std::string> logged;
        if (logged.insert(animationName).second)
            LogPrintf("bubble: cannot load %s", animationName);
    }
    return sprite;
}

// --- KBubble -----------------------------------------------------------------

const char* KBubble::PictureOf(uint32_t draw)
{
    // The draw modulo 4 picks the colour; for example, 6 gives red.
    return kBubblePictures[draw % 4];
}

KBubble::KBubble(TWindow* game, const TSharedString& letter, float speed)
    : KObject(game), m_letter(letter), m_speed(speed), m_sprite(MakeBubbleSprite(PictureOf(NextRandom())))
{
    m_graphic = m_sprite;
    // The label is a square billboard centred on the bubble, added as its child.
    m_label = (new KBillboard(game, letter, kFontSize, kLetterColour, -kLabelHalf, -kLabelHalf, kLabelHalf, kLabelHalf,
                              true, false))
                  ->GetSharedThis();
    AddChild(m_label);
}

KBubble::~KBubble() = default;

void KBubble::Launch()
{
    // X lies between kLeftmost and kLeftmost + kSpread - 1. The bubble starts at kStartY and moves
    // to kTargetY at the same x.
    const float x = static_cast<float>(NextRandom() % kSpread + kLeftmost);
    SetPosition(x, kStartY, 0);
    // shared_from_this needs the bubble to be held by a shared_ptr already, so Launch must come
    // after such creation.
    m_rule = std::make_unique<KMoveToPos>(shared_from_this(), TVec2(x, kTargetY), m_speed);
}

void KBubble::OnCorrect(const TSharedString&)
{
    // A second correct letter does nothing, so the pop plays only once.
    if (m_bPopped)
        return;
    m_sprite->Play(kPlay);
    m_label->m_visible = false;
    m_bPopped = true;
}

void KBubble::Update(int32_t gameTime)
{
    if (m_rule != nullptr && m_rule->m_active)
        m_rule->Apply(gameTime);
    KObject::Update(gameTime);
}

// --- KBubbleAmbience ---------------------------------------------------------

KBubbleAmbience::KBubbleAmbience(TWindow* game, const TSharedString& animation)
    : KObject(game), m_sprite(MakeBubbleSprite(animation.CStr()))
{
    m_graphic = m_sprite;
    // Starting from the game time at creation keeps the first step from counting all earlier game
    // time.
    m_lastUpdate = GetGameTime();
    m_interval = static_cast<int32_t>(NextRandom() % kFirstSpread + kFirstBase);
}

KBubbleAmbience::~KBubbleAmbience() = default;

void KBubbleAmbience::Update(int32_t gameTime)
{
    m_accumulated += gameTime - m_lastUpdate;
    // Once the accumulated time passes the interval, the animation plays and a new interval is
    // drawn from the later range.
    if (m_accumulated > m_interval) {
        m_sprite->Play(kPlay);
        m_accumulated = 0;
        m_interval = static_cast<int32_t>(NextRandom() % kNextSpread + kNextBase);
    }
    m_lastUpdate = gameTime;
    KObject::Update(gameTime);
}

// --- KBubblePlatform ---------------------------------------------------------

KBubblePlatform::KBubblePlatform(TWindow* game) : KObject(game), m_sprite(MakeBubbleSprite(kPlatform))
{
    m_graphic = m_sprite;
}

KBubblePlatform::~KBubblePlatform() = default;

void KBubblePlatform::SetLit(bool lit)
{
    // IsLit reads this frame back.
    m_sprite->SetCurrentFrame(lit ? kLitFrame : kDarkFrame);
}

bool KBubblePlatform::IsLit() const
{
    return m_sprite->GetCurrentFrame() == kLitFrame;
}

// --- KDancer -----------------------------------------------------------------

const char* KDancer::DanceOf(uint32_t draw)
{
    // The draw modulo 3 picks the dance; 0 gives dance2 and 2 gives dance1.
    return kDances[draw % 3];
}

KDancer::KDancer(TWindow* game) : KObject(game), m_sprite(MakeBubbleSprite(DanceOf(NextRandom())))
{
    m_graphic = m_sprite;
}

KDancer::~KDancer() = default;

void KDancer::OnCorrect(const TSharedString&)
{
    m_sprite->Play(kPlay);
}

}  // namespace TolvaGames
