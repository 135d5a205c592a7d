// Damaged and unusable files met as a learner meets them: the player's prefs
// file cut short between two runs (the next start keeps the damaged file
// beside the new one and tells the learner so, in their language, over the
// first screen); a text of the learner's own longer than a lesson holds (the
// lesson tells that only its first part is used); a custom lesson whose file
// lies outside the lessons' folder (refused with a message, the list stays).
// Skipped where Xvfb or the program is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/screens.h"
#include "tests/e2e/walk.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr Point kCustomTabButton{40 + kCustomTab * 210 + 100, 113};
// The file browser: row 1 is the first file (row 0 leads up a folder).
bool ShowsFileBrowser(const Image& screen)
{
    return Near(screen.At(230, 150), kHubBand) && Near(screen.At(790, 150), kHubBand) &&
           Near(screen.At(230, 560), kHubCream) && Near(screen.At(209, 400), 0x1E3F60);
}
// The message panel's frame, where the screens under it show no band colour.
bool ShowsMessageFrame(const Image& screen)
{
    return Near(screen.At(253, 400), kHubBand, 8);
}
constexpr Point kChooserDesign{170, 621};
// The designer: its Title box and Save; the title prompt's box over it.
constexpr Point kDesignerTitle{758, 166};
constexpr Rect kDesignerTitleBox{530, 146, 456, 40};
constexpr Point kDesignerSave{435, 722};
constexpr Rect kPromptBox{306, 356, 412, 48};
constexpr Point kTopRightButton{854, 41};
constexpr Point kBrowserFirstFile{482, 263 + 52};

void WriteText(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Waits for the message panel with its lines written, and shoots it.
void ShootMessage(Walk& walk, const std::string& name)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsDialogPanel, 20s)) << name << ": " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(
        kDialogPanel,
        [](const Image& panel) { return panel.Count([](uint32_t p) { return Near(p, kHubInk, 40); }) > 400; }, 10s))
        << desktop.Problem();
    walk.Shot(name);
}

struct Language {
    const char* language;
    const char* player;
};

class DamagedFilesTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!Desktop::Available(&why))
            GTEST_SKIP() << why;
    }
};

