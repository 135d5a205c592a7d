// The shark race's sea life: the swimmers that a correct key may set off
// across the window (ray, whale, fish school, seahorse), the shark that dives
// past, and the picture-by-picture animations (the water's light, the shark
// attack of a lost race, the treasure of a won one). Their art lies under
// games/shark/.
//
// Each swimmer waits at its start until OnCorrect sets it off, then swims
// right until it passes x 1200 and waits at its start again; an active one
// ignores OnCorrect. A swimmer moves on each update by its velocity times the
// time since it was set off (not since the last update), so it speeds up as
// it goes. The ray, whale and school start their "DoAnim" again on every
// update inside their window of x; the seahorse zigzags by bands of x.
//
// The frame animations step to their next picture on the first update more
// than 200 ms after the last step; the time past 200 ms is dropped. They keep
// the game time of their construction as their last update, so the first
// update after a long wait steps at once.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "games/framework/game_object.h"

class TAnimatedSprite;
class TSound;
class TTexture;

namespace TolvaGames {

class KGame;

// The swimmers' shared behaviour; each class gives its picture, start,
// velocity and rule.
class KSharkSwimmer : public KObject {
public:
    // Sets the swimmer off unless it is swimming already.
    void OnCorrect(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    bool IsActive() const { return m_active; }
    float GetVelocityY() const { return m_vy; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    // The rule after moving: a window of x in which every update starts
    // "DoAnim" again, and whether the swimmer moves along x only.
    struct Path {
        float startX, startY;
        float vx, vy;
        float animLeft, animRight;  // both 0: no window
        bool alongXOnly;
    };

    // `texture` is an animation or a plain picture.
    KSharkSwimmer(KGame* game, const std::shared_ptr<TTexture>& texture, const Path& path);
    // What the swimmer does after moving, before the check of the edge.
    virtual void AfterMove();

    KGame* m_game;
    std::shared_ptr<TAnimatedSprite> m_sprite;
    Path m_path;
    bool m_active = false;
    float m_x, m_y;
    float m_vy;
    int32_t m_setOff = 0;
};

class KRay : public KSharkSwimmer {
public:
    static std::shared_ptr<KRay> Create(KGame* game) { return (new KRay(game))->GetSharedThis(); }
    std::shared_ptr<KRay> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRay"; }

protected:
    explicit KRay(KGame* game);
};

class KWhale : public KSharkSwimmer {
public:
    static std::shared_ptr<KWhale> Create(KGame* game) { return (new KWhale(game))->GetSharedThis(); }
    std::shared_ptr<KWhale> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KWhale"; }

protected:
    explicit KWhale(KGame* game);
};

class KSchool : public KSharkSwimmer {
public:
    static std::shared_ptr<KSchool> Create(KGame* game) { return (new KSchool(game))->GetSharedThis(); }
    std::shared_ptr<KSchool> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSchool"; }

protected:
    explicit KSchool(KGame* game);
};

class KSeahorse : public KSharkSwimmer {
public:
    static std::shared_ptr<KSeahorse> Create(KGame* game) { return (new KSeahorse(game))->GetSharedThis(); }
    std::shared_ptr<KSeahorse> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSeahorse"; }

    // Rising (+ zigzag speed) in the bands (0, 50), (200, 250) ... (1000,
    // 1050), sinking (-) in (100, 150), (300, 350) ... (900, 950), bounds
    // excluded; elsewhere the vertical speed stays.
    static float ZigzagVelocity(float x, float vy, float zigzagSpeed);

protected:
    explicit KSeahorse(KGame* game);
    void AfterMove() override;

private:
    float m_zigzagSpeed = 1.0f;
};

// The shark diving past, head down, its five pictures cycling every 100 ms.
class KShark : public KObject {
public:
    static std::shared_ptr<KShark> Create(KGame* game, const std::shared_ptr<TSound>& swimBy)
    {
        return (new KShark(game, swimBy))->GetSharedThis();
    }
    std::shared_ptr<KShark> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KShark"; }

    // Sets the shark off, with its sound, unless it is diving already.
    void OnCorrect(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    bool IsActive() const { return m_active; }
    int GetPictureIndex() const { return m_picture; }

protected:
    KShark(KGame* game, const std::shared_ptr<TSound>& swimBy);

private:
    KGame* m_game;
    std::shared_ptr<TSound> m_swimBy;
    std::shared_ptr<TSprite> m_sprite;
    std::vector<std::shared_ptr<TTexture>> m_pictures;
    int m_picture = 1;
    uint32_t m_pictureClock = 0;
    float m_x, m_y;
    bool m_active = false;
    int32_t m_lastUpdate = 0;
};

// The picture-by-picture animations.
class KSharkFrames : public KObject {
public:
    // Steps to the next picture more than 200 ms after the last step. Child
    // objects are not updated.
    void Update(int32_t gameTime) override;
    int GetPictureIndex() const { return m_picture; }

protected:
    // Pictures `prefix`01 ... `prefix`NN.
    KSharkFrames(KGame* game, const char* prefix, int count);
    // The picture that follows the last one.
    virtual int AfterLast() const = 0;

private:
    std::shared_ptr<TSprite> m_sprite;
    std::vector<std::shared_ptr<TTexture>> m_pictures;
    int m_picture = 1;
    uint32_t m_pictureClock = 0;
    int32_t m_lastUpdate;
};

// Lost: the shark attack, resting on its sixth picture.
class KSharkEat : public KSharkFrames {
public:
    static std::shared_ptr<KSharkEat> Create(KGame* game) { return (new KSharkEat(game))->GetSharedThis(); }
    std::shared_ptr<KSharkEat> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSharkEat"; }

protected:
    explicit KSharkEat(KGame* game);
    int AfterLast() const override;
};

// Won: the treasure, ending on its sixth and seventh pictures by turns.
class KSharkTreasure : public KSharkFrames {
public:
    static std::shared_ptr<KSharkTreasure> Create(KGame* game) { return (new KSharkTreasure(game))->GetSharedThis(); }
    std::shared_ptr<KSharkTreasure> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSharkTreasure"; }

protected:
    explicit KSharkTreasure(KGame* game);
    int AfterLast() const override;
};

// The light from the surface, four pictures in a loop.
class KWaterAnim : public KSharkFrames {
public:
    static std::shared_ptr<KWaterAnim> Create(KGame* game) { return (new KWaterAnim(game))->GetSharedThis(); }
    std::shared_ptr<KWaterAnim> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KWaterAnim"; }

protected:
    explicit KWaterAnim(KGame* game);
    int AfterLast() const override;
};

}  // namespace TolvaGames
