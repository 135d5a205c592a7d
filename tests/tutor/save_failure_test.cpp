// Saving the players' file when the disk refuses: every save point that
// cannot write it leaves the file on disk whole and no temporary file beside
// it, keeps the values in memory for the next save, and tells the learner,
// in their language, what was not saved, where and why, once for a run of
// failures with one cause; a save that works says nothing. The quit
// question's own saving is not told (the question tells it).
#include <fcntl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/log.h"
#include "platform/atomic_write.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_prefs.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"

namespace {

using tutor_test::RecordingHooks;
using tutor_test::Str;
using tutor_test::TutorPlatform;

namespace fs = std::filesystem;

// How the disk refuses: the step of the write that fails, with its error.
struct Refusal {
    const char* what;
    int error;
    bool atOpen;  // the temporary file cannot be made; else the write fails
};

const Refusal kFull{"the disk is full", ENOSPC, false};
const Refusal kDenied{"no permission", EACCES, true};
const Refusal kReadOnly{"a read-only disk", EROFS, true};
const Refusal kBroken{"an input-output error", EIO, false};

// The players' file on disk and what the program makes beside it.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SaveFailures : public testing::Test {
public:
    void SetUp() override
    {
        const std::vector<std::pair<std::string, std::string>> english = {
            {"windowtitle", "Tolva"},
            {"save_failed_title", "Not saved"},
            {"save_failed", "Not saved in %1%: %2%"},
            {"exitconfirm_unsaved", "Quit? Unsaved in %1%: %2%"},
            {"save_cause_full", "Full."},
            {"save_cause_denied", "Denied."},
            {"save_cause_readonly", "Read-only."},
            {"save_cause_missing", "Missing."},
            {"save_cause_other", "Error %1%."},
            {"save_todo_full", "Free some space."},
            {"save_todo_denied", "Ask for leave."},
            {"save_todo_other", "Check the disk."},
        };
        platform.WriteStrings("en", english);
        platform.WriteStrings("sp", {{"windowtitle", "Tolva"},
                                     {"save_failed_title", "Sin guardar"},
                                     {"save_failed", "Sin guardar en %1%: %2%"},
                                     {"save_cause_full", "Lleno."},
                                     {"save_todo_full", "Libere espacio."},
                                     {"dialogerror_ok", "Aceptar"}});
        platform.Build();
        fs::create_directory(Folder());
        SetRootDirectories(Folder(), Folder(), Folder());
        hooks = std::make_shared<RecordingHooks>();
        SetUiHooks(hooks);
        prefs = CAppPrefs::Create();
        prefs->LoadStrings("en", false);
        prefs->ChangeUserName(0, "Ann");
        prefs->SetCurrentUser(0);
        prefs->BeginTellingSaveFailures();
        onDisk = file_test::ReadBytes(PrefsPath());
        ASSERT_FALSE(onDisk.empty());
    }
    void TearDown() override
    {
        Allow();
        doc.reset();
        CAppPrefs::Destroy();
        SetUiHooks(nullptr);
    }

    std::string PrefsPath() const { return temp / "user/prefs.dat"; }

    // The disk refuses every write of the players' file from now on.
    void Refuse(const Refusal& refusal)
    {
        platform::FileOperations ops = platform::SystemFileOperations();
        const int error = refusal.error;
        if (refusal.atOpen) {
            ops.open = [error](const char*, int, unsigned) { return errno = error, -1; };
        } else {
            ops.write = [error](int, const void*, size_t) { return errno = error, -1L; };
        }
        platform::ReplaceFileOperations(ops);
    }
    void Allow() { platform::ReplaceFileOperations(platform::SystemFileOperations()); }

    // The messages queued for the learner since the last call.
    std::vector<std::string> Told()
    {
        std::vector<std::string> told;
        for (const std::string& entry : hooks->log)
            told.push_back(entry);
        hooks->log.clear();
        return told;
    }
    static std::string Message(const std::string& title, const std::string& body, const std::string& button = "")
    {
        return "QueueLuaCommand DisplayDialog{ \"scripts/savefailed.lua\", title = \"#" + title + "\", body = \"#" +
               body + "\"" + (button.empty() ? "" : ", button = \"#" + button + "\"") + " }; ";
    }
    std::string Folder() const { return temp / "user"; }

