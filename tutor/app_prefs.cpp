#include "tutor/app_prefs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "render/sound/sound_manager.h"
#include "tutor/lua_text.h"
#include "tutor/screen_size.h"
#include "tutor/ui_hooks.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

std::unique_ptr<CAppPrefs>& Instance()
{
    static std::unique_ptr<CAppPrefs> instance;
    return instance;
}

constexpr int kDefaultSoundLevel = 750;
constexpr int kDefaultMusicLevel = 515;
constexpr int kMaxLevel = 1000;

// A stored volume outside 0 to 1000 is taken as the nearest end.
float VolumeOf(int level)
{
    return static_cast<float>(std::clamp(level, 0, kMaxLevel)) / 1000.0f;
}

// A path of the file system in a mark-up text: its bytes are the file
// system's own (UTF-8, as the text engine reads them); only the engine's
// escapes are escaped.
TSharedString PathAsMarkup(const TSharedString& path)
{
    std::string escaped;
    for (int i = 0; i < path.Length(); ++i) {
        const char c = path.CharAt(i);
        if (c == '\\' || c == '<') {
            escaped += '\\';
        }
        escaped += c;
    }
    return TSharedString(escaped.data(), static_cast<int>(escaped.size()));
}

// The answer of a message told in the learner's language, in that language
// too (the screens' table may be another's): the field that gives the OK
// button its text; none where the table lacks it.
TSharedString AnswerField(const TStringTable& strings)
{
    if (strings.Find("dialogerror_ok") == nullptr) {
        return TSharedString();
    }
    return TSharedString::Format(", button = \"#%s\"", EscapeLuaString(strings.GetString("dialogerror_ok")).CStr());
}

// Queues a message for the main script's next turn, with its text and its
// answer in the language of `strings`. "#": the title and the body are text,
// not labels.
void QueueMessage(const char* script, const TSharedString& title, const TSharedString& body,
                  const TStringTable& strings)
{
    GetUiHooks()->QueueLuaCommand(TSharedString::Format("DisplayDialog{ \"%s\", title = \"#%s\", body = \"#%s\"%s }; ",
                                                        script, EscapeLuaString(title).CStr(),
                                                        EscapeLuaString(body).CStr(), AnswerField(strings).CStr()));
}

// The labels of what went wrong with a write and of what the learner can do
// about it, by the error number it failed with.
struct TSaveFailureLabels {
    const char* cause;
    const char* remedy;
};

