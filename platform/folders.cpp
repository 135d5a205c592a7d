/*
 * Finds and prepares the folders the program uses and lists and inspects files on a POSIX file
 * system. Locations come from the program's own environment variables first, then the XDG
 * variables and the user-dirs.dirs file, then the home folder. The text parsers UserDirFromText
 * and MountPointsFromText are pure, and RootFolders takes its inputs from CurrentRootSources
 * together with a folder test, so both can be driven from given text. FindPathIgnoringCase builds
 * on ListFolder to match path components regardless of letter case.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string GetEnv(const char* name)
{
    // An unset variable and an empty one both give an empty string.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = GetEnv("HOME");
    if (!home.empty())
        return home;
    // The password database is consulted only when HOME is unset or empty.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string StripTrailingSeparators(std::string path)
{
    // A lone "/" stays, so the root is never reduced to an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates every missing level of an absolute or relative path.
bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Each parent is made in turn ("a/b/c" makes "a", then "a/b"); their results are ignored and
    // only the last level decides success. Searching from position 1 skips the empty prefix of an
    // absolute path.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        MakeFolder(path.substr(0, pos));
    return MakeFolder(path);
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A small text file read whole (at most `limit` bytes); empty when it cannot
// be read. Files of /proc report no size, so the file is read to its end.
std::string ReadSmallText(const std::string& path, size_t limit)
{
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return {};
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // The last chunk is cut so that the text never exceeds the limit.
    while (text.size() < limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, std::min(got, limit - text.size()));
    std::fclose(file);
    return text;
}

std::string UserDirsText(const std::string& home)
{
    std::string config = GetEnv("XDG_CONFIG_HOME");
    // The config folder falls back to ~/.config; with neither, no user-dirs text is read.
    if (config.empty())
        config = home.empty() ? std::string() : home + "/.config";
    return config.empty() ? std::string() : ReadSmallText(config + "/user-dirs.dirs", 1u << 16);
}

std::string LoginName()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        return entry->pw_name;
    return GetEnv("USER");
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string UserDataFolder(const std::string& publisher, const std::string& game)
{
    // The program's own variable overrides everything and is used as given, even if relative.
    std::string path = GetEnv(kUserDirVariable);
    if (path.empty()) {
        std::string base = GetEnv("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME is ignored in favour of ~/.local/share.
        if (base.empty() || base[0] != '/') {
            std::string home = HomeFolder();
            if (home.empty())
                return {};
            base = home + "/.local/share";
        }
        path = JoinPath(JoinPath(StripTrailingSeparators(base), publisher), game);
    }
    path = StripTrailingSeparators(path);
    // An empty result means the folder could not be made or no home is known.
    return MakeFolders(path) ? path : std::string();
}

std::string CommonDataFolder(const std::string& userFolder)
{
    std::string path = StripTrailingSeparators(GetEnv(kCommonDirVariable));
    if (path.empty())
        return userFolder;
    // The user folder is also the answer when the common one cannot be made.
    return MakeFolders(path) ? path : userFolder;
}

std::string DesktopFolder(const std::string& fallback)
{
    std::string path = GetEnv(kDesktopDirVariable);
    if (path.empty()) {
        std::string home = HomeFolder();
        path = GetEnv("XDG_DESKTOP_DIR");
        // The lookup order is the program's variable, then XDG_DESKTOP_DIR from the environment,
        // then user-dirs.dirs, then ~/Desktop; whichever is used must exist as a folder, or the
        // fallback is returned.
        if (path.empty())
            path = UserDirFromText(UserDirsText(home), "XDG_DESKTOP_DIR", home);
        if (path.empty() && !home.empty())
            path = home + "/Desktop";
    }
    path = StripTrailingSeparators(path);
    return !path.empty() && IsFolder(path) ? path : fallback;
}

std::string DocumentsFolder()
{
    const std::string home = StripTrailingSeparators(HomeFolder());
    // Without an absolute home there is no documents folder at all.
    if (home.empty() || home[0] != '/')
        return {};
    const std::string documents = StripTrailingSeparators(
        UserDirFromText(UserDirsText(home), "XDG_DOCUMENTS_DIR", home));
    if (!documents.empty() && IsFolder(documents))
        return documents;
    // The home folder stands in when the documents entry is missing or not a folder.
    return IsFolder(home) ? home : std::string();
}

std::string AssetFolder(const std::string& workingDir)
{
    std::string path = StripTrailingSeparators(GetEnv(kAssetDirVariable));
    return path.empty() ? JoinPath(workingDir, "assets") : path;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(1200);
    for (;;) {
        // The buffer starts at 1200 bytes and doubles while the path is too long, giving up past 1
        // MiB or on any other error.
        if (getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    // A single separator joins the parts: ("a/", "/b") and ("a", "/b") both give "a/b".
    if (folder.back() == '/')
        return folder + (name.front() == '/' ? name.substr(1) : name);
    return folder + (name.front() == '/' ? name : "/" + name);
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, bool withSizes, size_t limit)
{
    entries.clear();
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return false;
    const int folder = dirfd(dir);
    // The limit counts entries in the order the directory yields them; sorting comes afterwards,
    // so a capped list holds whichever names came first, not the first by name.
    while (entries.size() < limit) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry item;
        item.name = name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the type to a status call.
            struct stat own;
            // A link is identified without following it; a regular file keeps the unknown type and
            // is classified by the following status call.
            if (fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(own.st_mode) ? DT_LNK : S_ISDIR(own.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        item.link = type == DT_LNK;
        switch (type) {
        case DT_DIR:
            item.kind = FolderEntryKind::kFolder;
            break;
        case DT_REG:
            item.kind = FolderEntryKind::kFile;
            if (!withSizes)
                break;
            // Regular files reach the status call only when sizes are wanted.
            [[fallthrough]];
        case DT_LNK:
        case DT_UNKNOWN: {
            // Links are followed; one that leads nowhere (or loops) is other.
            struct stat info;
            // This call follows links, so a link to a folder lists as a folder.
            if (fstatat(folder, name, &info, 0) != 0) {
                item.kind = FolderEntryKind::kOther;
            } else if (S_ISDIR(info.st_mode)) {
                item.kind = FolderEntryKind::kFolder;
            } else if (S_ISREG(info.st_mode)) {
                item.kind = FolderEntryKind::kFile;
                if (withSizes)
                    item.size = static_cast<uint64_t>(info.st_size);
            } else {
                item.kind = FolderEntryKind::kOther;
            }
            break;
        }
        default:
            item.kind = FolderEntryKind::kOther;
            break;
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

// Gathers the live inputs of RootFolders in one record, so that RootFolders itself reads no files
// or environment.
RootSources CurrentRootSources()
{
    RootSources sources;
    sources.home = HomeFolder();
    sources.user = LoginName();
    sources.userDirs = UserDirsText(sources.home);
    sources.mounts = ReadSmallText("/proc/self/mounts", 1u << 20);
    return sources;
}

std::vector<std::string> RootFolders(const RootSources& sources,
                                     const std::function<bool(const std::string&)>& isFolder)
{
    std::vector<std::string> candidates{"/"};
    const std::string home = StripTrailingSeparators(sources.home);
    if (!home.empty() && home[0] == '/') {
        candidates.push_back(home);
        std::string desktop = UserDirFromText(sources.userDirs, "XDG_DESKTOP_DIR", home);
        // The desktop defaults to ~/Desktop; an empty documents entry is dropped by the checks
        // below.
        candidates.push_back(desktop.empty() ? home + "/Desktop" : desktop);
        candidates.push_back(UserDirFromText(sources.userDirs, "XDG_DOCUMENTS_DIR", home));
    }
    // A user name with a "/" would reach into another folder.
    const bool userUsable = !sources.user.empty() && sources.user.find('/') == std::string::npos &&
                            sources.user != "." && sources.user != "..";
    for (const std::string& mount : MountPointsFromText(sources.mounts)) {
        const std::string point = StripTrailingSeparators(mount);
        // Shown mounts are /mnt and anything under it, plus points strictly below /media/<user>/
        // or /run/media/<user>/ when the user name is usable.
        bool shown = point == "/mnt" || StartsWith(point, "/mnt/");
        if (userUsable) {
            for (const char* base : {"/media/", "/run/media/"}) {
                const std::string own = base + sources.user + "/";
                shown = shown || (StartsWith(point, own) && point.size() > own.size());
            }
        }
        if (shown)
            candidates.push_back(point);
    }

    std::vector<std::string> roots;
    for (std::string candidate : candidates) {
        candidate = StripTrailingSeparators(candidate);
        // Relative paths and those that are not folders are dropped.
        if (candidate.empty() || candidate[0] != '/' || !isFolder(candidate))
            continue;
        if (candidate.back() != '/')
            candidate += '/';
        // Every root ends in "/", which also makes duplicates such as "/home/u" and "/home/u/"
        // compare equal.
        if (std::find(roots.begin(), roots.end(), candidate) == roots.end())
            roots.push_back(std::move(candidate));
    }
    return roots;
}

std::string UserDirFromText(const std::string& text, const std::string& key, const std::string& home)
{
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // The key must be followed directly by "=", so a longer key with the same start does not
        // match.
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0 ||
            line.compare(first + key.size(), 1, "=") != 0)
            continue;
        std::string raw = line.substr(first + key.size() + 1);
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
            raw = raw.substr(1, raw.size() - 2);
        // Shell quoting: a backslash takes the next character as it is; a
        // leading $HOME is the home folder.
        std::string value;
        const bool fromHome = raw == "$HOME" || raw.compare(0, 6, "$HOME/") == 0;
        // Starting at 5 skips "$HOME" and keeps its slash: "$HOME/Desk" with home /home/u gives
        // /home/u/Desk.
        for (size_t i = fromHome ? 5 : 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value += raw[i];
        }
        if (fromHome)
            value = home + value;
        // Each matching line replaces the result, so the last one wins, and one whose value is not
        // absolute clears any earlier value.
        result = !value.empty() && value[0] == '/' ? value : std::string();
    }
    return result;
}

std::vector<std::string> MountPointsFromText(const std::string& text)
{
    std::vector<std::string> points;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // "device mount-point type options dump pass"
        const size_t device = text.find(' ', start);
        // A line without a space has no mount point and is skipped.
        if (device != std::string::npos && device < end) {
            size_t pointEnd = text.find(' ', device + 1);
            if (pointEnd == std::string::npos || pointEnd > end)
                pointEnd = end;
            std::string point;
            for (size_t i = device + 1; i < pointEnd; ++i) {
                const auto octal = [&](size_t at) { return at < pointEnd && text[at] >= '0' && text[at] <= '7'; };
                // Three octal digits after a backslash give one byte, as the mounts file escapes
                // spaces: 040 becomes a space.
                if (text[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
                    point += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                               (text[i + 3] - '0'));
                    i += 3;
                } else {
                    point += text[i];
                }
            }
            if (!point.empty())
                points.push_back(std::move(point));
        }
        start = end + 1;
    }
    return points;
}

bool FolderIdentity(const std::string& path, uint64_t& device, uint64_t& inode)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsReadableFile(const std::string& path)
{
    struct stat info;
    // Anything that is not a folder counts, provided the process may read it.
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool IsWritableFolder(const std::string& path)
{
    return IsFolder(path) && access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

bool MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    // An existing folder counts as success; an existing file of that name does not.
    return errno == EEXIST && IsFolder(path);
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

int64_t FileSize(const std::string& path)
{
    struct stat info;
    // Missing paths and folders both report -1.
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

std::string FindPathIgnoringCase(const std::string& base, const std::string& relative)
{
    std::string path = base;
    bool searching = true;
    size_t start = 0;
    // Running to size inclusive processes the last component; empty components from doubled or
    // trailing slashes are skipped.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string component = relative.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        // "." and ".." are kept as given, and once one component cannot be found the rest are
        // appended unchanged.
        if (searching && component != "." && component != "..") {
            std::string exact = JoinPath(path, component);
            struct stat info;
            // The exact name wins whenever it exists, even as a dangling link; only otherwise is
            // the folder listed.
            if (lstat(exact.c_str(), &info) != 0) {
                std::vector<FolderEntry> entries;
                std::string wanted = LowerAscii(component);
                bool found = false;
                if (ListFolder(path, entries)) {
                    for (const FolderEntry& entry : entries) {
                        // The first entry in name order whose ASCII-lowercased name matches is
                        // taken.
                        if (LowerAscii(entry.name) == wanted) {
                            component = entry.name;
                            found = true;
                            break;
                        }
                    }
                }
                searching = found;
            }
        }
        path = JoinPath(path, component);
    }
    return path;
}

}  // namespace platform
