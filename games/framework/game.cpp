/*
 * Provides the base game window that owns scene objects and game pieces, plus small helpers the
 * games share. A KGame takes the top modal window's clock when built and measures game time from
 * that moment. OnTimer holds the clock still while every visible object is updated with the
 * elapsed time. Draw renders the visible objects in reverse order inside a 2D pass. Pieces sit
 * both in the object list, where they are drawn and updated, and in their own list, which hears
 * every keystroke. Start and Stop post a start/stop message to the given window and attach or
 * detach the timer animation.
 */
#include "games/framework/game.h"

#include "framework/clock.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "ui/message.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// The creators that give the play field and the pieces their identities:
// neither is made by a window type name.
std::unique_ptr<TWindow> CreateNoGame()
{
    // Only this function's address matters, as the class id; it makes no window.
    return nullptr;
}

void CreateNoPiece()
{
}

}  // namespace

// --- KGame -------------------------------------------------------------------------

KGame::KGame()
{
    TWindowManager* manager = GetWindowManager();
    if (manager != nullptr) {
        if (TModalWindow* top = manager->GetTopModal())
            m_pClock = &top->GetClock();
    }
    if (m_pClock != nullptr)
        m_nStartTime = m_pClock->GetTime();
    SetPosition(0, 0);
    // The game covers a fixed 1024 by 768 field from the origin.
    SetSize(1024, 768);
    // The manager calls the focus operation with the window that had the
    // focus; the host takes it back when it next draws.
    if (manager != nullptr)
        manager->SetFocusWindow(this);
}

KGame::~KGame()
{
    m_pieces.clear();
    m_objects.clear();
}

TClassId KGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&CreateNoGame);
}

bool KGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

int32_t KGame::GetElapsedTime()
{
    if (m_pClock == nullptr)
        return 0;
    // Example: a clock reading 5300 with a start time of 1200 gives 4100 ms.
    return static_cast<int32_t>(m_pClock->GetTime() - m_nStartTime);
}

void KGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // The pass is not ended here, so drawing done afterwards in the same frame can stay inside it.
    if (renderer != nullptr && !renderer->IsIn2d())
        renderer->Begin2d();
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    // From the last added to the first, over the objects there when the pass
    // began.
    for (size_t i = m_objects.size(); i-- > 0;) {
        // The local shared pointer keeps the object alive while it draws.
        const std::shared_ptr<KObject> object = m_objects[i];
        if (object->m_visible)
            object->Draw(identity);
    }
}

bool KGame::OnTimer()
{
    if (m_pClock == nullptr) {
        // Without a clock, every tick updates with game time 0.
        Update(0);
        return true;
    }
    // The clock stands still while the game updates. A clock that was paused
    // already (TogglePause) stays paused.
    const bool wasPaused = m_pClock->Pause();
    Update(static_cast<int32_t>(m_pClock->GetTime() - m_nStartTime));
    if (!wasPaused)
        m_pClock->Start();
    return true;
}

void KGame::Update(int32_t gameTime)
{
    // The count is taken once, so objects added during the pass are first updated on the next
    // tick.
    const size_t count = m_objects.size();
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<KObject> object = m_objects[i];
        if (object->m_visible)
            object->Update(gameTime);
    }
}

void KGame::OnCorrectKey(const TSharedString&)
{
    const size_t count = m_pieces.size();
    for (size_t i = 0; i < count; ++i)
        m_pieces[i]->OnKeystroke();
}

void KGame::OnWrongKey(const TSharedString&)
{
    const size_t count = m_pieces.size();
    for (size_t i = 0; i < count; ++i)
        m_pieces[i]->OnKeystroke();
}

void KGame::Start(TWindow* window)
{
    TWindowManager* manager = GetWindowManager();
    if (manager != nullptr)
        manager->PostMessage(std::make_unique<TMessage>(kStartStopMessage, TSharedString(""), window));
    // The game's timer animation is started with its tick length, kTickMs.
    StartAnim(kTickMs, true, true, false);
    if (manager != nullptr)
        manager->Invalidate();
}

void KGame::Stop(TWindow* window, int32_t)
{
    if (TWindowManager* manager = GetWindowManager())
        manager->PostMessage(std::make_unique<TMessage>(kStartStopMessage, TSharedString(""), window));
    DetachWindowAnim();
}

void KGame::TogglePause()
{
    // A paused clock makes Pause return true and is restarted; a running clock is stopped by Pause
    // and stays stopped.
    if (m_pClock != nullptr && m_pClock->Pause())
        m_pClock->Start();
}

void KGame::AddObject(const std::shared_ptr<KObject>& object)
{
    // A null object is ignored.
    if (object)
        m_objects.push_back(object);
}

void KGame::AddPiece(const std::shared_ptr<KGamePiece>& piece)
{
    if (!piece)
        return;
    // A piece joins both lists, so it is drawn and updated like any object and also hears
    // keystrokes.
    m_objects.push_back(piece);
    m_pieces.push_back(piece);
}

// --- KGamePiece --------------------------------------------------------------------

KGamePiece::KGamePiece(const TSharedString& text, TWindow* parent) : KObject(parent), m_text(text)
{
}

const void* KGamePiece::ClassId()
{
    return reinterpret_cast<const void*>(&CreateNoPiece);
}

bool KGamePiece::IsKindOf(const void* classId) const
{
    return classId == ClassId() || KObject::IsKindOf(classId);
}

bool UserIsSpanish()
{
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    // Without an app state or document the answer is false.
    return doc != nullptr && doc->GetProfile().IsSpanish();
}

void PlayOnce(const std::shared_ptr<TSound>& sound)
{
    // A null sound is ignored; any other sound plays once, not in a loop.
    if (sound != nullptr)
        sound->Play(false);
}

}  // namespace TolvaGames
