// The pieces of the undersea game: the singer on the rock in the middle of
// the screen (KSinger: the tug, the sea lion, the shark or the starfish) and
// the crab that dances beside it to every right note (KCrab).
//
// Both show an animation file of games/undersea/ (the sprite is the graphic).
// The singer's animation is never played: the game shows its single frames,
// 0 at rest, 1 for a right key, 2 for a wrong one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "games/framework/game_object.h"

class TAnimatedSprite;
class TWindow;

namespace TolvaGames {

// The singers, by the index the arrows choose.
constexpr int kSingerCount = 4;
// The singer's frames.
constexpr int32_t kSingerRestFrame = 0;
constexpr int32_t kSingerRightFrame = 1;
constexpr int32_t kSingerWrongFrame = 2;

// The animation of singer `index` (0 tug, 1 sea lion, 2 shark, 3 starfish);
// null for another index.
const char* SingerAnimationName(int index);

class KSinger : public KObject {
public:
    // The singer of `index` (0 to 3; another index shows nothing), at the
    // origin.
    static std::shared_ptr<KSinger> Create(TWindow* game, int index)
    {
        return (new KSinger(game, index))->GetSharedThis();
    }
    std::shared_ptr<KSinger> GetSharedThis() { return SharedAs(this); }
    ~KSinger() override;

    const char* GetClassName() const override { return "KSinger"; }
    int GetIndex() const { return m_index; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KSinger(TWindow* game, int index);

private:
    int m_index;
    std::shared_ptr<TAnimatedSprite> m_sprite;  // the graphic, as its own type
};

class KCrab : public KObject {
public:
    // The crab, turned by 0.15 rad, at the origin.
    static std::shared_ptr<KCrab> Create(TWindow* game) { return (new KCrab(game))->GetSharedThis(); }
    std::shared_ptr<KCrab> GetSharedThis() { return SharedAs(this); }
    ~KCrab() override;

    const char* GetClassName() const override { return "KCrab"; }
    // A right note: the crab raises its claws and lowers them ("DoAnim").
    void OnCorrect(const TSharedString& typed) override;
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KCrab(TWindow* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

}  // namespace TolvaGames
