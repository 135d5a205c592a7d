/*
 * Hosts the rock slide game in its window. The constructor switches to the standard keyboard,
 * starts a generated session and takes focus. When a session exists, it then builds the game from
 * the session's text and a speed goal. Each typed letter reaches the game through SendLetter. The
 * timer checks the game's flags in CheckEnd and opens the win or lose dialog once the game is
 * finished.
 */
#include "games/rockslide/rock_slide_host.h"

#include "games/framework/game.h"
#include "games/framework/generated_session.h"
#include "games/rockslide/rock_slide_game.h"
#include "tutor/cls_rm_base.h"

namespace {

// 50 characters of words of at most 15 letters, made of the known keys.
const TGeneratedStart kRockSlideStart = {50, 15, false, &GenerateKnownKeyWords, false};

}  // namespace

RockSlideGame::RockSlideGame() : BLetterGame(*FindGameHostRow("RockSlideGame"))
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    // Without a session no game is made; GetRockSlideGame then returns null and CheckEnd does
    // nothing.
    if (m_pSession != nullptr)
        SetGame(std::make_unique<TolvaGames::KRockSlideGame>(m_pSession->GetText(), GetSpeedGoal(1)));
}

RockSlideGame::~RockSlideGame()
{
    RestoreTypingMode();
}

std::unique_ptr<TWindow> RockSlideGame::Create()
{
    return std::make_unique<RockSlideGame>();
}

TClassId RockSlideGame::GetClassId()
{
    // The address of Create serves as this class's id.
    return reinterpret_cast<TClassId>(&RockSlideGame::Create);
}

bool RockSlideGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

void RockSlideGame::ResetSession()
{
    BGameWindow::ResetSession();
    SwitchToStandardKeyboard();
}

void RockSlideGame::StartSession()
{
    StartGeneratedSession(kRockSlideStart);
}

TolvaGames::KRockSlideGame* RockSlideGame::GetRockSlideGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KRockSlideGame*>(m_pGame);
}

void RockSlideGame::SendLetter(TolvaGames::KGame& game, const TSharedString& letter)
{
    if (game.IsKindOf(TolvaGames::KGame::GetClassId()))
        static_cast<TolvaGames::KRockSlideGame&>(game).OnLetter(letter);
}

bool RockSlideGame::OnTimer()
{
    CheckEnd(kTickMs);
    return true;
}

RockSlideGame::TEnd RockSlideGame::EndFor(bool finished, bool won, bool lost)
{
    if (!finished)
        return TEnd::kNone;
    // A win takes precedence: finished, won and lost together still give kWin.
    if (won)
        return TEnd::kWin;
    return lost ? TEnd::kLose : TEnd::kNone;
}

void RockSlideGame::CheckEnd(int32_t tickMs)
{
    (void)tickMs;
    // The timer's tick value is not used; only the game's current flags decide.
    const TolvaGames::KRockSlideGame* game = GetRockSlideGame();
    if (game == nullptr)
        return;
    switch (EndFor(game->IsFinished(), game->IsWon(), game->IsLost())) {
    case TEnd::kWin:
        ShowWinDialog();
        break;
    case TEnd::kLose:
        ShowLoseDialog();
        break;
    case TEnd::kNone:
        break;
    }
}
