// KUnderseaGame: a sing-along under the sea. A singer stands on the rock in
// the middle of the screen with a crab beside it; the host's on-screen
// keyboard shows the hands for the next key. Before the first right key the
// player picks the singer with the screen's arrow buttons (the Lua functions
// "PressLeftArrow" and "PressRightArrow"); each singer sings its own melody
// of the song file. Every right key plays the next note of the melody,
// scores a point, shows the singer's right frame and makes the crab dance;
// a wrong key shows the wrong frame. Once the melody has been played the
// next right key plays its ending and the game is won, and finished 5000 ms
// of game time later. A countdown of 75 seconds runs from the first right
// key; when it runs out the game is lost and finished at once.
//
// The song file: top-level "music" elements hold "melody" elements, numbered
// across all of them in document order; melody n fills slot n (four slots;
// later melodies are left out, logged). A melody's "complete" names its
// ending sound, its "notes" children give each note name a sound and its
// "sequence" lists the names to play, separated by single blanks. Sounds are
// games/undersea/sfx/<name>.ogg. A melody without a sequence sings the one
// read before it. A name without a note plays nothing; an empty slot
// completes on the first right key.
//
// The keyboard is the host's and is not owned: once gone, no hands are shown.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "games/framework/game.h"
#include "games/undersea/window_watch.h"

class BKeyboardBase;
class TSound;

namespace TolvaGames {

class KBillboard;
class KCrab;
class KGameTimer;
class KGraphic;
class KSinger;

class KUnderseaGame : public KGame {
public:
    // The melodies the game keeps, one a singer.
    static constexpr int kSlotCount = 4;
    // The countdown (s) and the ending (ms of game time).
    static constexpr int kCountdownSeconds = 75;
    static constexpr uint32_t kEndingMs = 5000;

    struct TMelodySlot {
        std::shared_ptr<TSound> complete;
        std::vector<TSharedString> sequence;
        std::map<TSharedString, std::shared_ptr<TSound>> notes;
    };

    // The scene for `text` (the host's session text); `speedGoal` is not
    // used; `keyboard` shows the hands (null: none). Binds the arrows' Lua
    // functions, stops the user's music and reads the shipped song.
    KUnderseaGame(const TSharedString& text, int32_t speedGoal, BKeyboardBase* keyboard);
    // The user's music plays again (while the application lives).
    ~KUnderseaGame() override;

    // The objects, then the countdown's label, in a 2D block of its own.
    void Draw() override;
    // The next note, or the song's completion once the melody was played.
    void OnCorrectKey(const TSharedString& typed) override;
    // The singer's wrong frame.
    void OnWrongKey(const TSharedString& typed) override;
    // The ending's clock or the countdown, then the objects. Nothing before
    // the first right key.
    void Update(int32_t gameTime) override;

    // The song is complete: won, and the slot's ending plays (again on every
    // further call).
    void SetWon();
    // Reads a song file into the four slots (emptied first); a missing file
    // leaves them empty.
    void LoadSong(const TSharedString& fileName);
    // The singers before the first right key: the next one (after the
    // starfish the tug) or the one before.
    void PressRightArrow();
    void PressLeftArrow();

    const TMelodySlot& GetSlot(int index) const { return m_slots[static_cast<size_t>(index)]; }
    int GetSingerIndex() const { return m_singerIndex; }
    int GetPosition() const { return m_position; }
    int GetScore() const { return m_score; }
    bool IsStarted() const { return m_bStarted; }
    uint32_t GetEndTimer() const { return m_endTimer; }
    const std::shared_ptr<KSinger>& GetSinger() const { return m_singer; }
    const std::shared_ptr<KCrab>& GetCrab() const { return m_crab; }
    const std::shared_ptr<KBillboard>& GetScoreLabel() const { return m_scoreLabel; }
    const std::shared_ptr<KGraphic>& GetScorePicture() const { return m_scorePicture; }
    const std::shared_ptr<KGraphic>& GetTimePicture() const { return m_timePicture; }
    const std::shared_ptr<KGameTimer>& GetCountdown() const { return m_countdown; }
    // The keyboard while it lives; null without one.
    BKeyboardBase* GetKeyboard() const;

    // The end flags: the host reads them on its timer and sets finished
    // itself when its session ends.
    bool m_bLost = false;
    bool m_bWon = false;
    bool m_bFinished = false;

private:
    void BindScriptFunctions();
    void ShowHands();
    void ChangeSinger(int index);

    TSharedString m_text;
    TWindowWatch m_keyboard;
    std::array<TMelodySlot, kSlotCount> m_slots;
    int m_singerIndex = 0;
    int m_position = 0;
    int m_score = 0;
    // The first right key has come; the time of the last update counts from
    // then (game time 0 is a time like any other).
    bool m_bStarted = false;
    int32_t m_lastUpdate = 0;
    uint32_t m_endTimer = 0;
    std::shared_ptr<KBillboard> m_scoreLabel;
    std::shared_ptr<KGraphic> m_scorePicture;
    std::shared_ptr<KGraphic> m_timePicture;
    std::shared_ptr<KGameTimer> m_countdown;
    std::shared_ptr<KSinger> m_singer;
    std::shared_ptr<KCrab> m_crab;
    TLifetime m_lifetime;  // for the functions bound for scripts
};

}  // namespace TolvaGames