TEST_P(DamagedFilesTest, EachIsToldAndNothingBreaks)
{
    const std::string output = OutputFolder(std::string("damaged-files-") + GetParam().language);
    Desktop desktop(output);
    Walk walk(desktop, GetParam().language, GetParam().player);
    const ShotOnFailure shotOnFailure{walk};
    FirstStart(walk);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(desktop.Quit()) << desktop.Problem();

    // The last few bytes lost: the player's last value goes, the name stays.
    const std::filesystem::path prefs = std::filesystem::path(desktop.UserFolder()) / "prefs.dat";
    const auto size = std::filesystem::file_size(prefs);
    ASSERT_GT(size, 16u);
    std::filesystem::resize_file(prefs, size - 3);

    ASSERT_TRUE(desktop.Restart()) << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForLog("was kept as", 20s)) << desktop.Problem();
    EXPECT_TRUE(std::filesystem::exists(prefs.string() + ".damaged"));
    ShootMessage(walk, "prefs-damaged");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const Image shown = desktop.Grab(kDialogPanel);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForChange(kDialogPanel, shown, 10s)) << "the message did not close: " << desktop.Problem();
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsLogin(s) && !ShowsMessageFrame(s); }, 10s))
        << desktop.Problem();
    walk.Shot("prefs-damaged-closed");

    // The player's own text, longer than a lesson holds.
    WriteText(fs::path(desktop.DocumentsFolder()) / "long.txt", std::string(700000, 'f'));
    // As the restart walk does: a click that came too early is repeated.
    bool classroom = false;
    for (int tries = 0; tries < 3 && !classroom; ++tries) {
        desktop.Click(kLoginStart.x, kLoginStart.y);
        classroom = desktop.WaitForScreen(kWholeScreen, IsClassroom, 5s);
    }
    ASSERT_TRUE(classroom) << desktop.Problem();
    desktop.Click(kClassroomPractice.x, kClassroomPractice.y);
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsChooser(s, kPracticeTab); }, 15s))
        << "no practice chooser: " << desktop.Problem();
    desktop.Click(kChooserOwnText.x, kChooserOwnText.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsFileBrowser, 10s)) << desktop.Problem();
    const Image browser = desktop.Grab();
    desktop.Click(kBrowserFirstFile.x, kBrowserFirstFile.y);
    ASSERT_TRUE(desktop.WaitForChange(kWholeScreen, browser, 5s)) << "the file is not selected";
    desktop.Click(kBrowserFirstFile.x, kBrowserFirstFile.y);
    ASSERT_TRUE(desktop.WaitForLog("is longer than 640000 bytes", 10s)) << desktop.Problem();
    ShootMessage(walk, "own-text-cut");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLessonScreen, 10s)) << desktop.Problem();
    // The lesson screen's top button leads back to the practice chooser.
    desktop.Click(kTopRightButton.x, kTopRightButton.y);
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsChooser(s, kPracticeTab); }, 15s))
        << "no practice chooser: " << desktop.Problem();

    // A custom lesson whose file is named out of the lessons' folder.
    const fs::path custom = fs::path(desktop.UserFolder()) / "custom";
    fs::create_directories(custom);
    WriteText(custom / "dir.LST", "\"Broken lesson\"\t../../outside.mcq\tstandard\tSTANDARD\n");
    desktop.Click(kCustomTabButton.x, kCustomTabButton.y);
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsChooser(s, kCustomTab); }, 10s))
        << "no custom lesson list: " << desktop.Problem();
    desktop.MarkLog();
    desktop.Click(ChooserRow(0).x, ChooserRow(0).y);
    ASSERT_TRUE(desktop.WaitForLog("cannot be read; its defaults are described", 10s)) << desktop.Problem();
    desktop.Click(ChooserRow(0).x, ChooserRow(0).y);
    ASSERT_TRUE(desktop.WaitForLog("cannot be read; it is not started", 10s)) << desktop.Problem();
    ShootMessage(walk, "custom-refused");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    desktop.Key("Return");
    EXPECT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsChooser(s, kCustomTab) && !ShowsMessageFrame(s); }, 10s))
        << "the list does not stay: " << desktop.Problem();

    // The designer: a title typed into its Title box before the first Save
    // is the one the title prompt starts with.
    desktop.Click(kChooserDesign.x, kChooserDesign.y);
    ASSERT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsHubPage(s, 88); }, 10s))
        << "no designer: " << desktop.Problem();
    desktop.Click(kDesignerTitle.x, kDesignerTitle.y);
    const Image emptyTitle = desktop.Grab(kDesignerTitleBox);
    desktop.Type(walk.Say("My drills", "Mis ejercicios"), 50);
    ASSERT_TRUE(desktop.WaitForChange(kDesignerTitleBox, emptyTitle, 5s)) << "the title does not show";
    desktop.Click(kDesignerSave.x, kDesignerSave.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsMessageFrame, 10s))
        << "no title prompt: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(
        kPromptBox, [](const Image& box) { return box.Count([](uint32_t p) { return Near(p, kHubInk, 40); }) > 60; },
        5s))
        << "the prompt starts empty: " << desktop.Problem();
    walk.Shot("designer-title-prompt");
    const Image prompt = desktop.Grab(kPromptBox);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForChange(kPromptBox, prompt, 10s)) << "Enter does not take the title";
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsMessageFrame, 10s)) << desktop.Problem();
    walk.Shot("designer-saved");
    desktop.Key("Return");
    EXPECT_TRUE(desktop.WaitForScreen(
        kWholeScreen, [](const Image& s) { return IsHubPage(s, 88) && !ShowsMessageFrame(s); }, 10s))
        << desktop.Problem();
    EXPECT_TRUE(desktop.Quit()) << desktop.Problem();
}

INSTANTIATE_TEST_SUITE_P(Languages, DamagedFilesTest,
                         ::testing::Values(Language{"en", "Chloë Brandt"}, Language{"es", "Inés Peña"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.language);
                         });

}  // namespace
}  // namespace e2e