TSaveFailureLabels SaveFailureLabels(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {"save_cause_full", "save_todo_full"};
    case EACCES:
    case EPERM:
        return {"save_cause_denied", "save_todo_denied"};
    case EROFS:
        return {"save_cause_readonly", "save_todo_denied"};
    case ENOENT:
    case ENOTDIR:
        return {"save_cause_missing", "save_todo_denied"};
    default:
        return {"save_cause_other", "save_todo_other"};
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Singleton

CAppPrefs* CAppPrefs::Create(std::unique_ptr<CPrefsStore> store)
{
    Destroy();
    // The last construction step runs once the instance is registered, as
    // what it calls may reach the instance.
    Instance() = std::make_unique<CAppPrefs>(ConstructionKey(), std::move(store));
    CAppPrefs* prefs = Instance().get();

    // 6. The stored current user. A value the store cannot hold (not below
    // the user count, or below -1) would leave "curuser" naming a slot that
    // does not exist, and the records would be written to a nameless slot:
    // it becomes -1, no current user.
    int stored = prefs->GetCurrentUserIndex();
    if (stored < -1 || stored >= prefs->GetNumUsers()) {
        LogPrintf("CAppPrefs: the stored current user %d does not exist; none is current", stored);
        stored = -1;
    } else if (stored >= 0 && prefs->GetUserName(stored).IsEmpty()) {
        // A record cut short by a damaged file: it is kept, but nobody is
        // welcomed by an empty name.
        LogPrintf("CAppPrefs: the stored current user %d has no name; none is current", stored);
        stored = -1;
    }
    prefs->SetCurrentUser(stored);
    return prefs;
}

CAppPrefs* CAppPrefs::GetInstance()
{
    if (!Instance()) {
        return Create();
    }
    return Instance().get();
}

CAppPrefs* CAppPrefs::GetExisting()
{
    return Instance().get();
}

void CAppPrefs::Destroy()
{
    std::unique_ptr<CAppPrefs>& instance = Instance();
    if (!instance) {
        return;
    }
    // The store does not write itself when it is destroyed: what the program
    // left in it is saved here, so that nothing is lost at exit. Nothing is
    // shown any more: the quit question told whether the progress is saved.
    instance->m_tellSaveFailures = false;
    instance->m_store->Save();
    instance.reset();
}

CAppPrefs::CAppPrefs(ConstructionKey, std::unique_ptr<CPrefsStore> store)
{
    // 1. The functions for the scripts.
    BindLuaFunctions();

    // 2. The cipher key of the store and of the high-score tables; both read
    // it when they are built.
    SetGlobal("encryptionkey", kEncryptionKey);

    // 3. The prefs store, "user:prefs.dat".
    if (store) {
        m_store = std::move(store);
    } else {
        m_store = std::make_unique<CPrefsFileStore>(std::make_unique<TPrefs>(true));
    }

    // Every write of the store that fails is told to the learner.
    m_store->SetSaveObserver([this](int error) { OnStoreWritten(error); });

    // 4. The high-score tables, after the key.
    m_hiscores = std::make_unique<TBkHiscores>(true);

    // 5. Game mode 0 names the first table.
    m_gameMode = 0;
    m_hiscores->SetProperty(TBkHiscores::kPropertyGameMode, kGameModeTables[0]);

    // 6. The stored current user: Create, once the instance is registered.
}

CAppPrefs::~CAppPrefs()
{
    // The profile may outlive the prefs; it finds none then.
    m_profile = nullptr;
    // The store goes first, then the high-score tables.
    m_store.reset();
    m_hiscores.reset();
}

void CAppPrefs::BindLuaFunctions()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr) {
        return;
    }
    // Each is bound to the member of its name and holds this object weakly: a
    // call after the prefs are gone does nothing (and is logged once).
    BindMember(L, "ToggleFullScreen", this, m_lifetime, &CAppPrefs::ToggleFullScreen);
    BindMember(L, "ToggleSoundMute", this, m_lifetime, &CAppPrefs::ToggleSoundMute);
    BindMember(L, "SetCurrentGameMode", this, m_lifetime, &CAppPrefs::SetCurrentGameMode);
    BindMember(L, "GetNumUsers", this, m_lifetime, &CAppPrefs::GetNumUsers);
    BindMember(L, "SetCurrentUser", this, m_lifetime, &CAppPrefs::SetCurrentUser);
    BindMember(L, "ChangeCurrentUserName", this, m_lifetime, &CAppPrefs::ChangeCurrentUserName);
    BindMember(L, "ChangeUserName", this, m_lifetime, &CAppPrefs::ChangeUserName);
    BindMember(L, "DeleteUser", this, m_lifetime, &CAppPrefs::DeleteUser);
    BindMember(L, "IsNameInUse", this, m_lifetime, &CAppPrefs::IsNameInUse);
    BindMember(L, "QuitToMainMenu", this, m_lifetime, &CAppPrefs::QuitToMainMenu);
    BindMember(L, "SaveFailureText", this, m_lifetime,
               static_cast<TSharedString (CAppPrefs::*)(const TSharedString&) const>(&CAppPrefs::SaveFailureText));
}

// ---------------------------------------------------------------------------
// Users and globals

int CAppPrefs::GetCurrentUserIndex() const
{
    return m_store->GetInt("curuser", -1, -1);
}

int CAppPrefs::GetNumUsers() const
{
    return m_store->GetUserCount();
}

void CAppPrefs::SetCurrentUser(int index)
{
    if (index >= GetNumUsers()) {
        return;
    }
    // Any negative index clears the current user: -1 is the only one the
    // store and the records understand.
    index = std::max(index, -1);
    m_store->SetInt("curuser", index, -1, true);
    if (index >= 0) {
        m_hiscores->SetProperty(TBkHiscores::kPropertyPlayer, GetUserName(index));
        ApplyVolumes();
    }
}

TSharedString CAppPrefs::GetCurrentUserName() const
{
    return m_store->GetString("name", "", GetCurrentUserIndex());
}

TSharedString CAppPrefs::GetUserName(int index) const
{
    return m_store->GetString("name", "", index);
}

void CAppPrefs::ChangeCurrentUserName(const TSharedString& name)
{
    m_store->SetString("name", name, GetCurrentUserIndex(), true);
}

void CAppPrefs::ChangeUserName(int index, const TSharedString& name)
{
    // The user count itself makes the next slot; a larger index would make
    // nameless slots before it.
    if (index < 0 || index > GetNumUsers()) {
        LogPrintf("CAppPrefs::ChangeUserName: no user %d (%d users)", index, GetNumUsers());
        return;
    }
    m_store->SetString("name", name, index, true);
}

std::vector<int> CAppPrefs::GetNamedUsers() const
{
    std::vector<int> named;
    const int count = GetNumUsers();
    for (int i = 0; i < count; ++i) {
        if (!GetUserName(i).IsEmpty()) {
            named.push_back(i);
        }
    }
    return named;
}

