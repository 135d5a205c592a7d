#include "tutor/document.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "platform/text_encoding.h"
#include "platform/url_opener.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/content_set.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/special_keys.h"
#include "tutor/typing_mode.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/lua_binding.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// The key tables in use, by typing mode: the standard keyboard's (by the
// keyboard style) and the ten-key pad's. Process-wide, as every reader of a
// key shares them.
const CKeyTable* g_keyTables[2] = {&GetStyle1KeyTable(), &GetTenKeyTable()};

// A past lesson titled as one of this many newest ones is not added again.
constexpr size_t kRecentTitles = 6;

// The lesson type that never reaches the past-lesson list.
constexpr int kLessonTypeNotKept = 11;

// The items of the key hints' set.
enum : int {
    kItemHand = 4,        // after the finger
    kItemKey = 5,         // after the hand
    kItemShiftStart = 6,  // before the shift key's hand
    kItemShiftEnd = 7,    // after it
    kItemEnd = 8,         // the close of the text
    kItemFinger = 9,      // + the finger, 0 thumb to 4 index finger
    kItemLeftHand = 14,   // + the hand bit
    kItemSpace = 16,      // the space bar's name
    kItemReturn = 17,     // the Enter key's name
};
static_assert(kItemReturn + 1 == CTolvaDoc::kKeyHintItemCount);

}  // namespace

bool IsPlainKeyChar(unsigned char c)
{
    return c != '\\' && c != '`' && c != '|' && c != '~';
}

CTolvaDoc::TextMetrics CTolvaDoc::GetTextMetrics(int fontSize)
{
    switch (fontSize) {
    case 0:
        return {12, 517, 745, 40, 30, 0};
    case 1:
        return {12, 517, 745, 24, 30, 1};
    case 2:
        return {10, 517, 745, 36, 35, 2};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Construction and destruction

CTolvaDoc::CTolvaDoc()
    : m_pHistory(std::make_unique<CUserHistory>()), m_pProfile(std::make_unique<CUserProfile>()),
      m_pSettings(std::make_unique<CSettings>()), m_pStats(std::make_unique<CUserStats>()),
      m_pKnownKeys(std::make_unique<CKnownKeys>()), m_pContentSet(std::make_unique<CContentSet>())
{
    // The profile is made before the history: the member order above is the
    // order of destruction too, the reverse; the records' constructors read
    // nothing of each other.
    m_pPrefs = CAppPrefs::GetInstance();
    m_pPrefs->SetProfile(m_pProfile.get());
    m_bLoggedIn = false;
    m_nLessonOutcome = 0;
    SetTutorDocument(this);
    BindLuaFunctions();
}

CTolvaDoc::~CTolvaDoc()
{
    if (GetTutorDocument() == this) {
        SetTutorDocument(nullptr);
    }
    // The records, then the application prefs, which write the prefs file;
    // then the past lessons.
    m_pProfile.reset();
    m_pSettings.reset();
    m_pStats.reset();
    m_pHistory.reset();
    m_pKnownKeys.reset();
    m_pContentSet.reset();
    CAppPrefs::Destroy();
    m_pPrefs = nullptr;
    ClearHistoryLessons();
}

void CTolvaDoc::BindLuaFunctions()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr) {
        return;
    }
    BindMember(L, "Logout", this, m_lifetime, &CTolvaDoc::Logout);
    BindMember(L, "UserLogin", this, m_lifetime, &CTolvaDoc::UserLogin);
    BindMember(L, "UserLogout", this, m_lifetime, &CTolvaDoc::Logout);
    BindMember(L, "GetMaxLines", this, m_lifetime, &CTolvaDoc::GetMaxLines);
    BindMember(L, "GetTextLength", this, m_lifetime, &CTolvaDoc::GetTextLength);
    BindMember(L, "GetTextWidth", this, m_lifetime, &CTolvaDoc::GetTextWidth);
    BindMember(L, "GetTextHeight", this, m_lifetime, &CTolvaDoc::GetTextHeight);
    BindMember(L, "GetTextSpacing", this, m_lifetime, &CTolvaDoc::GetTextSpacing);
    BindMember(L, "GetFontSize", this, m_lifetime, &CTolvaDoc::GetFontSize);
    BindMember(L, "OpenBrowser", this, m_lifetime, &CTolvaDoc::OpenBrowser);
    BindMember(L, "SaveProgress", this, m_lifetime, &CTolvaDoc::SaveProgress);
}

