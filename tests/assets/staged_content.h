// Helpers of the tests of the generated content: the virtual file system on
// the staged asset folder (with a temporary user folder), the document whose
// profile picks the language of the content sets, the sets this build makes
// by kind, and the checks every text of the program must pass.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "framework/file_system.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/key_groups.h"

namespace staged_content {

inline const std::string kStaged = TOLVA_ASSET_DIR;
inline const std::string kSources = std::string(TOLVA_TEST_DATA) + "/../../assets/source";

// The families of the generated sets.
enum class Family { Words, Basic, Proficiency, Sentences };

struct GeneratedSet {
    int number;
    Family family;
    int position;  // the key position whose keys it may hold (0: any key of the course)
};

// Every set that content_gen makes, in both languages.
inline std::vector<GeneratedSet> AllGeneratedSets()
{
    std::vector<GeneratedSet> sets;
    for (int n : {9019, 9022, 9025, 9063, 9074, 9075, 9076, 9077, 9078, 9079})
        sets.push_back({n, Family::Words, 0});
    for (int p = 1; p <= 25; ++p)
        sets.push_back({9100 + p, Family::Basic, p});
    for (int k = 1; k <= 8; ++k)
        sets.push_back({9125 + k, Family::Proficiency, 3 * k});
    for (int base : {9134, 9150, 9165}) {
        for (int p = 11; p <= 24; ++p)
            sets.push_back({base + p - 10, Family::Sentences, p});
    }
    return sets;
}

// The virtual file system on the staged assets, "user:" in a temporary
// folder; a document whose profile says the language. Everything is put back
// afterwards.
class StagedFiles {
public:
    StagedFiles()
    {
        if (const char* assets = getenv("TOLVA_ASSET_DIR"))
            m_savedAssetDir = assets;
        setenv("TOLVA_ASSET_DIR", kStaged.c_str(), 1);
        ResetFileSystem();
        std::filesystem::create_directories(temp / "user");
        SetWorkingDirectory(temp.Path());
        SetRootDirectories(temp / "user", temp / "user", temp / "user");
        BuildPathIndex();
    }
    ~StagedFiles()
    {
        ResetFileSystem();
        if (m_savedAssetDir.empty())
            unsetenv("TOLVA_ASSET_DIR");
        else
            setenv("TOLVA_ASSET_DIR", m_savedAssetDir.c_str(), 1);
    }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    file_test::TempFolder temp;

private:
    std::string m_savedAssetDir;
};

inline std::string Bytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

inline std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The first byte that no text of the program may hold (NUL, a control
// character but 7, 0x1F and the line feed, 0x7F, 0x80 to 0xA0 and the soft
// hyphen), as its offset; npos when there is none.
inline size_t FindForbiddenByte(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const bool control = byte < 0x20 && byte != 7 && byte != 0x1F && byte != '\n';
        if (control || byte == 0x7F || (byte >= 0x80 && byte <= 0xA0) || byte == 0xAD)
            return i;
    }
    return std::string_view::npos;
}

// The runs of letters of a Latin-1 text, as UTF-8 words; an apostrophe
// between two letters stays in its word ("it's").
inline std::set<std::string> LetterWords(std::string_view text)
{
    std::set<std::string> words;
    std::string word;
    const auto isLetter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    };
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool apostrophe = i + 1 < text.size() && text[i] == '\'' && !word.empty() &&
                                isLetter(static_cast<unsigned char>(text[i + 1]));
        if (apostrophe || (i < text.size() && isLetter(static_cast<unsigned char>(text[i])))) {
            word += text[i];
        } else if (!word.empty()) {
            words.insert(Latin1ToUtf8(word));
            word.clear();
        }
    }
    return words;
}

// The words hunspell's dictionary of a language ("en_US", "es_ES") does not
// know; `ok` is false when hunspell could not be run.
inline std::vector<std::string> UnknownWords(const std::set<std::string>& words, const std::string& dictionary,
                                             bool& ok)
{
    file_test::TempFolder folder;
    const std::string input = folder / "words.txt";
    std::string list;
    for (const std::string& word : words)
        list += word + "\n";
    file_test::WriteBytes(input, list);
    const std::string command = "hunspell -d " + dictionary + " -i utf-8 -l < \"" + input + "\"";
    std::vector<std::string> unknown;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe)
        return unknown;
    std::string output;
    char block[4096];
    for (size_t read; (read = fread(block, 1, sizeof block, pipe)) > 0;)
        output.append(block, read);
    ok = pclose(pipe) == 0;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end > start)
            unknown.push_back(output.substr(start, end - start));
    }
    return unknown;
}

// Words of an allow-list file (blank-separated, "#" comments).
inline std::set<std::string> AllowList(const std::string& path)
{
    std::set<std::string> words;
    for (const std::string& line : file_test::ReadLines(path)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t at = 0;
        while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
            const size_t end = line.find_first_of(" \t\r", at);
            words.insert(line.substr(at, end - at));
            at = end;
        }
    }
    return words;
}

// Every word is known to hunspell's dictionary of the language ("en", "sp")
// or on the language's allow-list.
inline void ExpectSpelledRight(const std::set<std::string>& words, const std::string& language)
{
    ASSERT_FALSE(words.empty());
    bool ok = false;
    const std::vector<std::string> unknown = UnknownWords(words, language == "sp" ? "es_ES" : "en_US", ok);
    ASSERT_TRUE(ok) << "hunspell could not be run (tools/setup.sh installs it)";
    const std::set<std::string> allowed = AllowList(std::string(TOLVA_TEST_DATA) + "/assets/spelling_allow_" +
                                                    language + ".txt");
    std::string wrong;
    for (const std::string& word : unknown) {
        if (allowed.count(word) == 0)
            wrong += " " + word;
    }
    EXPECT_TRUE(wrong.empty()) << "misspelled:" << wrong;
}

}  // namespace staged_content
