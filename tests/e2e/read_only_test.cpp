// A data folder the program cannot write, met as a learner meets it: the
// folder made read-only between two runs (0555, its files 0444; where the
// tests run as root the program runs as an ordinary user, whom the
// permissions stop). The next start tells it over the first screen, in the
// player's language, with the folder; the placement test is typed to its
// end; the quit question says the progress is not saved; "Save and quit"
// asks again while the folder stays read-only; once it can be written again,
// "Save and quit" saves and ends, and the file then holds the placement. The
// file saved before stays whole all along and no temporary file is left;
// the log, which cannot be written either, goes to standard error. Skipped
// where Xvfb or the program is missing.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The message and the quit question of a save that failed: a panel of 640
// by 360 in the middle of the screen; the question has three buttons.
constexpr Rect kSaveFailedPanel{192, 204, 640, 360};
constexpr Point kClassroomQuit{930, 60};
bool ShowsSaveFailedPanel(const Image& screen)
{
    return Near(screen.At(192, 400), kHubBand, 8) && Near(screen.At(831, 400), kHubBand, 8) &&
           Near(screen.At(202, 300), kHubCream, 8) && Near(screen.At(821, 300), kHubCream, 8);
}
bool ShowsSaveFailedMessage(const Image& screen)
{
    return ShowsSaveFailedPanel(screen) && Near(screen.At(300, 510), kHubCream, 8);
}
bool ShowsQuitUnsaved(const Image& screen)
{
    return ShowsSaveFailedPanel(screen) && !Near(screen.At(300, 510), kHubCream, 8) &&
           !Near(screen.At(720, 510), kHubCream, 8);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The folder and its files, read-only or writable again.
void SetWritable(const std::string& folder, bool writable)
{
    for (const auto& entry : fs::directory_iterator(folder))
        chmod(entry.path().c_str(), writable ? 0644 : 0444);
    chmod(folder.c_str(), writable ? 0755 : 0555);
}

// Whether `user` can run the program and read its data (the build folder
// may lie where only its owner reaches).
bool UserCanRunTheProgram(uid_t user, gid_t group)
{
#ifdef TOLVA_PROGRAM
    const pid_t child = fork();
    if (child == 0) {
        const std::string assets = fs::path(TOLVA_PROGRAM).parent_path() / "assets/scripts/mainloop.lua";
        _exit(setgid(group) == 0 && setuid(user) == 0 && access(TOLVA_PROGRAM, X_OK) == 0 &&
                      access(assets.c_str(), R_OK) == 0
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
    (void)user;
    (void)group;
    return false;
#endif
}

struct Language {
    const char* language;
    const char* player;
};

class ReadOnlyFolderTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!Desktop::Available(&why))
            GTEST_SKIP() << why;
    }
};

TEST_P(ReadOnlyFolderTest, NothingIsClaimedSavedThatWasNot)
{
    const std::string output = OutputFolder(std::string("read-only-") + GetParam().language);
    constexpr uid_t kOrdinaryUser = 65534;  // nobody
    constexpr gid_t kOrdinaryGroup = 65534;
    const bool root = geteuid() == 0;
    if (root && !UserCanRunTheProgram(kOrdinaryUser, kOrdinaryGroup))
        GTEST_SKIP() << "an ordinary user cannot run " << TOLVA_PROGRAM << " here";
    Desktop desktop(output);
    Walk walk(desktop, GetParam().language, GetParam().player);
    const ShotOnFailure shotOnFailure{walk};
    FirstStart(walk);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(desktop.Quit()) << desktop.Problem();

    const std::string folder = desktop.UserFolder();
    const std::string prefs = folder + "/prefs.dat";
    const std::string saved = ReadAll(prefs);
    ASSERT_FALSE(saved.empty());
    if (root) {
        // The home is the ordinary user's, as a desktop's is.
        // The home and the runtime folder (with the single-instance lock)
        // are the ordinary user's, as a desktop's are.
        for (const std::string& own : {desktop.Home(), output + "/run"}) {
            chown(own.c_str(), kOrdinaryUser, kOrdinaryGroup);
            for (const auto& entry : fs::recursive_directory_iterator(own))
                lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryGroup);
        }
        desktop.RunProgramAs(kOrdinaryUser, kOrdinaryGroup);
    }
    SetWritable(folder, false);

    // Told over the first screen, in the player's language, with the folder.
    ASSERT_TRUE(desktop.Restart()) << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsSaveFailedMessage)) << desktop.Problem();
    desktop.WaitForStill(kSaveFailedPanel, 300ms, 10s);
    walk.Shot("save-failed");
    EXPECT_TRUE(desktop.WaitForLog("could not be written", 10s))
        << "the log's lines go to standard error: " << desktop.Problem();
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsLogin(s) && !ShowsSaveFailedPanel(s); }, 10s))
        << desktop.Problem();

    // The placement test, typed to its end: the result shows; saving it
    // fails, which was told already.
    desktop.Click(kLoginStart.x, kLoginStart.y);
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    TypePlacementTest(walk);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(ShowsSaveFailedPanel(desktop.Grab())) << "told once";
    desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();

    // Quit: the progress is not saved, and the question says so.
    desktop.Click(kClassroomQuit.x, kClassroomQuit.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsQuitUnsaved)) << desktop.Problem();
    desktop.WaitForStill(kSaveFailedPanel, 300ms, 10s);
    walk.Shot("quit-unsaved");
    // "Save and quit" (Enter) while the folder stays read-only: asked again.
    desktop.MarkLog();
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForLog("could not be written")) << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsQuitUnsaved)) << desktop.Problem();
    EXPECT_TRUE(desktop.Running());
    EXPECT_EQ(ReadAll(prefs), saved) << "the file saved before stays whole";

    // Writable again: "Save and quit" saves and ends.
    SetWritable(folder, true);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitFor("the program to end", [&] { return !desktop.Running(); })) << desktop.Problem();
    EXPECT_EQ(desktop.ExitStatus(), 0);
    const StoredPrefs stored(folder);
    ASSERT_TRUE(stored.Loaded());
    const int user = stored.FindUser(ToCp1252(walk.player));
    ASSERT_GE(user, 0);
    EXPECT_EQ(stored.Int("m_nSyllabusPos[0]", user), 3) << "the placement was saved";
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadOnlyFolderTest,
                         ::testing::Values(Language{"en", "Zoë Read"}, Language{"es", "Inés Lectora"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.language);
                         });

}  // namespace
}  // namespace e2e
