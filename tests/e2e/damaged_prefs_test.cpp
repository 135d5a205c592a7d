// A player's prefs file cut short between two runs (a full disk, a copy
// broken off): the next start keeps the damaged file beside the new one and
// tells the learner so, in their language, over the first screen; Enter
// closes the message and the player is still there. Skipped where Xvfb or
// the program is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/screens.h"
#include "tests/e2e/walk.h"

namespace e2e {
namespace {

struct Language {
    const char* language;
    const char* player;
};

class DamagedPrefsTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        std::string why;
        if (!Desktop::Available(&why))
            GTEST_SKIP() << why;
    }
};

TEST_P(DamagedPrefsTest, AFileCutShortIsToldOverTheFirstScreen)
{
#ifdef TOLVA_E2E_OUTPUT
    const std::string output = std::string(TOLVA_E2E_OUTPUT) + "/damaged-prefs-" + GetParam().language;
#else
    const std::string output = ::testing::TempDir() + "tolva-e2e-damaged-prefs-" + GetParam().language;
#endif
    Desktop desktop(output);
    Walk walk(desktop, GetParam().language, GetParam().player);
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
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsDialogPanel, 20s)) << desktop.Problem();
    // The message's lines are written on the panel.
    EXPECT_TRUE(desktop.WaitForScreen(
        kDialogPanel,
        [](const Image& panel) { return panel.Count([](uint32_t p) { return Near(p, kHubInk, 40); }) > 400; }, 10s))
        << desktop.Problem();
    walk.Shot("prefs-damaged");

    const Image shown = desktop.Grab(kDialogPanel);
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForChange(kDialogPanel, shown, 10s)) << "the message did not close: " << desktop.Problem();
    EXPECT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLogin, 10s)) << desktop.Problem();
    walk.Shot("prefs-damaged-closed");
    EXPECT_TRUE(desktop.Quit()) << desktop.Problem();
}

INSTANTIATE_TEST_SUITE_P(Languages, DamagedPrefsTest,
                         ::testing::Values(Language{"en", "Chloë Brandt"}, Language{"es", "Inés Peña"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.language);
                         });

}  // namespace
}  // namespace e2e
