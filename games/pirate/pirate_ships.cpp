/*
 * Loads the ship and wave sprites and moves them. KShipBase places its sprite at base plus
 * progress. Once the first correct letter has reached it, it rocks the sprite back and forth by
 * elapsed game time. The three ship classes only choose a picture and a base. KWave starts its
 * animation on each correct letter.
 */
#include "games/pirate/pirate_ships.h"

#include "framework/log.h"
#include "render/animated_sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// A sprite on layer 0 showing the picture; without the picture it draws
// nothing, and the game goes on.
std::shared_ptr<TAnimatedSprite> PictureSprite(const TSharedString& picture)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TTexture> texture = TTexture::Get(picture, 0))
        sprite->SetTexture(texture);
    else
        LogPrintf("pirate race: cannot load %s", picture.CStr());
    return sprite;
}

}  // namespace

// --- The ships ---------------------------------------------------------------------

KShipBase::KShipBase(TWindow* parent, const char* picture, float baseX, float baseY)
    : KObject(parent), m_baseX(baseX), m_baseY(baseY), m_sprite(PictureSprite(picture))
{
    m_graphic = m_sprite;
    // Progress is 0 here, so each ship starts at its base.
    SetPosition(m_baseX + m_progress, m_baseY, 0);
}

void KShipBase::OnCorrect(const TSharedString&)
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    // The game time of the first letter becomes the base of the first rocking step.
    m_nLastUpdate = GetGameTime();
}

void KShipBase::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    // Game time is in milliseconds, so dt is in seconds.
    const float dt = static_cast<float>(static_cast<double>(gameTime - m_nLastUpdate) / 1000.0);
    // Since m_bForward starts false, the ship first tilts down from 3.14 and passes 3.0 after
    // about 1.4 s. It then swings up past 3.3 over about 3 s. Between the turning points it keeps
    // its direction.
    if (m_angle > kHighTurn)
        m_bForward = false;
    else if (m_angle < kLowTurn)
        m_bForward = true;
    const float turn = m_bForward ? dt / 10.0f : -dt / 10.0f;
    m_angle += turn;
    // The transform is rotated by the same step, so the sprite's turn follows m_angle's changes.
    m_transform.transform.Rotate(turn);
    m_nLastUpdate = gameTime;
    SetPosition(m_baseX + m_progress, m_baseY, 0);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

KPirateShip::KPirateShip(TWindow* parent) : KShipBase(parent, "games/pirate/pirateship", 150.0f, 375.0f)
{
}

KTreasureShip::KTreasureShip(TWindow* parent) : KShipBase(parent, "games/pirate/treasureship", 250.0f, 325.0f)
{
}

KVikingShip::KVikingShip(TWindow* parent) : KShipBase(parent, "games/pirate/vikingship", 150.0f, 275.0f)
{
}

// --- KWave -------------------------------------------------------------------------

KWave::KWave(TWindow* parent, const TSharedString& picture) : KObject(parent), m_sprite(PictureSprite(picture))
{
    m_graphic = m_sprite;
    SetPosition(512.0f, 384.0f, 0);
}

void KWave::OnCorrect(const TSharedString&)
{
    // Each correct letter asks the sprite to play "DoAnim".
    m_sprite->Play("DoAnim");
}

}  // namespace TolvaGames
