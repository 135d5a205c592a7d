#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url)
{
    if (url.size() > 4096)
        return false;
    if (!StartsWithIgnoringCase(url, "http:") && !StartsWithIgnoringCase(url, "https:") &&
        !StartsWithIgnoringCase(url, "mailto:"))
        return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

int OpenUrl(const std::string& url, const std::string& program)
{
    if (!IsOpenableUrl(url))
        return EINVAL;
    std::string file = program.empty() ? std::string("xdg-open") : program;
    char* argv[] = {file.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return error;
    // Reap the child whenever it ends, without holding up the caller.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

}  // namespace platform
