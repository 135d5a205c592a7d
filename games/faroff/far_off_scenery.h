// The far-off voyage's backdrop and instruments: the clouds, the ocean, the
// home coast left behind (west) and the far coast ahead (east), three vessels
// sailing past and the two dials of the gondola. The game builds them, starts
// their clocks and tells the dials what to show; they hold no rules of play.
//
// The scrolling objects (clouds, both coasts, the vessels) wait on a started
// flag set by their first correct-key hook (which may come at game time 0);
// from then on they drift left at their own speed (a vessel at 100 px/s once
// the race is finishing). Their x is their base x plus the scroll offset; the
// clouds and the far coast stand on whole pixels.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;
class TSprite;
class TWindow;

namespace TolvaGames {

class KGraphic;

// The common base of the six scrolling objects.
class KFarOffScroller : public KObject {
public:
    // Starts the object's clock on the first call; later calls do nothing.
    void OnCorrect(const TSharedString& typed) override;
    // Nothing before the start; then one scroll step to `gameTime`.
    void Update(int32_t gameTime) override;

    bool IsStarted() const { return m_bStarted; }
    float GetBaseX() const { return m_baseX; }
    float GetScrollOffset() const { return m_scrollOffset; }
    // The x the object is placed at: base x + scroll offset.
    float GetX() const { return m_baseX + m_scrollOffset; }
    // The game places the far coast anew: base x, scroll offset 0.
    void SetBase(float baseX);
    // The speed used now (px/s, leftwards).
    virtual float GetSpeed() const { return m_speed; }

protected:
    KFarOffScroller(TWindow* game, float baseX, float y, float speed, bool wholePixels);
    // Places the object at (base x + scroll offset, y).
    void Place();

private:
    float m_baseX;
    float m_y;
    float m_speed;
    bool m_bWholePixels;
    float m_scrollOffset = 0.0f;
    bool m_bStarted = false;
    int32_t m_lastUpdate = 0;
};

// A vessel: an animation that bobs where it is, and a finishing flag that
// sends it off at 100 px/s.
class KFarOffShip : public KFarOffScroller {
public:
    static constexpr float kFinishingSpeed = 100.0f;

    float GetSpeed() const override;
    void SetFinishing() { m_bFinishing = true; }
    bool IsFinishing() const { return m_bFinishing; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KFarOffShip(TWindow* game, const char* animation, float baseX, float y, float speed);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    bool m_bFinishing = false;
};

class KClouds : public KFarOffScroller {
public:
    static std::shared_ptr<KClouds> Create(TWindow* game) { return (new KClouds(game))->GetSharedThis(); }
    std::shared_ptr<KClouds> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KClouds"; }

protected:
    explicit KClouds(TWindow* game);
};

class KWestLand : public KFarOffScroller {
public:
    static std::shared_ptr<KWestLand> Create(TWindow* game) { return (new KWestLand(game))->GetSharedThis(); }
    std::shared_ptr<KWestLand> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KWestLand"; }

protected:
    explicit KWestLand(TWindow* game);
};

class KEastLand : public KFarOffScroller {
public:
    // Where the far coast starts, and where a finished race brings it.
    static constexpr float kStartX = 20512.0f;
    static constexpr float kFinishX = 1324.0f;

    static std::shared_ptr<KEastLand> Create(TWindow* game) { return (new KEastLand(game))->GetSharedThis(); }
    std::shared_ptr<KEastLand> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KEastLand"; }

protected:
    explicit KEastLand(TWindow* game);
};

class KNorman : public KFarOffShip {
public:
    static std::shared_ptr<KNorman> Create(TWindow* game) { return (new KNorman(game))->GetSharedThis(); }
    std::shared_ptr<KNorman> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KNorman"; }

protected:
    explicit KNorman(TWindow* game);
};

class KTallShip : public KFarOffShip {
public:
    static std::shared_ptr<KTallShip> Create(TWindow* game) { return (new KTallShip(game))->GetSharedThis(); }
    std::shared_ptr<KTallShip> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KTallShip"; }

protected:
    explicit KTallShip(TWindow* game);
};

class KSteamboat : public KFarOffShip {
public:
    static std::shared_ptr<KSteamboat> Create(TWindow* game) { return (new KSteamboat(game))->GetSharedThis(); }
    std::shared_ptr<KSteamboat> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSteamboat"; }

protected:
    explicit KSteamboat(TWindow* game);
};

// The sea's band at (0, 371); it only rolls its crests.
class KOcean : public KObject {
public:
    static std::shared_ptr<KOcean> Create(TWindow* game) { return (new KOcean(game))->GetSharedThis(); }
    std::shared_ptr<KOcean> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KOcean"; }

protected:
    explicit KOcean(TWindow* game);
};

// The altitude gauge at (157, 675): a needle that slides between 35 px above
// and 35 px below the face's middle, under the cover.
class KDialLeft : public KObject {
public:
    static constexpr float kLimit = 35.0f;

    static std::shared_ptr<KDialLeft> Create(TWindow* game) { return (new KDialLeft(game))->GetSharedThis(); }
    std::shared_ptr<KDialLeft> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KDialLeft"; }

    // The needle at (0, v) relative to the dial, v clamped to -35 .. 35.
    void SetValue(float value);
    // The value 0.5 lower or higher (not clamped), and the needle after it.
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;

    float GetValue() const { return m_value; }
    const std::shared_ptr<KGraphic>& GetNeedle() const { return m_needle; }

protected:
    explicit KDialLeft(TWindow* game);

private:
    std::shared_ptr<KGraphic> m_needle;
    std::shared_ptr<KGraphic> m_cover;
    float m_value = 35.0f;
};

// The climb indicator at (866, 675): a needle that rests in one of three
// positions (0.3 rad up, level, 0.3 rad down) and steps one toward the side
// called. Its needle and cover are drawn by DrawNeedle, over everything.
class KDialRight : public KObject {
public:
    static constexpr float kStep = 0.3f;

    static std::shared_ptr<KDialRight> Create(TWindow* game) { return (new KDialRight(game))->GetSharedThis(); }
    std::shared_ptr<KDialRight> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KDialRight"; }

    // One step back (climbing) or forward (sinking), never past the end.
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;
    // The needle, then the cover, in 2D.
    void DrawNeedle();

    const std::shared_ptr<TSprite>& GetNeedle() const { return m_needle; }
    const std::shared_ptr<TSprite>& GetCover() const { return m_cover; }

protected:
    explicit KDialRight(TWindow* game);

private:
    std::shared_ptr<TSprite> m_needle;
    std::shared_ptr<TSprite> m_cover;
    bool m_bTurnedBack = false;
    bool m_bTurnedForward = false;
};

}  // namespace TolvaGames
