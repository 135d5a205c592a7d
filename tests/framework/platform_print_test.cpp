// The platform's printer: made on first use by the set-up's factory (by
// default the folder of TOLVA_PRINT_DIR, else CUPS) and owned by the
// platform until it shuts down.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/framework_main.h"
#include "framework/platform.h"
#include "platform/folder_printer.h"
#include "tests/framework/platform_test_support.h"

namespace {

// A folder printer that sets the caller's flag when it is destroyed, so the test can see when the
// platform lets the printer go. The flag is held by reference and must outlive the printer. In the
// test below, the bool is declared before the platform object and so is destroyed after it.
class TrackedPrinter final : public platform::FolderPrinter {
public:
    TrackedPrinter(const std::string& folder, bool& destroyed)
        : FolderPrinter(folder, platform::LetterPaper(), {}), m_destroyed(destroyed)
    {
    }
    ~TrackedPrinter() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

TEST(PlatformPrintTest, TheSetUpsPrinterIsMadeOnceAndGoesWithThePlatform)
{
    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    int made = 0;
    bool destroyed = false;
    TPlatformSetup setup;
    setup.skipSingleInstance = true;
    setup.programFile = env.ProgramFile();
    setup.factories = platform_test::RecordingFactories(log, standIns, {});
    // Counts the calls so the test can check that the platform calls this factory lazily and only
    // once.
    setup.createPrintBackend = [&] {
        ++made;
        return std::unique_ptr<platform::PrintBackend>(
            std::make_unique<TrackedPrinter>(env.temp / "prints", destroyed));
    };
    std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
    impl->ComputeDataFolders();
    TPlatform platformObject(std::move(impl));
    EXPECT_EQ(made, 0);  // nothing is made before something prints

    platform::PrintBackend* printer = platformObject.GetPrintBackend();
    ASSERT_NE(printer, nullptr);
    // A second request returns the same printer and does not call the factory again.
    EXPECT_EQ(platformObject.GetPrintBackend(), printer);
    EXPECT_EQ(made, 1);

    platformObject.Shutdown();
    // The flag shows that the platform owned the printer and destroyed it on Shutdown, not later
    // when the platform object went away.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(platformObject.GetPrintBackend(), nullptr);
}

TEST(PlatformPrintTest, WithoutAFactoryTheFolderOfTheEnvironmentIsThePrinter)
{
    platform_test::PlatformEnvironment env;
    env.SaveAndSet("TOLVA_PRINT_DIR", env.temp / "prints");
    platform_test::PlatformUnderTest under(env);
    platform::PrintBackend* printer = under.platform->GetPrintBackend();
    ASSERT_NE(printer, nullptr);
    // A one-pixel image stretched over an area is enough for the printer to make a page.
    const uint32_t pixel = 0xFF0000FF;
    ASSERT_TRUE(printer->BeginDoc("page", false));
    printer->StartPage();
    printer->DrawImage(75, 75, 300, 300, &pixel, 1, 1, 1);
    printer->EndPage();
    EXPECT_TRUE(printer->EndDoc().accepted);
    // The first document printed into the folder is saved as 0001.pdf.
    EXPECT_TRUE(std::filesystem::exists(env.temp / "prints/0001.pdf"));
}

}  // namespace
