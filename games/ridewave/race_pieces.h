// The pieces that the jet-ski race and the road race share, each taking what
// the two games differ in (pictures, bounds, drift, the dial's size):
//
// KRaceRider: the rider ahead (a looping animation, small at first). Each
// correct key moves it 1 px down and a little right, growing by 5 % while it
// is above its high line; each wrong key moves it back up, shrinking, never
// above its start line.
//
// KRaceObstacle: a thing on the course (a rock, a road sign) that comes from
// the far point, grows by 5 % a tick down to the high line, then drops 5 px a
// tick, drifting left, and hides itself below the screen. It moves per tick
// of the game, whatever time passed.
//
// KRaceSplat: a picture thrown at the screen at a random place and turn.
//
// KRaceDial: a dial face with a needle turned about the face's hub; the
// value is a fraction of a full turn.
//
// Positions are the objects' own; the sprites' transforms only scale and
// turn about their origin.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;

namespace TolvaGames {

class KGraphic;

// What a rider's game gives it.
struct TRiderSpec {
    const char* animation;  // played by its "DoAnim" from the start
    float lowY;             // the start line: wrong keys stop here
    float highY;            // the line below which it no longer grows
    float startX;
    float beyondScale;  // the scale of a correct key from the high line on; 1: none
};

class KRaceRider : public KObject {
public:
    // The scale of the sprite at the start.
    static constexpr float kStartScale = 0.1f;

    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;

    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    // The sprite's scale (its transform's first element).
    float GetScale() const;

    float m_lowY;
    float m_highY;
    float m_y;
    float m_x;

protected:
    KRaceRider(TWindow* game, const TRiderSpec& spec);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    float m_beyondScale;
};

// What an obstacle's game gives it.
struct TObstacleSpec {
    float startX;
    float startY;     // the far point, also the low line
    float highY;      // it grows down to here, then drops
    float nearDrift;  // x moves left by y x this per tick above the high line
    float farDrift;   // ... and by y x this from it on
};

class KRaceObstacle : public KObject {
public:
    // Below this it hides itself.
    static constexpr float kHideY = 800.0f;

    // Once per tick of the game; the time is not used.
    void Update(int32_t gameTime) override;

    float GetScale() const;

    float m_lowY;
    float m_highY;
    float m_y;
    float m_x;

protected:
    KRaceObstacle(TWindow* game, const TSharedString& picture, const TObstacleSpec& spec);

private:
    float m_nearDrift;
    float m_farDrift;
};

class KRaceSplat : public KObject {
public:
    // The screen's part that splats land on: x below 1024, y below 550.
    static constexpr uint32_t kWidth = 1024;
    static constexpr uint32_t kHeight = 550;

protected:
    // Three draws of the platform's generator: x, y and the turn.
    KRaceSplat(TWindow* game, const TSharedString& picture);
};

class KRaceDial : public KObject {
public:
    // The face's and the needle's graphics, in drawing order.
    const std::shared_ptr<KGraphic>& GetFace() const { return m_face; }
    const std::shared_ptr<KGraphic>& GetNeedle() const { return m_needle; }
    // Turns the needle by `value` of a full turn about its point 3 px below
    // its middle, which stays on the hub.
    void SetValue(float value);

protected:
    // The face keeps the place KGraphic gives it (its top-left on the dial's
    // origin); the hub is the middle of the face, (hub, hub).
    KRaceDial(TWindow* game, const TSharedString& face, const TSharedString& needle, float hub);

private:
    std::shared_ptr<KGraphic> m_face;
    std::shared_ptr<KGraphic> m_needle;
    float m_hub;
};

}  // namespace TolvaGames
