// The pieces of the chameleon game: the ants that march along the branch in
// a queue, each carrying one letter of the text (KAnt), the chameleon's head
// whose tongue eats the front ant (KCham) with its wandering eye (KChamEye),
// and the snail that crawls in when the whole text was typed (KSnail).
//
// The queue's slots lie on a line up the branch, 70 px apart: AntSlotPosition
// gives the point an ant stands at (its sprite's registration point). Slot 0
// is the front, under the chameleon's tongue.
//
// Every piece draws an animation file of games/chameleon/ (its sprite is its
// graphic). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game.h"

class TAnimatedSprite;

namespace TolvaGames {

class KBillboard;
class KChameleonGame;
class KRule;

// Slot 0's point before the origin is taken off, the direction the queue
// runs (normalised before use) and the offset taken off every slot point.
extern const TVec2 kAntQueueFront;
extern const TVec2 kAntQueueDirection;
extern const TVec2 kAntOrigin;
// The ants' animation file.
extern const char* const kAntAnimation;
// The ants the game starts with, which the queue always holds.
constexpr int kInitialAnts = 13;
// The slot of an ant outside the queue (a flung one).
constexpr uint32_t kNoQueueSlot = 1337;
// From one slot to the next (px).
constexpr double kAntSlotDistance = 70.0;

// The screen point of queue slot `n`: the front point plus n slot distances
// along the queue's direction, less the origin. The distance is worked out
// in double precision and kept as a float.
TVec2 AntSlotPosition(uint32_t n);

// An animated sprite of an animation file: without the file, a sprite of one
// frame that plays nothing (logged once per name).
std::shared_ptr<TAnimatedSprite> MakeChameleonSprite(const char* animationName);

// An ant: a game piece whose text is its letter (one character, or empty
// past the end of the text), shown on its label, a child that moves with it.
class KAnt : public KGamePiece {
public:
    enum State { kFollowing = 0, kMovingToFront = 1, kEaten = 2, kFlung = 3 };

    // An ant for queue slot `slot` of `game`'s queue (which must hold `slot`
    // ants by then): slot 0 walks from slot 1 to the front, slot k >= 1
    // follows the queue's ant k - 1 from slot k + 1; kNoQueueSlot stands at
    // slot 0 without a rule.
    static std::shared_ptr<KAnt> Create(KChameleonGame* game, const TSharedString& label, uint32_t slot);
    std::shared_ptr<KAnt> GetSharedThis() { return SharedAs(this); }
    ~KAnt() override;

    // Applies the rule while it is active, then updates the label.
    void Update(int32_t gameTime) override;
    // A key for every piece: a following ant takes a step (its DoAnim).
    void OnKeystroke() override;
    void Animate() override;

    // Following `leader`, 70 to 210 px behind it, at 768 px/s.
    void Follow(const std::shared_ptr<KAnt>& leader);
    // Walking to slot 0 at 768 px/s, stepping.
    void MoveToFront();
    // Eaten: hidden at slot 0, without a rule; it lets its label's picture
    // go, as it is never shown again.
    void Eat();
    // Thrown off the branch: up and left, falling and turning, until it
    // leaves the box around the screen (then it is hidden); shown in its
    // flung pose (frame 5, when the animation has it), without its label.
    void Fling();

    int GetState() const { return m_state; }
    KRule* GetRule() const { return m_rule.get(); }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }

protected:
    KAnt(KChameleonGame* game, const TSharedString& label);

private:
    void SetRule(std::unique_ptr<KRule> rule);

    int m_state = kFollowing;
    std::unique_ptr<KRule> m_rule;
    std::shared_ptr<TAnimatedSprite> m_sprite;
    KChameleonGame* m_game;  // the owner
    std::shared_ptr<KBillboard> m_label;
};

// The chameleon's wandering eye: every few seconds of game time it looks
// elsewhere (frames 0 to 4, picked by the house rand()).
class KChamEye : public KObject {
public:
    static std::shared_ptr<KChamEye> Create(KGame* game);
    std::shared_ptr<KChamEye> GetSharedThis() { return SharedAs(this); }

    void Update(int32_t gameTime) override;

    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    uint32_t GetInterval() const { return m_interval; }

protected:
    explicit KChamEye(KGame* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    uint32_t m_interval = 1000;
    uint32_t m_accumulated = 0;
    int32_t m_lastUpdate = 0;
};

// The chameleon's head at the screen's origin (its frames are registered
// onto the body), with its eye as a child; a correct key plays its tongue.
class KCham : public KObject {
public:
    static std::shared_ptr<KCham> Create(KGame* game);
    std::shared_ptr<KCham> GetSharedThis() { return SharedAs(this); }

    void OnCorrect(const TSharedString& typed) override;

    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    const std::shared_ptr<KChamEye>& GetEye() const { return m_eye; }

protected:
    explicit KCham(KGame* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    std::shared_ptr<KChamEye> m_eye;
};

// The snail of the ending, at (320, 675); OnCorrect plays its crawl.
class KSnail : public KObject {
public:
    static std::shared_ptr<KSnail> Create(KGame* game);
    std::shared_ptr<KSnail> GetSharedThis() { return SharedAs(this); }

    void OnCorrect(const TSharedString& typed) override;

    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KSnail(KGame* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

}  // namespace TolvaGames
