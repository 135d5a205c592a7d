#include "screens/app/hub/create_user.h"

#include <algorithm>
#include <cstdint>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/lesson/custom_text_edit.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/lesson_info.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/button.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/modal_window.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

const TCreateUser::KeyboardKind TCreateUser::kKeyboardKinds[4] = {
    {"rad_standard", 0, 1, 25, 120, 40},
    {"rad_tenkey", 1, 1, 80, 400, 130},
    {"rad_microsoft", 0, 2, 25, 120, 40},
    {nullptr, 0, 1, 25, 120, 40},
};

namespace {

// The other mode's goal of a new player: the standard keyboard's on the
// ten-key pad and the other way round.
constexpr int kOtherModeGoal[2] = {130, 40};

TSharedString Label(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString();
}

// A digit, or a letter of the Windows-1252 text a name is typed in: the
// ASCII letters, the accented and other Latin letters from 0xC0 on (but the
// multiplication and division signs) and the letters among 0x80-0x9F
// (S, O-E and Z with a caron or joined, and Y with a diaeresis).
bool IsLetterOrDigit(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    if (c >= 0xC0)
        return c != 0xD7 && c != 0xF7;
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
        return true;
    default:
        return false;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal conversion of the text's start: leading blanks, one sign, then
// digits up to the first other character; huge numbers saturate and nothing
// readable is 0.
int64_t LeadingNumber(const TSharedString& text)
{
    const char* p = text.CStr();
    const char* end = p + text.Length();
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    constexpr int64_t kLimit = INT32_MAX;
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), kLimit);
    return negative ? -value : value;
}

}  // namespace

TCreateUser::TCreateUser()
{
    m_fullScreen = CAppPrefs::GetExisting() != nullptr && CAppPrefs::GetExisting()->IsFullScreen();
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr)
        BindMember(L, "CreateNewUser", this, m_lifetime, &TCreateUser::CreateNewUser);
}

TCreateUser::~TCreateUser()
{
    if (m_created || m_languageBefore.IsEmpty())
        return;
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs == nullptr || prefs->GetStringsLanguage() == m_languageBefore)
        return;
    prefs->LoadStrings(m_languageBefore, false);
    // The layers left (this dialog's is gone) speak it again.
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return;
    const std::vector<TModalWindow*> layers = manager->GetModalStack();
    if (!layers.empty())
        RelocalizeTexts(layers.back());
}

std::unique_ptr<TWindow> TCreateUser::Create()
{
    return std::make_unique<TCreateUser>();
}

TClassId TCreateUser::GetClassId()
{
    return reinterpret_cast<TClassId>(&TCreateUser::Create);
}

const char* TCreateUser::GetClassName() const
{
    return "TCreateUser";
}

bool TCreateUser::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

// ---------------------------------------------------------------------------
// Controls

template <class T> T* TCreateUser::FindControl(const char* name) const
{
    TWindowManager* manager = GetWindowManager();
    TWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    TWindow* under = top != nullptr ? top : const_cast<TCreateUser*>(this);
    TWindow* found = under->FindChild(name, -1);
    return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
}

bool TCreateUser::IsChecked(const char* radio) const
{
    const TButton* button = FindControl<TButton>(radio);
    return button != nullptr && button->IsChecked();
}

void TCreateUser::Check(const char* radio) const
{
    if (TButton* button = FindControl<TButton>(radio))
        button->SetToggleState(true);
}

void TCreateUser::PostInit(const TStyleLookup&)
{
    // The language the dialog speaks is the one checked.
    const CAppPrefs* prefs = CAppPrefs::GetExisting();
    Check(prefs != nullptr && prefs->GetStringsLanguage() == TSharedString("sp") ? "rad_spanish" : "rad_english");
    Check("rad_standard");
    // The screen radios show the display as it is.
    Check(m_fullScreen ? "rad_full_on" : "rad_full_off");

    m_goalText = FindControl<TText>("txt_wpm");
    m_slider = FindControl<TSlider>("sld_wpm");
    m_minimumLabel = FindControl<TText>("txt_min");
    m_maximumLabel = FindControl<TText>("txt_max");
    m_subGoalLabel = FindControl<TText>("txt_sub_goal");
    // The prompt is single-byte text, as the name typed over it.
    if (TText* name = FindControl<TText>("txt_userrname"))
        name->SetText(Label("create_enter_name"));

    UpdateRangeLabels();
    PlaceSlider();
    UpdateGoalText();
    UpdateSubGoalLabel();

    // Done shows once a name is typed (the name field's companion).
    if (TWindow* done = FindChild("btn_done", -1))
        done->SetFlags(done->GetFlags() & ~kWindowVisible);
}

