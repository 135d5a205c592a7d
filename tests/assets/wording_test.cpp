// The words of the syllabus (lesson titles, descriptions and the texts
// written into lessons, each in its language, drill groups aside), the key
// hints (9005), the coach's texts (9008), the string tables, the voice-over
// clips and the lesson files that come with the program: every text is
// written (not empty, no "TODO"), the Spanish texts are not the English ones,
// and every word passes the spelling check of its language (hunspell with the
// en_US and es_ES dictionaries, tools/setup.sh installs them) or is on the
// allow-list of assets/source/spelling/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tutor/content_set.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_source.h"
#include "tutor/string_source.h"
#include "tutor/syllabus_check.h"

namespace {

namespace fs = std::filesystem;

const std::string kStaged = TOLVA_ASSET_DIR;
const std::string kSources = std::string(TOLVA_TEST_DATA) + "/../../assets/source";
constexpr const char* kDictionaries[2] = {"en_US", "es_ES"};

std::string Latin1ToUtf8(const std::string& bytes)
{
    std::string text;
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// A text and where it comes from, in UTF-8.
struct Wording {
    std::string where;
    std::string text;
};

// The texts of both languages ([0] English, [1] Spanish).
struct Texts {
    std::vector<Wording> language[2];
    // Pairs of the same text in both languages.
    std::vector<std::pair<Wording, Wording>> pairs;
};

// The lines of a lesson title or text, each with its language (a text with
// one line serves both), in UTF-8.
void AddLanguageLines(Texts& texts, const std::string& where, const TSharedString& text)
{
    const bool twoLines = std::string(text.CStr()).find('\n') != std::string::npos;
    for (int language = 0; language < 2; ++language) {
        if (language == 1 && !twoLines)
            break;
        texts.language[language].push_back({where, Latin1ToUtf8(LanguageLine(text, language == 1).CStr())});
    }
    if (twoLines)
        texts.pairs.emplace_back(texts.language[0].back(), texts.language[1].back());
}

// A lesson text without its drill groups and codes.
TSharedString WithoutDrillGroups(const TSharedString& text)
{
    std::string kept;
    std::string token;
    const std::string bytes = text.CStr();
    for (size_t i = 0; i <= bytes.size(); ++i) {
        const char c = i < bytes.size() ? bytes[i] : ' ';
        if (c != ' ' && c != '\n' && c != 0x1F) {
            token += c;
            continue;
        }
        if (!token.empty() && !IsDrillGroup(token))
            kept += token + ' ';
        token.clear();
        if (c == '\n')
            kept += '\n';
        if (c == 0x1F)
            ++i;
    }
    return TSharedString(kept.c_str());
}

void AddLessons(Texts& texts)
{
    std::vector<LessonBlock> blocks;
    std::vector<SourceMessage> errors;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSources + "/lessons")) {
        if (entry.path().extension() == ".txt")
            ParseLessonSource(file_test::ReadBytes(entry.path().string()), entry.path().filename().string(), blocks,
                              errors);
    }
    ASSERT_TRUE(errors.empty());
    ASSERT_FALSE(blocks.empty());
    for (const LessonBlock& block : blocks) {
        const std::string where = block.file + ":" + std::to_string(block.line);
        const std::string title = block.definition.title.CStr();
        EXPECT_NE(title.find_first_not_of(' '), std::string::npos) << where << ": a lesson has a title";
        EXPECT_EQ(title.find("TODO"), std::string::npos) << where;
        // Descriptions are shown as they are, to users of both languages: an
        // English line, then a Spanish one.
        const std::string description = Latin1ToUtf8(block.definition.description.CStr());
        const size_t lineEnd = description.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << where << ": an English and a Spanish line";
        const Wording english{where, description.substr(0, lineEnd)};
        const Wording spanish{where, description.substr(lineEnd + 1)};
        EXPECT_EQ(spanish.text.find('\n'), std::string::npos) << where;
        texts.language[0].push_back(english);
        texts.language[1].push_back(spanish);
        texts.pairs.emplace_back(english, spanish);
        // A title or a text written for each language gives each learner
        // the line of theirs; drill groups ("fff", "jkl;") are no words.
        AddLanguageLines(texts, where + " title", block.definition.title);
        if (!block.definition.contentFromCode)
            AddLanguageLines(texts, where + " text", WithoutDrillGroups(block.definition.content));
    }
}

// The voice-over clips: "name | English | Spanish".
void AddClips(Texts& texts)
{
    for (const std::string& line : file_test::ReadLines(kSources + "/voice/clips.txt")) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t first = line.find(" | ");
        const size_t second = line.find(" | ", first + 3);
        ASSERT_NE(second, std::string::npos) << line;
        const std::string where = "clip " + line.substr(0, first);
        const Wording english{where, line.substr(first + 3, second - first - 3)};
        const Wording spanish{where, line.substr(second + 3)};
        texts.language[0].push_back(english);
        texts.language[1].push_back(spanish);
        texts.pairs.emplace_back(english, spanish);
    }
}

// The lesson files that come with the program: a title in both languages
// ("English · Spanish") or one that names its language, a description of an
// English and a Spanish line, a text in the title's language.
void AddLessonFiles(Texts& texts)
{
    int language = 0;
    std::string where;
    for (const std::string& line : file_test::ReadLines(kSources + "/lesson_files.txt")) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            where = line;
            language = 0;
            continue;
        }
        const size_t colon = line.find(": ");
        const std::string field = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        // A text in both languages, parted at `between`, or one in the
        // lesson's language.
        const auto add = [&](const std::string& between) {
            const size_t at = value.find(between);
            if (at == std::string::npos) {
                texts.language[language].push_back({where, value});
                return;
            }
            texts.pairs.push_back({{where, value.substr(0, at)}, {where, value.substr(at + between.size())}});
            texts.language[0].push_back(texts.pairs.back().first);
            texts.language[1].push_back(texts.pairs.back().second);
        };
        if (field == "title") {
            language = value.find("(espa\xC3\xB1ol)") != std::string::npos ? 1 : 0;
            add(" \xC2\xB7 ");
        } else if (field == "description" || field == "text") {
            add("\\n");
        }
    }
}

