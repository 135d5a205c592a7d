// KBubbleGame: the bubble dance. Bubbles, each carrying the next letter of
// the text (blanks left out), rise from below the screen at random places;
// while one is in the band around the dancer's platform (strictly between
// y 60 and 265) the platform is lit and that bubble's letter pops it: the
// dancer dances and a pop sounds. Any other letter, or a letter while no
// bubble is in the band, is a miss. When several bubbles are in the band the
// one released last is the current one.
//
// Pace: from the speed goal v (words a minute; below 10 counts as 10, above
// 75 as 75) the speed factor a = v / 15, the rise time b = 730 / (60 a) s,
// the bubble speed 2920 / b^2 px/s and the release interval (b x 1000
// truncated) / 3 ms, each step a float. The first bubble is released at
// construction; the next after 2.5 intervals, then one every interval. At
// the first two thresholds (10 and 20 bubbles; 15 and 30 above 40 wpm; 20
// and 40 above 75) the factor grows by an eighth and the next bubble again
// waits 2.5 (new) intervals. The game finishes as the third threshold's
// bubble is released or at the 26th miss; letters are ignored from then on,
// and the host decides the outcome from the pop count. Past the text's end a
// bubble carries no letter and cannot be popped.
//
// The game runs from its construction, which may come at game time 0: a
// started flag, not the last update time, marks it running.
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

class KBubble;
class KBubbleAmbience;
class KBubblePlatform;
class KDancer;

// The pace of a speed goal, as the game works it out.
struct TBubblePace {
    float factor = 0.0f;    // a
    float riseTime = 0.0f;  // b, seconds
    float speed = 0.0f;     // px/s
    int32_t interval = 0;   // ms
};

class KBubbleGame : public KGame {
public:
    // The band around the platform (y grows downwards).
    static constexpr float kBandBottom = 265.0f;
    static constexpr float kBandTop = 60.0f;
    // More misses than this finish the game.
    static constexpr int32_t kMissLimit = 25;
    static constexpr int32_t kLowestGoal = 10;
    static constexpr int32_t kHighestGoal = 75;

    // The text to type (the host passes it in lower case) and the lesson's
    // speed goal. Builds the stage and releases the first bubble.
    KBubbleGame(const TSharedString& text, int32_t speedGoal);
    ~KBubbleGame() override;

    const char* GetClassName() const override { return "KBubbleGame"; }
    // The stage, then every bubble, popped or not, over it.
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    // A miss, as a wrong letter.
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;
    // One typed character: a pop or a miss.
    virtual void OnLetter(const TSharedString& letter);

    // Appends the next bubble, speeds up at the first two thresholds and
    // finishes at the third.
    void ReleaseBubble();

    // The pace of a speed factor.
    static TBubblePace PaceOf(float factor);

    bool IsFinished() const { return m_bFinished; }
    bool IsActive() const { return m_bActive; }
    int32_t GetPopCount() const { return m_nPops; }
    int32_t GetMissCount() const { return m_nMisses; }
    const TSharedString& GetText() const { return m_text; }
    int32_t GetTextPosition() const { return m_nTextPos; }
    const TBubblePace& GetPace() const { return m_pace; }
    const std::array<int32_t, 3>& GetThresholds() const { return m_thresholds; }
    int32_t GetReleaseTime() const { return m_nReleaseTime; }
    int32_t GetLevelTime() const { return m_nLevelTime; }
    const std::vector<std::shared_ptr<KBubble>>& GetBubbles() const { return m_bubbles; }
    const std::shared_ptr<KBubble>& GetCurrentBubble() const { return m_current; }
    const std::shared_ptr<KDancer>& GetDancer() const { return m_dancer; }
    const std::shared_ptr<KBubblePlatform>& GetPlatform() const { return m_platform; }
    const std::array<std::shared_ptr<KBubbleAmbience>, 5>& GetEffects() const { return m_effects; }

private:
    void Miss();

    std::array<std::shared_ptr<TSound>, 3> m_missSounds;
    std::array<std::shared_ptr<TSound>, 2> m_popSounds;
    std::array<std::shared_ptr<KBubbleAmbience>, 5> m_effects;
    std::shared_ptr<KBubblePlatform> m_platform;
    std::shared_ptr<KDancer> m_dancer;
    std::vector<std::shared_ptr<KBubble>> m_bubbles;
    std::shared_ptr<KBubble> m_current;
    bool m_bActive = false;
    TSharedString m_text;
    int32_t m_nTextPos = 0;
    TBubblePace m_pace;
    int32_t m_nReleaseTime = 0;
    int32_t m_nLevelTime = 0;
    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;
    std::array<int32_t, 3> m_thresholds{};
    int32_t m_nPops = 0;
    int32_t m_nMisses = 0;
    bool m_bFinished = false;
};

}  // namespace TolvaGames
