// The pieces of the catering game (games/catering/):
//   KTray   a tray of one colour carrying a word of the bank; its label
//           shows the letters typed so far in white mark-up and the rest
//           plain. The game calls OnCorrect only for a letter that matches.
//   KCover  a plain picture: the tablecloth, the mess of a lost meal and
//           the dishes of a served one.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"

namespace TolvaGames {

class KBillboard;
class KGame;

class KTray : public KObject {
public:
    // The tray's label box, round the tray's middle.
    static constexpr int kLabelLeft = 61;
    static constexpr int kLabelTop = 47;
    static constexpr int kLabelRight = 228;
    static constexpr int kLabelBottom = 87;
    static constexpr uint32_t kLabelFontSize = 30;

    static std::shared_ptr<KTray> Create(KGame* game, const TSharedString& word, const TSharedString& picture)
    {
        return (new KTray(game, word, picture))->GetSharedThis();
    }
    std::shared_ptr<KTray> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KTray"; }

    // Notes the time and asks for a redraw; the label is not updated.
    void Update(int32_t gameTime) override;
    // One more letter typed: the label shows the typed letters in white.
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;

    // The label's text: `typed` letters of `word` in the white tag, then the
    // rest of the word.
    static TSharedString LabelText(const TSharedString& word, int typed);

    const TSharedString& GetWord() const { return m_word; }
    int GetLettersTyped() const { return m_lettersTyped; }
    const TSharedString& GetLabelText() const { return m_labelText; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }
    int32_t GetLastUpdate() const { return m_lastUpdate; }

protected:
    KTray(KGame* game, const TSharedString& word, const TSharedString& picture);

private:
    bool m_active = false;
    int m_lettersTyped = 0;
    TSharedString m_word;
    std::shared_ptr<KBillboard> m_label;
    int32_t m_lastUpdate = 0;
    TSharedString m_labelText;
};

class KCover : public KObject {
public:
    static std::shared_ptr<KCover> Create(KGame* game, const TSharedString& picture)
    {
        return (new KCover(game, picture))->GetSharedThis();
    }
    std::shared_ptr<KCover> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KCover"; }

    void OnCorrect(const TSharedString& typed) override;

protected:
    KCover(KGame* game, const TSharedString& picture);
};

}  // namespace TolvaGames