// ---------------------------------------------------------------------------
// Login and saving

void CTolvaDoc::AttachHistory(bool reset)
{
    m_bResultFlag = false;
    m_pHistory->Init(m_pSettings.get(), m_pProfile.get(), m_pStats.get(), reset);
}

void CTolvaDoc::SetupKnownKeys()
{
    const int mode = GetMode();
    if (m_pProfile->GetKeysKnown(ModeIndex(mode)) == -1) {
        m_pKnownKeys->SetupForCurrentMode();
    } else {
        m_pKnownKeys->Setup(mode, 3);
    }
}

bool CTolvaDoc::UserLogin()
{
    // A mode kept for a while belonged to the records loaded before.
    m_nKeptMode = -1;
    // 1. The records of the current user, then the past lessons.
    m_pSettings->Load();
    m_pProfile->Load();
    m_pStats->Load();
    m_pHistory->Load();
    LoadHistoryLessons();
    // 2. The history on the records, at the user's own progress.
    AttachHistory(false);
    // 3. The known keys of the typing mode.
    SetupKnownKeys();
    // 4. A user who logged in.
    m_pProfile->SetUserType(3);
    // 5.
    m_nLessonOutcome = 0;
    m_bLoggedIn = true;
    // 6. The user's music: an own music file wins over the built-in track.
    if (CAppState* app = CAppState::GetExisting()) {
        app->StopMusic();
        const TSharedString& own = m_pSettings->GetExternalMusicFile();
        if (!own.IsEmpty()) {
            app->PlayMusicStream(own);
            const int level = m_pPrefs->GetStore().GetInt("musiclevel", 515, m_pPrefs->GetCurrentUserIndex());
            app->SetMusicVolume(level / 10);
        } else {
            app->PlayUserMusic();
        }
    }
    return true;
}

bool CTolvaDoc::Logout()
{
    if (!m_bLoggedIn) {
        return true;
    }
    // The user's own mode is the one stored, not one switched to for a game
    // that is still open (the program quit during it).
    RestorePreviousMode();
    m_pHistory->ResetItemForSyllabusTypes();
    m_pSettings->Save(false);
    SaveHistoryLessons(false);
    m_pProfile->Save(false);
    m_pStats->Save(false);
    m_pHistory->Save(true);
    ClearHistoryLessons();
    m_bLoggedIn = false;
    return true;
}

void CTolvaDoc::LogoutIfLoggedIn()
{
    if (m_bLoggedIn) {
        Logout();
    }
}

void CTolvaDoc::SaveAll()
{
    // A mode switched to for a while (a ten-key game of the games hall) is
    // not the user's: the records are stored with the mode kept, so that a
    // program ended during the game starts in the user's own.
    const int running = GetMode();
    const bool switched = m_nKeptMode >= 0 && m_nKeptMode != running;
    if (switched) {
        m_pSettings->SetMode(m_nKeptMode);
        m_pProfile->SetMode(m_nKeptMode);
    }
    m_pSettings->Save(false);
    SaveHistoryLessons(false);
    m_pProfile->Save(false);
    if (switched) {
        m_pSettings->SetMode(running);
        m_pProfile->SetMode(running);
    }
    m_pStats->Save(false);
    m_pHistory->Save(true);
}

bool CTolvaDoc::SaveProgress()
{
    return m_pPrefs->SaveQuietly([this] {
        if (m_bLoggedIn) {
            SaveAll();
        } else {
            m_pPrefs->GetStore().Save();
        }
    });
}

