// The document: saving writes the prefs file once, at the last key; a user's
// records go out at logout and come back at login, and never reach another
// user; the past lessons (which are added, which are written, what a reset
// does to them); the typing mode's switch, its switch for a while and the
// error analyses it leaves alone; the text metrics; the help pages opened
// through the platform; and the key hint read from the key-hint set.
#include "tutor/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/url_opener.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/content_set.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;
using tutor_test::TutorEnvironment;

// The document on the recording store, with the users Ann (current) and Bob.
class DocumentTest : public testing::Test {
protected:
    // The users are added and the store's write counter is hooked up before the document is made,
    // so everything the document does from its first step on is seen by the fixture.
    DocumentTest()
    {
        env.AddUsers({"Ann", "Bob"});
        // The store raises the fixture's own counter as well as its own, so
        // TheDocumentsEndWritesTheFile can count the write made while the document is destroyed.
        env.store->fileWritesOutside = &fileWrites;
        doc = std::make_unique<CTolvaDoc>();
    }
    // The document goes in the destructor body, before env and fileWrites are destroyed, so its
    // last save still finds the store and the counter.
    ~DocumentTest() override { doc.reset(); }

    // Past lessons titled as given, stored for a user as an earlier run left
    // them; not in the write list.
    void StoreLessons(int user, const std::vector<std::string>& titles)
    {
        // Lesson i is saved at index i, so {"L1", "L2"} puts L1 at m_strTitle[0] and L2 at
        // m_strTitle[1]. The count is stored next, and then the write list is cleared, so later
        // checks see only what the document writes.
        for (size_t i = 0; i < titles.size(); ++i) {
            CLessonRecord lesson;
            lesson.SetTitle(titles[i].c_str());
            lesson.SaveToPrefs(*env.store, user, static_cast<int>(i), false);
        }
        env.store->SetInt("nHistoryLessons", static_cast<int>(titles.size()), user, false);
        env.store->writes.clear();
    }
    static std::vector<std::string> Numbered(int count)
    {
        // Numbered(3) gives {"L1", "L2", "L3"}, and Numbered(0) gives an empty list, which stores
        // a count of 0.
        std::vector<std::string> titles;
        for (int i = 1; i <= count; ++i)
            titles.push_back("L" + std::to_string(i));
        return titles;
    }

    // The document's past lessons, oldest first.
    std::vector<std::string> Titles() const
    {
        // CopyHistoryLessons fills the list with pointers to the document's own records, and only
        // their titles are copied out as strings.
        std::list<CLessonRecord*> lessons;
        doc->CopyHistoryLessons(lessons);
        std::vector<std::string> titles;
        for (const CLessonRecord* lesson : lessons)
            titles.push_back(Str(lesson->GetTitle()));
        return titles;
    }
    std::string StoredTitle(int user, int index) const
    {
        // "(none)" comes back when the store has no title at that index, so a missing entry cannot
        // pass for an empty title.
        return Str(env.store->GetString(("m_strTitle[" + std::to_string(index) + "]").c_str(), "(none)", user));
    }
    // -1 means no count is stored at all, which keeps it apart from a stored count of 0.
    int StoredCount(int user) const { return env.store->GetInt("nHistoryLessons", -1, user); }
    // The indices of the past lessons written since the write list was
    // cleared.
    std::set<int> WrittenLessons() const
    {
        // "m_strTitle[" is 11 characters long, so substr(11) starts at the digits and stoi stops
        // at the "]". For example, "m_strTitle[7]" gives 7.
        std::set<int> indices;
        for (const std::string& key : env.store->Keys())
            if (key.rfind("m_strTitle[", 0) == 0)
                indices.insert(std::stoi(key.substr(11)));
        return indices;
    }

    // The lesson just typed, made the current one and offered to the list.
    void Finish(const char* title, int type = 3, bool replay = false, bool notKept = false)
    {
        // The current lesson is reused for each call, so copying a default record over it first
        // clears the title, type and flags left by the previous Finish. Only the given values then
        // apply. Type 3 is the type the cases use for a lesson that is kept.
        CLessonRecord& lesson = doc->GetHistory().GetCurrentLesson();
        lesson.CopyFrom(CLessonRecord());
        lesson.SetTitle(title);
        lesson.SetLessonType(type);
        lesson.SetHistoryReplay(replay);
        lesson.SetNotKeptInHistory(notKept);
        doc->AddToHistory();
    }

    // Holds the recording store and the prefs the document works on, with Ann as user 0 and Bob as
    // user 1.
    TutorEnvironment env;
    int fileWrites = 0;  // counted after the store is gone too
    std::unique_ptr<CTolvaDoc> doc;
};

// ---------------------------------------------------------------------------
// Saving

