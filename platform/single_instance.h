// Keeps the program to one running instance per user session.
//
// The first instance holds an exclusive flock on a lock file named after the
// instance name in $XDG_RUNTIME_DIR (else the temporary folder, with the user
// id added so that users stay apart), and listens on a local (AF_UNIX) socket
// beside it. A later instance finds the lock taken, asks the first one over the
// socket to bring its window to the front, and ends.
#pragma once

#include <memory>
#include <string>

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

private:
    SingleInstance(int lockFd, int listenFd, std::string socketPath);

    int m_lockFd = -1;
    int m_listenFd = -1;  // -1 when no socket could be set up
    std::string m_socketPath;
};

}  // namespace platform
