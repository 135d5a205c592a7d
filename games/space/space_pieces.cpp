/*
 * Implements the ship and the junk. The ship's Update runs a small state machine. A queued shot
 * makes the last queued junk explode on the next update, a pause of just over 200 ms follows, and
 * then the ship turns towards its target angle; flying away moves it through a KMoveToPos rule.
 * Each junk takes its picture and start edge from the platform generator. It gets a movement rule
 * whose speed comes from the pace, and it spins until Explode swaps its graphic for the explosion
 * animation, which is hidden after 1000 ms.
 */
#include "games/space/space_pieces.h"

#include <cmath>

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr char kShipAnimation[] = "games/spacejunk/ship.xml";
constexpr char kExplosionAnimation[] = "games/spacejunk/exp.xml";
constexpr char kSpinSound[] = "games/spacejunk/sfx/spin ship.ogg";
constexpr int kEffectGroup = 1000;
// 6 rad/s, in radians per ms.
constexpr float kTurnPerMs = 0.006f;
// The still time after a shot (ms).
constexpr int32_t kShotPauseMs = 200;
// The flight away.
constexpr float kFlightX = 2000.0f;
constexpr float kFlightY = 309.0f;
constexpr float kFlightSpeed = 1000.0f;
// The junk spins at 0.5 rad/s, in radians per ms.
constexpr float kSpinPerMs = 0.0005f;
// The explosion's frame (200 x 200, drawn from its top-left) centred on the
// junk.
constexpr float kExplosionShift = -100.0f;
// Junk starts this far outside the screen's edges.
constexpr float kOutside = 20.0f;

const char* const kJunkPictures[6] = {
    "games/spacejunk/asteroid01", "games/spacejunk/asteroid02", "games/spacejunk/sat01",
    "games/spacejunk/sat02",      "games/spacejunk/sat03",      "games/spacejunk/sat04",
};

// Without a platform every draw is 0, so each junk takes the first picture and starts on the top
// edge at (0, -20).
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0u;
}

std::shared_ptr<TAnimatedTexture> Animation(const char* name)
{
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "");
    if (!texture)
        LogPrintf("space game: cannot load %s", name);
    return texture;
}

void InvalidateScreen()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

}  // namespace

// --- The ship ----------------------------------------------------------------------

KSpaceShip::KSpaceShip(KGame* game) : KObject(game)
{
    // The transform first shows a half turn while m_angle starts elsewhere; the first turning
    // update rebuilds the transform from m_angle.
    SetRotation(kPi);
    m_sprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TAnimatedTexture> texture = Animation(kShipAnimation))
        m_sprite->SetTexture(texture);
    m_graphic = m_sprite;
    m_target = 0.0f;
    m_angle = 4.712389f;
    m_lastUpdate = game != nullptr ? game->GetElapsedTime() : 0;
    m_shotClock = 0;
    m_explosion = Animation(kExplosionAnimation);
    m_spin = TSound::Get(kSpinSound, true, kEffectGroup);
}

KSpaceShip::~KSpaceShip() = default;

void KSpaceShip::Invalidate() const
{
    InvalidateScreen();
}

void KSpaceShip::SetRotation(float angle)
{
    // The translations sit in the third row, so the product applies left to right: the frame pivot
    // (128, 128) moves to the origin, the frame rotates, and the pivot moves to (512, 290).
    const TMat3 toPivot(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -kFramePivot, -kFramePivot, 1.0f);
    TMat3 turn;
    turn.Rotate(angle);
    const TMat3 toScreen(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, kPivotX, kPivotY, 1.0f);
    m_transform.transform = toPivot * turn * toScreen;
    Invalidate();
}

float KSpaceShip::AngleTowards(float x, float y)
{
    // atan2 takes the sine side first: measured from straight down, so a
    // quarter turn less gives the angle from the right, clockwise.
    float angle = kPi / 2.0f - static_cast<float>(std::atan2(x - kPivotX, y - kPivotY));
    // pi/2 minus atan2 lies in [-pi/2, 3pi/2), and adding a turn maps it into [0, 2pi). For
    // example, (600, 290) gives 0, (512, 400) gives pi/2, and (512, 100) gives -pi/2, which
    // becomes 3pi/2.
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle;
}

void KSpaceShip::AimAt(float x, float y)
{
    m_target = AngleTowards(x, y);
}

void KSpaceShip::QueueShot(const std::shared_ptr<KSpaceJunk>& junk)
{
    // Every queued junk stays listed, but only the last one explodes, so two shots queued between
    // updates explode only the later junk.
    m_shots.push_back(junk);
    m_state = kShotOrdered;
}

void KSpaceShip::Explode()
{
    // kExploded falls to the default case of Update, so after this the ship neither turns nor
    // flies.
    m_sprite->Stop();
    // Without its picture the ship stays as it is rather than vanish.
    if (m_explosion) {
        m_sprite->SetTexture(m_explosion);
        m_sprite->RegisterScriptFunctions();
        m_sprite->Play("DoAnim");
    }
    m_state = kExploded;
}

void KSpaceShip::FlyAway()
{
    // Only the transform points right; m_angle is left unchanged, and kFlyingAway never turns
    // again.
    SetRotation(0.0f);
    m_flight = std::make_shared<KMoveToPos>(GetSharedThis(), TVec2(kFlightX, kFlightY), kFlightSpeed);
    m_state = kFlyingAway;
}

