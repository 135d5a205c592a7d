// The catering game: five trays, one of each colour, stand on the table
// with a word of the bank each; typing a word's first letter picks its tray
// and makes the word the host session's current one, and the rest of it is
// typed letter by letter. Three picked words make a course, named after the
// colour picked most in it (at least two, else the first picked at all, in
// the order purple, gold, green, aqua, pink); the menu underlines the course
// just finished. The fifteenth word typed to its end serves the meal: the
// trays go and the courses' five dishes appear (won). 60 s from the first
// letter, or the sixteenth wrong letter, and the trays go for a mess
// (lost). 5 s after either end the game is done; the host reads the flags.
//
// Colour index: 0 purple, 1 gold, 2 green, 3 aqua, 4 pink. There are two
// trays per colour: A at index c of the tray list and B at 5 + c; picking
// one deals a new word to the other, which takes a free place.
//
// The clock starts with the first letter (a started flag: game time 0 is a
// normal time for it) and stands still before it.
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

class BWordBankGame;
class TSound;
class TTexture;

namespace TolvaGames {

class KBillboard;
class KCover;
class KTray;

class KCateringGame : public KGame {
public:
    static constexpr int kColours = 5;
    static constexpr int kPlaces = 8;
    // Places handed out: 0 to 6.
    static constexpr int kUsedPlaces = 7;
    static constexpr int kWordsPerCourse = 3;
    static constexpr int kCourses = 5;
    // Words on the trays at the start.
    static constexpr int kFirstWords = 5;
    // Words served once the meal is complete.
    static constexpr int kMealWords = kFirstWords + kWordsPerCourse * kCourses;
    static constexpr int kMaxWrongLetters = 15;
    static constexpr float kPlayTime = 60.0f;
    static constexpr float kEndWait = 5.0f;
    // The bank is padded to this many words.
    static constexpr int kMinWords = 25;
    static constexpr float kTimeX = 880.0f;
    static constexpr float kTimeY = 420.0f;

    static const char* const kPictures[kColours];
    static const TVec2 kPlaceSpots[kPlaces];

    // `host` makes the game and gets the picked words (not owned; may be
    // null in tests); `text` is the bank, words between blanks; the speed
    // goal is not used.
    KCateringGame(BWordBankGame* host, const TSharedString& text, int32_t goal);
    ~KCateringGame() override;

    const char* GetClassName() const override { return "KCateringGame"; }

    // The cover first, then the objects.
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    // Counts the wrong letter; the sixteenth loses.
    void OnWrongKey(const TSharedString& typed) override;
    // The clock, from the first letter on.
    void Update(int32_t gameTime) override;

    // A typed character (Enter comes as a blank).
    void OnLetter(const TSharedString& letter);
    bool IsWon() const { return m_won; }
    bool IsLost() const { return m_lost; }
    bool IsDone() const { return m_done; }
    bool IsStarted() const { return m_started; }

    // The bank's words: split at blanks (no word holds one, none is
    // empty; no word at all gives "?"), then padded to 25 words by copies
    // of words drawn from the first ten (or fewer, when the text held
    // fewer).
    static std::vector<TSharedString> SplitWords(const TSharedString& text);
    // The next word for a tray: from the words-served index on, the first
    // whose first letter no tray's word starts with and that was not dealt
    // yet; failing that, a random word.
    TSharedString NextWord();
    // A random free place among 0 to 6, now taken.
    TVec2 TakeFreeSlot();
    // Frees the first place at exactly that position.
    void FreeSlot(const TVec2& position);

    // The colour a course is named after, from its counts; -1 when nothing
    // was picked.
    static int CourseColour(const std::array<int, kColours>& counts);
    // The dish of the course `course` named after `colour`, and its place.
    static const char* DishPicture(int colour, int course);
    static TVec2 DishSpot(int colour, int course);

    // --- Read by tests and the host ---
    float GetTimeLeft() const { return m_timeLeft; }
    float GetEndWait() const { return m_endWait; }
    const TSharedString& GetTimeText() const { return m_shownTimeText; }
    const std::shared_ptr<KBillboard>& GetTimeLabel() const { return m_timeLabel; }
    const std::array<std::shared_ptr<KBillboard>, kCourses>& GetCourseLabels() const { return m_courseLabels; }
    const std::vector<TSharedString>& GetWords() const { return m_words; }
    const std::vector<TSharedString>& GetDealtWords() const { return m_dealtWords; }
    int GetWordsServed() const { return m_wordsServed; }
    int GetLettersTyped() const { return m_lettersTyped; }
    int GetWrongLetters() const { return m_wrongLetters; }
    const std::shared_ptr<KTray>& GetCurrentTray() const { return m_currentTray; }
    const std::vector<std::shared_ptr<KTray>>& GetTrays() const { return m_trays; }
    bool IsPlaceTaken(int place) const { return m_taken[static_cast<size_t>(place)]; }
    const std::array<int, kColours>& GetCourseCounts() const { return m_courseCounts; }
    const std::array<std::array<int, kColours>, kCourses>& GetCourseRecords() const { return m_courseRecords; }
    const std::shared_ptr<KCover>& GetCover() const { return m_cover; }
    const std::shared_ptr<KCover>& GetMess() const { return m_mess; }
    const std::vector<std::shared_ptr<KCover>>& GetDishes() const { return m_dishes; }

private:
    // The five course labels' texts, the one of `colour` underlined (-1:
    // none).
    void SetCourseLabels(int colour);
    void AdvanceCourse();
    void MarkCourse();
    void ServeMeal();
    void SetLost();
    void CompleteWord();
    void Play(const std::shared_ptr<TSound>& sound);

    BWordBankGame* m_host = nullptr;  // not owned
    std::shared_ptr<TSound> m_incorrectSound;
    std::shared_ptr<TSound> m_courseSound;
    std::shared_ptr<TSound> m_mealSound;
    std::shared_ptr<TSound> m_wordSound;
    std::shared_ptr<KBillboard> m_timeLabel;
    std::array<std::shared_ptr<KBillboard>, kCourses> m_courseLabels;
    bool m_started = false;
    int32_t m_lastUpdate = 0;
    float m_timeLeft = kPlayTime;
    TSharedString m_timeText;
    TSharedString m_shownTimeText;
    std::vector<TSharedString> m_words;
    std::vector<TSharedString> m_dealtWords;
    int m_wordsServed = 0;
    int m_lettersTyped = 0;
    std::shared_ptr<KTray> m_currentTray;
    std::vector<std::shared_ptr<KTray>> m_trays;
    std::array<bool, kPlaces> m_taken{};
    std::array<int, kColours> m_courseCounts{};
    std::array<std::array<int, kColours>, kCourses> m_courseRecords{};
    std::shared_ptr<KCover> m_cover;
    std::shared_ptr<KCover> m_mess;
    std::vector<std::shared_ptr<KCover>> m_dishes;
    // Every dish the meal may show, decoded when the game is built: the key
    // that serves the meal only finds them.
    std::vector<std::shared_ptr<TTexture>> m_dishPictures;
    bool m_won = false;
    bool m_lost = false;
    bool m_done = false;
    float m_endWait = 0.0f;
    int m_wrongLetters = 0;
};

}  // namespace TolvaGames
