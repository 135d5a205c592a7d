// KPenguinGame: the iceberg-hopping race. Every word of the text rides on a
// floe of its own; the floes drift in from the right at a fixed spacing,
// slide down a shallow slope to the left and break up past x 150. The
// penguin stands on the floe of the word being typed: each correct letter is
// coloured on it, and the first letter of the next word sends the penguin
// across to the next floe in 0.84 s. Carried past the place where the first
// floe broke up, the penguin falls into the water, the fall's nine parts play
// and the game is lost 5 s later. At the end of the text (PlayFinish, from the
// host) it jumps onto the shore, the two wins play and the game is finished
// 3 s after landing. The pace follows the speed goal.
//
// The host reads two flags: ready (keys are taken only while it is set: a
// next floe exists, or every word has its floe) and finished. The host skips
// the blanks and line breaks of the text, so words are split at every run of
// them.
//
// The game runs from the end of its construction, whatever the clock reads
// then. Until the penguin is revealed on the first floe (the leap of the
// intro), it and its jumps stay 4000 px below the screen. Once the jump onto
// the shore has begun the penguin cannot fall.
//
// Layers from the top: the fall (drawn by the game over everything), the
// words-per-minute figure and its unit, the dive, the leap, the wins, the
// penguin, the berg, the fin, the seal, the crowd, the floes (older over
// newer). The screen's background is its script's.
//
// Main thread only.
#pragma once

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
class KIceberg;
class KPenFail;
class KPenguin;
class KPenguinAnims;
class KPenguinCrowd;
class KSeal;

class KPenguinGame : public KGame {
public:
    // The jump's length and hop (s, px a second of its first half).
    static constexpr float kJumpTime = 0.84f;
    static constexpr float kHopRise = 200.0f;
    // The penguin's place above its floe, and where the jump takes off.
    static constexpr float kPenguinRise = 121.0f;
    static constexpr float kTakeOffRise = 125.0f;
    // How far below the screen the penguin waits for the intro's leap.
    static constexpr float kHidden = 4000.0f;
    // The leap lasts this long before the penguin shows (s).
    static constexpr float kLeapTime = 0.96f;
    // After a fall, the game is finished this late (s); after the landing on
    // the shore, the second win comes and then the end.
    static constexpr float kFallenTime = 5.0f;
    static constexpr float kSecondWinTime = 1.08f;
    static constexpr float kWonTime = 3.0f;

    // The pace of a speed goal (words a minute).
    struct TPace {
        int32_t n = 10;         // goal / 6, at least 10
        float interval = 0.0f;  // between floes (s)
        TVec2 velocity;         // of every floe (px/s)
        TVec2 spawn;            // where floes are made
        float diveTime = 0.0f;  // when the leap starts (s)
    };
    static TPace PaceOf(int32_t speedGoal);

    // The words of a text: the runs between blanks and line feeds. A text of
    // nothing else gives one empty word.
    static std::vector<TSharedString> SplitWords(const TSharedString& text);

    // `speedGoal` as the host passes it (quartered in ten-key); the session
    // is the host's (its words a minute show on every correct key); the
    // ten-key flag picks the unit label.
    KPenguinGame(const TSharedString& text, int32_t speedGoal, CClsRmBase* session, bool tenKey);
    ~KPenguinGame() override;

    const char* GetClassName() const override { return "KPenguinGame"; }
    void Draw() override;
    // Colours a letter on the current floe; the first letter of the next
    // word jumps to it; past the last word, PlayFinish.
    void OnCorrectKey(const TSharedString& typed) override;
    // The penguin's eye sound; nothing moves.
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // The jump onto the shore, from the floe the penguin stands on or is
    // jumping to.
    void PlayFinish();