    // What a later start reads from the file.
    std::unique_ptr<TPrefs> Stored() const { return tutor_test::MemoryPrefs(file_test::ReadBytes(PrefsPath())); }

    file_test::TempFolder temp;
    TutorPlatform platform;
    std::shared_ptr<RecordingHooks> hooks;
    CAppPrefs* prefs = nullptr;
    std::unique_ptr<CTolvaDoc> doc;
    std::string onDisk;  // the file as the last save that worked left it
    int expected = 0;
};

// Each cause is named, with what to do about it, and the folder.
TEST_F(SaveFailures, TheMessageSaysWhereAndWhy)
{
    const struct {
        Refusal refusal;
        const char* what;
    } cases[] = {
        {kFull, "Full. Free some space."},
        {kDenied, "Denied. Ask for leave."},
        {kReadOnly, "Read-only. Ask for leave."},
        {kBroken, "Error EIO. Check the disk."},
        {{"the folder is gone", ENOENT, true}, "Missing. Ask for leave."},
    };
    // The log cannot be written either (its file is a folder here): its own
    // failure between the write and the message must not change the cause.
    fs::create_directories(temp / "log/logfile.txt/in");
    OpenLogFile((temp / "log").c_str());
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.what);
        Refuse(c.refusal);
        prefs->SetCurrentUser(0);
        EXPECT_EQ(Told(), std::vector<std::string>{Message("Not saved", "Not saved in " + Folder() + ": " + c.what)});
        EXPECT_FALSE(prefs->LastSaveWorked());
        EXPECT_EQ(Str(prefs->SaveFailureText("exitconfirm_unsaved")), "Quit? Unsaved in " + Folder() + ": " + c.what);
        Allow();
        prefs->SetCurrentUser(0);
        EXPECT_TRUE(prefs->LastSaveWorked());
        EXPECT_TRUE(Told().empty()) << "a save that works says nothing";
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be written"), std::string::npos);
    OpenLogFile(nullptr);
}

// Every save point that cannot write leaves the file as the last save that
// worked left it, and nothing beside it; the learner is told; the values stay
// in memory, and the next save that works writes them.
TEST_F(SaveFailures, EverySavePointKeepsTheFileWholeAndTells)
{
    const struct {
        const char* point;
        std::function<void(SaveFailures&)> save;
        // What the file holds once a later save works.
        std::function<void(SaveFailures&, const TPrefs&)> check;
    } points[] = {
        {"a new player", [](SaveFailures& t) { t.prefs->ChangeUserName(1, "Bo"); },
         [](SaveFailures&, const TPrefs& p) { EXPECT_EQ(Str(p.GetString("name", "", 1)), "Bo"); }},
        {"a player's new name", [](SaveFailures& t) { t.prefs->ChangeCurrentUserName("Annie"); },
         [](SaveFailures&, const TPrefs& p) { EXPECT_EQ(Str(p.GetString("name", "", 0)), "Annie"); }},
        {"the current player", [](SaveFailures& t) { t.prefs->SetCurrentUser(-1); },
         [](SaveFailures&, const TPrefs& p) { EXPECT_EQ(p.GetInt("curuser", 0, -1), -1); }},
        {"the language", [](SaveFailures& t) { t.prefs->LoadStrings("en", true); },
         [](SaveFailures&, const TPrefs& p) { EXPECT_EQ(p.GetInt("m_bSpanish", -1, 0), 0); }},
        {"the sound switched off or on",
         [](SaveFailures& t) {
             t.expected = 1 - t.prefs->GetStore().GetInt("soundoff", 0, 0);
             t.prefs->ToggleSoundMute();
         },
         [](SaveFailures& t, const TPrefs& p) { EXPECT_EQ(p.GetInt("soundoff", 0, 0), t.expected); }},
        {"the end of a lesson",
         [](SaveFailures& t) {
             t.doc->GetProfile().SetGoalSpeed(0, 37);
             t.doc->SaveAll();
         },
         [](SaveFailures&, const TPrefs& p) { EXPECT_EQ(p.GetInt("m_goalSpeed[0]", 0, 0), 37); }},
        {"a logout",
         [](SaveFailures& t) {
             t.doc->GetProfile().SetGoalSpeed(0, 41);
             t.doc->Logout();
         },
         [](SaveFailures&, const TPrefs& p) { EXPECT_EQ(p.GetInt("m_goalSpeed[0]", 0, 0), 41); }},
    };
    for (const Refusal& refusal : {kFull, kDenied}) {
        for (const auto& p : points) {
            SCOPED_TRACE(std::string(p.point) + ", " + refusal.what);
            prefs->SetCurrentUser(0);
            doc = std::make_unique<CTolvaDoc>();
            doc->UserLogin();
            Told();
            onDisk = file_test::ReadBytes(PrefsPath());
            Refuse(refusal);
            p.save(*this);
            EXPECT_EQ(Told().size(), 1u);
            EXPECT_EQ(file_test::ReadBytes(PrefsPath()), onDisk) << "the file stays as it was";
            EXPECT_EQ(Names(Folder()), std::vector<std::string>{"prefs.dat"});
            Allow();
            prefs->StoreFullScreenState();  // any later save
            EXPECT_TRUE(Told().empty());
            p.check(*this, *Stored());
            doc.reset();  // destroys the prefs too
            prefs = CAppPrefs::Create();
            prefs->LoadStrings("en", false);
            prefs->BeginTellingSaveFailures();
        }
    }
}

