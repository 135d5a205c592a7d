// KFarOffGame: the far-off voyage. The player's airship flies over the ocean
// at (600, 200) while clouds drift, the coasts scroll by and three vessels
// sail past. Two rows of letter tiles run along the foot of the screen: the
// upper row holds the text around the typing position (the next character at
// slot 4, x 488), the lower one what was typed under it (wrong characters
// red, characters typed out of rhythm 30 px lower).
//
// The host writes the typist's pace before each key and on its timer: 0
// steady, 1 faster, -1 slower, -10 no key for a second. A steady pace lifts
// the airship back to its cruising height; any other sinks it. From a drop of
// 150 it falls, at 250 it crashes into the sea (race over) and the game is
// finished once the splash shows its last frame. A finished race (FinishRace)
// brings the far coast in from x 1324 and the game is finished when it
// reaches x -155, about 14.8 s later; without it the coast gets there from
// x 20512 after some 206.7 s.
//
// Nothing moves before the first key: the game and the airship wait on their
// started flags (a key at game time 0 starts them too), the scenery on its
// first correct-key hook. Tiles stay in the game's lists while it lives; a
// tile eaten from a row lets its label's picture go.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game.h"

class TAnimatedSprite;
class TAnimatedTexture;
class TSound;

namespace TolvaGames {

class KBillboard;
class KClouds;
class KDialLeft;
class KDialRight;
class KEastLand;
class KFarOffGame;
class KNorman;
class KOcean;
class KRule;
class KSteamboat;
class KTallShip;
class KWestLand;

// The rows' places.
constexpr float kTileStep = 47.0f;
constexpr float kUpcomingRowY = 640.0f;
constexpr float kTypedRowY = 700.0f;
constexpr float kFirstSlotX = 300.0f;
constexpr int kUpcomingTiles = 10;
constexpr int kTypedTiles = 4;
// Slot `slot` of the upper row or, with `typedRow`, of the lower one.
TVec2 TileSlot(int slot, bool typedRow);

// A letter tile: a game piece whose text is its character.
class KTextTile : public KGamePiece {
public:
    enum State { kFollowing = 0, kMovingToFront = 1, kEaten = 2 };
    // How far a tile typed out of rhythm stands below its row.
    static constexpr float kLowered = 30.0f;
    static constexpr float kSpeed = 7680.0f;
    static constexpr uint32_t kLabelSize = 43;

    // Tile `index` of the game's upper row (which holds `index` tiles by
    // then): tile 0 moves from slot 1 to the front, the others follow tile
    // index - 1 from slot index + 1.
    static std::shared_ptr<KTextTile> Create(KFarOffGame* game, const TSharedString& character, int index);
    // The same on the lower row, from a start 30 px lower when `lowered`,
    // labelled red when `wrong`.
    static std::shared_ptr<KTextTile> CreateTyped(KFarOffGame* game, const TSharedString& character, int index,
                                                  bool wrong, bool lowered);
    std::shared_ptr<KTextTile> GetSharedThis() { return SharedAs(this); }
    ~KTextTile() override;

    // Applies the rule while it is active, then the children.
    void Update(int32_t gameTime) override;
    void OnKeystroke() override { }
    void Animate() override { }

    // Following `leader` 47 to 141 px behind it at 7680 px/s.
    void Follow(const std::shared_ptr<KTextTile>& leader);
    // To slot 0 of the upper row, or of the lower one, at 7680 px/s.
    void MoveToFront(bool typedRow);
    // Eaten: no rule, hidden at the upper row's slot 0; its label's picture
    // goes, as it is never shown again.
    void Eat();

