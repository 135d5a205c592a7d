#include "games/checkout/checkout_host.h"

#include "games/checkout/checkout_game.h"
#include "games/framework/game.h"
#include "screens/app/screen_helpers.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/text_cleanup.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;

}  // namespace

CheckoutGame::CheckoutGame() : BGameWindow(*FindGameHostRow("CheckoutGame"))
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession != nullptr)
        SetGame(std::make_unique<TolvaGames::KCheckoutGame>(m_pSession->GetText()));
    m_idleStamp = 0;
}

CheckoutGame::~CheckoutGame()
{
    // A games-hall start switched the typing mode to the ten-key pad and
    // kept the player's own; it comes back with the game. Nothing is kept
    // after a course lesson, and then nothing changes.
    CAppState* app = CAppState::GetExisting();
    if (app != nullptr && m_pDoc != nullptr && app->GetDocument() == m_pDoc)
        m_pDoc->RestorePreviousMode();
}

std::unique_ptr<TWindow> CheckoutGame::Create()
{
    return std::make_unique<CheckoutGame>();
}

TClassId CheckoutGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&CheckoutGame::Create);
}

bool CheckoutGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

TolvaGames::KCheckoutGame* CheckoutGame::GetCheckoutGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KCheckoutGame*>(m_pGame);
}

uint32_t CheckoutGame::Now()
{
    TWindowAnim* anim = GetWindowAnim();
    return anim != nullptr ? anim->GetTime() : 0;
}

bool CheckoutGame::OnChar(uint8_t character)
{
    if (m_bPaused)
        return false;
    // Esc pauses and goes no further: neither the game nor the session
    // hears of it.
    if (character == kEsc) {
        PauseGame(GetRow()->pauseName);
        return false;
    }
    if (m_pSession == nullptr || character == kBackspace)
        return false;
    // A key the session would not judge would move the game alone.
    if (!IsEnterKey(character) && character != kTab && !IsDisplayableChar(character))
        return false;
    if (character != kFiller)
        m_idleStamp = Now();
    TolvaGames::KCheckoutGame* game = GetCheckoutGame();
    // No key counts while no word is shown.
    if (game != nullptr && !game->IsScannerReady())
        return false;
    // A word is shown: the session may still be paused from the last tick.
    if (m_pSession->IsPaused())
        m_pSession->Resume();
    // Once the session is over, keys are swallowed.
    if (!m_pSession->IsRunning())
        return true;

    const TSharedString expected = m_pSession->GetExpectedCharText();
    uint8_t key = character;
    if (expected == " ") {
        if (IsEnterKey(character)) {
            if (game != nullptr)
                game->ScanItem();
            key = ' ';
        } else if (game != nullptr) {
            game->RejectItem();
        }
    } else if (game != nullptr) {
        const TSharedString typed = TSharedString::Format("%c", character);
        if (typed == expected) {
            game->OnCorrectKey(expected);
        } else {
            if (IsEnterKey(character))
                key = ' ';
            game->OnWrongKey(TSharedString::Format("%c", key));
        }
    } else if (IsEnterKey(character)) {
        key = ' ';
    }

    m_pSession->PressKey(key, 0);
    if (m_pSession->GetState() == CClsRmBase::kStateEnded) {
        if (game != nullptr) {
            if (m_pSession->GetTextLength() == m_pSession->GetPosition())
                game->SetWon();
            else
                game->SetLost();
        }
        // The dialog waits for the game's finished flag.
        m_strEndText = RemoveFirstLineFeed(m_pSession->GetResultText());
    }
    return true;
}

bool CheckoutGame::OnTimer()
{
    TolvaGames::KCheckoutGame* game = GetCheckoutGame();
    if (game != nullptr && (game->IsFinished() || game->IsOutOfWords()))
        ShowEndDialog();
    FillIdleWord();
    // The session's clock runs only while a word is shown.
    if (m_pSession != nullptr && game != nullptr) {
        if (game->IsScannerReady())
            m_pSession->Resume();
        else
            m_pSession->Pause();
    }
    return true;
}

void CheckoutGame::FillIdleWord()
{
    if (m_pSession == nullptr)
        return;
    const uint32_t now = Now();
    // Strictly more than the idle time since the stamp.
    if (static_cast<int32_t>(now - (m_idleStamp + kIdleMs)) <= 0)
        return;
    for (int keys = 0; keys < kMaxFillKeys; ++keys) {
        const int32_t before = m_pSession->GetPosition();
        const bool taken = OnChar(kFiller);
        if (m_pSession->GetState() == CClsRmBase::kStateEnded) {
            ShowEndDialog();
            return;
        }
        // A refused key, or one that left the position, ends the fill for
        // this tick; the stamp stays, so the next tick tries again.
        if (!taken || m_pSession->GetPosition() == before)
            return;
        // Done once the word end has been typed over.
        const int32_t position = m_pSession->GetPosition();
        if (position > 0 && m_pSession->CharAt(position - 1) == ' ') {
            m_idleStamp = now;
            return;
        }
    }
}

void CheckoutGame::ShowEndDialog()
{
    EndGame(GetRow()->endTextKey);
}
