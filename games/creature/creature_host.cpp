/*
 * Hosts the creature lab as a word-bank game window: the constructor builds the lab through a
 * factory that passes this host in, with the lab's music. PostInit hands the lab its two bar
 * gauges from the parent's background before the base's start runs. The overrides then forward
 * typed letters to the lab and read its done, won and time-out flags to pick the ending and lose
 * text.
 */
#include "games/creature/creature_host.h"

#include "games/creature/creature_game.h"
#include "games/framework/game.h"
#include "screens/lesson/gauges.h"

namespace {

// The bar gauge of that name inside the background, when it is one.
KBarGauge* FindBar(TWindow* background, const char* name)
{
    TWindow* found = background != nullptr ? background->FindChild(name, -1) : nullptr;
    // The kind check keeps a child of the right name but another window type from being cast to a
    // bar gauge.
    if (found == nullptr || !found->IsKindOf(KBarGauge::GetClassId()))
        return nullptr;
    return static_cast<KBarGauge*>(found);
}

}  // namespace

CreatureGame::CreatureGame() : BWordBankHost(*FindGameHostRow("CreatureGame"))
{
    // The host passes itself as the lab's host, so the lab's picks reach this window's
    // SetWordBankText.
    BuildHost([this](const TSharedString& bank,
                     int32_t goal) { return std::make_unique<TolvaGames::KCreatureGame>(this, bank, goal); },
              kMusic);
}

CreatureGame::~CreatureGame()
{
    StopHostMusic();
    RestoreTypingMode();
}

std::unique_ptr<TWindow> CreatureGame::Create()
{
    return std::make_unique<CreatureGame>();
}

TClassId CreatureGame::GetClassId()
{
    // The address of Create serves as the class identity, one per class.
    return reinterpret_cast<TClassId>(&CreatureGame::Create);
}

bool CreatureGame::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BWordBankGame::IsKindOf(id);
}

TolvaGames::KCreatureGame* CreatureGame::GetCreatureGame() const
{
    if (m_pGame == nullptr || !m_pGame->IsKindOf(TolvaGames::KGame::GetClassId()))
        return nullptr;
    // Null when the host holds no game.
    return static_cast<TolvaGames::KCreatureGame*>(m_pGame);
}

void CreatureGame::PostInit(const TStyleLookup& style)
{
    if (TolvaGames::KCreatureGame* game = GetCreatureGame()) {
        TWindow* parent = GetParent();
        TWindow* background = parent != nullptr ? parent->FindChild("game_background_image", -1) : nullptr;
        // A missing background gives null for both gauges, which the lab then skips.
        game->SetTimeGauge(FindBar(background, "timeBar"));
        game->SetErrorGauge(FindBar(background, "errorBar"));
    }
    // The gauges are set before the base PostInit so the lab has them before typing starts.
    BWordBankHost::PostInit(style);
}

void CreatureGame::SendLetter(TolvaGames::KGame& game, const TSharedString& letter)
{
    static_cast<TolvaGames::KCreatureGame&>(game).OnLetter(letter);
}

bool CreatureGame::IsGameDone(TolvaGames::KGame& game)
{
    return static_cast<TolvaGames::KCreatureGame&>(game).IsDone();
}

bool CreatureGame::IsGameWon(TolvaGames::KGame& game)
{
    return static_cast<TolvaGames::KCreatureGame&>(game).IsWon();
}

const char* CreatureGame::GetLoseTextKey(TolvaGames::KGame& game)
{
    // A time-out shows the shared fail text; a loss by errors shows the creature lab's own text.
    return static_cast<TolvaGames::KCreatureGame&>(game).IsTimeOut() ? "games_fail_text" : "games_creature_text_lose";
}
