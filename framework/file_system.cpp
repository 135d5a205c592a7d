/*
 * Keeps a process-wide map from lower-cased virtual names to TFileLocation, and resolves names
 * against it. The map is filled by walking the asset folder and the user and common roots, and
 * also holds archive entries and registered memory blocks. Resolve is the central path: it checks
 * the index, then "::" names relative to the working directory, then the exclusion set, then root
 * names looked up on disk, and finally strips an "assets/" prefix. Opening, deleting, atomic
 * writing and linking all go through Resolve; those that write below a root create missing folders
 * first and enter the key only after success. All state sits in one static reached through
 * State(), which ResetFileSystem replaces whole.
 */
#include "framework/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "framework/flat_file_map.h"
#include "framework/log.h"
#include "framework/path_index_bounds.h"
#include "framework/settings.h"
#include "platform/atomic_write.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"

namespace {

// Keys are lower-cased program text; std::string orders them byte by byte
// (as unsigned bytes).
using TPathIndex = std::map<std::string, TFileLocation>;

// An empty root string means that root is unset. excluded holds lower-cased keys that are hidden
// when a name must exist and skipped during folder walks.
struct TFileSystemState {
    std::string userRoot, commonRoot, desktopRoot;
    std::string workingDir;
    std::string assetFolder;
    TPathIndex index;
    std::set<std::string> excluded;
};

TFileSystemState& State()
{
    static TFileSystemState state;
    return state;
}

const std::string& WorkingDir()
{
    TFileSystemState& state = State();
    // The working directory is fetched once and cached; an empty value asks the platform again.
    if (state.workingDir.empty())
        state.workingDir = platform::CurrentDirectory();
    return state.workingDir;
}

char LowerAscii(char c)
{
    // Only ASCII letters are lowered, so code-page letters above 127 keep their case in keys.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerKey(const char* text, size_t length)
{
    std::string key(text, length);
    // Backslashes become slashes, so both separators give one key. Example: "Data\Font.PNG"
    // becomes "data/font.png".
    for (char& c : key)
        c = c == '\\' ? '/' : LowerAscii(c);
    return key;
}

std::string LowerKey(const std::string& text)
{
    return LowerKey(text.data(), text.size());
}

std::string KeyOf(const TSharedString& name)
{
    return LowerKey(name.CStr(), static_cast<size_t>(name.Length()));
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool HasParentComponent(const std::string& relative)
{
    size_t start = 0;
    // Using <= also examines the part after the last slash. Example: "a/../b" is true, while
    // "a..b" and "..x" are false.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// The program-text name of a file listed on disk, or empty when the OS name
// has characters the program's code page cannot hold (no name could reach it).
std::string ProgramName(const std::string& osName)
{
    std::string text = platform::Utf8ToCp1252(osName);
    // The name counts only if converting back reproduces the OS name exactly; otherwise some
    // character has no code-page form.
    return platform::Cp1252ToUtf8(text) == osName ? text : std::string();
}

struct TRootName {
    const std::string* root = nullptr;
    std::string rest;  // below the root, program text
};

// Splits "user:", "common:" and "desktop:" names.
bool SplitRootName(const std::string& key, TRootName& out)
{
    TFileSystemState& state = State();
    // The pointer-to-member table lets one loop pick the root by its prefix, and out.root points
    // into the state, so later root changes are seen.
    static const std::pair<const char*, std::string TFileSystemState::*> kRoots[] = {
        {"user:", &TFileSystemState::userRoot},
        {"common:", &TFileSystemState::commonRoot},
        {"desktop:", &TFileSystemState::desktopRoot},
    };
    for (const auto& [prefix, member] : kRoots) {
        if (StartsWith(key, prefix)) {
            out.root = &(state.*member);
            // Example: "user:saves/a.sav" gives a rest of "saves/a.sav".
            out.rest = key.substr(std::char_traits<char>::length(prefix));
            return true;
        }
    }
    return false;
}

struct TResolved {
    TFileLocation location;
    std::string key;
    const std::string* root = nullptr;  // set for "user:", "common:" and "desktop:" names
};

std::string AssetFolderPath()
{
    TFileSystemState& state = State();
    // A computed asset folder is returned here but not stored.
    return state.assetFolder.empty() ? platform::AssetFolder(WorkingDir()) : state.assetFolder;
}

TResolved Resolve(const std::string& key, bool mustExist)
{
    TFileSystemState& state = State();
    TResolved result;
    result.key = key;
    TRootName rootName;
    bool isRoot = SplitRootName(key, rootName);
    if (isRoot) {
        result.root = rootName.root;
        // A root name never leads out of its root, whatever the mode.
        if (HasParentComponent(rootName.rest))
            return result;
    }
    // An index hit wins over any disk lookup.
    if (auto it = state.index.find(key); it != state.index.end()) {
        result.location = it->second;
        return result;
    }
    if (StartsWith(key, "::")) {
        // Relative to the working directory, never indexed, existing files only.
        std::string rest = key.substr(2);
        std::string base = WorkingDir();
        if (StartsWith(rest, "assets/")) {
            base = AssetFolderPath();
            rest = rest.substr(7);
        }
        // The search ignores case and takes the rest converted to UTF-8.
        std::string path = platform::FindPathIgnoringCase(base, platform::Cp1252ToUtf8(rest));
        if (platform::IsReadableFile(path))
            result.location = TFileLocation::Disk(path);
        return result;
    }
    // Exclusions apply only when the name must exist, so an excluded name can still be written;
    // "::" names were handled above and bypass them.
    if (mustExist && state.excluded.count(key))
        return result;
    if (isRoot) {
        // An unset root resolves nothing.
        if (rootName.root->empty())
            return result;
        std::string path = platform::FindPathIgnoringCase(*rootName.root, platform::Cp1252ToUtf8(rootName.rest));
        bool exists = platform::IsReadableFile(path);
        // For writing, a path that does not exist yet is still returned, but it is not indexed.
        if (mustExist && !exists)
            return result;
        result.location = TFileLocation::Disk(path);
        // A name for writing enters the index once its file exists.
        if (exists)
            state.index[key] = result.location;
        return result;
    }
    if (StartsWith(key, "assets/"))
        return Resolve(key.substr(7), mustExist);
    return result;
}

// Creates the folders between a root and a file below it.
void CreateFoldersBelow(const std::string& root, const std::string& path)
{
    // The path must lie strictly below root, past a slash. Example: root "/d" and path
    // "/d/saves/a/x.sav" create "/d/saves" and "/d/saves/a"; the file's own name is not made a
    // folder, because the loop stops at the last slash.
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return;
    for (size_t pos = path.find('/', root.size() + 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string folder = path.substr(0, pos);
        if (!platform::IsWritableFolder(folder))
            platform::MakeFolder(folder);
    }
}

void EnterArchiveEntries(int slot, const std::vector<TFlatFileEntry>& entries)
{
    TPathIndex& index = State().index;
    // Each entry replaces what its key held: the index is built in order, so
    // the latest of loose files and archive entries wins.
    for (const TFlatFileEntry& entry : entries)
        index[LowerKey(entry.name)] = TFileLocation::Archive(slot, entry.offset, entry.size);
}

// Device plus inode identify a folder, so one folder reached by two paths is recognised.
struct TFolderId {
    uint64_t device, inode;
    bool operator<(const TFolderId& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

// One walk over a folder tree. The same tree may stand for several roots
// (the common folder is the user folder unless it is set apart), so each
// folder carries the key prefixes it is entered under.
struct TFolderWalk {
    // A link to a folder met on the way, entered once the tree's own folders
    // are all indexed under their own names.
    struct TLink {
        std::string path;
        std::vector<std::string> prefixes;
        int depth = 0;
    };

    // visited stops loops, entries counts names across the whole walk, and full is set once the
    // limit is hit.
    std::set<TFolderId> visited;
    size_t entries = 0;
    size_t limit = kMaxIndexedEntries;
    bool full = false;
    bool tooDeep = false;
    bool followLinks = false;
    std::vector<TLink> links;
};

void IndexFolder(TFolderWalk& walk, const std::string& folder, const std::vector<std::string>& prefixes, int depth)
{
    TFolderId id{};
    // A false insert().second means this folder was visited already.
    if (!platform::FolderIdentity(folder, id.device, id.inode) || !walk.visited.insert(id).second)
        return;  // missing, or a folder indexed already (mounted twice)
    std::vector<platform::FolderEntry> entries;
    // The count passed is one more than the names still allowed.
    if (!platform::ListFolder(folder, entries, false, walk.limit - walk.entries + 1))
        return;

    TFileSystemState& state = State();
    // A folder's archives come before its files. Every archive is read from
    // the top of the asset folder, whichever folder listed it: an archive put
    // into a data folder or a sub-folder brings nothing of its own, it only
    // reads the program's archive of that name again.
    for (const platform::FolderEntry& entry : entries) {
        // Any name containing ".bkp" is treated as an archive.
        if (entry.IsFolder() || entry.name.find(".bkp") == std::string::npos)
            continue;
        std::string path = platform::FindPathIgnoringCase(GetAssetFolder(), entry.name);
        if (!platform::IsReadableFile(path))
            continue;
        std::vector<TFlatFileEntry> archiveEntries;
        // A negative slot means the archive was not read; its entries are entered under their own
        // names, without a prefix.
        int slot = ReadFlatFileArchive("::assets/" + entry.name, path, archiveEntries);
        if (slot >= 0)
            EnterArchiveEntries(slot, archiveEntries);
    }
    for (const platform::FolderEntry& entry : entries) {
        // The limit is checked before each name is counted, and names that are skipped later still
        // count.
        if (walk.entries >= walk.limit) {
            walk.full = true;
            return;
        }
        ++walk.entries;
        std::string name = ProgramName(entry.name);
        if (name.empty())
            continue;
        // A link to a folder of the user's is not followed: it leads out of
        // the tree (to a home folder, say). In the program's own folders it is
        // a packager's choice and is followed, after the tree's own folders.
        if (entry.IsFolder() && entry.link && !walk.followLinks)
            continue;
        // Folders at the depth limit are not entered, while files at that depth are still indexed.
        if (entry.IsFolder() && depth >= kMaxIndexDepth) {
            walk.tooDeep = true;
            continue;
        }
        const std::string lower = LowerKey(name);
        const std::string path = platform::JoinPath(folder, entry.name);
        std::vector<std::string> below;
        for (const std::string& prefix : prefixes) {
            std::string key = prefix + lower;
            // An excluded folder key (written without a trailing slash) stops the descent under
            // that prefix only.
            if (state.excluded.count(key))
                continue;
            if (entry.IsFolder())
                below.push_back(key + "/");
            else
                state.index[key] = TFileLocation::Disk(path);
        }
        if (below.empty())
            continue;
        // Links are queued and walked only after this tree's own folders.
        if (entry.link)
            walk.links.push_back({path, std::move(below), depth + 1});
        else
            IndexFolder(walk, path, below, depth + 1);
    }
}

// Indexes a folder tree under one or more prefixes, within the bounds.
void IndexTree(const std::string& folder, const std::vector<std::string>& prefixes, size_t limit,
               bool followLinks = false)
{
    TFolderWalk walk;
    walk.limit = limit;
    walk.followLinks = followLinks;
    IndexFolder(walk, folder, prefixes, 0);
    // The links, in the order met, those found behind them after them. Each
    // folder is entered once (a link back into the tree or round a loop
    // enters nothing), within the walk's bounds of names and depth.
    for (size_t i = 0; i < walk.links.size() && !walk.full; ++i) {
        // A copy is taken because IndexFolder may push onto links and reallocate the vector.
        const TFolderWalk::TLink link = walk.links[i];
        IndexFolder(walk, link.path, link.prefixes, link.depth);
    }
    if (walk.full)
        LogPrintf("IndexDirectory: %s holds more than %zu names; the others are looked up when asked for",
                  folder.c_str(), limit);
    if (walk.tooDeep)
        LogPrintf("IndexDirectory: folders more than %d levels below %s are looked up when asked for", kMaxIndexDepth,
                  folder.c_str());
}

bool SameFolder(const std::string& a, const std::string& b)
{
    TFolderId first{}, second{};
    // The folders are the same when neither identity is less than the other; a failed lookup gives
    // false.
    return platform::FolderIdentity(a, first.device, first.inode) &&
           platform::FolderIdentity(b, second.device, second.inode) && !(first < second) && !(second < first);
}

std::string FolderName(const TSharedString& text)
{
    std::string name = platform::Cp1252ToUtf8(std::string(text.CStr(), static_cast<size_t>(text.Length())));
    for (char& c : name)
        if (c == '/')
            c = '_';
    if (name == "." || name == "..")
        name = "_";
    return name;
}

TSharedString ToText(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Folders

void SetRootDirectories(const std::string& user, const std::string& common, const std::string& desktop)
{
    TFileSystemState& state = State();
    state.userRoot = user;
    state.commonRoot = common;
    state.desktopRoot = desktop;
}

const std::string& GetUserRoot()
{
    return State().userRoot;
}
const std::string& GetCommonRoot()
{
    return State().commonRoot;
}
const std::string& GetDesktopRoot()
{
    return State().desktopRoot;
}

void SetDefaultRootDirectories(bool ownFolderOnly)
{
    const std::string& own = WorkingDir();
    if (ownFolderOnly) {
        // All three roots become the working directory.
        SetRootDirectories(own, own, own);
        return;
    }
    TSharedString game = GetConfig("gamename");
    if (game.IsEmpty())
        game = "Fernhollow Application";
    TSharedString publisher = GetConfig("publisher");
    if (publisher.IsEmpty())
        publisher = "Brightoak";
    std::string user = platform::UserDataFolder(FolderName(publisher), FolderName(game));
    // An empty user folder falls back to the working directory; the common and desktop folders are
    // derived from the user folder.
    if (user.empty())
        user = own;
    SetRootDirectories(user, platform::CommonDataFolder(user), platform::DesktopFolder(user));
}

void SetWorkingDirectory(const std::string& folder)
{
    State().workingDir = folder;
}

TSharedString GetCurrentDir()
{
    return ToText(platform::Utf8ToCp1252(WorkingDir()));
}

const std::string& GetAssetFolder()
{
    TFileSystemState& state = State();
    if (state.assetFolder.empty())
        state.assetFolder = platform::AssetFolder(WorkingDir());
    return state.assetFolder;
}

TSharedString GetFullPath(const TSharedString& name)
{
    if (name.IsEmpty())
        return {};
    std::string path = platform::Cp1252ToUtf8(std::string(name.CStr(), static_cast<size_t>(name.Length())));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // A relative name is joined to the working directory. The parts are then normalised as text,
    // without following links: "." and empty parts drop, and ".." removes one part or stays at the
    // root. Example: "a/./b/../c" under "/w" gives "/w/a/c".
    if (path[0] != '/')
        path = platform::JoinPath(WorkingDir(), path);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string full;
    for (const std::string& part : parts) {
        full += '/';
        full += part;
    }
    if (full.empty())
        full = "/";
    return ToText(platform::Utf8ToCp1252(full));
}

// ---------------------------------------------------------------------------
// The path index

void BuildPathIndex()
{
    TFileSystemState& state = State();
    state.excluded.clear();
    // Memory registrations survive a rebuild, while disk and archive entries are dropped.
    for (auto it = state.index.begin(); it != state.index.end();)
        it = it->second.IsMemory() ? std::next(it) : state.index.erase(it);
    // The archives are cleared because the slots of their entries would be stale.
    ClearFlatFileArchives();
    state.assetFolder = platform::AssetFolder(WorkingDir());

    // The exclusion list hides files of a folder that is shipped as it is.
    std::string listPath = platform::FindPathIgnoringCase(WorkingDir(), "final.txt");
    int64_t size = platform::FileSize(listPath);
    // The list is read whole only when it is under 100000 bytes; a negative size skips it.
    if (size >= 0 && size < 100000) {
        if (FILE* file = std::fopen(listPath.c_str(), "rbe")) {
            std::string text(static_cast<size_t>(size), '\0');
            size_t got = std::fread(text.data(), 1, text.size(), file);
            std::fclose(file);
            text.resize(got);
            ParseFileList(ToText(text), true);
        }
    }

    // The asset tree is entered with an empty prefix, so its keys are plain names, and its links
    // are followed.
    IndexTree(state.assetFolder, {""}, kMaxIndexedEntries, true);
    // When the config value "activex" is "1", nothing beyond the assets is indexed.
    if (GetConfig("activex") == TSharedString("1"))
        return;
    // The common folder is the user folder unless it is set apart: one walk
    // then enters both kinds of keys.
    const bool commonIsUser = !state.userRoot.empty() && !state.commonRoot.empty() &&
                              SameFolder(state.userRoot, state.commonRoot);
    if (!state.userRoot.empty()) {
        std::vector<std::string> prefixes{"user:"};
        if (commonIsUser)
            prefixes.push_back("common:");
        IndexTree(state.userRoot, prefixes, kMaxIndexedEntries);
    }
    if (!state.commonRoot.empty() && !commonIsUser)
        IndexTree(state.commonRoot, {"common:"}, kMaxIndexedEntries);
}

bool ParseFileList(const TSharedString& text, bool add)
{
    TFileSystemState& state = State();
    const char* p = text.CStr();
    const char* end = p + text.Length();
    bool clearAll = false;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Tokens are separated by blanks. "-*" empties the set and makes the result true, and the
    // tokens after it still apply. Example: "a.png -* b.png" with add leaves only "b.png" and
    // returns true.
    while (p < end) {
        while (p < end && isBlank(*p))
            ++p;
        const char* start = p;
        while (p < end && !isBlank(*p))
            ++p;
        // An empty token occurs only after trailing blanks at the end of the text.
        if (p == start)
            break;
        std::string token = LowerKey(start, static_cast<size_t>(p - start));
        if (token == "-*") {
            state.excluded.clear();
            clearAll = true;
        } else if (add) {
            state.excluded.insert(token);
        } else {
            state.excluded.erase(token);
        }
    }
    return clearAll;
}

bool IsNotExcluded(const TSharedString& name)
{
    return State().excluded.count(KeyOf(name)) == 0;
}

void IndexDirectory(const std::string& folder, const std::string& prefix)
{
    IndexTree(folder, {prefix}, kMaxIndexedEntries);
}

void IndexDirectory(const std::string& folder, const std::string& prefix, size_t limit)
{
    IndexTree(folder, {prefix}, limit);
}

void RegisterMemoryFile(const TSharedString& name, const void* address, int size)
{
    TPathIndex& index = State().index;
    std::string key = KeyOf(name);
    // A null address removes whatever the key held, a disk entry included; a negative size changes
    // nothing.
    if (!address)
        index.erase(key);
    else if (size >= 0)
        index[key] = TFileLocation::Memory(address, size);
}

TFileLocation ResolveLocation(const TSharedString& name, bool mustExist)
{
    return Resolve(KeyOf(name), mustExist).location;
}

TSharedString ResolvePath(const TSharedString& name, bool mustExist)
{
    TFileLocation location = ResolveLocation(name, mustExist);
    if (location.IsDisk())
        return ToText(platform::Utf8ToCp1252(location.path));
    // Archive and memory locations give their Describe form; an unresolved name gives an empty
    // string.
    return ToText(location.Describe());
}

bool FileExists(const TSharedString& name)
{
    return ResolveLocation(name, true).IsValid();
}

bool DeleteFile(const TSharedString& name)
{
    TResolved resolved = Resolve(KeyOf(name), true);
    const TFileLocation& location = resolved.location;
    TPathIndex& index = State().index;
    switch (location.kind) {
    case TFileLocation::Kind::None:
    case TFileLocation::Kind::Archive:
        return false;
    case TFileLocation::Kind::Memory:
        // A memory file is deleted by forgetting its key; the block itself is untouched.
        index.erase(resolved.key);
        return true;
    case TFileLocation::Kind::Disk:
        break;
    }
    // Only "user:" and "common:" disk files are removed, and their key leaves the index only after
    // the OS removal succeeds.
    if (!StartsWith(resolved.key, "user:") && !StartsWith(resolved.key, "common:"))
        return false;
    if (!platform::RemoveFile(location.path))
        return false;
    index.erase(resolved.key);
    return true;
}

bool ListDirectory(const TSharedString& directory, TSharedString& cursor, bool recursive)
{
    const TPathIndex& index = State().index;
    std::string prefix = KeyOf(directory);
    // "fonts" is the folder "fonts/": neither "fonts-old/a" nor "fontsx.png" is in it.
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != ':')
        prefix += '/';
    auto it = index.lower_bound(prefix);
    // Each call returns the next key after the cursor, so callers start with an empty cursor and
    // call until false. A cursor before the prefix is ignored.
    if (!cursor.IsEmpty()) {
        std::string last = KeyOf(cursor);
        if (last >= prefix)
            it = index.upper_bound(last);
    }
    for (; it != index.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        // A key equal to the prefix itself is skipped.
        if (it->first.size() == prefix.size())
            continue;
        // Without recursion, keys with a further slash are skipped, so the contents of sub-folders
        // are not listed.
        if (recursive || it->first.find('/', prefix.size()) == std::string::npos) {
            cursor = ToText(it->first);
            return true;
        }
    }
    return false;
}

bool WriteFileAtomically(const TSharedString& name, const void* data, int size)
{
    // Size 0 with null data is allowed.
    if (size < 0 || (size > 0 && !data)) {
        errno = EINVAL;
        return false;
    }
    TResolved resolved = Resolve(KeyOf(name), false);
    // Archive, memory and unresolved names are refused with EINVAL.
    if (!resolved.location.IsDisk()) {
        errno = EINVAL;
        return false;
    }
    if (resolved.root)
        CreateFoldersBelow(*resolved.root, resolved.location.path);
    if (!platform::WriteFileAtomically(resolved.location.path, data, static_cast<size_t>(size))) {
        // The caller reads errno to say why.
        const int error = errno;
        LogPrintf("WriteFileAtomically: cannot write %s: %s", resolved.location.path.c_str(), std::strerror(error));
        errno = error;
        return false;
    }
    // Only root names enter the index here.
    if (resolved.root)
        State().index[resolved.key] = resolved.location;
    return true;
}

bool LinkFile(const TSharedString& existing, const TSharedString& newName)
{
    TResolved from = Resolve(KeyOf(existing), true);
    // The source must exist; the target need not.
    TResolved to = Resolve(KeyOf(newName), false);
    if (!from.location.IsDisk() || !to.location.IsDisk())
        return false;
    if (to.root)
        CreateFoldersBelow(*to.root, to.location.path);
    if (!platform::LinkFile(from.location.path, to.location.path))
        return false;
    if (to.root)
        State().index[to.key] = to.location;
    return true;
}

void ResetFileSystem()
{
    // This replaces every field, the cached working directory and asset folder included, then
    // drops the archives.
    State() = TFileSystemState();
    ClearFlatFileArchives();
}

// ---------------------------------------------------------------------------
// Opening files

bool TFileHandle::Open(const TSharedString& name, int mode)
{
    // Closing first leaves the handle empty if this open fails.
    Close();
    bool reading = IsReadMode(mode);
    // The reading modes require the name to exist.
    TResolved resolved = Resolve(KeyOf(name), reading);
    const TFileLocation& location = resolved.location;
    std::unique_ptr<TFileData> data;
    switch (location.kind) {
    case TFileLocation::Kind::None:
        return false;
    case TFileLocation::Kind::Archive:
        data = std::make_unique<TFlatFileMap>();
        break;
    case TFileLocation::Kind::Memory:
        data = std::make_unique<TMemoryFile>();
        break;
    case TFileLocation::Kind::Disk:
        data = std::make_unique<TDiskFileData>();
        break;
    }
    bool writingRootFile = location.IsDisk() && !reading && resolved.root;
    // Folders are created before the open, and the key is indexed only after the open succeeds.
    if (writingRootFile)
        CreateFoldersBelow(*resolved.root, location.path);
    // The data object may still refuse, as TMemoryFile does in a writing mode.
    if (!data->Open(location, mode))
        return false;
    if (writingRootFile)
        State().index[resolved.key] = location;
    m_data = std::move(data);
    return true;
}
