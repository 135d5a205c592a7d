// The grocery checkout. Items slide in along the belt from the right; when
// one reaches the scanner, the scan bar sweeps over it and the next word of
// the text shows above the counter. A word typed without an error and Enter
// send the item on into the bag; a word with an error, or another key where
// the word ends, get it thrown away. Each Enter or rejection brings the next
// item. The host judges the keys, says when the game is won or lost and
// reads three flags: finished (2000 ms after won or lost), out of words and
// scanner ready (keys count only while it is set).
//
// KCheckoutGame: the play field. Its items are its own list (oldest first,
//   updated before everything else and drawn by the game); the counter and
//   the scan bar are in the object list.
// KCheckoutText: the words of the text and the two labels, the word over the
//   scanner and what was typed of it (wrong keys in red).
// KGroceryItem: one item; states 0 waiting, 1 on the belt, 2 at the scanner,
//   3 scanned (on to the end of the belt), 4 falling into the bag, 5 in the
//   bag, 6 thrown away (falling), 7 gone.
// KScanner: the scan bar; states 0 idle, 1 sweeping along the belt, 2
//   sweeping back, 3 done, 4 ready.
//
// Times are game times (ms). The game, its items and the scan bar each keep
// a started flag beside their last update time: 0 is a normal game time (a
// game built at once on a fresh modal clock reads 0).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "render/still_layer.h"

class TSound;

namespace TolvaGames {

class KBillboard;
class KCheckoutGame;

class KScanner : public KObject {
public:
    static constexpr float kStartX = 715.0f;
    static constexpr float kStartY = 305.0f;

    enum State { kIdle = 0, kSweeping = 1, kSweepingBack = 2, kDone = 3, kReady = 4 };

    static std::shared_ptr<KScanner> Create(KCheckoutGame* game) { return (new KScanner(game))->GetSharedThis(); }
    std::shared_ptr<KScanner> GetSharedThis() { return SharedAs(this); }

    // Starts a sweep: the first one from the game time now, a later one back
    // from the start place (the next update puts the bar there).
    void OnCorrect(const TSharedString& typed) override;
    // Moves the bar by the time since its last update: 195 px along the belt
    // and back, about 0.8 s, then ready.
    void Update(int32_t gameTime) override;

    int GetState() const { return m_state; }
    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }

protected:
    explicit KScanner(KCheckoutGame* game);

private:
    int m_state = kIdle;
    float m_x = kStartX;
    float m_y = kStartY;
    bool m_started = false;
    int32_t m_lastUpdate = 0;
    bool m_ready = false;
};

class KGroceryItem : public KObject {
public:
    // The 20 pictures an item is drawn from, index 0 first.
    static constexpr int kPictureCount = 20;
    static const char* const kPictures[kPictureCount];
    static constexpr float kStartX = 1200.0f;
    static constexpr float kStartY = 160.0f;

    enum State {
        kWaiting = 0,
        kOnBelt = 1,
        kAtScanner = 2,
        kScanned = 3,
        kFallingIntoBag = 4,
        kInBag = 5,
        kThrownAway = 6,
        kGone = 7
    };

    // An item of a picture the platform's generator picks, waiting at
    // (1200, 160) for OnCorrect to start it.
    static std::shared_ptr<KGroceryItem> Create(KCheckoutGame* game, float landingHeight,
                                                const std::shared_ptr<KScanner>& scanner)
    {
        return (new KGroceryItem(game, landingHeight, scanner))->GetSharedThis();
    }
    std::shared_ptr<KGroceryItem> GetSharedThis() { return SharedAs(this); }

