/*
 * Builds the letter host's session and, when one exists, the road trip game with the first cloud's
 * text and the row's speed goal. Letters from the host reach that game's OnLetter, and the timer
 * checks its won and lost flags to show the end dialog.
 */
#include "games/roadtrip/road_trip_host.h"

#include "games/framework/game.h"
#include "games/roadtrip/road_trip_game.h"

RoadTripGame::RoadTripGame() : BLetterGame(*FindGameHostRow("RoadTripGame"))
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    // Without a session no game is built, and GetRoadTripGame and CheckEnd then do nothing.
    if (m_pSession != nullptr)
        SetGame(std::make_unique<TolvaGames::KRoadTripGame>(LocalizedText("games_roadtrip_text_cloud1"),
                                                            GetRowSpeedGoal()));
}

RoadTripGame::~RoadTripGame() = default;

std::unique_ptr<TWindow> RoadTripGame::Create()
{
    return std::make_unique<RoadTripGame>();
}

TClassId RoadTripGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&RoadTripGame::Create);
}

bool RoadTripGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BLetterGame::IsKindOf(id);
}

TolvaGames::KRoadTripGame* RoadTripGame::GetRoadTripGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KRoadTripGame*>(m_pGame);
}

void RoadTripGame::SendLetter(TolvaGames::KGame& game, const TSharedString& letter)
{
    if (TolvaGames::KRoadTripGame* trip = GetRoadTripGame(); trip == &game)
        trip->OnLetter(letter);
}

bool RoadTripGame::OnTimer()
{
    CheckEnd();
    return true;
}

void RoadTripGame::CheckEnd()
{
    TolvaGames::KRoadTripGame* game = GetRoadTripGame();
    // IsEnded keeps the dialog from being shown again on later timer ticks. Won is tested first,
    // so it beats a lost flag set in the same update.
    if (game == nullptr || IsEnded())
        return;
    if (game->IsWon()) {
        ShowWinDialog();
    } else if (game->IsLost()) {
        m_strEndText = game->GetLoseTextKey();
        ShowLoseDialog();
    }
}
