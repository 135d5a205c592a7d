// The pieces of the penguin game (games/penguin/):
//   KIceberg           a floe carrying one word: it drifts at its velocity,
//                      colours the letters typed, and breaks up once it
//                      passes x 150 (it hides, plays the shared berg
//                      animation and its smash sound, and stands still);
//   KPenguin           the penguin's hop (jump.xml); the game moves and plays
//                      it;
//   KPenguinAnims      a one-shot animation of the scene that the game
//                      places and plays (the dive, the leap, the wins, the
//                      berg, the fin);
//   KPenFail           the fall: nine animations in turn, each showing for
//                      60 ms a frame; one switch per update at most;
//   KPenguinCrowd      four spectators on the far shelf, updated by the
//                      crowd whatever their visible flag;
//   KPenguinSpectator  one of them: animates after 10 s, then every 5 to
//   KSeal              20 s (the platform's generator); the seal the same.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;
class TAnimatedTexture;
class TSound;

namespace TolvaGames {

class KBillboard;
class KGame;

class KIceberg : public KObject {
public:
    // Where a floe breaks up (x, px).
    static constexpr float kBreakUpX = 150.0f;

    static std::shared_ptr<KIceberg> Create(KGame* game, const TSharedString& word, const TVec2& velocity,
                                            const std::shared_ptr<TAnimatedSprite>& berg,
                                            const std::shared_ptr<TSound>& smash, const TVec2& position)
    {
        return (new KIceberg(game, word, velocity, berg, smash, position))->GetSharedThis();
    }
    std::shared_ptr<KIceberg> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KIceberg"; }

    // Drifts by the time since the last update; breaks up past x 150.
    void Update(int32_t gameTime) override;
    // One more letter in the typed colour (the text itself is not used).
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString&) override { }

    // The mark-up of the word with its first `typed` letters coloured.
    static TSharedString LabelText(const TSharedString& word, int32_t typed);

    const TSharedString& GetWord() const { return m_word; }
    const TSharedString& GetLabelText() const { return m_labelText; }
    int32_t GetLettersTyped() const { return m_typed; }
    TVec2 GetVelocity() const { return m_velocity; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }

protected:
    KIceberg(KGame* game, const TSharedString& word, const TVec2& velocity,
             const std::shared_ptr<TAnimatedSprite>& berg, const std::shared_ptr<TSound>& smash, const TVec2& position);

private:
    void ShowLabel();

    bool m_active = false;
    int32_t m_typed = 0;
    std::shared_ptr<TSound> m_smash;
    int32_t m_lastUpdate = 0;
    TVec2 m_velocity;
    TVec2 m_position;
    std::shared_ptr<KBillboard> m_label;
    TSharedString m_labelText;
    TSharedString m_word;
    std::shared_ptr<TAnimatedSprite> m_berg;  // the game's, shared by every floe
};

// An animated object that only keeps its clock; its owner plays it.
class KPenguinAnims : public KObject {
public:
    static std::shared_ptr<KPenguinAnims> Create(KGame* game, const TSharedString& animation)
    {
        return (new KPenguinAnims(game, animation))->GetSharedThis();
    }
    std::shared_ptr<KPenguinAnims> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPenguinAnims"; }

    // The clock only; no child is updated.
    void Update(int32_t gameTime) override;
    // "DoAnim" from its start.
    void Play();

    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }
    int32_t GetElapsed() const { return m_elapsed; }

protected:
    KPenguinAnims(KGame* game, const TSharedString& animation);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    int32_t m_lastUpdate = 0;
    int32_t m_elapsed = 0;
};

class KPenguin : public KPenguinAnims {
public:
    static std::shared_ptr<KPenguin> Create(KGame* game) { return (new KPenguin(game))->GetSharedThis(); }
    std::shared_ptr<KPenguin> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPenguin"; }

protected:
    explicit KPenguin(KGame* game);
};

class KPenFail : public KObject {
public:
    static constexpr int kParts = 9;
    // How long a frame of a part shows (ms).
    static constexpr int32_t kFrameMs = 60;

    static std::shared_ptr<KPenFail> Create(KGame* game) { return (new KPenFail(game))->GetSharedThis(); }
    std::shared_ptr<KPenFail> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPenFail"; }

    // Plays the first part at (-35, 55) from the game's time now; once only.
    void Play();
    // After Play: the next part once the time since Play reaches the end of
    // this one, one part an update at most.
    void Update(int32_t gameTime) override;

    bool IsPlaying() const { return m_playing; }
    // 0 before Play, then 1 to 9.
    int GetStage() const { return m_stage; }
    // The end of the current part, in ms from Play.
    int32_t GetNextSwitch() const { return m_nextSwitch; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    explicit KPenFail(KGame* game);

private:
    std::array<std::shared_ptr<TAnimatedTexture>, kParts> m_parts;
    std::shared_ptr<TAnimatedSprite> m_sprite;
    int32_t m_lastUpdate = 0;
    int32_t m_elapsed = 0;
    int m_stage = 0;
    int32_t m_nextSwitch = 0;
    bool m_playing = false;
};

// An animation that plays now and then by itself: first after 10 s, then
// after a wait of 5 to 20 s drawn from the platform's generator.
class KPenguinSpectator : public KObject {
public:
    // The first wait (ms), then rand() % 15000 + 5000.
    static constexpr uint32_t kFirstWaitMs = 10000;

    static std::shared_ptr<KPenguinSpectator> Create(KGame* game, const std::shared_ptr<TAnimatedTexture>& animation)
    {
        return (new KPenguinSpectator(game, animation))->GetSharedThis();
    }
    std::shared_ptr<KPenguinSpectator> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPenguinSpectator"; }

    // Plays "DoAnim" once the time waited passes the wait, and draws the next.
    void Update(int32_t gameTime) override;

    uint32_t GetWait() const { return m_wait; }
    int32_t GetWaited() const { return m_waited; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KPenguinSpectator(KGame* game, const std::shared_ptr<TAnimatedTexture>& animation);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;
    uint32_t m_wait = kFirstWaitMs;
    int32_t m_waited = 0;
    int32_t m_lastUpdate = 0;
};

class KSeal : public KPenguinSpectator {
public:
    static std::shared_ptr<KSeal> Create(KGame* game) { return (new KSeal(game))->GetSharedThis(); }
    std::shared_ptr<KSeal> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSeal"; }

protected:
    explicit KSeal(KGame* game);
};

class KPenguinCrowd : public KObject {
public:
    static std::shared_ptr<KPenguinCrowd> Create(KGame* game) { return (new KPenguinCrowd(game))->GetSharedThis(); }
    std::shared_ptr<KPenguinCrowd> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KPenguinCrowd"; }

    // Every spectator, hidden or not, in turn.
    void Update(int32_t gameTime) override;

    const std::array<std::shared_ptr<KPenguinSpectator>, 4>& GetSpectators() const { return m_spectators; }

protected:
    explicit KPenguinCrowd(KGame* game);

private:
    std::array<std::shared_ptr<KPenguinSpectator>, 4> m_spectators;
    int32_t m_lastUpdate = 0;
};

}  // namespace TolvaGames