const TStringTable* CAppPrefs::LearnerStrings(TStringTable& own) const
{
    TPlatform* platform = TPlatform::Get();
    const TStringTable* strings = platform != nullptr ? platform->GetStringTable() : nullptr;
    // In the language of the player who is current, when their table reads.
    const int current = GetCurrentUserIndex();
    const bool spanish = current >= 0 && m_store->GetInt("m_bSpanish", 0, current) == 1;
    const TSharedString language = spanish ? "sp" : "en";
    if (language != m_stringsLanguage &&
        own.LoadFile(TSharedString::Format("strings/%s/strings.xml", language.CStr()))) {
        strings = &own;
    }
    return strings;
}

void CAppPrefs::TellOfDamagedStore() const
{
    if (m_store->WasReadWhole()) {
        return;
    }
    TStringTable own;
    const TStringTable* strings = LearnerStrings(own);
    if (strings == nullptr) {
        LogPrintf("CAppPrefs::TellOfDamagedStore: no string table");
        return;
    }
    const TSharedString copy = m_store->GetDamagedCopy();
    TSharedString body;
    if (copy.IsEmpty()) {
        body = strings->GetString("prefs_damaged_not_kept");
    } else {
        TSharedString path = ResolvePath(copy, false);
        if (path.IsEmpty()) {
            path = copy;
        }
        body = strings->GetString("prefs_damaged_kept", PathAsMarkup(path));
    }
    QueueMessage("scripts/error.lua", strings->GetString("prefs_damaged_title"), body, *strings);
}

bool CAppPrefs::IsNameInUse(const TSharedString& name) const
{
    const int count = GetNumUsers();
    for (int i = 0; i < count; ++i) {
        if (GetUserName(i) == name) {
            return true;
        }
    }
    return false;
}

void CAppPrefs::DeleteUser(int index)
{
    if (index >= 0 && index < GetNumUsers()) {
        m_store->DeleteUser(index);
    }
    int next = index - 1;
    if (next < 0) {
        next = GetNumUsers() - 1;
    }
    SetCurrentUser(next);
}

// ---------------------------------------------------------------------------
// Saving

void CAppPrefs::OnStoreWritten(int error)
{
    if (error == 0) {
        // It works again: a later failure is a new one, and told.
        m_toldSaveError = 0;
        m_saveFailureWaits = false;
        return;
    }
    if (error == m_toldSaveError) {
        return;  // told already, and the cause stays
    }
    if (m_quietSaves > 0) {
        m_toldSaveError = error;  // the caller tells it
        return;
    }
    if (!m_tellSaveFailures) {
        m_saveFailureWaits = true;
        return;
    }
    m_toldSaveError = error;
    TellOfFailedSave();
}

void CAppPrefs::BeginTellingSaveFailures()
{
    m_tellSaveFailures = true;
    const int error = m_store->GetSaveError();
    if (m_saveFailureWaits && error != 0 && error != m_toldSaveError) {
        m_toldSaveError = error;
        TellOfFailedSave();
    }
    m_saveFailureWaits = false;
}

bool CAppPrefs::SaveQuietly(const std::function<void()>& save)
{
    ++m_quietSaves;
    save();
    --m_quietSaves;
    return LastSaveWorked();
}

TSharedString CAppPrefs::SaveFailureText(const TSharedString& label) const
{
    TPlatform* platform = TPlatform::Get();
    const TStringTable* strings = platform != nullptr ? platform->GetStringTable() : nullptr;
    return strings != nullptr ? SaveFailureText(*strings, label) : TSharedString();
}

TSharedString CAppPrefs::SaveFailureText(const TStringTable& strings, const TSharedString& label) const
{
    // The folder of the players' file, as the file system spells it.
    TSharedString folder = ResolvePath("user:prefs.dat", false);
    const int slash = folder.FindChar('/', TSharedString::kBackwards);
    folder = slash > 0 ? folder.Substring(0, slash) : TSharedString("user:");
    const int error = m_store->GetSaveError();
    const TSaveFailureLabels labels = SaveFailureLabels(error);
    // An error without words of its own is named as the system names it.
    const char* name = strerrorname_np(error);
    const TSharedString number = name != nullptr ? TSharedString(name) : TSharedString::Format("%d", error);
    TSharedString what = strings.GetString(labels.cause, number);
    what += " ";
    what += strings.GetString(labels.remedy);
    return strings.GetString(label, PathAsMarkup(folder), what);
}

