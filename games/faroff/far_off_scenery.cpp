/*
 * Builds the voyage's backdrop and dials from pictures and animations, and moves them.
 * KFarOffScroller is the shared mover. Its first OnCorrect records the game time. Each later
 * Update turns the milliseconds since the previous update into seconds, subtracts speed times
 * seconds from the scroll offset, and places the object again. Vessels override GetSpeed with a
 * fixed speed once they are finishing. The left dial slides its needle up or down with each key.
 * The right dial turns a separately drawn needle between three resting angles.
 */
#include "games/faroff/far_off_scenery.h"

#include <cmath>

#include "framework/log.h"
#include "framework/platform.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform Random gives 0, so each random start x falls to its minimum (the clouds
    // at 812, for example).
    return platform != nullptr ? platform->Random() : 0;
}

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// A sprite of a picture; without the picture, a sprite that draws nothing.
std::shared_ptr<TSprite> PictureSprite(const char* name)
{
    std::shared_ptr<TTexture> texture = TTexture::Get(name, 0);
    if (!texture)
        LogPrintf("far-off scenery: cannot load %s", name);
    // A missing picture is logged, and the sprite is still created with the empty texture.
    return TSprite::Create(0, texture);
}

// An animation playing "DoAnim"; without the file, a sprite of one frame.
std::shared_ptr<TAnimatedSprite> AnimationSprite(const char* name)
{
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(name, "", "");
    if (!animation)
        LogPrintf("far-off scenery: cannot load %s", name);
    sprite->SetTexture(animation);
    sprite->Play("DoAnim");
    return sprite;
}

}  // namespace

// --- KFarOffScroller ---------------------------------------------------------------

KFarOffScroller::KFarOffScroller(TWindow* game, float baseX, float y, float speed, bool wholePixels)
    : KObject(game), m_baseX(baseX), m_y(y), m_speed(speed), m_bWholePixels(wholePixels)
{
}

void KFarOffScroller::OnCorrect(const TSharedString&)
{
    // Only the first call counts; setting m_lastUpdate again on later keys would shorten the next
    // scroll step.
    if (m_bStarted)
        return;
    m_bStarted = true;
    // The clock starts at this key's game time, so the first step covers the time since the key
    // and not since the game began.
    m_lastUpdate = GetGameTime();
}

void KFarOffScroller::Update(int32_t gameTime)
{
    if (m_bStarted) {
        // The difference is taken in unsigned arithmetic so it survives an int32 wraparound.
        // Example: at 100 px/s, 200 ms since the last update gives 0.2 s, and the offset drops by
        // 20 px.
        const double seconds =
            static_cast<double>(static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastUpdate)) / 1000.0;
        m_lastUpdate = gameTime;
        m_scrollOffset -= static_cast<float>(GetSpeed() * seconds);
        Place();
        Invalidate();
    }
    // The base update runs whether or not the scroll has started.
    KObject::Update(gameTime);
}

void KFarOffScroller::SetBase(float baseX)
{
    m_baseX = baseX;
    // With the offset cleared, the object stands exactly at the new base.
    m_scrollOffset = 0.0f;
    Place();
}

void KFarOffScroller::Place()
{
    float x = m_baseX + m_scrollOffset;
    // Example: x = 811.7 is drawn at 811, and -0.3 at -1.
    if (m_bWholePixels)
        x = std::floor(x);
    SetPosition(x, m_y, 0);
}

// --- The scrolling scenery ---------------------------------------------------------

KClouds::KClouds(TWindow* game)
    : KFarOffScroller(game, static_cast<float>(Random() % 1000u + 812u), 200.0f, 12.0f, true)
{
    // The clouds start at an x from 812 to 1811 (Random() % 1000 + 812) and drift at 12 px/s.
    m_graphic = PictureSprite("games/faroff/clouds1");
    std::shared_ptr<KGraphic> next = KGraphic::Create(game, "games/faroff/clouds2");
    // The second cloud picture sits as a child 1024 px to the right, the width the game window is
    // given, so both pictures scroll as one band.
    next->SetPosition(1024.0f, 0.0f, 0);
    AddChild(next);
    Place();
}

KWestLand::KWestLand(TWindow* game) : KFarOffScroller(game, 512.0f, 315.0f, 100.0f, false)
{
    // The home coast starts at x 512 and moves at 100 px/s without rounding to whole pixels.
    m_graphic = PictureSprite("games/faroff/western");
    Place();
}

KEastLand::KEastLand(TWindow* game) : KFarOffScroller(game, kStartX, 270.0f, 100.0f, true)
{
    // At 100 px/s the far coast would take about 192 s to come from kStartX 20512 to kFinishX
    // 1324.
    m_graphic = PictureSprite("games/faroff/east1");
    std::shared_ptr<KGraphic> harbour = KGraphic::Create(game, "games/faroff/east2");
    harbour->SetPosition(841.0f, 72.0f, 0);
    AddChild(harbour);
    Place();
}