void CTolvaDoc::ResetUser()
{
    m_nKeptMode = -1;
    m_pProfile->Reset();
    m_pProfile->SetUserType(2);
    m_pSettings->Reset();
    m_pStats->Reset();
    AttachHistory(true);
    m_pKnownKeys->Setup(kModeStandard, m_pProfile->GetLevel(kModeStandard));
    m_nLessonOutcome = 0;
    ClearHistoryLessons();
}

// ---------------------------------------------------------------------------
// Typing mode and keys

int CTolvaDoc::GetMode() const
{
    return m_pSettings->GetMode();
}

bool CTolvaDoc::SetMode(int mode)
{
    // A mode chosen outright ends a switch made for a while: a later restore
    // must not take the user back past this choice (the game host puts the
    // user's mode back with SetMode when its game ends).
    m_nKeptMode = -1;
    SwitchMode(mode);
    return true;
}

void CTolvaDoc::SwitchMode(int mode)
{
    // 1. Both records' mode; the next typing session refreshes the lesson
    // requirements.
    m_pSettings->SetMode(mode);
    m_pProfile->SetMode(mode);
    m_pProfile->SetRequirementRefresh(true);
    // 2. The history again, at the user's own progress.
    AttachHistory(false);
    // 3. The known keys of the new mode. The statistics and their error
    // analyses are left alone.
    SetupKnownKeys();
}

void CTolvaDoc::SetModeKeepingPrevious(int mode)
{
    // A second switch before the restore keeps the first mode: the restore
    // goes back to where the user was.
    if (m_nKeptMode < 0) {
        m_nKeptMode = GetMode();
    }
    SwitchMode(mode);
}

void CTolvaDoc::RestorePreviousMode()
{
    if (m_nKeptMode < 0) {
        return;
    }
    const int mode = m_nKeptMode;
    m_nKeptMode = -1;
    if (mode != GetMode()) {
        SwitchMode(mode);
    }
}

const CKeyTable& CTolvaDoc::GetHandTable() const
{
    return *g_keyTables[ModeIndex(GetMode())];
}

void CTolvaDoc::SelectKeyTables()
{
    g_keyTables[0] = m_pProfile->GetKeyboardStyle() == 1 ? &GetStyle1KeyTable() : &GetOtherStylesKeyTable();
    g_keyTables[1] = &GetTenKeyTable();
}

void CTolvaDoc::ShowKeyHint(unsigned char c, const CKeyTable& table)
{
    const unsigned char carriageReturn = GetSpecialKey(kSpecialKeyCarriageReturn);
    // 1. On the ten-key pad the space stands for Enter.
    if (GetMode() == kModeTenKey && c == GetSpecialKey(kSpecialKeySpace)) {
        c = carriageReturn;
    }
    // 2. Nothing for character 0 and the bytes from 128 up.
    if (c == 0 || c >= 128) {
        return;
    }
    // 3. A new hint: neither text of the previous key may stay beside it.
    m_strKeyName = TSharedString();
    m_strKeyHowTo = TSharedString();
    if (!IsPlainKeyChar(c)) {
        m_bKeyNotTaught = true;
        m_strKeyName = " ";
        m_strKeyHowTo = " ";
        return;
    }
    m_bKeyNotTaught = false;
    // 4. A key without a place on the keyboard.
    const CKeyEntry& entry = LookupKey(table, c);
    if (entry.StoredRow() == 0 && c != carriageReturn) {
        return;
    }
    // 5. Tab and Backspace have texts of their own.
    if (c == GetSpecialKey(kSpecialKeyTab)) {
        m_strKeyName = CAppState::TolvaGetString("keys_tab");
        m_strKeyHowTo = CAppState::TolvaGetString("keys_tab_howto");
        return;
    }
    if (c == GetSpecialKey(kSpecialKeyBackspace)) {
        m_strKeyName = CAppState::TolvaGetString("keys_backspace");
        m_strKeyHowTo = CAppState::TolvaGetString("keys_backspace_howto");
        return;
    }
    // 6. Nothing else that does not print.
    if (!std::isprint(c) && c != carriageReturn) {
        return;
    }
    // The set's entries, from the content set's cache.
    if (!m_pContentSet->LoadFile(kKeyHintSet)) {
        LogPrintf("CTolvaDoc::ShowKeyHint: content set %d cannot be read", kKeyHintSet);
        return;
    }
    SplitKeyHintSet(m_pContentSet->GetText());
    const auto item = [this](int i) { return m_keyHintItems[static_cast<size_t>(i)]; };
    const auto toShared = [](std::string_view bytes) {
        return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
    };

    // 7. The key's name.
    if (c == carriageReturn) {
        m_strKeyName = toShared(item(kItemReturn));
    } else if (c == ' ') {
        m_strKeyName = toShared(item(kItemSpace));
    } else {
        m_strKeyName = TSharedString::Format(" %c ", c);
    }

    // 8. How to type it: the finger (the right hand's mirrored onto the
    // left's numbers), the hand, and the other hand on the shift key.
    int finger = entry.Finger();
    if (finger > 4) {
        finger = 9 - finger;
    }
    int hand = entry.Hand();
    int shiftHand = 1 - hand;
    // On keyboard style 2 the keys "6" and "^" are typed with the left hand,
    // whatever the table says.
    if (m_pProfile->GetKeyboardStyle() == 2 && (c == '6' || c == '^')) {
        hand = 0;
        shiftHand = 1;
    }
    std::string howTo;
    howTo.reserve(128);
    howTo += item(kItemFinger + finger);
    howTo += item(kItemHand);
    howTo += item(kItemLeftHand + hand);
    howTo += item(kItemKey);
    if (entry.IsShifted()) {
        howTo += item(kItemShiftStart);
        howTo += item(kItemLeftHand + shiftHand);
        howTo += item(kItemShiftEnd);
    }
    howTo += item(kItemEnd);
    m_strKeyHowTo = toShared(howTo);
}

