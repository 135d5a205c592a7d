// Helpers for the file layer's tests: a temporary folder removed at the end,
// writing and reading whole files, the lines the log received, and whether
// bytes are UTF-8.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/log.h"
#include "platform/text_encoding.h"

namespace file_test {

// Whether the bytes are UTF-8 throughout: no malformed or overlong sequence,
// no surrogate, nothing past U+10FFFF.
inline bool IsUtf8(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        if (!platform::DecodeUtf8(text, pos, code) || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            return false;
    }
    return true;
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolva-files-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        if (!m_path.empty()) {
            // Read-only folders made by a test would stop the removal.
            for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, error))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
            std::filesystem::remove_all(m_path, error);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a file, without their line feeds.
inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Sends the log into a folder and gives back what it received since.
class LogCapture {
public:
    explicit LogCapture(const std::string& folder) : m_folder(folder) { OpenLogFile(m_folder.c_str()); }
    ~LogCapture() { OpenLogFile(nullptr); }
    std::string Text() const { return ReadBytes(m_folder + "/logfile.txt"); }
    void Clear() const { OpenLogFile(m_folder.c_str()); }

private:
    std::string m_folder;
};

// The lines written to the log while it lives.
class LogLines {
public:
    LogLines() : m_capture(m_folder.Path()) { }

    std::string Text() const { return m_capture.Text(); }
    bool Has(const std::string& needle) const { return Text().find(needle) != std::string::npos; }
    int Count(const std::string& needle) const
    {
        const std::string text = Text();
        int count = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
            ++count;
        return count;
    }
    void Clear() const { m_capture.Clear(); }

private:
    TempFolder m_folder;
    LogCapture m_capture;
};

}  // namespace file_test
