/*
 * Hosts the jet-ski race in a game window. The constructor starts a session and hands it to a new
 * race. OnChar lets the session judge each key and tells the race when the session ends, and
 * OnTimer opens the end dialog once the race is finished.
 */
#include "games/ridewave/ridewave_host.h"

#include "games/framework/game.h"
#include "games/ridewave/ridewave_game.h"
#include "tutor/cls_rm_base.h"

// The row is dereferenced, so a row named RideWaveGame must exist.
RideWaveGame::RideWaveGame() : BGameWindow(*FindGameHostRow("RideWaveGame"))
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession != nullptr)
        SetGame(
            std::make_unique<TolvaGames::KRideWaveGame>(m_pSession->GetText(), GetRowSpeedGoal(), m_pSession.get()));
}

RideWaveGame::~RideWaveGame() = default;

std::unique_ptr<TWindow> RideWaveGame::Create()
{
    return std::make_unique<RideWaveGame>();
}

TClassId RideWaveGame::GetClassId()
{
    // The address of Create serves as the class id.
    return reinterpret_cast<TClassId>(&RideWaveGame::Create);
}

bool RideWaveGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

TolvaGames::KRideWaveGame* RideWaveGame::GetRideWaveGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KRideWaveGame*>(m_pGame);
}

bool RideWaveGame::OnChar(uint8_t character)
{
    TolvaGames::KRideWaveGame* game = GetRideWaveGame();
    // Once the race is won or lost, the session is asked to judge the key as locked.
    const bool locked = game != nullptr && (game->IsWon() || game->IsLost());
    const TJudgedKey key = JudgeSessionKey(character, locked);
    if (key.sessionEnded && game != nullptr) {
        if (key.wholeText)
            game->SetWon();
        else
            game->SetLost();
    }
    return key.handled;
}

bool RideWaveGame::OnTimer()
{
    TolvaGames::KRideWaveGame* game = GetRideWaveGame();
    if (game != nullptr && game->IsFinished())
        ShowEndDialog();
    return true;
}

void RideWaveGame::ShowEndDialog()
{
    EndGame(GetRow()->endTextKey);
}
