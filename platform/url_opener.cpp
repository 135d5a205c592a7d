/*
 * Checks addresses and opens them with an outside program. IsOpenableUrl accepts http, https and
 * mailto addresses, and file addresses of existing .html or .htm regular files; it rejects
 * over-long input and input with control characters. OpenUrl spawns the given program, xdg-open by
 * default, on an accepted address and reaps it on a detached thread. FileUrlFromPath builds the
 * percent-escaped file address of an absolute path.
 */
#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/stat.h>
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
    // Only the text is lowered, so the prefix must be given in lower case.
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && StartsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a "file:///..." address, its escapes decoded; false for any
// other form, a query or fragment, a bad escape or an encoded zero byte.
bool DecodeFilePath(std::string_view url, std::string& path)
{
    constexpr std::string_view kScheme = "file://";
    if (!StartsWithIgnoringCase(url, kScheme))
        return false;
    std::string_view rest = url.substr(kScheme.size());
    if (rest.empty() || rest.front() != '/')
        return false;  // another host, or no path
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#')
            return false;
        if (c != '%') {
            path += c;
            continue;
        }
        // An escape needs two more characters: "%4" at the end fails, while "%2F" decodes to "/".
        if (i + 2 >= rest.size())
            return false;
        const int high = HexValue(rest[i + 1]);
        const int low = HexValue(rest[i + 2]);
        // "%00" is refused, so the decoded path cannot be cut short at a zero byte when its
        // c_str() goes to stat.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool IsLocalPage(std::string_view url)
{
    std::string path;
    if (!DecodeFilePath(url, path))
        return false;
    if (!EndsWithIgnoringCase(path, ".html") && !EndsWithIgnoringCase(path, ".htm"))
        return false;
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsOpenableUrl(std::string_view url)
{
    if (url.size() > 4096)
        return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            return false;
    // For these schemes only the prefix is checked; the rest of the address goes to the opener
    // unchanged.
    if (StartsWithIgnoringCase(url, "http:") || StartsWithIgnoringCase(url, "https:") ||
        StartsWithIgnoringCase(url, "mailto:"))
        return true;
    return IsLocalPage(url);
}

std::string FileUrlFromPath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    url.reserve(url.size() + path.size());
    // Every byte other than letters, digits, "-", ".", "_", "~" and "/" is escaped in upper-case
    // hex, e.g. a space gives %20 and byte 0xE9 gives %E9.
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

int OpenUrl(const std::string& url, const std::string& program)
{
    if (!IsOpenableUrl(url))
        return EINVAL;
    std::string file = program.empty() ? std::string("xdg-open") : program;
    // The address is passed as a single argument to the program, with no shell in between.
    char* argv[] = {file.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno, so that
    // number is passed straight back, in the same form as the EINVAL above.
    int error = posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return error;
    // Reap the child whenever it ends, without holding up the caller.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return 0;
}

}  // namespace platform
