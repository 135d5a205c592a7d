#include "games/framework/letter_host.h"

#include <cstring>

#include "framework/log.h"
#include "games/framework/game.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;

}  // namespace

const TLetterHostEnds kLetterHostEnds[3] = {
    // The road trip's lose text comes from its game (its end check sets it).
    {"RoadTripGame", "games_roadtrip_text_win", nullptr},
    {"RockSlideGame", "games_creature_text_win", "games_creature_text_lose"},
    {"BubbleGame", "games_creature_text_win", "games_creature_text_lose"},
};

const TLetterHostEnds* FindLetterHostEnds(const char* typeName)
{
    if (typeName == nullptr)
        return nullptr;
    for (const TLetterHostEnds& ends : kLetterHostEnds) {
        if (std::strcmp(ends.typeName, typeName) == 0)
            return &ends;
    }
    return nullptr;
}

BLetterGame::BLetterGame(const TGameHostRow& row) : BGameWindow(row), m_pEnds(FindLetterHostEnds(row.typeName))
{
    if (m_pEnds == nullptr)
        LogPrintf("BLetterGame: %s has no end texts; its ends keep the text set", row.typeName);
}

BLetterGame::~BLetterGame() = default;

bool BLetterGame::OnChar(uint8_t character)
{
    if (m_bPaused)
        return false;
    // Esc only pauses: the game would take it for a letter (a miss, a lost
    // point) and the pause would cost the player.
    if (character == kEsc) {
        PauseGame(GetRow() != nullptr ? GetRow()->pauseName : "");
        return true;
    }
    if (m_pSession == nullptr || character == kBackspace)
        return false;
    if (m_pGame != nullptr)
        SendLetter(*m_pGame, TSharedString::Format("%c", character));
    return true;
}

void BLetterGame::ShowWinDialog()
{
    EndGame(m_pEnds != nullptr ? m_pEnds->winTextKey : nullptr);
}

void BLetterGame::ShowLoseDialog()
{
    EndGame(m_pEnds != nullptr ? m_pEnds->loseTextKey : nullptr);
}