    const TPace& GetPace() const { return m_pace; }
    const std::vector<TSharedString>& GetWords() const { return m_words; }
    const std::vector<std::shared_ptr<KIceberg>>& GetIcebergs() const { return m_icebergs; }
    const std::shared_ptr<KPenguin>& GetPenguin() const { return m_penguin; }
    const std::shared_ptr<KPenFail>& GetFail() const { return m_fail; }
    const std::shared_ptr<KSeal>& GetSeal() const { return m_seal; }
    const std::shared_ptr<KPenguinCrowd>& GetCrowd() const { return m_crowd; }
    const std::shared_ptr<KBillboard>& GetWpmLabel() const { return m_wpmLabel; }
    const std::shared_ptr<KBillboard>& GetUnitLabel() const { return m_unitLabel; }
    const std::shared_ptr<KPenguinAnims>& GetDive() const { return m_dive; }
    const std::shared_ptr<KPenguinAnims>& GetStart() const { return m_start; }
    const std::shared_ptr<KPenguinAnims>& GetFirstWin() const { return m_win1; }
    const std::shared_ptr<KPenguinAnims>& GetSecondWin() const { return m_win2; }
    const std::shared_ptr<KPenguinAnims>& GetBerg() const { return m_berg; }
    const std::shared_ptr<KPenguinAnims>& GetFin() const { return m_fin; }
    int32_t GetNextWord() const { return m_nextWord; }
    int32_t GetCurrentIceberg() const { return m_current; }
    int32_t GetLettersTyped() const { return m_typed; }
    bool IsJumping() const { return m_jumping; }
    float GetJumpClock() const { return m_jumpClock; }
    TVec2 GetJumpTarget() const { return m_jumpTarget; }
    float GetHop() const { return m_hop; }
    float GetIntroClock() const { return m_introClock; }
    float GetEndClock() const { return m_endClock; }
    bool IsDiveDone() const { return m_diveDone; }
    bool IsRevealed() const { return m_revealed; }
    bool IsFallen() const { return m_fallen; }
    bool IsSecondWinShown() const { return m_secondWin; }
    bool IsRiding() const { return m_riding; }

    // Read by the host: keys are taken while ready; finished ends the game.
    bool m_bReady = false;
    bool m_bFinished = false;

private:
    void AddIceberg(const TSharedString& word);
    // A jump from the current floe to `target` (where the penguin lands
    // 125 px above it), starting now.
    void JumpTo(const TVec2& target);
    void Play(const std::shared_ptr<TSound>& sound);

    CClsRmBase* m_pSession;  // the host's
    TPace m_pace;
    std::vector<std::shared_ptr<KIceberg>> m_icebergs;
    std::shared_ptr<KSeal> m_seal;
    std::shared_ptr<KPenguinCrowd> m_crowd;
    std::shared_ptr<KPenguin> m_penguin;
    std::shared_ptr<KBillboard> m_wpmLabel;
    std::shared_ptr<KBillboard> m_unitLabel;
    std::shared_ptr<KPenguinAnims> m_dive;
    std::shared_ptr<KPenguinAnims> m_start;
    std::shared_ptr<KPenguinAnims> m_win1;
    std::shared_ptr<KPenguinAnims> m_win2;
    std::shared_ptr<KPenguinAnims> m_berg;
    std::shared_ptr<KPenguinAnims> m_fin;
    std::shared_ptr<KPenFail> m_fail;
    std::shared_ptr<TSound> m_splash;
    std::shared_ptr<TSound> m_smash;
    std::shared_ptr<TSound> m_eye;
    std::shared_ptr<TSound> m_jump;
    std::vector<TSharedString> m_words;
    int32_t m_nextWord = 0;
    int32_t m_current = 0;
    int32_t m_typed = 0;
    bool m_started = false;
    int32_t m_lastUpdate = 0;
    float m_spawnClock = 0.0f;
    float m_introClock = 0.0f;
    bool m_jumping = false;
    float m_jumpClock = 0.0f;
    TVec2 m_jumpTarget;
    TVec2 m_jumpVelocity;
    TVec2 m_jumpStart;
    float m_hop = 0.0f;
    float m_endClock = 0.0f;
    bool m_diveDone = false;
    bool m_revealed = false;
    bool m_finishingJump = false;
    // The jump onto the shore has begun: no fall from then on.
    bool m_finishBegun = false;
    bool m_riding = true;
    bool m_secondWin = false;
    bool m_fallen = false;
};

}  // namespace TolvaGames
