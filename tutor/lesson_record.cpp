/*
 * Keeps one lesson's description, stores it in the prefs store as a numbered past lesson and reads
 * it back, and answers questions about its dictation marks. The two-argument SaveToPrefs and
 * LoadFromPrefs get the app-wide store and the current user, then hand off to the four-argument
 * forms. Those write or read each field under a key built from the field's name and the lesson
 * index. Save and load must use the same field names and key shapes: a name changed on one side
 * only makes the other side miss that field and fall back to its default.
 */
#include "tutor/lesson_record.h"

#include <algorithm>

#include "tutor/app_prefs.h"
#include "tutor/prefs_key.h"
#include "tutor/prefs_store.h"

namespace {

// The most dictation sounds the marks' two digits can name.
constexpr int kMaxDictationFiles = 100;

// Gives every per-lesson key of a field the lesson index, so lesson 3's maximum time and lesson
// 4's never share a key.
CPrefsKey Key(const char* field, int index)
{
    return CPrefsKey(field).Index(index);
}

}  // namespace

CLessonRecord::CLessonRecord() : m_strVersion("TOLVA1700")
{
}

// Plain member-wise assignment, so the dictation file list and all texts are copied along with the
// numbers.
CLessonRecord& CLessonRecord::CopyFrom(const CLessonRecord& other)
{
    *this = other;
    return *this;
}

bool CLessonRecord::HasSpecialMode() const
{
    return m_bSettings[kSettingHideText] != 0 || IsTranscription() || IsDictation();
}

bool CLessonRecord::IsDictationMark(int pos) const
{
    return pos >= 0 && pos < m_strSpecialCont.Length() && m_strSpecialCont.CharAt(pos) == 'd';
}

int CLessonRecord::GetDictationIndex(int pos) const
{
    // pos must leave at least one character after the 'd'. With marks "xd07", pos 1 passes (1 < 3)
    // and gives Substring(2, 2) = "07", that is 7; a 'd' as the last character returns -1 instead.
    if (pos < 0 || pos >= m_strSpecialCont.Length() - 1 || m_strSpecialCont.CharAt(pos) != 'd') {
        return -1;
    }
    // The digits the marks hold: two, or one at their very end.
    return m_strSpecialCont.Substring(pos + 1, 2).ToInt();
}

bool CLessonRecord::GetDictationFile(int index, TSharedString& name) const
{
    // Checked before the cast, so a negative index is rejected rather than becoming a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= m_dictFilenames.size()) {
        return false;
    }
    name = m_dictFilenames[static_cast<size_t>(index)];
    return true;
}

// ---------------------------------------------------------------------------
// Past lessons in the prefs store

void CLessonRecord::SaveToPrefs(int index, bool flush) const
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    SaveToPrefs(prefs->GetStore(), prefs->GetCurrentUserIndex(), index, flush);
}

void CLessonRecord::LoadFromPrefs(int index)
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    LoadFromPrefs(prefs->GetStore(), prefs->GetCurrentUserIndex(), index);
}

