// The virtual file system: every file the program reads or writes is named by
// a virtual name and found here.
//
// Names: a path below the asset folder ("fonts/default.mvec", also written
// "assets/fonts/default.mvec" or "assets\fonts\default.mvec"), an entry of a
// flat-file archive (".bkp") found in the asset folder, a registered memory
// block, a name under one of the roots "user:", "common:" and "desktop:", or a
// "::" name relative to the working directory. Names are lower-cased and "\"
// becomes "/" before lookup; the path index keeps each file's on-disk spelling,
// so a name opens whatever the case of the file on disk.
#pragma once

#include <string>

#include "framework/file_handle.h"
#include "framework/file_location.h"
#include "framework/shared_string.h"

// --- Folders -----------------------------------------------------------------
// Folder paths are the operating system's (UTF-8); virtual names are program
// text (Windows-1252).

// Sets the three roots (no trailing "/"); an empty root resolves nothing.
void SetRootDirectories(const std::string& user, const std::string& common, const std::string& desktop);
const std::string& GetUserRoot();
const std::string& GetCommonRoot();
const std::string& GetDesktopRoot();

// Computes and sets the roots: with ownFolderOnly (the program runs inside a
// foreign parent window) all three are the working directory; otherwise
// "user:" is the per-user data folder of the settings "publisher" (default
// "Brightoak") and "gamename" (default "Fernhollow Application"), "common:"
// the same unless overridden, "desktop:" the desktop folder or else "user:".
// See platform/folders.h for the environment variables that replace them.
void SetDefaultRootDirectories(bool ownFolderOnly);

// The working directory: the program's own folder, where "final.txt" and the
// "::" names are found. Set before BuildPathIndex (the "-wd=" switch, tests).
void SetWorkingDirectory(const std::string& folder);
TSharedString GetCurrentDir();
// The asset folder the index was built from (TOLVA_ASSET_DIR or <working directory>/assets).
const std::string& GetAssetFolder();
// The full path of a name relative to the working directory, without "." and
// ".." components; empty for an empty name.
TSharedString GetFullPath(const TSharedString& name);

// --- The path index ----------------------------------------------------------

// Builds the exclusion list from "final.txt" and the index from the asset
// folder and, unless the setting "activex" is "1", from the user and common
// roots. Entries are made in order, each replacing what its key held: in each
// folder its archives first, then its files and sub-folders in byte order of
// their names, so a loose file beats its own folder's archives and an archive
// listed later beats loose files and archive entries alike. Every archive is
// read from the top of the asset folder under its name, whichever folder
// listed it. Starts over when called again; registered memory blocks stay
// unless a key replaces them.
void BuildPathIndex();
// Splits the text at white space; "-*" empties the exclusion set, any other
// token (lower-cased) is added (add) or removed. True when "-*" occurred.
bool ParseFileList(const TSharedString& text, bool add);
bool IsNotExcluded(const TSharedString& name);
// Enters the files below a folder of the disk under prefix + their lower-cased
// path below it, reading the archives of the names listed directly in it
// (from the top of the asset folder) first.
void IndexDirectory(const std::string& folder, const std::string& prefix);

// Enters (or, with a null address, removes) a block of memory under a name.
// The block is not copied and must outlive every handle opened on it.
void RegisterMemoryFile(const TSharedString& name, const void* address, int size);

// The location of a name; None when there is none. With mustExist (the
// reading operations) a root name must be a readable file and excluded names
// find nothing. Root names with ".." components find nothing in any mode.
TFileLocation ResolveLocation(const TSharedString& name, bool mustExist);
// The location as text: the disk path, or "@slot:offset,size" for an archive
// entry and "&address,size" for a memory block; empty when there is none.
TSharedString ResolvePath(const TSharedString& name, bool mustExist);
bool FileExists(const TSharedString& name);

// Removes a file under "user:" or "common:", or a registered memory block's
// name. Asset files, archive entries and other names are never deleted.
bool DeleteFile(const TSharedString& name);

// Iterates the index keys inside a folder ("user:", "fonts", "" for the top
// of the asset folder) in byte order. The cursor starts empty and holds the
// key returned; false when no key is left. Without recursion, keys in
// sub-folders are passed over. "fonts" lists "fonts/a" but never "fonts-old/a"
// or "fontsx.png".
bool ListDirectory(const TSharedString& directory, TSharedString& cursor, bool recursive);

// Writes a whole file so that a crash leaves either the old or the new file:
// a temporary file in the same folder, written, synced and renamed over the
// name's file. Missing folders below the root are created; the name enters
// the index. False when the name has no disk location or the write fails,
// with errno saying why (EINVAL for a name that has no disk location).
bool WriteFileAtomically(const TSharedString& name, const void* data, int size);

// Gives the existing file of one name a second name (a hard link on disk): no
// bytes are copied, so it works on a full disk. Missing folders below the root
// are created; the new name enters the index. False when either name has no
// disk location, the new name's file exists or the file system refuses.
bool LinkFile(const TSharedString& existing, const TSharedString& newName);

// Forgets the index, the exclusion set, the archives, the roots and the
// working directory (tests).
void ResetFileSystem();