    // The first call starts the item on the belt; at the scanner, it is
    // scanned and goes on to the bag.
    void OnCorrect(const TSharedString& typed) override;
    // At the scanner, it is thrown away.
    void OnError(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    int GetState() const { return m_state; }
    // In the bag or gone: it never moves again.
    bool IsAtRest() const { return m_state == kInBag || m_state == kGone; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetTilt() const { return m_tilt; }
    float GetLandingHeight() const { return m_landingHeight; }
    int GetPicture() const { return m_picture; }

protected:
    KGroceryItem(KCheckoutGame* game, float landingHeight, const std::shared_ptr<KScanner>& scanner);

private:
    void Place();

    int m_state = kWaiting;
    float m_landingHeight;
    float m_x = kStartX;
    float m_y = kStartY;
    float m_tilt = 3.14f;
    bool m_flag = false;  // rocking up; falling: still over the belt
    bool m_started = false;
    int32_t m_lastUpdate = 0;
    std::shared_ptr<KScanner> m_scanner;
    int m_picture = 0;
};

class KCheckoutText : public KObject {
public:
    static std::shared_ptr<KCheckoutText> Create(KCheckoutGame* game, const TSharedString& text)
    {
        return (new KCheckoutText(game, text))->GetSharedThis();
    }
    std::shared_ptr<KCheckoutText> GetSharedThis() { return SharedAs(this); }

    // The words, one per blank: the first ends at the first blank after
    // index 0 (a blank at 0 belongs to it), each next one at the next blank,
    // the last is the rest. Two blanks in a row give an empty word, a blank
    // at the end an empty last word; no blank gives the whole text.
    static std::vector<TSharedString> SplitWords(const TSharedString& text);

    // A right key of the current word: its next letter is added to the typed
    // text. A wrong key: the key itself, in red.
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;
    // Moves to the next word; true when the word left was typed whole and
    // without an error. Past the last word the game is out of words, the
    // answer is false and the labels stay.
    bool NextWord();

    const std::vector<TSharedString>& GetWords() const { return m_words; }
    int GetWordIndex() const { return m_wordIndex; }
    int GetTypedCount() const { return m_typedCount; }
    const TSharedString& GetTyped() const { return m_typed; }
    bool IsComplete() const { return m_complete; }
    const std::shared_ptr<KBillboard>& GetWordLabel() const { return m_wordLabel; }
    const std::shared_ptr<KBillboard>& GetTypedLabel() const { return m_typedLabel; }

protected:
    KCheckoutText(KCheckoutGame* game, const TSharedString& text);

private:
    // The word shown; empty past the last one.
    TSharedString CurrentWord() const;
    // Complete: the typed text is a blank and the whole current word.
    bool TypedWholeWord() const;

    KCheckoutGame* m_game;
    TSharedString m_text;
    std::vector<TSharedString> m_words;
    int m_wordIndex = 0;
    int m_typedCount = 0;
    TSharedString m_typed = " ";
    bool m_complete = false;
    std::shared_ptr<KBillboard> m_wordLabel;
    std::shared_ptr<KBillboard> m_typedLabel;
};

class KCheckoutGame : public KGame {
public:
    // The end picture stays this long before the game is finished (ms).
    static constexpr int32_t kEndMs = 2000;
    static constexpr float kFirstLandingHeight = 700.0f;
    // How much higher each bagged item lands (px).
    static constexpr float kBagRise = 8.0f;
    static constexpr int kThemeGroup = 1001;
    static constexpr int kEffectGroup = 1000;

    // Builds the scene, starts the first item and the theme (the program's
    // own music stops).
    explicit KCheckoutGame(const TSharedString& text);
    // Stops the theme; the program's music plays again.
    ~KCheckoutGame() override;

    const char* GetClassName() const override { return "KCheckoutGame"; }
    void Draw() override;
    // A key inside a word, right or wrong.
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    // Enter where the word ends: the item at the scanner goes to the bag
    // when its word was typed right, else it is thrown away; the next item
    // comes.
    void ScanItem();
    // Another key where the word ends: the item at the scanner is thrown
    // away and the next item comes.
    void RejectItem();
    void SetWon() { m_won = true; }
    void SetLost() { m_lost = true; }

    bool IsFinished() const { return m_finished; }
    bool IsOutOfWords() const { return m_outOfWords; }
    bool IsScannerReady() const { return m_scannerReady; }
    // Set by the checkout text when it passes its last word.
    void SetOutOfWords() { m_outOfWords = true; }

    bool IsWon() const { return m_won; }
    bool IsLost() const { return m_lost; }
    float GetLandingHeight() const { return m_landingHeight; }
    int32_t GetEndElapsed() const { return m_endElapsed; }
    const std::vector<std::shared_ptr<KGroceryItem>>& GetItems() const { return m_items; }
    const TStillLayer& GetRestingItems() const { return m_restingItems; }
    const std::shared_ptr<KScanner>& GetScanner() const { return m_scanner; }
    const std::shared_ptr<KCheckoutText>& GetCheckoutText() const { return m_text; }

private:
    // A new item, started, at the end of the list.
    void AddItem();

    bool m_outOfWords = false;
    // The items at rest before the first one still moving: drawn once and
    // then put back (they only grow in number), with the rectangle they
    // cover.
    TStillLayer m_restingItems;
    size_t m_boundedItems = 0;
    TRect m_restingBounds;
    std::shared_ptr<KGraphic> m_foreground;
    std::shared_ptr<KGraphic> m_counter;
    std::vector<std::shared_ptr<KGroceryItem>> m_items;
    std::shared_ptr<KCheckoutText> m_text;
    std::shared_ptr<KScanner> m_scanner;
    bool m_started = false;
    int32_t m_lastUpdate = 0;
    bool m_won = false;
    bool m_lost = false;
    int32_t m_endElapsed = 0;
    std::shared_ptr<KGraphic> m_losePicture;
    std::shared_ptr<KGraphic> m_winPicture;
    std::shared_ptr<TSound> m_theme;
    std::shared_ptr<TSound> m_bagSound;
    std::shared_ptr<TSound> m_throwSound;
    std::shared_ptr<TSound> m_winSound;
    bool m_winSoundPlayed = false;
    bool m_finished = false;
    float m_landingHeight = kFirstLandingHeight;
    bool m_scannerReady = false;
};

}  // namespace TolvaGames