TEST_F(DocumentTest, EverySaveWritesTheFileOnceAtItsLastKey)
{
    // flushes is both the number of writes flagged as a flush and the number of file writes
    // expected from that save.
    struct Case {
        const char* what;
        bool loggedIn;
        std::function<void(CTolvaDoc&)> save;
        int flushes;
    };
    // The last two cases log out a document that is not logged in, and they expect no write at
    // all, not even a flush.
    const Case cases[] = {
        {"SaveAll, logged out", false, [](CTolvaDoc& d) { d.SaveAll(); }, 1},
        {"SaveAll, logged in", true, [](CTolvaDoc& d) { d.SaveAll(); }, 1},
        {"Logout", true, [](CTolvaDoc& d) { EXPECT_TRUE(d.Logout()); }, 1},
        {"LogoutIfLoggedIn", true, [](CTolvaDoc& d) { d.LogoutIfLoggedIn(); }, 1},
        {"Logout without a login", false, [](CTolvaDoc& d) { EXPECT_TRUE(d.Logout()); }, 0},
        {"LogoutIfLoggedIn without a login", false, [](CTolvaDoc& d) { d.LogoutIfLoggedIn(); }, 0},
    };
    for (const Case& c : cases) {
        // Each round first returns to the logged-out state. A login and one finished lesson then
        // leave one past lesson to store.
        doc->Logout();
        if (c.loggedIn) {
            doc->UserLogin();
            Finish("A lesson");
        }
        // The write log and the file counter are reset here, so only the writes of the save under
        // test are counted.
        env.store->writes.clear();
        env.store->fileWrites = 0;
        c.save(*doc);
        int flushes = 0;
        // Every write of every kind of save must go to user 0, Ann. None may reach Bob's records.
        for (const tutor_test::StoreWrite& write : env.store->writes) {
            flushes += write.flush ? 1 : 0;
            EXPECT_EQ(write.user, 0) << c.what << ": " << write;
        }
        EXPECT_EQ(flushes, c.flushes) << c.what;
        EXPECT_EQ(env.store->fileWrites, c.flushes) << c.what;
        if (c.flushes > 0) {
            ASSERT_FALSE(env.store->writes.empty()) << c.what;
            // The flush must be the last write, so no key is left unwritten in the file.
            EXPECT_TRUE(env.store->writes.back().flush) << c.what << ": the flush is the last write";
            // After a login and one lesson the stored count is 1. Without a login the save still
            // leaves a stored count of 0, not the missing value -1.
            EXPECT_EQ(StoredCount(0), c.loggedIn ? 1 : 0) << c.what;
        } else {
            EXPECT_TRUE(env.store->writes.empty()) << c.what;
        }
    }
}

// Destroying the document writes the file once. It also leaves neither the application prefs nor
// the tutor document pointer behind.
TEST_F(DocumentTest, TheDocumentsEndWritesTheFile)
{
    doc->UserLogin();
    doc->Logout();
    // The counter is zeroed after the logout's own write, so only the write made at destruction is
    // counted.
    fileWrites = 0;
    doc.reset();
    EXPECT_EQ(CAppPrefs::GetExisting(), nullptr) << "the application prefs end with the document";
    EXPECT_EQ(fileWrites, 1);
    EXPECT_EQ(GetTutorDocument(), nullptr);
}

// ---------------------------------------------------------------------------
// Users

TEST_F(DocumentTest, AUsersRecordsGoOutAtLogoutAndComeBackAtLogin)
{
    // The login takes the current user, user 0, Ann.
    ASSERT_TRUE(doc->UserLogin());
    EXPECT_TRUE(doc->IsLoggedIn());
    EXPECT_EQ(Str(doc->GetProfile().GetName()), "Ann");
    doc->GetSettings().SetFontSize(2);
    // The third argument, 60000, is the practice time that GetTotalPracticeTime(0) later reads
    // back for mode 0.
    doc->GetStats().AddSession(0, 4, 60000, 250, 3, "Home row", "c", 30);
    doc->GetProfile().SetKeyboardStyle(2);
    Finish("First");
    Finish("Second");
    // The outcome is set before the logout and again before the next login. The login is then seen
    // to put it back to 0 and to clear the result flag.
    doc->SetLessonOutcome(4);

    // The logout stores the records and empties the past lessons held in memory.
    ASSERT_TRUE(doc->Logout());
    EXPECT_FALSE(doc->IsLoggedIn());
    EXPECT_EQ(doc->GetHistoryLessonCount(), 0) << "the list is emptied";
    EXPECT_EQ(env.store->GetInt("m_userType", -1, 0), 3) << "a user who logged in";

    // Whatever is in memory now, the login reads the store.
    doc->ResetUser();
    // ResetUser clears Ann's records in memory, so every value checked below can only have come
    // from the store.
    doc->SetLessonOutcome(4);
    ASSERT_TRUE(doc->UserLogin());
    EXPECT_TRUE(doc->IsLoggedIn());
    EXPECT_EQ(doc->GetSettings().GetFontSize(), 2);
    EXPECT_EQ(doc->GetProfile().GetKeyboardStyle(), 2);
    EXPECT_EQ(doc->GetStats().GetTotalPracticeTime(0), 60000);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(doc->GetLessonOutcome(), 0);
    EXPECT_FALSE(doc->GetResultFlag());
}

