// The pieces of the road race, on the race pieces' bases and the frame strip
// with the road race's numbers and pictures (games/roadrace/):
//   KCarDriver    the car ahead: start (520, 250), grows down to y 300, and
//                 from there a hair more (x 1.0001) with every correct key;
//   KRoadSign     a road sign (one of four, by the platform's generator) from
//                 (400, 240), growing down to y 340, drifting left by
//                 y x 0.035 a tick, then y x 0.05 as it drops;
//   KRoadSplat    a bug splat on the windscreen (one of two, by the house
//                 rand());
//   KRoadCarDial  a dial of 164 x 164 (the accuracy and the speed dials);
//   KRoadAnim     the road, two pictures in a loop;
//   KRoadWin      the fly-over of a win: seven animations in turn, each
//                 showing for 60 ms a frame, counted from its start.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/frame_strip.h"
#include "games/ridewave/race_pieces.h"

class TAnimatedSprite;
class TAnimatedTexture;

namespace TolvaGames {

class KCarDriver : public KRaceRider {
public:
    static const TRiderSpec kSpec;

    static std::shared_ptr<KCarDriver> Create(TWindow* game) { return (new KCarDriver(game))->GetSharedThis(); }
    std::shared_ptr<KCarDriver> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KCarDriver"; }

protected:
    explicit KCarDriver(TWindow* game) : KRaceRider(game, kSpec) { }
};

class KRoadSign : public KRaceObstacle {
public:
    static const TObstacleSpec kSpec;

    static std::shared_ptr<KRoadSign> Create(TWindow* game) { return (new KRoadSign(game))->GetSharedThis(); }
    std::shared_ptr<KRoadSign> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadSign"; }

    // The picture of a draw of the platform's generator: its two low bits.
    static TSharedString PictureOf(uint32_t draw);

protected:
    explicit KRoadSign(TWindow* game);
};

class KRoadSplat : public KRaceSplat {
public:
    static std::shared_ptr<KRoadSplat> Create(TWindow* game) { return (new KRoadSplat(game))->GetSharedThis(); }
    std::shared_ptr<KRoadSplat> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadSplat"; }

protected:
    // The picture first (a draw of the house rand()), then the place and
    // turn as every splat.
    explicit KRoadSplat(TWindow* game);
};

class KRoadCarDial : public KRaceDial {
public:
    // The middle of the 164 x 164 face.
    static constexpr float kHub = 82.0f;

    static std::shared_ptr<KRoadCarDial> Create(TWindow* game, const TSharedString& face)
    {
        return (new KRoadCarDial(game, face))->GetSharedThis();
    }
    std::shared_ptr<KRoadCarDial> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadCarDial"; }

protected:
    KRoadCarDial(TWindow* game, const TSharedString& face) : KRaceDial(game, face, "games/roadrace/needle", kHub) { }
};

class KRoadAnim : public KFrameStrip {
public:
    static std::shared_ptr<KRoadAnim> Create(TWindow* game) { return (new KRoadAnim(game))->GetSharedThis(); }
    std::shared_ptr<KRoadAnim> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadAnim"; }

protected:
    explicit KRoadAnim(TWindow* game) : KFrameStrip(game, Numbered("games/roadrace/road", 2, true), true) { }
};

class KRoadWin : public KObject {
public:
    static constexpr int kParts = 7;
    // How long a frame of a part shows (ms).
    static constexpr int32_t kFrameMs = 60;

    static std::shared_ptr<KRoadWin> Create(TWindow* game) { return (new KRoadWin(game))->GetSharedThis(); }
    std::shared_ptr<KRoadWin> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadWin"; }

    // Plays the first part from the game's time now, at (0, 0); once only.
    void Start();
    // Moves to the next part once the time since the start reaches the end
    // of this one; past the end of the last, done. Nothing before Start.
    void Update(int32_t gameTime) override;

    bool IsStarted() const { return m_bStarted; }
    bool IsDone() const { return m_bDone; }
    // 0 before the start, then 1 to 7.
    int GetPart() const { return m_part; }
    // The end of the current part, in ms from the start.
    int32_t GetPartEnd() const { return m_partEnd; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KRoadWin(TWindow* game);

private:
    // Shows part `part` (1 to 7) from its first frame; its end is its frame
    // count x 60 ms later.
    void PlayPart(int part);

    std::shared_ptr<TAnimatedSprite> m_sprite;
    std::array<std::shared_ptr<TAnimatedTexture>, kParts> m_planes;
    bool m_bStarted = false;
    bool m_bDone = false;
    int m_part = 0;
    int32_t m_lastUpdate = 0;
    int32_t m_accumulated = 0;
    int32_t m_partEnd = 0;
};

}  // namespace TolvaGames
