// KSpaceGame: the space-junk shooter. The ship sits in the middle of the
// upper screen; one piece of junk at a time flies in towards it from the top,
// left or right edge, and the ship turns to face it. Every second correct
// blank fires both guns at the current junk (when it is still flying) and a
// new junk sets off at once. Junk that reaches the ship (within 75 px of
// (512, 309) on both axes) explodes and costs a health segment; the fourth
// hit destroys the ship. The host reports the end of its session: the whole
// text typed (SetWon: the ship flies away, finished after 2000 ms) or not
// (SetDestroyed: the ship explodes, finished after 1000 ms). Wrong keys only
// refresh the words-per-minute figure.
//
// No first-key wait: the junk flies from the first update. Only the current
// junk moves; one shot at but not yet hit when a new one came stays still.
//
// Layers from the bottom: the planet, the junk (older over newer), the ship,
// the beam for 200 ms after a shot, the control panel, the ticker, the labels
// and the health segments. The screen's background is its script's.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game.h"

class CClsRmBase;
class TSound;

namespace TolvaGames {

class KBillboard;
class KGameText;
class KGraphic;
class KSpaceJunk;
class KSpaceShip;

class KSpaceGame : public KGame {
public:
    // The point the junk must come near to hit, and how near (px, strictly
    // less on both axes).
    static constexpr float kHitX = 512.0f;
    static constexpr float kHitY = 309.0f;
    static constexpr float kHitReach = 75.0f;
    // How long the beam shows after a shot (ms).
    static constexpr int32_t kBeamMs = 200;

    // One line of the beam.
    struct TBeamLine {
        TVec2 from;
        TVec2 to;
        TColor32 colour;
    };

    // `text` stands in when there is no session; the speed goal is not used.
    // The session (the host's) gets its text back with line feeds as blanks.
    KSpaceGame(const TSharedString& text, int32_t speedGoal, CClsRmBase* session);
    ~KSpaceGame() override;

    const char* GetClassName() const override { return "KSpaceGame"; }
    void Draw() override;
    // The words-per-minute figure, the ticker, and on every second blank a
    // shot (at a flying junk) and a new junk. Nothing once destroyed.
    void OnCorrectKey(const TSharedString& typed) override;
    // The words-per-minute figure only.
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // The ship flies away, unless it is destroyed already.
    void SetWon();
    // The ship explodes, whatever happened before.
    void SetDestroyed();
    // One hit: a segment goes dark; the fourth destroys the ship.
    void TakeHit();

    // The beam's lines as they would be drawn now: three from each gun whose
    // muzzle the ship's current frame names; none while the beam is off.
    std::vector<TBeamLine> BeamLines() const;

    const TSharedString& GetText() const { return m_text; }
    const std::shared_ptr<KSpaceShip>& GetShip() const { return m_ship; }
    const std::shared_ptr<KSpaceJunk>& GetCurrentJunk() const { return m_current; }
    const std::vector<std::shared_ptr<KSpaceJunk>>& GetJunk() const { return m_junk; }
    const std::shared_ptr<KGameText>& GetTicker() const { return m_ticker; }
    const std::shared_ptr<KBillboard>& GetWpmLabel() const { return m_wpmLabel; }
    const std::shared_ptr<KBillboard>& GetUnitLabel() const { return m_unitLabel; }
    const std::shared_ptr<KBillboard>& GetHealthLabel() const { return m_healthLabel; }
    // Green, yellow, red.
    const std::array<std::shared_ptr<KGraphic>, 3>& GetSegments() const { return m_segments; }
    const std::shared_ptr<KGraphic>& GetPanel() const { return m_panel; }
    const std::shared_ptr<KGraphic>& GetPlanet() const { return m_planet; }
    int32_t GetHits() const { return m_hits; }
    int32_t GetWordsSinceJunk() const { return m_words; }
    bool IsBeamOn() const { return m_beam; }
    TVec2 GetBeamTarget() const { return m_beamTarget; }
    bool IsDestroyed() const { return m_destroyed; }
    bool IsWon() const { return m_won; }

    // Finished: read by the host on its timer.
    bool m_bFinished = false;

private:
    // A new current junk, added and aimed at; the word count starts again.
    void MakeJunk();
    void ShowWpm();

    CClsRmBase* m_pSession;  // the host's
    TSharedString m_text;
    std::shared_ptr<TSound> m_explode;
    std::shared_ptr<TSound> m_shootExplode;
    std::shared_ptr<TSound> m_zoomAway;
    std::shared_ptr<KGameText> m_ticker;
    std::shared_ptr<KBillboard> m_wpmLabel;
    std::shared_ptr<KBillboard> m_unitLabel;
    std::shared_ptr<KBillboard> m_healthLabel;
    std::shared_ptr<KGraphic> m_planet;
    std::shared_ptr<KGraphic> m_panel;
    std::array<std::shared_ptr<KGraphic>, 3> m_segments;
    std::shared_ptr<KSpaceShip> m_ship;
    std::shared_ptr<KSpaceJunk> m_current;
    std::vector<std::shared_ptr<KSpaceJunk>> m_junk;
    int32_t m_pace = 5;
    bool m_destroyed = false;
    bool m_won = false;
    int32_t m_endClock = 0;
    int32_t m_words = 0;
    bool m_beam = false;
    int32_t m_beamClock = 0;
    TVec2 m_beamTarget;
    int32_t m_lastUpdate = 0;
    int32_t m_hits = 0;
};

}  // namespace TolvaGames