// Bob has no stored records, so a fresh CSettings loaded for user 1 gives the font size he will
// get. Ann is given that size plus 1, so the two cannot match by chance.
TEST_F(DocumentTest, ASecondUserSeesNothingOfTheFirst)
{
    // What a user without stored records loads.
    CSettings fresh;
    fresh.Load(*env.store, 1);
    doc->UserLogin();
    doc->GetSettings().SetFontSize(fresh.GetFontSize() + 1);
    doc->GetStats().AddSession(0, 4, 60000, 250, 3, "Home row", "c", 30);
    Finish("Ann's lesson");
    doc->Logout();

    // Changing the current user in the prefs is what makes the next login load Bob.
    env.prefs->SetCurrentUser(1);
    doc->UserLogin();
    EXPECT_EQ(Str(doc->GetProfile().GetName()), "Bob");
    EXPECT_EQ(doc->GetSettings().GetFontSize(), fresh.GetFontSize());
    EXPECT_EQ(doc->GetStats().GetTotalPracticeTime(0), 0);
    EXPECT_TRUE(Titles().empty());
    Finish("Bob's lesson");
    doc->Logout();

    env.prefs->SetCurrentUser(0);
    doc->UserLogin();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Ann's lesson"}));
    EXPECT_EQ(doc->GetSettings().GetFontSize(), fresh.GetFontSize() + 1);
    EXPECT_EQ(doc->GetStats().GetTotalPracticeTime(0), 60000);
    // Ann's login and checks leave Bob's stored lesson and his count of 1 in his own slot.
    EXPECT_EQ(StoredTitle(1, 0), "Bob's lesson");
    EXPECT_EQ(StoredCount(1), 1);
}

// ---------------------------------------------------------------------------
// Past lessons

TEST_F(DocumentTest, WhichLessonsJoinThePastLessons)
{
    // stored is the number of past lessons, L1 to Ln, put in the store before the login. added
    // says whether the finished lesson joins the list.
    struct Case {
        const char* what;
        int stored;  // past lessons L1 to Ln before the login
        const char* title;
        int type;
        bool replay;
        bool notKept;
        bool added;
    };
    // With L1 to L7 stored, L7 is the newest, L2 the sixth newest and L1 the seventh. A title
    // among the six newest is not added again, but L1 is. Titles compare by exact case, so "l7" is
    // added. With three stored, every title is checked. Type 11, replays and not-kept lessons are
    // not added, but type 0 is.
    const Case cases[] = {
        {"the sixth newest title", 7, "L2", 3, false, false, false},
        {"the seventh newest title", 7, "L1", 3, false, false, true},
        {"the newest title", 7, "L7", 3, false, false, false},
        {"a title that differs in case", 7, "l7", 3, false, false, true},
        {"fewer than six, the oldest title", 3, "L1", 3, false, false, false},
        {"a new title", 0, "New", 3, false, false, true},
        {"a new title of type 0", 2, "New", 0, false, false, true},
        {"type 11", 2, "New", 11, false, false, false},
        {"a replay of a past lesson", 2, "New", 3, true, false, false},
        {"a lesson not to be kept", 2, "New", 3, false, true, false},
    };
    for (const Case& c : cases) {
        // The lessons are stored while logged out, so the login that follows loads exactly
        // c.stored of them.
        doc->Logout();
        StoreLessons(0, Numbered(c.stored));
        doc->UserLogin();
        ASSERT_EQ(doc->GetHistoryLessonCount(), c.stored) << c.what;
        Finish(c.title, c.type, c.replay, c.notKept);
        // count is what the list must hold after the lesson, for example 7 + 1 = 8 when L1 is
        // added to seven.
        const int count = c.stored + (c.added ? 1 : 0);
        EXPECT_EQ(doc->GetHistoryLessonCount(), count) << c.what;
        if (c.added) {
            EXPECT_EQ(Titles().back(), c.title) << c.what;
        }

        // Only the new lesson is written; the stored ones are not written
        // again.
        env.store->writes.clear();
        doc->SaveAll();
        EXPECT_EQ(StoredCount(0), count) << c.what;
        EXPECT_EQ(WrittenLessons(), c.added ? std::set<int>{c.stored} : std::set<int>{}) << c.what;
    }
}

