// The bounds of the walk over the disk that builds the path index
// (BuildPathIndex and IndexDirectory, framework/file_system.h). Links to
// folders are not followed: they lead out of the folder's tree, or to a
// folder of it that is entered under its own name. Each folder is entered
// once, and one walk takes at most kMaxIndexedEntries names and
// kMaxIndexDepth levels of folders below its top. "user:", "common:" and
// "desktop:" names that a walk did not reach are still found on the disk
// when they are asked for.
#pragma once

#include <cstddef>
#include <string>

inline constexpr size_t kMaxIndexedEntries = 50000;
inline constexpr int kMaxIndexDepth = 16;

// IndexDirectory with a bound of its own on the names it takes.
void IndexDirectory(const std::string& folder, const std::string& prefix, size_t limit);
