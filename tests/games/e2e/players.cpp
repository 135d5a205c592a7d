// The players of the games whose session judges every key: they type the
// session's next character as the host's session holds it. The penguin's
// player skips the blanks and line breaks, which the penguin's host passes
// over, and waits while the penguin is not ready for a key.
#include "tests/games/e2e/players.h"

#include "games/framework/game_window.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_host.h"
#include "tutor/cls_rm_base.h"

namespace games_e2e {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\n';
}

}  // namespace

std::vector<Stroke> SessionPlayer::Next(BGameWindow& host)
{
    CClsRmBase* session = host.GetSession();
    if (session == nullptr || !session->IsRunning() || host.IsPaused())
        return {};
    const TSharedString& text = session->GetText();
    int32_t at = session->GetPosition();
    if (at < 0 || at >= text.Length())
        return {};
    if (m_skipBlanks) {
        while (at < text.Length() && IsBlank(text.CStr()[at]))
            ++at;
        if (at >= text.Length())
            return {};
    }
    return {Stroke::Char(static_cast<unsigned char>(text.CStr()[at]))};
}

std::vector<Stroke> PenguinPlayer::Next(BGameWindow& host)
{
    if (!host.IsKindOf(PenguinGame::GetClassId()))
        return {};
    const TolvaGames::KPenguinGame* penguin = static_cast<PenguinGame&>(host).GetPenguinGame();
    if (penguin == nullptr || !penguin->m_bReady)
        return {};
    return SessionPlayer::Next(host);
}

// Part B's players; none until its file is linked in.
__attribute__((weak)) std::unique_ptr<Player> MakePlayerB(const std::string& host_type)
{
    (void)host_type;
    return nullptr;
}

std::unique_ptr<Player> MakePlayer(const std::string& host_type)
{
    if (std::unique_ptr<Player> player = MakePlayerB(host_type))
        return player;
    if (host_type == "PenguinGame")
        return std::make_unique<PenguinPlayer>();
    for (const char* type : {"ChameleonGame", "GumballGame", "PirateGame", "SharkGame", "FarOffGame", "SpaceGame",
                             "RoadRaceGame", "RideWaveGame", "UnderseaGame"}) {
        if (host_type == type)
            return std::make_unique<SessionPlayer>();
    }
    return nullptr;
}

}  // namespace games_e2e
