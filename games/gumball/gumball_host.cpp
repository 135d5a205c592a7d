/*
 * Runs the paint lab from its host window. The constructor starts a session and gives the lab that
 * session's text. OnChar passes each key to the session's judge, and when a key ends the session
 * it marks the lab won (whole text typed) or lost. OnTimer opens the end dialog once the lab
 * reports finished.
 */
#include "games/gumball/gumball_host.h"

#include "games/framework/game.h"
#include "games/gumball/gumball_game.h"
#include "tutor/cls_rm_base.h"

GumballGame::GumballGame() : BGameWindow(*FindGameHostRow("GumballGame"))
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    // With no session the host runs without a lab; GetGumballGame then returns null, and OnChar
    // and OnTimer skip it.
    if (m_pSession != nullptr)
        SetGame(std::make_unique<TolvaGames::KGumballGame>(m_pSession->GetText()));
    // The theme starts once the lab is made.
    PlayHostMusic(GetRow()->music);
}

GumballGame::~GumballGame()
{
    StopHostMusic();
}

std::unique_ptr<TWindow> GumballGame::Create()
{
    return std::make_unique<GumballGame>();
}

TClassId GumballGame::GetClassId()
{
    // The address of Create serves as this class's id, so the id is unique to the class and needs
    // no registry.
    return reinterpret_cast<TClassId>(&GumballGame::Create);
}

bool GumballGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

TolvaGames::KGumballGame* GumballGame::GetGumballGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    return static_cast<TolvaGames::KGumballGame*>(m_pGame);
}

bool GumballGame::OnChar(uint8_t character)
{
    const TJudgedKey key = JudgeSessionKey(character, false);
    if (key.sessionEnded) {
        if (TolvaGames::KGumballGame* game = GetGumballGame()) {
            if (key.wholeText)
                game->SetWon();
            else
                game->SetLost();
        }
        // This is set whether or not a lab exists, so the host records the session's end either
        // way.
        m_bEnded = true;
    }
    return key.handled;
}

bool GumballGame::OnTimer()
{
    TolvaGames::KGumballGame* game = GetGumballGame();
    if (game != nullptr && game->IsFinished())
        ShowEndDialog();
    return true;
}

void GumballGame::ShowEndDialog()
{
    EndGame(GetRow()->endTextKey);
}
