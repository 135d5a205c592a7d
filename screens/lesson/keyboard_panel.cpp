/*
 * Builds the lesson panel, looks up its children by name, and shows the user's state in them. The
 * constructor creates the glow sprite and then runs the panel's script. PostInit, which runs after
 * the window is built, places the glow in its sprite layer and fills the skill bar, the ten-key
 * labels, the percent bar and the speed. SetSpeed, like PostInit, calls CurrentUser on every call,
 * so the current mode and speed-meter setting are read each time instead of being cached. Draw
 * does no drawing itself; it only restarts the glow's animation.
 */
#include "screens/lesson/keyboard_panel.h"

#include <cmath>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "screens/app/disable_button.h"
#include "screens/app/sprite_layer.h"
#include "screens/lesson/gauges.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/image.h"
#include "ui/lua_binding.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// The dial's scale labels and, on the ten-key pad, the string-table labels
// of their texts.
struct ScaleLabel {
    // The child window's name, then the string-table key of the text it gets.
    const char* window;
    const char* label;
};
// Seven labels, from the dial's minimum to its maximum.
constexpr ScaleLabel kTenKeyScale[] = {
    {"txt_wpmguage_min", "lesson_kpm_min"},         {"txt_wpmguage_low", "lesson_kpm_low"},
    {"txt_wpmguage_lowmid", "lesson_kpm_lowmid"},   {"txt_wpmguage_mid", "lesson_kpm_mid"},
    {"txt_wpmguage_midhigh", "lesson_kpm_midhigh"}, {"txt_wpmguage_high", "lesson_kpm_high"},
    {"txt_wpmguage_max", "lesson_kpm_max"},
};

// What the panel needs to know of the current user.
struct PanelUser {
    // Mode 0 is the standard keyboard; SetSpeed treats any other mode as the ten-key pad.
    int mode = 0;
    int level = 0;
    bool speedMeterShown = true;
};

// The current user's, from the application state's document; without one,
// those of a new player: the standard keyboard, level 0, the speed meter on.
PanelUser CurrentUser()
{
    PanelUser user;
    // Each link from the application state down to the document is checked, so a missing one
    // leaves the defaults.
    const CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    if (doc == nullptr)
        return user;
    const CUserProfile& profile = doc->GetProfile();
    user.mode = profile.GetMode();
    user.level = profile.GetLevel(user.mode);
    user.speedMeterShown = doc->GetSettings().IsSpeedMeterShown();
    return user;
}

}  // namespace

// The glow is created in the initializer list, so m_sprite exists even when the constructor
// returns early without a window manager.
RKeyboardWindow::RKeyboardWindow() : m_sprite(TAnimatedSprite::Create(0))
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return;
    // The script makes the panel's children inside it.
    manager->RunWindowScript(this, kScript);
    TWindowScriptHost* host = manager->GetScriptHost();
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    // Without a Lua state the four script functions stay unbound, but the panel is still usable.
    if (L == nullptr)
        return;
    BindMember(L, "EnableStart", this, m_lifetime, &RKeyboardWindow::EnableStart);
    BindMember(L, "DisableStart", this, m_lifetime, &RKeyboardWindow::DisableStart);
    BindMember(L, "EnablePause", this, m_lifetime, &RKeyboardWindow::EnablePause);
    BindMember(L, "DisablePause", this, m_lifetime, &RKeyboardWindow::DisablePause);
}

RKeyboardWindow::~RKeyboardWindow() = default;

std::unique_ptr<TWindow> RKeyboardWindow::Create()
{
    return std::make_unique<RKeyboardWindow>();
}

TClassId RKeyboardWindow::GetClassId()
{
    // The address of Create is this class's identity, so it differs from that of every other
    // class.
    return reinterpret_cast<TClassId>(&RKeyboardWindow::Create);
}

const char* RKeyboardWindow::GetClassName() const
{
    return "RKeyboardWindow";
}

bool RKeyboardWindow::IsKindOf(TClassId id) const
{
    // Falls back to the base class, so an RKeyboardWindow also counts as a TWindow.
    return id == GetClassId() || TWindow::IsKindOf(id);
}

template <class T> T* RKeyboardWindow::FindAs(const char* name)
{
    TWindow* window = FindChild(name, -1);
    // A child that is missing and a child of another class both give null, so callers only need to
    // test for null.
    return window != nullptr && window->IsKindOf(T::GetClassId()) ? static_cast<T*>(window) : nullptr;
}