TEST_F(DocumentTest, PastLessonsAreLentOutAsReplays)
{
    // With two stored lessons only indices 0 and 1 are valid. The record passed in must keep its
    // title whenever the call fails.
    StoreLessons(0, {"One", "Two"});
    doc->UserLogin();
    CLessonRecord record;
    record.SetTitle("untouched");
    for (int index : {-1, 2, 1000})
        EXPECT_FALSE(doc->GetHistoryLesson(index, record)) << index;
    EXPECT_EQ(Str(record.GetTitle()), "untouched");

    // The copy is flagged as a replay, and AddToHistory does not add replays, so the list stays
    // One, Two.
    ASSERT_TRUE(doc->GetHistoryLesson(1, record));
    EXPECT_EQ(Str(record.GetTitle()), "Two");
    EXPECT_TRUE(record.IsHistoryReplay());
    // Typed again, the replay does not join the list.
    doc->GetHistory().GetCurrentLesson().CopyFrom(record);
    doc->AddToHistory();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"One", "Two"}));

    // The list starts with a pointer that is not the document's. It ends with two entries, so
    // CopyHistoryLessons empties it before filling it. The front entry is the document's own
    // "One", which is not flagged, so only the lent copy was marked as a replay.
    std::list<CLessonRecord*> lessons = {&record};
    doc->CopyHistoryLessons(lessons);
    ASSERT_EQ(lessons.size(), 2u) << "the caller's list is emptied first";
    EXPECT_FALSE(lessons.front()->IsHistoryReplay()) << "the document's own records stay as they are";
}

// A user with five stored past lessons gets a fresh start; the steps that
// follow decide what the next login finds.
TEST_F(DocumentTest, PastLessonsAfterAReset)
{
    // steps run in order after the reset. atLogin is the list found by the final login, and
    // storedCount is the count left in the store.
    struct Case {
        const char* what;
        std::vector<std::string> steps;  // "add <title>", "save", "logout", "login"
        std::vector<std::string> atLogin;
        int storedCount;
    };
    // After a reset, only lessons added since are stored, each at the next index from 0. In
    // "reset, add, save, add, logout", the save writes N1 at index 0, and the logout writes N2 at
    // index 1 with a count of 2.
    const Case cases[] = {
        {"reset, save", {"save", "logout", "login"}, {}, 0},
        {"reset, add, save", {"add New", "save", "logout", "login"}, {"New"}, 1},
        {"reset, save, add, save", {"save", "add New", "save", "logout", "login"}, {"New"}, 1},
        {"reset, add, add, logout", {"add N1", "add N2", "logout", "login"}, {"N1", "N2"}, 2},
        {"reset, add, save, add, logout", {"add N1", "save", "add N2", "logout", "login"}, {"N1", "N2"}, 2},
        {"reset, logout", {"logout", "login"}, {}, 0},
    };
    // Each round stores L1 to L5 again and logs in, so every case starts from the same five past
    // lessons.
    for (const Case& c : cases) {
        doc->Logout();
        StoreLessons(0, Numbered(5));
        doc->UserLogin();
        doc->ResetUser();
        EXPECT_TRUE(Titles().empty()) << c.what;
        for (const std::string& step : c.steps) {
            // A step that is not an add, a save or a logout is taken as a login.
            if (step.rfind("add ", 0) == 0)
                Finish(step.substr(4).c_str());
            else if (step == "save")
                doc->SaveAll();
            else if (step == "logout")
                doc->Logout();
            else
                doc->UserLogin();
        }
        EXPECT_EQ(Titles(), c.atLogin) << c.what;
        EXPECT_EQ(StoredCount(0), c.storedCount) << c.what;
        // The old entries past the count stay in the store.
        EXPECT_EQ(StoredTitle(0, 4), "L5") << c.what;
    }

    // A save right after the reset writes the count and no lesson.
    doc->Logout();
    // The write list is cleared after the reset, so WrittenLessons shows the save writes no lesson
    // index, only the count of 0.
    StoreLessons(0, Numbered(5));
    doc->UserLogin();
    doc->ResetUser();
    env.store->writes.clear();
    doc->SaveAll();
    EXPECT_EQ(StoredCount(0), 0);
    EXPECT_TRUE(WrittenLessons().empty());
}

