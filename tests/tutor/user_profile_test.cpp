// The user profile: names, goals, levels (with the certificate and the skill
// bar), the lesson requirements, the keys a save writes and reading back.
#include "tutor/user_profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/tutor/tutor_test_support.h"
#include "tutor/prefs_key.h"

namespace {

using tutor_test::Log;
using tutor_test::RecordingStore;
using tutor_test::Str;
using tutor_test::TutorEnvironment;

// SetName keeps at most fifteen characters and then splits at the first blank: the part before it
// is the first name (GetCurrentUser) and the rest is the last name. A blank that falls at position
// sixteen is cut off with the tail. A blank at position fifteen stays at the end of the stored
// name but leaves the last name empty. Bytes above 0x7F pass through unchanged.
TEST(UserProfile, Names)
{
    // given is what SetName receives; name, first and last are what the three getters must return
    // afterwards.
    struct Case {
        const char* given;
        const char* name;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"Ann", "Ann", "Ann", ""},
        {"Ann Lee", "Ann Lee", "Ann", "Lee"},
        {"Ann Marie Lee", "Ann Marie Lee", "Ann", "Marie Lee"},  // only the first blank splits
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", ""},
        {"ABCDEFGHIJKLMNO PQR", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", ""},  // the blank is cut off
        {"ABCDEFGHIJKLMN OPQ", "ABCDEFGHIJKLMN ", "ABCDEFGHIJKLMN", ""},
        {" Lee", " Lee", "", "Lee"},
        {"Jos\xe9 Mu\xf1oz", "Jos\xe9 Mu\xf1oz", "Jos\xe9", "Mu\xf1oz"},
        {"", "", "", ""},
    };
    // A fresh profile per case, so no case sees the name a previous one set.
    for (const Case& c : cases) {
        CUserProfile profile;
        profile.SetName(c.given);
        EXPECT_EQ(Str(profile.GetName()), c.name) << c.given;
        EXPECT_EQ(Str(profile.GetCurrentUser()), c.first) << c.given;
        EXPECT_EQ(Str(profile.GetLastName()), c.last) << c.given;
    }
}

// SetGoalSpeed clamps mode 1 to 80..400 and every other mode, including 5 and -1, to mode 0's
// 25..120. INT_MIN lands on the floor with no wrap.
TEST(UserProfile, GoalSpeedsAreClampedByMode)
{
    struct Case {
        int mode;
        int speed;
        int stored;
    };
    const Case cases[] = {{0, 10, 25}, {0, 25, 25},   {0, 120, 120},    {0, 121, 120}, {1, 500, 400},
                          {1, 79, 80}, {1, 400, 400}, {1, INT_MIN, 80}, {5, 10, 25},   {-1, 200, 120}};
    for (const Case& c : cases) {
        CUserProfile profile;
        profile.SetGoalSpeed(c.mode, c.speed);
        EXPECT_EQ(profile.GetGoalSpeed(c.mode), c.stored) << c.mode << "," << c.speed;
    }
    // A new profile starts at 20 for mode 0, which is below the 25 floor, so the defaults do not
    // go through the clamp.
    CUserProfile profile;
    EXPECT_EQ(profile.GetGoalSpeed(0), 20) << "reset";
    EXPECT_EQ(profile.GetGoalSpeed(1), 100) << "reset";
    EXPECT_EQ(profile.GetGoalAccuracy(1), 90);
}

// The requirement depends on mode, stored level and kind. After ResetLessonRequirements, mode 0
// kind 1 gives 5, 11 and 15 for levels 0, 1 and 2. A plain Load gives other figures, for example
// 20 and 30. A stored level outside 0..2 reads as level 0: level 7 gives the same 5 as level 0,
// and level -1 with kind 2 gives 50.
TEST(UserProfile, LessonRequirements)
{
    TutorEnvironment env;
    struct Case {
        bool reset;  // ResetLessonRequirements for the mode first
        int mode;
        int level;  // stored
        int kind;
        int requirement;
    };
    const Case cases[] = {
        {true, 0, 0, 1, 5},    {true, 0, 1, 1, 11},         {true, 0, 2, 1, 15},  {true, 0, 2, 2, 70},
        {true, 0, 0, 0, 50},   {true, 1, 0, 1, 90},         {true, 1, 2, 1, 100}, {true, 1, 1, 2, 60},
        {false, 0, 0, 1, 20},  {false, 0, 1, 1, 30},        {false, 0, 2, 2, 45}, {false, 1, 0, 1, 100},
        {false, 1, 1, 2, 150}, {false, 1, 2, 1, 225},       {true, 0, 7, 1, 5},   {true, 0, -1, 2, 50},
        {false, 0, 9, 1, 20},  {false, 1, INT_MIN, 1, 100},  // stored levels outside 0..2 count as 0
    };
    for (const Case& c : cases) {
        RecordingStore store;
        // The level reaches the profile only through the store key m_level[mode] and Load, so the
        // requirement comes from the level Load read.
        store.SetInt(CPrefsKey("m_level").Index(c.mode), c.level, 0, false);
        CUserProfile profile;
        profile.Load(store, 0);
        if (c.reset)
            profile.ResetLessonRequirements(c.mode);
        EXPECT_EQ(profile.GetLessonRequirement(c.kind, c.mode), c.requirement)
            << "mode " << c.mode << " level " << c.level << " kind " << c.kind;
    }
}

// In these cases the certificate dialog is queued only when the level rises to 1 or 2 without a
// fresh start. A change to level 3, a change from -1, a lowering, or a fresh start gives only
// UpdateSkillBar. Setting the same level again logs nothing.
TEST(UserProfile, LevelsOfferTheCertificateAndMoveTheSkillBar)
{
    struct Case {
        bool freshStart;
        int from;
        int to;
        bool certificate;
        bool skillBar;
    };
    const Case cases[] = {
        {false, 0, 1, true, true},  {false, 1, 2, true, true},   {false, 0, 2, true, true},
        {true, 0, 1, false, true},  {false, 2, 1, false, true},  {false, 1, 1, false, false},
        {false, 0, 3, false, true}, {false, -1, 0, false, true},
    };
    for (const Case& c : cases) {
        TutorEnvironment env;
        CUserProfile profile;
        // Fresh start is on while the starting level is set, so that step queues no certificate.
        // Then the case's flag applies, and the log is cleared so only the change under test is
        // compared.
        profile.SetFreshStart(true);
        profile.SetLevel(1, c.from);
        profile.SetFreshStart(c.freshStart);
        env.hooks->log.clear();

        profile.SetLevel(1, c.to);
        EXPECT_EQ(profile.GetLevel(1), c.to);
        EXPECT_EQ(profile.GetLevel(0), 0) << "the other mode keeps its level";
        Log expected;
        // The Lua command must match byte for byte, including the newline and tab inside the
        // literal, with accuracy and AWPM of -1 and completion false.
        if (c.certificate)
            expected.push_back("QueueLuaCommand DisplayDialog { 'scripts/selectcertificate.lua', \n\t\taccuracy=-1, "
                               "AWPM=-1, body='#####', iscompletion = 'false'};");
        if (c.skillBar)
            expected.push_back("UpdateSkillBar");
        // The log must hold the certificate command before the skill bar update.
        EXPECT_EQ(env.hooks->log, expected) << c.from << " to " << c.to << (c.freshStart ? " fresh" : "");
    }
}

// Reset keeps the typing mode and the lesson requirements. It sets the refresh flag back to
// pending and clears the language flag, name and known keys. Keyboard style becomes 1 and age 2.
TEST(UserProfile, ResetValues)
{
    TutorEnvironment env;
    CUserProfile profile;
    profile.SetName("Ann Lee");
    profile.SetKeysKnown(0, 12);
    profile.SetSpanish(true);
    profile.SetMode(1);
    profile.SetUserType(3);
    // Refresh is turned off first so the later EXPECT_TRUE shows that Reset turns it back on.
    profile.SetRequirementRefresh(false);
    // For mode 1 at level 0 this gives kind 1 the value 90, which must survive Reset.
    profile.ResetLessonRequirements(1);
    profile.Reset();

    EXPECT_EQ(profile.GetMode(), 1) << "the typing mode stays";
    EXPECT_EQ(profile.GetLessonRequirement(1, 1), 90) << "the requirements stay";
    EXPECT_TRUE(profile.IsRequirementRefreshPending());
    EXPECT_FALSE(profile.IsSpanish());
    EXPECT_EQ(profile.GetKeyboardStyle(), 1);
    EXPECT_EQ(profile.GetAge(), 2);
    EXPECT_EQ(profile.GetKeysKnown(0), 0);
    EXPECT_EQ(Str(profile.GetName()), "");

    // The saved goals show Reset restores 20 and 100 for speed and 90 for mode 0 accuracy, and
    // user type 0 even though 3 was set before.
    RecordingStore store;
    profile.Save(store, 0, false);
    EXPECT_EQ(store.GetInt("m_userType", -1, 0), 0);
    EXPECT_EQ(store.GetInt("m_nUserGoal[0]", -1, 0), 20);
    EXPECT_EQ(store.GetInt("m_nUserGoal[1]", -1, 0), 100);
    EXPECT_EQ(store.GetInt("m_goalAcc[0]", -1, 0), 90);
    // Expected stored picture index per question (rows 0..13) and position (left, middle, right).
    // The first and last rows hold 3 in every position, as eState and eAnswer do for all
    // questions.
    const int pictures[14][3] = {{3, 3, 3}, {1, 0, 2}, {0, 1, 2}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1},
                                 {1, 2, 0}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 1, 2}, {1, 2, 0}, {3, 3, 3}};
    const char* const positions[3] = {"Answers[LEFT_PICTURE]", "Answers[MIDDLE_PICTURE]", "Answers[RIGHT_PICTURE]"};
    for (int q = 0; q < 14; ++q) {
        EXPECT_EQ(store.GetInt(CPrefsKey("eState").Index(q), -1, 0), 3) << q;
        EXPECT_EQ(store.GetInt(CPrefsKey("eAnswer").Index(q), -1, 0), 3) << q;
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(store.GetInt(CPrefsKey(positions[p]).Index(q), -1, 0), pictures[q][p]) << q << "," << p;
    }
}

