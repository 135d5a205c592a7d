// The players of the games that do not simply type the session's next
// character: the checkout (the word over the scanner, then Enter), the
// catering and creature games (a tray or strand word, then the rest of it),
// the bubble dance (the letter of the bubble in the band), the rock slide
// (the falling word) and the road trip (the next dot on a shortest drive to
// an item, or the cloud's text while a cloud holds the car).
//
// Each reads what the screen shows: the game of the host, never the
// session. A player answers with nothing while nothing may be typed (no
// word at the scanner, no bubble in the band, the game paused or over).
#include "tests/games/e2e/players_b.h"

#include <deque>
#include <vector>

#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_host.h"
#include "games/bubble/bubble_pieces.h"
#include "games/catering/catering_game.h"
#include "games/catering/catering_host.h"
#include "games/catering/catering_pieces.h"
#include "games/checkout/checkout_game.h"
#include "games/checkout/checkout_host.h"
#include "games/creature/creature_game.h"
#include "games/creature/creature_host.h"
#include "games/creature/creature_pieces.h"
#include "games/roadtrip/road_pieces.h"
#include "games/roadtrip/road_trip_game.h"
#include "games/roadtrip/road_trip_host.h"
#include "games/rockslide/rock_pieces.h"
#include "games/rockslide/rock_slide_game.h"
#include "games/rockslide/rock_slide_host.h"

