/*
 * Opens the file and checks its size against the caller's limit before allocating anything, then
 * reads it in one call.
 */
#include "tutor/data_file.h"

#include <algorithm>

#include "framework/file_handle.h"
#include "framework/log.h"

bool ReadDataFile(const TSharedString& name, int maxSize, std::string& bytes)
{
    TFileHandle file;
    if (!file.Open(name, kFileReadBinary))
        return false;
    const int size = file.Size();
    if (size < 0 || size > maxSize) {
        LogPrintf("%s is too large to read (%d bytes)", name.CStr(), size);
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    const int got = size > 0 ? file.Read(bytes.data(), size) : 0;
    // A short or failed read is kept as a shorter string and still returns true.
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    return true;
}
