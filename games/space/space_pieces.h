// The two moving objects of the space game.
//
// KSpaceShip sits with its pivot (the point (128, 128) of its 256 x 256
// frames) at (512, 290). It turns at 6 rad/s towards its target angle (frame 3
// while it turns, frame 0 once it points at the target), fires when ordered
// (the shot lands on its next update, then it holds still for 200 ms and the
// spin sound starts the next turn), and ends by exploding (the explosion
// animation in its place) or by flying away to the right. Angles are radians
// in [0, 2 pi): 0 points right and they grow clockwise on the screen. The turn
// compares plain numbers and never wraps across 0.
//
// KSpaceJunk sets off from a random point of the top, left or right edge
// towards (512, 309), 19 px below the ship's pivot, at a speed that would
// take it to the screen centre (512, 384) in 60 / pace seconds, and spins at
// 0.5 rad/s. The game moves it (through its rule) while it is the current
// junk. Shot or crashed, it shows the explosion 100 px up and left of where it
// was for 1000 ms, then hides and is no longer updated.
//
// The generator (TPlatform::Random) is read in a fixed order: the junk's
// picture, its edge, then its one random coordinate.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;
class TAnimatedTexture;
class TSound;
class TTexture;

namespace TolvaGames {

class KGame;
class KMoveToPos;
class KSpaceJunk;

class KSpaceShip : public KObject {
public:
    enum State : int32_t {
        kTurning = 0,
        kShotOrdered = 1,
        kExploded = 2,
        kShotPause = 3,
        kFlyingAway = 4,
    };
    // The ship's pivot on the screen and in its frames.
    static constexpr float kPivotX = 512.0f;
    static constexpr float kPivotY = 290.0f;
    static constexpr float kFramePivot = 128.0f;
    // Frames shown while turning and at rest.
    static constexpr int32_t kTurningFrame = 3;
    static constexpr int32_t kRestFrame = 0;

    static std::shared_ptr<KSpaceShip> Create(KGame* game) { return (new KSpaceShip(game))->GetSharedThis(); }
    std::shared_ptr<KSpaceShip> GetSharedThis() { return SharedAs(this); }
    ~KSpaceShip() override;

    const char* GetClassName() const override { return "KSpaceShip"; }
    void Update(int32_t gameTime) override;

    // The transform that turns the frame about its pivot by `angle` and puts
    // the pivot at (512, 290).
    void SetRotation(float angle);
    // The target angle towards a screen point.
    void AimAt(float x, float y);
    // Notes the junk to shoot; the shot lands on the next update.
    void QueueShot(const std::shared_ptr<KSpaceJunk>& junk);
    // The explosion animation in the ship's place; nothing moves any more.
    void Explode();
    // Points right and flies off at 1000 px/s towards (2000, 309).
    void FlyAway();

    static float AngleTowards(float x, float y);

    int32_t GetState() const { return m_state; }
    float GetAngle() const { return m_angle; }
    float GetTargetAngle() const { return m_target; }
    const std::vector<std::shared_ptr<KSpaceJunk>>& GetShots() const { return m_shots; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    const std::shared_ptr<KMoveToPos>& GetFlightRule() const { return m_flight; }

    // The figures the game and the tests set directly.
    float m_angle = 0.0f;
    float m_target = 0.0f;

protected:
    explicit KSpaceShip(KGame* game);

private:
    void Invalidate() const;

    int32_t m_state = kTurning;
    std::vector<std::shared_ptr<KSpaceJunk>> m_shots;
    std::shared_ptr<TAnimatedSprite> m_sprite;
    int32_t m_shotClock = 0;
    int32_t m_lastUpdate = 0;
    std::shared_ptr<TAnimatedTexture> m_explosion;
    std::shared_ptr<KMoveToPos> m_flight;
    std::shared_ptr<TSound> m_spin;
};

class KSpaceJunk : public KObject {
public:
    enum State : int32_t {
        kFlying = 0,
        kExploding = 1,
    };
    // Where every junk flies to.
    static constexpr float kTargetX = 512.0f;
    static constexpr float kTargetY = 309.0f;
    // How long the explosion shows (ms).
    static constexpr float kExplosionMs = 1000.0f;

    // The junk and its movement rule. The ship is not kept.
    static std::shared_ptr<KSpaceJunk> Create(KGame* game, const std::shared_ptr<KSpaceShip>& ship, int32_t pace);
    std::shared_ptr<KSpaceJunk> GetSharedThis() { return SharedAs(this); }
    ~KSpaceJunk() override;

    const char* GetClassName() const override { return "KSpaceJunk"; }
    void Update(int32_t gameTime) override;
    // Shows the explosion, 100 px up and left.
    void Explode();

    int32_t GetState() const { return m_state; }
    float GetSpeed() const { return m_speed; }
    TVec2 GetStart() const { return TVec2(m_startX, m_startY); }
    float GetExplosionClock() const { return m_explosionClock; }
    const std::shared_ptr<KMoveToPos>& GetRule() const { return m_rule; }
    const std::shared_ptr<TAnimatedSprite>& GetExplosion() const { return m_explosionSprite; }

protected:
    KSpaceJunk(KGame* game, const std::shared_ptr<KSpaceShip>& ship, int32_t pace);

private:
    int32_t m_state = kFlying;
    std::shared_ptr<KMoveToPos> m_rule;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_explosionClock = 0.0f;
    std::shared_ptr<TAnimatedSprite> m_explosionSprite;
    // Kept after the junk explodes (the game keeps its junk): the next junk
    // of the same picture finds it loaded rather than reading its file again.
    std::shared_ptr<TTexture> m_picture;
    int32_t m_lastUpdate = 0;
    float m_speed = 0.0f;
};

}  // namespace TolvaGames
