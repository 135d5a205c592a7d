// The user records on the prefs file: a kill in the middle of saving leaves
// each record whole, the older form of the file and damaged files load, users
// that take turns keep their own data, the syllabus item of each typing mode
// comes back to a fresh document, and Latin-1 texts come back unchanged.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/cipher.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/document.h"
#include "tutor/prefs_key.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;
using tutor_test::TutorEnvironment;

// The environment with the prefs on a real file in a temporary user folder.
class FileRecords {
public:
    FileRecords()
    {
        std::filesystem::create_directories(temp / "user");
        SetRootDirectories(temp / "user", temp / "user", temp / "user");
    }
    std::string PrefsPath() const { return temp / "user/prefs.dat"; }

    file_test::TempFolder temp;  // outlives the prefs, which write into it as they go
    TutorEnvironment env;
};

// The file's inode: a save renames a new file over the old one.
ino_t FileIdentity(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string Text(int generation, const char* what)
{
    return what + std::to_string(generation);
}

// Every record of user 0 with values made from the generation, each saved
// with the flush, as the document saves them. (The typing mode is left out:
// settings and profile keep it under the same key, "m_Mode".)
void SaveGeneration(int g)
{
    CSettings settings;
    settings.SetFontSize(g);
    settings.SetLessonLayout(g);
    settings.SetAmbientFile(Text(g, "music/").c_str());
    settings.SetExternalMusicFile(Text(g, "/home/ann/").c_str());
    settings.SetTimerShown(g % 2 == 0);
    settings.SetFullScreenMode(g % 2 == 0);
    settings.Save(true);

    CUserProfile profile;
    profile.SetName(Text(g, "G").c_str());
    profile.SetKeyboardStyle(g);
    profile.SetKeysKnown(0, g);
    profile.SetKeysKnown(1, g);
    profile.Save(true);

    CUserStats stats;
    for (int i = 0; i <= g % 5; ++i)
        stats.AddSession(0, g, 1000 + g, 100 + g, 3, Text(g, "T").c_str(), "c", g);
    stats.Save(true);
}

// Each record as it loads: the generation its fields agree on, or -1 when
// they do not all come from one.
struct Generations {
    int settings;
    int profile;
    int stats;
};

Generations LoadGenerations(CPrefsStore& store)
{
    Generations found{};
    CSettings settings;
    settings.Load(store, 0);
    const int s = settings.GetFontSize();
    const bool settingsWhole = settings.GetLessonLayout() == s && Str(settings.GetAmbientFile()) == Text(s, "music/") &&
                               Str(settings.GetExternalMusicFile()) == Text(s, "/home/ann/") &&
                               settings.IsTimerShown() == (s % 2 == 0) &&
                               store.GetInt("m_bFullScreenMode", -1, 0) == (s % 2 == 0 ? 1 : 0);
    found.settings = settingsWhole ? s : -1;

    CUserProfile profile;
    profile.Load(store, 0);
    const int p = profile.GetKeyboardStyle();
    const bool profileWhole = Str(profile.GetName()) == Text(p, "G") && profile.GetKeysKnown(0) == p &&
                              profile.GetKeysKnown(1) == p;
    found.profile = profileWhole ? p : -1;

    CUserStats stats;
    stats.Load(store, 0);
    const int t = stats.GetLessonStatErrors(1, 0);
    bool statsWhole = stats.GetLastLessonStatIndex(0) == t % 5 + 1 &&
                      stats.GetTotalPracticeTime(0) == (t % 5 + 1) * (1000 + t);
    for (int i = 1; i <= t % 5 + 1; ++i) {
        CLessonStat stat;
        statsWhole = statsWhole && stats.GetLessonStat(i, 0, stat) && stat.nErrors == t && stat.amtTime == 1000 + t &&
                     stat.nKeystrokes == 100 + t && Str(stat.strTitle) == Text(t, "T") && stat.nGoal == t;
    }
    found.stats = statsWhole ? t : -1;
    return found;
}

TEST(RecordsStorage, AKillDuringSavesLeavesEveryRecordWholeFromOneGeneration)
{
    FileRecords files;
    CAppPrefs* prefs = CAppPrefs::Create();
    prefs->ChangeUserName(0, "Ann");
    prefs->SetCurrentUser(0);
    SaveGeneration(0);
    CAppPrefs::Destroy();

    int last = 0;
    int advanced = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const ino_t before = FileIdentity(files.PrefsPath());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Goes on from what the file holds, a generation at a time, until
            // it is killed.
            CAppPrefs::Create();
            CSettings settings;
            settings.Load();
            for (int g = settings.GetFontSize() + 1;; ++g)
                SaveGeneration(g);
        }
        // The child writes the file once as it opens the prefs ("curuser"),
        // then once per record. Once it has saved a record, the kill comes at
        // a different moment of its saving in each trial.
        ino_t seen = before;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int replaced = 0; replaced < 2 && std::chrono::steady_clock::now() < deadline;) {
            const ino_t now = FileIdentity(files.PrefsPath());
            if (now != seen) {
                seen = now;
                ++replaced;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1500 * (trial % 5)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        CPrefsFileStore store(std::make_unique<TPrefs>(false));
        const Generations g = LoadGenerations(store);
        EXPECT_GE(g.settings, 0) << "trial " << trial << ": settings mixed from two saves";
        EXPECT_GE(g.profile, 0) << "trial " << trial << ": profile mixed from two saves";
        EXPECT_GE(g.stats, 0) << "trial " << trial << ": statistics mixed from two saves";
        // Records are saved in order, so none is ahead of one saved before it.
        EXPECT_TRUE(g.settings >= g.profile && g.profile >= g.stats)
            << g.settings << " " << g.profile << " " << g.stats;
        EXPECT_GE(g.settings, last) << "trial " << trial << ": an older generation came back";
        advanced += g.settings > last ? 1 : 0;
        last = std::max(last, g.settings);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(files.temp / "user", error))
            if (entry.path().filename() != "prefs.dat")
                std::filesystem::remove(entry.path(), error);  // a temporary file the kill left
    }
    EXPECT_GT(advanced, 0) << "no save ever finished before a kill";
}

