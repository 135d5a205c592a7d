// Writing a file so that a crash or power cut leaves either the old or the new
// contents, never a torn mix.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Writes the bytes to a temporary file in the same folder, flushes and syncs
// it, renames it over the path and syncs the folder. An existing file keeps
// its permission bits. On failure the temporary file is removed, the old file
// is left as it was, and the result is false.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace platform
