/*
 * Checks the platform folder helpers against real temporary folders and against inputs held in
 * memory. It covers finding a path whatever its case, folder listings with their kinds, sizes and
 * link flags, the root folders built from the home folder, the user name, a user-dirs text and a
 * mount table, the desktop folder read from the environment, and which files MappedFile will map.
 * TempFolder gives each test its own folder, and WriteBytes creates a file along with the folders
 * on its path.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/mapped_file.h"
#include "tests/framework/file_test_support.h"

using file_test::TempFolder;
using file_test::WriteBytes;
using ::testing::ElementsAre;

namespace {

// As the cases show, an exact match is taken before any match that ignores case. Once a part of
// the path is not found, that part and the rest are kept as written. An empty relative path gives
// the base folder itself.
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
        // An empty expected path is compared against temp.Path() itself rather than a joined path.
        std::string expected = *c.expected ? temp / c.expected : temp.Path();
        EXPECT_EQ(platform::FindPathIgnoringCase(temp.Path(), c.relative), expected) << c.relative;
    }
}

// Entries come sorted by byte value, so the folder A sorts before a.txt. A failed listing returns
// false and leaves entries empty, even though the earlier listing had filled it.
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
        names.push_back(entry.name + (entry.IsFolder() ? "/" : ""));
    EXPECT_THAT(names, ElementsAre("A/", "a.txt", "b.txt"));
    EXPECT_FALSE(platform::ListFolder(temp / "missing", entries));
    EXPECT_TRUE(entries.empty());
}

// Links count as what they lead to, and say that they are links; what is
// neither a folder nor a regular file (a pipe, a link to nowhere, a link
// loop) is "other", and sizes are read only when asked for. A listing can be
// cut short.
TEST(FoldersTest, ListsKindsAndSizesThroughLinks)
{
    TempFolder temp;
    WriteBytes(temp / "five.txt", "12345");
    WriteBytes(temp / "sub/x", "");
    // The link targets are relative, so they resolve inside the temporary folder; loop points at
    // itself.
    ASSERT_EQ(symlink("five.txt", (temp / "to_file").c_str()), 0);
    ASSERT_EQ(symlink("sub", (temp / "to_folder").c_str()), 0);
    ASSERT_EQ(symlink("missing", (temp / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", (temp / "loop").c_str()), 0);
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    using Kind = platform::FolderEntryKind;
    struct Case {
        const char* name;
        Kind kind;
        uint64_t size;
        bool link;
    };
    // The cases follow the listing's sorted order, which the loop relies on by comparing entries
    // by index.
    const Case cases[] = {{"dangling", Kind::kOther, 0, true},  {"five.txt", Kind::kFile, 5, false},
                          {"loop", Kind::kOther, 0, true},      {"pipe", Kind::kOther, 0, false},
                          {"sub", Kind::kFolder, 0, false},     {"to_file", Kind::kFile, 5, true},
                          {"to_folder", Kind::kFolder, 0, true}};
    // Both passes must list the same entries. Only the size field changes: it is zero when sizes
    // are not asked for, and a folder's size is 0 either way.
    for (bool withSizes : {false, true}) {
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(platform::ListFolder(temp.Path(), entries, withSizes));
        ASSERT_EQ(entries.size(), std::size(cases));
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name, cases[i].name);
            EXPECT_EQ(entries[i].kind, cases[i].kind) << cases[i].name;
            EXPECT_EQ(entries[i].size, withSizes ? cases[i].size : 0u) << cases[i].name;
            EXPECT_EQ(entries[i].link, cases[i].link) << cases[i].name;
        }
    }
    std::vector<platform::FolderEntry> entries;
    // The last argument caps the listing at three entries, and the call still returns true.
    ASSERT_TRUE(platform::ListFolder(temp.Path(), entries, false, 3));
    EXPECT_EQ(entries.size(), 3u);
}

// The roots are a function of the home folder, the user, user-dirs.dirs and
// the mount table; `isFolder` stands for the disk.
TEST(FoldersTest, RootFoldersFromHomeUserDirsAndMounts)
{
    // This set is the whole disk for the test. onDisk reports only these paths, so folders named
    // in user-dirs or the mount table but absent here are left out.
    const std::set<std::string> disk = {"/",
                                        "/home/ana",
                                        "/home/ana/Desktop",
                                        "/home/ana/Escritorio",
                                        "/home/ana/Documentos",
                                        "/home/ana/My Docs",
                                        "/media/ana/USB STICK",
                                        "/media/ana/back\\up",
                                        "/media/bob/THEIRS",
                                        "/run/media/ana/CARD",
                                        "/mnt",
                                        "/mnt/data",
                                        "/srv/share",
                                        "/media/ana"};
    const auto onDisk = [&](const std::string& path) { return disk.count(path) > 0; };
    // The mount points use the mount table's octal escapes, \040 for a space and \134 for a
    // backslash, which match the names on disk above. The last line repeats an earlier mount.
    const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                               "proc /proc proc rw 0 0\n"
                               "/dev/sdb1 /media/ana/USB\\040STICK vfat rw 0 0\n"
                               "/dev/sdb2 /media/ana/back\\134up vfat rw 0 0\n"
                               "/dev/sdc1 /media/bob/THEIRS vfat rw 0 0\n"
                               "/dev/sdd1 /run/media/ana/CARD exfat rw 0 0\n"
                               "/dev/sde1 /mnt ext4 rw 0 0\n"
                               "/dev/sde2 /mnt/data ext4 rw 0 0\n"
                               "/dev/sde3 /mnt/gone ext4 rw 0 0\n"
                               "server:/x /srv/share nfs rw 0 0\n"
                               "/dev/sdb1 /media/ana/USB\\040STICK vfat rw 0 0\n";
    struct Case {
        const char* what;
        platform::RootSources sources;
        std::vector<std::string> roots;
    };
    // The sources are given as home, user name, user-dirs text and mount table. Every case starts
    // with /, and every root ends in a slash. The order is home, desktop, documents, then the
    // user's own media under /media and /run/media in mount order, then /mnt mounts. A desktop
    // equal to home is not repeated, and a relative value is dropped.
    const Case cases[] = {
        {"no user-dirs: ~/Desktop, no documents",
         {"/home/ana", "ana", "", ""},
         {"/", "/home/ana/", "/home/ana/Desktop/"}},
        {"user-dirs with $HOME, quotes and escapes",
         {"/home/ana/", "ana",
          "# written by xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
          "XDG_DOCUMENTS_DIR=\"$HOME/My\\ Docs\"\r\n",
          ""},
         {"/", "/home/ana/", "/home/ana/Escritorio/", "/home/ana/My Docs/"}},
        {"desktop equal to home, documents absolute",
         {"/home/ana", "ana", "XDG_DESKTOP_DIR=\"$HOME/\"\nXDG_DOCUMENTS_DIR=\"/home/ana/Documentos\"\n", ""},
         {"/", "/home/ana/", "/home/ana/Documentos/"}},
        {"missing folders and a relative value are left out",
         {"/home/ana", "ana", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"Documents\"\n", ""},
         {"/", "/home/ana/"}},
        {"own media with escapes, /mnt, no other users' media, no duplicates",
         {"/home/ana", "ana", "", mounts},
         {"/", "/home/ana/", "/home/ana/Desktop/", "/media/ana/USB STICK/", "/media/ana/back\\up/",
          "/run/media/ana/CARD/", "/mnt/", "/mnt/data/"}},
        {"bob sees his media, not ana's",
         {"/home/bob", "bob", "", mounts},
         {"/", "/media/bob/THEIRS/", "/mnt/", "/mnt/data/"}},
        {"a user name with a slash reaches no media", {"", "ana/..", "", mounts}, {"/", "/mnt/", "/mnt/data/"}},
        {"no home", {"", "", "", ""}, {"/"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::RootFolders(c.sources, onDisk), c.roots) << c.what;
}

// DesktopFolder reads user-dirs.dirs under XDG_CONFIG_HOME, expands $HOME, and returns the
// fallback while the named folder does not exist. The two desktop variables are cleared first so
// that the result depends on the file alone. HOME and XDG_CONFIG_HOME are reset at the end because
// the process environment outlives the test.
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
    // Each case starts from a good mapping, so a failed Open must also drop the mapping it already
    // had.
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
    // Moving hands over the mapping: the source reports closed, and the new object holds the 6
    // bytes of "mapped".
    platform::MappedFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Size(), 6u);
}

}  // namespace