TEST(RecordsStorage, TheOlderFormOfTheFileLoadsItsRecords)
{
    FileRecords files;
    const std::string fixture = file_test::ReadBytes(TOLVA_TEST_DATA "/tutor/older_prefs.dat");
    const std::string plain = file_test::ReadBytes(TOLVA_TEST_DATA "/tutor/older_prefs.xml");
    ASSERT_FALSE(fixture.empty());
    {
        // The fixture is the plain text beside it, enciphered with the program's key.
        const size_t start = fixture.find("data=\"") + 6;
        TCipher cipher(CAppPrefs::kEncryptionKey);
        EXPECT_EQ(Str(cipher.DecryptString(fixture.substr(start, fixture.find('"', start) - start).c_str())), plain);
    }
    file_test::WriteBytes(files.PrefsPath(), fixture);

    CAppPrefs* prefs = CAppPrefs::Create();
    EXPECT_EQ(file_test::ReadBytes(files.PrefsPath()).substr(0, 4), "IKEY") << "rewritten in the chunk form at once";
    ASSERT_EQ(prefs->GetNumUsers(), 2);
    EXPECT_EQ(prefs->GetCurrentUserIndex(), 1);
    EXPECT_EQ(Str(prefs->GetCurrentUserName()), "Jos\xe9 Mu\xf1oz");
    EXPECT_EQ(prefs->GetStore().GetInt("DiyCounter", 0, -1), 30004);

    CSettings settings;
    settings.Load();
    EXPECT_EQ(settings.GetFontSize(), 1);
    EXPECT_EQ(settings.GetLessonLayout(), 1);
    EXPECT_EQ(Str(settings.GetAmbientFile()), "music/03calm_01.ogg");
    // The 40-byte bit block (39 letters and the zero) replaces entries 0 to 9
    // only; the rest are the shared defaults.
    EXPECT_EQ(settings.GetBitSetting(0), 0x41414141);
    EXPECT_EQ(settings.GetBitSetting(9), 0x004A4A4A);
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(settings.GetBitSetting(i), CSettings::SharedDefaultBits()[i]) << i;

    CUserProfile profile;
    profile.Load();
    EXPECT_EQ(Str(profile.GetName()), "Jos\xe9 Mu\xf1oz");
    EXPECT_EQ(Str(profile.GetCurrentUser()), "Jos\xe9");
    EXPECT_TRUE(profile.IsSpanish());
    EXPECT_EQ(profile.GetMode(), 1);
    EXPECT_EQ(profile.GetLevel(1), 2);
    EXPECT_EQ(profile.GetGoalSpeed(1), 180);
    EXPECT_EQ(profile.GetKeysKnown(1), 11);
    EXPECT_EQ(Str(profile.GetRegisterDate()), "11/02/09");

    CUserStats stats;
    stats.Load();
    EXPECT_EQ(stats.GetLastLessonStatIndex(1), 1);
    EXPECT_EQ(stats.GetLastLessonStatIndex(0), -1);
    EXPECT_EQ(stats.GetLessonStatErrors(1, 1), 4);
    EXPECT_EQ(stats.GetLessonStatAdjustedWpm(1, 1), 176) << "180 keys a minute at 176/180";
    CLessonStat stat;
    ASSERT_TRUE(stats.GetLessonStat(1, 1, stat));
    EXPECT_EQ(Str(stat.strTitle), "Lecci\xf3n 4");
    EXPECT_EQ(Str(stat.nDate), "02/14/2009");
    EXPECT_EQ(stats.GetDoneLessons(1), 3);
    EXPECT_EQ(stats.GetTotalPracticeTime(1), 125000);
    // Text where blocks belong: "xyz" and its zero fill the errors only; "q"
    // and its zero cover no whole counter.
    EXPECT_EQ(stats.GetTotalWpm(1), 0);
    EXPECT_EQ(stats.GetTotalAccuracyPercent(1), 0);
    CUserStats::AnalysisRecord total;
    total.fill(-1);
    stats.CopyTotalAnalysis(1, total.data());
    EXPECT_EQ(total, CUserStats::AnalysisRecord{});

    prefs->SetCurrentUser(0);
    profile.Load();
    EXPECT_EQ(Str(profile.GetName()), "Ann Lee");
    EXPECT_EQ(profile.GetGoalSpeed(0), 35);
}

