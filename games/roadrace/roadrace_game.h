// KRoadRaceGame: the road race. A dashboard with two dials stands over the
// road; the car ahead moves down and grows with every correct key and back
// up with every wrong one, which also throws a bug splat at the windscreen.
// A road sign comes every 7 s of racing. There is no countdown: the host
// decides the end from its session and calls ShowGoodJob when the whole text
// was typed (a fly-over in seven parts, then the good-job label); the
// finished flag rises on the first update whose time since the win is
// already above 10 s. A race ended short is the host's alone.
//
// The race waits on its started flag, set by the first correct key (which may
// come at game time 0); wrong keys before it throw splats and move the dials
// only. ShowGoodJob starts the race when no correct key did, so that a text
// completed by wrong keys alone still plays its fly-over and finishes.
//
// The race's music plays once from its construction, in place of the user's
// music, which comes back at its destruction.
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

class KBillboard;
class KCarDriver;
class KGameText;
class KGraphic;
class KRoadAnim;
class KRoadCarDial;
class KRoadSign;
class KRoadSplat;
class KRoadWin;

class KRoadRaceGame : public KGame {
public:
    // The time between signs and from the win to the finish (ms).
    static constexpr int32_t kSignMs = 7000;
    static constexpr uint32_t kEndMs = 10000;
    // The face the good-job label and every later billboard use.
    static constexpr const char* kGoodJobFont = "myriad_pro.mvec";

    // The session's text with its line feeds made blanks is written back to
    // the session and typed on the ticker. The session stays the host's; the
    // speed goal is not used.
    KRoadRaceGame(const TSharedString& text, int32_t speedGoal, CClsRmBase* session);
    ~KRoadRaceGame() override;

    const char* GetClassName() const override { return "KRoadRaceGame"; }
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // The host's win: the fly-over starts and the game font becomes the
    // good-job face for good. Keys change nothing from then on.
    void ShowGoodJob();

    bool IsStarted() const { return m_bStarted; }
    bool IsWon() const { return m_bWon; }
    bool IsFinished() const { return m_bFinished; }
    uint32_t GetEndTime() const { return m_nEndTimer; }
    // Whether the last Draw drew the good-job label.
    bool IsGoodJobDrawn() const { return m_bGoodJobDrawn; }

    const TSharedString& GetText() const { return m_text; }
    const std::shared_ptr<KGameText>& GetTicker() const { return m_ticker; }
    const std::shared_ptr<KRoadCarDial>& GetAccuracyDial() const { return m_accuracyDial; }
    const std::shared_ptr<KRoadCarDial>& GetSpeedDial() const { return m_speedDial; }
    const std::shared_ptr<KGraphic>& GetDashboard() const { return m_dashboard; }
    const std::shared_ptr<KCarDriver>& GetCar() const { return m_car; }
    const std::shared_ptr<KRoadAnim>& GetRoad() const { return m_road; }
    const std::shared_ptr<KRoadSign>& GetSign() const { return m_sign; }
    const std::shared_ptr<KRoadWin>& GetFlyOver() const { return m_flyOver; }
    const std::shared_ptr<KBillboard>& GetGoodJob() const { return m_goodJob; }
    const std::vector<std::shared_ptr<KRoadSplat>>& GetSplats() const { return m_splats; }

private:
    // The race starts once, from the game time now.
    void StartRace();
    void SetDials();

    CClsRmBase* m_pSession;  // the host's
    TSharedString m_text;
    std::shared_ptr<TSound> m_splatSound;
    std::shared_ptr<TSound> m_engineSound;
    std::shared_ptr<TSound> m_music;
    std::shared_ptr<KBillboard> m_goodJob;
    std::shared_ptr<KRoadWin> m_flyOver;
    std::shared_ptr<KGraphic> m_dashboard;
    std::shared_ptr<KGameText> m_ticker;
    std::vector<std::shared_ptr<KRoadSplat>> m_splats;
    std::shared_ptr<KCarDriver> m_car;
    std::shared_ptr<KRoadSign> m_sign;
    std::shared_ptr<KRoadCarDial> m_accuracyDial;
    std::shared_ptr<KRoadCarDial> m_speedDial;
    std::shared_ptr<KRoadAnim> m_road;
    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;
    uint32_t m_nEndTimer = 0;
    int32_t m_nSignTimer = 0;
    bool m_bWon = false;
    bool m_bFinished = false;
    bool m_bGoodJobDrawn = false;
};

}  // namespace TolvaGames
