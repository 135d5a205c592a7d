// The pieces of the bubble dance (games/bubble/):
//   KBubble          a bubble carrying one letter (a billboard at its centre)
//                    in one of four colours picked by the platform's
//                    generator; it rises straight up from below the screen
//                    at its speed and pops (its picture plays, the letter
//                    hides) when its letter is typed;
//   KBubbleAmbience  a light or a star of the stage that bursts now and then:
//                    first after 3 to 13 s, then every 1 to 6 s;
//   KBubblePlatform  the dancer's platform: frame 0 dark, frame 1 lit;
//   KDancer          the dancer, one of three dances picked by the platform's
//                    generator, which dances once for every pop.
//
// The bubbles are not in the game's object list: the game moves and draws
// them itself.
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

class KBillboard;
class KMoveToPos;

// A sprite on layer 0 showing the animation file; without the file a sprite
// of one frame that plays nothing (logged once per name).
std::shared_ptr<TAnimatedSprite> MakeBubbleSprite(const char* animationName);

class KBubble : public KObject {
public:
    // Where a bubble starts (below the screen) and where it heads for (above
    // it), and the band of x it starts in: 100 to 923.
    static constexpr float kStartY = 868.0f;
    static constexpr float kTargetY = -100.0f;
    static constexpr uint32_t kLeftmost = 100;
    static constexpr uint32_t kSpread = 824;
    // The label's size and box (a square of 50 around the centre).
    static constexpr uint32_t kFontSize = 50;
    static constexpr int kLabelHalf = 25;

    static std::shared_ptr<KBubble> Create(TWindow* game, const TSharedString& letter, float speed)
    {
        return (new KBubble(game, letter, speed))->GetSharedThis();
    }
    std::shared_ptr<KBubble> GetSharedThis() { return SharedAs(this); }
    ~KBubble() override;
    const char* GetClassName() const override { return "KBubble"; }

    // Placed at a random x below the screen, rising straight up at its speed;
    // a new rule replaces the old one.
    void Launch();
    // The pop, once: the picture plays, the letter hides. A popped bubble
    // stays where it popped.
    void OnCorrect(const TSharedString& typed) override;
    // Applies the move rule while it is active, then the children.
    void Update(int32_t gameTime) override;

    const TSharedString& GetLetter() const { return m_letter; }
    float GetSpeed() const { return m_speed; }
    bool IsPopped() const { return m_bPopped; }
    KMoveToPos* GetRule() const { return m_rule.get(); }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    // The colour's animation of a draw of the platform's generator (its two
    // low bits): 0 green, 1 red, 2 yellow, 3 blue.
    static const char* PictureOf(uint32_t draw);

protected:
    KBubble(TWindow* game, const TSharedString& letter, float speed);

private:
    TSharedString m_letter;
    float m_speed;
    std::shared_ptr<TAnimatedSprite> m_sprite;
    std::shared_ptr<KBillboard> m_label;
    std::unique_ptr<KMoveToPos> m_rule;
    bool m_bPopped = false;
};

class KBubbleAmbience : public KObject {
public:
    // The first burst comes 3000 to 12999 ms after construction, each later
    // one 1000 to 5999 ms after the last.
    static constexpr uint32_t kFirstBase = 3000;
    static constexpr uint32_t kFirstSpread = 10000;
    static constexpr uint32_t kNextBase = 1000;
    static constexpr uint32_t kNextSpread = 5000;

    static std::shared_ptr<KBubbleAmbience> Create(TWindow* game, const TSharedString& animation)
    {
        return (new KBubbleAmbience(game, animation))->GetSharedThis();
    }
    std::shared_ptr<KBubbleAmbience> GetSharedThis() { return SharedAs(this); }
    ~KBubbleAmbience() override;
    const char* GetClassName() const override { return "KBubbleAmbience"; }

    // Bursts once the time since the last burst passes the interval, and
    // draws the next interval.
    void Update(int32_t gameTime) override;

    int32_t GetInterval() const { return m_interval; }
    int32_t GetAccumulated() const { return m_accumulated; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KBubbleAmbience(TWindow* game, const TSharedString& animation);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    int32_t m_interval = 0;
    int32_t m_accumulated = 0;
    int32_t m_lastUpdate = 0;
};

class KBubblePlatform : public KObject {
public:
    static constexpr int32_t kDarkFrame = 0;
    static constexpr int32_t kLitFrame = 1;

    static std::shared_ptr<KBubblePlatform> Create(TWindow* game)
    {
        return (new KBubblePlatform(game))->GetSharedThis();
    }
    std::shared_ptr<KBubblePlatform> GetSharedThis() { return SharedAs(this); }
    ~KBubblePlatform() override;
    const char* GetClassName() const override { return "KBubblePlatform"; }

    // Lit or dark; never played.
    void SetLit(bool lit);
    bool IsLit() const;
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KBubblePlatform(TWindow* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

class KDancer : public KObject {
public:
    static std::shared_ptr<KDancer> Create(TWindow* game) { return (new KDancer(game))->GetSharedThis(); }
    std::shared_ptr<KDancer> GetSharedThis() { return SharedAs(this); }
    ~KDancer() override;
    const char* GetClassName() const override { return "KDancer"; }

    // Dances once (the typed text is not used).
    void OnCorrect(const TSharedString& typed) override;

    // The dance of a draw of the platform's generator (modulo 3).
    static const char* DanceOf(uint32_t draw);
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KDancer(TWindow* game);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
};

}  // namespace TolvaGames
