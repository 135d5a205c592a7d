// KRideWaveGame: the jet-ski race. The player's jet ski sits at the lower
// middle of the sea with its spray; the rider ahead moves down and grows
// with every correct key and back up with every wrong one, which also throws
// a splat of water at the screen. A rock comes from the far point every 10 s
// of racing. Two dials show the accuracy and the speed, and a countdown of
// two minutes runs from the first key.
//
// The race waits on its started flag, set by the first key, correct or wrong
// (which may come at game time 0): before it nothing moves but the rider's
// own animation. The host ends the race with SetWon (the rider vanishes, the
// finish line plays) or SetLost (the warning flashes for a second, then the
// dials and the jet ski give way to the sinking jet ski); the countdown's end
// calls SetLost too. The finished flag rises on the first update whose end
// time is already above 5 s.
//
// The race's music loops from its construction to its destruction, in place
// of the user's music, which then comes back.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "games/framework/game.h"

class CClsRmBase;
class TSound;

namespace TolvaGames {

class KAnimationGraphic;
class KFinishLine;
class KGameText;
class KGameTimer;
class KGraphic;
class KJetSkier;
class KObstacle;
class KSinkingSki;
class KSplash;
class KSplashAnim;
class KWaveDialAcc;

class KRideWaveGame : public KGame {
public:
    // The countdown (s), the time between rocks and the end's phases (ms).
    static constexpr int kCountdownSeconds = 120;
    static constexpr int32_t kRockMs = 10000;
    static constexpr uint32_t kWarningMs = 1000;
    static constexpr uint32_t kEndMs = 5000;

    // The session's text with its line feeds made blanks is written back to
    // the session and typed on the ticker. The session stays the host's; the
    // speed goal is not used.
    KRideWaveGame(const TSharedString& text, int32_t speedGoal, CClsRmBase* session);
    ~KRideWaveGame() override;

    const char* GetClassName() const override { return "KRideWaveGame"; }
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // The host's ends: the whole text typed, or the session ended short.
    void SetWon();
    // Also the countdown's end. The warning plays from its start.
    void SetLost();

    bool IsStarted() const { return m_bStarted; }
    bool IsWon() const { return m_bWon; }
    bool IsLost() const { return m_bLost; }
    bool IsFinished() const { return m_bFinished; }
    bool IsSinkingShown() const { return m_bSinkingShown; }
    uint32_t GetEndTime() const { return m_nEndTimer; }

    // The two dials' values for the session's figures.
    static float AccuracyValue(double accuracy);
    static float SpeedValue(int32_t wpm);

    const TSharedString& GetText() const { return m_text; }
    const std::shared_ptr<KGameText>& GetTicker() const { return m_ticker; }
    const std::shared_ptr<KGameTimer>& GetCountdown() const { return m_countdown; }
    const std::shared_ptr<KWaveDialAcc>& GetAccuracyDial() const { return m_accuracyDial; }
    const std::shared_ptr<KWaveDialAcc>& GetSpeedDial() const { return m_speedDial; }
    const std::shared_ptr<KGraphic>& GetJetSki() const { return m_jetSki; }
    const std::shared_ptr<KSplashAnim>& GetSplash() const { return m_splash; }
    const std::shared_ptr<KJetSkier>& GetJetSkier() const { return m_jetSkier; }
    const std::shared_ptr<KObstacle>& GetRock() const { return m_rock; }
    const std::shared_ptr<KAnimationGraphic>& GetWarning() const { return m_warning; }
    const std::shared_ptr<KSinkingSki>& GetSinkingSki() const { return m_sinking; }
    const std::shared_ptr<KFinishLine>& GetFinishLine() const { return m_finishLine; }
    const std::vector<std::shared_ptr<KSplash>>& GetSplats() const { return m_splats; }

private:
    // The first key starts the race and the countdown.
    void StartOnFirstKey();
    void SetDials();

    CClsRmBase* m_pSession;  // the host's
    TSharedString m_text;
    std::shared_ptr<TSound> m_splatSound;
    std::shared_ptr<TSound> m_startSound;
    std::shared_ptr<TSound> m_music;
    std::shared_ptr<KGameText> m_ticker;
    std::shared_ptr<KGameTimer> m_countdown;
    std::shared_ptr<KWaveDialAcc> m_accuracyDial;
    std::shared_ptr<KWaveDialAcc> m_speedDial;
    std::shared_ptr<KGraphic> m_jetSki;
    std::shared_ptr<KSplashAnim> m_splash;
    std::shared_ptr<KJetSkier> m_jetSkier;
    std::shared_ptr<KObstacle> m_rock;
    std::shared_ptr<KAnimationGraphic> m_warning;
    std::shared_ptr<KSinkingSki> m_sinking;
    std::shared_ptr<KFinishLine> m_finishLine;
    std::vector<std::shared_ptr<KSplash>> m_splats;
    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;
    uint32_t m_nEndTimer = 0;
    int32_t m_nRockTimer = 0;
    bool m_bFinished = false;
    bool m_bWon = false;
    bool m_bLost = false;
    bool m_bSinkingShown = false;
};

}  // namespace TolvaGames
