#include "platform/folders.h"

#include <dirent.h>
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
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = GetEnv("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string StripTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates every missing level of an absolute or relative path.
bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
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

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop".
std::string DesktopFromUserDirs(const std::string& home)
{
    std::string config = GetEnv("XDG_CONFIG_HOME");
    if (config.empty())
        config = home.empty() ? std::string() : home + "/.config";
    if (config.empty())
        return {};
    FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "re");
    if (!file)
        return {};
    std::string result;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        static const char kKey[] = "XDG_DESKTOP_DIR=";
        size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text.compare(start, sizeof kKey - 1, kKey) != 0)
            continue;
        std::string value = text.substr(start + sizeof kKey - 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        result = value;
    }
    std::fclose(file);
    return result;
}

}  // namespace

std::string UserDataFolder(const std::string& publisher, const std::string& game)
{
    std::string path = GetEnv(kUserDirVariable);
    if (path.empty()) {
        std::string base = GetEnv("XDG_DATA_HOME");
        if (base.empty() || base[0] != '/') {
            std::string home = HomeFolder();
            if (home.empty())
                return {};
            base = home + "/.local/share";
        }
        path = JoinPath(JoinPath(StripTrailingSeparators(base), publisher), game);
    }
    path = StripTrailingSeparators(path);
    return MakeFolders(path) ? path : std::string();
}

std::string CommonDataFolder(const std::string& userFolder)
{
    std::string path = StripTrailingSeparators(GetEnv(kCommonDirVariable));
    if (path.empty())
        return userFolder;
    return MakeFolders(path) ? path : userFolder;
}

std::string DesktopFolder(const std::string& fallback)
{
    std::string path = GetEnv(kDesktopDirVariable);
    if (path.empty()) {
        std::string home = HomeFolder();
        path = GetEnv("XDG_DESKTOP_DIR");
        if (path.empty())
            path = DesktopFromUserDirs(home);
        if (path.empty() && !home.empty())
            path = home + "/Desktop";
    }
    path = StripTrailingSeparators(path);
    return !path.empty() && IsFolder(path) ? path : fallback;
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
    if (folder.back() == '/')
        return folder + (name.front() == '/' ? name.substr(1) : name);
    return folder + (name.front() == '/' ? name : "/" + name);
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    entries.clear();
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry item;
        item.name = name;
        if (entry->d_type == DT_DIR) {
            item.isFolder = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            item.isFolder = stat(JoinPath(path, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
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
    return errno == EEXIST && IsFolder(path);
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

int64_t FileSize(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

std::string FindPathIgnoringCase(const std::string& base, const std::string& relative)
{
    std::string path = base;
    bool searching = true;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string component = relative.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        if (searching && component != "." && component != "..") {
            std::string exact = JoinPath(path, component);
            struct stat info;
            if (lstat(exact.c_str(), &info) != 0) {
                std::vector<FolderEntry> entries;
                std::string wanted = LowerAscii(component);
                bool found = false;
                if (ListFolder(path, entries)) {
                    for (const FolderEntry& entry : entries) {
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