    int GetState() const { return m_state; }
    KRule* GetRule() const { return m_rule.get(); }
    // Where the tile stands in its game's object list.
    size_t GetObjectIndex() const { return m_objectIndex; }
    void SetObjectIndex(size_t index) { m_objectIndex = index; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }
    bool IsWrong() const { return m_bWrong; }
    bool IsLowered() const { return m_bLowered; }

protected:
    KTextTile(KFarOffGame* game, const TSharedString& character);

private:
    static std::shared_ptr<KTextTile> Make(KFarOffGame* game, const TSharedString& character, int index, bool typedRow,
                                           bool wrong, bool lowered);
    // A new rule replaces the old one.
    void SetRule(std::unique_ptr<KRule> rule);

    int m_state = kFollowing;
    std::unique_ptr<KRule> m_rule;
    std::shared_ptr<KBillboard> m_label;
    bool m_bWrong = false;
    bool m_bLowered = false;
    size_t m_objectIndex = 0;
};

// The airship.
class KBlimp : public KObject {
public:
    static constexpr float kCruiseX = 600.0f;
    static constexpr float kCruiseY = 200.0f;
    // The drop from which it falls, its fall's speed and the drop at which
    // it is lost.
    static constexpr float kFallFrom = 150.0f;
    static constexpr float kFallSpeed = 50.0f;
    static constexpr float kLostAt = 250.0f;

    static std::shared_ptr<KBlimp> Create(KFarOffGame* game) { return (new KBlimp(game))->GetSharedThis(); }
    std::shared_ptr<KBlimp> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KBlimp"; }

    // Rises, sinks or falls by the pace from the last update; nothing before
    // its first key or once crashed.
    void Update(int32_t gameTime) override;
    // A key in rhythm: the normal animation (unless crashed); starts the
    // clock on the first key.
    void OnCorrect(const TSharedString& typed) override;
    // A key out of rhythm or wrong: the sputter (unless crashed).
    void OnError(const TSharedString& typed) override;
    // Into the sea: the splash plays once where the airship is.
    void Crash();
    // Whether the splash shows its last frame (at once without a splash of
    // more than one frame).
    bool IsSplashOver() const;

    float GetDrop() const { return m_drop; }
    void SetDrop(float drop) { m_drop = drop; }
    bool IsFalling() const { return m_bFalling; }
    void SetFalling() { m_bFalling = true; }
    bool IsFinishing() const { return m_bFinishing; }
    void SetFinishing() { m_bFinishing = true; }
    bool IsCrashed() const { return m_bCrashed; }
    bool IsStarted() const { return m_bStarted; }
    int32_t GetPace() const { return m_pace; }
    void SetPace(int32_t pace) { m_pace = pace; }
    float GetTilt() const { return m_tilt; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    // Which animation shows: 0 normal, 1 sputter, 2 splash.
    int GetLook() const { return m_look; }

protected:
    explicit KBlimp(KFarOffGame* game);

private:
    void Start();
    void Show(int look);

    std::shared_ptr<TAnimatedSprite> m_sprite;
    std::array<std::shared_ptr<TAnimatedTexture>, 3> m_looks;
    float m_drop = 0.0f;
    bool m_bFalling = false;
    bool m_bFinishing = false;
    bool m_bCrashed = false;
    int32_t m_pace = 0;
    float m_tilt = 3.14f;
    bool m_bTiltRising = false;
    bool m_bStarted = false;
    int32_t m_lastUpdate = 0;
    int m_look = 0;
};

class KFarOffGame : public KGame {
public:
    // What the host writes.
    static constexpr int32_t kPaceIdle = -10;
    static constexpr int32_t kPaceSlower = -1;
    static constexpr int32_t kPaceSteady = 0;
    static constexpr int32_t kPaceFaster = 1;
    // The far coast's x at which the game is finished.
    static constexpr float kCoastGone = -155.0f;
    // The right dial steps at most once in this time (ms).
    static constexpr uint32_t kDialStepMs = 500;

    // The speed goal does not change play.
    KFarOffGame(const TSharedString& text, int32_t speedGoal);
    ~KFarOffGame() override;