// Told once for a run of failures with one cause; again when the cause
// changes, and when a save worked and then fails anew.
TEST_F(SaveFailures, OnceForARunOfFailures)
{
    Refuse(kFull);
    prefs->SetCurrentUser(0);
    EXPECT_EQ(Told().size(), 1u);
    prefs->ToggleSoundMute();
    prefs->SetCurrentUser(0);
    EXPECT_TRUE(Told().empty()) << "the same cause is told once";

    Refuse(kDenied);
    prefs->SetCurrentUser(0);
    EXPECT_EQ(Told().size(), 1u) << "another cause";
    prefs->SetCurrentUser(0);
    EXPECT_TRUE(Told().empty());

    Allow();
    prefs->SetCurrentUser(0);
    EXPECT_TRUE(Told().empty());
    Refuse(kDenied);
    prefs->SetCurrentUser(0);
    EXPECT_EQ(Told().size(), 1u) << "it worked in between";
}

// Before the first screen is up a failure waits (the current user is
// written at start-up); it is told once the program begins telling, unless
// a save worked since.
TEST_F(SaveFailures, AFailureBeforeTheFirstScreenWaitsForIt)
{
    for (const bool worksSince : {false, true}) {
        SCOPED_TRACE(worksSince ? "a save worked since" : "still failing");
        CAppPrefs::Destroy();
        Told();
        Refuse(kFull);
        prefs = CAppPrefs::Create();  // sets the stored current user
        prefs->LoadStrings("en", false);
        EXPECT_TRUE(Told().empty());
        if (worksSince) {
            Allow();
            prefs->SetCurrentUser(0);
        }
        prefs->BeginTellingSaveFailures();
        EXPECT_EQ(Told().size(), worksSince ? 0u : 1u);
        prefs->SetCurrentUser(0);
        EXPECT_TRUE(Told().empty()) << "told once";
        Allow();
    }
}

// The quit question saves quietly: it tells the failure itself, which then
// counts as told.
TEST_F(SaveFailures, TheQuitQuestionsSaveIsNotTold)
{
    doc = std::make_unique<CTolvaDoc>();
    doc->UserLogin();
    EXPECT_TRUE(doc->SaveProgress());
    Refuse(kDenied);
    EXPECT_FALSE(doc->SaveProgress());
    EXPECT_TRUE(Told().empty());
    prefs->SetCurrentUser(0);
    EXPECT_TRUE(Told().empty()) << "the question told it";
    Allow();
    EXPECT_TRUE(doc->SaveProgress());
    doc->Logout();
    EXPECT_TRUE(doc->SaveProgress()) << "nobody logged in: the store as it stands";
    Refuse(kFull);
    EXPECT_FALSE(doc->SaveProgress());
    EXPECT_TRUE(Told().empty());
}

// The learner's language, not the table loaded for the first screen, and
// the OK button in it too.
TEST_F(SaveFailures, ToldInThePlayersLanguage)
{
    prefs->GetStore().SetInt("m_bSpanish", 1, 0, true);
    Refuse(kFull);
    prefs->SetCurrentUser(0);
    EXPECT_EQ(Told(), std::vector<std::string>{Message(
                          "Sin guardar", "Sin guardar en " + Folder() + ": Lleno. Libere espacio.", "Aceptar")});
}

}  // namespace