// Save without a store writes to the environment's store and returns 0. The order is fixed:
// profile fields, five keys for mode 0 then mode 1, sixteen visit counts, four speed-test keys,
// five keys for each of fourteen questions, and dummyvalue last.
TEST(UserProfile, GoldenKeyListWithTheFlushLast)
{
    TutorEnvironment env;
    env.AddUsers({"Ann"});
    CUserProfile profile;
    for (bool flush : {false, true}) {
        // The same profile is saved twice, so the write log and file counter are cleared per pass
        // to check each pass on its own.
        env.store->writes.clear();
        env.store->fileWrites = 0;
        EXPECT_EQ(profile.Save(flush), 0);
        std::vector<std::string> expected = {"m_bSpanish",
                                             "m_nKbdStyle",
                                             "m_firstName",
                                             "m_lastName",
                                             "name",
                                             "m_className",
                                             "m_Mode",
                                             "m_age",
                                             "m_userType",
                                             "m_registerDate",
                                             "m_lSyllabusReached",
                                             "mFinishedAdvancedNums",
                                             "mFinishedAdvancedKeys",
                                             "m_level[0]",
                                             "m_goalSpeed[0]",
                                             "m_goalAcc[0]",
                                             "m_nKeysKnown[0]",
                                             "m_nUserGoal[0]",
                                             "m_level[1]",
                                             "m_goalSpeed[1]",
                                             "m_goalAcc[1]",
                                             "m_nKeysKnown[1]",
                                             "m_nUserGoal[1]"};
        for (int i = 0; i < 16; ++i)
            expected.push_back("m_lVisitCounts[" + std::to_string(i) + "]");
        for (const char* key : {"m_bIfSpeedTest", "m_strCurSpeedTest", "m_strSpeedTestDir", "m_strSystemSettingsFile"})
            expected.push_back(key);
        for (int q = 0; q < 14; ++q) {
            const std::string index = "[" + std::to_string(q) + "]";
            for (const char* key :
                 {"eState", "eAnswer", "Answers[LEFT_PICTURE]", "Answers[MIDDLE_PICTURE]", "Answers[RIGHT_PICTURE]"})
                expected.push_back(key + index);
        }
        expected.push_back("dummyvalue");
        EXPECT_EQ(env.store->Keys(), expected);
        // Only the write at position expected.size() - 1, the dummyvalue write, may carry the
        // flush, and only when flush was asked for; exactly one file write follows from it.
        for (size_t i = 0; i < env.store->writes.size(); ++i)
            EXPECT_EQ(env.store->writes[i].flush, flush && i + 1 == expected.size()) << env.store->writes[i];
        EXPECT_EQ(env.store->fileWrites, flush ? 1 : 0);
    }
}