void AddSets(Texts& texts)
{
    // The entries the tutor reads; entry 1 of 9005 names Tab and entry 8 is
    // the full stop, in both languages.
    struct Set {
        int number;
        int entries;
        std::set<int> same;
    };
    for (const Set& set : {Set{9005, 18, {1, 8}}, Set{9008, 38, {}}}) {
        std::string bytes[2];
        for (int language = 0; language < 2; ++language)
            bytes[language] = file_test::ReadBytes(kStaged + "/" +
                                                   CContentSet::FileName(set.number, language == 1).CStr());
        for (int i = 0; i < set.entries; ++i) {
            Wording entry[2];
            for (int language = 0; language < 2; ++language) {
                int start = 0;
                int length = 0;
                CContentSet::FindEntry(bytes[language].data(), static_cast<int>(bytes[language].size()), i, start,
                                       length);
                entry[language] = {
                    CContentSet::FileName(set.number, language == 1).CStr() + (" entry " + std::to_string(i)),
                    Latin1ToUtf8(bytes[language].substr(static_cast<size_t>(start), static_cast<size_t>(length)))};
                texts.language[language].push_back(entry[language]);
            }
            if (set.same.count(i) == 0)
                texts.pairs.emplace_back(entry[0], entry[1]);
        }
    }
}

// A mark-up text without its tags ("<b>", and the place holders of the
// printed summary's templates, "<startDate>"): they are no words.
std::string WithoutTags(const std::string& text)
{
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '<' && (i == 0 || text[i - 1] != '\\') ? text.find('>', i) : std::string::npos;
        if (close == std::string::npos) {
            kept += text[i];
            continue;
        }
        kept += ' ';
        i = close;
    }
    return kept;
}

void AddStrings(Texts& texts)
{
    std::vector<StringRow> rows;
    std::vector<SourceMessage> errors;
    ASSERT_TRUE(
        ParseStringSource(file_test::ReadBytes(kSources + "/strings/strings.txt"), "strings.txt", rows, errors));
    for (const StringRow& row : rows) {
        if (row.text[0].find(".html") != std::string::npos)
            continue;  // file names
        for (int language = 0; language < 2; ++language) {
            const std::string text = row.encoding == StringEncoding::SingleByte ? Latin1ToUtf8(row.text[language])
                                                                                : WithoutTags(row.text[language]);
            texts.language[language].push_back({"strings: " + row.label, text});
        }
    }
}

Texts AllTexts()
{
    Texts texts;
    AddLessons(texts);
    AddSets(texts);
    AddStrings(texts);
    AddClips(texts);
    AddLessonFiles(texts);
    return texts;
}

// The words of a UTF-8 text: runs of letters (ASCII and Latin-1), an
// apostrophe between letters kept ("it's").
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    const auto isLetter = [&](size_t i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
    };
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() &&
            (isLetter(i) || (text[i] == '\'' && !word.empty() && i + 1 < text.size() && isLetter(i + 1)))) {
            word += text[i];
            continue;
        }
        if (word.size() > 1)
            words.push_back(word);
        word.clear();
    }
    return words;
}

std::set<std::string> AllowList(const std::string& language)
{
    std::set<std::string> words;
    for (const std::string& line : file_test::ReadLines(kSources + "/spelling/allow_" + language + ".txt")) {
        if (!line.empty() && line[0] != '#')
            words.insert(line);
    }
    return words;
}

TEST(Wording, EveryTextIsWrittenAndTranslated)
{
    const Texts texts = AllTexts();
    for (const auto& language : texts.language) {
        for (const Wording& wording : language) {
            EXPECT_NE(wording.text.find_first_not_of(' '), std::string::npos) << wording.where << ": empty";
            EXPECT_EQ(wording.text.find("TODO"), std::string::npos) << wording.where;
        }
    }
    for (const auto& [english, spanish] : texts.pairs)
        EXPECT_NE(english.text, spanish.text) << spanish.where << ": the Spanish text is the English one";
}

TEST(Wording, EveryWordIsSpelledRight)
{
    const Texts texts = AllTexts();
    file_test::TempFolder temp;
    const std::string languages[2] = {"en", "sp"};
    for (int language = 0; language < 2; ++language) {
        std::set<std::string> words;
        for (const Wording& wording : texts.language[language]) {
            for (const std::string& word : Words(wording.text))
                words.insert(word);
        }
        std::string list;
        for (const std::string& word : words)
            list += word + "\n";
        const std::string in = temp.Path() + "/words_" + languages[language];
        const std::string out = in + ".unknown";
        file_test::WriteBytes(in, list);
        const std::string command = std::string("hunspell -i utf-8 -d ") + kDictionaries[language] + " -l < '" + in +
                                    "' > '" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "hunspell with the dictionary " << kDictionaries[language]
            << " (Debian: hunspell, hunspell-en-us, hunspell-es; tools/setup.sh installs them)";
        const std::set<std::string> allowed = AllowList(languages[language]);
        for (const std::string& word : file_test::ReadLines(out)) {
            if (!word.empty()) {
                EXPECT_TRUE(allowed.count(word) != 0)
                    << languages[language] << ": \"" << word << "\" is not a word (or belongs on spelling/allow_"
                    << languages[language] << ".txt)";
            }
        }
    }
}

}  // namespace