void CTolvaDoc::SplitKeyHintSet(const TSharedString& text)
{
    // The cache hands out the same bytes on every load of the set: they are
    // split once, and again only when other bytes come (the other language,
    // a cache that was cleared).
    if (text.CStr() == m_keyHintSet.CStr() && text.Length() == m_keyHintSet.Length()) {
        return;
    }
    m_keyHintSet = text;
    for (size_t i = 0; i < m_keyHintItems.size(); ++i) {
        int start = 0;
        int length = 0;
        CContentSet::FindEntry(text.CStr(), text.Length(), static_cast<int>(i), start, length);
        m_keyHintItems[i] = std::string_view(text.CStr() + start, static_cast<size_t>(length));
    }
}

// ---------------------------------------------------------------------------
// Past lessons

void CTolvaDoc::AddToHistory()
{
    const CLessonRecord& lesson = m_pHistory->GetCurrentLesson();
    if (lesson.IsHistoryReplay() || lesson.GetLessonType() == kLessonTypeNotKept || lesson.IsNotKeptInHistory()) {
        return;
    }
    const TSharedString title = lesson.GetTitle();
    const size_t recent = std::min(kRecentTitles, m_historyLessons.size());
    for (size_t k = m_historyLessons.size() - recent; k < m_historyLessons.size(); ++k) {
        if (m_historyLessons[k]->GetTitle() == title) {
            return;
        }
    }
    auto added = std::make_unique<CLessonRecord>();
    added->CopyFrom(lesson);
    m_historyLessons.push_back(std::move(added));
}

bool CTolvaDoc::GetHistoryLesson(int index, CLessonRecord& record) const
{
    if (index < 0 || index >= GetHistoryLessonCount()) {
        return false;
    }
    record.CopyFrom(*m_historyLessons[static_cast<size_t>(index)]);
    record.SetHistoryReplay(true);
    return true;
}

void CTolvaDoc::CopyHistoryLessons(std::list<CLessonRecord*>& out) const
{
    out.clear();
    for (const std::unique_ptr<CLessonRecord>& lesson : m_historyLessons) {
        out.push_back(lesson.get());
    }
}

