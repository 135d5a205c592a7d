/*
 * Keeps which named player stands on the script's first button and turns that state into a Lua
 * call that the script host runs. The constructor binds the script-facing functions to this window
 * when a Lua state exists, and PostInit looks up the list's slider. After that, scrolling, the
 * slider, SetButtonCount and list changes each move m_firstVisible, resync the slider and resend
 * the names. The player list is rebuilt from the prefs on every call, so no copy of it is kept
 * between calls.
 */
#include "screens/app/hub/choose_player.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/lua_text.h"
#include "ui/button.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/modal_window.h"
#include "ui/slider.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// The players shown, by user index: those whose record holds a name.
std::vector<int> Listed()
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    return prefs != nullptr ? prefs->GetNamedUsers() : std::vector<int>();
}

int NumUsers()
{
    // Builds the whole list only to count it, so each call asks the prefs again.
    return static_cast<int>(Listed().size());
}

// The current player's place in the list; -1 when none is current or the
// current one is not shown.
int CurrentRow(const std::vector<int>& listed)
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    const int current = prefs != nullptr ? prefs->GetCurrentUserIndex() : -1;
    // A current index that is not in the list, including -1 or an unnamed player, gives -1.
    const auto found = std::find(listed.begin(), listed.end(), current);
    return found != listed.end() ? static_cast<int>(found - listed.begin()) : -1;
}

}  // namespace

TChoosePlayer::TChoosePlayer()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    // Without a Lua state no function is bound, though slider messages still move the list.
    if (L == nullptr)
        return;
    BindMember(L, "SetPlayerChoices", this, m_lifetime, &TChoosePlayer::SetPlayerChoices);
    BindMember(L, "GetCurrentSelectedUser", this, m_lifetime, &TChoosePlayer::GetCurrentSelectedUser);
    BindMember(L, "GetSelectedPlayerName", this, m_lifetime, &TChoosePlayer::GetSelectedPlayerName);
    BindMember(L, "LoadPlayerVolumes", this, m_lifetime, &TChoosePlayer::LoadPlayerVolumes);
    BindMember(L, "PlayerListChanged", this, m_lifetime, &TChoosePlayer::PlayerListChanged);
    BindMember(L, "PlayerListChangedOnDelete", this, m_lifetime, &TChoosePlayer::PlayerListChangedOnDelete);
    BindMember(L, "ScrollUp", this, m_lifetime, &TChoosePlayer::ScrollUp);
    BindMember(L, "ScrollDown", this, m_lifetime, &TChoosePlayer::ScrollDown);
    BindMember(L, "SetButtonCount", this, m_lifetime, &TChoosePlayer::SetButtonCount);
}

TChoosePlayer::~TChoosePlayer() = default;

std::unique_ptr<TWindow> TChoosePlayer::Create()
{
    return std::make_unique<TChoosePlayer>();
}

TClassId TChoosePlayer::GetClassId()
{
    return reinterpret_cast<TClassId>(&TChoosePlayer::Create);
}

const char* TChoosePlayer::GetClassName() const
{
    return "TChoosePlayer";
}

bool TChoosePlayer::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void TChoosePlayer::PostInit(const TStyleLookup& style)
{
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    // Searched under the top modal layer rather than under this window's own children; anything
    // else found by that name leaves the slider null.
    TWindow* found = top != nullptr ? top->FindChild("userlist_scrollbar", -1) : nullptr;
    m_scrollBar = found != nullptr && found->IsKindOf(TSlider::GetClassId()) ? static_cast<TSlider*>(found) : nullptr;
    TWindow::PostInit(style);
}

bool TChoosePlayer::OnMessage(TMessage& message)
{
    // While UpdateSlider sets the value, m_updating makes any slider message it raises be ignored,
    // so the list is not moved back by its own update.
    if (message.GetType() != kSliderSet || m_updating || m_scrollBar == nullptr)
        return false;
    // Rounds to the nearest row: with 10 players and 4 buttons the range is 6, and a value of 0.42
    // gives 2.52 + 0.5, so row 3.
    m_firstVisible = static_cast<int>(m_scrollBar->GetValue() * static_cast<float>(ScrollRange()) + 0.5f);
    SetPlayerChoices();
    return true;
}

int TChoosePlayer::ScrollRange() const
{
    // Fewer players than buttons gives 0, not a negative range.
    return std::max(NumUsers() - m_buttonCount, 0);
}

