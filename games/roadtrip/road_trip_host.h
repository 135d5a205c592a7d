// RoadTripGame: the host window of the road trip, a letter host: every key
// but Esc and Backspace goes to the game's OnLetter, and the session never
// judges one. The game is built with the first cloud's text (the label
// "games_roadtrip_text_cloud1") and the lesson's speed goal (a fifth of it,
// truncated, for a ten-key user). Its timer ends the game: won first, else
// lost, with the lose text the game gives.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/letter_host.h"

namespace TolvaGames {
class KRoadTripGame;
}

class RoadTripGame : public BLetterGame {
public:
    RoadTripGame();
    ~RoadTripGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "RoadTripGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;

    // The won flag ends with the win text; else the lost flag with the
    // game's lose text. Nothing happens without a game or a flag.
    void CheckEnd();

    TolvaGames::KRoadTripGame* GetRoadTripGame() const;

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override;
};
