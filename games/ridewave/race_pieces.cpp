/*
 * Provides the pieces of a wave-riding race. A rider moves one unit in y for each key, growing,
 * shrinking and drifting sideways as it goes. Obstacles move on each update until they pass a hide
 * line. Splats are dropped at a random place and turn. A dial's needle is set to a fraction of a
 * full turn. Each piece keeps its own x and y and pushes them through SetPosition after every
 * change.
 */
#include "games/ridewave/race_pieces.h"

#include "framework/log.h"
#include "framework/platform.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// A correct key's growth above the high line, a wrong key's shrinking.
constexpr float kGrow = 1.05f;
constexpr float kShrink = 0.95f;
// A rider drifts right by y x this per correct key, left per wrong key.
constexpr float kRiderDrift = 0.01f;
// A needle turns about its point this far below its middle.
constexpr float kNeedlePivot = 3.0f;
// This is 2π, so SetValue takes turns: 0.25 is a quarter turn.
constexpr float kFullTurn = 6.2831855f;
// A splat's turn: (r mod 360) / this, in radians.
constexpr float kSplatTurnDivisor = 6.2f;

// Without a platform this returns 0, so every splat lands at (0, 0) unturned.
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

// x moved by y x drift, worked in double as the pieces' steps are.
float Drift(float x, float y, float drift, int direction)
{
    // Worked example: x = 100, y = 200, drift 0.01 gives 102 with direction 1 and 98 with
    // direction -1.
    return static_cast<float>(static_cast<double>(x) + direction * static_cast<double>(y) * static_cast<double>(drift));
}

TMat3 Translation(float x, float y)
{
    // The translation sits in the last row; SetValue composes its needle transform from these.
    return TMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f);
}

}  // namespace

// --- KRaceRider --------------------------------------------------------------------

KRaceRider::KRaceRider(TWindow* game, const TRiderSpec& spec)
    : KObject(game), m_lowY(spec.lowY), m_highY(spec.highY), m_y(spec.lowY), m_x(spec.startX),
      m_beyondScale(spec.beyondScale)
{
    m_sprite = TAnimatedSprite::Create(0);
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(spec.animation, "", "");
    if (texture)
        m_sprite->SetTexture(texture);
    else
        LogPrintf("KRaceRider: cannot load %s", spec.animation);
    m_sprite->GetDrawParams().transform.ScaleUniform(kStartScale);
    m_graphic = m_sprite;
    SetPosition(m_x, m_y, 0);
    // The animation starts at once; without a texture the sprite has nothing to show.
    m_sprite->Play("DoAnim");
}

float KRaceRider::GetScale() const
{
    // The scale is read back from the transform, which works because only uniform scaling is
    // applied. Two growing keys give kStartScale × 1.05 × 1.05.
    return m_sprite->GetDrawParams().transform.m[0].x;
}

void KRaceRider::OnCorrect(const TSharedString&)
{
    // `below` is tested before y moves, so the key that brings y up to the high line still grows
    // the rider.
    const bool below = m_y < m_highY;
    if (below)
        m_sprite->GetDrawParams().transform.ScaleUniform(kGrow);
    m_y += 1.0f;
    m_x = Drift(m_x, m_y, kRiderDrift, 1);
    // Past the high line each key multiplies the scale by m_beyondScale; a factor of 1.0 skips the
    // call.
    if (!below && m_beyondScale != 1.0f)
        m_sprite->GetDrawParams().transform.ScaleUniform(m_beyondScale);
    SetPosition(m_x, m_y, 0);
}

void KRaceRider::OnError(const TSharedString&)
{
    // At or past the high line an error lowers y without shrinking. Between the lines it shrinks
    // and lowers. At the low line the error is ignored, with no drift. A grow followed by a shrink
    // leaves 1.05 × 0.95 = 0.9975 of the scale.
    if (m_y >= m_highY) {
        m_y -= 1.0f;
    } else if (m_y > m_lowY) {
        m_sprite->GetDrawParams().transform.ScaleUniform(kShrink);
        m_y -= 1.0f;
    } else {
        return;
    }
    // The drift uses the y after the step.
    m_x = Drift(m_x, m_y, kRiderDrift, -1);
    SetPosition(m_x, m_y, 0);
}

