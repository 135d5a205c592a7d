// KGame: the play field of a typing game, a 1024 x 768 window that its host
// window makes as its child. It keeps time on the clock of the modal layer
// that was topmost when it was built (a layer covered by a dialog has its
// clock paused, so the game stands still under dialogs), ticks every 20 ms of
// that clock once started, updates and draws the objects registered with it
// and passes every judged key to its pieces. Each game derives from it.
//
// KGamePiece: the base of the objects that carry a text to type and react to
// every key.
//
// The game time handed to every Update is absolute: ms since the game was
// built, without the time the clock stood paused and without the time spent
// in updates. Objects work out their own steps from the last time they saw.
// A game or piece that waits for a first key keeps a started flag of its own
// beside its last update time: game time 0 is a normal time for a first key.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"
#include "ui/window.h"

class TClock;
class TSound;

namespace TolvaGames {

class KGamePiece;

class KGame : public TWindow {
public:
    // The message type that Start and Stop post to the host window.
    static constexpr int32_t kStartStopMessage = 1257;
    // The tick of the play field (ms).
    static constexpr int32_t kTickMs = 20;

    // Takes the top modal layer's clock (no layer: the game time stays 0),
    // notes its time, covers the screen and takes the window manager's focus.
    KGame();
    ~KGame() override;

    // A game is made by its host only: the identity is the address of a
    // creator that creates nothing.
    static TClassId GetClassId();
    const char* GetClassName() const override { return "KGame"; }
    bool IsKindOf(TClassId id) const override;
    // Enters 2D when the renderer is not in it and draws every visible object
    // from the last added to the first (the first added lies on top). It
    // leaves 2D open: a game's own Draw begins 2D before calling this and
    // ends it after (only when it began it).
    void Draw() override;
    // The tick: the clock stands still while Update runs.
    bool OnTimer() override;

    // --- The play field's own operations, in slot order ---
    // The clock's time minus the time at construction (ms).
    virtual int32_t GetElapsedTime();
    // Every piece reacts (KGamePiece::OnKeystroke), in the order added.
    virtual void OnCorrectKey(const TSharedString& typed);
    virtual void OnWrongKey(const TSharedString& typed);
    // Posts the start/stop message to `window` and ends the ticks; the
    // objects stay and are still drawn.
    virtual void Stop(TWindow* window, int32_t unused);
    // Posts the start/stop message to `window` and starts the 20 ms tick.
    virtual void Start(TWindow* window);
    // Updates every visible object, in the order added.
    virtual void Update(int32_t gameTime);
    // Pauses the clock; when it was paused already, runs it again.
    virtual void TogglePause();

    // The lists only grow; add outside the update and draw passes (an object
    // added during a pass joins the next one).
    void AddObject(const std::shared_ptr<KObject>& object);
    // A piece is an object too.
    void AddPiece(const std::shared_ptr<KGamePiece>& piece);

    TClock* GetClock() const { return m_pClock; }
    const std::vector<std::shared_ptr<KObject>>& GetObjects() const { return m_objects; }
    const std::vector<std::shared_ptr<KGamePiece>>& GetPieces() const { return m_pieces; }

protected:
    TClock* m_pClock = nullptr;  // the modal layer's; not owned
    uint32_t m_nStartTime = 0;
    std::vector<std::shared_ptr<KObject>> m_objects;
    std::vector<std::shared_ptr<KGamePiece>> m_pieces;
};

class KGamePiece : public KObject {
public:
    KGamePiece(const TSharedString& text, TWindow* parent);
    ~KGamePiece() override = default;

    // Made by the games' pieces only: the identity is the address of a
    // creator that creates nothing.
    static const void* ClassId();
    const char* GetClassName() const override { return "KGamePiece"; }
    bool IsKindOf(const void* classId) const override;

    // Every key reaches every piece; most pieces play their animation.
    virtual void OnKeystroke() = 0;
    virtual void Animate() = 0;

    const TSharedString& GetText() const { return m_text; }

    TSharedString m_text;
};

// True when the logged-in user reads Spanish; false without an application
// state or a document.
bool UserIsSpanish();

// Plays a sound once; a sound that did not load is skipped.
void PlayOnce(const std::shared_ptr<TSound>& sound);

}  // namespace TolvaGames