// ---------------------------------------------------------------------------
// The slider and its labels

void TCreateUser::PlaceSlider()
{
    if (m_slider == nullptr)
        return;
    const int range = m_maximum - m_minimum;
    m_slider->SetValue(range > 0 ? static_cast<float>(m_goal - m_minimum) / static_cast<float>(range) : 0.0f, true);
}

void TCreateUser::UpdateRangeLabels()
{
    const TSharedString unit = Label(m_mode == 1 ? "create_kpm" : "create_wpm");
    if (m_minimumLabel != nullptr)
        m_minimumLabel->SetText(TSharedString::Format("%d ", m_minimum) + unit);
    if (m_maximumLabel != nullptr)
        m_maximumLabel->SetText(TSharedString::Format("%d ", m_maximum) + unit);
}

void TCreateUser::UpdateGoalText()
{
    if (m_goalText != nullptr)
        m_goalText->SetText(TSharedString::Format("%d", m_goal));
}

void TCreateUser::UpdateSubGoalLabel()
{
    if (m_subGoalLabel != nullptr)
        m_subGoalLabel->SetText(Label(m_mode == 1 ? "create_sub_goal_kpm" : "create_sub_goal_wpm"));
}

void TCreateUser::ApplyKeyboardKind()
{
    const KeyboardKind* kind = &kKeyboardKinds[3];
    for (const KeyboardKind& row : kKeyboardKinds) {
        if (row.radio != nullptr && IsChecked(row.radio)) {
            kind = &row;
            break;
        }
    }
    m_mode = kind->mode;
    m_style = kind->style;
    m_minimum = kind->minimum;
    m_maximum = kind->maximum;
    m_goal = kind->goal;
    PlaceSlider();
    UpdateRangeLabels();
    UpdateSubGoalLabel();
    UpdateGoalText();
}

// ---------------------------------------------------------------------------
// Messages

void TCreateUser::ChooseScreenMode(bool fullScreen)
{
    if (m_fullScreen == fullScreen)
        return;
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs != nullptr && prefs->ToggleFullScreen()) {
        m_fullScreen = fullScreen;
        return;
    }
    // Refused (a window on a small screen, a display that cannot switch):
    // the dialog keeps showing, and will store, the mode the display is in.
    m_fullScreen = prefs != nullptr && prefs->IsFullScreen();
    Check(m_fullScreen ? "rad_full_on" : "rad_full_off");
}

void TCreateUser::ChooseLanguage(const char* language)
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs == nullptr || prefs->GetStringsLanguage() == TSharedString(language))
        return;
    if (m_languageBefore.IsEmpty())
        m_languageBefore = prefs->GetStringsLanguage().IsEmpty() ? TSharedString("en") : prefs->GetStringsLanguage();
    TText* field = FindControl<TText>("txt_userrname");
    const bool prompting = field != nullptr && field->IsKindOf(TCustomTextEdit::GetClassId()) &&
                           !static_cast<TCustomTextEdit*>(field)->IsCleared();
    prefs->LoadStrings(language, false);
    // Every layer hangs below the bottom one.
    if (TWindowManager* manager = GetWindowManager()) {
        const std::vector<TModalWindow*> layers = manager->GetModalStack();
        if (!layers.empty())
            RelocalizeTexts(layers.back());
    }
    UpdateRangeLabels();
    UpdateSubGoalLabel();
    if (prompting)
        field->SetText(Label("create_enter_name"));
}

bool TCreateUser::OnMessage(TMessage& message)
{
    const TSharedString& name = message.GetName();
    if (name == "sld_wpm") {
        if (m_slider == nullptr)
            return false;
        m_goal = static_cast<int>(static_cast<float>(m_maximum - m_minimum) * m_slider->GetValue()) + m_minimum;
        UpdateGoalText();
        return true;
    }
    if (name == "rad_standard" || name == "rad_tenkey" || name == "rad_microsoft") {
        ApplyKeyboardKind();
        return true;
    }
    // The language and screen radios' messages go on to the windows above.
    if (name == "rad_english")
        ChooseLanguage("en");
    else if (name == "rad_spanish")
        ChooseLanguage("sp");
    else if (name == "rad_full_on")
        ChooseScreenMode(true);
    else if (name == "rad_full_off")
        ChooseScreenMode(false);
    return false;
}