void TChoosePlayer::UpdateSlider()
{
    if (m_scrollBar == nullptr)
        return;
    m_updating = true;
    const int range = ScrollRange();
    // A range of 0 puts the slider at 0 and avoids dividing by zero; first row 3 of range 6 gives
    // 0.5.
    m_scrollBar->SetValue(range > 0 ? static_cast<float>(m_firstVisible) / static_cast<float>(range) : 0.0f, false);
    m_updating = false;
}

TSharedString TChoosePlayer::BuildPlayerChoicesText() const
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    const std::vector<int> listed = Listed();
    const int count = static_cast<int>(listed.size());
    TSharedString names("{");
    // prefs is used only inside the loop. The loop runs only when Listed returned players, and
    // Listed returns none without prefs.
    for (int i = m_firstVisible; i < count && i - m_firstVisible < kMaxListed; ++i) {
        const TSharedString name = prefs->GetUserName(listed[static_cast<size_t>(i)]);
        names += '\'';
        // Escaped for mark-up first, then for Lua, so that the script reads back the mark-up
        // unchanged.
        names += EscapeLuaString(EscapeMarkup(std::string_view(name.CStr(), static_cast<size_t>(name.Length()))));
        names += "',";
    }
    names += '}';
    const int current = CurrentRow(listed);
    // The first number is the current player's button. Current row 5 with first row 3 gives 2. The
    // second number is the whole list's size, not the number shown.
    TSharedString text = TSharedString::Format("UpdatePlayerChoices( %d, %d, ",
                                               current >= 0 ? current - m_firstVisible : -1, count);
    text += names;
    text += " )";
    return text;
}

void TChoosePlayer::SetPlayerChoices()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (host != nullptr)
        host->DoLuaString(BuildPlayerChoicesText());
}

int TChoosePlayer::GetCurrentSelectedUser()
{
    if (CAppState* app = CAppState::GetExisting())
        app->FreeMusic();
    const std::vector<int> listed = Listed();
    for (int k = 0; k < kMaxListed; ++k) {
        TWindow* found = FindChild(TSharedString::Format("button%d", k), -1);
        if (found == nullptr || !found->IsKindOf(TButton::GetClassId()) || !static_cast<TButton*>(found)->IsChecked())
            continue;
        // Button k shows row k + m_firstVisible.
        const size_t row = static_cast<size_t>(k + m_firstVisible);
        return row < listed.size() ? listed[row] : -1;
    }
    // With no button checked, the first listed player is chosen.
    return listed.empty() ? -1 : listed.front();
}

TSharedString TChoosePlayer::GetSelectedPlayerName()
{
    const int index = GetCurrentSelectedUser();
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    return prefs != nullptr ? prefs->GetUserName(index) : TSharedString();
}

void TChoosePlayer::LoadPlayerVolumes()
{
    if (CAppState* app = CAppState::GetExisting())
        app->ApplyUserVolumes();
}

void TChoosePlayer::PlayerListChanged()
{
    SetPlayerChoices();
    const int count = NumUsers();
    if (count >= m_buttonCount) {
        // With 7 players and 4 buttons the first row becomes 3, so the newest player lands on the
        // last button. With fewer players than buttons the list is sent only once and is not
        // scrolled.
        m_firstVisible = count - m_buttonCount;
        UpdateSlider();
        SetPlayerChoices();
    }
}

void TChoosePlayer::PlayerListChangedOnDelete()
{
    SetPlayerChoices();
    // A list of 5 players on 4 buttons that starts at row 2 would leave an empty last button, so
    // it moves up to row 1.
    if (NumUsers() - m_buttonCount < m_firstVisible) {
        m_firstVisible = std::max(m_firstVisible - 1, 0);
        UpdateSlider();
        SetPlayerChoices();
    }
}

void TChoosePlayer::ScrollUp()
{
    m_firstVisible = std::max(m_firstVisible - 1, 0);
    UpdateSlider();
    SetPlayerChoices();
}

void TChoosePlayer::ScrollDown()
{
    // Kept within 0 to ScrollRange.
    m_firstVisible = std::max(std::min(m_firstVisible + 1, ScrollRange()), 0);
    UpdateSlider();
    SetPlayerChoices();
}

void TChoosePlayer::SetButtonCount(int count)
{
    m_buttonCount = count;
    // Current row 6 with 4 buttons gives first row 3, so the current player is on the last button.
    // Current row 1 gives row 0.
    m_firstVisible = std::max(CurrentRow(Listed()) + 1 - count, 0);
    UpdateSlider();
    SetPlayerChoices();
}