// Each key a blank profile saves gets a distinct value, and Load followed by Save must give back
// the same bytes. A key dropped, renamed or changed on load shows up as a difference.
TEST(UserProfile, SaveLoadSaveKeepsEveryValue)
{
    TutorEnvironment env;
    // Every key with a value of its own.
    RecordingStore source;
    {
        CUserProfile blank;
        // The blank profile exists only to learn the key set; its scope ends before the real
        // profile loads.
        blank.Save(source, 0, false);
    }
    const std::vector<std::string> keys = source.Keys();
    int value = 2;
    for (const std::string& key : keys) {
        // dummyvalue keeps what the blank save wrote.
        if (key == "dummyvalue")
            continue;
        // String keys are those starting with m_str plus the name fields and the register date.
        // Each gets a Latin-1 byte and a running number.
        if (key.rfind("m_str", 0) == 0 || key == "m_firstName" || key == "m_lastName" || key == "name" ||
            key == "m_className" || key == "m_registerDate")
            source.SetString(key.c_str(), ("v\xe9 " + std::to_string(value++)).c_str(), 0, false);
        else if (key[0] == 'm' && (key[1] == 'F' || key.rfind("m_b", 0) == 0))
            source.SetInt(key.c_str(), 1, 0, false);  // booleans are stored as 0 or 1
        else
            source.SetInt(key.c_str(), value++, 0, false);
    }

    CUserProfile profile;
    profile.Load(source, 0);
    RecordingStore saved;
    profile.Save(saved, 0, false);
    // WriteChunks compares the whole stored content, not just the keys.
    EXPECT_EQ(source.Prefs().WriteChunks(), saved.Prefs().WriteChunks());
    EXPECT_TRUE(profile.IsSpanish());
}