// ---------------------------------------------------------------------------
// The new player

bool TCreateUser::HasValidInitial(const TSharedString& name)
{
    return !name.IsEmpty() && IsLetterOrDigit(static_cast<unsigned char>(name.CharAt(0)));
}

int TCreateUser::TesterPosition(const TSharedString& typed, const TSharedString& stored)
{
    const int prefix = static_cast<int>(std::char_traits<char>::length(kTesterPrefix));
    if (typed.Length() <= prefix || typed.Substring(0, prefix) != kTesterPrefix)
        return -1;
    const int64_t position = LeadingNumber(stored.Length() > prefix ? stored.Substring(prefix) : TSharedString());
    return static_cast<int>(std::clamp<int64_t>(position, 0, kMaxTesterPosition));
}

bool TCreateUser::CreateNewUser()
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    CAppState* app = CAppState::GetExisting();
    CTolvaDoc* doc = app != nullptr ? app->GetDocument() : nullptr;
    if (prefs == nullptr || doc == nullptr)
        return false;

    // 1. Room for one more.
    const int n = prefs->GetNumUsers();
    if (n >= kMaxUsers)
        return false;
    // 2. The name typed; a prompt still shown is no name.
    TText* field = FindControl<TText>("txt_userrname");
    if (field == nullptr)
        return false;
    if (field->IsKindOf(TCustomTextEdit::GetClassId()) && !static_cast<TCustomTextEdit*>(field)->IsCleared())
        return false;
    const TSharedString typed = field->GetText();
    if (typed.IsEmpty())
        return false;
    // 3. Two players never share a name as it is stored: the profile keeps
    // 15 bytes, and its save writes them over the slot's name.
    const TSharedString name = typed.Length() > CUserProfile::kMaxNameLength
                                   ? typed.Substring(0, CUserProfile::kMaxNameLength)
                                   : typed;
    if (prefs->IsNameInUse(name) || !HasValidInitial(name))
        return false;

    // 4. A fresh start in every record.
    doc->ResetUser();
    // 5. The slot, written at once, and the current user.
    CPrefsStore& store = prefs->GetStore();
    store.SetString("name", name, n, true);
    prefs->SetCurrentUser(n);
    // 6. Who it is.
    CUserProfile& profile = doc->GetProfile();
    profile.SetName(typed);
    // 7. The language; a Spanish player reads Spanish from now on.
    if (IsChecked("rad_english")) {
        profile.SetSpanish(false);
    } else if (IsChecked("rad_spanish")) {
        profile.SetSpanish(true);
        prefs->LoadStrings("sp", false);
    } else {
        profile.SetSpanish(false);
    }
    // 8.
    profile.SetRegisterDateToday();
    // 9. The typing mode, the keyboard and both goals.
    doc->SetMode(m_mode);
    profile.ResetLessonRequirements(m_mode);
    profile.SetKeyboardStyle(m_style);
    profile.SetGoalSpeed(m_mode, m_goal);
    profile.SetGoalSpeed(1 - m_mode, kOtherModeGoal[m_mode == 1 ? 1 : 0]);
    // 10.
    CSettings& settings = doc->GetSettings();
    settings.SetFullScreenMode(m_fullScreen);
    settings.SetEndKeyRequired(false);
    // 11. The volumes, written with the rest.
    store.SetInt("voicelevel", kVoiceLevel, n, false);
    store.SetInt("soundlevel", kSoundLevel, n, false);
    store.SetInt("musiclevel", kMusicLevel, n, false);
    // 12. A tester starts further on in the syllabus.
    const int position = TesterPosition(typed, profile.GetName());
    if (position >= 0) {
        CUserHistory& history = doc->GetHistory();
        history.SetSyllabusPos(static_cast<short>(position));
        history.GetLessonInfo().LoadCurrentLesson();
        doc->SetResultFlag(false);
        history.PrepareNextLesson();
    }
    // 13.
    doc->GetStats().Reset();
    doc->SaveAll();
    m_created = true;
    return true;
}
