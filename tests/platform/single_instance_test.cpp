/*
 * These tests cover the per-user single-instance lock. Acquire takes a lock named after a given
 * string and reports whether the caller is first; a later caller uses AskToRaise, and the first
 * instance sees the request by polling TakeRaiseRequest or through a WatchRaiseRequests callback.
 * The fixture points XDG_RUNTIME_DIR at a temporary folder, so the lock and the socket stay out of
 * the real runtime folder, and it restores the variable afterwards.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "tests/framework/file_test_support.h"

namespace {

using platform::SingleInstance;

// Runs with XDG_RUNTIME_DIR set to a temporary folder.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is saved before it is overwritten, so TearDown can put back exactly what
        // was there.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = old != nullptr;
        if (old)
            oldRuntime = old;
        setenv("XDG_RUNTIME_DIR", temp.Path().c_str(), 1);
    }
    void TearDown() override
    {
        // Unsetting when there was no value keeps later tests from inheriting the temporary
        // folder.
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // Waits up to two seconds for a raise request.
    static bool WaitForRaise(SingleInstance& instance)
    {
        // Two hundred polls of 10 ms each make two seconds, since a request arrives
        // asynchronously.
        for (int i = 0; i < 200; ++i) {
            if (instance.TakeRaiseRequest())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    file_test::TempFolder temp;
    bool hadRuntime = false;
    std::string oldRuntime;
};

TEST_F(SingleInstanceTest, TheLockLivesInTheRuntimeFolder)
{
    // The lock is the runtime folder plus the name, and the socket adds ".socket".
    EXPECT_EQ(SingleInstance::LockPath("progtolva_MUTEX"), temp.Path() + "/progtolva_MUTEX");
    EXPECT_EQ(SingleInstance::SocketPath("progtolva_MUTEX"), temp.Path() + "/progtolva_MUTEX.socket");

    // A name too long for a file or a socket address still gives usable paths.
    std::string longName(400, 'x');
    std::string lock = SingleInstance::LockPath(longName);
    // The name part stays at most 200 characters, and the socket path stays under the 108 bytes of
    // a Linux sockaddr_un path.
    EXPECT_LE(lock.size() - temp.Path().size() - 1, 200u);
    EXPECT_LT(SingleInstance::SocketPath(longName).size(), 108u);
    // Names that differ only past the cut still give different paths.
    EXPECT_NE(SingleInstance::LockPath(longName + "y"), lock);

    // Without a runtime folder: the temporary folder, with the user id.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", temp.Path().c_str(), 1);
    // The user id suffix keeps users who share the fallback folder apart.
    EXPECT_EQ(SingleInstance::LockPath("a_MUTEX"), temp.Path() + "/a_MUTEX." + std::to_string(getuid()));
    unsetenv("TMPDIR");
}

TEST_F(SingleInstanceTest, ASecondProcessAsksTheFirstToRaiseItsWindow)
{
    SingleInstance::Result first = SingleInstance::Acquire("test_MUTEX");
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::kFirst) << first.error;
    EXPECT_FALSE(first.instance->TakeRaiseRequest());

    // fork puts the second Acquire in another process. The child calls _exit so that none of the
    // copied test framework's exit handlers run, and codes 2 and 3 show which step failed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance::Result second = SingleInstance::Acquire("test_MUTEX");
        if (second.outcome != SingleInstance::Outcome::kOtherRuns)
            _exit(2);
        _exit(SingleInstance::AskToRaise("test_MUTEX") ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(WaitForRaise(*first.instance));
    // Taking a request clears it, so a second take finds nothing.
    EXPECT_FALSE(first.instance->TakeRaiseRequest());  // taken once

    // Another name is another instance.
    SingleInstance::Result other = SingleInstance::Acquire("other_MUTEX");
    EXPECT_EQ(other.outcome, SingleInstance::Outcome::kFirst);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstEnds)
{
    {
        SingleInstance::Result first = SingleInstance::Acquire("again_MUTEX");
        ASSERT_EQ(first.outcome, SingleInstance::Outcome::kFirst);
        // Even inside one process a second lock on the file is refused.
        EXPECT_EQ(SingleInstance::Acquire("again_MUTEX").outcome, SingleInstance::Outcome::kOtherRuns);
    }
    // The first Result was destroyed at the end of the block, which freed the name, and nothing is
    // listening any more.
    EXPECT_FALSE(SingleInstance::AskToRaise("again_MUTEX"));  // nobody listens
    SingleInstance::Result next = SingleInstance::Acquire("again_MUTEX");
    ASSERT_EQ(next.outcome, SingleInstance::Outcome::kFirst);
    EXPECT_TRUE(SingleInstance::AskToRaise("again_MUTEX"));
    EXPECT_TRUE(WaitForRaise(*next.instance));
}

TEST_F(SingleInstanceTest, ALockFileThatCannotBeOpenedIsReportedNotTakenForAnotherInstance)
{
    // A folder at the lock path makes the lock file impossible to open. That must be reported as
    // unavailable, with the name in the error, rather than as another running instance.
    std::filesystem::create_directories(SingleInstance::LockPath("blocked_MUTEX"));  // a folder in its place
    SingleInstance::Result result = SingleInstance::Acquire("blocked_MUTEX");
    EXPECT_EQ(result.outcome, SingleInstance::Outcome::kUnavailable);
    EXPECT_FALSE(result.instance);
    EXPECT_NE(result.error.find("blocked_MUTEX"), std::string::npos);
}

TEST_F(SingleInstanceTest, AWatchedInstanceIsToldOfEachRequestOnItsOwnThread)
{
    SingleInstance::Result first = SingleInstance::Acquire("watch_MUTEX");
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::kFirst) << first.error;
    std::mutex mutex;
    std::condition_variable told;
    int calls = 0;
    // The callback runs on another thread, so the count is guarded by the mutex and signalled
    // through the condition variable.
    first.instance->WatchRaiseRequests([&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        told.notify_all();
    });
    for (int request = 1; request <= 2; ++request) {
        ASSERT_TRUE(SingleInstance::AskToRaise("watch_MUTEX"));
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a notification that comes before the wait starts, as well as
        // spurious wakeups.
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(20), [&] { return calls >= request; }));
        // The lock is released before calling into the instance, so the watcher thread is never
        // blocked on it.
        lock.unlock();
        // The request is there by the time the watcher tells of it.
        EXPECT_TRUE(first.instance->TakeRaiseRequest());
        EXPECT_FALSE(first.instance->TakeRaiseRequest());
    }
    // The instance ends with its watcher (nothing left running).
    first.instance.reset();
    EXPECT_FALSE(SingleInstance::AskToRaise("watch_MUTEX"));
}

}  // namespace