void KSpaceShip::Update(int32_t gameTime)
{
    const int32_t dt = gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;

    // This check runs before the switch, so the update that ends the pause already turns with the
    // same dt. The test is strictly greater: with 16 ms updates, the 13th pause update (208 ms)
    // ends it.
    if (m_state == kShotPause) {
        m_shotClock += dt;
        if (m_shotClock > kShotPauseMs) {
            if (m_spin)
                m_spin->Play(false);
            m_state = kTurning;
            m_shotClock = 0;
        }
    }
    switch (m_state) {
    case kTurning: {
        const float step = static_cast<float>(dt) * kTurnPerMs;
        int32_t frame = kRestFrame;
        // With dt 16 the step is 0.096 rad. A target within one step snaps into place and shows
        // the rest frame. Going from 0.1 to 6.2 turns the long way, through 3.
        if (m_target > m_angle + step) {
            m_angle += step;
            frame = kTurningFrame;
        } else if (m_target < m_angle - step) {
            m_angle -= step;
            frame = kTurningFrame;
        } else {
            m_angle = m_target;
        }
        m_sprite->SetCurrentFrame(frame);
        while (m_angle > kTwoPi)
            m_angle -= kTwoPi;
        SetRotation(m_angle);
        break;
    }
    case kShotOrdered:
        if (!m_shots.empty())
            m_shots.back()->Explode();
        // The pause clock starts from 0 because it was reset when the previous pause ended.
        m_state = kShotPause;
        break;
    case kFlyingAway:
        if (m_flight)
            m_flight->Apply(gameTime);
        break;
    default:
        break;
    }
    KObject::Update(gameTime);
    Invalidate();
}

// --- The junk ----------------------------------------------------------------------

KSpaceJunk::KSpaceJunk(KGame* game, const std::shared_ptr<KSpaceShip>&, int32_t pace) : KObject(game)
{
    const char* picture = kJunkPictures[Random() % 6u];
    m_graphic = TSprite::Create(0);
    m_picture = TTexture::Get(picture, 0);
    if (m_picture)
        m_graphic->SetTexture(m_picture);
    else
        LogPrintf("space game: cannot load %s", picture);
    m_explosionSprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TAnimatedTexture> texture = Animation(kExplosionAnimation))
        m_explosionSprite->SetTexture(texture);

    // Edge 0 is the top at a random x in 0..1023, edge 1 the right at x 1044, and edge 2 the left
    // at x -20; both side edges take a random y in 0..767.
    switch (Random() % 3u) {
    case 0:
        m_startX = static_cast<float>(Random() % 1024u);
        m_startY = -kOutside;
        break;
    case 1:
        m_startX = 1024.0f + kOutside;
        m_startY = static_cast<float>(Random() % 768u);
        break;
    default:
        m_startX = -kOutside;
        m_startY = static_cast<float>(Random() % 768u);
        break;
    }
    // The time to the screen centre is 60 / pace seconds.
    const float dx = m_startX - 512.0f;
    const float dy = m_startY - 384.0f;
    const float seconds = pace > 0 ? 60.0f / static_cast<float>(pace) : 0.0f;
    // For example, a start at (1044, 384) with pace 5 gives dx 532, dy 0 and 12 seconds, so the
    // speed is about 44.3. A pace of zero or less gives speed 0 rather than a division by zero.
    m_speed = seconds > 0.0f ? std::sqrt(dx * dx + dy * dy) / seconds : 0.0f;

    SetPosition(m_startX, m_startY, 0);
    m_explosionClock = 0.0f;
    m_state = kFlying;
    m_lastUpdate = game != nullptr ? game->GetElapsedTime() : 0;
}

KSpaceJunk::~KSpaceJunk() = default;

std::shared_ptr<KSpaceJunk> KSpaceJunk::Create(KGame* game, const std::shared_ptr<KSpaceShip>& ship, int32_t pace)
{
    std::shared_ptr<KSpaceJunk> junk = (new KSpaceJunk(game, ship, pace))->GetSharedThis();
    // The rule needs the junk's shared pointer and the speed the constructor computed, so it is
    // made here, after construction.
    junk->m_rule = std::make_shared<KMoveToPos>(junk, TVec2(kTargetX, kTargetY), junk->m_speed);
    return junk;
}

void KSpaceJunk::Explode()
{
    m_state = kExploding;
    // Update tests m_state, so from here the spin stops and the explosion clock runs instead.
    m_graphic = m_explosionSprite;
    SetPosition(kExplosionShift, kExplosionShift, 1);
    m_explosionSprite->Play("DoAnim");
}

void KSpaceJunk::Update(int32_t gameTime)
{
    const int32_t dt = gameTime - m_lastUpdate;
    m_lastUpdate = gameTime;
    if (m_state == kExploding) {
        m_explosionClock += static_cast<float>(dt);
        // With 16 ms updates the junk is hidden on the 63rd update after the shot (1008 ms).
        if (m_explosionClock >= kExplosionMs)
            m_visible = false;
    } else if (m_graphic) {
        // The spin rotates the graphic's own draw transform a little on each update; for example,
        // 16 ms adds 0.008 rad.
        m_graphic->GetDrawParams().transform.Rotate(static_cast<float>(dt) * kSpinPerMs);
    }
    KObject::Update(gameTime);
}

}  // namespace TolvaGames
