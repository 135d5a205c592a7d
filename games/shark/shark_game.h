// The shark race: an undersea race against a shark that closes in on the
// submarine's radar. From the first key (correct or wrong) a 150-second
// countdown runs; at every radar tick (the first update after more than
// 100 ms have gathered; the rest is dropped) the shark comes a little nearer,
// and every correct key pushes it back as far. Correct keys now and then set
// a creature swimming past the window; wrong keys leave splats on the glass.
// The countdown running out loses the race (the shark attack plays); the
// host decides a win from its typing session (the treasure plays). The game
// raises its finished flag on the first update more than 5000 ms after the
// update that first saw the end.
//
// The radar (KSharkdar) shows the shark from the side, moving along a track
// by its distance, and from the front, scaled about the centre of its scope.
// A splat (KSplat) is a shrimp or a seahorse flattened on the glass at a
// place and angle drawn from the house rand().
//
// The game's music, the theme, plays once from its construction (the user's
// music stopped first) and gives the user's music back when the game goes.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "games/framework/game.h"
#include "games/framework/game_object.h"

class CClsRmBase;
class TSound;

namespace TolvaGames {

class KBillboard;
class KGameText;
class KGameTimer;
class KGraphic;
class KRay;
class KSchool;
class KSeahorse;
class KShark;
class KSharkEat;
class KSharkTreasure;
class KWaterAnim;
class KWhale;

// The radar band: the radar picture, the shark's side view on the sonar's
// track and its front view in the scope.
class KSharkdar : public KObject {
public:
    static std::shared_ptr<KSharkdar> Create(KGame* game) { return (new KSharkdar(game))->GetSharedThis(); }
    std::shared_ptr<KSharkdar> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSharkdar"; }

    // A correct key pushes the shark back: 0.075 px along the track, its
    // front view scaled by 0.9995.
    void OnCorrect(const TSharedString& typed) override;
    // A radar tick brings it nearer: 0.075 px, its front view scaled by
    // 1.0005.
    void OnError(const TSharedString& typed) override;

    float GetDistance() const { return m_distance; }
    float GetLastScale() const { return m_lastScale; }
    const std::shared_ptr<KGraphic>& GetSideView() const { return m_side; }
    const std::shared_ptr<KGraphic>& GetFrontView() const { return m_front; }

protected:
    explicit KSharkdar(KGame* game);

private:
    void Move(float step, float scale);

    std::shared_ptr<KGraphic> m_radar;
    std::shared_ptr<KGraphic> m_side;
    std::shared_ptr<KGraphic> m_front;
    float m_distance = 182.5f;
    float m_lastScale = 0.25f;
};

// A splat on the glass, placed when made.
class KSplat : public KObject {
public:
    static std::shared_ptr<KSplat> Create(KGame* game) { return (new KSplat(game))->GetSharedThis(); }
    std::shared_ptr<KSplat> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSplat"; }

    // The picture's name without the folder, and the angle (radians).
    const char* GetPictureName() const { return m_pictureName; }
    float GetAngle() const { return m_angle; }

protected:
    explicit KSplat(KGame* game);

private:
    const char* m_pictureName;
    float m_angle;
};

class KSharkGame : public KGame {
public:
    // The host's session (not owned; the host keeps it while keys come):
    // its text, with every line feed made a blank, is the ticker's.
    explicit KSharkGame(CClsRmBase* session);
    ~KSharkGame() override;

    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // The ends, called by the host (won) or by the countdown (lost): the
    // theme stops, the end's own sound plays, the flag is set and the end's
    // animation shows. Neither guards against a second call.
    void SetWon();
    void SetLost();

    bool IsLost() const { return m_bLost; }
    bool IsWon() const { return m_bWon; }
    bool IsFinished() const { return m_bFinished; }
    bool IsStarted() const { return m_bStarted; }

    // The scene, for tests and the host.
    const std::shared_ptr<KSharkdar>& GetRadar() const { return m_radar; }
    const std::shared_ptr<KGameTimer>& GetCountdown() const { return m_countdown; }
    const std::shared_ptr<KGameText>& GetTicker() const { return m_ticker; }
    const std::shared_ptr<KBillboard>& GetWpm() const { return m_wpm; }
    const std::vector<std::shared_ptr<KSplat>>& GetSplats() const { return m_splats; }
    const std::shared_ptr<KSharkEat>& GetLoseAnimation() const { return m_lose; }
    const std::shared_ptr<KSharkTreasure>& GetWinAnimation() const { return m_win; }
    const std::shared_ptr<KWaterAnim>& GetWater() const { return m_water; }
    const std::shared_ptr<KRay>& GetRay() const { return m_ray; }
    const std::shared_ptr<KWhale>& GetWhale() const { return m_whale; }
    const std::shared_ptr<KSchool>& GetSchool() const { return m_school; }
    const std::shared_ptr<KSeahorse>& GetSeahorse() const { return m_seahorse; }
    const std::shared_ptr<KShark>& GetShark() const { return m_shark; }

private:
    // The first key, correct or wrong, starts the race and its countdown.
    void StartOnFirstKey();
    // An end: the theme stops, the end's sound plays, its flag is set and its
    // animation shows.
    void End(const std::shared_ptr<TSound>& sound, bool& flag, KObject& animation);

    CClsRmBase* m_pSession;

    std::shared_ptr<TSound> m_splatSound;
    std::shared_ptr<TSound> m_loseSound;
    std::shared_ptr<TSound> m_swimBySound;
    std::shared_ptr<TSound> m_fishSound;
    std::shared_ptr<TSound> m_winSound;
    std::shared_ptr<TSound> m_theme;

    std::shared_ptr<KGameText> m_ticker;
    std::shared_ptr<KBillboard> m_wpm;
    std::shared_ptr<KBillboard> m_wpmLabel;
    std::shared_ptr<KGameTimer> m_countdown;
    std::shared_ptr<KGraphic> m_foreground;
    std::shared_ptr<KSharkdar> m_radar;
    std::shared_ptr<KSharkEat> m_lose;
    std::shared_ptr<KSeahorse> m_seahorse;
    std::shared_ptr<KSchool> m_school;
    std::shared_ptr<KRay> m_ray;
    std::shared_ptr<KShark> m_shark;
    std::shared_ptr<KWhale> m_whale;
    std::shared_ptr<KSharkTreasure> m_win;
    std::shared_ptr<KWaterAnim> m_water;
    std::vector<std::shared_ptr<KSplat>> m_splats;

    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;
    uint32_t m_nSinceEnd = 0;
    uint32_t m_nRadarClock = 0;
    bool m_bLost = false;
    bool m_bWon = false;
    bool m_bFinished = false;
};

}  // namespace TolvaGames