// --- The vessels -------------------------------------------------------------------

KFarOffShip::KFarOffShip(TWindow* game, const char* animation, float baseX, float y, float speed)
    : KFarOffScroller(game, baseX, y, speed, false), m_sprite(AnimationSprite(animation))
{
    // The animated sprite is both the drawn graphic and what GetSprite returns.
    m_graphic = m_sprite;
    Place();
}

float KFarOffShip::GetSpeed() const
{
    return m_bFinishing ? kFinishingSpeed : KFarOffScroller::GetSpeed();
}

// The Norman starts at x 1000 and drifts at 15 px/s.
KNorman::KNorman(TWindow* game) : KFarOffShip(game, "games/faroff/norman", 1000.0f, 365.0f, 15.0f)
{
}

// The tall ship starts at an x from 1024 to 2523 and drifts at 10 px/s.
KTallShip::KTallShip(TWindow* game)
    : KFarOffShip(game, "games/faroff/tallship", static_cast<float>(Random() % 1500u + 1024u), 360.0f, 10.0f)
{
}

// The steamboat starts at an x from 3512 to 7511 and moves at 150 px/s.
KSteamboat::KSteamboat(TWindow* game)
    : KFarOffShip(game, "games/faroff/steamboat", static_cast<float>(Random() % 4000u + 3512u), 350.0f, 150.0f)
{
}

// --- KOcean ------------------------------------------------------------------------

KOcean::KOcean(TWindow* game) : KObject(game)
{
    m_graphic = AnimationSprite("games/faroff/ocean.xml");
    SetPosition(0.0f, 371.0f, 0);
}

// --- KDialLeft ---------------------------------------------------------------------

KDialLeft::KDialLeft(TWindow* game) : KObject(game)
{
    m_graphic = PictureSprite("games/faroff/dialbkg");
    SetPosition(157.0f, 675.0f, 0);
    m_needle = KGraphic::Create(game, "games/faroff/dialneedle");
    // m_value starts at 35, so the needle begins at the lower limit.
    m_needle->SetPosition(0.0f, m_value, 0);
    AddChild(m_needle);
    m_cover = KGraphic::Create(game, "games/faroff/dialfrg");
    m_cover->SetPosition(0.0f, 0.0f, 0);
    AddChild(m_cover);
}

void KDialLeft::SetValue(float value)
{
    // Only the needle's position is clamped, not m_value. Example: from 35, three wrong keys give
    // 36.5 with the needle at 35; a correct key then gives 36, and the needle still does not move.
    if (value < -kLimit)
        value = -kLimit;
    else if (value > kLimit)
        value = kLimit;
    m_needle->SetPosition(0.0f, value, 0);
}

void KDialLeft::OnCorrect(const TSharedString&)
{
    m_value -= 0.5f;
    SetValue(m_value);
}

void KDialLeft::OnError(const TSharedString&)
{
    m_value += 0.5f;
    SetValue(m_value);
}

// --- KDialRight --------------------------------------------------------------------

KDialRight::KDialRight(TWindow* game) : KObject(game)
{
    m_graphic = PictureSprite("games/faroff/dial2bkg");
    SetPosition(866.0f, 675.0f, 0);
    // The needle and cover are not children, so only DrawNeedle draws them, at the screen
    // positions set in their draw parameters.
    m_needle = PictureSprite("games/faroff/dial2needle");
    m_needle->SetDrawParams(TDrawParams(TVec2(816.0f, 675.0f), 1.0f, 1.0f, 0));
    m_cover = PictureSprite("games/faroff/dial2frg");
    m_cover->SetDrawParams(TDrawParams(TVec2(866.0f, 675.0f), 1.0f, 1.0f, 0));
}

void KDialRight::OnCorrect(const TSharedString&)
{
    // Trace from level, with both flags false: a correct key turns -0.3 and sets the back flag,
    // and a second correct key does nothing. A wrong key then turns +0.3 back to level and clears
    // the back flag, so both flags false again means level.
    if (!m_bTurnedBack) {
        m_needle->GetDrawParams().transform.Rotate(-kStep);
        if (!m_bTurnedForward)
            m_bTurnedBack = true;
    }
    m_bTurnedForward = false;
    Invalidate();
}

void KDialRight::OnError(const TSharedString&)
{
    if (!m_bTurnedForward) {
        // This mirrors OnCorrect: from level a wrong key turns +0.3 and sets the forward flag, and
        // further wrong keys do nothing.
        m_needle->GetDrawParams().transform.Rotate(kStep);
        if (!m_bTurnedBack)
            m_bTurnedForward = true;
    }
    m_bTurnedBack = false;
    Invalidate();
}

void KDialRight::DrawNeedle()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // Drawn within the game's own 2D pass (asking again would only log).
    const bool began = renderer != nullptr && !renderer->IsIn2d() && renderer->Begin2d();
    const TDrawParams identity;
    m_needle->Draw(identity, -1);
    m_cover->Draw(identity, -1);
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
