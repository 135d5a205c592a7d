#include "tutor/app_state.h"

#include <cstring>
#include <string>
#include <utility>

#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "tutor/cls_rm_base.h"
#include "tutor/date_source.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/special_keys.h"
#include "tutor/ui_hooks.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

struct SingletonState {
    std::unique_ptr<CAppState> instance;
    bool created = false;   // an instance has been made (never cleared)
    bool shutDown = false;  // Destroy has run: no instance is made again
};

SingletonState& Singleton()
{
    static SingletonState state;
    return state;
}

}  // namespace

// ---------------------------------------------------------------------------
// Singleton

CAppState* CAppState::GetInstance()
{
    SingletonState& state = Singleton();
    if (!state.instance && !state.shutDown) {
        // The instance is registered before the document and the bindings
        // exist: what they call during construction may ask for it. A
        // construction that throws leaves no half-made instance behind.
        state.created = true;
        auto made = std::make_unique<CAppState>(ConstructionKey());
        state.instance = std::move(made);
    }
    return state.instance.get();
}

CAppState* CAppState::GetExisting()
{
    return Singleton().instance.get();
}

void CAppState::Destroy()
{
    SingletonState& state = Singleton();
    state.shutDown = true;
    // Taken out of the pointer first, so that nothing the destructor calls
    // finds a half-destroyed instance.
    std::unique_ptr<CAppState> instance = std::move(state.instance);
    instance.reset();
}

void CAppState::AllowRecreateForTests()
{
    Singleton().shutDown = false;
}

CAppState::CAppState(ConstructionKey)
{
    // Empty texts and sounds, the special-key table, no played-once clips
    // (the member initialisers), then the document and the functions.
    m_specialKeys = kSpecialKeys;
    m_pDoc = std::make_unique<CTolvaDoc>();
    BindLuaFunctions();
}

CAppState::~CAppState()
{
    // The document goes first (it destroys the application prefs, which
    // write the prefs file), then the two sounds and the played-once set.
    m_pDoc.reset();
    m_pMusicSound.reset();
    m_pVOSound.reset();
    m_playedOnce.clear();
}

void CAppState::BindLuaFunctions()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr) {
        return;
    }
    BindMember(L, "SetWhereFrom", this, m_lifetime, &CAppState::SetWhereFrom);
    BindMember(L, "GetWhereFrom", this, m_lifetime, &CAppState::GetWhereFrom);
    BindMember(L, "GetModeAdjustedAbbr", this, m_lifetime, &CAppState::GetModeAdjustedAbbr);
    BindMember(L, "GetModeSpeedAbbr", this, m_lifetime, &CAppState::GetModeSpeedAbbr);
    BindMember(L, "GetCurrentDate", this, m_lifetime, &CAppState::CurrentDateForScripts);
    // Bound to the profile of the document that exists now: the document
    // keeps that object for its whole life.
    BindMember(L, "GetCurrentUser", m_pDoc->TrackProfile(), &CUserProfile::GetCurrentUser);
    BindMember(L, "GetCurrentLanguage", this, m_lifetime, &CAppState::GetCurrentLanguage);
    BindMember(L, "IsTenKeyMode", this, m_lifetime, &CAppState::IsTenKeyMode);
    BindMember(L, "PlayVO", this, m_lifetime, &CAppState::PlayVO);
    BindMember(L, "StopVO", this, m_lifetime, &CAppState::StopVO);
    BindMember(L, "OnGameComplete", this, m_lifetime, &CAppState::OnGameComplete);
    BindMember(L, "StartOverGameAfterCompletion", this, m_lifetime, &CAppState::StartOverGameAfterCompletion);
    BindMember(L, "PlayerListChanged", this, m_lifetime, &CAppState::PlayerListChanged);
    BindMember(L, "LaunchTolvaSpeedTest", this, m_lifetime, &CAppState::LaunchTolvaSpeedTest);
    BindMember(L, "TolvaGetString", this, m_lifetime, &CAppState::StringForScripts);
}

// ---------------------------------------------------------------------------
// Where-from