TEST(RecordsStorage, DamagedFilesLoadWithoutCrashing)
{
    // A store with records in it, then damaged in several ways.
    std::string good;
    {
        TutorEnvironment env;
        env.AddUsers({"Ann"});
        CSettings().Save(false);
        CUserProfile().Save(false);
        CUserStats stats;
        stats.AddSession(0, 1, 2000, 30, 3, "t", "c", 20);
        stats.Save(true);
        good = env.store->Prefs().WriteChunks();
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badTag = good;
    const size_t userSlot = badTag.rfind("USER");  // the user's slot: the global values read, the user's do not
    ASSERT_NE(userSlot, std::string::npos);
    badTag[userSlot] = 'X';
    std::string hugeLength = good.substr(0, 4) + std::string("\xff\xff\xff\x7f", 4) + good.substr(8);
    const Case cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut inside the first chunk", good.substr(0, 6)},
        {"a chunk of no known kind", badTag},
        {"a length far past the end", hugeLength},
        {"older form with a wrong checksum", "<>\n<data1 data=\"AAAA\"/>\n<data2 data=\"5\"/>\n"},
        {"older form cut", "<>\n<data1 da"},
        {"not a prefs file", std::string(300, '\x01')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        FileRecords files;
        file_test::WriteBytes(files.PrefsPath(), c.bytes);
        CAppPrefs* prefs = CAppPrefs::Create();
        const int users = prefs->GetNumUsers();
        EXPECT_LE(users, 1) << c.what;
        if (users > 0)
            prefs->SetCurrentUser(0);
        CSettings settings;
        settings.Load();
        CUserProfile profile;
        profile.Load();
        CUserStats stats;
        stats.Load();
        EXPECT_GE(stats.GetLastLessonStatIndex(0), -1) << c.what;
        CAppPrefs::Destroy();
        if (!c.bytes.empty() && c.bytes != good) {
            EXPECT_TRUE(file_test::Exists(files.temp / "user/prefs.dat.damaged")) << c.what << ": kept aside";
        }
    }
}

TEST(RecordsStorage, UsersTakingTurnsKeepTheirOwnData)
{
    FileRecords files;
    CAppPrefs* prefs = CAppPrefs::Create();
    prefs->ChangeUserName(0, "Ann");
    prefs->ChangeUserName(1, "Bob");
    prefs->SetCurrentUser(0);

    // One set of records, loaded and saved for each user in turn, as the
    // document keeps them.
    CSettings settings;
    CUserProfile profile;
    CUserStats stats;
    settings.Load();
    profile.Load();
    stats.Load();
    settings.SetFontSize(2);
    settings.SetBuiltInMusic(false);
    profile.SetName("Ann");
    profile.SetKeysKnown(0, 20);
    profile.SetKeyboardStyle(2);
    stats.AddSession(0, 2, 60000, 300, 3, "first", "fj", 25);
    CUserStats::AnalysisRecord analysis;
    analysis.fill(3);
    stats.SetRecentAnalysis(0, analysis.data());
    stats.SetTotalAnalysis(0, analysis.data());
    stats.CountExercise();
    settings.Save(false);
    profile.Save(false);
    stats.Save(true);

    prefs->SetCurrentUser(1);
    settings.Load();
    profile.Load();
    stats.Load();
    EXPECT_EQ(settings.GetFontSize(), 0);
    EXPECT_TRUE(settings.IsBuiltInMusic()) << "the shared default, not Ann's";
    EXPECT_EQ(Str(profile.GetName()), "Bob");
    EXPECT_EQ(profile.GetKeysKnown(0), 0);
    EXPECT_EQ(profile.GetKeyboardStyle(), 0);
    EXPECT_EQ(stats.GetLastLessonStatIndex(0), -1);
    EXPECT_EQ(stats.GetExerciseCount(), 0);
    CUserStats::AnalysisRecord recent{};
    CUserStats::AnalysisRecord total{};
    stats.CopyRecentAnalysis(0, recent.data());
    stats.CopyTotalAnalysis(0, total.data());
    EXPECT_EQ(recent, CUserStats::AnalysisRecord{});
    EXPECT_EQ(total, CUserStats::AnalysisRecord{});
    stats.AddSession(0, 0, 30000, 100, 3, "bob's", "", 25);
    stats.Save(true);

    // Ann's records after Bob's turn, from the file.
    CAppPrefs::Destroy();
    prefs = CAppPrefs::Create();
    prefs->SetCurrentUser(0);
    settings.Load();
    profile.Load();
    stats.Load();
    EXPECT_EQ(settings.GetFontSize(), 2);
    EXPECT_FALSE(settings.IsBuiltInMusic());
    EXPECT_EQ(profile.GetKeysKnown(0), 20);
    EXPECT_EQ(stats.GetLastLessonStatIndex(0), 0);
    EXPECT_EQ(stats.GetTotalWpm(0), 60);
    stats.CopyTotalAnalysis(0, total.data());
    EXPECT_EQ(total, analysis);
}

TEST(RecordsStorage, TheItemOfEachTypingModeComesBackFromTheFile)
{
    // A learner at item 3 of a syllabus position in both typing modes; the
    // document saves after a lesson, and a fresh document reads the file.
    struct Progress {
        int mode;
        int position;
    } const learner[] = {{1, 2}, {0, 5}};
    constexpr int kItem = 3;
    FileRecords files;
    {
        CAppPrefs* prefs = CAppPrefs::Create();
        prefs->ChangeUserName(0, "Ann");
        prefs->SetCurrentUser(0);
        CTolvaDoc doc;
        ASSERT_TRUE(doc.UserLogin());
        for (const Progress& p : learner) {
            doc.SetMode(p.mode);
            doc.GetHistory().SetSyllabusPos(static_cast<short>(p.position));
            for (int i = 0; i < kItem; ++i)
                doc.GetHistory().AdvanceLesson();
            ASSERT_EQ(doc.GetHistory().GetCurrentLessonNumber(p.mode), kItem);
        }
        doc.SaveAll();
    }

    CAppPrefs* prefs = CAppPrefs::Create();
    prefs->SetCurrentUser(0);
    CTolvaDoc doc;
    ASSERT_TRUE(doc.UserLogin());
    for (const Progress& p : learner) {
        SCOPED_TRACE(p.mode);
        doc.SetMode(p.mode);
        EXPECT_EQ(doc.GetHistory().GetSyllabusPos(), p.position);
        EXPECT_EQ(doc.GetHistory().GetCurrentLessonNumber(p.mode), kItem);
    }
}

TEST(RecordsStorage, Latin1TextsComeBackFromTheFile)
{
    FileRecords files;
    const std::string name = "Jos\xe9 \xd1u\xf1"
                             "ez";
    const std::string title = "Lecci\xf3n \xbfQu\xe9? \xab\xbb \xff";
    CAppPrefs* prefs = CAppPrefs::Create();
    prefs->ChangeUserName(0, name.c_str());
    prefs->SetCurrentUser(0);
    EXPECT_TRUE(prefs->IsNameInUse(name.c_str()));
    CUserProfile profile;
    profile.SetName(name.c_str());
    profile.Save(true);
    CUserStats stats;
    stats.AddSession(1, 0, 1000, 10, 3, title.c_str(), "\xe1\xe9\xed", 0);
    stats.Save(true);
    CAppPrefs::Destroy();

    prefs = CAppPrefs::Create();
    EXPECT_EQ(Str(prefs->GetUserName(0)), name);
    prefs->SetCurrentUser(0);
    CUserProfile loadedProfile;
    loadedProfile.Load();
    EXPECT_EQ(Str(loadedProfile.GetName()), name);
    EXPECT_EQ(Str(loadedProfile.GetCurrentUser()), "Jos\xe9");
    CUserStats loadedStats;
    loadedStats.Load();
    CLessonStat stat;
    ASSERT_TRUE(loadedStats.GetLessonStat(1, 1, stat));
    EXPECT_EQ(Str(stat.strTitle), title);
    EXPECT_EQ(Str(stat.strChars), "\xe1\xe9\xed");
}

}  // namespace
