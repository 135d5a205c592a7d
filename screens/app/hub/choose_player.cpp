#include "screens/app/hub/choose_player.h"

#include <algorithm>
#include <string_view>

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

int NumUsers()
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    return prefs != nullptr ? prefs->GetNumUsers() : 0;
}

}  // namespace

TChoosePlayer::TChoosePlayer()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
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
    TWindow* found = top != nullptr ? top->FindChild("userlist_scrollbar", -1) : nullptr;
    m_scrollBar = found != nullptr && found->IsKindOf(TSlider::GetClassId()) ? static_cast<TSlider*>(found) : nullptr;
    TWindow::PostInit(style);
}

bool TChoosePlayer::OnMessage(TMessage& message)
{
    if (message.GetType() != kSliderSet || m_updating || m_scrollBar == nullptr)
        return false;
    m_firstVisible = static_cast<int>(m_scrollBar->GetValue() * static_cast<float>(ScrollRange()) + 0.5f);
    SetPlayerChoices();
    return true;
}

int TChoosePlayer::ScrollRange() const
{
    return std::max(NumUsers() - m_buttonCount, 0);
}

void TChoosePlayer::UpdateSlider()
{
    if (m_scrollBar == nullptr)
        return;
    m_updating = true;
    const int range = ScrollRange();
    m_scrollBar->SetValue(range > 0 ? static_cast<float>(m_firstVisible) / static_cast<float>(range) : 0.0f, false);
    m_updating = false;
}

TSharedString TChoosePlayer::BuildPlayerChoicesText() const
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    const int count = NumUsers();
    TSharedString names("{");
    for (int i = m_firstVisible; i < count && i < kMaxListed; ++i) {
        const TSharedString name = prefs->GetUserName(i);
        names += '\'';
        names += EscapeLuaString(EscapeMarkup(std::string_view(name.CStr(), static_cast<size_t>(name.Length()))));
        names += "',";
    }
    names += '}';
    const int current = prefs != nullptr ? prefs->GetCurrentUserIndex() : -1;
    TSharedString text = TSharedString::Format("UpdatePlayerChoices( %d, %d, ", current - m_firstVisible, count);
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
    for (int k = 0; k < kMaxListed; ++k) {
        TWindow* found = FindChild(TSharedString::Format("button%d", k), -1);
        if (found != nullptr && found->IsKindOf(TButton::GetClassId()) && static_cast<TButton*>(found)->IsChecked())
            return k + m_firstVisible;
    }
    return 0;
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
        m_firstVisible = count - m_buttonCount;
        UpdateSlider();
        SetPlayerChoices();
    }
}

void TChoosePlayer::PlayerListChangedOnDelete()
{
    SetPlayerChoices();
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
    m_firstVisible = std::max(std::min(m_firstVisible + 1, ScrollRange()), 0);
    UpdateSlider();
    SetPlayerChoices();
}

void TChoosePlayer::SetButtonCount(int count)
{
    m_buttonCount = count;
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    const int current = prefs != nullptr ? prefs->GetCurrentUserIndex() : -1;
    m_firstVisible = std::max(current + 1 - count, 0);
    UpdateSlider();
    SetPlayerChoices();
}
