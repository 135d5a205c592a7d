// The folders of the machine that the program's file layer stands on: the
// per-user and shared data folders, the desktop, the asset folder, and the
// plain operations on folders and files that the file layer needs. Paths here
// are the operating system's: UTF-8 bytes with "/" separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Environment variables that replace a folder outright (tests, portable set-ups).
inline constexpr const char* kUserDirVariable = "TOLVA_USER_DIR";
inline constexpr const char* kCommonDirVariable = "TOLVA_COMMON_DIR";
inline constexpr const char* kDesktopDirVariable = "TOLVA_DESKTOP_DIR";
inline constexpr const char* kAssetDirVariable = "TOLVA_ASSET_DIR";

// ${XDG_DATA_HOME:-~/.local/share}/<publisher>/<game>, created with its parent
// when missing, without a trailing "/". TOLVA_USER_DIR replaces the whole path
// (and is created too). Empty when no folder can be had.
std::string UserDataFolder(const std::string& publisher, const std::string& game);

// TOLVA_COMMON_DIR (created when missing), else the user folder given.
std::string CommonDataFolder(const std::string& userFolder);

// TOLVA_DESKTOP_DIR, else the XDG desktop folder ($XDG_DESKTOP_DIR, then the
// entry of ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, then ~/Desktop) when
// it exists, else the fallback given.
std::string DesktopFolder(const std::string& fallback);

// Where a user keeps documents, to start looking for a file in: the XDG
// documents folder (the entry of ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs)
// when it exists, else the home folder when it exists; empty when neither
// does.
std::string DocumentsFolder();

// TOLVA_ASSET_DIR, else <workingDir>/assets.
std::string AssetFolder(const std::string& workingDir);

// The process's current directory, empty when it cannot be had.
std::string CurrentDirectory();

// "/"-joined, with no doubled separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// What a folder entry is, after following symbolic links: a folder, a
// regular file, or anything else (a pipe, a device, a socket, a link that
// leads nowhere or round in a loop).
enum class FolderEntryKind : uint8_t { kFolder, kFile, kOther };

struct FolderEntry {
    std::string name;  // the OS's bytes
    FolderEntryKind kind = FolderEntryKind::kOther;
    uint64_t size = 0;  // a regular file's size when asked for; else 0
    bool link = false;  // a symbolic link; `kind` is what it leads to

    bool IsFolder() const { return kind == FolderEntryKind::kFolder; }
};

// The entries of a folder without "." and "..", sorted byte by byte by name so
// that every run sees the same order. Symbolic links count as what they point
// to. With `withSizes` each regular file's size is read too (one status call a
// file). At most `limit` entries are read (which ones, of a larger folder, is
// up to the OS). False when the folder cannot be listed.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, bool withSizes = false,
                size_t limit = SIZE_MAX);

// --- The roots of the file browser ---

// What the roots are made from: the home folder, the user's login name, the
// text of user-dirs.dirs and the text of /proc/self/mounts.
struct RootSources {
    std::string home;
    std::string user;
    std::string userDirs;
    std::string mounts;
};

// The sources of this process: $HOME (else the password entry), the login
// name, ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs and /proc/self/mounts
// (each text empty when it cannot be read).
RootSources CurrentRootSources();

// The folders a user starts browsing from, each ending in "/": "/", the
// home folder, the desktop and documents folders of user-dirs (the desktop
// defaults to ~/Desktop) and the mount points under /media/<user>/,
// /run/media/<user>/ and /mnt. Only folders that `isFolder` accepts, each
// once, in that order.
std::vector<std::string> RootFolders(const RootSources& sources,
                                     const std::function<bool(const std::string&)>& isFolder);

// The value of an XDG_*_DIR key (such as "XDG_DOCUMENTS_DIR") in the text of
// user-dirs.dirs: the quoted value with its backslash escapes read and a
// leading "$HOME" replaced by `home`; the last line of the key wins. Empty
// when the key is absent or its value is not an absolute path.
std::string UserDirFromText(const std::string& text, const std::string& key, const std::string& home);

// The mount points of the text of /proc/self/mounts, in order, with their
// octal escapes ("\040" for a blank) read.
std::vector<std::string> MountPointsFromText(const std::string& text);

// An identity for a folder (device and inode) so that a walk over folders can
// notice a link that leads back to a folder already visited.
bool FolderIdentity(const std::string& path, uint64_t& device, uint64_t& inode);

bool IsFolder(const std::string& path);
// An existing file (not a folder) that this process may read.
bool IsReadableFile(const std::string& path);
// An existing folder that this process may read and write.
bool IsWritableFolder(const std::string& path);
// Creates one folder; true when it exists afterwards.
bool MakeFolder(const std::string& path);
bool RemoveFile(const std::string& path);
// Size of a file in bytes, -1 when it cannot be had.
int64_t FileSize(const std::string& path);

// Finds the on-disk spelling of a path below a base folder whose components
// may differ in ASCII case from the names on disk. Each component that exists
// exactly is kept; otherwise the folder is searched for a name equal to it
// when both are lower-cased; a component with no match (and every one after
// it) is kept as given. Returns base, "/" and the components joined.
std::string FindPathIgnoringCase(const std::string& base, const std::string& relative);

}  // namespace platform
