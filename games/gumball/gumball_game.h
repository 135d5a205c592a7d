// KGumballGame: the paint lab. Ten gumballs, each carrying a letter of the
// text, queue from the right towards the paint; every correct key sprays the
// front one, which leaves, a gumball with the next letter joins at the back,
// the vials pick a colour and a painted gumball of that colour joins the
// queue on the left, and a ball rolls down the tube. A wrong key puffs
// smoke over the vials.
//
// The game has no clock of its own: it runs from construction, and its host
// ends it with SetWon or SetLost. It then shows the win picture (for either
// flag: the lab is happy to have painted what it did) or the lose picture,
// and raises its finished flag on the first update more than 2000 ms after
// the update that saw the end.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "games/framework/game.h"
#include "games/framework/sprite_reserve.h"

class TAnimatedSprite;
class TSound;

class TAnimatedTexture;

namespace TolvaGames {

class KGraphic;
class KGumball;
class KPaintedGumball;
class KTube;
class KVials;

class KGumballGame : public KGame {
public:
    static constexpr size_t kQueueLength = 10;
    static constexpr size_t kPaintedQueueLength = 3;
    // How long the end shows before the finished flag (ms).
    static constexpr uint32_t kEndMs = 2000;

    explicit KGumballGame(const TSharedString& text);
    ~KGumballGame() override;

    const char* GetClassName() const override { return "KGumballGame"; }

    // The vials' and red gumball's pictures, the objects, then the end
    // picture.
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;

    void SetWon() { m_bWon = true; }
    void SetLost() { m_bLost = true; }
    bool IsWon() const { return m_bWon; }
    bool IsLost() const { return m_bLost; }
    bool IsFinished() const { return m_bFinished; }
    bool HasFirstKey() const { return m_bFirstKey; }

    // A queue piece's sprite: the one made ready between keys, its script
    // host set up, when there is one; else a new one.
    std::shared_ptr<TAnimatedSprite> TakeSprite(const TSharedString& animation) { return m_sprites.Take(animation); }
    const KSpriteReserve& GetSprites() const { return m_sprites; }

    const std::vector<std::shared_ptr<KGumball>>& GetQueue() const { return m_queue; }
    const std::vector<std::shared_ptr<KPaintedGumball>>& GetPaintedQueue() const { return m_painted; }
    const std::shared_ptr<KTube>& GetTube() const { return m_tube; }
    const std::shared_ptr<KVials>& GetVials() const { return m_vials; }
    const std::shared_ptr<KGraphic>& GetVialsPicture() const { return m_vialsPicture; }

private:
    void AddGumball();
    void AddPaintedGumball(int colour);

    std::shared_ptr<TSound> m_wrongSound;
    std::shared_ptr<TSound> m_startSound;
    std::shared_ptr<TSound> m_spraySound;
    std::shared_ptr<TSound> m_spinSound;
    // The queues' sprites, made ready and let go between keys.
    KSpriteReserve m_sprites;
    std::vector<std::shared_ptr<KGumball>> m_queue;
    std::vector<std::shared_ptr<KPaintedGumball>> m_painted;
    // The painted gumballs' three animations, held for the game's life: a
    // colour whose last gumball left is not read and decoded again on the
    // key that paints the next one.
    std::vector<std::shared_ptr<TAnimatedTexture>> m_paintedAnimations;
    std::shared_ptr<KTube> m_tube;
    std::shared_ptr<KVials> m_vials;
    std::shared_ptr<KGraphic> m_vialsPicture;
    std::shared_ptr<KGraphic> m_redGumballPicture;
    std::shared_ptr<KGraphic> m_holes;
    std::shared_ptr<KGraphic> m_winPicture;
    std::shared_ptr<KGraphic> m_losePicture;
    bool m_bFirstKey = false;
    TSharedString m_text;
    int m_nextLetter = 0;
    uint32_t m_lastUpdate = 0;
    uint32_t m_sinceEnd = 0;
    bool m_bEndSeen = false;  // an update has seen the won or lost flag
    bool m_bWon = false;
    bool m_bLost = false;
    bool m_bFinished = false;
};

}  // namespace TolvaGames
