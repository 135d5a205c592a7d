// The pieces of the jet-ski race, on the race pieces' bases and the frame
// strip with the jet-ski race's numbers and pictures (games/wave/):
//   KJetSkier     the rider ahead: start (520, 290), grows down to y 340;
//   KObstacle     a rock from (520, 290), growing down to y 340, drifting
//                 left by y / 100 a tick;
//   KSplash       a splat of water on the screen;
//   KWaveDialAcc  a dial of 82 x 82 (the accuracy and the speed dials);
//   KFinishLine   the finish line of a win, 11 pictures, stays on the last;
//   KSinkingSki   the sinking jet ski of a loss, 7 pictures, stays;
//   KSplashAnim   the spray of the player's jet ski, 3 pictures, loops.
//
// Main thread only.
#pragma once

#include <memory>

#include "framework/shared_string.h"
#include "games/framework/frame_strip.h"
#include "games/ridewave/race_pieces.h"

namespace TolvaGames {

class KJetSkier : public KRaceRider {
public:
    static const TRiderSpec kSpec;

    static std::shared_ptr<KJetSkier> Create(TWindow* game) { return (new KJetSkier(game))->GetSharedThis(); }
    std::shared_ptr<KJetSkier> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KJetSkier"; }

protected:
    explicit KJetSkier(TWindow* game) : KRaceRider(game, kSpec) { }
};

class KObstacle : public KRaceObstacle {
public:
    static const TObstacleSpec kSpec;

    static std::shared_ptr<KObstacle> Create(TWindow* game) { return (new KObstacle(game))->GetSharedThis(); }
    std::shared_ptr<KObstacle> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KObstacle"; }

protected:
    explicit KObstacle(TWindow* game) : KRaceObstacle(game, "games/wave/rockbstacle", kSpec) { }
};

class KSplash : public KRaceSplat {
public:
    static std::shared_ptr<KSplash> Create(TWindow* game) { return (new KSplash(game))->GetSharedThis(); }
    std::shared_ptr<KSplash> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSplash"; }

protected:
    explicit KSplash(TWindow* game) : KRaceSplat(game, "games/wave/splat") { }
};

class KWaveDialAcc : public KRaceDial {
public:
    // The middle of the 82 x 82 face.
    static constexpr float kHub = 41.0f;

    static std::shared_ptr<KWaveDialAcc> Create(TWindow* game, const TSharedString& face)
    {
        return (new KWaveDialAcc(game, face))->GetSharedThis();
    }
    std::shared_ptr<KWaveDialAcc> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KWaveDialAcc"; }

protected:
    KWaveDialAcc(TWindow* game, const TSharedString& face) : KRaceDial(game, face, "games/wave/needle", kHub) { }
};

class KFinishLine : public KFrameStrip {
public:
    static std::shared_ptr<KFinishLine> Create(TWindow* game) { return (new KFinishLine(game))->GetSharedThis(); }
    std::shared_ptr<KFinishLine> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KFinishLine"; }

protected:
    explicit KFinishLine(TWindow* game) : KFrameStrip(game, Numbered("games/wave/finish_line_", 11, true), false) { }
};

class KSinkingSki : public KFrameStrip {
public:
    static std::shared_ptr<KSinkingSki> Create(TWindow* game) { return (new KSinkingSki(game))->GetSharedThis(); }
    std::shared_ptr<KSinkingSki> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSinkingSki"; }

protected:
    explicit KSinkingSki(TWindow* game) : KFrameStrip(game, Numbered("games/wave/sinking_jetski_", 7, true), false) { }
};

class KSplashAnim : public KFrameStrip {
public:
    static std::shared_ptr<KSplashAnim> Create(TWindow* game) { return (new KSplashAnim(game))->GetSharedThis(); }
    std::shared_ptr<KSplashAnim> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSplashAnim"; }

protected:
    explicit KSplashAnim(TWindow* game) : KFrameStrip(game, Numbered("games/wave/splash", 3, true), true) { }
};

}  // namespace TolvaGames
