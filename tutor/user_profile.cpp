/*
 * Keeps the current user's profile and maps it to and from the preferences store: each field goes
 * under its own key for the given user, with per-mode pairs and quiz entries keyed through
 * CPrefsKey's Index. The constructor and Reset set the starting values, Save and Load move them
 * through the store, and the remaining methods read or change single fields. A level taken from
 * the store goes through LevelIndex before it selects a row of the requirement or default-speed
 * tables.
 */
#include "tutor/user_profile.h"

#include <algorithm>

#include "tutor/app_prefs.h"
#include "tutor/certificate_dialog.h"
#include "tutor/date_source.h"
#include "tutor/prefs_key.h"
#include "tutor/prefs_store.h"
#include "tutor/typing_mode.h"
#include "tutor/ui_hooks.h"

namespace {

// The quiz pictures (left, middle, right) of questions 0 to 13 after a reset.
constexpr int32_t kResetPictures[CUserProfile::kQuizQuestionCount][3] = {
    {3, 3, 3}, {1, 0, 2}, {0, 1, 2}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1},
    {1, 2, 0}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 1, 2}, {1, 2, 0}, {3, 3, 3}};

// Base keys for the three picture positions; each is combined with the question number through
// CPrefsKey's Index, so Save and Load must use this same table.
const char* const kPictureKeys[3] = {"Answers[LEFT_PICTURE]", "Answers[MIDDLE_PICTURE]", "Answers[RIGHT_PICTURE]"};

// Lesson requirements by mode: the first kind for levels 0..2, then the second.
constexpr int32_t kStandardRequirements[6] = {5, 11, 15, 50, 60, 70};
// Copied into m_lessonRequirements by ResetLessonRequirements: entries 0 to 2 are kind 1 by level,
// entries 3 to 5 the other kind; for example, level 1 on the ten-key pad gives 95 for kind 1 and
// 60 for any other kind.
constexpr int32_t kTenKeyRequirements[6] = {90, 95, 100, 50, 60, 70};

// The speed a requirement below 1 stands for, by level and mode.
constexpr int32_t kDefaultSpeeds[3][2] = {{20, 100}, {30, 150}, {45, 225}};

// A level as a table index: anything outside 0..2 counts as level 0.
int LevelIndex(int level)
{
    // A level of 5 or -1 gives row 0, so a bad stored level cannot index past the three-row
    // tables.
    return level >= 0 && level <= 2 ? level : 0;
}

}  // namespace

CUserProfile::CUserProfile()
{
    Reset();
}

CUserProfile::~CUserProfile()
{
    // GetExisting is checked for null, and the pointer is cleared only when it is this profile, so
    // a different profile set on the prefs is left in place.
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs != nullptr && prefs->GetProfile() == this) {
        prefs->SetProfile(nullptr);
    }
}

void CUserProfile::Reset()
{
    mFinishedAdvancedKeys = false;
    mFinishedAdvancedNums = false;
    m_nKbdStyle = 1;
    m_registerDate = "";
    m_firstName = "";
    m_lastName = "";
    m_name = "";
    m_className = "";
    m_age = 2;
    m_bFreshStart = false;
    m_userType = 0;
    for (int mode = 0; mode < 2; ++mode) {
        m_level[mode] = 0;
        m_goalAcc[mode] = 90;
        m_nKeysKnown[mode] = 0;
    }
    // Assigned directly, so the standard keyboard starts at 20 even though SetGoalSpeed would
    // raise that to 25.
    m_goalSpeed[0] = m_nUserGoal[0] = 20;
    m_goalSpeed[1] = m_nUserGoal[1] = 100;
    // With only the first flag set, IsRequirementRefreshPending is still true after a reset.
    m_bRefreshRequirements[0] = true;
    m_bRefreshRequirements[1] = false;
    m_bSpanish = false;
    m_lSyllabusReached = 0;
    std::fill(std::begin(m_lVisitCounts), std::end(m_lVisitCounts), 0);
    m_bIfSpeedTest = false;
    m_strCurSpeedTest = "";
    m_strSpeedTestDir = "";
    m_strSystemSettingsFile = "";
    for (int q = 0; q < kQuizQuestionCount; ++q) {
        m_quiz[q].eState = 3;
        m_quiz[q].eAnswer = 3;
        std::copy(std::begin(kResetPictures[q]), std::end(kResetPictures[q]), m_quiz[q].pictures);
    }
}

int CUserProfile::Save(bool flush)
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    Save(prefs->GetStore(), prefs->GetCurrentUserIndex(), flush);
    return 0;
}

int CUserProfile::Load()
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    Load(prefs->GetStore(), prefs->GetCurrentUserIndex());
    return 0;
}