void CAppPrefs::TellOfFailedSave() const
{
    TStringTable own;
    const TStringTable* strings = LearnerStrings(own);
    if (strings == nullptr) {
        LogPrintf("CAppPrefs::TellOfFailedSave: no string table");
        return;
    }
    QueueMessage("scripts/savefailed.lua", strings->GetString("save_failed_title"),
                 SaveFailureText(*strings, "save_failed"), *strings);
}

// ---------------------------------------------------------------------------
// Display, sound and strings

bool CAppPrefs::IsWindowedAllowed()
{
    return GetStoredScreenWidth() > kWindowedMinWidth && GetStoredScreenHeight() > kWindowedMinHeight;
}

void CAppPrefs::InitDisplay()
{
    bool fullScreen = m_store->GetInt("fullscreen", 1, -1) == 1;
    if (!IsWindowedAllowed()) {
        fullScreen = true;
    }
    if (TPlatform* platform = TPlatform::Get()) {
        platform->SetDisplay(1024, 768, fullScreen);
    }
    ApplyVolumes();
    LoadStrings("en", false);
}

void CAppPrefs::StoreFullScreenState()
{
    m_store->SetInt("fullscreen", IsFullScreen() ? 1 : 0, -1, true);
}

bool CAppPrefs::IsFullScreen() const
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr && platform->IsFullScreen();
}

bool CAppPrefs::ToggleFullScreen()
{
    TPlatform* platform = TPlatform::Get();
    if (platform == nullptr) {
        return false;
    }
    if (!platform->IsFullScreen()) {
        if (!platform->SetFullScreen(true)) {
            return false;
        }
        m_store->SetInt("fullscreen", 1, -1, true);
        return true;
    }
    if (!IsWindowedAllowed() || !platform->SetFullScreen(false)) {
        return false;
    }
    m_store->SetInt("fullscreen", 0, -1, true);
    return true;
}

void CAppPrefs::ToggleSoundMute()
{
    const int user = GetCurrentUserIndex();
    const int64_t value = m_store->GetInt("soundoff", 0, user);
    const int flipped = static_cast<int>((value + 1) % 2);  // 0 gives 1, 1 gives 0
    m_store->SetInt("soundoff", flipped, user, true);
    if (TSoundManager* sound = TSoundManager::Get()) {
        sound->SetMasterVolume(flipped == 0 ? 1.0f : 0.0f);
    }
}

void CAppPrefs::ApplyVolumes()
{
    TSoundManager* sound = TSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    const int user = GetCurrentUserIndex();
    const float effects = VolumeOf(m_store->GetInt("soundlevel", kDefaultSoundLevel, user));
    const float music = VolumeOf(m_store->GetInt("musiclevel", kDefaultMusicLevel, user));
    sound->SetGroupVolume(1000, effects);
    sound->SetGroupVolume(0, effects);
    sound->SetGroupVolume(1001, music);
    sound->SetMasterVolume(m_store->GetInt("soundoff", 0, user) == 0 ? 1.0f : 0.0f);
}

void CAppPrefs::LoadStrings(const TSharedString& language, bool store)
{
    m_stringsLanguage = language;
    if (TPlatform* platform = TPlatform::Get()) {
        if (TStringTable* strings = platform->GetStringTable()) {
            const TSharedString path = TSharedString::Format("strings/%s/strings.xml", language.CStr());
            if (!strings->LoadFile(path)) {
                LogPrintf("CAppPrefs::LoadStrings: %s could not be read", path.CStr());
            }
            if (TWindowManagerBase* manager = platform->GetWindowManager()) {
                manager->SetLocalizeLabels(true);
            }
            // A table without the title keeps the window's title rather than
            // showing the missing-text marker in it.
            if (strings->Find("windowtitle") != nullptr) {
                platform->SetWindowTitle(strings->GetString("windowtitle"));
            }
        }
    }
    if (store) {
        m_store->SetInt("m_bSpanish", language == TSharedString("sp") ? 1 : 0, GetCurrentUserIndex(), true);
    }
}

TSharedString CAppPrefs::GetLanguage() const
{
    return m_profile != nullptr && m_profile->IsSpanish() ? "sp" : "en";
}

// ---------------------------------------------------------------------------
// Game mode and screens

void CAppPrefs::SetCurrentGameMode(int mode)
{
    if (static_cast<unsigned>(mode) > 1) {
        return;
    }
    m_gameMode = mode;
    m_hiscores->SetProperty(TBkHiscores::kPropertyGameMode, kGameModeTables[mode]);
}

void CAppPrefs::QuitToMainMenu()
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr) {
        return;
    }
    while (TModalWindow* top = manager->GetTopModal()) {
        if (top->GetParent() == nullptr) {
            break;
        }
        manager->DoPopModal(top->GetIdText());
        if (manager->GetTopModal() == top) {
            break;  // the manager kept it; asking again would not end
        }
    }
}
