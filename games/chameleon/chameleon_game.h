// KChameleonGame: a chameleon on a branch eats ants. A queue of 13 ants, each
// carrying the next character of the text, marches along the branch to the
// chameleon's mouth. A correct key plays the tongue, the front ant is eaten
// and a new ant joins the tail with the next character not yet handed out
// (none past the end of the text); a wrong key throws an unlabelled ant off
// the branch with a yell. When its host reports the whole text typed
// (SetWon) a snail crawls in and the game is finished 2000 ms of game time
// later; the host may also set the finished flag itself to end at once.
//
// The game has no first-key wait: its clock runs from its construction.
// Layers from the bottom: the body picture (the scene, the branch, the
// chameleon's body), the snail once added, the ants (newer under older), the
// chameleon's head and eye, the leaves.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game.h"
#include "games/framework/sprite_reserve.h"

class TAnimatedSprite;
class TSound;

namespace TolvaGames {

class KAnt;
class KCham;
class KGraphic;
class KSnail;

class KChameleonGame : public KGame {
public:
    // The scene for `text`: the chameleon, 13 ants, the pictures, the snail
    // (not shown yet) and the sounds.
    explicit KChameleonGame(const TSharedString& text);
    ~KChameleonGame() override;

    // The body picture, the objects, the leaves, in a 2D block of its own.
    void Draw() override;
    // The tongue, the front ant eaten, a new ant at the tail, the next ant
    // to the front, every following ant a step, the slurp.
    void OnCorrectKey(const TSharedString& typed) override;
    // An unlabelled ant flung off slot 0, every following ant a step, one of
    // the five yells; the queue stays.
    void OnWrongKey(const TSharedString& typed) override;
    // The ending's clock, then the objects.
    void Update(int32_t gameTime) override;

    // The snail ending: the snail joins the objects (drawn lowest but the
    // body) and crawls; finished once more than 2000 ms of game time have
    // passed. Only the first call does anything.
    void SetWon();
    // One ant at the tail of the queue with the next character (empty past
    // the end of the text).
    void AddAnt();

    // A sprite for a new ant: the one made ready between keys, its script
    // host set up, when there is one; else a new one.
    std::shared_ptr<TAnimatedSprite> TakeAntSprite();
    std::shared_ptr<TAnimatedSprite> GetReadySprite() const;

    const std::deque<std::shared_ptr<KAnt>>& GetAntQueue() const { return m_ants; }
    const std::shared_ptr<KCham>& GetChameleon() const { return m_cham; }
    const std::shared_ptr<KSnail>& GetSnail() const { return m_snail; }
    const std::shared_ptr<KAnt>& GetLastFlungAnt() const { return m_lastFlung; }
    const std::shared_ptr<KGraphic>& GetBody() const { return m_body; }
    const std::shared_ptr<KGraphic>& GetLeaf() const { return m_leaf; }
    int32_t GetNextLetterIndex() const { return m_nextLetter; }
    bool IsEndStarted() const { return m_endStarted; }

    // Finished: the host reads it on its timer and may set it itself.
    bool m_bFinished = false;

private:
    TSharedString m_text;
    int32_t m_nextLetter = 0;
    std::deque<std::shared_ptr<KAnt>> m_ants;
    std::shared_ptr<KCham> m_cham;
    std::shared_ptr<KGraphic> m_body;
    std::shared_ptr<KGraphic> m_leaf;
    std::shared_ptr<KSnail> m_snail;
    std::shared_ptr<TSound> m_slurp;
    std::array<std::shared_ptr<TSound>, 5> m_yells;
    std::shared_ptr<KAnt> m_lastFlung;
    // The ants' sprites, made ready and let go between keys.
    KSpriteReserve m_sprites;
    int32_t m_lastUpdate = 0;
    uint32_t m_endElapsed = 0;
    bool m_endStarted = false;
};

}  // namespace TolvaGames