void CUserProfile::Save(CPrefsStore& store, int user, bool flush) const
{
    // Every write here passes false; only the closing CommitRecord uses the caller's flush flag.
    // m_bFreshStart, the lesson requirements and their refresh flags are not written, so Load
    // leaves them unchanged.
    store.SetInt("m_bSpanish", m_bSpanish ? 1 : 0, user, false);
    store.SetInt("m_nKbdStyle", m_nKbdStyle, user, false);
    store.SetString("m_firstName", m_firstName, user, false);
    store.SetString("m_lastName", m_lastName, user, false);
    // Stored as "name", not "m_name"; Load reads the same key, so both must change together.
    store.SetString("name", m_name, user, false);
    store.SetString("m_className", m_className, user, false);
    store.SetInt("m_Mode", m_Mode, user, false);
    store.SetInt("m_age", m_age, user, false);
    store.SetInt("m_userType", m_userType, user, false);
    store.SetString("m_registerDate", m_registerDate, user, false);
    store.SetInt("m_lSyllabusReached", m_lSyllabusReached, user, false);
    store.SetInt("mFinishedAdvancedNums", mFinishedAdvancedNums ? 1 : 0, user, false);
    store.SetInt("mFinishedAdvancedKeys", mFinishedAdvancedKeys ? 1 : 0, user, false);
    for (int mode = 0; mode < 2; ++mode) {
        store.SetInt(CPrefsKey("m_level").Index(mode), m_level[mode], user, false);
        store.SetInt(CPrefsKey("m_goalSpeed").Index(mode), m_goalSpeed[mode], user, false);
        store.SetInt(CPrefsKey("m_goalAcc").Index(mode), m_goalAcc[mode], user, false);
        store.SetInt(CPrefsKey("m_nKeysKnown").Index(mode), m_nKeysKnown[mode], user, false);
        store.SetInt(CPrefsKey("m_nUserGoal").Index(mode), m_nUserGoal[mode], user, false);
    }
    for (int i = 0; i < kVisitCountCount; ++i) {
        store.SetInt(CPrefsKey("m_lVisitCounts").Index(i), m_lVisitCounts[i], user, false);
    }
    store.SetInt("m_bIfSpeedTest", m_bIfSpeedTest ? 1 : 0, user, false);
    store.SetString("m_strCurSpeedTest", m_strCurSpeedTest, user, false);
    store.SetString("m_strSpeedTestDir", m_strSpeedTestDir, user, false);
    store.SetString("m_strSystemSettingsFile", m_strSystemSettingsFile, user, false);
    for (int q = 0; q < kQuizQuestionCount; ++q) {
        store.SetInt(CPrefsKey("eState").Index(q), m_quiz[q].eState, user, false);
        store.SetInt(CPrefsKey("eAnswer").Index(q), m_quiz[q].eAnswer, user, false);
        for (int p = 0; p < 3; ++p) {
            store.SetInt(CPrefsKey(kPictureKeys[p]).Index(q), m_quiz[q].pictures[p], user, false);
        }
    }
    CommitRecord(store, user, flush);
}

void CUserProfile::Load(CPrefsStore& store, int user)
{
    m_bSpanish = store.GetInt("m_bSpanish", 0, user) != 0;
    // Absent keys load as 0, not the Reset values: a new user's keyboard style and age come back
    // as 0 instead of 1 and 2, and goal speeds come back as 0 without the SetGoalSpeed clamp.
    m_nKbdStyle = store.GetInt("m_nKbdStyle", 0, user);
    m_firstName = store.GetString("m_firstName", "", user);
    m_lastName = store.GetString("m_lastName", "", user);
    m_name = store.GetString("name", "", user);
    m_className = store.GetString("m_className", "", user);
    m_Mode = store.GetInt("m_Mode", 0, user);
    m_age = store.GetInt("m_age", 0, user);
    m_userType = store.GetInt("m_userType", 0, user);
    m_registerDate = store.GetString("m_registerDate", "", user);
    m_lSyllabusReached = store.GetInt("m_lSyllabusReached", 0, user);
    mFinishedAdvancedNums = store.GetInt("mFinishedAdvancedNums", 0, user) != 0;
    mFinishedAdvancedKeys = store.GetInt("mFinishedAdvancedKeys", 0, user) != 0;

    // The user's own language is active from here on, and the language flag
    // is written back at once.
    if (CAppPrefs* prefs = CAppPrefs::GetExisting()) {
        // Runs only when the application prefs already exist.
        prefs->LoadStrings(m_bSpanish ? "sp" : "en", false);
    }
    // Goes to the store passed in, with flush on, and runs even when no prefs exist.
    store.SetInt("m_bSpanish", m_bSpanish ? 1 : 0, user, true);

    for (int mode = 0; mode < 2; ++mode) {
        m_level[mode] = store.GetInt(CPrefsKey("m_level").Index(mode), 0, user);
        m_goalSpeed[mode] = store.GetInt(CPrefsKey("m_goalSpeed").Index(mode), 0, user);
        m_goalAcc[mode] = store.GetInt(CPrefsKey("m_goalAcc").Index(mode), 0, user);
        m_nKeysKnown[mode] = store.GetInt(CPrefsKey("m_nKeysKnown").Index(mode), 0, user);
        m_nUserGoal[mode] = store.GetInt(CPrefsKey("m_nUserGoal").Index(mode), 0, user);
    }
    for (int i = 0; i < kVisitCountCount; ++i) {
        m_lVisitCounts[i] = store.GetInt(CPrefsKey("m_lVisitCounts").Index(i), 0, user);
    }
    m_bIfSpeedTest = store.GetInt("m_bIfSpeedTest", 0, user) != 0;
    m_strCurSpeedTest = store.GetString("m_strCurSpeedTest", "", user);
    m_strSpeedTestDir = store.GetString("m_strSpeedTestDir", "", user);
    m_strSystemSettingsFile = store.GetString("m_strSystemSettingsFile", "", user);
    for (int q = 0; q < kQuizQuestionCount; ++q) {
        m_quiz[q].eState = store.GetInt(CPrefsKey("eState").Index(q), 0, user);
        m_quiz[q].eAnswer = store.GetInt(CPrefsKey("eAnswer").Index(q), 0, user);
        for (int p = 0; p < 3; ++p) {
            m_quiz[q].pictures[p] = store.GetInt(CPrefsKey(kPictureKeys[p]).Index(q), 0, user);
        }
    }
}