int CAppState::WhereFromCodeOf(const TSharedString& name)
{
    // The whole name, its length included: a name with a zero byte inside
    // matches nothing.
    const std::string_view wanted(name.CStr(), static_cast<size_t>(name.Length()));
    for (int code = 0; code < kWhereFromCount; ++code) {
        if (kWhereFromNames[code] != nullptr && wanted == kWhereFromNames[code]) {
            return code;
        }
    }
    return -1;
}

void CAppState::SetWhereFrom(const TSharedString& name)
{
    const int code = WhereFromCodeOf(name);
    m_nWhereFrom = code >= 0 ? code : 0;
}

TSharedString CAppState::GetWhereFrom() const
{
    if (m_nWhereFrom < 0 || m_nWhereFrom >= kWhereFromCount || kWhereFromNames[m_nWhereFrom] == nullptr) {
        return TSharedString();
    }
    return kWhereFromNames[m_nWhereFrom];
}

// ---------------------------------------------------------------------------
// Special keys

uint8_t CAppState::GetSpecialKey(int kind)
{
    return ::GetSpecialKey(kind);
}

// ---------------------------------------------------------------------------
// Shared texts and flags

TSharedString CAppState::TolvaGetString(const TSharedString& label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* strings = platform != nullptr ? platform->GetStringTable() : nullptr;
    return strings != nullptr ? strings->GetString(label) : TSharedString();
}

TSharedString CAppState::StringForScripts(const TSharedString& label) const
{
    return TolvaGetString(label);
}

TSharedString CAppState::GetModeAdjustedAbbr() const
{
    return TolvaGetString(IsTenKeyMode() ? "reports_akpm" : "reports_awpm");
}

TSharedString CAppState::GetModeSpeedAbbr() const
{
    return TolvaGetString(IsTenKeyMode() ? "reports_kpm" : "reports_wpm");
}

TSharedString CAppState::GetCurrentDate()
{
    const CLocalDate today = GetLocalDate();
    return TSharedString::Format("%.2i/%.2i/%i", today.month, today.day, today.year);
}

TSharedString CAppState::CurrentDateForScripts() const
{
    return GetCurrentDate();
}

TSharedString CAppState::GetCurrentLanguage() const
{
    return m_pDoc->GetProfile().IsSpanish() ? "sp" : "en";
}

bool CAppState::IsTenKeyMode() const
{
    return m_pDoc->GetProfile().GetMode() == 1;
}

// ---------------------------------------------------------------------------
// Lesson and game flow

void CAppState::OnGameComplete()
{
    // The hooks do nothing while no lesson window is current.
    GetUiHooks()->OnGameComplete();
}

void CAppState::StartOverGameAfterCompletion()
{
    if (m_nWhereFrom != kFromLesson) {
        return;
    }
    // A session of its own, prepared for the current lesson, moves the user
    // back to the syllabus lesson the game belongs to.
    CClsRmBase session;
    session.Begin();
    session.StartOver();
}

void CAppState::LaunchTolvaSpeedTest()
{
    SetWhereFrom("FROMSPEED");
    // The lesson is read before the lesson window opens: a test that cannot
    // be read must not leave an empty lesson window, nor start the lesson the
    // user had before under the speed test's name.
    const TSharedString path = TSharedString::Format("%s/%s", GetAssetFolder().c_str(), kSpeedTestFile);
    CLessonRecord record;
    if (!record.ReadFile(path, false)) {
        LogPrintf("CAppState::LaunchTolvaSpeedTest: %s could not be read", path.CStr());
        return;
    }
    if (TWindowManager* manager = GetWindowManager()) {
        manager->DoWindowLuaString(manager->GetTopModal(), "SwapToModal(\"scripts/lessonwindow.lua\");");
    }
    m_pDoc->GetHistory().SetCurrentLesson(record, true);
    GetUiHooks()->LaunchLesson();
}

// ---------------------------------------------------------------------------
// TTimer

TTimer::TTimer() : TAnimTask(nullptr), m_clock(std::make_unique<TClock>())
{
    // A new clock stands at 0 until it is started; the lesson timer's runs
    // from now, so the task falls due.
    m_clock->Start();
    SetClock(m_clock.get());
}

TTimer::~TTimer()
{
    // The base keeps no use of the clock after this.
    SetClock(nullptr);
}

bool TTimer::OnTick()
{
    GetUiHooks()->UpdateTimer();
    return true;
}
