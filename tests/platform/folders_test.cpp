#include "platform/folders.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/mapped_file.h"
#include "tests/framework/file_test_support.h"

using file_test::TempFolder;
using file_test::WriteBytes;
using ::testing::ElementsAre;

namespace {

TEST(FoldersTest, FindsThePathWhateverItsCaseOnDisk)
{
    TempFolder temp;
    WriteBytes(temp / "Resources/LesCont/06017.LSN", "x");
    WriteBytes(temp / "exact/File.txt", "x");
    WriteBytes(temp / "exact/file.txt", "y");
    struct Case {
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"resources/lescont/06017.lsn", "Resources/LesCont/06017.LSN"},
        {"RESOURCES/LESCONT/06017.LSN", "Resources/LesCont/06017.LSN"},
        {"exact/file.txt", "exact/file.txt"},  // an exact match wins
        {"exact/FILE.TXT", "exact/File.txt"},
        {"resources/new/a.txt", "Resources/new/a.txt"},  // missing parts kept as given
        {"missing/lescont/x", "missing/lescont/x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string expected = *c.expected ? temp / c.expected : temp.Path();
        EXPECT_EQ(platform::FindPathIgnoringCase(temp.Path(), c.relative), expected) << c.relative;
    }
}

TEST(FoldersTest, ListsFoldersSortedWithTheirKind)
{
    TempFolder temp;
    WriteBytes(temp / "b.txt", "");
    WriteBytes(temp / "A/inner.txt", "");
    WriteBytes(temp / "a.txt", "");
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolder(temp.Path(), entries));
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name + (entry.isFolder ? "/" : ""));
    EXPECT_THAT(names, ElementsAre("A/", "a.txt", "b.txt"));
    EXPECT_FALSE(platform::ListFolder(temp / "missing", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(FoldersTest, DesktopFromTheUserDirsFile)
{
    TempFolder temp;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", temp.Path().c_str(), 1);
    unsetenv("TOLVA_DESKTOP_DIR");
    unsetenv("XDG_DESKTOP_DIR");
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    WriteBytes(temp / "config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(platform::DesktopFolder("fallback"), "fallback");  // named but missing
    std::filesystem::create_directories(temp / "Schreibtisch");
    EXPECT_EQ(platform::DesktopFolder("fallback"), temp / "Schreibtisch");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}

// Only whole regular files are mapped: an empty file, a folder, a pipe nobody
// writes to (whose open would otherwise wait for ever) and a device are
// refused at once.
TEST(MappedFileTest, MapsWholeRegularFilesOnly)
{
    TempFolder temp;
    WriteBytes(temp / "data.bin", "mapped");
    WriteBytes(temp / "empty.bin", "");
    const std::string pipe = temp / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool maps;
    };
    const Case cases[] = {{temp / "data.bin", true},
                          {temp / "empty.bin", false},
                          {temp / "missing.bin", false},
                          {temp.Path(), false},
                          {pipe, false},
                          {"/dev/zero", false}};
    for (const Case& c : cases) {
        platform::MappedFile file;
        ASSERT_TRUE(file.Open(temp / "data.bin"));
        EXPECT_EQ(file.Open(c.path), c.maps) << c.path;
        EXPECT_EQ(file.IsOpen(), c.maps) << c.path << ": a failed open leaves nothing mapped";
        if (c.maps) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), "mapped");
        }
    }

    platform::MappedFile file;
    ASSERT_TRUE(file.Open(temp / "data.bin"));
    platform::MappedFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Size(), 6u);
}

}  // namespace