TEST_F(DocumentTest, AStoredCountBeyondWhatTheSlotHoldsIsCut)
{
    StoreLessons(0, {"One"});
    // The count is set straight in the store's prefs, far beyond the one lesson stored. The load
    // must cut it to no more than the slot's value count and log that it did.
    env.store->Prefs().SetInt("nHistoryLessons", 2000000000, 0, false);
    file_test::LogLines log;
    doc->UserLogin();
    EXPECT_LE(doc->GetHistoryLessonCount(), env.store->GetValueCount(0));
    EXPECT_EQ(Titles().front(), "One");
    // The LogLines object is created before the login, so it captures the line the load writes.
    EXPECT_TRUE(log.Has("CTolvaDoc::LoadHistoryLessons"));

    doc->Logout();
    // A negative stored count loads as an empty list.
    env.store->Prefs().SetInt("nHistoryLessons", -3, 0, false);
    doc->UserLogin();
    EXPECT_EQ(doc->GetHistoryLessonCount(), 0);
}

// ---------------------------------------------------------------------------
// Typing mode

TEST_F(DocumentTest, SwitchingTheModeLeavesBothErrorAnalysesAlone)
{
    doc->UserLogin();
    CUserStats& stats = doc->GetStats();
    std::vector<int32_t> records[2];
    std::vector<int32_t> blocks[2];
    // Each mode gets its own pattern: record entry i is i*7+mode+1 and block entry i is
    // i*3+mode+2. Entry 0 is then 1 against 2 and 2 against 3, so a swap between modes or a reset
    // to 0 would show.
    for (int mode = 0; mode < 2; ++mode) {
        records[mode].resize(CUserStats::kAnalysisRecordCount);
        blocks[mode].resize(CUserStats::kAnalysisBlockCount);
        for (size_t i = 0; i < records[mode].size(); ++i)
            records[mode][i] = static_cast<int32_t>(i * 7 + mode + 1);
        for (size_t i = 0; i < blocks[mode].size(); ++i)
            blocks[mode][i] = static_cast<int32_t>(i * 3 + mode + 2);
        stats.SetRecentAnalysis(mode, records[mode].data());
        stats.SetTotalAnalysis(mode, records[mode].data());
        stats.SetLastAnalysis(mode, blocks[mode].data());
    }
    // The result flag is set and the requirement refresh cleared first, so the switch is seen to
    // clear the one and set the other pending.
    doc->SetResultFlag(true);
    doc->GetProfile().SetRequirementRefresh(false);

    // One switch updates the document, the settings and the profile alike. The hand table follows
    // the mode: the ten-key table for 1 and the style-1 table for 0.
    EXPECT_TRUE(doc->SetMode(1));
    EXPECT_EQ(doc->GetMode(), 1);
    EXPECT_EQ(doc->GetSettings().GetMode(), 1);
    EXPECT_EQ(doc->GetProfile().GetMode(), 1);
    EXPECT_TRUE(doc->GetProfile().IsRequirementRefreshPending());
    EXPECT_FALSE(doc->GetResultFlag());
    EXPECT_EQ(&doc->GetHandTable(), &GetTenKeyTable());
    EXPECT_TRUE(doc->SetMode(0));
    EXPECT_EQ(&doc->GetHandTable(), &GetStyle1KeyTable());

    // After switching to 1 and back to 0, each mode's recent, total and last analyses still equal
    // what was set above.
    for (int mode = 0; mode < 2; ++mode) {
        std::vector<int32_t> record(CUserStats::kAnalysisRecordCount);
        std::vector<int32_t> block(CUserStats::kAnalysisBlockCount);
        stats.CopyRecentAnalysis(mode, record.data());
        EXPECT_EQ(record, records[mode]) << mode;
        stats.CopyTotalAnalysis(mode, record.data());
        EXPECT_EQ(record, records[mode]) << mode;
        stats.CopyLastAnalysis(mode, block.data());
        EXPECT_EQ(block, blocks[mode]) << mode;
    }
}

// The switch for a while, through the seam the lesson preparation uses.
TEST_F(DocumentTest, AModeKeptForAWhileComesBack)
{
    doc->UserLogin();
    // seam is the same document seen through CTutorDocument, so the keep and restore calls go
    // through the interface the lesson preparation uses.
    CTutorDocument& seam = *doc;
    struct Case {
        const char* what;
        int start;
        std::vector<std::string> steps;  // "keep N", "set N", "restore"
        int mode;
        int kept;
    };
    // kept is -1 when nothing is kept. A keep holds the mode in use and a restore returns to it. A
    // second keep does not replace the first, so the restore still gives 0. The last case ends in
    // mode 1, so the 0 kept by its first keep is not brought back after the plain switches.
    const Case cases[] = {
        {"keep, restore", 0, {"keep 1", "restore"}, 0, -1},
        {"keep", 0, {"keep 1"}, 1, 0},
        {"restore with nothing kept", 1, {"restore"}, 1, -1},
        {"keep twice, restore", 0, {"keep 1", "keep 1", "restore"}, 0, -1},
        {"keep, restore twice", 0, {"keep 1", "restore", "restore"}, 0, -1},
        {"keep the mode in use", 1, {"keep 1", "restore"}, 1, -1},
        {"keep, then a plain switch", 0, {"keep 1", "set 0", "restore"}, 0, -1},
        {"a plain switch, then keep", 0, {"keep 1", "set 0", "set 1", "keep 1", "restore"}, 1, -1},
    };
    for (const Case& c : cases) {
        // Every round starts with a plain switch to its start mode.
        doc->SetMode(c.start);
        for (const std::string& step : c.steps) {
            if (step.rfind("keep ", 0) == 0)
                seam.SetModeKeepingPrevious(std::stoi(step.substr(5)));
            else if (step.rfind("set ", 0) == 0)
                doc->SetMode(std::stoi(step.substr(4)));
            else
                seam.RestorePreviousMode();
        }
        EXPECT_EQ(doc->GetMode(), c.mode) << c.what;
        EXPECT_EQ(doc->GetProfile().GetMode(), c.mode) << c.what;
        EXPECT_EQ(doc->GetKeptMode(), c.kept) << c.what;
    }
}

