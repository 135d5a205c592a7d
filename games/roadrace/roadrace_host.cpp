/*
 * Hosts the road race inside a game window. The constructor starts a typing session and then
 * builds the race from that session's text, the row's speed goal and the session itself. After
 * that, keys reach the session's judge through OnChar, and OnTimer polls the race. Both paths lead
 * to ShowEndDialog, which hands the row's end text key to EndGame.
 */
#include "games/roadrace/roadrace_host.h"

#include "games/framework/game.h"
#include "games/roadrace/roadrace_game.h"
#include "tutor/cls_rm_base.h"

// The host row is looked up by this class's name and dereferenced at once.
RoadRaceGame::RoadRaceGame() : BGameWindow(*FindGameHostRow("RoadRaceGame"))
{
    // The session must exist before the race is made, because the race is handed its text and
    // pointer.
    ResetSession();
    StartSession();
    TakeHostFocus();
    // Without a session no race is set, so GetRoadRaceGame yields null and the key and timer
    // handlers skip every race call.
    if (m_pSession != nullptr)
        SetGame(
            std::make_unique<TolvaGames::KRoadRaceGame>(m_pSession->GetText(), GetRowSpeedGoal(), m_pSession.get()));
}

RoadRaceGame::~RoadRaceGame() = default;

std::unique_ptr<TWindow> RoadRaceGame::Create()
{
    return std::make_unique<RoadRaceGame>();
}

TClassId RoadRaceGame::GetClassId()
{
    // The address of this class's Create serves as its id, which differs from any other class's
    // Create.
    return reinterpret_cast<TClassId>(&RoadRaceGame::Create);
}

bool RoadRaceGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

TolvaGames::KRoadRaceGame* RoadRaceGame::GetRoadRaceGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KRoadRaceGame*>(m_pGame);
}

bool RoadRaceGame::OnChar(uint8_t character)
{
    TolvaGames::KRoadRaceGame* game = GetRoadRaceGame();
    // The judge is told whether the race is already won, and its handled flag is what the window
    // reports.
    const TJudgedKey key = JudgeSessionKey(character, game != nullptr && game->IsWon());
    if (key.sessionEnded) {
        if (key.wholeText) {
            if (game != nullptr)
                game->ShowGoodJob();
        } else {
            m_strEndText = RemoveFirstLineFeed(LocalizedText(GetRow()->endTextKey));
            ShowEndDialog();
        }
    }
    return key.handled;
}

bool RoadRaceGame::OnTimer()
{
    TolvaGames::KRoadRaceGame* game = GetRoadRaceGame();
    // Polled on every tick; the handler reports true whether or not the race is finished.
    if (game != nullptr && game->IsFinished())
        ShowEndDialog();
    return true;
}

void RoadRaceGame::ShowEndDialog()
{
    EndGame(GetRow()->endTextKey);
}
