/*
 * Writes a file by way of a temporary in the same folder. WriteFileAtomically names the temporary
 * from the process id and a counter, fills it through WriteAll, then syncs, closes and renames it
 * over the target. It then syncs the folder through SyncFolderOf and sweeps away the leftovers of
 * dead writers with RemoveDeadTemporaries. The open, write, fsync, close, rename and link calls
 * all go through the one FileOperations that Operations holds and ReplaceFileOperations swaps. The
 * stat, fchmod, unlink and folder calls go to the system directly. LinkFile adds a hard link and
 * syncs the folder of the new name.
 */
#include "platform/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

FileOperations& Operations()
{
    // Built from the system's calls on first use; the function-local static is initialised exactly
    // once.
    static FileOperations operations = SystemFileOperations();
    return operations;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // Loops because a write may take fewer bytes than asked; a call interrupted by a signal
    // (EINTR) is retried.
    while (size > 0) {
        long written = Operations().write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes zero bytes would loop forever, so it ends the write as EIO.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // Examples: "/a/b" gives "/a", "/b" gives "/" (a slash at 0 keeps the root), and "b" gives
    // ".". Syncing the folder makes its new entry durable.
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The temporary files of `name` in `folder` ("." + name + ".tmp<pid>.<n>")
// that a writer left when it was killed or lost its power mid-write: those of
// processes that no longer run. A live writer's (another instance's, or one
// whose id was given to a new process) are left alone.
void RemoveDeadTemporaries(const std::string& folder, const std::string& name)
{
    const std::string prefix = "." + name + ".tmp";
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string file = entry->d_name;
        if (file.compare(0, prefix.size(), prefix) != 0)
            continue;
        // For ".f.tmp123.4" the id parsed is 123. Names without digits or a '.' after them, with
        // an out-of-range or non-positive number, or with this process's own id are skipped.
        const char* digits = file.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '.' || errno != 0 || pid <= 0 || pid == static_cast<long>(getpid()))
            continue;
        // Signal 0 only probes. Success, or any error but ESRCH (EPERM for another user's process,
        // say), means the process may exist, so its file stays.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        // folder is empty or ends in '/', so this is the entry's path in the same form as the
        // target's.
        unlink((folder + file).c_str());
    }
    closedir(listing);
}

}  // namespace

FileOperations SystemFileOperations()
{
    FileOperations operations;
    operations.open = [](const char* path, int flags, unsigned mode) {
        return ::open(path, flags, static_cast<mode_t>(mode));
    };
    operations.write = [](int fd, const void* data, size_t size) { return static_cast<long>(::write(fd, data, size)); };
    operations.fsync = [](int fd) { return ::fsync(fd); };
    operations.close = [](int fd) { return ::close(fd); };
    operations.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    operations.link = [](const char* existing, const char* newPath) { return ::link(existing, newPath); };
    return operations;
}

FileOperations ReplaceFileOperations(FileOperations operations)
{
    std::swap(Operations(), operations);
    return operations;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    // A null data pointer is accepted only for an empty write.
    if (path.empty() || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    const FileOperations& ops = Operations();
    // Shared by every call in the process. With the pid it makes each temporary name distinct, and
    // O_EXCL refuses any name that exists already.
    static std::atomic<unsigned> counter{0};
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp%ld.%u", static_cast<long>(getpid()), counter++);
    std::string temporary = folder + "." + name + suffix;

    struct stat old;
    // Read before writing so that the replacement can take the old file's permission bits; with no
    // old file, the new one keeps 0666 less the umask.
    bool hadOld = stat(path.c_str(), &old) == 0;
    int fd = ops.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, data, size);
    if (ok && hadOld)
        fchmod(fd, old.st_mode & 07777);
    // A flush that fails means the bytes may not be on the disk: the old file
    // must stay.
    ok = ok && ops.fsync(fd) == 0;
    // Close runs even after a failed step, so the descriptor is always released, and a failed
    // close also fails the write.
    ok = ops.close(fd) == 0 && ok;
    // The rename replaces the target in one step because the temporary is in the same folder, so
    // on the same file system.
    ok = ok && ops.rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        // The caller tells the learner why: the step's error, not the
        // clean-up's.
        const int error = errno != 0 ? errno : EIO;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    SyncFolderOf(path);
    RemoveDeadTemporaries(folder, name);
    return true;
}

bool LinkFile(const std::string& existing, const std::string& newPath)
{
    // The folder is synced only when the link was made.
    if (existing.empty() || newPath.empty() || Operations().link(existing.c_str(), newPath.c_str()) != 0)
        return false;
    SyncFolderOf(newPath);
    return true;
}

}  // namespace platform