TEST_F(DocumentTest, ATenKeyGameOfTheGamesHallSwitchesAndIsUndone)
{
    doc->UserLogin();
    CLessonRecord record;
    // Setting up this game switches the document to mode 1, gives the record mode 1 as well, and
    // keeps 0 to return to.
    record.SetupGameHallLesson(8, *doc, 1);
    EXPECT_EQ(doc->GetMode(), 1);
    EXPECT_EQ(record.GetMode(), 1);
    EXPECT_EQ(doc->GetKeptMode(), 0);
    doc->RestorePreviousMode();
    EXPECT_EQ(doc->GetMode(), 0);

    // A save while the game is open (its lesson's end) stores the user's
    // own mode and keeps the game's; so does quitting.
    record.SetupGameHallLesson(8, *doc, 1);
    // The save stores the kept mode 0 as the user's m_Mode. The document stays in the game's mode
    // 1 with 0 still kept.
    doc->SaveAll();
    EXPECT_EQ(env.store->GetInt("m_Mode", -1, 0), 0);
    EXPECT_EQ(doc->GetMode(), 1);
    EXPECT_EQ(doc->GetProfile().GetMode(), 1);
    EXPECT_EQ(doc->GetKeptMode(), 0);
    // The logout stores 0 as well and returns the document to 0. The next login finds 0 with
    // nothing kept.
    doc->Logout();
    EXPECT_EQ(env.store->GetInt("m_Mode", -1, 0), 0);
    EXPECT_EQ(doc->GetMode(), 0);
    doc->UserLogin();
    EXPECT_EQ(doc->GetMode(), 0);
    EXPECT_EQ(doc->GetKeptMode(), -1);

    // A new login or a reset forgets what was kept.
    doc->SetModeKeepingPrevious(1);
    // The reset drops the 0 that the keep just recorded.
    doc->ResetUser();
    EXPECT_EQ(doc->GetKeptMode(), -1);
}

// ---------------------------------------------------------------------------
// Text metrics