void CLessonRecord::SaveToPrefs(CPrefsStore& store, int user, int index, bool flush) const
{
    // Every field is written with false as its last argument, which leaves the caller's flush to
    // CommitRecord alone, after all fields are in the store.
    auto setInt = [&](const char* field, int value) { store.SetInt(Key(field, index), value, user, false); };
    setInt("m_nMaxTime", m_nMaxTime);
    setInt("m_nMaxErrors", m_nMaxErrors);
    setInt("m_nSpeedGoal", m_nSpeedGoal);
    setInt("m_nAccuracyGoal", m_nAccuracyGoal);
    setInt("m_userAge", m_userAge);
    setInt("m_userLevel", m_userLevel);
    // Booleans are stored as 1 or 0; LoadFromPrefs reads any non-zero value back as true.
    setInt("m_bSpeedTestTaken", m_bSpeedTestTaken ? 1 : 0);
    setInt("m_bAdvancedQuiz", m_bAdvancedQuiz ? 1 : 0);
    setInt("m_singleSpace", m_singleSpace ? 1 : 0);

    auto setString = [&](const char* field, const TSharedString& value) {
        store.SetString(Key(field, index), value, user, false);
    };
    setString("m_strVersion", m_strVersion);
    setString("m_strTitle", m_strTitle);
    setString("m_strDesc", m_strDesc);
    setString("m_strContent", m_strContent);
    setString("m_strSpecialCont", m_strSpecialCont);
    setString("m_copyright", m_copyright);
    setString("m_transInstr", m_transInstr);

    // The arrays and these three single values go through StoreInt32Block rather than SetInt, so
    // LoadFromPrefs must read them with LoadInt32Block and the same counts.
    StoreInt32Block(store, Key("m_bSettings", index), m_bSettings.data(), kSettingCount, user);
    StoreInt32Block(store, Key("m_nLessonType", index), &m_nLessonType, 1, user);
    StoreInt32Block(store, Key("m_mode", index), &m_mode, 1, user);
    StoreInt32Block(store, Key("m_bFlags", index), m_bFlags.data(), kFlagCount, user);
    StoreInt32Block(store, Key("m_eCustLessonSource", index), &m_eCustLessonSource, 1, user);

    // The count is written first under its own key so that loading knows how many indexed names to
    // read. Names past a smaller count from an earlier save stay in the store but are never read.
    store.SetInt(CPrefsKey("m_dictFilenames").Size().Index(index), static_cast<int>(m_dictFilenames.size()), user,
                 false);
    for (size_t i = 0; i < m_dictFilenames.size(); ++i) {
        store.SetString(CPrefsKey("m_dictFilenames").Index(index).Index(static_cast<int>(i)), m_dictFilenames[i], user,
                        false);
    }
    CommitRecord(store, user, flush);
}

void CLessonRecord::LoadFromPrefs(const CPrefsStore& store, int user, int index)
{
    // Texts and numbers are always overwritten, absent ones with 0 or empty, so none of the
    // record's previous values survive in them.
    auto getInt = [&](const char* field) { return store.GetInt(Key(field, index), 0, user); };
    m_nMaxTime = getInt("m_nMaxTime");
    m_nMaxErrors = getInt("m_nMaxErrors");
    m_nSpeedGoal = getInt("m_nSpeedGoal");
    m_nAccuracyGoal = getInt("m_nAccuracyGoal");
    m_userAge = getInt("m_userAge");
    m_userLevel = getInt("m_userLevel");
    m_bSpeedTestTaken = getInt("m_bSpeedTestTaken") != 0;
    m_bAdvancedQuiz = getInt("m_bAdvancedQuiz") != 0;
    m_singleSpace = getInt("m_singleSpace") != 0;

    auto getString = [&](const char* field) { return store.GetString(Key(field, index), "", user); };
    m_strVersion = getString("m_strVersion");
    m_strTitle = getString("m_strTitle");
    m_strDesc = getString("m_strDesc");
    m_strContent = getString("m_strContent");
    m_strSpecialCont = getString("m_strSpecialCont");
    m_copyright = getString("m_copyright");
    m_transInstr = getString("m_transInstr");

    // Byte values replace their fields only when stored, and never beyond them.
    LoadInt32Block(store, Key("m_bSettings", index), m_bSettings.data(), kSettingCount, user);
    LoadInt32Block(store, Key("m_nLessonType", index), &m_nLessonType, 1, user);
    LoadInt32Block(store, Key("m_mode", index), &m_mode, 1, user);
    LoadInt32Block(store, Key("m_bFlags", index), m_bFlags.data(), kFlagCount, user);
    LoadInt32Block(store, Key("m_eCustLessonSource", index), &m_eCustLessonSource, 1, user);

    // Example: a stored count of 250 reads 100 names and -3 reads none; an absent count key gives
    // 0 and an empty list.
    const int count = std::clamp(store.GetInt(CPrefsKey("m_dictFilenames").Size().Index(index), 0, user), 0,
                                 kMaxDictationFiles);
    // assign drops any names from an earlier load before the loop fills the list, so its length
    // always equals count.
    m_dictFilenames.assign(static_cast<size_t>(count), TSharedString());
    for (int i = 0; i < count; ++i) {
        m_dictFilenames[static_cast<size_t>(i)] = store.GetString(CPrefsKey("m_dictFilenames").Index(index).Index(i),
                                                                  "", user);
    }
}
