// The local file system of the file browser: open, read, write and close on
// a request record (never blocking, never inherited, never past 2 GB), folder
// listings with kinds and 64-bit sizes, and the paths the browser starts
// from.
#include "screens/app/local_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/archive_writer.h"
#include "framework/file_system.h"
#include "tests/framework/file_test_support.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;

// A file of that size whose bytes take no room on the disk.
void MakeSparseFile(const std::string& path, off_t size)
{
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // O_TRUNC sets any earlier file back to zero length, and ftruncate then grows it to the exact
    // size. The added bytes read as zeros. A failed ASSERT here returns only from this helper, so
    // the calling test carries on.
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// One request record is passed to Open, Read, Write and Close in turn. Each call reads the fields
// the test or an earlier call set (path, fd, buffer, position, counts) and writes its answer back
// into fd, size or the results.
TEST(LocalFileSystemTest, OpensReadsWritesAndClosesAtPositions)
{
    TempFolder temp;
    const std::string path = temp / "data.bin";
    WriteBytes(path, "0123456789");
    ZLocalFileSystem& files = ZLocalFileSystem::Get();

    ZFileRequest request;
    request.path = path.c_str();
    // The file is opened for reading and writing so that the Write further down can succeed.
    request.openFlags = O_RDWR;
    ASSERT_TRUE(files.Open(request));
    EXPECT_GE(request.fd, 0);
    // The size of "0123456789" is recorded at open, so it is 10.
    EXPECT_EQ(request.size, 10);
    // Close-on-exec is one of the descriptor flags (F_GETFD), and non-blocking is one of the
    // status flags (F_GETFL), so each needs its own query.
    EXPECT_NE(fcntl(request.fd, F_GETFD) & FD_CLOEXEC, 0) << "a child process inherits no open file";
    EXPECT_EQ(fcntl(request.fd, F_GETFL) & O_NONBLOCK, 0) << "the file reads as the caller asked";

    char buffer[16] = {};
    request.buffer = buffer;
    // Position 3 with count 4 takes bytes 3 to 6 of "0123456789", which is "3456". The read starts
    // at the given offset, not at a shared file cursor.
    request.position = 3;
    request.readCount = 4;
    ASSERT_TRUE(files.Read(request));
    EXPECT_EQ(request.readResult, 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");

    // Past the end: nothing read, no failure.
    request.position = 12;
    // readCount is still 4, but the file ends at 10, so nothing is left to read. readResult is 0
    // and the call still succeeds.
    ASSERT_TRUE(files.Read(request));
    EXPECT_EQ(request.readResult, 0);

    char patch[] = "AB";
    request.buffer = patch;
    // Two bytes are written at offset 8, so "89" becomes "AB" and the length stays 10. writeCount
    // is 2, so the zero that ends the patch array is not written.
    request.position = 8;
    request.writeCount = 2;
    ASSERT_TRUE(files.Write(request));
    EXPECT_EQ(request.writeResult, 2);

    // Close sets fd back to -1. That is why the second Close finds no descriptor and returns
    // false.
    ASSERT_TRUE(files.Close(request));
    EXPECT_EQ(request.fd, -1);
    EXPECT_FALSE(files.Close(request)) << "a second close finds nothing to close";
    // The check runs after Close, so it reads what actually reached the file.
    EXPECT_EQ(ReadBytes(path), "01234567AB");
}

// Failures set the results to -1 and never block: a pipe nobody writes to is
// refused at once.
TEST(LocalFileSystemTest, RefusesWhatIsNotAReadableRegularFileOfAtMost2GB)
{
    // Six cases are covered: a missing file, a folder, a FIFO, a character device, one byte over
    // INT32_MAX, and exactly INT32_MAX. Only the last one opens.
    TempFolder temp;
    WriteBytes(temp / "folder/x", "");
    ASSERT_EQ(mkfifo((temp / "pipe.txt").c_str(), 0600), 0);
    MakeSparseFile(temp / "max.bin", INT32_MAX);
    // The value is cast to off_t before adding 1, so INT32_MAX + 1 (2147483648) does not overflow
    // int.
    MakeSparseFile(temp / "huge.bin", static_cast<off_t>(INT32_MAX) + 1);
    ZLocalFileSystem& files = ZLocalFileSystem::Get();
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {{temp / "missing.txt", false}, {temp / "folder", false},   {temp / "pipe.txt", false},
                          {"/dev/null", false},          {temp / "huge.bin", false}, {temp / "max.bin", true}};
    for (const Case& c : cases) {
        ZFileRequest request;
        request.path = c.path.c_str();
        request.openFlags = O_RDONLY;
        EXPECT_EQ(files.Open(request), c.opens) << c.path;
        if (c.opens) {
            // The largest accepted file reports its size as 2147483647, which still fits the int32
            // field.
            EXPECT_EQ(request.size, INT32_MAX);
            EXPECT_TRUE(files.Close(request));
        } else {
            // A refused open leaves fd and size at -1, never at a partial value.
            EXPECT_EQ(request.fd, -1) << c.path;
            EXPECT_EQ(request.size, -1) << c.path;
        }
    }
    // This request has no path set at all, and it is refused just like a bad path.
    ZFileRequest none;
    EXPECT_FALSE(files.Open(none)) << "no path";
    EXPECT_EQ(none.size, -1);
}

// Each case breaks one field of a copy of a good open request, so the failure can come only from
// that field.
TEST(LocalFileSystemTest, ReadAndWriteRefuseBadRequests)
{
    TempFolder temp;
    const std::string path = temp / "data.bin";
    WriteBytes(path, "0123");
    ZLocalFileSystem& files = ZLocalFileSystem::Get();
    ZFileRequest open;
    open.path = path.c_str();
    ASSERT_TRUE(files.Open(open));
    char buffer[4];
    struct Case {
        const char* what;
        int32_t fd;
        int32_t position;
        int32_t count;
        void* buffer;
    };
    const Case cases[] = {{"no descriptor", -1, 0, 1, buffer},
                          {"negative position", open.fd, -1, 1, buffer},
                          {"negative count", open.fd, 0, -1, buffer},
                          {"no buffer", open.fd, 0, 1, nullptr}};
    for (const Case& c : cases) {
        ZFileRequest request = open;
        request.fd = c.fd;
        request.position = c.position;
        request.readCount = c.count;
        request.writeCount = c.count;
        request.buffer = c.buffer;
        // The results are seeded with 7, so a -1 afterwards proves that Read and Write each wrote
        // their result even when they refused.
        request.readResult = request.writeResult = 7;
        EXPECT_FALSE(files.Read(request)) << c.what;
        EXPECT_EQ(request.readResult, -1) << c.what;
        EXPECT_FALSE(files.Write(request)) << c.what;
        EXPECT_EQ(request.writeResult, -1) << c.what;
    }
    // Writing to a file opened for reading fails at the system.
    ZFileRequest request = open;
    // The open request set no openFlags, and the file opened for reading only, so this write
    // reaches the system and fails there.
    request.buffer = buffer;
    request.writeCount = 1;
    EXPECT_FALSE(files.Write(request));
    EXPECT_EQ(request.writeResult, -1);
    // The copies shared the same descriptor and none of them closed it, so closing through the
    // original is enough.
    EXPECT_TRUE(files.Close(open));
}

// A listing holds the folders and regular files the wildcard matches, in
// byte order, dot-files included, with sizes past 4 GB; other things are
// left out. The entries are appended after those already there.
TEST(LocalFileSystemTest, ListsFoldersAndRegularFilesWithTheirSizes)
{
    TempFolder temp;
    WriteBytes(temp / "b.txt", "bb");
    WriteBytes(temp / ".bashrc", "x");
    WriteBytes(temp / "A.DOCX", "docx");
    WriteBytes(temp / "sub/inner.txt", "");
    // The size is 2^32 + 5, which does not fit in 32 bits. A listing that truncated sizes would
    // report 5.
    MakeSparseFile(temp / "big.ogg", (static_cast<off_t>(1) << 32) + 5);
    // The FIFO matches "*.txt", and so does the dangling link below, yet "*.txt" lists only b.txt.
    // The link to "sub" counts as a folder, so links are followed to what they point at.
    ASSERT_EQ(mkfifo((temp / "x.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", (temp / "dangling.txt").c_str()), 0);
    ASSERT_EQ(symlink("sub", (temp / "link").c_str()), 0);

    using Kind = FileBrowserEntry::Kind;
    struct Expected {
        const char* name;
        Kind kind;
        uint64_t size;
    };
    struct Case {
        std::string pattern;
        std::vector<Expected> entries;
    };
    // The order is by byte value: '.' (0x2E), then 'A' (0x41), then 'b' (0x62). Capitals therefore
    // sort before lower case. The entries "." and ".." never appear.
    const Case cases[] = {
        {temp / "*",
         {{".bashrc", Kind::kFile, 1},
          {"A.DOCX", Kind::kFile, 4},
          {"b.txt", Kind::kFile, 2},
          {"big.ogg", Kind::kFile, (uint64_t{1} << 32) + 5},
          {"link", Kind::kFolder, 0},
          {"sub", Kind::kFolder, 0}}},
        {temp / "*.txt", {{"b.txt", Kind::kFile, 2}}},
        {temp / "nothing*", {}},
        {temp / "missing/*", {}},
        {temp.Path() + "/", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        FileBrowserEntries entries;
        // A placeholder entry is put in first, so the test can check that new entries are appended
        // after it and it is left in place.
        entries.push_back(std::make_unique<FileBrowserEntry>());
        // count starts at -1 and must end equal to the number of entries added, which is 0 when
        // nothing matches or the folder is missing.
        int32_t count = -1;
        // ListDirectory returns true only when at least one entry was found. An empty match, a
        // missing folder, a bare folder path and an empty pattern all return false.
        EXPECT_EQ(ZLocalFileSystem::Get().ListDirectory(TSharedString(c.pattern.c_str()), entries, count),
                  !c.entries.empty())
            << c.pattern;
        EXPECT_EQ(count, static_cast<int32_t>(c.entries.size())) << c.pattern;
        ASSERT_EQ(entries.size(), c.entries.size() + 1) << c.pattern;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const FileBrowserEntry& entry = *entries[i + 1];
            EXPECT_STREQ(entry.name.CStr(), c.entries[i].name) << c.pattern;
            EXPECT_EQ(entry.kind, c.entries[i].kind) << entry.name.CStr();
            EXPECT_EQ(entry.size, c.entries[i].size) << entry.name.CStr();
        }
    }
}

// The start folder comes from the virtual name with the OS's own spelling,
// even where the program's code page has no such characters; a real path is
// kept as it is; what has no disk path gives nothing.
TEST(LocalFileSystemTest, ResolvesPathsForTheBrowser)
{
    TempFolder temp;
    const std::string desktop = temp / "\xE6\xA1\x8C\xE9\x9D\xA2";  // a desktop named in Chinese
    WriteBytes(desktop + "/Note.txt", "n");
    WriteBytes(temp / "assets/packed.bkp", "");
    TArchiveWriter writer;
    writer.AddEntry("inside.txt", "i");
    ASSERT_TRUE(writer.Write(temp / "assets/packed.bkp")) << writer.GetError();
    static const char kBlock[] = "block";

    // Reset clears any state from earlier tests. The working folder, roots and index must be set
    // before resolving, and the memory file is registered last. The reset at the end keeps this
    // setup from leaking into other tests.
    ResetFileSystem();
    SetWorkingDirectory(temp.Path());
    SetRootDirectories(temp / "user", temp / "user", desktop);
    BuildPathIndex();
    RegisterMemoryFile("block.bin", kBlock, 5);

    struct Case {
        std::string path;
        std::string resolved;
    };
    const Case cases[] = {
        {"desktop:", desktop},
        {"desktop:note.txt", desktop + "/Note.txt"},
        {"/Home/Ana/Mixed Case.TXT", "/Home/Ana/Mixed Case.TXT"},
        {"/a\\b/", "/a\\b/"},
        {"inside.txt", ""},
        {"block.bin", ""},
        {"missing.txt", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ResolvePathForLua(TSharedString(c.path.c_str())).CStr()), c.resolved) << c.path;
    ResetFileSystem();
}

// The extension is the text after the last dot, in lower case ("a.b.mp3" gives "mp3"). A name
// whose only dot leads it, or that ends in a dot, has none. A separator is added unless the path
// already ends in "/". A backslash does not count, and an empty path becomes "/".
TEST(LocalFileSystemTest, ExtensionsAndSeparators)
{
    const std::pair<const char*, const char*> extensions[] = {
        {"A.DOCX", "docx"}, {"notes.Txt", "txt"}, {"a.b.mp3", "mp3"}, {".bashrc", ""},
        {"..", ""},         {"trailing.", ""},    {"none", ""},       {"", ""},
    };
    for (const auto& [name, extension] : extensions)
        EXPECT_STREQ(GetFileExtension(name).CStr(), extension) << name;
    const std::pair<const char*, const char*> folders[] = {
        {"/home/ana", "/home/ana/"}, {"/home/ana/", "/home/ana/"}, {"/", "/"}, {"", "/"}, {"a\\", "a\\/"}};
    for (const auto& [path, folder] : folders)
        EXPECT_STREQ(EnsureTrailingSeparator(path).CStr(), folder) << path;
}

}  // namespace