TEST_F(DocumentTest, TextMetricsByFontSize)
{
    struct Case {
        int fontSize;
        std::vector<int> metrics;  // lines, length, width, height, spacing, size
    };
    // Only font sizes 0 to 2 have metrics. Sizes 3, -1 and 1000 give all zeros, the reported font
    // size included.
    const Case cases[] = {
        {0, {12, 517, 745, 40, 30, 0}}, {1, {12, 517, 745, 24, 30, 1}}, {2, {10, 517, 745, 36, 35, 2}},
        {3, {0, 0, 0, 0, 0, 0}},        {-1, {0, 0, 0, 0, 0, 0}},       {1000, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        doc->GetSettings().SetFontSize(c.fontSize);
        // The metrics are read in the same order as the Case comment lists them.
        const std::vector<int> metrics = {doc->GetMaxLines(),   doc->GetTextLength(),  doc->GetTextWidth(),
                                          doc->GetTextHeight(), doc->GetTextSpacing(), doc->GetFontSize()};
        EXPECT_EQ(metrics, c.metrics) << c.fontSize;
    }
}

// ---------------------------------------------------------------------------
// On a platform: the string table, the help pages and the key hint

class DocumentOnPlatform : public testing::Test {
protected:
    DocumentOnPlatform()
    {
        // The platform is built and the asset folder set before the environment and the document
        // exist, so the document is made with that folder in place.
        platform.Build();
        // The pages are found in the program's data folder.
        platform.env.SaveAndSet("TOLVA_ASSET_DIR", assets);
        env = std::make_unique<TutorEnvironment>();
        env->AddUsers({"Ann"});
        doc = std::make_unique<CTolvaDoc>();
    }
    ~DocumentOnPlatform() override
    {
        // The document is destroyed before the environment it was made on, the reverse of the
        // order of construction.
        doc.reset();
        env.reset();
    }

    // Replaces the platform's string table with these rows, which the document reads its texts
    // from.
    void Strings(const std::vector<std::pair<std::string, std::string>>& rows) { platform.SetStrings(rows); }

    tutor_test::TutorPlatform platform;
    // assets is declared after platform, so it is initialised from platform.env.temp only once
    // platform is constructed. Declaring it first would read an unbuilt object.
    std::string assets = platform.env.temp / "prog/assets";
    std::unique_ptr<TutorEnvironment> env;
    std::unique_ptr<CTolvaDoc> doc;
};

TEST_F(DocumentOnPlatform, HelpPagesOpenThroughThePlatform)
{
    file_test::WriteBytes(assets + "/guide/en/index.html", "<p>guide</p>");
    file_test::WriteBytes(assets + "/guide/a b/espa\xC3\xB1ol.html", "<p>page</p>");
    const std::string guide = "file://" + assets + "/guide/en/index.html";
    struct Case {
        const char* what;
        std::string homepage;  // the texts of "user_homepage" and "user_userguide"
        std::string userguide;
        std::string target;
        std::string opened;  // empty: nothing is opened
    };
    const Case cases[] = {
        {"the home page", "guide/en/index.html", "-", "homepage", guide},
        {"the user guide", "-", "guide/en/index.html", "userguide", guide},
        {"a name with a backslash", "-", "guide\\en\\index.html", "userguide", guide},
        {"a name to be encoded", "-", "guide/a b/espa&#241;ol.html", "userguide",
         "file://" + assets + "/guide/a%20b/espa%C3%B1ol.html"},
        {"an absolute path", assets + "/guide/en/index.html", "-", "homepage", guide},
        {"a folder", assets, "-", "homepage", ""},
        {"a web home page", "https://example.org/tolva", "-", "homepage", "https://example.org/tolva"},
        {"a page that is not there", "guide/sp/index.html", "-", "homepage", ""},
        {"no text for the guide", "-", "", "userguide", ""},
        {"a target in other letter case", "guide/en/index.html", "-", "HomePage", ""},
        {"a web address", "-", "-", "https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"a local page named outright", "-", "-", guide, guide},
        {"something else", "-", "-", "/bin/sh", ""},
    };
    for (const Case& c : cases) {
        Strings({{"user_homepage", c.homepage}, {"user_userguide", c.userguide}});
        // The opened URLs are cleared each round, so a case that opens nothing is checked against
        // an empty list.
        platform.openedUrls.clear();
        doc->OpenBrowser(c.target.c_str());
        EXPECT_EQ(platform.openedUrls, c.opened.empty() ? std::vector<std::string>{} : std::vector{c.opened}) << c.what;
    }
}

// The key-hint set of this fixture names each of its items: "i<n>".
class KeyHint : public DocumentOnPlatform {
protected:
    KeyHint()
    {
        std::string english;
        std::string spanish;
        // Each of the 18 items is ended by the byte \a. English items read i0 to i17 and Spanish
        // ones s0 to s17, so a hint shows which set it came from and which items it joined.
        for (int i = 0; i < 18; ++i) {
            english += "i" + std::to_string(i) + "\a";
            spanish += "s" + std::to_string(i) + "\a";
        }
        // The second argument of FileName picks the Spanish file when it is true.
        files.Put(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false), english);
        files.Put(CContentSet::FileName(CTolvaDoc::kKeyHintSet, true), spanish);
        Strings({{"keys_tab", "Tab"},
                 {"keys_tab_howto", "Tab with the left little finger."},
                 {"keys_backspace", "Backspace"},
                 {"keys_backspace_howto", "Backspace with the right little finger."}});
    }

    std::string Hint() const
    {
        // Joins the key name and the how-to with "|", and adds "|not taught" when the key is
        // flagged.
        return Str(doc->GetKeyName()) + "|" + Str(doc->GetKeyHowTo()) + (doc->IsKeyNotTaught() ? "|not taught" : "");
    }

    tutor_test::MemoryFiles files;
};

TEST_F(KeyHint, FromTheKeyTableAndTheKeyHintSet)
{
    struct Case {
        const char* what;
        int mode;
        int style;  // the profile's keyboard style
        bool spanish;
        unsigned char c;
        const char* hint;
    };
    // A hint lists item numbers of the set. "j" and "f" differ in a single item, 15 against 14,
    // and keyboard style 2 changes only "6" and "^". On the ten-key pad a space gives Enter's
    // hint. Tab and Backspace take their texts from the string table. Four marks get the name " |
    // " and the not-taught flag. Byte 1, a "j" on the ten-key pad and Delete give an empty hint.
    const Case cases[] = {
        {"j: right index finger", 0, 1, false, 'j', " j |i13i4i15i5i8"},
        {"f: left index finger", 0, 1, false, 'f', " f |i13i4i14i5i8"},
        {"a: left little finger", 0, 1, false, 'a', " a |i10i4i14i5i8"},
        {"A: shifted with the right hand", 0, 1, false, 'A', " A |i10i4i14i5i6i15i7i8"},
        {"^, style 1", 0, 1, false, '^', " ^ |i13i4i15i5i6i14i7i8"},
        {"^, style 2", 0, 2, false, '^', " ^ |i13i4i14i5i6i15i7i8"},
        {"6, style 1", 0, 1, false, '6', " 6 |i13i4i15i5i8"},
        {"6, style 2", 0, 2, false, '6', " 6 |i13i4i14i5i8"},
        {"7, style 2 (only 6 and ^ change)", 0, 2, false, '7', " 7 |i13i4i15i5i8"},
        {"space: the thumb", 0, 1, false, ' ', "i16|i9i4i15i5i8"},
        {"Enter", 0, 1, false, 13, "i17|i10i4i15i5i8"},
        {"Enter on the ten-key pad", 1, 1, false, 13, "i17|i10i4i15i5i8"},
        {"space on the ten-key pad is Enter", 1, 1, false, ' ', "i17|i10i4i15i5i8"},
        {"4 on the ten-key pad", 1, 1, false, '4', " 4 |i13i4i15i5i8"},
        {"Tab", 0, 1, false, 9, "Tab|Tab with the left little finger."},
        {"Backspace", 0, 1, false, 8, "Backspace|Backspace with the right little finger."},
        {"backslash", 0, 1, false, '\\', " | |not taught"},
        {"back quote", 0, 1, false, '`', " | |not taught"},
        {"vertical bar", 0, 1, false, '|', " | |not taught"},
        {"tilde", 0, 1, false, '~', " | |not taught"},
        {"a key without a place", 0, 1, false, 1, "|"},
        {"a letter not on the ten-key pad", 1, 1, false, 'j', "|"},
        {"Delete, which does not print", 0, 1, false, 127, "|"},
        {"Spanish", 0, 1, true, 'j', " j |s13s4s15s5s8"},
    };
    for (const Case& c : cases) {
        // The mode is set through the settings, and the keyboard style and language through the
        // profile.
        doc->GetSettings().SetMode(c.mode);
        doc->GetProfile().SetKeyboardStyle(c.style);
        doc->GetProfile().SetSpanish(c.spanish);
        doc->ShowKeyHint('q', GetStyle1KeyTable());  // a hint before, which must not show through
        // The document's hand table follows the mode just set, so ten-key cases are looked up in
        // the ten-key table.
        doc->ShowKeyHint(c.c, doc->GetHandTable());
        EXPECT_EQ(Hint(), c.hint) << c.what;
    }
}

TEST_F(KeyHint, ZeroAndBytesFrom128LeaveTheHintAsItWas)
{
    // The hint for "j" is taken as the reference that none of the bytes below may change.
    doc->ShowKeyHint('j', doc->GetHandTable());
    const std::string before = Hint();
    for (int c : {0, 128, 129, 131, 0xE9, 0xF1, 0xFF}) {
        doc->ShowKeyHint(static_cast<unsigned char>(c), doc->GetHandTable());
        EXPECT_EQ(Hint(), before) << c;
    }
    // The not-taught flag left by the backslash must also survive a later byte of 0xE9.
    doc->ShowKeyHint('\\', doc->GetHandTable());
    doc->ShowKeyHint(0xE9, doc->GetHandTable());
    EXPECT_EQ(Hint(), " | |not taught") << "the flag stays too";
}

TEST_F(KeyHint, TheSetIsReadOnceAndAMissingSetGivesNoHowTo)
{
    // This first hint reads the set. The file is then removed, and "k" is still hinted from the
    // bytes read before.
    doc->ShowKeyHint('j', doc->GetHandTable());
    files.Remove(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false));
    doc->ShowKeyHint('k', doc->GetHandTable());
    EXPECT_EQ(Hint(), " k |i12i4i15i5i8") << "from the bytes read before";

    // Clearing the content set's cache forces a new read. That read fails, leaving an empty hint
    // and a logged line.
    doc->GetContentSet().ClearCache();
    file_test::LogLines log;
    doc->ShowKeyHint('d', doc->GetHandTable());
    EXPECT_EQ(Hint(), "|");
    EXPECT_TRUE(log.Has("CTolvaDoc::ShowKeyHint: content set 9005 cannot be read"));
}

}  // namespace
