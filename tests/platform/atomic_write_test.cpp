// The atomic write: whichever step fails, the write reports it, the old file
// stays whole and no temporary file is left behind; and the hard link.
#include "platform/atomic_write.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;
using platform::FileOperations;

// Puts in operations for one scope and the previous ones back after it.
class ScopedOperations {
public:
    explicit ScopedOperations(FileOperations operations)
        : m_previous(platform::ReplaceFileOperations(std::move(operations)))
    {
    }
    ~ScopedOperations() { platform::ReplaceFileOperations(std::move(m_previous)); }
    ScopedOperations(const ScopedOperations&) = delete;
    ScopedOperations& operator=(const ScopedOperations&) = delete;

private:
    FileOperations m_previous;
};

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(AtomicWrite, AFailingStepLeavesTheOldFileWhole)
{
    // The error number the write reports is the failing step's, not that of
    // the clean-up after it: the learner is told the cause from it.
    const struct {
        const char* what;
        void (*breakStep)(FileOperations&);
        int error;
    } cases[] = {
        {"the temporary file cannot be made",
         [](FileOperations& ops) { ops.open = [](const char*, int, unsigned) { return errno = EACCES, -1; }; }, EACCES},
        {"the disk is full",
         [](FileOperations& ops) { ops.write = [](int, const void*, size_t) { return errno = ENOSPC, -1L; }; }, ENOSPC},
        {"a write that makes no progress",
         [](FileOperations& ops) { ops.write = [](int, const void*, size_t) { return 0L; }; }, EIO},
        {"the flush fails", [](FileOperations& ops) { ops.fsync = [](int) { return errno = EDQUOT, -1; }; }, EDQUOT},
        {"the close reports a late error",
         [](FileOperations& ops) {
             ops.close = [](int fd) {
                 platform::SystemFileOperations().close(fd);
                 return errno = EIO, -1;
             };
         },
         EIO},
        {"the rename is refused",
         [](FileOperations& ops) { ops.rename = [](const char*, const char*) { return errno = EXDEV, -1; }; }, EXDEV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const std::string path = temp / "prefs.dat";
        WriteBytes(path, "the old contents");
        FileOperations ops = platform::SystemFileOperations();
        c.breakStep(ops);
        {
            ScopedOperations scoped(ops);
            errno = 0;
            EXPECT_FALSE(platform::WriteFileAtomically(path, "new", 3));
            EXPECT_EQ(errno, c.error) << std::strerror(errno);
        }
        EXPECT_EQ(ReadBytes(path), "the old contents");
        EXPECT_THAT(FolderNames(temp.Path()), ::testing::ElementsAre("prefs.dat"));
        // With the system's operations back, the next write goes through.
        EXPECT_TRUE(platform::WriteFileAtomically(path, "new", 3));
        EXPECT_EQ(ReadBytes(path), "new");
    }
}

// The id of a process that has ended (and been reaped).
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(AtomicWrite, TemporariesOfKilledWritersGoWithTheNextWrite)
{
    // A writer killed between making its temporary file and the rename left
    // it behind; the next write of the same file removes it. Temporaries of
    // live writers, of other files and other names stay.
    TempFolder temp;
    const std::string dead = std::to_string(EndedProcess());
    const std::string live = std::to_string(getppid());
    WriteBytes(temp / "prefs.dat", "the old contents");
    const std::vector<std::string> left = {
        ".prefs.dat.tmp" + dead + ".0",   // a killed writer's: goes
        ".prefs.dat.tmp" + dead + ".17",  // another of the same: goes
        ".prefs.dat.tmp" + live + ".0",   // a running writer's: stays
        ".prefs.dat.tmpx.0",              // not a writer's name: stays
        ".other.dat.tmp" + dead + ".0",   // another file's: stays
        "prefs.dat.tmp" + dead + ".0",    // not hidden: not ours, stays
    };
    for (const std::string& name : left)
        WriteBytes(temp / name, "half written");
    ASSERT_TRUE(platform::WriteFileAtomically(temp / "prefs.dat", "new", 3));
    EXPECT_EQ(ReadBytes(temp / "prefs.dat"), "new");
    std::vector<std::string> expected = {left[2], left[3], left[4], left[5], "prefs.dat"};
    EXPECT_THAT(FolderNames(temp.Path()), ::testing::UnorderedElementsAreArray(expected));
}

TEST(AtomicWrite, LinkNamesTheSameFile)
{
    TempFolder temp;
    WriteBytes(temp / "a", "bytes");
    ASSERT_TRUE(platform::LinkFile(temp / "a", temp / "b"));
    struct stat a, b;
    ASSERT_EQ(stat((temp / "a").c_str(), &a), 0);
    ASSERT_EQ(stat((temp / "b").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_FALSE(platform::LinkFile(temp / "a", temp / "b"));  // the name is taken
    EXPECT_FALSE(platform::LinkFile(temp / "missing", temp / "c"));

    FileOperations ops = platform::SystemFileOperations();
    ops.link = [](const char*, const char*) { return errno = EPERM, -1; };  // no hard links here
    ScopedOperations scoped(ops);
    EXPECT_FALSE(platform::LinkFile(temp / "a", temp / "d"));
    EXPECT_FALSE(file_test::Exists(temp / "d"));
}

}  // namespace