    const char* GetClassName() const override { return "KFarOffGame"; }
    void Draw() override;
    void OnCorrectKey(const TSharedString& typed) override;
    void OnWrongKey(const TSharedString& typed) override;
    void Update(int32_t gameTime) override;
    // The objects' update and draw passes skip the eaten tiles before the
    // oldest tile still in a row (all hidden): a long race costs no more a
    // tick than a short one.
    size_t GetLiveStart() const;

    // The race was completed: the far coast comes in from x 1324; the
    // airship and the vessels finish.
    void FinishRace();
    // The race failed: the airship falls.
    void FailRace();

    void AddUpcomingTile();
    void AddTypedTile(const TSharedString& character, bool wrong, bool lowered);

    int32_t GetPace() const { return m_pace; }
    void SetPace(int32_t pace) { m_pace = pace; }
    bool IsFinished() const { return m_bFinished; }
    bool IsRaceOver() const { return m_bRaceOver; }
    bool IsStarted() const { return m_bStarted; }

    const TSharedString& GetText() const { return m_text; }
    const std::deque<std::shared_ptr<KTextTile>>& GetUpcomingTiles() const { return m_upcoming; }
    const std::deque<std::shared_ptr<KTextTile>>& GetTypedTiles() const { return m_typed; }
    const std::shared_ptr<KBlimp>& GetBlimp() const { return m_blimp; }
    const std::shared_ptr<KOcean>& GetOcean() const { return m_ocean; }
    const std::shared_ptr<KWestLand>& GetWestLand() const { return m_westLand; }
    const std::shared_ptr<KEastLand>& GetEastLand() const { return m_eastLand; }
    const std::shared_ptr<KClouds>& GetClouds() const { return m_clouds; }
    const std::shared_ptr<KNorman>& GetNorman() const { return m_norman; }
    const std::shared_ptr<KTallShip>& GetTallShip() const { return m_tallShip; }
    const std::shared_ptr<KSteamboat>& GetSteamboat() const { return m_steamboat; }
    const std::shared_ptr<KDialLeft>& GetDialLeft() const { return m_dialLeft; }
    const std::shared_ptr<KDialRight>& GetDialRight() const { return m_dialRight; }
    // Whether the ship sound i (tall ship, Norman, steamboat) plays.
    bool IsShipSoundPlaying(int i) const { return m_shipPlaying[static_cast<size_t>(i)]; }

private:
    // The front tile of the upper row is eaten and a new one joins its end;
    // the oldest typed tile goes.
    void AdvanceRows();
    void AddTile(const std::shared_ptr<KTextTile>& tile);
    void StartOnce();
    void UpdateShipSounds();

    TSharedString m_text;
    int32_t m_nextLetter = 0;
    std::deque<std::shared_ptr<KTextTile>> m_upcoming;
    std::deque<std::shared_ptr<KTextTile>> m_typed;
    // The objects the constructor added, the first tiles among them.
    size_t m_sceneEnd = 0;
    std::shared_ptr<KBlimp> m_blimp;
    std::shared_ptr<KOcean> m_ocean;
    std::shared_ptr<KWestLand> m_westLand;
    std::shared_ptr<KEastLand> m_eastLand;
    std::shared_ptr<KClouds> m_clouds;
    std::shared_ptr<KNorman> m_norman;
    std::shared_ptr<KTallShip> m_tallShip;
    std::shared_ptr<KSteamboat> m_steamboat;
    std::shared_ptr<KDialLeft> m_dialLeft;
    std::shared_ptr<KDialRight> m_dialRight;
    std::array<std::shared_ptr<TSound>, 3> m_shipSounds;
    std::array<bool, 3> m_shipPlaying{};
    bool m_bStarted = false;
    int32_t m_lastUpdate = 0;
    float m_previousDial = 0.0f;
    uint32_t m_dialTimer = 0;
    int32_t m_pace = 0;
    bool m_bFinished = false;
    bool m_bRaceOver = false;
};

}  // namespace TolvaGames
