/*
 * Ties the catering game to its word-bank host. The constructor hands the base a factory that
 * builds a KCateringGame from the generated bank and goal, together with the looping music. The
 * overrides pass each letter, and the done and won queries, to that game by downcasting it.
 */
#include "games/catering/catering_host.h"

#include "games/catering/catering_game.h"

// The row lookup is dereferenced at once, so the table must hold "CateringGame".
CateringGame::CateringGame() : BWordBankHost(*FindGameHostRow("CateringGame"))
{
    BuildHost([this](const TSharedString& bank,
                     int32_t goal) { return std::make_unique<TolvaGames::KCateringGame>(this, bank, goal); },
              kMusic);
}

CateringGame::~CateringGame() = default;

std::unique_ptr<TWindow> CateringGame::Create()
{
    return std::make_unique<CateringGame>();
}

TClassId CateringGame::GetClassId()
{
    // The address of Create serves as the class's identity, and each class with its own Create
    // gets a distinct one.
    return reinterpret_cast<TClassId>(&CateringGame::Create);
}

bool CateringGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BWordBankHost::IsKindOf(id);
}

TolvaGames::KCateringGame* CateringGame::GetCateringGame() const
{
    // Null while the host holds no game, since a static_cast of null stays null.
    return static_cast<TolvaGames::KCateringGame*>(m_pGame);
}

void CateringGame::SendLetter(TolvaGames::KGame& game, const TSharedString& letter)
{
    static_cast<TolvaGames::KCateringGame&>(game).OnLetter(letter);
}

bool CateringGame::IsGameDone(TolvaGames::KGame& game)
{
    return static_cast<TolvaGames::KCateringGame&>(game).IsDone();
}

bool CateringGame::IsGameWon(TolvaGames::KGame& game)
{
    return static_cast<TolvaGames::KCateringGame&>(game).IsWon();
}

const char* CateringGame::GetLoseTextKey(TolvaGames::KGame&)
{
    // Both ends show the session's result.
    return nullptr;
}