void CTolvaDoc::SaveHistoryLessons(bool flush)
{
    CPrefsStore& store = m_pPrefs->GetStore();
    const int user = m_pPrefs->GetCurrentUserIndex();
    const int stored = std::max(0, store.GetInt("nHistoryLessons", 0, user));
    const int count = GetHistoryLessonCount();
    store.SetInt("nHistoryLessons", count, user, false);
    // Lessons the store already holds are not written again. After a reset
    // the store's entries are another life's: the lessons added since are
    // written over them.
    for (int i = std::min(stored, m_nStoredHistoryLessons); i < count; ++i) {
        m_historyLessons[static_cast<size_t>(i)]->SaveToPrefs(store, user, i, false);
    }
    m_nStoredHistoryLessons = count;
    store.SetInt("dummyvalue", 0, user, flush);
}

void CTolvaDoc::LoadHistoryLessons()
{
    ClearHistoryLessons();
    const CPrefsStore& store = m_pPrefs->GetStore();
    const int user = m_pPrefs->GetCurrentUserIndex();
    int count = store.GetInt("nHistoryLessons", 0, user);
    // Each past lesson takes several values of the user's slot: a count
    // larger than the slot could hold is a damaged store, and only what it
    // can hold is read.
    const int limit = store.GetValueCount(user);
    if (count < 0 || count > limit) {
        LogPrintf("CTolvaDoc::LoadHistoryLessons: %d past lessons for %d stored values; %d read", count, limit,
                  std::clamp(count, 0, limit));
        count = std::clamp(count, 0, limit);
    }
    m_historyLessons.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto lesson = std::make_unique<CLessonRecord>();
        lesson->LoadFromPrefs(store, user, i);
        m_historyLessons.push_back(std::move(lesson));
    }
    m_nStoredHistoryLessons = count;
}

void CTolvaDoc::ClearHistoryLessons()
{
    m_historyLessons.clear();
    m_nStoredHistoryLessons = 0;
}

// ---------------------------------------------------------------------------
// The seam's other answers

CTutorProgress& CTolvaDoc::GetProgress()
{
    return *m_pHistory;
}

int CTolvaDoc::GetWhereFromCode() const
{
    const CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetWhereFromCode() : 0;
}

// ---------------------------------------------------------------------------
// Text metrics and pages

int CTolvaDoc::FontSize() const
{
    return m_pSettings->GetFontSize();
}

void CTolvaDoc::OpenBrowser(const TSharedString& target)
{
    TSharedString address = target;
    if (target == TSharedString("homepage")) {
        // A web address as it stands; a page shipped with the program as
        // its local address.
        const TSharedString home = CAppState::TolvaGetString("user_homepage");
        address = HasUrlScheme(home) ? home : LocalPageUrl(home);
    } else if (target == TSharedString("userguide")) {
        address = LocalPageUrl(CAppState::TolvaGetString("user_userguide"));
    }
    if (TPlatform* platform = TPlatform::Get()) {
        platform->OpenURL(address);
    } else {
        LogPrintf("CTolvaDoc::OpenBrowser: no platform to open %s", address.CStr());
    }
}

bool CTolvaDoc::HasUrlScheme(const TSharedString& text)
{
    // A letter, then letters, digits, "+", "-" or "." up to a colon.
    const std::string_view bytes(text.CStr(), static_cast<size_t>(text.Length()));
    if (bytes.empty() || !std::isalpha(static_cast<unsigned char>(bytes[0]))) {
        return false;
    }
    for (const char c : bytes.substr(1)) {
        if (c == ':') {
            return true;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

TSharedString CTolvaDoc::LocalPageUrl(const TSharedString& page)
{
    // The pages lie in the program's data folder: the name is joined to it
    // with "/" ("\" in the name is a separator too). The name is program
    // text; the address is made of the folder's bytes and the name's, both
    // as the file system spells them, percent-encoded.
    std::string name = platform::Cp1252ToUtf8(std::string_view(page.CStr(), static_cast<size_t>(page.Length())));
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string path = name.starts_with('/') ? name : GetAssetFolder() + "/" + name;
    const std::string url = platform::FileUrlFromPath(path);
    return TSharedString(url.data(), static_cast<int>(url.size()));
}
