// The pirate race: the player's ship moves a fixed step along the 720 px
// course with every correct letter, the rival sails at a constant speed made
// from the lesson's speed goal, and the treasure ship sails beside whichever
// of the two leads. A countdown runs for the time the rival needs for the
// whole course; when it runs out the race is lost. The host decides a win
// from its session (SetWon) and may call SetLost; it reads the lost flag on
// its timer.
//
// Nothing moves before the first correct letter: the race waits on its
// started flag, set by that letter (which may come at game time 0). The game
// keeps updating after an end: the rival sails on past the course and the
// sea sounds play until a dialog covers the layer.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game.h"

class CClsRmBase;
class CLessonRecord;
class TSound;

namespace TolvaGames {

class KBillboard;
class KGameText;
class KGameTimer;
class KGraphic;
class KPirateShip;
class KTreasureShip;
class KVikingShip;
class KWave;

class KPirateGame : public KGame {
public:
    // The course's length (px).
    static constexpr float kCourse = 720.0f;

    // The race's figures for a text of `textLength` characters and a speed
    // goal in a typing mode (1: ten-key, whose goal counts keystrokes).
    struct TRace {
        int32_t quarterGoal = 0;  // q: the goal in words, a quarter of it; at least 1
        double seconds = 0.0;     // T: the rival's time for the course
        int32_t countdown = 0;    // the countdown's whole seconds, T truncated
        float rivalSpeed = 0.0f;  // px per second
        float playerStep = 0.0f;  // px per correct letter
    };
    static TRace RaceFor(int32_t textLength, int32_t speedGoal, int32_t mode);

    // The session and the lesson record stay the host's. The session's text
    // is written back with its line feeds made blanks.
    KPirateGame(CClsRmBase* session, const CLessonRecord* lesson);
    ~KPirateGame() override;

    const char* GetClassName() const override { return "KPirateGame"; }
    // Foreground and countdown over the scene, in a 2D block of its own.
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // The first call of each plays its sound and pauses the music loop;
    // every call sets the flag.
    void SetLost();
    void SetWon();
    bool IsLost() const { return m_bLost; }
    bool IsWon() const { return m_bWon; }
    bool IsStarted() const { return m_bStarted; }
    bool PlayerLeads() const { return m_bPlayerLeads; }

    const TRace& GetRace() const { return m_race; }
    const TSharedString& GetText() const { return m_text; }
    int32_t GetAmbientCountdown() const { return m_nAmbientCountdown; }
    const std::shared_ptr<KPirateShip>& GetPlayer() const { return m_player; }
    const std::shared_ptr<KTreasureShip>& GetTreasure() const { return m_treasure; }
    const std::shared_ptr<KVikingShip>& GetRival() const { return m_rival; }
    const std::shared_ptr<KGameTimer>& GetCountdown() const { return m_countdown; }
    const std::shared_ptr<KBillboard>& GetWpmLabel() const { return m_wpmLabel; }
    const std::shared_ptr<KGameText>& GetTicker() const { return m_ticker; }
    const std::shared_ptr<KGraphic>& GetForeground() const { return m_foreground; }

private:
    static void Play(const std::shared_ptr<TSound>& sound);

    std::shared_ptr<KGraphic> m_foreground;
    std::shared_ptr<KPirateShip> m_player;
    std::shared_ptr<KTreasureShip> m_treasure;
    std::shared_ptr<KVikingShip> m_rival;
    std::shared_ptr<KWave> m_nearWave;
    std::shared_ptr<KWave> m_farWave;
    std::shared_ptr<KGameText> m_ticker;
    std::shared_ptr<KBillboard> m_wpmLabel;
    std::shared_ptr<TSound> m_leadLost;
    std::shared_ptr<TSound> m_raceStart;
    std::shared_ptr<TSound> m_gameLost;
    std::shared_ptr<TSound> m_gameWon;
    std::shared_ptr<TSound> m_wrongKey;
    std::shared_ptr<TSound> m_correctKey;
    std::shared_ptr<TSound> m_music;
    std::array<std::shared_ptr<TSound>, 3> m_ambient;
    std::array<std::shared_ptr<TSound>, 3> m_leadTaken;
    std::shared_ptr<KGameTimer> m_countdown;
    TRace m_race;
    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;
    int32_t m_nAmbientCountdown = 0;
    TSharedString m_text;
    CClsRmBase* m_pSession;  // the host's
    bool m_bPlayerLeads = false;
    bool m_bLost = false;
    bool m_bWon = false;
};

}  // namespace TolvaGames