bool CUserProfile::SetKeyboardStyle(int style)
{
    // The style is assigned whether or not it changed; only the return value reports the
    // difference.
    const bool changed = style != m_nKbdStyle;
    m_nKbdStyle = style;
    return changed;
}

int CUserProfile::GetLevel(int mode) const
{
    return m_level[ModeIndex(mode)];
}

void CUserProfile::SetLevel(int mode, int level)
{
    int32_t& current = m_level[ModeIndex(mode)];
    if (level == current) {
        return;
    }
    // Only a rise that lands on 1 or 2 offers the certificate: 0 to 2 offers it once, while 2 to 3
    // or any drop does not.
    if (level > current && (level == 1 || level == 2) && !m_bFreshStart) {
        GenerateCertificate(false, true, -1, -1);
    }
    current = level;
    // Reached only when the level changed, because of the early return above.
    GetUiHooks()->UpdateSkillBar();
}

int CUserProfile::GetGoalSpeed(int mode) const
{
    return m_goalSpeed[ModeIndex(mode)];
}

void CUserProfile::SetGoalSpeed(int mode, int speed)
{
    const int index = ModeIndex(mode);
    // Mode 0 clamps 10 to 25; any other mode index clamps 500 to 400.
    m_goalSpeed[index] = index == 0 ? std::clamp(speed, 25, 120) : std::clamp(speed, 80, 400);
}

int CUserProfile::GetGoalAccuracy(int mode) const
{
    return m_goalAcc[ModeIndex(mode)];
}

int CUserProfile::GetKeysKnown(int mode) const
{
    return m_nKeysKnown[ModeIndex(mode)];
}

void CUserProfile::SetKeysKnown(int mode, int count)
{
    m_nKeysKnown[ModeIndex(mode)] = count;
}

void CUserProfile::SetName(const TSharedString& name)
{
    // The name is cut before it is split, so a long name loses characters from its last name; "Ann
    // Lee Smith" gives "Ann" and "Lee Smith".
    m_name = name.Length() > kMaxNameLength ? name.Substring(0, kMaxNameLength) : name;
    const int blank = m_name.FindChar(' ');
    // With no blank the last name is empty; a leading blank gives an empty first name.
    if (blank < 0) {
        m_firstName = m_name;
        m_lastName = "";
    } else {
        m_firstName = m_name.Substring(0, blank);
        m_lastName = m_name.Substring(blank + 1);
    }
}

void CUserProfile::SetRegisterDateToday()
{
    const CLocalDate today = GetLocalDate();
    // Taking the year modulo 100, adding 100 and taking it modulo 100 again keeps the year field
    // in 0..99 even for a negative year, since C++ % keeps the dividend's sign.
    m_registerDate = TSharedString::Format("%02d/%02d/%02d", today.month, today.day, ((today.year % 100) + 100) % 100);
}

void CUserProfile::ResetLessonRequirements(int mode)
{
    // Only mode index 1 picks the ten-key table; every other mode gets the standard one.
    const int32_t* table = ModeIndex(mode) == 1 ? kTenKeyRequirements : kStandardRequirements;
    std::copy(table, table + 6, m_lessonRequirements);
}

int CUserProfile::GetLessonRequirement(int kind, int mode) const
{
    const int level = LevelIndex(GetLevel(mode));
    // Any kind other than 1 reads the second block; at level 2, kind 1 reads entry 2 and kind 0
    // reads entry 5.
    const int32_t value = m_lessonRequirements[kind == 1 ? level : 3 + level];
    // Before ResetLessonRequirements every entry is 0, so the default applies: level 1 on the
    // ten-key pad gives kDefaultSpeeds[1][1], 150.
    return value < 1 ? kDefaultSpeeds[level][ModeIndex(mode)] : value;
}
