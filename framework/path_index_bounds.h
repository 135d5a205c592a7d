// The bounds of the walk over the disk that builds the path index
// (BuildPathIndex and IndexDirectory, framework/file_system.h). Links to
// folders are followed only in the program's asset folder, where a packager
// may have put them, and only once the folder's own tree is indexed, so that
// a folder of the tree keeps its own name; in the user's folders they lead
// out of the tree and are not followed. Each folder is entered once (a loop
// of links enters nothing twice), and one walk takes at most
// kMaxIndexedEntries names and kMaxIndexDepth levels of folders below its
// top, a link counting as a level. "user:", "common:" and
// "desktop:" names that a walk did not reach are still found on the disk
// when they are asked for.
#pragma once

#include <cstddef>
#include <string>

inline constexpr size_t kMaxIndexedEntries = 50000;
inline constexpr int kMaxIndexDepth = 16;

// IndexDirectory with a bound of its own on the names it takes.
void IndexDirectory(const std::string& folder, const std::string& prefix, size_t limit);
