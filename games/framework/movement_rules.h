// Movement rules: each moves one game object over game time. KMoveToPos goes
// straight to a point at a speed; KFollowTheLeader keeps after a leader within
// a band of distances; KMovementPhysics moves by velocity, acceleration and
// spin inside a box. A rule holds its object weakly (the object may die
// first; the rule then changes nothing) and reports through its active flag
// when it has arrived or left its box. A game piece holds its current rule
// and applies it with the game time while it is active; Apply itself does
// not look at the flag.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"

namespace TolvaGames {

class KObject;

class KRule {
public:
    explicit KRule(const std::shared_ptr<KObject>& object);
    KRule(const KRule&) = delete;
    KRule& operator=(const KRule&) = delete;

    // One step of the rule at the game time (ms).
    virtual void Apply(int32_t gameTime) = 0;
    virtual ~KRule() = default;

    bool m_active = true;

protected:
    std::weak_ptr<KObject> m_object;
    int32_t m_creationTime = 0;  // the object's game time when the rule was built
};

class KMoveRule : public KRule {
public:
    explicit KMoveRule(const std::shared_ptr<KObject>& object);

    // The object's position; (0, 0) once it no longer exists.
    virtual TVec2 GetPosition();
    virtual TVec2 GetTarget() = 0;
    // Puts the object at the target (absolute); the active flag stays.
    virtual void JumpToTarget();

protected:
    // Seconds from the last application to `gameTime`; false for a time
    // before it (a clock set back is no step of some 49 days).
    bool StepSeconds(int32_t gameTime, double& seconds) const;

    TVec2 m_startPosition;
    int32_t m_lastTime = 0;
};

// Straight to the target at `speed` pixels per second, never past it.
// Inactive on the application after the one that lands on the target (or
// on one that cannot move).
class KMoveToPos : public KMoveRule {
public:
    KMoveToPos(const std::shared_ptr<KObject>& object, const TVec2& target, float speed);
    void Apply(int32_t gameTime) override;
    TVec2 GetTarget() override { return m_target; }

private:
    float m_speed;
    TVec2 m_target;
};

// Toward the leader at `speed` pixels per second, stopping at the minimum
// distance and never farther than the maximum; never moves away. Keeps the
// leader alive; stays active.
class KFollowTheLeader : public KMoveRule {
public:
    KFollowTheLeader(const std::shared_ptr<KObject>& object, const std::shared_ptr<KObject>& leader,
                     float minimumDistance, float maximumDistance, float speed);
    void Apply(int32_t gameTime) override;
    // The leader's position; (0, 0) without a leader.
    TVec2 GetTarget() override;
    // Without a leader there is nowhere to jump: nothing moves.
    void JumpToTarget() override;

private:
    std::shared_ptr<KObject> m_leader;
    float m_speed;
    float m_maximumDistance;
    float m_minimumDistance;
};

// Velocity (pixels per second), acceleration (pixels per second per second)
// and spin (radians per second, clockwise on the screen); inactive once the
// object's position leaves the box (its edges are inside).
class KMovementPhysics : public KMoveRule {
public:
    KMovementPhysics(const std::shared_ptr<KObject>& object, float velocityX, float velocityY, float spin, int minimumX,
                     int minimumY, int maximumX, int maximumY, float accelerationX, float accelerationY);
    void Apply(int32_t gameTime) override;
    TVec2 GetTarget() override { return TVec2(0.0f, 0.0f); }

private:
    TVec2 m_velocity;
    TVec2 m_acceleration;
    int m_minimumX;
    int m_minimumY;
    int m_maximumX;
    int m_maximumY;
    float m_spin;
};

}  // namespace TolvaGames
