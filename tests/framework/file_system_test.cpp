/*
 * Tests a virtual file system that maps case-insensitive names onto files: names relative to the
 * asset folder, "::" names relative to the working directory, names under the "user:", "common:"
 * and "desktop:" roots, entries of archives, and registered memory blocks. The fixture builds a
 * temporary tree, sets the working directory and roots, and only then calls BuildPathIndex. The
 * tests then read, write, list, link and delete through the global calls and compare the results
 * with the files on disk. All state is global, so each fixture resets the file system and the
 * framework globals, and unsets the environment variables it depends on, both before and after
 * every test.
 */
#include "framework/file_system.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/archive_writer.h"
#include "framework/path_index_bounds.h"
#include "framework/settings.h"
#include "tests/framework/file_test_support.h"

using file_test::Exists;
using file_test::LogCapture;
using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Writes the entries in the given order. On failure the ASSERT returns only from this helper, but
// it still marks the test as failed.
void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    TArchiveWriter writer;
    for (const auto& [name, bytes] : entries)
        writer.AddEntry(name, bytes);
    // Creates the parent folders first, because the archives below are also placed in sub-folders
    // such as zz/ and user/.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(writer.Write(path)) << writer.GetError();
}

// Reads a whole file through the file system; "<none>" when it does not open.
std::string ReadVirtual(const char* name, int mode = kFileReadBinary)
{
    TFileHandle* file = FileOpen(name, mode);
    if (!file)
        return "<none>";
    std::string text;
    char buffer[64];
    int got;
    // Stops on 0 at end of file or on a negative error, so a failed read returns whatever bytes
    // arrived before it.
    while ((got = FileRead(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    FileClose(file);
    return text;
}

// Counts as success only when every byte is written; a refused open returns false in the same way
// as a short write.
bool WriteVirtual(const char* name, const std::string& bytes, int mode = kFileWriteBinary)
{
    TFileHandle* file = FileOpen(name, mode);
    if (!file)
        return false;
    int written = FileWrite(file, bytes.data(), static_cast<int>(bytes.size()));
    FileClose(file);
    return written == static_cast<int>(bytes.size());
}

// ListDirectory treats the cursor as an in/out key: each call moves it to the next key of the
// folder and returns false once none is left. An empty cursor starts at the first key, so this
// returns the whole listing in order.
std::vector<std::string> List(const char* directory, bool recursive)
{
    std::vector<std::string> keys;
    TSharedString cursor;
    while (ListDirectory(directory, cursor, recursive))
        keys.push_back(cursor.CStr());
    return keys;
}

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the index, the exclusion list and the globals left by an earlier test before
        // building a fresh tree.
        ResetFileSystem();
        ClearFrameworkGlobals();
        // Unset so the asset folder is not taken from the environment;
        // AssetFolderFromTheEnvironment covers that case.
        unsetenv("TOLVA_ASSET_DIR");

        WriteBytes(Asset("Fonts/Default.MVEC"), "font");
        // "fonts-old/a" and "fontsx.png" share the prefix "fonts" without being inside it; the
        // listing test uses them to show that a folder must match a whole path component.
        WriteBytes(Asset("fonts-old/a"), "old");
        WriteBytes(Asset("fontsx.png"), "fontsx");
        WriteBytes(Asset("resources/lescont/06017.LSN"), "lesson");
        WriteBytes(Asset("scripts/customLessonPlayer.lua"), "player");
        WriteBytes(Asset("scripts/debug.lua"), "debug");
        WriteBytes(Asset("secret/hidden.txt"), "hidden");
        WriteBytes(Asset("settings.xml"), "asset settings");
        WriteBytes(Asset("x.png"), "loose");
        // x.png exists both loose and in a.bkp. Y.txt in a.bkp and y.txt in b.bkp become the same
        // key, and the later archive wins, so "y.txt" reads "b".
        WriteArchive(Asset("a.bkp"), {{"x.png", "archived"}, {"Y.txt", "a"}, {"z.txt", "a"}});
        WriteArchive(Asset("b.bkp"), {{"y.txt", "b"}});
        // The working directory's settings.xml differs from the asset one, so "::" names can be
        // told apart from asset names.
        WriteBytes(m_temp / "settings.xml", "work settings");
        WriteBytes(m_temp / "outside.txt", "outside");
        // The exclusion list that ResolvesNames and ExclusionList rely on. The CRLF line ending
        // and the upper-case SECRET show that names are split on any whitespace and compared
        // without case.
        WriteBytes(m_temp / "final.txt", "scripts/debug.lua\r\nSECRET\n");
        WriteBytes(m_temp / "user/a.xml", "A");
        WriteBytes(m_temp / "user/b.xml", "B");
        WriteBytes(m_temp / "user/custom/c.mcq", "C");
        WriteBytes(m_temp / "common/shared.txt", "S");
        WriteBytes(m_temp / "desktop/note.txt", "D");

        // The working directory and the roots must be set before BuildPathIndex, because the index
        // walks these folders.
        SetWorkingDirectory(m_temp.Path());
        SetRootDirectories(m_temp / "user", m_temp / "common", m_temp / "desktop");
        BuildPathIndex();
    }
    void TearDown() override
    {
        ResetFileSystem();
        ClearFrameworkGlobals();
    }

    std::string Asset(const std::string& relative) const { return m_temp / ("assets/" + relative); }

    TempFolder m_temp;
    // Declared after m_temp so that the temporary folder already exists when the log file is
    // created inside it.
    LogCapture m_log{m_temp / "log"};
};

struct ResolveCase {
    const char* name;
    // The sentinel is compared with strcmp in ResolvesNames to derive the FileExists result
    // expected for the case.
    const char* content;  // "<none>": the name finds nothing
};

TEST_F(FileSystemTest, ResolvesNames)
{
    // "assetsx/y" fails where "assets/..." works, so the "assets" prefix is stripped only as a
    // whole component. "user:" and "user:custom" name folders, and neither one opens.
    const ResolveCase cases[] = {
        // Case and separators.
        {"fonts/default.mvec", "font"},
        {"Fonts/Default.MVEC", "font"},
        {"FONTS\\DEFAULT.MVEC", "font"},
        {"assets/fonts/default.mvec", "font"},
        {"assets\\fonts\\default.mvec", "font"},
        {"ASSETS/Fonts/default.mvec", "font"},
        {"assetsx/y", "<none>"},
        {"assets", "<none>"},
        {"resources/lescont/06017.LSN", "lesson"},
        {"resources/lescont/06017.lsn", "lesson"},
        {"scripts/customLessonPlayer.lua", "player"},
        {"scripts/CUSTOMLESSONPLAYER.LUA", "player"},
        {"nothing.txt", "<none>"},
        {"", "<none>"},
        // The exclusion list hides files and whole folders.
        {"scripts/debug.lua", "<none>"},
        {"assets/scripts/debug.lua", "<none>"},
        {"secret/hidden.txt", "<none>"},
        // Archive entries (their order against loose files: below).
        {"y.txt", "b"},
        {"z.txt", "a"},
        // "::" names, relative to the working directory.
        {"::settings.xml", "work settings"},
        {"::Settings.XML", "work settings"},
        {"::assets/settings.xml", "asset settings"},
        {"::missing.xml", "<none>"},
        // Roots.
        {"user:a.xml", "A"},
        {"USER:A.XML", "A"},
        {"user:custom/c.mcq", "C"},
        {"user:custom\\c.mcq", "C"},
        {"common:shared.txt", "S"},
        {"desktop:note.txt", "D"},
        {"user:missing.txt", "<none>"},
        {"user:", "<none>"},
        {"user:custom", "<none>"},
        // Nothing leads out of a root.
        {"user:../outside.txt", "<none>"},
        {"common:custom/../../outside.txt", "<none>"},
        {"desktop:..\\outside.txt", "<none>"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(ReadVirtual(c.name), c.content) << c.name;
        EXPECT_EQ(FileExists(c.name), std::strcmp(c.content, "<none>") != 0) << c.name;
    }
}

TEST_F(FileSystemTest, IndexKeepsTheOnDiskSpelling)
{
    // Keys are lower-case, but ResolvePath returns the spelling found on disk.
    EXPECT_EQ(std::string(ResolvePath("fonts/default.mvec", true).CStr()), Asset("Fonts/Default.MVEC"));
    EXPECT_EQ(std::string(ResolvePath("RESOURCES/LESCONT/06017.lsn", true).CStr()),
              Asset("resources/lescont/06017.LSN"));
    EXPECT_TRUE(ResolveLocation("y.txt", true).IsArchive());
    // An archive entry has no path of its own; its resolved path starts with "@".
    EXPECT_EQ(std::string(ResolvePath("y.txt", true).CStr()).substr(0, 1), "@");

    // A file that appears under a root after the index was built is found
    // whatever its case on disk.
    WriteBytes(m_temp / "user/Later/Mixed.TXT", "later");
    // The file is written after SetUp built the index, so it is found by a case-insensitive search
    // on disk, not by a key.
    EXPECT_EQ(ReadVirtual("user:later/mixed.txt"), "later");
    EXPECT_EQ(std::string(ResolvePath("user:LATER/MIXED.txt", true).CStr()), m_temp / "user/Later/Mixed.TXT");
}

TEST_F(FileSystemTest, ExclusionList)
{
    // Both the excluded file and the excluded folder come from final.txt and are matched without
    // case.
    EXPECT_FALSE(IsNotExcluded("Scripts/Debug.lua"));
    EXPECT_FALSE(IsNotExcluded("secret"));
    EXPECT_TRUE(IsNotExcluded("scripts/other.lua"));

    ResetFileSystem();
    // A true second argument adds names to the exclusion list; the tab separates them just as
    // spaces do.
    EXPECT_FALSE(ParseFileList("one\ttwo", true));
    EXPECT_FALSE(IsNotExcluded("TWO"));
    EXPECT_TRUE(ParseFileList("three -* four", true));  // "-*" drops every name before it
    EXPECT_TRUE(IsNotExcluded("one"));
    EXPECT_TRUE(IsNotExcluded("three"));
    EXPECT_FALSE(IsNotExcluded("four"));
    // A false second argument removes the name again, case-insensitively.
    EXPECT_FALSE(ParseFileList("FOUR", false));
    EXPECT_TRUE(IsNotExcluded("four"));
}

TEST_F(FileSystemTest, ExcludedNamesCanStillBeWrittenUnderRoots)
{
    // The name is excluded, yet a write to a root still goes through.
    ParseFileList("user:blocked.txt", true);
    EXPECT_TRUE(WriteVirtual("user:blocked.txt", "w"));
    EXPECT_EQ(ReadBytes(m_temp / "user/blocked.txt"), "w");
}

// Keys come back lower-case and in byte order. A listing holds only files: "resources" without
// recursion is empty. Listing "" gives the top files and the archive entries with "user:" and
// "common:" files mixed in by byte order; "desktop:note.txt" is missing although it opens, so the
// desktop root adds no keys.
TEST_F(FileSystemTest, ListsKeysInByteOrder)
{
    EXPECT_THAT(List("user:", false), ElementsAre("user:a.xml", "user:b.xml"));
    EXPECT_THAT(List("USER:", true), ElementsAre("user:a.xml", "user:b.xml", "user:custom/c.mcq"));
    EXPECT_THAT(List("user:custom", false), ElementsAre("user:custom/c.mcq"));
    EXPECT_THAT(List("common:", false), ElementsAre("common:shared.txt"));
    // A folder name is a whole component: no "fonts-old/a", no "fontsx.png".
    EXPECT_THAT(List("fonts", true), ElementsAre("fonts/default.mvec"));
    EXPECT_THAT(List("fonts/", false), ElementsAre("fonts/default.mvec"));
    EXPECT_THAT(List("resources", false), ElementsAre());
    EXPECT_THAT(List("resources", true), ElementsAre("resources/lescont/06017.lsn"));
    EXPECT_THAT(List("missing", true), ElementsAre());
    // The top of the asset folder: loose files and archive entries alike, and
    // the files directly in the roots.
    EXPECT_THAT(List("", false), ElementsAre("a.bkp", "b.bkp", "common:shared.txt", "fontsx.png", "settings.xml",
                                             "user:a.xml", "user:b.xml", "x.png", "y.txt", "z.txt"));
}

TEST_F(FileSystemTest, ListingResumesFromACursor)
{
    // The cursor sits on user:a.xml, so the next call moves it to user:b.xml.
    TSharedString cursor = "user:a.xml";
    ASSERT_TRUE(ListDirectory("user:", cursor, true));
    EXPECT_STREQ(cursor.CStr(), "user:b.xml");
    // "a" sorts before every "user:" key, so the folder's first key is returned.
    cursor = "a";  // before the folder: starts at its first key
    ASSERT_TRUE(ListDirectory("user:", cursor, false));
    EXPECT_STREQ(cursor.CStr(), "user:a.xml");
    cursor = "user:custom/c.mcq";
    // The cursor is already on the last key, so the call returns false.
    EXPECT_FALSE(ListDirectory("user:", cursor, true));
}

TEST_F(FileSystemTest, NameEntersTheIndexOnlyOnceWritten)
{
    EXPECT_FALSE(FileExists("user:new.txt"));
    // ResolvePath with false returns a place to write to without adding a key, as the listing that
    // follows shows.
    EXPECT_FALSE(ResolvePath("user:new.txt", false).IsEmpty());  // a place to write to
    EXPECT_FALSE(FileExists("user:new.txt"));
    EXPECT_THAT(List("user:", false), ElementsAre("user:a.xml", "user:b.xml"));

    // The ".." component is refused before any folder is created.
    TFileHandle* failed = FileOpen("user:no/such/../x", kFileWriteBinary);
    EXPECT_EQ(failed, nullptr);

    // The key is lower-cased, while the file is created at the given path below the user root.
    ASSERT_TRUE(WriteVirtual("User:New.txt", "hello"));
    EXPECT_TRUE(FileExists("user:new.txt"));
    EXPECT_THAT(List("user:", false), ElementsAre("user:a.xml", "user:b.xml", "user:new.txt"));
    EXPECT_EQ(ReadBytes(m_temp / "user/new.txt"), "hello");

    EXPECT_TRUE(DeleteFile("user:NEW.txt"));
    EXPECT_FALSE(FileExists("user:new.txt"));
    EXPECT_FALSE(Exists(m_temp / "user/new.txt"));
    // A second delete of the same name finds nothing and fails.
    EXPECT_FALSE(DeleteFile("user:new.txt"));
}

TEST_F(FileSystemTest, WritingCreatesMissingFolders)
{
    ASSERT_TRUE(WriteVirtual("user:a/b/c.txt", "deep"));
    EXPECT_EQ(ReadBytes(m_temp / "user/a/b/c.txt"), "deep");
    ASSERT_TRUE(WriteVirtual("common:x/y.txt", "shared", kFileWriteText));
    EXPECT_EQ(ReadBytes(m_temp / "common/x/y.txt"), "shared");
    // An existing folder of another case is used, not doubled.
    ASSERT_TRUE(WriteVirtual("user:CUSTOM/new.mcq", "n"));
    EXPECT_EQ(ReadBytes(m_temp / "user/custom/new.mcq"), "n");
    // Appending.
    ASSERT_TRUE(WriteVirtual("user:a/b/c.txt", "+more", kFileAppendBinary));
    EXPECT_EQ(ReadVirtual("user:a/b/c.txt"), "deep+more");
    // A file where a folder should be: the open fails.
    EXPECT_FALSE(WriteVirtual("user:a.xml/inner.txt", "x"));
}

TEST_F(FileSystemTest, LongFolderPathsAreNotCut)
{
    // Three folders of 100 characters: every path below them is longer than 255.
    const std::string folders = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    WriteBytes(Asset(folders + "/Deep.TXT"), "deep asset");
    // 300 characters of folders plus the asset folder make every path longer than 255, so a path
    // cut at that length would fail here.
    ASSERT_GT(Asset(folders).size(), 300u);
    // Rebuilt because the deep file was written after SetUp built the index.
    BuildPathIndex();
    const std::string key = folders + "/deep.txt";
    EXPECT_EQ(ReadVirtual(key.c_str()), "deep asset");
    EXPECT_THAT(List(folders.c_str(), false), ElementsAre(key));

    const std::string userName = "user:" + folders + "/new.txt";
    ASSERT_TRUE(WriteVirtual(userName.c_str(), "deep user"));
    EXPECT_EQ(ReadBytes(m_temp / ("user/" + folders + "/new.txt")), "deep user");
    EXPECT_THAT(List(("user:" + folders).c_str(), false), ElementsAre(userName));
}

TEST_F(FileSystemTest, ParentComponentsAreRefusedInEveryMode)
{
    const char* names[] = {"user:../escape.txt", "common:../escape.txt", "desktop:../escape.txt",
                           "user:a/../../escape.txt", "user:..\\escape.txt"};
    for (const char* name : names) {
        // The loop depends on the mode constants running in a row from kFileReadBinary to
        // kFileAppendText.
        for (int mode = kFileReadBinary; mode <= kFileAppendText; ++mode)
            EXPECT_EQ(FileOpen(name, mode), nullptr) << name << " mode " << mode;
        EXPECT_TRUE(ResolvePath(name, false).IsEmpty()) << name;
        EXPECT_FALSE(WriteFileAtomically(name, "x", 1)) << name;
    }
    // No mode created a file outside the roots.
    EXPECT_FALSE(Exists(m_temp / "escape.txt"));
}

TEST_F(FileSystemTest, DeletesOnlyUserAndCommonFiles)
{
    // Deletion is refused for asset files, archive entries, escaping names, "::" names, the
    // desktop root and missing files.
    const char* refused[] = {"assets/x.png",     "x.png",           "y.txt", "user:../outside.txt", "::settings.xml",
                             "desktop:note.txt", "user:missing.txt"};
    for (const char* name : refused)
        EXPECT_FALSE(DeleteFile(name)) << name;
    EXPECT_TRUE(Exists(Asset("x.png")));
    EXPECT_TRUE(Exists(m_temp / "outside.txt"));
    EXPECT_TRUE(Exists(m_temp / "settings.xml"));
    EXPECT_TRUE(Exists(m_temp / "desktop/note.txt"));
    // The refused delete of an archive entry left its key in place.
    EXPECT_EQ(ReadVirtual("y.txt"), "b");

    EXPECT_TRUE(DeleteFile("common:shared.txt"));
    EXPECT_FALSE(Exists(m_temp / "common/shared.txt"));
    // The deleted file's key is gone as well, so the common root lists nothing.
    EXPECT_THAT(List("common:", true), ElementsAre());
}

TEST_F(FileSystemTest, ReadOnlyUserFileCanBeRead)
{
    WriteBytes(m_temp / "user/ro.txt", "read only");
    // 0444 removes write permission for everyone, so the read below succeeds only if a read open
    // asks for no write access.
    ASSERT_EQ(chmod((m_temp / "user/ro.txt").c_str(), 0444), 0);
    EXPECT_TRUE(FileExists("user:ro.txt"));
    EXPECT_EQ(ReadVirtual("user:ro.txt"), "read only");
}

TEST_F(FileSystemTest, MemoryBlocks)
{
    static const char kCursor[] = "PNG bytes";
    // 9 is the length of "PNG bytes" without its terminator, so the whole text reads back.
    RegisterMemoryFile("__SystemCursor__.png", kCursor, 9);
    EXPECT_EQ(ReadVirtual("__systemcursor__.png"), "PNG bytes");
    EXPECT_TRUE(ResolveLocation("__systemcursor__.png", true).IsMemory());
    // A memory block can be read but never opened for writing.
    EXPECT_EQ(FileOpen("__systemcursor__.png", kFileWriteBinary), nullptr);
    BuildPathIndex();  // registered blocks outlive a rebuild
    EXPECT_TRUE(FileExists("__systemcursor__.png"));
    // A null block of size 0 unregisters the name.
    RegisterMemoryFile("__systemcursor__.png", nullptr, 0);
    EXPECT_FALSE(FileExists("__systemcursor__.png"));

    RegisterMemoryFile("block.bin", kCursor, 3);
    // Unlike asset files, a memory block can be deleted; here the first 3 bytes were registered.
    EXPECT_TRUE(DeleteFile("block.bin"));
    EXPECT_FALSE(FileExists("block.bin"));
}

TEST_F(FileSystemTest, EmbeddedRunIndexesNoRoots)
{
    // With the "activex" global set, the rebuild leaves out the root files, yet root names still
    // resolve on disk.
    SetGlobal("activex", "1");
    BuildPathIndex();
    EXPECT_THAT(List("user:", true), ElementsAre());
    EXPECT_THAT(List("common:", true), ElementsAre());
    EXPECT_TRUE(FileExists("fonts/default.mvec"));
    EXPECT_TRUE(FileExists("user:a.xml"));
    EXPECT_EQ(ReadVirtual("user:custom/c.mcq"), "C");
}

TEST_F(FileSystemTest, AtomicWrite)
{
    ASSERT_TRUE(WriteFileAtomically("user:prefs/prefs.dat", "first", 5));
    EXPECT_EQ(ReadBytes(m_temp / "user/prefs/prefs.dat"), "first");
    EXPECT_TRUE(FileExists("user:prefs/prefs.dat"));

    // Sets a permission that differs from the one a new file would get, so the check below shows
    // that replacing the file keeps it.
    ASSERT_EQ(chmod((m_temp / "user/prefs/prefs.dat").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically("user:prefs/prefs.dat", "second", 6));
    EXPECT_EQ(ReadVirtual("user:prefs/prefs.dat"), "second");
    struct stat info;
    ASSERT_EQ(stat((m_temp / "user/prefs/prefs.dat").c_str(), &info), 0);
    // Masks the mode down to its permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the file is left in its folder.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_temp / "user/prefs"))
        left.push_back(entry.path().filename().string());
    // No temporary file of the two atomic writes is left behind.
    EXPECT_THAT(left, ElementsAre("prefs.dat"));

    // A null buffer is accepted when the length is zero and gives an empty file.
    ASSERT_TRUE(WriteFileAtomically("user:empty.dat", nullptr, 0));
    EXPECT_EQ(ReadBytes(m_temp / "user/empty.dat"), "");

    // A folder in the way: the write fails, logs, and the old file stays.
    EXPECT_FALSE(WriteFileAtomically("user:a.xml/inner", "x", 1));
    EXPECT_THAT(m_log.Text(), HasSubstr("WriteFileAtomically: cannot write"));
    EXPECT_EQ(ReadBytes(m_temp / "user/a.xml"), "A");
    // A null buffer with a non-zero length is refused.
    EXPECT_FALSE(WriteFileAtomically("user:bad.dat", nullptr, 4));
    EXPECT_FALSE(WriteFileAtomically("y.txt", "x", 1));  // an archive entry
}

TEST_F(FileSystemTest, LinkGivesAFileASecondName)
{
    // Creates the missing "kept" folder and adds the new name to the index.
    ASSERT_TRUE(LinkFile("user:a.xml", "user:kept/a.xml.old"));
    EXPECT_EQ(ReadVirtual("user:kept/a.xml.old"), "A");
    EXPECT_THAT(List("user:kept", false), ElementsAre("user:kept/a.xml.old"));
    struct stat first, second;
    ASSERT_EQ(stat((m_temp / "user/a.xml").c_str(), &first), 0);
    ASSERT_EQ(stat((m_temp / "user/kept/a.xml.old").c_str(), &second), 0);
    // The same inode proves a hard link, not a copy.
    EXPECT_EQ(first.st_ino, second.st_ino) << "one file, two names";

    EXPECT_FALSE(LinkFile("user:b.xml", "user:kept/a.xml.old"));  // never over a file
    EXPECT_EQ(ReadVirtual("user:kept/a.xml.old"), "A");
    EXPECT_FALSE(LinkFile("user:missing.xml", "user:m.xml"));
    EXPECT_FALSE(LinkFile("y.txt", "user:y.txt"));  // an archive entry has no file of its own
    EXPECT_FALSE(LinkFile("user:a.xml", "user:../escape.xml"));
    EXPECT_FALSE(Exists(m_temp / "user/y.txt"));
    EXPECT_FALSE(Exists(m_temp / "escape.xml"));
}

// The index is built in order and every entry replaces what its key held: a
// folder's archives, then its files and sub-folders in byte order, then the
// data folders. Every archive is read from the top of the asset folder under
// its name, whichever folder listed it.
TEST(ArchivePrecedence, NamesResolveToTheLatestEntry)
{
    // This test has no fixture, so it resets the globals itself here and again at the end.
    TempFolder temp;
    LogCapture log{temp / "log"};
    ResetFileSystem();
    ClearFrameworkGlobals();
    unsetenv("TOLVA_ASSET_DIR");
    auto asset = [&](const std::string& relative) { return temp / ("assets/" + relative); };

    WriteArchive(asset("a.bkp"), {{"X.png", "a"}, {"w.txt", "a"}, {"y.txt", "a"}, {"zz/q.txt", "a"}});
    WriteArchive(asset("b.bkp"), {{"y.txt", "b"}});
    WriteArchive(asset("c.bkp"), {{"t.txt", "c"}});
    WriteArchive(asset("late.bkp"), {{"v.txt", "late"}});
    WriteBytes(asset("x.png"), "loose");
    WriteBytes(asset("t.txt"), "loose");
    WriteBytes(asset("v.txt"), "loose");
    WriteBytes(asset("zz/q.txt"), "loose");
    // Archives listed below the top: one with a namesake at the top, one without.
    WriteArchive(asset("zz/late.bkp"), {{"v.txt", "impostor"}, {"imp.txt", "impostor"}});
    WriteArchive(asset("sub/own.bkp"), {{"own.txt", "own"}, {"w.txt", "own"}});
    // The same in a data folder.
    WriteArchive(temp / "user/c.bkp", {{"t.txt", "user"}, {"s.txt", "user"}});
    WriteArchive(temp / "user/mine.bkp", {{"m.txt", "user"}, {"x.png", "user"}});

    SetWorkingDirectory(temp.Path());
    SetRootDirectories(temp / "user", temp / "common", temp / "desktop");
    BuildPathIndex();

    // Traced through the build order: the top folder's archives a, b, c and late go in first; then
    // the loose files t.txt, v.txt and x.png replace their entries. Next come the sub-folders:
    // sub/own.bkp looks for a top "own.bkp", finds none and adds nothing; zz/late.bkp reads the
    // top late.bkp again, so v.txt reads "late" and "impostor" never appears; the loose zz/q.txt
    // then replaces a.bkp's entry. Last, user/c.bkp reads the top c.bkp, so t.txt reads "c", and
    // mine.bkp adds nothing.
    const struct {
        const char* what;
        const char* name;
        const char* content;
    } cases[] = {
        {"a loose file beats its own folder's archive", "x.png", "loose"},
        {"and an archive of a folder above it", "zz/q.txt", "loose"},
        {"an archive entry with no loose file", "w.txt", "a"},
        {"of two archives in one folder, the later", "y.txt", "b"},
        {"a later sub-folder's archive beats a loose file", "v.txt", "late"},
        {"that archive is the top one of its name", "imp.txt", "<none>"},
        {"a sub-folder's archive without a namesake at the top brings nothing", "own.txt", "<none>"},
        {"a data folder's archive reads its namesake at the top again", "t.txt", "c"},
        {"but nothing of its own", "s.txt", "<none>"},
        {"a data folder's archive without a namesake brings nothing", "m.txt", "<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadVirtual(c.name), c.content) << c.what;
        EXPECT_EQ(FileExists(c.name), std::strcmp(c.content, "<none>") != 0) << c.what;
    }
    // The data folder's archive files stay plain files of their folder.
    EXPECT_EQ(ReadVirtual("user:mine.bkp").substr(0, 4), "BKPK");
    // Resets the file system, since there is no TearDown to do it.
    ResetFileSystem();
}

TEST_F(FileSystemTest, BrokenArchiveInTheAssetsIsLoggedAndSkipped)
{
    WriteBytes(Asset("broken.bkp"), "NOPE and some more bytes");
    // The literal is split so that "abc" is not read as further hex digits of the preceding
    // escape. The explicit length of 12 keeps the embedded zero bytes that a C string would cut
    // off.
    file_test::WriteBytes(Asset("cut.bkp"), std::string("BKPK\x05\x00\x00\x00\x03"
                                                        "abc",
                                                        12));
    m_log.Clear();
    BuildPathIndex();
    EXPECT_THAT(m_log.Text(), HasSubstr("broken.bkp is not a flat file archive"));
    EXPECT_THAT(m_log.Text(), HasSubstr("cut.bkp: directory ends after 0 of 5 entries"));
    // The broken archives are skipped while the good ones still load.
    EXPECT_EQ(ReadVirtual("y.txt"), "b");
    EXPECT_TRUE(FileExists("broken.bkp"));  // still a file of the asset folder
}

TEST_F(FileSystemTest, FolderLinkLoopIsIndexedOnce)
{
    // "loop" points back at the asset folder itself, so a walk that followed it without a check
    // would never end.
    ASSERT_EQ(symlink(Asset("").c_str(), Asset("loop").c_str()), 0);
    BuildPathIndex();
    EXPECT_TRUE(FileExists("fonts/default.mvec"));
    EXPECT_FALSE(FileExists("loop/fonts/default.mvec"));
}

// Links to folders in the program's asset folder (a packager's choice) are
// followed: to a folder elsewhere, under the link's name; a link that leads
// back into the tree, or round a loop, enters nothing twice, and a folder of
// the tree keeps its own name even when a link to it sorts first; a chain of
// links is bounded by the walk's depth. The user's folder follows none.
TEST_F(FileSystemTest, FolderLinksOfTheAssetFolderAreFollowedOnceAndBounded)
{
    TempFolder elsewhere;
    WriteBytes(elsewhere / "pictures/a.png", "picture");
    WriteBytes(elsewhere / "pictures/deeper/b.png", "deeper");
    ASSERT_EQ(symlink((elsewhere / "pictures").c_str(), Asset("images").c_str()), 0);
    ASSERT_EQ(symlink(Asset("Fonts").c_str(), Asset("Afonts").c_str()), 0);  // sorts first
    ASSERT_EQ(symlink(Asset("").c_str(), Asset("images2").c_str()), 0);
    // "round" leads back to its own parent folder, which forms a loop outside the asset tree.
    ASSERT_EQ(symlink("../pictures", (elsewhere / "pictures/round").c_str()), 0);
    std::string link = Asset("chain");
    // Each step links the previous name to a new folder cN holding x.txt and places the next link
    // inside it, giving kMaxIndexDepth + 6 chained links below "chain".
    for (int step = 0; step < kMaxIndexDepth + 6; ++step) {
        const std::string target = elsewhere / ("c" + std::to_string(step));
        WriteBytes(target + "/x.txt", "x");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        link = target + "/next";
    }
    TempFolder user;
    WriteBytes(elsewhere / "shared/s.txt", "s");
    ASSERT_EQ(symlink((elsewhere / "shared").c_str(), (user / "shared").c_str()), 0);
    // All three roots point to one folder that holds only a link.
    SetRootDirectories(user.Path(), user.Path(), user.Path());

    BuildPathIndex();
    const std::vector<std::string> keys = List("", true);
    const auto indexed = [&](const std::string& name) {
        return std::find(keys.begin(), keys.end(), name) != keys.end();
    };
    EXPECT_TRUE(indexed("images/a.png"));
    EXPECT_TRUE(indexed("images/deeper/b.png"));
    EXPECT_EQ(ReadVirtual("images/a.png"), "picture");
    EXPECT_FALSE(indexed("images/round/a.png")) << "round a loop";
    EXPECT_TRUE(indexed("fonts/default.mvec"));
    EXPECT_FALSE(indexed("afonts/default.mvec")) << "the folder keeps its own name";
    EXPECT_FALSE(indexed("images2/fonts/default.mvec")) << "back into the tree";
    // The chain: a link counts as a level, down to the walk's depth.
    std::string name;
    for (int step = 0; step < kMaxIndexDepth + 6; ++step) {
        name += step == 0 ? "chain/" : "next/";
        // At step s the name has s + 1 linked folders, so x.txt is indexed only while s is below
        // kMaxIndexDepth; for example, step kMaxIndexDepth - 1 is the last one found.
        EXPECT_EQ(indexed(name + "x.txt"), step < kMaxIndexDepth) << step;
    }
    EXPECT_TRUE(List("user:", true) == std::vector<std::string>{}) << "the user's link is not followed";
}

// A folder that holds more names than the walk takes is entered only so far,
// with a line in the log; its other files are still found when asked for.
TEST_F(FileSystemTest, TheWalkStopsAtItsLimit)
{
    // Thirty files in one folder exceed the limit of 10 used below.
    for (int i = 0; i < 30; ++i)
        WriteBytes(m_temp / ("crowd/sub/" + std::to_string(i) + ".txt"), "c");
    ResetFileSystem();
    SetWorkingDirectory(m_temp.Path());
    SetRootDirectories(m_temp / "crowd", m_temp / "crowd", m_temp / "crowd");
    m_log.Clear();
    // Walks crowd as the "user:" root with a limit of 10 names.
    IndexDirectory(m_temp / "crowd", "user:", 10);
    // The folder "sub" is one of the ten names.
    EXPECT_EQ(List("user:", true).size(), 9u);
    EXPECT_THAT(m_log.Text(), HasSubstr("crowd holds more than 10 names"));
    // 29.txt may have no key, but it is still found on disk when asked for by name.
    EXPECT_TRUE(FileExists("user:sub/29.txt"));
}

TEST_F(FileSystemTest, FullPaths)
{
    // A relative name is joined to the working directory, and "." and ".." are collapsed.
    EXPECT_EQ(std::string(GetFullPath("a/./b/../c.txt").CStr()), m_temp / "a/c.txt");
    // Doubled and trailing separators are removed.
    EXPECT_EQ(std::string(GetFullPath("/x//y/").CStr()), "/x/y");
    EXPECT_TRUE(GetFullPath("").IsEmpty());
    EXPECT_EQ(std::string(GetCurrentDir().CStr()), m_temp.Path());
}

TEST_F(FileSystemTest, AssetFolderFromTheEnvironment)
{
    TempFolder other;
    WriteBytes(other / "only-here.txt", "elsewhere");
    setenv("TOLVA_ASSET_DIR", other.Path().c_str(), 1);
    // The variable is read while the index is built and keeps its effect after being unset.
    BuildPathIndex();
    unsetenv("TOLVA_ASSET_DIR");
    EXPECT_EQ(GetAssetFolder(), other.Path());
    EXPECT_EQ(ReadVirtual("only-here.txt"), "elsewhere");
    // "::assets/" follows the asset folder even when it lies outside the working directory.
    EXPECT_EQ(ReadVirtual("::assets/only-here.txt"), "elsewhere");
    // The fixture's assets are no longer indexed.
    EXPECT_FALSE(FileExists("fonts/default.mvec"));
}

class RootDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFileSystem();
        ClearFrameworkGlobals();
        // Clears these variables so that the environment of the machine running the tests cannot
        // change the roots.
        for (const char* name : kVariables)
            unsetenv(name);
        // The embedded run uses this folder for all three roots.
        SetWorkingDirectory(m_temp / "program");
    }
    void TearDown() override
    {
        for (const char* name : kVariables)
            unsetenv(name);
        ResetFileSystem();
        ClearFrameworkGlobals();
    }
    static constexpr const char* kVariables[] = {"TOLVA_USER_DIR", "TOLVA_COMMON_DIR", "TOLVA_DESKTOP_DIR",
                                                 "XDG_DESKTOP_DIR", "XDG_DATA_HOME"};
    TempFolder m_temp;
};

TEST_F(RootDirectoryTest, DataFolderFromPublisherAndGameName)
{
    setenv("XDG_DATA_HOME", (m_temp / "data").c_str(), 1);
    // Points at a folder that does not exist, so the desktop root falls back to the user root.
    setenv("XDG_DESKTOP_DIR", (m_temp / "no-desktop").c_str(), 1);
    SetGlobal("publisher", "Maker");
    SetGlobal("gamename", "Typing Game");
    SetDefaultRootDirectories(false);
    // The user root is the data folder, then the publisher, then the game name, and the folder is
    // created.
    EXPECT_EQ(GetUserRoot(), m_temp / "data/Maker/Typing Game");
    EXPECT_TRUE(std::filesystem::is_directory(GetUserRoot()));
    EXPECT_EQ(GetCommonRoot(), GetUserRoot());
    EXPECT_EQ(GetDesktopRoot(), GetUserRoot());  // no desktop folder: the user root
}

TEST_F(RootDirectoryTest, DefaultNamesAndOverrides)
{
    setenv("XDG_DATA_HOME", (m_temp / "data").c_str(), 1);
    std::filesystem::create_directories(m_temp / "desk");
    setenv("TOLVA_COMMON_DIR", (m_temp / "common").c_str(), 1);
    setenv("TOLVA_DESKTOP_DIR", (m_temp / "desk").c_str(), 1);
    SetDefaultRootDirectories(false);
    // Without publisher and game name globals, default folder names are used.
    EXPECT_EQ(GetUserRoot(), m_temp / "data/Brightoak/Fernhollow Application");
    EXPECT_EQ(GetCommonRoot(), m_temp / "common");
    // An overridden common root is created as well.
    EXPECT_TRUE(std::filesystem::is_directory(GetCommonRoot()));
    EXPECT_EQ(GetDesktopRoot(), m_temp / "desk");

    // The trailing slash is dropped from the override.
    setenv("TOLVA_USER_DIR", (m_temp / "user/").c_str(), 1);
    SetDefaultRootDirectories(false);
    EXPECT_EQ(GetUserRoot(), m_temp / "user");
}

TEST_F(RootDirectoryTest, EmbeddedRunUsesTheProgramFolder)
{
    SetDefaultRootDirectories(true);
    EXPECT_EQ(GetUserRoot(), m_temp / "program");
    EXPECT_EQ(GetCommonRoot(), m_temp / "program");
    EXPECT_EQ(GetDesktopRoot(), m_temp / "program");
}

TEST_F(RootDirectoryTest, EmptyRootResolvesNothing)
{
    SetRootDirectories("", "", "");
    // With empty roots a root name gives no place to write to, and the open for writing fails as
    // well.
    EXPECT_TRUE(ResolvePath("user:x.txt", false).IsEmpty());
    EXPECT_EQ(FileOpen("user:x.txt", kFileWriteBinary), nullptr);
}

}  // namespace
