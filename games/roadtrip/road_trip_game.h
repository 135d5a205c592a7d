// KRoadTripGame: the road trip. The car drives over the road map by the
// letters of the nodes next to it; five items lie on the map, and driving
// onto all five wins; two smog monsters roam the roads, a step every two
// seconds, and one touching the car loses; so does the countdown, shorter for
// a higher speed goal. A typing cloud waits on a node: driving onto it stops
// the car until the cloud's text is typed; then a second cloud with the
// second text waits elsewhere, and once that one is typed it is gone.
//
// The game judges every letter itself (OnLetter, from its host). Nothing
// moves before the first letter, which starts the countdown (a started flag:
// that letter may come at game time 0). The host ends the game on the won
// or lost flag; the game never stops itself and never clears them.
//
// A map that the check refuses (or no map) gives a game with nothing on the
// map and the lost flag set, whose lose text is the plain fail text, so the
// host ends it on its first look.
//
// The music loop plays in place of the user's music, which comes back when
// the game goes.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game.h"
#include "games/roadtrip/road_map.h"

class TSound;

namespace TolvaGames {

class KGameText;
class KGameTimer;
class KGraphic;
class KRoadCar;
class KSmogMonster;
class KTypingCloud;

class KRoadTripGame : public KGame {
public:
    static constexpr const char* kMapFile = "games/roadtrip/roadnodes.xml";
    // Car and monsters (px/s), and the car's drive-off after a monster.
    static constexpr float kDriveSpeed = 150.0f;
    static constexpr float kDriveOffSpeed = 200.0f;
    // A monster steps every 2000 ms of game time.
    static constexpr int32_t kMonsterStepMs = 2000;

    // The first cloud's text and the lesson's speed goal (words a minute),
    // which sets the countdown.
    KRoadTripGame(const TSharedString& cloudText, int32_t speedGoal);
    ~KRoadTripGame() override;

    const char* GetClassName() const override { return "KRoadTripGame"; }
    void Draw() override;
    // The first correct key notes the game time; the host calls neither.
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // One typed character as a one-character text.
    virtual void OnLetter(const TSharedString& letter);
    // The text to show for a lost game: the countdown's, the monster's, or
    // on a refused map the plain fail text.
    TSharedString GetLoseTextKey() const;

    // The countdown's seconds for a speed goal (may be 0 or below).
    static int CountdownSeconds(int32_t speedGoal);

    bool IsWon() const { return m_bWon; }
    bool IsLost() const { return m_bLost; }
    bool IsStarted() const { return m_bStarted; }
    bool IsMapRefused() const { return m_bMapRefused; }
    int GetCarNode() const { return m_carNode; }
    int GetStartNode() const { return m_startNode; }
    const TRoadNodeList& GetNodes() const { return m_nodes; }
    const TRoadItems& GetItems() const { return m_items; }
    const TRoadItemNodes& GetItemNodes() const { return m_itemNodes; }
    const std::array<TSharedString, 4>& GetChoices() const { return m_choices; }
    const std::shared_ptr<KRoadCar>& GetCar() const { return m_car; }
    const std::shared_ptr<KSmogMonster>& GetMonster(int i) const { return i == 0 ? m_monster1 : m_monster2; }
    const std::shared_ptr<KTypingCloud>& GetCloud() const { return m_cloud; }
    const std::shared_ptr<KGraphic>& GetCloudPicture() const { return m_cloudPicture; }
    const std::shared_ptr<KGameText>& GetTicker() const { return m_ticker; }
    const std::shared_ptr<KGameTimer>& GetCountdown() const { return m_countdown; }
    const TSharedString& GetCloudText() const { return m_cloudText; }
    int GetCloudPosition() const { return m_cloudPosition; }
    int32_t GetMonsterTime() const { return m_monsterTime; }

    // Read by the host; set by the game, never cleared.
    bool m_bWon = false;
    bool m_bLost = false;

private:
    // The map read and checked; false, logged, when the game cannot run on it.
    bool LoadMap();
    void NewTicker();
    void UpdateChoices();
    void CheckItems();
    void CheckCloud();
    void MoveSmogMonsters();
    void CheckSmog();
    // The letter while the cloud waits for its text.
    void TypeCloud(const TSharedString& letter);
    TVec2 NodePosition(int index) const;
    bool TimeIsUp() const;

    TRoadNodeList m_nodes;
    std::shared_ptr<KRoadCar> m_car;
    int m_carNode = 0;
    int m_startNode = 0;
    TRoadItems m_items;
    TRoadItemNodes m_itemNodes{};
    std::shared_ptr<KSmogMonster> m_monster1;
    std::shared_ptr<KSmogMonster> m_monster2;
    std::shared_ptr<KTypingCloud> m_cloud;
    std::shared_ptr<KGraphic> m_cloudPicture;
    TSharedString m_cloudText;
    std::shared_ptr<KGameText> m_ticker;
    int m_cloudPosition = 0;
    std::array<TSharedString, 4> m_choices;
    std::shared_ptr<KGameTimer> m_countdown;
    bool m_bStarted = false;
    bool m_bCountdownRunning = false;
    int32_t m_lastUpdate = 0;
    int32_t m_monsterTime = 0;
    std::shared_ptr<TSound> m_foundSound;
    std::shared_ptr<TSound> m_smogSound;
    std::shared_ptr<TSound> m_wrongSound;
    std::shared_ptr<TSound> m_music;
    bool m_bMapRefused = false;
};

}  // namespace TolvaGames
