/*
 * Builds the space game's host window. The constructor starts a session and, only when one exists,
 * gives the game the session's text. Each typed key is judged by the session, and a session that
 * ends on a key becomes a win or a destruction. The timer ends the game once the game says it is
 * finished.
 */
#include "games/space/space_host.h"

#include "games/space/space_game.h"
#include "tutor/cls_rm_base.h"

namespace {

const TGameHostRow& SpaceRow()
{
    static const TGameHostRow* row = FindGameHostRow("SpaceGame");
    return *row;
}

}  // namespace

SpaceGame::SpaceGame() : BGameWindow(SpaceRow())
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession == nullptr)
        return;
    auto game = std::make_unique<TolvaGames::KSpaceGame>(m_pSession->GetText(), GetRowSpeedGoal(), m_pSession.get());
    TolvaGames::KSpaceGame* space = game.get();
    SetGame(std::move(game));
    // m_pSpace is set only when m_pGame is non-null after SetGame, so OnChar and OnTimer skip a
    // game that was not kept.
    m_pSpace = m_pGame != nullptr ? space : nullptr;
}

SpaceGame::~SpaceGame() = default;

std::unique_ptr<TWindow> SpaceGame::Create()
{
    return std::make_unique<SpaceGame>();
}

TClassId SpaceGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&SpaceGame::Create);
}

bool SpaceGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

bool SpaceGame::OnChar(uint8_t character)
{
    const TJudgedKey judged = JudgeSessionKey(character, false);
    if (judged.sessionEnded && m_pSpace != nullptr) {
        if (judged.wholeText)
            m_pSpace->SetWon();
        else
            m_pSpace->SetDestroyed();
    }
    return judged.handled;
}

bool SpaceGame::OnTimer()
{
    if (m_pSpace != nullptr && m_pSpace->m_bFinished)
        EndGame(SpaceRow().endTextKey);
    return true;
}
