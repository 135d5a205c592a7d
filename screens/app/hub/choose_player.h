// TChoosePlayer ("ChoosePlayerWindow", scripts/chooseplayer.lua): the player
// chooser. Its script lays out a column of radio buttons "button0",
// "button1"... and the slider "userlist_scrollbar"; the window keeps which
// player stands on the first button, hands the script the names from there
// on through the script's own function UpdatePlayerChoices, and answers which
// player is selected. The players themselves are the application prefs'.
//
// Names are single-byte text: each reaches the script as the mark-up that
// shows it (EscapeMarkup), written as a Lua string so that any byte reads
// back as itself.
#pragma once

#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TSlider;

class TChoosePlayer : public TWindow {
public:
    // Names listed at most, from the first visible one on.
    static constexpr int kMaxListed = 999;

    TChoosePlayer();
    ~TChoosePlayer() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds the slider under the top layer, then what every window does.
    void PostInit(const TStyleLookup& style) override;
    // The slider moved by the user: the list follows it.
    bool OnMessage(TMessage& message) override;

    // --- Lua functions ---
    // Sends the names from the first visible player on to the script.
    void SetPlayerChoices();
    // The user index of the player on the checked button; the first player
    // shown when none is checked, -1 when none is shown. Players whose record
    // holds no name are not shown. Stops the user's own music first.
    int GetCurrentSelectedUser();
    TSharedString GetSelectedPlayerName();
    void LoadPlayerVolumes();
    // After a player was added: the list ends on the new last player.
    void PlayerListChanged();
    // After a player was deleted: the list keeps no empty rows at its end.
    void PlayerListChangedOnDelete();
    void ScrollUp();
    void ScrollDown();
    // The script's number of buttons; the current player stands on the last
    // button (or on its own row near the top).
    void SetButtonCount(int count);

    // The text that SetPlayerChoices runs.
    TSharedString BuildPlayerChoicesText() const;

    int GetButtonCount() const { return m_buttonCount; }
    int GetFirstVisible() const { return m_firstVisible; }
    TSlider* GetScrollBar() const { return m_scrollBar; }

private:
    // Players beyond the buttons; 0 when all fit.
    int ScrollRange() const;
    // Places the slider at the first visible player, without taking its
    // message for the user's.
    void UpdateSlider();

    int m_buttonCount = 0;
    TSlider* m_scrollBar = nullptr;  // not owned
    int m_firstVisible = 0;
    bool m_updating = false;
    TLifetime m_lifetime;
};