// --- KRaceObstacle -----------------------------------------------------------------

KRaceObstacle::KRaceObstacle(TWindow* game, const TSharedString& picture, const TObstacleSpec& spec)
    : KObject(game), m_lowY(spec.startY), m_highY(spec.highY), m_y(spec.startY), m_x(spec.startX),
      m_nearDrift(spec.nearDrift), m_farDrift(spec.farDrift)
{
    std::shared_ptr<TTexture> texture = TTexture::Get(picture, 0);
    if (!texture)
        LogPrintf("KRaceObstacle: cannot load %s", picture.CStr());
    m_graphic = TSprite::Create(0, texture);
    m_graphic->GetDrawParams().transform.ScaleUniform(KRaceRider::kStartScale);
    SetPosition(m_x, m_y, 0);
}

float KRaceObstacle::GetScale() const
{
    return m_graphic->GetDrawParams().transform.m[0].x;
}

void KRaceObstacle::Update(int32_t)
{
    // The check comes before the step, so an obstacle is drawn one step past kHideY before it
    // hides and stops.
    if (m_y > kHideY) {
        m_visible = false;
        return;
    }
    // Below the high line an obstacle grows 5% and moves 1. Beyond it, it moves 5 without scaling.
    // Both cases drift to the left, for example y 100 → 105 with far drift 0.02 moves x 2.1 left.
    if (m_y < m_highY) {
        m_graphic->GetDrawParams().transform.ScaleUniform(kGrow);
        m_y += 1.0f;
        m_x = Drift(m_x, m_y, m_nearDrift, -1);
    } else {
        m_y += 5.0f;
        m_x = Drift(m_x, m_y, m_farDrift, -1);
    }
    SetPosition(m_x, m_y, 0);
}

// --- KRaceSplat --------------------------------------------------------------------

KRaceSplat::KRaceSplat(TWindow* game, const TSharedString& picture) : KObject(game)
{
    std::shared_ptr<TTexture> texture = TTexture::Get(picture, 0);
    if (!texture)
        LogPrintf("KRaceSplat: cannot load %s", picture.CStr());
    m_graphic = TSprite::Create(0, texture);
    const uint32_t r1 = Random();
    const uint32_t r2 = Random();
    const uint32_t r3 = Random();
    SetPosition(static_cast<float>(r1 % kWidth), static_cast<float>(r2 % kHeight), 0);
    // The position falls within 0 to kWidth − 1 and 0 to kHeight − 1. r3 = 31 gives a turn of 5
    // rad.
    m_graphic->GetDrawParams().transform.Rotate(static_cast<float>(r3 % 360) / kSplatTurnDivisor);
}

// --- KRaceDial ---------------------------------------------------------------------

KRaceDial::KRaceDial(TWindow* game, const TSharedString& face, const TSharedString& needle, float hub)
    : KObject(game), m_hub(hub)
{
    m_face = KGraphic::Create(game, face);
    AddChild(m_face);
    m_needle = KGraphic::Create(game, needle);
    // The needle's own position sits at (hub, hub). SetValue replaces the needle's transform
    // entirely.
    m_needle->SetPosition(hub, hub, 0);
    AddChild(m_needle);
}

void KRaceDial::SetValue(float value)
{
    TMat3 turn;
    turn.Rotate(value * kFullTurn);
    // The needle's point is shifted by the pivot, turned, then moved to the hub. Because the
    // transform is rebuilt each call, SetValue(0.5) twice leaves a half turn, not a full one.
    m_needle->m_transform.transform = Translation(0.0f, -kNeedlePivot) * turn * Translation(m_hub, m_hub);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace TolvaGames
