// The pieces of the rock slide (pictures under games/rockslide/):
//   KRock     a rock carrying one letter of the word dealt, in its column
//             (one column a letter) at the top of the cliff; it falls, once
//             dropped, by its physics rule, which it owns;
//   KClimber  the climber: a step up a finished word (its move rule, which
//             it owns, a new one replacing the old), the climb onto the top
//             when the game is won, the fall off the screen when it is lost;
//   KGoat     the goat on its ledge, bleating into its animation at random
//             intervals once the game updates its objects.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;
class TAnimatedTexture;

namespace TolvaGames {

class KBillboard;
class KMoveToPos;
class KMovementPhysics;

class KRock : public KObject {
public:
    // Where the rocks of a word hang before they drop: column c at
    // (kLeft + kColumnWidth x c, kTop).
    static constexpr float kLeft = 34.0f;
    static constexpr float kColumnWidth = 65.0f;
    static constexpr float kTop = 176.0f;

    static std::shared_ptr<KRock> Create(TWindow* game, const TSharedString& letter, int column)
    {
        return (new KRock(game, letter, column))->GetSharedThis();
    }
    std::shared_ptr<KRock> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRock"; }
    ~KRock() override;

    // Applies the physics rule while it is active, then the children's
    // updates.
    void Update(int32_t gameTime) override;

    // The rule that carries the rock, replacing (and deleting) the last one.
    void SetPhysics(std::unique_ptr<KMovementPhysics> rule);
    // Drops the rule: the rock stays where it is.
    void ClearPhysics();
    KMovementPhysics* GetPhysics() const { return m_physics.get(); }

    const TSharedString& GetLetter() const { return m_letter; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }
    int GetColumn() const { return m_column; }

    // The picture of a draw of the platform's generator (modulo 3).
    static TSharedString PictureOf(uint32_t draw);

protected:
    KRock(TWindow* game, const TSharedString& letter, int column);

private:
    TSharedString m_letter;
    std::shared_ptr<KBillboard> m_label;
    std::unique_ptr<KMovementPhysics> m_physics;
    int m_column = 0;
};

class KClimber : public KObject {
public:
    // How far a word lifts the climber (px) and how fast he moves (px/s).
    static constexpr float kStep = 18.5f;
    static constexpr float kSpeed = 100.0f;
    // How far the fall of a lost game carries him (px): off the screen.
    static constexpr float kFall = 2000.0f;

    static std::shared_ptr<KClimber> Create(TWindow* game) { return (new KClimber(game))->GetSharedThis(); }
    std::shared_ptr<KClimber> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KClimber"; }
    ~KClimber() override;

    // A finished word: one step up, the climb played once more.
    void OnCorrect(const TSharedString& typed) override;
    // The end: up onto the top (won) or down off the screen (lost).
    void PlayEnd(bool won);

    // The move rule, when there is one.
    KMoveToPos* GetMoveRule() const { return m_move.get(); }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    // The animation shown: the climb, the fall or the climb onto the top.
    const std::shared_ptr<TAnimatedTexture>& GetClimbTexture() const { return m_climb; }
    const std::shared_ptr<TAnimatedTexture>& GetFallTexture() const { return m_fall; }
    const std::shared_ptr<TAnimatedTexture>& GetMountTexture() const { return m_mount; }

protected:
    explicit KClimber(TWindow* game);

private:
    void MoveBy(float dy);

    std::shared_ptr<TAnimatedSprite> m_sprite;
    std::shared_ptr<TAnimatedTexture> m_climb;
    std::shared_ptr<TAnimatedTexture> m_fall;
    std::shared_ptr<TAnimatedTexture> m_mount;
    std::unique_ptr<KMoveToPos> m_move;
};

class KGoat : public KObject {
public:
    // The wait before the first bleat (ms), and the range of the later ones:
    // kShortest to kShortest + kSpread - 1.
    static constexpr int32_t kFirstInterval = 10000;
    static constexpr int32_t kShortest = 3000;
    static constexpr uint32_t kSpread = 10000;

    static std::shared_ptr<KGoat> Create(TWindow* game) { return (new KGoat(game))->GetSharedThis(); }
    std::shared_ptr<KGoat> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KGoat"; }
    ~KGoat() override;

    // Plays the animation once more than the interval has passed since the
    // last one (or since the goat was made), then draws the next interval.
    void Update(int32_t gameTime) override;

    int32_t GetInterval() const { return m_interval; }
    int32_t GetAccumulated() const { return m_accumulated; }
    // How often the animation was started.
    int GetPlays() const { return m_plays; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KGoat(TWindow* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    int32_t m_interval = kFirstInterval;
    int32_t m_accumulated = 0;
    int32_t m_lastUpdate = 0;
    int m_plays = 0;
};

}  // namespace TolvaGames
