/*
 * Hosts the undersea game in a game window: the constructor readies the session, PostInit finds
 * the arrows and keyboard, prepares the text and hands a new KUnderseaGame to SetGame, keeping a
 * raw pointer to it. OnChar hides the arrows and lets the session judge each key; OnTimer polls
 * the game's finished flag to end it.
 */
#include "games/undersea/undersea_host.h"

#include "framework/log.h"
#include "games/undersea/undersea_game.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tutor/cls_rm_base.h"
#include "ui/button.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

constexpr int32_t kHostTickMs = 200;
constexpr char kWinText[] = "games_creature_text_win";
constexpr char kLoseText[] = "games_karaoke_lose";

const TGameHostRow& UnderseaRow()
{
    // Looked up on the first call only; every later call returns the same row.
    static const TGameHostRow* row = FindGameHostRow("UnderseaGame");
    return *row;
}

// The descendant of `parent` of that name when it is a T.
template <class T> TWindowWatch FindAs(TWindow* parent, const char* name)
{
    TWindow* found = parent != nullptr ? parent->FindChild(name, -1) : nullptr;
    // No parent, no match or a window of another kind gives an empty watch, so the getters' static
    // casts need no further check.
    return TWindowWatch(found != nullptr && found->IsKindOf(T::GetClassId()) ? found : nullptr);
}

void Hide(const TWindowWatch& arrow)
{
    // An arrow that is gone is skipped; a 0 x 0 arrow stays in the tree, so repeated calls are
    // harmless.
    if (TWindow* window = arrow.Get())
        window->SetSize(0, 0);
}

}  // namespace

UnderseaGame::UnderseaGame() : BGameWindow(UnderseaRow())
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    // The game is made in PostInit, once the screen's arrows and keyboard
    // are in place.
}

UnderseaGame::~UnderseaGame() = default;

std::unique_ptr<TWindow> UnderseaGame::Create()
{
    return std::make_unique<UnderseaGame>();
}

TClassId UnderseaGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&UnderseaGame::Create);
}

bool UnderseaGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

TButton* UnderseaGame::GetLeftArrow() const
{
    return static_cast<TButton*>(m_leftArrow.Get());
}

TButton* UnderseaGame::GetRightArrow() const
{
    return static_cast<TButton*>(m_rightArrow.Get());
}

BKeyboardBase* UnderseaGame::GetKeyboard() const
{
    return static_cast<BKeyboardBase*>(m_keyboard.Get());
}

void UnderseaGame::PostInit(const TStyleLookup& style)
{
    (void)style;
    TWindowManager* manager = GetWindowManager();
    // The arrows are looked for in the top layer, not under this window, and before the session
    // check, so OnChar hides them even when no game starts.
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    m_leftArrow = FindAs<TButton>(top, "left_arrow");
    m_rightArrow = FindAs<TButton>(top, "right_arrow");
    if (m_pSession == nullptr) {
        LogPrintf("UnderseaGame: no session; the game does not start");
        return;
    }
    m_pSession->BeginTyping();
    // Only the host's own keyboard.
    m_keyboard = FindAs<BKeyboardBase>(this, "ukeyboard");
    TSharedString text = m_pSession->GetText();
    // Doubled once only: a 20-character text becomes 40, still under kShortText.
    if (text.Length() < kShortText)
        text += TSharedString(text);
    text.ToLower();
    m_pSession->SetText(text);
    auto game = std::make_unique<TolvaGames::KUnderseaGame>(m_pSession->GetText(), GetRowSpeedGoal(), GetKeyboard());
    TolvaGames::KUnderseaGame* undersea = game.get();
    SetGame(std::move(game));
    // Stays null when SetGame kept no game, so OnChar and OnTimer skip it.
    m_pUndersea = m_pGame != nullptr ? undersea : nullptr;
    StartAnim(kHostTickMs, true, true, false);
    if (m_pGame != nullptr)
        m_pGame->Start(this);
}

bool UnderseaGame::OnChar(uint8_t character)
{
    // Every key hides the arrows, paused or not: the singer is chosen.
    Hide(m_leftArrow);
    Hide(m_rightArrow);
    const TJudgedKey judged = JudgeSessionKey(character, false);
    if (judged.sessionEnded && m_pUndersea != nullptr)
        m_pUndersea->m_bFinished = true;
    return judged.handled;
}

bool UnderseaGame::OnTimer()
{
    // The flag is set by the game itself or by OnChar when the session ends on a key.
    if (m_pUndersea != nullptr && m_pUndersea->m_bFinished)
        EndGame(m_pUndersea->m_bWon ? kWinText : kLoseText);
    return true;
}
