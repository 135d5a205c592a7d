// Files of the content tools (lsn_compile, cnt_build, syllabus_check): whole
// files read and written by their operating-system paths, outputs rewritten
// only when their bytes change (so that what depends on them is not made
// again for nothing), the words of list files, and the messages printed as
// "file:line: text".
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_write.h"
#include "tutor/source_text.h"

namespace content_tool {

inline bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes the bytes unless the file holds them already; false when writing fails.
inline bool WriteIfChanged(const std::string& path, const std::string& bytes)
{
    std::string old;
    if (ReadWholeFile(path, old) && old == bytes)
        return true;
    return platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}

// WriteIfChanged, making the file's folders first; a failure is reported
// on the standard error as "<tool>: <path> cannot be written".
inline bool WriteMadeFile(const char* tool, const std::string& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (!WriteIfChanged(path, bytes)) {
        std::fprintf(stderr, "%s: %s cannot be written\n", tool, path.c_str());
        return false;
    }
    return true;
}

// The blank-separated words of a line of a list file.
inline std::vector<std::string_view> BlankSeparated(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

inline void PrintMessages(const std::vector<SourceMessage>& messages)
{
    for (const SourceMessage& message : messages)
        std::fprintf(stderr, "%s\n", message.ToString().c_str());
}

}  // namespace content_tool
