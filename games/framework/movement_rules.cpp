/*
 * Moves game objects over game time with rules that share one clock step. KRule holds the object
 * weakly and notes its game time at construction. KMoveRule adds the start position and the time
 * of the last application, and StepSeconds turns each later game time into seconds since then.
 * Each Apply locks the object, does nothing once it is gone or the time runs backward, moves it,
 * and records the time. KMoveToPos and KMovementPhysics clear m_active to report arrival or
 * leaving their box; KFollowTheLeader never does.
 */
#include "games/framework/movement_rules.h"

#include <cmath>

#include "games/framework/game_object.h"

namespace TolvaGames {

namespace {

float Length(const TVec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

KRule::KRule(const std::shared_ptr<KObject>& object)
    : m_object(object), m_creationTime(object ? object->GetGameTime() : 0)
{
}

KMoveRule::KMoveRule(const std::shared_ptr<KObject>& object)
    : KRule(object), m_startPosition(object ? object->GetPosition() : TVec2(0.0f, 0.0f)), m_lastTime(m_creationTime)
{
}

TVec2 KMoveRule::GetPosition()
{
    if (std::shared_ptr<KObject> object = m_object.lock())
        return object->GetPosition();
    return TVec2(0.0f, 0.0f);
}

void KMoveRule::JumpToTarget()
{
    const TVec2 target = GetTarget();
    if (std::shared_ptr<KObject> object = m_object.lock())
        object->SetPosition(target.x, target.y, 0);
}

bool KMoveRule::StepSeconds(int32_t gameTime, double& seconds) const
{
    if (gameTime < m_lastTime)
        return false;
    // The difference is taken as unsigned and scaled from milliseconds, so a last time of 1000 and
    // a game time of 1250 give 0.25 seconds.
    seconds = static_cast<double>(static_cast<uint32_t>(gameTime - m_lastTime)) / 1000.0;
    return true;
}

// --- KMoveToPos --------------------------------------------------------------------

KMoveToPos::KMoveToPos(const std::shared_ptr<KObject>& object, const TVec2& target, float speed)
    : KMoveRule(object), m_speed(speed), m_target(target)
{
    // Starts the clock at the object's game time, or 0 without an object.
    m_lastTime = object ? object->GetGameTime() : 0;
}

void KMoveToPos::Apply(int32_t gameTime)
{
    std::shared_ptr<KObject> object = m_object.lock();
    double dt = 0.0;
    if (!object || !StepSeconds(gameTime, dt))
        return;
    // The distance allowed this step: at speed 200 and 0.25 seconds, 50 pixels.
    float step = static_cast<float>(dt * m_speed);
    const TVec2 position = object->GetPosition();
    const TVec2 d(m_target.x - position.x, m_target.y - position.y);
    const float length = Length(d);
    // Clamping to the remaining distance keeps the object from overshooting: with 30 pixels left,
    // the step of 50 becomes 30 and lands on the target.
    if (length < step)
        step = length;
    m_lastTime = gameTime;
    if (step > 0.0f) {
        if (step == length)  // lands exactly, without rounding short of it
            object->SetPosition(m_target.x, m_target.y, 0);
        else
            object->SetPosition(position.x + d.x / length * step, position.y + d.y / length * step, 0);
    } else {
        // A zero step means the object is already on the target, the speed is zero or no time
        // passed; any of these ends the rule. After the landing above, the next application finds
        // length 0 and gets here.
        m_active = false;
    }
}

// --- KFollowTheLeader --------------------------------------------------------------

KFollowTheLeader::KFollowTheLeader(const std::shared_ptr<KObject>& object, const std::shared_ptr<KObject>& leader,
                                   float minimumDistance, float maximumDistance, float speed)
    : KMoveRule(object), m_leader(leader), m_speed(speed), m_maximumDistance(maximumDistance),
      m_minimumDistance(minimumDistance)
{
}

TVec2 KFollowTheLeader::GetTarget()
{
    return m_leader ? m_leader->GetPosition() : TVec2(0.0f, 0.0f);
}

void KFollowTheLeader::JumpToTarget()
{
    if (m_leader)
        KMoveRule::JumpToTarget();
}

void KFollowTheLeader::Apply(int32_t gameTime)
{
    std::shared_ptr<KObject> object = m_object.lock();
    double dt = 0.0;
    if (!object || !m_leader || !StepSeconds(gameTime, dt))
        return;
    float step = static_cast<float>(dt * m_speed);
    const TVec2 position = object->GetPosition();
    const TVec2 leader = m_leader->GetPosition();
    const TVec2 d(leader.x - position.x, leader.y - position.y);
    const float length = Length(d);
    // Stops at the minimum distance: with minimum 40, a step of 10 and the leader 45 away, the
    // step becomes 5. A leader nearer than the minimum makes the step negative, and nothing moves.
    if (length - m_minimumDistance < step)
        step = length - m_minimumDistance;
    // Catches up beyond the speed when the leader is too far: with maximum 100, the leader 150
    // away and a step of 10, the step becomes 50, leaving it exactly 100 behind.
    if (length - m_maximumDistance > step)
        step = length - m_maximumDistance;
    if (step > 0.0f && length > 0.0f)
        object->SetPosition(position.x + d.x / length * step, position.y + d.y / length * step, 0);
    // The time advances even when nothing moved, so a pause at the minimum distance is not saved
    // up as a later jump.
    m_lastTime = gameTime;
}

// --- KMovementPhysics --------------------------------------------------------------

KMovementPhysics::KMovementPhysics(const std::shared_ptr<KObject>& object, float velocityX, float velocityY, float spin,
                                   int minimumX, int minimumY, int maximumX, int maximumY, float accelerationX,
                                   float accelerationY)
    : KMoveRule(object), m_velocity(velocityX, velocityY), m_acceleration(accelerationX, accelerationY),
      m_minimumX(minimumX), m_minimumY(minimumY), m_maximumX(maximumX), m_maximumY(maximumY), m_spin(spin)
{
}

void KMovementPhysics::Apply(int32_t gameTime)
{
    std::shared_ptr<KObject> object = m_object.lock();
    double dt = 0.0;
    if (!object || !StepSeconds(gameTime, dt))
        return;
    const float seconds = static_cast<float>(dt);
    // Velocity is updated before the move: from rest with acceleration 100 over 0.5 seconds, the
    // velocity becomes 50 and the object moves 25 pixels.
    m_velocity.x += m_acceleration.x * seconds;
    m_velocity.y += m_acceleration.y * seconds;
    object->SetPosition(m_velocity.x * seconds, m_velocity.y * seconds, 1);
    object->m_transform.transform.Rotate(m_spin * seconds);
    const TVec2 position = object->GetPosition();
    // The box test uses the position after the move, and strict comparisons keep positions on the
    // edges inside.
    if (position.x < static_cast<float>(m_minimumX) || position.x > static_cast<float>(m_maximumX) ||
        position.y < static_cast<float>(m_minimumY) || position.y > static_cast<float>(m_maximumY))
        m_active = false;
    m_lastTime = gameTime;
}

}  // namespace TolvaGames