void RKeyboardWindow::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);

    m_sprite->SetTexture(TAnimatedTexture::Get(kGlow, TSharedString(), TSharedString()));
    m_sprite->GetDrawParams().transform.m[2] = TVec3(kGlowX, kGlowY, 1.0f);
    if (RSpriteLayer* layer = FindAs<RSpriteLayer>("btn_start_spritelayer"))
        layer->AddSprite(m_sprite);

    const PanelUser user = CurrentUser();
    // For example, level 0 gives a bar at 0.3 of its picture's width.
    SetSkillBar(SkillBarFraction(user.level));

    // The ten-key pad's scale; the standard scale is the script's own.
    if (user.mode == 1) {
        TPlatform* platform = TPlatform::Get();
        TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
        for (const ScaleLabel& scale : kTenKeyScale) {
            TText* text = FindAs<TText>(scale.window);
            // Without a string table the labels keep the texts the script gave them.
            if (text != nullptr && table != nullptr)
                text->SetText(table->GetString(scale.label));
        }
    }

    SetPercentBar(0.0f);
    SetSpeed(0);
}

void RKeyboardWindow::Draw()
{
    // The glow's layer asks for its own part of the screen whenever the
    // glow changes or ends (RSpriteLayer); an ended glow starts again here.
    if (!m_sprite || !m_sprite->IsVisible())
        return;
    // Restarts the glow both when it has stopped and when it has played to its end.
    if (!m_sprite->IsPlaying(-1) || m_sprite->IsDone(-1))
        m_sprite->Play("DoAnim");
}

void RKeyboardWindow::SetButtonDisabled(const char* name, bool disabled)
{
    if (RDisableButton* button = FindAs<RDisableButton>(name))
        button->SetDisabled(disabled);
}

void RKeyboardWindow::EnableStart()
{
    SetButtonDisabled("btn_start", false);
}

void RKeyboardWindow::DisableStart()
{
    SetButtonDisabled("btn_start", true);
}

void RKeyboardWindow::EnablePause()
{
    SetButtonDisabled("btn_pause", false);
}

void RKeyboardWindow::DisablePause()
{
    SetButtonDisabled("btn_pause", true);
}

float RKeyboardWindow::SkillBarFraction(int level)
{
    // Level 1 gives 0.6 and level 2 gives 0.9. Every other level, including negative ones, falls
    // through to 0.3.
    switch (level) {
    case 1:
        return 0.6f;
    case 2:
        return 0.9f;
    default:
        return 0.3f;
    }
}

void RKeyboardWindow::SetBar(const TSharedString& name, float fraction)
{
    // A fraction that is not a number counts as 0.
    if (std::isnan(fraction) || fraction < 0.0f)
        fraction = 0.0f;
    else if (fraction > 1.0f)
        fraction = 1.0f;
    TImage* bar = FindAs<TImage>(name.CStr());
    if (bar == nullptr)
        return;
    const std::shared_ptr<TTexture> picture = bar->GetTexture();
    if (!picture)
        return;
    // The window's clip shows the picture's left part.
    const int32_t width = static_cast<int32_t>(static_cast<float>(picture->GetWidth()) * fraction);
    // Only the width changes; the window keeps its height.
    bar->SetSize(width, bar->GetHeight());
}

void RKeyboardWindow::SetSkillBar(float fraction)
{
    SetBar("lesson_skill_bar", fraction);
}

void RKeyboardWindow::SetPercentBar(float fraction)
{
    SetBar("lesson_percent_bar", fraction);
}

void RKeyboardWindow::SetSpeed(int32_t speed)
{
    const PanelUser user = CurrentUser();
    // With the meter off, neither the number nor the dial is updated, so both keep their last
    // values.
    if (!user.speedMeterShown)
        return;
    if (TText* number = FindAs<TText>("txt_wpm")) {
        TSharedString text;
        text.AssignFormat("%d", static_cast<int>(speed));
        number->SetText(text);
    }
    // For example, a speed of 60 on the standard keyboard sets the dial to 0.5, and 400 on the
    // ten-key pad sets it to 1.0.
    const float fullScale = user.mode != 0 ? kFullScaleTenKey : kFullScaleStandard;
    if (Gauges::KDial* dial = FindAs<Gauges::KDial>("dial_wpm"))
        dial->SetValue(static_cast<float>(speed) / fullScale);
}
