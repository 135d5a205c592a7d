// The platform object's services: display set-up, cursor, clipboard, links,
// full screen through a portal page, the clock, random numbers and GUIDs.
#include "framework/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/file_system.h"
#include "framework/framework_main.h"
#include "framework/path_index_bounds.h"
#include "framework/string_table.h"
#include "framework/system_cursor.h"
#include "tests/framework/platform_test_support.h"

namespace {

using platform_test::Log;

class PlatformTest : public ::testing::Test {
protected:
    void Build(const std::string& commandLine = "", const platform_test::Parts& parts = {})
    {
        TPlatformSetup setup;
        setup.commandLine = commandLine.c_str();
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.version.productName = "Tolva";
        setup.version.versionText = "1.2.3.4";
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        setup.createWindow = [this](const platform::WindowSettings&) {
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        platformObject = std::make_unique<TPlatform>(std::move(impl));
        ASSERT_TRUE(platformObject->CreateMainWindow());
        platformObject->CreateSoundManager();
        platformObject->CreateDisplay();
    }

    void TearDown() override { platformObject.reset(); }

    platform_test::PlatformEnvironment env;
    Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    std::unique_ptr<TPlatform> platformObject;
};

TEST_F(PlatformTest, TheOnePlatformExistsBetweenStartUpAndShutDown)
{
    EXPECT_EQ(TPlatform::Get(), nullptr);
    Build();
    EXPECT_EQ(TPlatform::Get(), platformObject.get());
    EXPECT_LT(platformObject->GetTimer(), 5000u);  // the clock starts with the platform
    EXPECT_EQ(platformObject->GetMouseMode(), 0);
    EXPECT_STREQ(platformObject->GetProductName().CStr(), "Tolva");
    EXPECT_STREQ(platformObject->GetVersionString().CStr(), "1.2.3.4");
    platformObject->Shutdown();
    EXPECT_EQ(TPlatform::Get(), nullptr);
    EXPECT_EQ(platformObject->GetWindowManager(), nullptr);
    EXPECT_EQ(platformObject->GetSoundManager(), nullptr);
}

TEST_F(PlatformTest, TheDisplaySetUpWithoutADisplayBackEndSizesTheWindow)
{
    platform_test::Parts parts;
    parts.display = false;
    Build("", parts);
    EXPECT_TRUE(platformObject->SetDisplay(1024, 768, false));
    EXPECT_EQ(window.width, 1024);
    EXPECT_EQ(window.height, 768);
    EXPECT_TRUE(window.shown);
    EXPECT_FALSE(window.fullScreen);
    EXPECT_EQ(window.timerInterval, 0u) << "no timer wakes the sleeping pump";
    EXPECT_EQ(standIns.windowManager->rootWidth, 1024);
    // A later size leaves the root screen as it is.
    platformObject->SetDisplay(800, 600, true);
    EXPECT_EQ(standIns.windowManager->rootWidth, 1024);
    EXPECT_TRUE(window.fullScreen);
    EXPECT_TRUE(platformObject->IsFullScreen());
}

TEST_F(PlatformTest, TheDisplaySetUpWithADisplayBackEnd)
{
    Build();
    log.clear();
    EXPECT_TRUE(platformObject->SetDisplay(1024, 768, true));
    EXPECT_EQ(log, (Log{"display mode set", "texel offset calibrated"}));
    EXPECT_EQ(standIns.display->modeWidth, 1024);
    EXPECT_TRUE(standIns.display->fullScreen);
    EXPECT_EQ(standIns.display->clipWidth, 1024);
    EXPECT_EQ(standIns.display->clipHeight, 768);
    float scale = 0;
    EXPECT_FALSE(platformObject->GetDisplayScale(scale));
    EXPECT_EQ(scale, 1.0f);

    // Inside a parent window: windowed, and the scale never becomes 0.
    platformObject->GetImpl()->SetEmbedded(true);
    platformObject->SetDisplay(1024, 768, true);
    EXPECT_FALSE(standIns.display->fullScreen);
    EXPECT_TRUE(platformObject->GetDisplayScale(scale));
    EXPECT_EQ(scale, 1.0f);

    standIns.display->displayReady = false;
    EXPECT_FALSE(platformObject->IsDisplayReady());
    standIns.display->deviceReady = false;
    EXPECT_FALSE(platformObject->IsDisplayUsable());
    platformObject->HandleOutOfVideoMemory();
    EXPECT_EQ(standIns.display->outOfMemory, 1);
}

TEST(EmbeddedScaleTest, ParentWidthOverWidthAndNeverZero)
{
    struct Case {
        int parentWidth;
        int width;
        float scale;
    };
    const Case cases[] = {
        {512, 1024, 0.5f}, {1024, 1024, 1.0f}, {2048, 1024, 2.0f}, {0, 1024, 1.0f}, {-5, 1024, 1.0f}, {512, 0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPlatformImpl::EmbeddedScale(c.parentWidth, c.width), c.scale) << c.parentWidth << "/" << c.width;
}

TEST_F(PlatformTest, TheBuiltInCursorAndShowingTheCursor)
{
    Build();
    // No image while the cursor is shown: the built-in one.
    platformObject->SetCursor(nullptr, 1, 2, false);
    ASSERT_EQ(standIns.display->cursorImages.size(), 1u);
    EXPECT_EQ(standIns.display->cursorImages[0].x, 1);
    EXPECT_FALSE(standIns.display->cursorImages[0].system);
    EXPECT_TRUE(FileExists(kSystemCursorName));
    EXPECT_TRUE(window.pointerVisible);  // left to the display, which shows the image as the pointer

    // Hidden: the image is only stored.
    platformObject->ShowCursor(false);
    platformObject->ShowCursor(false);
    EXPECT_EQ(standIns.display->cursorShown, std::vector<bool>{false});
    platformObject->SetCursor(nullptr, 3, 4, false);
    EXPECT_EQ(standIns.display->cursorImages.size(), 1u);
    // The system flag goes straight to the display.
    platformObject->SetCursor(nullptr, 5, 6, true);
    ASSERT_EQ(standIns.display->cursorImages.size(), 2u);
    EXPECT_TRUE(standIns.display->cursorImages[1].system);
    platformObject->ShowCursor(true);
    EXPECT_EQ(standIns.display->cursorShown, (std::vector<bool>{false, true}));

    // The next platform of the process has the picture again, although the
    // shut-down emptied the file system.
    platformObject.reset();
    EXPECT_FALSE(FileExists(kSystemCursorName));
    Build();
    platformObject->SetCursor(nullptr, 0, 0, false);
    EXPECT_TRUE(FileExists(kSystemCursorName));
}

// The keys of the index below a virtual folder.
std::vector<std::string> IndexedBelow(const char* folder)
{
    std::vector<std::string> keys;
    TSharedString cursor;
    while (ListDirectory(folder, cursor, true))
        keys.push_back(cursor.CStr());
    return keys;
}

// Start-up indexes the user's data folder (which is also the common folder
// here) once, and only the folders that really lie in it: whatever links it
// holds, to itself, to a large tree elsewhere, or between folders of its own,
// only its own files are entered, and a deep chain of folders is entered down
// to a bound. Files beyond the bound are still found on the disk.
TEST_F(PlatformTest, StartUpIndexesOnlyTheUserFoldersOwnTree)
{
    using file_test::WriteBytes;
    env.SaveAndSet("TOLVA_COMMON_DIR", nullptr);
    const std::string user = env.temp / "user";
    const std::string elsewhere = env.temp / "elsewhere";
    std::vector<std::string> expected;
    const auto own = [&](const std::string& relative, const std::string& bytes = "x") {
        WriteBytes(user + "/" + relative, bytes);
        expected.push_back(relative);
    };
    own("strings_mine.xml", "<Row><Data>mine</Data><Data>Mine</Data></Row>");
    own("custom/c.mcq");
    // A link back to the folder itself.
    ASSERT_EQ(symlink(user.c_str(), (user + "/loop").c_str()), 0);
    // A link to a large tree elsewhere, as to a home folder.
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 50; ++file)
            WriteBytes(elsewhere + "/f" + std::to_string(folder) + "/" + std::to_string(file) + ".txt", "big");
    ASSERT_EQ(symlink(elsewhere.c_str(), (user + "/home").c_str()), 0);
    // Nine folders of its own, each with a file and links to four others:
    // every path through them was a new folder to a walk that followed links.
    for (int folder = 0; folder < 9; ++folder) {
        const std::string name = "web/n" + std::to_string(folder);
        own(name + "/file.txt");
        for (int step = 1; step <= 4; ++step) {
            const std::string target = "../n" + std::to_string((folder + step) % 9);
            ASSERT_EQ(symlink(target.c_str(), (user + "/" + name + "/to" + std::to_string(step)).c_str()), 0);
        }
    }
    // A deep chain of real folders, and a chain of links out of the folder.
    std::string deep;
    for (int level = 0; level < kMaxIndexDepth + 8; ++level) {
        deep += "d/";
        if (level < kMaxIndexDepth)
            own(deep + "x.txt");
        else
            WriteBytes(user + "/" + deep + "x.txt", "x");
    }
    std::string link = user + "/chain";
    for (int step = 0; step < 30; ++step) {
        const std::string target = elsewhere + "/c" + std::to_string(step);
        std::filesystem::create_directories(target);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        link = target + "/next";
    }

    Build();
    std::vector<std::string> userKeys, commonKeys;
    for (const std::string& relative : expected) {
        userKeys.push_back("user:" + relative);
        commonKeys.push_back("common:" + relative);
    }
    std::sort(userKeys.begin(), userKeys.end());
    std::sort(commonKeys.begin(), commonKeys.end());
    EXPECT_EQ(IndexedBelow("user:"), userKeys);
    EXPECT_EQ(IndexedBelow("common:"), commonKeys);
    EXPECT_STREQ(platformObject->GetStringTable()->GetString("mine").CStr(), "Mine");
    EXPECT_TRUE(FileExists(("user:" + deep + "x.txt").c_str()));
    EXPECT_TRUE(FileExists("user:home/f3/7.txt")) << "a name asked for is found through the link";
}

TEST_F(PlatformTest, ClipboardAndTitleAreProgramText)
{
    Build();
    EXPECT_TRUE(platformObject->StringToClipboard("caf\xE9"));
    EXPECT_EQ(window.clipboard, "caf\xE9");
    window.clipboard = "\x80 5";
    EXPECT_STREQ(platformObject->GetClipboardText().CStr(), "\x80 5");
    platformObject->SetWindowTitle("Tolva");
    EXPECT_EQ(window.title, "Tolva");
}

TEST_F(PlatformTest, FullScreenThroughAPortalPageStaysWindowed)
{
    Build("-pq=1");
    EXPECT_FALSE(platformObject->IsFullScreen());
    EXPECT_TRUE(platformObject->SetFullScreen(true));
    EXPECT_TRUE(platformObject->IsFullScreen());  // as asked of the host
    EXPECT_EQ(standIns.display->resets, std::vector<bool>{false});
    EXPECT_FALSE(standIns.display->fullScreen);
}

TEST_F(PlatformTest, FullScreenWithoutAPortalPageGoesToTheDisplay)
{
    Build();
    EXPECT_TRUE(platformObject->SetFullScreen(true));
    EXPECT_TRUE(platformObject->IsFullScreen());
    EXPECT_EQ(standIns.display->resets, std::vector<bool>{true});
}

TEST_F(PlatformTest, LinksGoToTheHostProgramWhenEmbedded)
{
    const std::string opener = env.temp / "opener";
    file_test::WriteBytes(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + (env.temp / "args.tmp") + "\"\nmv \"" +
                                      (env.temp / "args.tmp") + "\" \"" + (env.temp / "args") + "\"\n");
    chmod(opener.c_str(), 0755);
    Build("-host=" + opener + " --multiple");
    platformObject->GetImpl()->SetEmbedded(true);

    EXPECT_EQ(platformObject->OpenURL("https://example.org/a b;c"), 0);
    std::string arguments;
    for (int i = 0; i < 300 && arguments.empty(); ++i) {
        arguments = file_test::ReadBytes(env.temp / "args");
        if (arguments.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(arguments, "1|https://example.org/a b;c|");

    // Only web and mail addresses leave the program.
    file_test::LogCapture capture(env.temp / "log");
    EXPECT_EQ(platformObject->OpenURL("file:///etc/passwd"), EINVAL);
    EXPECT_NE(capture.Text().find("TPlatformImpl::OpenURL"), std::string::npos);
}

TEST_F(PlatformTest, RandomNumbersAndGuids)
{
    Build();
    std::set<uint32_t> values;
    for (int i = 0; i < 100; ++i)
        values.insert(platformObject->Random());
    EXPECT_GT(values.size(), 95u);

    std::set<std::pair<uint64_t, uint64_t>> guids;
    for (int i = 0; i < 200; ++i) {
        TGuid guid;
        CreateGuid(guid);
        EXPECT_EQ(guid.data3 >> 12, 4) << "version 4";
        EXPECT_EQ(guid.data4[0] >> 6, 2) << "RFC 4122 variant";
        uint64_t low = 0;
        for (uint8_t byte : guid.data4)
            low = low << 8 | byte;
        guids.insert({static_cast<uint64_t>(guid.data1) << 32 | guid.data2 << 16 | guid.data3, low});
    }
    EXPECT_EQ(guids.size(), 200u);
}

TEST_F(PlatformTest, TheRestoreListAndTheFrameTasks)
{
    Build();
    int runs = 0;
    auto* task = new platform_test::RecordingTask(log, runs);
    platformObject->AddRestoreTask(task);
    platformObject->GetRestoreList().Update(TTaskList::kModeNormal);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(platformObject->RemoveRestoreTask(task));
    EXPECT_FALSE(platformObject->RemoveRestoreTask(task));
    platformObject->AddTask(task);
    EXPECT_TRUE(platformObject->RemoveTask(task));
    delete task;
}

}  // namespace
