// KRockSlideGame: the climb up a cliff under falling rocks. The text is cut
// into words (padded to 50 by random repeats, shortest first); each word is
// dealt as a row of rocks at the top, one a letter (at most ten), each
// carrying its letter. The player's first letter drops them; typing the
// word's letters in order hides their rocks and earns points (the whole
// seconds left before the word is given up, plus a rate that grows with
// every word dealt); a finished word lifts the climber a step and drops the
// next word's rocks at once. Rocks not typed in time land at the foot of the
// cliff and pile up in their column; a column of ten loses and the climber
// falls. Twenty finished words win and the climber reaches the top. A word
// not finished within its fall time is given up (it does not count) and the
// next is dealt. The game judges every letter itself (OnLetter); its host
// reads the won, lost and finished flags (finished: more than 2 s of updates
// after the won or lost flag) and ends it.
//
// The speeds follow from the lesson's speed goal v in words a minute: the
// rocks of a word fall 730 px in 730 / (3 v) s from rest, and the rate is
// v / 30 points a letter. A goal below 10 (none stored, or a lesson file's
// nonsense) counts as 10: anything lower leaves rocks that take minutes or
// never fall.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "games/framework/game.h"

class TSound;

namespace TolvaGames {

class KBillboard;
class KClimber;
class KGoat;
class KGraphic;
class KRock;

class KRockSlideGame : public KGame {
public:
    static constexpr int kColumns = 10;
    // Rocks a column holds before the game is lost; letters a word shows.
    static constexpr int kColumnRocks = 10;
    static constexpr int kWordLetters = 10;
    static constexpr int kWordsToWin = 20;
    static constexpr int kListLength = 50;
    // Where the first rock of a column lands, and how much higher each next.
    static constexpr float kGround = 730.0f;
    static constexpr float kRockHeight = 60.0f;
    // The time the game goes on after it is won or lost (ms).
    static constexpr int32_t kEndWaitMs = 2000;
    // The lowest speed goal the game plays at.
    static constexpr int32_t kLowestGoal = 10;

    KRockSlideGame(const TSharedString& text, int32_t speedGoal);
    ~KRockSlideGame() override;

    const char* GetClassName() const override { return "KRockSlideGame"; }

    // The Spanish score picture, the objects, the visible falling rocks, then
    // every column's stack bottom up.
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;
    // One typed character as a one-character text; ignored once won or lost.
    // The first drops the rocks of the word dealt.
    virtual void OnLetter(const TSharedString& letter);

    // Deals the word at the word index (from the list's start once past its
    // end) as rocks at the top; the rate and acceleration grow by 5 % first.
    void DealWord();
    // Gives every rock of the word its fall: from rest, a spin of its own.
    void DropRocks();

    bool IsWon() const { return m_bWon; }
    bool IsLost() const { return m_bLost; }
    bool IsFinished() const { return m_bFinished; }
    bool IsStarted() const { return m_bStarted; }

    const std::vector<TSharedString>& GetWords() const { return m_words; }
    int GetWordIndex() const { return m_wordIndex; }
    int GetLetterPosition() const { return m_letterPosition; }
    int GetFinishedWords() const { return m_finishedWords; }
    float GetScore() const { return m_score; }
    float GetBonusRate() const { return m_bonusRate; }
    float GetFallAcceleration() const { return m_fallAcceleration; }
    int32_t GetFallTime() const { return m_fallTime; }
    int32_t GetDropTime() const { return m_dropTime; }
    int32_t GetEndWait() const { return m_endWait; }
    const std::vector<std::shared_ptr<KRock>>& GetFallingRocks() const { return m_falling; }
    const std::vector<std::shared_ptr<KRock>>& GetStack(int column) const { return m_stacks[column]; }
    float GetLandingHeight(int column) const { return m_landing[column]; }
    const std::shared_ptr<KBillboard>& GetScoreLabel() const { return m_scoreLabel; }
    const std::shared_ptr<KClimber>& GetClimber() const { return m_climber; }
    const std::shared_ptr<KGoat>& GetGoat() const { return m_goat; }
    bool IsSpanish() const { return m_bSpanish; }

private:
    void ShowScore();
    void Land(KRock& rock, const std::shared_ptr<KRock>& held);

    std::shared_ptr<TSound> m_correct;
    std::shared_ptr<TSound> m_error;
    std::shared_ptr<TSound> m_lose;
    std::shared_ptr<TSound> m_win;
    std::shared_ptr<TSound> m_rockLands;

    std::shared_ptr<KGraphic> m_foreground;
    std::shared_ptr<KGraphic> m_scoreSpanish;
    std::shared_ptr<KBillboard> m_scoreLabel;
    std::shared_ptr<KGoat> m_goat;
    std::shared_ptr<KClimber> m_climber;
    bool m_bSpanish = false;

    std::array<std::vector<std::shared_ptr<KRock>>, kColumns> m_stacks;
    std::array<float, kColumns> m_landing{};
    std::vector<std::shared_ptr<KRock>> m_falling;

    std::vector<TSharedString> m_words;
    int m_wordIndex = 0;
    int m_letterPosition = 0;
    int m_finishedWords = 0;

    float m_score = 0.0f;
    float m_bonusRate = 0.0f;
    float m_fallAcceleration = 0.0f;
    int32_t m_fallTime = 0;
    int32_t m_dropTime = 0;
    // The game time of the last update; the started flag says whether the
    // first letter came (game time 0 is a time like any other).
    int32_t m_lastUpdate = 0;
    bool m_bStarted = false;
    int32_t m_endWait = 0;
    bool m_bFinished = false;
    bool m_bWon = false;
    bool m_bLost = false;
};

}  // namespace TolvaGames