namespace games_e2e {

namespace {

constexpr int kEnter = 13;

// The characters of a text from `start` on, as strokes.
void AppendText(std::vector<Stroke>& strokes, const TSharedString& text, int start)
{
    for (int i = start < 0 ? 0 : start; i < text.Length(); ++i)
        strokes.push_back(Stroke::Char(static_cast<unsigned char>(text.CharAt(i))));
}

// The host as its own type while it takes keys; null for another type and
// while the pause dialog is up.
template <typename Host> Host* HostOf(BGameWindow& host)
{
    return host.IsKindOf(Host::GetClassId()) && !host.IsPaused() ? static_cast<Host*>(&host) : nullptr;
}

class CheckoutPlayer : public Player {
public:
    std::vector<Stroke> Next(BGameWindow& window) override
    {
        CheckoutGame* host = HostOf<CheckoutGame>(window);
        const TolvaGames::KCheckoutGame* game = host != nullptr ? host->GetCheckoutGame() : nullptr;
        if (game == nullptr || game->IsWon() || game->IsLost() || !game->IsScannerReady())
            return {};
        const TolvaGames::KCheckoutText& text = *game->GetCheckoutText();
        const std::vector<TSharedString>& words = text.GetWords();
        const size_t index = static_cast<size_t>(text.GetWordIndex());
        if (index >= words.size())
            return {};
        std::vector<Stroke> strokes;
        AppendText(strokes, words[index], text.GetTypedCount());
        // The last word ends the text: nothing scans it.
        if (index + 1 < words.size())
            strokes.push_back(Stroke::Key(kEnter));
        return strokes;
    }
};

// What the catering and creature players read of their game: the words on
// show, in the order the game looks for a first letter (each colour's A,
// then its B), the one being typed and how far.
struct BankView {
    std::vector<TSharedString> shown;
    TSharedString current;
    int typed = 0;
};

// The word to type next: the rest of the one being typed, or else a word on
// show whose first letter no other shown word starts with (the first in the
// game's order when every letter is shared: the game picks that one).
std::vector<Stroke> PlayBank(const BankView& view)
{
    std::vector<Stroke> strokes;
    if (view.typed > 0) {
        AppendText(strokes, view.current, view.typed);
        return strokes;
    }
    const TSharedString* pick = nullptr;
    for (const TSharedString& word : view.shown) {
        int sharing = 0;
        for (const TSharedString& other : view.shown)
            sharing += other.CharAt(0) == word.CharAt(0);
        if (sharing == 1) {
            pick = &word;
            break;
        }
    }
    if (pick == nullptr && !view.shown.empty())
        pick = &view.shown.front();
    if (pick != nullptr)
        AppendText(strokes, *pick, 0);
    return strokes;
}

template <typename Piece> void AddShown(BankView& view, const std::vector<std::shared_ptr<Piece>>& pieces, int colours)
{
    for (int colour = 0; colour < colours; ++colour) {
        for (const int index : {colour, colours + colour}) {
            if (index >= static_cast<int>(pieces.size()))
                continue;
            const std::shared_ptr<Piece>& piece = pieces[static_cast<size_t>(index)];
            if (piece != nullptr && piece->m_visible && piece->GetWord().Length() > 0)
                view.shown.push_back(piece->GetWord());
        }
    }
}

class CateringPlayer : public Player {
public:
    std::vector<Stroke> Next(BGameWindow& window) override
    {
        CateringGame* host = HostOf<CateringGame>(window);
        const TolvaGames::KCateringGame* game = host != nullptr ? host->GetCateringGame() : nullptr;
        if (game == nullptr || game->IsWon() || game->IsLost())
            return {};
        BankView view;
        AddShown(view, game->GetTrays(), TolvaGames::KCateringGame::kColours);
        view.typed = game->GetLettersTyped();
        if (game->GetCurrentTray() != nullptr)
            view.current = game->GetCurrentTray()->GetWord();
        return PlayBank(view);
    }
};

class CreaturePlayer : public Player {
public:
    std::vector<Stroke> Next(BGameWindow& window) override
    {
        CreatureGame* host = HostOf<CreatureGame>(window);
        const TolvaGames::KCreatureGame* game = host != nullptr ? host->GetCreatureGame() : nullptr;
        if (game == nullptr || game->IsWon() || game->IsLost())
            return {};
        BankView view;
        AddShown(view, game->GetStrands(), TolvaGames::KCreatureGame::kColours);
        view.typed = game->GetLettersTyped();
        if (game->GetCurrentStrand() != nullptr)
            view.current = game->GetCurrentStrand()->GetWord();
        return PlayBank(view);
    }
};

class BubblePlayer : public Player {
public:
    // The letter of the bubble in the band while the platform is lit: one
    // stroke, as the next bubble may be in the band by the time it lands.
    std::vector<Stroke> Next(BGameWindow& window) override
    {
        BubbleGame* host = HostOf<BubbleGame>(window);
        const TolvaGames::KBubbleGame* game = host != nullptr ? host->GetBubbleGame() : nullptr;
        if (game == nullptr || game->IsFinished() || !game->IsActive())
            return {};
        const std::shared_ptr<TolvaGames::KBubble>& bubble = game->GetCurrentBubble();
        if (bubble == nullptr || bubble->IsPopped() || bubble->GetLetter().Length() == 0)
            return {};
        return {Stroke::Char(static_cast<unsigned char>(bubble->GetLetter().CharAt(0)))};
    }
};

class RockSlidePlayer : public Player {
public:
    // The letters of the word's rocks not typed yet, in order (the typed
    // ones are hidden; a rock that landed still holds its letter).
    std::vector<Stroke> Next(BGameWindow& window) override
    {
        RockSlideGame* host = HostOf<RockSlideGame>(window);
        const TolvaGames::KRockSlideGame* game = host != nullptr ? host->GetRockSlideGame() : nullptr;
        if (game == nullptr || game->IsWon() || game->IsLost())
            return {};
        std::vector<Stroke> strokes;
        const auto& rocks = game->GetFallingRocks();
        for (size_t i = static_cast<size_t>(game->GetLetterPosition()); i < rocks.size(); ++i)
            AppendText(strokes, rocks[i]->GetLetter(), 0);
        return strokes;
    }
};

}  // namespace

std::vector<int> RoadTripDrive(const TolvaGames::KRoadTripGame& game, bool keepClear)
{
    const auto& nodes = game.GetNodes();
    const int count = static_cast<int>(nodes.size());
    const int from = game.GetCarNode();
    if (from < 0 || from >= count)
        return {};
    std::vector<bool> target(static_cast<size_t>(count), false);
    for (size_t i = 0; i < game.GetItems().size(); ++i) {
        const int node = game.GetItemNodes()[i];
        if (game.GetItems()[i] != nullptr && !game.GetItems()[i]->IsCollected() && node >= 0 && node < count)
            target[static_cast<size_t>(node)] = true;
    }
    std::vector<int> came(static_cast<size_t>(count), -2);
    if (keepClear) {
        // Where each monster stands or heads, and the node nearest to it.
        for (int m = 0; m < 2; ++m) {
            const auto& monster = game.GetMonster(m);
            if (monster == nullptr)
                continue;
            if (monster->m_node >= 0 && monster->m_node < count)
                came[static_cast<size_t>(monster->m_node)] = -3;
            int nearest = -1;
            float best = 0.0f;
            for (int n = 0; n < count; ++n) {
                const float d = (nodes[static_cast<size_t>(n)]->GetPosition() - monster->GetPosition()).Length();
                if (nearest < 0 || d < best) {
                    nearest = n;
                    best = d;
                }
            }
            if (nearest >= 0)
                came[static_cast<size_t>(nearest)] = -3;
        }
    }
    came[static_cast<size_t>(from)] = -1;
    std::deque<int> queue{from};
    int found = target[static_cast<size_t>(from)] ? from : -1;
    while (!queue.empty() && found < 0) {
        const int at = queue.front();
        queue.pop_front();
        const auto& node = nodes[static_cast<size_t>(at)];
        for (int k = 0; k < node->GetNeighborCount() && found < 0; ++k) {
            const std::shared_ptr<TolvaGames::KRoadNode> next = node->GetNeighbor(k);
            const int index = next != nullptr ? next->GetId() - 1 : -1;
            if (index < 0 || index >= count || came[static_cast<size_t>(index)] != -2)
                continue;
            came[static_cast<size_t>(index)] = at;
            if (target[static_cast<size_t>(index)])
                found = index;
            queue.push_back(index);
        }
    }
    std::vector<int> drive;
    for (int at = found; at >= 0 && at != from; at = came[static_cast<size_t>(at)])
        drive.insert(drive.begin(), at);
    return drive;
}

namespace {

class RoadTripPlayer : public Player {
public:
    // The cloud's text while it holds the car; else the next dot of a
    // shortest drive to an item clear of the monsters. One dot at a time:
    // the monsters move on. While they block every road, nothing: they
    // step every two seconds.
    std::vector<Stroke> Next(BGameWindow& window) override
    {
        RoadTripGame* host = HostOf<RoadTripGame>(window);
        const TolvaGames::KRoadTripGame* game = host != nullptr ? host->GetRoadTripGame() : nullptr;
        if (game == nullptr || game->IsWon() || game->IsLost())
            return {};
        std::vector<Stroke> strokes;
        if (game->GetCloud() != nullptr && game->GetCloud()->m_active) {
            AppendText(strokes, game->GetCloudText(), game->GetCloudPosition());
            return strokes;
        }
        const std::vector<int> drive = RoadTripDrive(*game, true);
        if (!drive.empty())
            AppendText(strokes, game->GetNodes()[static_cast<size_t>(drive.front())]->GetLetter(), 0);
        return strokes;
    }
};

}  // namespace

std::unique_ptr<Player> MakePlayerB(const std::string& host_type)
{
    if (host_type == "CheckoutGame")
        return std::make_unique<CheckoutPlayer>();
    if (host_type == "CateringGame")
        return std::make_unique<CateringPlayer>();
    if (host_type == "CreatureGame")
        return std::make_unique<CreaturePlayer>();
    if (host_type == "BubbleGame")
        return std::make_unique<BubblePlayer>();
    if (host_type == "RockSlideGame")
        return std::make_unique<RockSlidePlayer>();
    if (host_type == "RoadTripGame")
        return std::make_unique<RoadTripPlayer>();
    return nullptr;
}

}  // namespace games_e2e
