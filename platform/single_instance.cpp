#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kMaxFileName = 200;
constexpr char kRaiseRequest[] = "raise\n";
// How long the watcher waits for an accepted client's request (ms).
constexpr int kClientWriteWait = 200;

uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool IsUsableFolder(const char* path)
{
    if (!path || path[0] != '/')
        return false;
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

// The folder of the lock file and the suffix that keeps users apart in a
// shared folder.
std::string LockFolder(std::string& userSuffix)
{
    userSuffix.clear();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); IsUsableFolder(runtime))
        return runtime;
    userSuffix = "." + std::to_string(static_cast<unsigned long>(getuid()));
    if (const char* temp = std::getenv("TMPDIR"); IsUsableFolder(temp))
        return temp;
    return "/tmp";
}

// A file name made from the instance name: "/" cannot occur in it, and a very
// long name keeps its end and gains a hash of the whole.
std::string FileName(const std::string& name)
{
    std::string file = name.empty() ? std::string("_") : name;
    for (char& c : file)
        if (c == '/')
            c = '_';
    if (file == "." || file == "..")
        file = "_";
    if (file.size() > kMaxFileName)
        file = file.substr(file.size() - (kMaxFileName - 17)) + "-" + Hex(Fnv1a(name));
    return file;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

std::string SingleInstance::LockPath(const std::string& name)
{
    std::string suffix;
    std::string folder = LockFolder(suffix);
    return folder + "/" + FileName(name) + suffix;
}

std::string SingleInstance::SocketPath(const std::string& name)
{
    std::string path = LockPath(name) + ".socket";
    sockaddr_un address;
    if (FillAddress(path, address))
        return path;
    // Too long for a socket address: a short name in the same folder.
    std::string suffix;
    std::string folder = LockFolder(suffix);
    path = folder + "/tolva-" + Hex(Fnv1a(name)) + suffix + ".socket";
    return FillAddress(path, address) ? path : std::string();
}

SingleInstance::SingleInstance(int lockFd, int listenFd, std::string socketPath)
    : m_lockFd(lockFd), m_listenFd(listenFd), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (m_watcher.joinable()) {
        const char stop = 0;
        while (write(m_stopFds[1], &stop, 1) < 0 && errno == EINTR) { }
        m_watcher.join();
    }
    for (int fd : m_stopFds) {
        if (fd >= 0)
            close(fd);
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
    }
    // The lock file stays: removing it while others may have it open would
    // let two processes lock two different files of the same name.
    if (m_lockFd >= 0)
        close(m_lockFd);
}

SingleInstance::Result SingleInstance::Acquire(const std::string& name)
{
    Result result;
    const std::string lockPath = LockPath(name);
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        result.error = lockPath + ": " + std::strerror(errno);
        return result;
    }
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(lockFd);
        if (error == EWOULDBLOCK) {
            result.outcome = Outcome::kOtherRuns;
        } else {
            result.error = lockPath + ": " + std::strerror(error);
        }
        return result;
    }

    // Holding the lock, any socket left at the path is a dead instance's.
    std::string socketPath = SocketPath(name);
    int listenFd = -1;
    sockaddr_un address;
    if (FillAddress(socketPath, address)) {
        listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listenFd >= 0) {
            unlink(socketPath.c_str());
            mode_t oldMask = umask(077);
            bool bound = bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            umask(oldMask);
            if (!bound || listen(listenFd, 4) != 0) {
                close(listenFd);
                listenFd = -1;
            }
        }
    }
    result.outcome = Outcome::kFirst;
    result.instance.reset(new SingleInstance(lockFd, listenFd, listenFd >= 0 ? socketPath : std::string()));
    return result;
}

bool SingleInstance::AskToRaise(const std::string& name)
{
    sockaddr_un address;
    if (!FillAddress(SocketPath(name), address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                send(fd, kRaiseRequest, sizeof kRaiseRequest - 1, MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(sizeof kRaiseRequest - 1);
    close(fd);
    return sent;
}

bool SingleInstance::TakeRaiseRequest()
{
    bool requested = m_requested.exchange(false);
    if (!m_watcher.joinable() && AcceptRequests(0))
        requested = true;
    return requested;
}

void SingleInstance::WatchRaiseRequests(std::function<void()> onRequest)
{
    if (m_listenFd < 0 || m_watcher.joinable())
        return;
    if (pipe2(m_stopFds, O_CLOEXEC) != 0) {
        m_stopFds[0] = m_stopFds[1] = -1;
        return;  // requests are still taken by TakeRaiseRequest, unwatched
    }
    m_onRequest = std::move(onRequest);
    m_watcher = std::thread(&SingleInstance::Watch, this);
}

void SingleInstance::Watch()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopFds[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return;  // told to end, or the socket failed (nothing more will come)
        if (AcceptRequests(kClientWriteWait)) {
            // The flag first: whoever is woken must find the request.
            m_requested.store(true);
            if (m_onRequest)
                m_onRequest();
        }
    }
}

bool SingleInstance::AcceptRequests(int waitMs)
{
    if (m_listenFd < 0)
        return false;
    bool requested = false;
    for (;;) {
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A connection is the request; what it says is not needed beyond
        // that. The watcher gives the client a moment to write, so that it
        // does not find the connection closed under it; the event loop waits
        // for nobody.
        if (waitMs > 0) {
            pollfd client = {fd, POLLIN, 0};
            (void)poll(&client, 1, waitMs);
        }
        char buffer[16];
        (void)recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        close(fd);
        requested = true;
    }
    return requested;
}

}  // namespace platform
