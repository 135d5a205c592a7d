/*
 * Hosts the chameleon game. It starts a session and builds the game on the session's text, lets
 * the session judge each key, picks the ending from that verdict, and ends the window on the
 * game's finished flag.
 */
#include "games/chameleon/chameleon_host.h"

#include "games/chameleon/chameleon_game.h"
#include "tutor/cls_rm_base.h"

namespace {

const TGameHostRow& ChameleonRow()
{
    // The row is looked up once on first use and dereferenced, so the table must hold
    // "ChameleonGame".
    static const TGameHostRow* row = FindGameHostRow("ChameleonGame");
    return *row;
}

}  // namespace

ChameleonGame::ChameleonGame() : BGameWindow(ChameleonRow())
{
    ResetSession();
    StartSession();
    TakeHostFocus();
    // With no session the window has no game, and every later game call is skipped.
    if (m_pSession == nullptr)
        return;
    auto game = std::make_unique<TolvaGames::KChameleonGame>(m_pSession->GetText());
    TolvaGames::KChameleonGame* chameleon = game.get();
    SetGame(std::move(game));
    m_pChameleon = m_pGame != nullptr ? chameleon : nullptr;
}

ChameleonGame::~ChameleonGame() = default;

std::unique_ptr<TWindow> ChameleonGame::Create()
{
    return std::make_unique<ChameleonGame>();
}

TClassId ChameleonGame::GetClassId()
{
    return reinterpret_cast<TClassId>(&ChameleonGame::Create);
}

bool ChameleonGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BGameWindow::IsKindOf(id);
}

bool ChameleonGame::OnChar(uint8_t character)
{
    const TJudgedKey judged = JudgeSessionKey(character, false);
    if (judged.sessionEnded) {
        if (m_pChameleon != nullptr) {
            if (judged.wholeText)
                m_pChameleon->SetWon();
            else
                m_pChameleon->m_bFinished = true;
        }
        m_bEnded = true;
    }
    return judged.handled;
}

bool ChameleonGame::OnTimer()
{
    if (m_pChameleon != nullptr && m_pChameleon->m_bFinished)
        EndGame(ChameleonRow().endTextKey);
    return true;
}