// Load reads the environment's store. Absent keys read as 0 with no clamp or default: keyboard
// style, mode 0 goal speed and age are all 0. A stored Spanish flag of 7 counts as true and
// switches the linked prefs to "sp".
TEST(UserProfile, LoadingReadsAbsentKeysAsZeroAndSwitchesTheLanguage)
{
    TutorEnvironment env;
    env.AddUsers({"Ann"});
    env.store->SetInt("m_bSpanish", 7, 0, false);
    env.store->SetInt("m_goalSpeed[1]", 333, 0, false);
    // Only writes made by Load are counted after this.
    env.store->writes.clear();

    CUserProfile profile;
    // Linking the profile makes GetLanguage follow its Spanish flag; before Load the flag is off,
    // so the language is "en".
    env.prefs->SetProfile(&profile);
    EXPECT_EQ(Str(env.prefs->GetLanguage()), "en");
    EXPECT_EQ(profile.Load(), 0);
    EXPECT_EQ(Str(env.prefs->GetLanguage()), "sp");
    EXPECT_EQ(profile.GetKeyboardStyle(), 0) << "absent";
    EXPECT_EQ(profile.GetGoalSpeed(0), 0) << "absent; the clamp applies only to SetGoalSpeed";
    EXPECT_EQ(profile.GetGoalSpeed(1), 333);
    EXPECT_EQ(profile.GetAge(), 0);

    // The language flag is written back, at once, as 0 or 1.
    ASSERT_EQ(env.store->writes.size(), 1u);
    // Load writes exactly one value itself: the Spanish flag for user 0, flushed at once,
    // normalized from 7 to 1.
    EXPECT_EQ(env.store->writes[0], (tutor_test::StoreWrite{"m_bSpanish", 0, true}));
    EXPECT_EQ(env.store->GetInt("m_bSpanish", -1, 0), 1);
}

// Destroying a linked profile unlinks it, so the prefs report no profile and fall back to "en".
TEST(UserProfile, TheProfileLeavesTheLanguageQuestionWhenItGoes)
{
    TutorEnvironment env;
    {
        CUserProfile profile;
        profile.SetSpanish(true);
        env.prefs->SetProfile(&profile);
        EXPECT_EQ(Str(env.prefs->GetLanguage()), "sp");
    }
    EXPECT_EQ(env.prefs->GetProfile(), nullptr);
    EXPECT_EQ(Str(env.prefs->GetLanguage()), "en");

    // A profile that outlives the prefs finds none.
    auto profile = std::make_unique<CUserProfile>();
    env.prefs->SetProfile(profile.get());
    // The prefs go first here, so the profile's destructor runs with no prefs instance; the test
    // passes if that destruction completes.
    CAppPrefs::Destroy();
    profile.reset();
}

TEST(UserProfile, KeyboardStyleAndRegisterDate)
{
    TutorEnvironment env;
    CUserProfile profile;
    // On a new profile style 1 reports false and style 2 reports true; only the change to 2 is
    // checked to stick.
    EXPECT_FALSE(profile.SetKeyboardStyle(1));
    EXPECT_TRUE(profile.SetKeyboardStyle(2));
    EXPECT_EQ(profile.GetKeyboardStyle(), 2);

    // The register date is month, day and two-digit year, each two digits, separated by slashes,
    // taken from the environment's today; the second call shows a four-digit year cut to its last
    // two digits.
    profile.SetRegisterDateToday();
    EXPECT_EQ(Str(profile.GetRegisterDate()), "03/07/24");
    env.today = {2005, 12, 31};
    profile.SetRegisterDateToday();
    EXPECT_EQ(Str(profile.GetRegisterDate()), "12/31/05");
}

}  // namespace
