/*
 * Builds the rock slide's pieces. Rocks carry a letter and fall by a physics rule given to them.
 * The climber moves up a step per correct key and ends by climbing on or falling. The goat plays
 * its animation at random intervals. A texture or animation that cannot be loaded is logged, and
 * the piece keeps the texture it had.
 */
#include "games/rockslide/rock_pieces.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "render/texture.h"

namespace TolvaGames {

namespace {

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform every draw is 0, so every rock takes the first picture and the goat waits
    // kShortest each time.
    return platform != nullptr ? platform->Random() : 0;
}

std::shared_ptr<TAnimatedTexture> Animation(const char* name)
{
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "");
    if (!texture)
        LogPrintf("rock slide: cannot load %s", name);
    return texture;
}

// The letter on a rock: white, as large as the rock allows.
constexpr uint32_t kLetterSize = 50;
constexpr int kLetterHalf = 25;

}  // namespace

// --- KRock ------------------------------------------------------------------------

TSharedString KRock::PictureOf(uint32_t draw)
{
    static const char* const kRocks[] = {"games/rockslide/rock2", "games/rockslide/rock3", "games/rockslide/rock1"};
    // The draw picks a picture by its remainder mod 3: a draw of 7 gives rock3.
    return kRocks[draw % 3];
}

KRock::KRock(TWindow* game, const TSharedString& letter, int column) : KObject(game), m_letter(letter), m_column(column)
{
    const TSharedString picture = PictureOf(Random());
    std::shared_ptr<TTexture> texture = TTexture::Get(picture);
    if (!texture)
        LogPrintf("KRock: cannot load %s", picture.CStr());
    m_graphic = TSprite::Create(0);
    m_graphic->SetTexture(texture);
    SetPosition(kLeft + kColumnWidth * static_cast<float>(column), kTop, 0);
    // The label's box runs from -25 to 25 on each axis around the rock's origin, which is half the
    // letter size either way.
    m_label = (new KBillboard(game, letter, kLetterSize, TColorF(1.0f, 1.0f, 1.0f, 1.0f), -kLetterHalf, -kLetterHalf,
                              kLetterHalf, kLetterHalf, true, false))
                  ->GetSharedThis();
    AddChild(m_label);
}

KRock::~KRock() = default;

void KRock::SetPhysics(std::unique_ptr<KMovementPhysics> rule)
{
    m_physics = std::move(rule);
}

void KRock::ClearPhysics()
{
    m_physics.reset();
}

void KRock::Update(int32_t gameTime)
{
    // A rule that is set but not active is kept and skipped, so the rock stays put until the rule
    // is marked active.
    if (m_physics && m_physics->m_active)
        m_physics->Apply(gameTime);
    KObject::Update(gameTime);
}

// --- KClimber ---------------------------------------------------------------------

KClimber::KClimber(TWindow* game) : KObject(game)
{
    m_climb = Animation("games/rockslide/climb.xml");
    m_fall = Animation("games/rockslide/fall.xml");
    m_mount = Animation("games/rockslide/mount.xml");
    m_sprite = TAnimatedSprite::Create(0);
    if (m_climb)
        m_sprite->SetTexture(m_climb);
    m_graphic = m_sprite;
}

KClimber::~KClimber() = default;

void KClimber::MoveBy(float dy)
{
    const TVec2 position = GetPosition();
    // Each call replaces the move in progress with one starting from where the climber stands now.
    // Two fast keys therefore end short of two full steps if the first leg was not finished.
    m_move = std::make_unique<KMoveToPos>(GetSharedThis(), TVec2(position.x, position.y + dy), kSpeed);
}

void KClimber::OnCorrect(const TSharedString& typed)
{
    (void)typed;
    MoveBy(-kStep);
    m_sprite->Play("DoAnim");
}

void KClimber::PlayEnd(bool won)
{
    // Winning climbs one more step with the mount animation; losing moves by kFall with the fall
    // animation.
    MoveBy(won ? -kStep : kFall);
    const std::shared_ptr<TAnimatedTexture>& texture = won ? m_mount : m_fall;
    if (texture)
        m_sprite->SetTexture(texture);
    m_sprite->RegisterScriptFunctions();
    m_sprite->Play("DoAnim");
}

// --- KGoat ------------------------------------------------------------------------

KGoat::KGoat(TWindow* game) : KObject(game)
{
    m_sprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TAnimatedTexture> texture = Animation("games/rockslide/goat.xml"))
        m_sprite->SetTexture(texture);
    m_graphic = m_sprite;
    // The first update counts from the goat's creation, not from game time 0.
    m_lastUpdate = GetGameTime();
}

KGoat::~KGoat() = default;

void KGoat::Update(int32_t gameTime)
{
    m_accumulated += gameTime - m_lastUpdate;
    // The interval must be exceeded, not just reached. Then the accumulated time restarts from 0,
    // dropping the overshoot, and the next interval is drawn from kShortest to kShortest + kSpread
    // - 1.
    if (m_accumulated > m_interval) {
        m_sprite->Play("DoAnim");
        ++m_plays;
        m_accumulated = 0;
        m_interval = static_cast<int32_t>(Random() % kSpread) + kShortest;
    }
    m_lastUpdate = gameTime;
    KObject::Update(gameTime);
}

}  // namespace TolvaGames
