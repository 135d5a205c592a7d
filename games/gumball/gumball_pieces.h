// The pieces of the gumball lab.
//
// KGumballPiece is what the two queues' gumballs share: a piece with an
// animated sprite, its index in its queue when it was made, a state
// (following, moving to the front, released) and at most one movement rule.
// A piece made at index 0 moves to the front of its queue (place 0) and
// starts at place 1; any other follows the piece before it, 70 px behind,
// and starts at place i + 1. A released piece rests hidden at place 0.
//
// KGumball carries a letter of the text on a label; KPaintedGumball is a
// gumball that came out of the paint, red, blue or yellow.
//
// KTube: the glass tube with three balls rolling down it one after the
// other (each starts when the one before shows its frame 5) and the half
// ball at its foot, which hides for a while after each correct key. The
// tube draws its parts itself.
//
// KVials: the paint vials. A correct key picks the next colour (the house
// rand() % 3: 0 red, 1 blue, 2 yellow), tints the spray, and bubbles that
// colour's vial; a wrong key puffs smoke over them.
//
// KBubbles: the bubbles of one vial.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;

namespace TolvaGames {

class KBillboard;
class KRule;

// The places of the two queues: the gumballs to type from (238, 575)
// rightwards, the painted ones from (-42, 575), 70 px apart.
TVec2 GumballPlace(int index);
TVec2 PaintedGumballPlace(int index);

// A sprite on layer 0 showing the animation of that name; one without an
// animation texture when the file does not load.
std::shared_ptr<TAnimatedSprite> GumballAnimationSprite(const TSharedString& name);

class KGumballPiece : public KGamePiece {
public:
    enum State { kFollowing = 0, kMovingToFront = 1, kReleased = 2 };

    // The speed of both rules (px/s) and the distances a follower keeps.
    static constexpr float kSpeed = 7680.0f;
    static constexpr float kFollowDistance = 70.0f;
    static constexpr float kFollowMaximum = 210.0f;

    ~KGumballPiece() override;

    // Applies the rule while it is active, then updates the children.
    void Update(int32_t gameTime) override;
    // Both play "DoAnim" while the piece follows.
    void OnKeystroke() override;
    void Animate() override;

    // Keeps `leader` (null: none) 70 to 210 px ahead.
    void Follow(const std::shared_ptr<KObject>& leader);
    // Goes to place 0 and plays "DoAnim".
    void MoveToFront();
    // No rule any more; hidden at place 0, without its sprite.
    virtual void Release();

    int GetIndex() const { return m_index; }
    int GetState() const { return m_state; }
    KRule* GetRule() const { return m_rule.get(); }
    // Null once released.
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KGumballPiece(TWindow* parent, const TSharedString& text, const TSharedString& animation, int index);
    // The place of this piece's queue.
    virtual TVec2 Place(int index) const = 0;
    // Once a shared owner exists: front or follower, and the starting place.
    void Join(const std::shared_ptr<KObject>& leader);

private:
    int m_index;
    int m_state = kFollowing;
    std::unique_ptr<KRule> m_rule;
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

class KGumball : public KGumballPiece {
public:
    // A gumball of the queue to type: `leader` is the gumball before it in
    // the queue (ignored for index 0).
    static std::shared_ptr<KGumball> Create(KGame* game, const TSharedString& letter, int index,
                                            const std::shared_ptr<KObject>& leader);
    std::shared_ptr<KGumball> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KGumball"; }

    // A released gumball is never drawn again: its label's picture goes too.
    void Release() override;

    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }

protected:
    KGumball(KGame* game, const TSharedString& letter, int index);
    TVec2 Place(int index) const override { return GumballPlace(index); }

private:
    std::shared_ptr<KBillboard> m_label;
};

class KPaintedGumball : public KGumballPiece {
public:
    // Colour 0 red, 1 blue, any other yellow.
    static std::shared_ptr<KPaintedGumball> Create(KGame* game, int colour, int index,
                                                   const std::shared_ptr<KObject>& leader);
    std::shared_ptr<KPaintedGumball> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPaintedGumball"; }

    int GetColour() const { return m_colour; }
    static const char* AnimationName(int colour);

protected:
    KPaintedGumball(KGame* game, int colour, int index);
    TVec2 Place(int index) const override { return PaintedGumballPlace(index); }

private:
    int m_colour;
};

class KTube : public KObject {
public:
    static std::shared_ptr<KTube> Create(KGame* game);
    std::shared_ptr<KTube> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KTube"; }

    // Back glass, the balls, front glass, the half ball while it shows; the
    // parent's transform is not used.
    void Draw(const TDrawParams& parent) override;
    // The half ball and the chain of balls; no children.
    void Update(int32_t gameTime) override;
    // The half ball shows, ball 1 rolls again once its last run is over.
    void OnCorrect(const TSharedString& typed) override;

    const std::shared_ptr<KGraphic>& GetFrontGlass() const { return m_frontGlass; }
    const std::shared_ptr<KGraphic>& GetBackGlass() const { return m_backGlass; }
    const std::shared_ptr<KGraphic>& GetHalfBall() const { return m_halfBall; }
    const std::shared_ptr<KAnimationGraphic>& GetBall(int i) const { return m_balls[i]; }

protected:
    explicit KTube(KGame* game);

private:
    std::shared_ptr<KGraphic> m_frontGlass;
    std::shared_ptr<KGraphic> m_backGlass;
    std::shared_ptr<KGraphic> m_halfBall;
    std::shared_ptr<KAnimationGraphic> m_balls[3];
    int32_t m_lastTime = 0;
    uint32_t m_sinceCorrect = 0;
    bool m_chain[2] = {false, false};
};

class KBubbles : public KObject {
public:
    static std::shared_ptr<KBubbles> Create(KGame* game, const TSharedString& animation, float x, float y);
    std::shared_ptr<KBubbles> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KBubbles"; }

    // Plays "DoAnim".
    void OnCorrect(const TSharedString& typed) override;
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KBubbles(KGame* game, const TSharedString& animation, float x, float y);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

class KVials : public KObject {
public:
    static std::shared_ptr<KVials> Create(KGame* game);
    std::shared_ptr<KVials> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KVials"; }

    // The next colour: the spray tinted and played, that vial's bubbles.
    void OnCorrect(const TSharedString& typed) override;
    // The puff, from its start even when it is running.
    void OnError(const TSharedString& typed) override;

    int GetColour() const { return m_colour; }
    const std::shared_ptr<TAnimatedSprite>& GetPaint() const { return m_paint; }
    const std::shared_ptr<KBubbles>& GetBubbles(int colour) const { return m_bubbles[colour]; }
    const std::shared_ptr<KAnimationGraphic>& GetPuff() const { return m_puff; }

protected:
    explicit KVials(KGame* game);

private:
    std::shared_ptr<TAnimatedSprite> m_paint;
    int m_colour = 0;
    std::shared_ptr<KBubbles> m_bubbles[3];
    std::shared_ptr<KAnimationGraphic> m_puff;
};

}  // namespace TolvaGames
