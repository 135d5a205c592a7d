// Keeps the program to one running instance per user session.
//
// The first instance holds an exclusive flock on a lock file named after the
// instance name in $XDG_RUNTIME_DIR (else the temporary folder, with the user
// id added so that users stay apart), and listens on a local (AF_UNIX) socket
// beside it. A later instance finds the lock taken, asks the first one over the
// socket to bring its window to the front, and ends. The first one watches
// the socket on a thread of its own, so its event loop can sleep.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class SingleInstance {
public:
    enum class Outcome {
        kFirst,        // this process is the instance; Instance() holds it
        kOtherRuns,    // another process holds the lock
        kUnavailable,  // no lock file could be had; the program runs without the rule
    };

    struct Result {
        Outcome outcome = Outcome::kUnavailable;
        std::unique_ptr<SingleInstance> instance;  // set for kFirst
        std::string error;                         // why, for kUnavailable
    };

    // Tries to become the instance of that name.
    static Result Acquire(const std::string& name);

    // Asks the process that holds the name to raise its window. False when no
    // instance answered.
    static bool AskToRaise(const std::string& name);

    // The lock file and the socket of a name (for messages and tests).
    static std::string LockPath(const std::string& name);
    static std::string SocketPath(const std::string& name);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the raise requests that have arrived (never blocks); true when
    // there was at least one.
    bool TakeRaiseRequest();

    // From now on a thread of the instance waits for requests and calls
    // `onRequest` (on that thread) after each one has arrived, so that a
    // sleeping event loop can wake up and take it. Once only; nothing
    // happens without a socket.
    void WatchRaiseRequests(std::function<void()> onRequest);

private:
    SingleInstance(int lockFd, int listenFd, std::string socketPath);
    // Accepts every waiting connection, waiting up to `waitMs` for each
    // client's request; true when there was one.
    bool AcceptRequests(int waitMs);
    void Watch();

    int m_lockFd = -1;
    int m_listenFd = -1;  // -1 when no socket could be set up
    std::string m_socketPath;
    std::atomic<bool> m_requested{false};  // taken by the watcher, not yet by TakeRaiseRequest
    std::function<void()> m_onRequest;
    int m_stopFds[2] = {-1, -1};  // a pipe that tells the watcher to end
    std::thread m_watcher;
};

}  // namespace platform
