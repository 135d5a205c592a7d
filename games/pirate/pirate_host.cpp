/*
 * Runs the window that hosts the pirate race. The constructor starts the session and builds the
 * race only when a session exists, keeping a raw pointer to the game after SetGame takes
 * ownership. OnChar leaves the judging of each key to the session; when the session ends, it marks
 * the race won or lost and ends at once. OnTimer ends the game once the race reports a loss.
 */
#include "games/pirate/pirate_host.h"

#include "framework/log.h"
#include "games/pirate/pirate_game.h"

namespace {

const TGameHostRow& PirateRow()
{
    // The row is looked up on the first call and the pointer is reused afterwards.
    static const TGameHostRow* row = FindGameHostRow("PirateGame");
    return *row;
}

}  // namespace

PirateGame::PirateGame() : BGameWindow(PirateRow())
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    if (m_pSession == nullptr)
        return;
    auto game = std::make_unique<TolvaGames::KPirateGame>(m_pSession.get(), m_pLesson);
    // The pointer is taken before the move, because `game` is empty afterwards.
    TolvaGames::KPirateGame* pirate = game.get();
    SetGame(std::move(game));
    // The pointer is kept only if SetGame left a game in place.
    m_pPirate = m_pGame != nullptr ? pirate : nullptr;
}

PirateGame::~PirateGame() = default;

std::unique_ptr<TWindow> PirateGame::Create()
{
    return std::make_unique<PirateGame>();
}

TClassId PirateGame::GetClassId()
{
    // The address of Create serves as this class's id.
    return reinterpret_cast<TClassId>(&PirateGame::Create);
}

bool PirateGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

bool PirateGame::OnChar(uint8_t character)
{
    const TJudgedKey judged = JudgeSessionKey(character, false);
    if (judged.sessionEnded) {
        if (m_pPirate != nullptr) {
            // Typing the whole text wins; a session that ends any other way loses.
            if (judged.wholeText)
                m_pPirate->SetWon();
            else
                m_pPirate->SetLost();
        }
        // The end text is the session's result: the dialog is queued within
        // this key and the session released, so a lost flag set now ends
        // nothing more.
        EndAtOnce();
    }
    return judged.handled;
}

bool PirateGame::OnTimer()
{
    if (m_pPirate != nullptr && m_pPirate->IsLost())
        EndGame(PirateRow().endTextKey);
    return true;
}
