// The pieces of the pirate race. The three ships share one behaviour: each
// sails along the 720 px course from a base position by the progress the game
// gives it, and rocks about its own centre at 0.1 rad/s between two turning
// points once the race has started (the first correct letter reaches it).
// KWave is one of the two sea pictures that hide the ships' hulls.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;
class TWindow;

namespace TolvaGames {

// The ship family's behaviour; the three classes give picture and base.
class KShipBase : public KObject {
public:
    // Starts the rocking at the game time of the first correct letter.
    void OnCorrect(const TSharedString& typed) override;
    // Once started: rocks by the time since the last update and sails to
    // base + progress.
    void Update(int32_t gameTime) override;

    // The rocking angle starts at 3.14; between the turning points the ship
    // tilts towards the other one.
    static constexpr float kStartAngle = 3.14f;
    static constexpr float kLowTurn = 3.0f;
    static constexpr float kHighTurn = 3.3f;

    float m_progress = 0.0f;  // px along the course; written by the game
    float m_baseX;
    float m_baseY;
    float m_angle = kStartAngle;
    bool m_bForward = false;
    bool m_bStarted = false;
    int32_t m_nLastUpdate = 0;

    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KShipBase(TWindow* parent, const char* picture, float baseX, float baseY);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

class KPirateShip : public KShipBase {
public:
    static std::shared_ptr<KPirateShip> Create(TWindow* parent) { return (new KPirateShip(parent))->GetSharedThis(); }
    std::shared_ptr<KPirateShip> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPirateShip"; }

protected:
    explicit KPirateShip(TWindow* parent);
};

class KTreasureShip : public KShipBase {
public:
    static std::shared_ptr<KTreasureShip> Create(TWindow* parent)
    {
        return (new KTreasureShip(parent))->GetSharedThis();
    }
    std::shared_ptr<KTreasureShip> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KTreasureShip"; }

protected:
    explicit KTreasureShip(TWindow* parent);
};

class KVikingShip : public KShipBase {
public:
    static std::shared_ptr<KVikingShip> Create(TWindow* parent) { return (new KVikingShip(parent))->GetSharedThis(); }
    std::shared_ptr<KVikingShip> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KVikingShip"; }

protected:
    explicit KVikingShip(TWindow* parent);
};

// A sea picture centred on the screen.
class KWave : public KObject {
public:
    static std::shared_ptr<KWave> Create(TWindow* parent, const TSharedString& picture)
    {
        return (new KWave(parent, picture))->GetSharedThis();
    }
    std::shared_ptr<KWave> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KWave"; }

    // Plays the sprite's "DoAnim".
    void OnCorrect(const TSharedString& typed) override;

protected:
    KWave(TWindow* parent, const TSharedString& picture);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

}  // namespace TolvaGames
