// Text in the games. KBillboard renders a text once into a texture of its
// rectangle's size and shows it as its picture (labels, words on pieces,
// scores); KGameText is the two-line typing ticker (the text still to type
// above, the typed keys below, wrong ones in red); KGameTimer is a countdown
// shown as minutes and seconds.
//
// Every billboard lays its text out in the font named by the game-font name,
// one text for the whole program: "fonts/arial.mvec" at start. A monospace
// billboard and the ticker switch it to "fonts/couriermono.mvec"; some games
// set their own. Nothing sets it back.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "framework/task.h"
#include "games/framework/game_object.h"

class TWindow;

namespace TolvaGames {

class KGame;

const TSharedString& GetGameFontName();
void SetGameFontName(const TSharedString& name);

class KBillboard;

// The billboard's restore task: the display's textures are lost with it, so
// the billboard renders its text again once the display is back.
class KBillboard_Refresh : public TTask {
public:
    explicit KBillboard_Refresh(KBillboard* billboard) : m_billboard(billboard) { }
    // Renders the text again as last rendered, at the same position; stays in
    // the list.
    bool Run() override;

private:
    KBillboard* m_billboard;  // the owner
};

class KBillboard : public KObject {
public:
    // Renders the text and puts the refresh task on the platform's restore
    // list. No factory: build it on the heap and take the owning reference
    // with GetSharedThis. The colour is red, green, blue, alpha from 0 to 1;
    // the rectangle is in the parent's coordinates.
    KBillboard(TWindow* parent, const TSharedString& text, uint32_t fontSize, const TColorF& colour, int left, int top,
               int right, int bottom, bool shrinkToFit, bool monospace);
    ~KBillboard() override;

    std::shared_ptr<KBillboard> GetSharedThis() { return SharedAs(this); }

    // Renders a new text (escaped for the mark-up engine, colour and style
    // tags kept) and replaces the picture. Shrink to fit lowers the font size
    // in steps until the text fits, and keeps the size drawn.
    void SetText(const TSharedString& text);

    // The text last rendered, as escaped; the size the next rendering starts
    // from.
    const TSharedString& GetText() const { return m_text; }
    uint32_t GetFontSize() const { return m_fontSize; }

    // Shrink step n from a size: size x (1 - 0.1 x n), truncated.
    static uint32_t ShrunkSize(uint32_t size, int step);

private:
    friend class KBillboard_Refresh;
    // Lays the escaped text out in the face kept and makes it the picture.
    void Render();

    TSharedString m_text;
    TSharedString m_face;  // the game font when the text was set
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    uint32_t m_fontSize;
    TColorF m_colour;
    bool m_shrinkToFit;
    bool m_monospace;
    KBillboard_Refresh* m_refresh = nullptr;  // owned while off the restore list
    bool m_listed = false;                    // put on the platform's restore list
};

// The two-line ticker. The upper line shows the text around the next
// character to type, the lower the last 12 keys and the cursor mark, each
// wrong key in red. Both lines are 24 columns, in the monospace font.
class KGameText : public KObject {
public:
    static std::shared_ptr<KGameText> Create(KGame* parent, const TSharedString& target, bool smallLayout,
                                             const TColorF& colour);
    std::shared_ptr<KGameText> GetSharedThis() { return SharedAs(this); }

    // Records a key (its one-character text) as correct or wrong and
    // rebuilds both lines.
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;

    const std::shared_ptr<KBillboard>& GetTargetBillboard() const { return m_targetLine; }
    const std::shared_ptr<KBillboard>& GetTypedBillboard() const { return m_typedLine; }
    int GetCount() const { return m_count; }

protected:
    KGameText(KGame* parent, const TSharedString& target, bool smallLayout, const TColorF& colour);

private:
    void Record(const TSharedString& typed, bool correct);

    std::shared_ptr<KBillboard> m_targetLine;
    std::shared_ptr<KBillboard> m_typedLine;
    int m_count = 0;
    TSharedString m_target;
    std::string m_typed;  // every key recorded, in order
    std::vector<bool> m_marks;
};

// A countdown. Built expired, showing the full time; Start runs it from the
// full time; it expires when the time is up.
class KGameTimer : public KObject {
public:
    static std::shared_ptr<KGameTimer> Create(KGame* parent, int seconds, int left, int top, int right, int bottom,
                                              const TColorF& colour, float labelX, float labelY);
    std::shared_ptr<KGameTimer> GetSharedThis() { return SharedAs(this); }

    void Start(KGame* game);
    // Counts the time since the last update off the remaining time. A time
    // before the last one changes nothing.
    void Update(int32_t gameTime) override;

    // "m:ss" of a number of seconds; below 0 counts as 0.
    static TSharedString TimeText(float seconds);

    bool IsExpired() const { return m_expired; }
    float GetRemaining() const { return m_remaining; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }

protected:
    KGameTimer(KGame* parent, int seconds, int left, int top, int right, int bottom, const TColorF& colour,
               float labelX, float labelY);

private:
    int m_total;
    float m_remaining;
    bool m_expired = true;
    std::shared_ptr<KBillboard> m_label;
    int32_t m_lastTime = 0;
    TSharedString m_labelText;
    TVec2 m_labelPosition;
};

}  // namespace TolvaGames
