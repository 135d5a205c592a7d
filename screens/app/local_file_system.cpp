/*
 * Implements the local-disk file system over POSIX calls. Open fills a request with a descriptor
 * and a size; Read and Write then move bytes at the request's own position with pread and pwrite,
 * so no shared file offset is kept; Close releases the descriptor. All four work on the same
 * ZFileRequest in that order. ListDirectory splits a pattern into a folder and a wildcard and
 * filters the platform's listing with fnmatch. The path helpers at the end turn virtual names into
 * disk paths and take file names apart.
 */
#include "screens/app/local_file_system.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "framework/file_location.h"
#include "framework/file_system.h"
#include "platform/folders.h"

namespace {

TSharedString ToText(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

// The request's failure: no descriptor, no size.
bool FailOpen(ZFileRequest& request)
{
    // Both fields go to -1 so that a caller checking either one sees the failure.
    request.fd = -1;
    request.size = -1;
    return false;
}

// Reads or writes `count` bytes at the request's position; `result` is the
// number moved, -1 on failure.
template <class Call> bool Transfer(ZFileRequest& request, int32_t count, int32_t& result, Call call)
{
    result = -1;
    // Refuses a request that is not open (fd is -1 after a failed Open or a Close), a negative
    // offset or count, and a null buffer unless the count is 0.
    if (request.fd < 0 || request.position < 0 || count < 0 || (request.buffer == nullptr && count > 0))
        return false;
    ssize_t moved = -1;
    // Retried while interrupted by a signal; a short count still counts as success, so callers
    // compare the result with the count they asked for.
    do {
        moved = call(request.fd, request.buffer, static_cast<size_t>(count), request.position);
    } while (moved < 0 && errno == EINTR);
    if (moved < 0)
        return false;
    result = static_cast<int32_t>(moved);
    return true;
}

}  // namespace

ZLocalFileSystem& ZLocalFileSystem::Get()
{
    // A function-local static, built on the first call; C++11 makes that first construction
    // thread-safe.
    static ZLocalFileSystem instance;
    return instance;
}

bool ZLocalFileSystem::Open(ZFileRequest& request)
{
    if (request.path == nullptr)
        return FailOpen(request);
    // Not blocking while it opens: a pipe without a writer would wait for ever.
    int fd = -1;
    do {
        // O_NONBLOCK is added to every open; the mode matters only when the flags create the file.
        fd = open(request.path, request.openFlags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(request.mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FailOpen(request);
    struct stat info;
    // Anything other than a regular file is closed before failing; the size bound keeps the int32
    // cast below exact.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
        close(fd);
        return FailOpen(request);
    }
    // Blocking is restored unless the caller asked for O_NONBLOCK; if F_GETFL fails, the
    // descriptor stays non-blocking.
    if (!(request.openFlags & O_NONBLOCK)) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0)
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    request.fd = fd;
    request.size = static_cast<int32_t>(info.st_size);
    return true;
}

bool ZLocalFileSystem::Read(ZFileRequest& request)
{
    return Transfer(request, request.readCount, request.readResult,
                    [](int fd, void* buffer, size_t count, off_t at) { return pread(fd, buffer, count, at); });
}

bool ZLocalFileSystem::Write(ZFileRequest& request)
{
    return Transfer(request, request.writeCount, request.writeResult,
                    [](int fd, void* buffer, size_t count, off_t at) { return pwrite(fd, buffer, count, at); });
}

bool ZLocalFileSystem::Close(ZFileRequest& request)
{
    if (request.fd < 0)
        return false;
    const int fd = request.fd;
    // The descriptor is forgotten before closing, so a second Close returns false instead of
    // closing a number the system may have reused.
    request.fd = -1;
    // The descriptor is gone after close, even when it reports an error.
    return close(fd) == 0;
}

bool ZLocalFileSystem::ListDirectory(const TSharedString& pattern, FileBrowserEntries& entries, int32_t& count)
{
    // The count is reset even when the listing fails.
    count = 0;
    const std::string text(pattern.CStr(), static_cast<size_t>(pattern.Length()));
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);
    if (wildcard.empty())
        return false;
    std::vector<platform::FolderEntry> listing;
    if (!platform::ListFolder(folder, listing, true))
        return false;
    for (platform::FolderEntry& item : listing) {
        // With flags 0, fnmatch lets "*" match a leading "." too, which is why hidden names are
        // listed.
        if (item.kind == platform::FolderEntryKind::kOther || fnmatch(wildcard.c_str(), item.name.c_str(), 0) != 0)
            continue;
        auto entry = std::make_unique<FileBrowserEntry>();
        entry->kind = item.IsFolder() ? FileBrowserEntry::Kind::kFolder : FileBrowserEntry::Kind::kFile;
        entry->name = ToText(item.name);
        entry->size = item.size;
        entries.push_back(std::move(entry));
        ++count;
    }
    // Entries are appended to whatever the vector already holds, and count counts only the new
    // ones; a folder that was read but has no matches returns false.
    return count > 0;
}

TSharedString ResolvePathForLua(const TSharedString& path)
{
    if (path.IsEmpty())
        return {};
    // Absolute paths pass through unchanged, without any check that they exist.
    if (path.CharAt(0) == '/')
        return path;
    // The OS's own spelling of the disk path: a folder whose name the
    // program's code page cannot hold stays reachable.
    const TFileLocation location = ResolveLocation(path, false);
    return location.IsDisk() ? ToText(location.path) : TSharedString();
}

TSharedString EnsureTrailingSeparator(const TSharedString& path)
{
    // An empty path becomes "/".
    if (path.IsEmpty() || path.CharAt(path.Length() - 1) != '/')
        return path + '/';
    return path;
}

TSharedString GetFileExtension(const TSharedString& name)
{
    const int dot = name.FindChar('.', TSharedString::kBackwards);
    // A dot at 0 (".bashrc") or no dot (-1) gives nothing; "notes.TXT" has its dot at 5 and gives
    // "txt", and "a.tar.gz" gives "gz".
    if (dot <= 0)
        return {};
    TSharedString extension = name.Substring(dot + 1);
    std::string lower(extension.CStr(), static_cast<size_t>(extension.Length()));
    // Only ASCII letters are lowered; other bytes are left alone, so UTF-8 names keep their bytes.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ToText(lower);
}
