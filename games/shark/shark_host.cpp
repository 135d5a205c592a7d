/*
 * Hosts the shark race in a game window. Construction starts the session, takes focus and, with a
 * session, makes the race. Each key goes to the session's judge, which can end the race as won or
 * lost, and the timer shows the end dialog once the race is finished.
 */
#include "games/shark/shark_host.h"

#include "games/shark/shark_game.h"

using TolvaGames::KSharkGame;

SharkGame::SharkGame() : BGameWindow(*FindGameHostRow("SharkGame"))
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    // Without a session no race is made, so GetSharkGame gives null and the key and timer handlers
    // leave the race alone.
    if (GetSession() != nullptr)
        SetGame(std::make_unique<KSharkGame>(GetSession()));
}

std::unique_ptr<TWindow> SharkGame::Create()
{
    return std::make_unique<SharkGame>();
}

TClassId SharkGame::GetClassId()
{
    // The address of Create serves as the class id, so no other class's Create gives the same one.
    return reinterpret_cast<TClassId>(&SharkGame::Create);
}

bool SharkGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

KSharkGame* SharkGame::GetSharkGame() const
{
    // The host made its game a KSharkGame.
    return m_pGame != nullptr && m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()) ? static_cast<KSharkGame*>(m_pGame)
                                                                                    : nullptr;
}

bool SharkGame::OnChar(uint8_t character)
{
    KSharkGame* game = GetSharkGame();
    const TJudgedKey key = JudgeSessionKey(character, game != nullptr && game->IsLost());
    if (key.sessionEnded && game != nullptr) {
        // A wrong last key still types the whole text.
        if (key.wholeText)
            game->SetWon();
        else
            game->SetLost();
    }
    return key.handled;
}

bool SharkGame::OnTimer()
{
    KSharkGame* game = GetSharkGame();
    if (game != nullptr && game->IsFinished())
        ShowEndDialog();
    return true;
}

void SharkGame::ShowEndDialog()
{
    // The end text comes from this window's host row.
    EndGame(GetRow()->endTextKey);
}
