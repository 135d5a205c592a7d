// KCreatureGame: the creature lab. Five strands, one of each colour (purple,
// gold, green, aqua, pink), each carry a word of the bank at one of eight
// places. The first letter of a strand's word picks it: the word becomes the
// session's current one (BWordBankGame::SetWordBankText) and must be typed
// to its end before another strand can be picked; picking a strand deals its
// colour's other strand a new word at a free place.
//
// Parts are judged as the words are picked: every third pick judges the part
// under way (head, body, tail, front legs, back legs), which takes the animal
// of a colour picked three times (purple bear, gold chameleon, green parrot,
// aqua fish, pink rabbit). A part without three of one colour waits: its
// words stay counted, it is judged again at the next pick, and the creature
// then needs one word more. When the last word is complete the strands go
// and the lab results show the creature; the head's animal sounds.
//
// The clock starts with the first letter, whatever its game time: 120 s,
// and 25 errors; the 26th error or the end of the time loses. The game is
// done 5 s after a win and 0.5 s after a loss; its host reads the flags.
// The host hands it its two bar gauges (time left, errors); a gauge it does
// not have is skipped.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/creature/creature_pieces.h"
#include "games/framework/game.h"

class BWordBankGame;
class KBarGauge;
class TSound;

namespace TolvaGames {

class KBillboard;

class KCreatureGame : public KGame {
public:
    static constexpr int kColours = 5;
    static constexpr int kPlaces = 8;
    static constexpr int kErrorLimit = 25;
    static constexpr float kTotalTime = 120.0f;
    static constexpr float kWonWait = 5.0f;
    static constexpr float kLostWait = 0.5f;
    static constexpr int kBankWords = 60;
    // The words served by the strands dealt at the start.
    static constexpr int kFirstDeal = 5;
    // Colour index: 0 purple, 1 gold, 2 green, 3 aqua, 4 pink.
    enum { kPurple = 0, kGold, kGreen, kAqua, kPink };

    // `host` (not owned, may be null) hears every pick; `text` is the bank,
    // words between blanks; the speed goal is not used.
    KCreatureGame(BWordBankGame* host, const TSharedString& text, int32_t speedGoal);
    ~KCreatureGame() override;

    const char* GetClassName() const override { return "KCreatureGame"; }
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    // An error: its sound, the count and the error gauge; the 26th loses.
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // Every typed character, as a one-character text.
    void OnLetter(const TSharedString& letter);

    // --- The host's ---
    void SetTimeGauge(KBarGauge* gauge) { m_timeGauge = gauge; }
    void SetErrorGauge(KBarGauge* gauge) { m_errorGauge = gauge; }
    bool IsWon() const { return m_bWon; }
    bool IsLost() const { return m_bLost; }
    bool IsDone() const { return m_bDone; }
    bool IsTimeOut() const { return m_bTimeOut; }

    // --- What the game shows and counts ---
    bool IsStarted() const { return m_bStarted; }
    KBarGauge* GetTimeGauge() const { return m_timeGauge; }
    KBarGauge* GetErrorGauge() const { return m_errorGauge; }
    float GetTimeLeft() const { return m_timeLeft; }
    int GetErrors() const { return m_nErrors; }
    int GetWordsServed() const { return m_nWordsServed; }
    int GetLettersTyped() const { return m_nLettersTyped; }
    int GetPartShift() const { return m_nPartShift; }
    const std::vector<TSharedString>& GetWordList() const { return m_words; }
    const std::vector<TSharedString>& GetDealtWords() const { return m_dealt; }
    // A strands at 0 to 4, B strands at 5 to 9, by colour.
    const std::vector<std::shared_ptr<KDNA>>& GetStrands() const { return m_strandList; }
    const std::shared_ptr<KDNA>& GetCurrentStrand() const { return m_current; }
    const std::shared_ptr<KCreatureFill>& GetChart() const { return m_chart; }
    const std::shared_ptr<KCreature>& GetCreature() const { return m_creature; }
    const std::shared_ptr<KCreatureResult>& GetResults() const { return m_results; }
    const KCreaturePart& GetPartChoice(int part) const { return m_choices.at(static_cast<size_t>(part)); }
    // Part labels by part, then the timer and the errors labels.
    const std::shared_ptr<KBillboard>& GetLabel(int index) const { return m_labels.at(static_cast<size_t>(index)); }
    static constexpr int kTimerLabel = kPartCount;
    static constexpr int kErrorsLabel = kPartCount + 1;

    // The places strands stand at; taken or free.
    static TVec2 PlacePosition(int place);
    bool IsPlaceTaken(int place) const { return m_taken.at(static_cast<size_t>(place)) != 0; }
    // A word for a strand: the next of the list from the words served whose
    // first letter no strand shows and that was not dealt yet; none to the
    // list's end gives a random word (not noted as dealt).
    TSharedString NextWord();
    // A free place drawn at random (the generator's low three bits), taken.
    TVec2 TakeFreeSlot();
    // The first place at exactly that position becomes free.
    void FreeSlot(const TVec2& position);

    // The bank's words: the text cut at blanks, each word without the
    // blanks before it, empty ones dropped (nothing left gives "?").
    static std::vector<TSharedString> SplitBank(const TSharedString& text);

private:
    void AdvancePart();
    void CompletePart(int part);
    void CompleteCreature();
    void SetLost();
    void CompleteWord();
    std::shared_ptr<KDNA> MakeStrand(int colour, const TSharedString& word);
    void HideStrands();

    BWordBankGame* m_host;
    std::shared_ptr<TSound> m_errorSound;
    std::shared_ptr<TSound> m_wordSound;
    std::shared_ptr<TSound> m_partSound;
    std::shared_ptr<TSound> m_creatureSound;
    std::array<std::shared_ptr<KBillboard>, kPartCount + 2> m_labels;
    std::shared_ptr<KCreatureFill> m_chart;
    std::shared_ptr<KCreature> m_creature;
    std::shared_ptr<KCreatureResult> m_results;
    KBarGauge* m_timeGauge = nullptr;   // a window of the host's screen
    KBarGauge* m_errorGauge = nullptr;  // the same
    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;
    float m_timeLeft = kTotalTime;
    float m_totalTime = kTotalTime;
    std::vector<TSharedString> m_words;
    std::vector<TSharedString> m_dealt;
    int m_nWordsServed = 0;
    int m_nLettersTyped = 0;
    std::shared_ptr<KDNA> m_current;
    std::vector<std::shared_ptr<KDNA>> m_strandList;
    std::array<uint8_t, kPlaces> m_taken{};
    std::array<int, kColours> m_partCounts{};
    std::array<std::array<int, kColours>, kPartCount> m_partRecords{};
    int m_nPartShift = -5;
    std::array<KCreaturePart, kPartCount> m_choices;
    // The pictures the completed creature may show and the animals' sounds,
    // all loaded when the game is built.
    std::vector<std::shared_ptr<TTexture>> m_pictures;
    std::vector<std::shared_ptr<TSound>> m_animalSounds;
    bool m_bWon = false;
    bool m_bLost = false;
    bool m_bDone = false;
    bool m_bTimeOut = false;
    float m_endWait = 0.0f;
    int m_nErrors = 0;
};

}  // namespace TolvaGames
