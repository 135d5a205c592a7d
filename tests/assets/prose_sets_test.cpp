// The free prose of both languages as the program reads it: the passage sets
// drawn at random (passages, facts, numbers, proverbs, symbols, paragraphs by
// age), the stories of the literature lessons, the transcription texts and the
// dictations. Each set loads through the content set of a profile of its
// language and has the shape its text rule relies on; the bytes are ones a
// learner can type; the sources read back as written and build to the staged
// bytes again; the dictations' marks name clips that speak their phrases; the
// guide page holds every transcription text.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/text_encoding.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/content_set.h"
#include "tutor/content_source.h"

namespace {

using tutor_test::Str;

const std::string kStaged = TOLVA_ASSET_DIR;
const std::string kRepositoryAssets = std::string(TOLVA_TEST_DATA) + "/../../assets";
const std::string kSources = kRepositoryAssets + "/source";

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;

enum class Family {
    Passages,       // drawn at random: a separator first and after every passage
    Story,          // one text ending with a lone lead byte
    Transcription,  // the same, typed from the guide page
    Dictation,      // the same, a clip's mark before each phrase
};

struct SetRange {
    int first;
    int last;
    Family family;
};

const SetRange kRanges[] = {
    {9020, 9021, Family::Passages},      {9024, 9024, Family::Passages},  {9026, 9026, Family::Passages},
    {9028, 9028, Family::Passages},      {9080, 9082, Family::Passages},  {9030, 9041, Family::Story},
    {9050, 9061, Family::Transcription}, {9064, 9073, Family::Dictation},
};

struct ProseSet {
    int number;
    Family family;
};

std::vector<ProseSet> ProseSets()
{
    std::vector<ProseSet> sets;
    for (const SetRange& range : kRanges)
        for (int n = range.first; n <= range.last; ++n)
            sets.push_back({n, range.family});
    return sets;
}

struct Language {
    const char* folder;  // of the sources, the voice-over and the guide
    bool spanish;
    int clipColumn;  // of the clip list's rows
};

const Language kLanguages[] = {{"en", false, 1}, {"sp", true, 2}};

// The source of set n in a language's folder ("9020_passages.txt").
std::string SourcePath(const Language& language, int n)
{
    const std::string folder = kSources + "/contents/" + language.folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::to_string(n) + "_", 0) == 0)
            return entry.path().string();
    }
    return std::string();
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    return pieces;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Runs of white space become one space.
std::string Collapse(const std::string& text)
{
    std::string out;
    for (const std::string& word : Words(text))
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// What a reader sees of a set's bytes, in UTF-8: dictation marks dropped, the
// other codes, separators and line breaks as spaces.
std::string ReadableText(const std::string& bytes)
{
    std::string plain;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kLeadByte && i + 1 < bytes.size() && bytes[i + 1] == '{') {
            const size_t close = bytes.find('}', i);
            i = close == std::string::npos ? bytes.size() : close;
        } else if (bytes[i] == kLeadByte) {
            plain += ' ';
            if (i + 1 < bytes.size())
                ++i;
        } else if (bytes[i] == kSeparator || bytes[i] == '\n') {
            plain += ' ';
        } else {
            plain += bytes[i];
        }
    }
    return platform::Cp1252ToUtf8(plain);
}

// What a reader sees of a source: its comment and option lines dropped,
// dictation marks dropped, the codes and edge spaces as spaces, the other
// escapes as their characters.
std::string ReadableSource(const std::string& source)
{
    std::string plain;
    for (const std::string& line : Split(source, '\n')) {
        if (!line.empty() && line[0] == '#')
            continue;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 >= line.size()) {
                plain += line[i];
                continue;
            }
            const char escaped = line[++i];
            if (escaped == '{')
                i = std::min(line.find('}', i), line.size());
            else if (std::string("s@A)~").find(escaped) != std::string::npos)
                plain += ' ';
            else
                plain += escaped;
        }
        plain += '\n';
    }
    return plain;
}

// The rows of the clip list: name, English text, Spanish text.
std::map<std::string, std::vector<std::string>> ReadClips()
{
    std::map<std::string, std::vector<std::string>> clips;
    for (std::string line : file_test::ReadLines(kSources + "/voice/clips.txt")) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        for (const std::string& field : Split(line, '|'))
            fields.push_back(Trim(field));
        if (!fields.empty())
            clips[fields[0]] = fields;
    }
    return clips;
}

// One phrase of a dictation: the clip its mark names and the text up to the
// next mark, as it is typed (a sentence-end code read as one space).
struct Phrase {
    std::string clip;
    std::string text;
};

std::vector<Phrase> ReadPhrases(const std::string& bytes)
{
    std::vector<Phrase> phrases;
    size_t at = 0;
    while (at + 1 < bytes.size() && bytes[at] == kLeadByte && bytes[at + 1] == '{') {
        const size_t close = bytes.find('}', at);
        if (close == std::string::npos)
            break;
        Phrase phrase;
        phrase.clip = bytes.substr(at + 2, close - at - 2);
        size_t next = bytes.find(std::string{kLeadByte, '{'}, close);
        if (next == std::string::npos)
            next = bytes.size();
        std::string text = bytes.substr(close + 1, next - close - 1);
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == kLeadByte && i + 1 < text.size() && text[i + 1] == 'A') {
                plain += ' ';
                ++i;
            } else if (text[i] != kLeadByte) {
                plain += text[i];
            }
        }
        phrase.text = Trim(plain);
        phrases.push_back(phrase);
        at = next;
    }
    return phrases;
}

// The text of an HTML page: tags dropped, the entities it uses decoded, white
// space collapsed.
std::string PageText(const std::string& html)
{
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>') {
            inTag = false;
            text += ' ';
        } else if (!inTag)
            text += c;
    }
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                            {"&#x27;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    }
    return Collapse(text);
}

class ProseSetsTest : public testing::Test {
protected:
    // The staged folder is the asset folder; the working directory is an
    // empty one, so no user or common files come in.
    ProseSetsTest()
    {
        ResetFileSystem();
        setenv("TOLVA_ASSET_DIR", kStaged.c_str(), 1);
        SetWorkingDirectory(m_temp.Path());
        BuildPathIndex();
        unsetenv("TOLVA_ASSET_DIR");
    }
    ~ProseSetsTest() override { ResetFileSystem(); }

    // Set n as the content set of a profile in the language loads it whole.
    std::string Load(int n, const Language& language)
    {
        document.SetProfile(0, language.spanish);
        if (!document.contentSet.LoadFile(n)) {
            ADD_FAILURE() << "set " << n << " (" << language.folder << ") cannot be read";
            return std::string();
        }
        return Str(document.contentSet.GetText());
    }

    file_test::TempFolder m_temp;
    tutor_test::FakeDocument document;
};

// A passage set opens with a separator (the generator never takes what comes
// before the first one), ends every passage with one, and breaks lines only
// with the line break code.
void ExpectPassageShape(const std::string& text)
{
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.front(), kSeparator);
    EXPECT_EQ(text.back(), kSeparator);
    const std::vector<std::string> passages = Split(text.substr(1, text.size() - 2), kSeparator);
    EXPECT_GE(passages.size(), 20u) << "too few passages to draw a lesson from";
    for (const std::string& passage : passages) {
        EXPECT_FALSE(passage.empty()) << "empty passage";
        EXPECT_EQ(passage.find_first_of("\r\n"), std::string::npos) << passage;
        for (size_t at = passage.find(kLeadByte); at != std::string::npos; at = passage.find(kLeadByte, at + 1))
            EXPECT_TRUE(at + 1 < passage.size() && passage[at + 1] == '@') << passage;
    }
}

// One text: no separator, paragraphs joined by line break codes, and a lone
// lead byte at the end, so that the "@" the literature rule puts after a story
// makes a line break. `selectors` are the codes it may hold besides.
void ExpectOneText(const std::string& text, size_t minimumSize, const std::string& selectors = "@")
{
    ASSERT_GE(text.size(), minimumSize);
    EXPECT_EQ(text.find(kSeparator), std::string::npos);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.back(), kLeadByte);
    EXPECT_NE(text[text.size() - 2], ' ');
    for (size_t at = text.find(kLeadByte); at + 1 < text.size(); at = text.find(kLeadByte, at + 1)) {
        EXPECT_NE(selectors.find(text[at + 1]), std::string::npos) << text.substr(at > 40 ? at - 40 : 0, 60);
        EXPECT_NE(text.compare(at, 4, std::string{kLeadByte, '@', kLeadByte, '@'}), 0) << "an empty paragraph";
    }
}

TEST_F(ProseSetsTest, EverySetLoadsInBothLanguagesWithTheShapeOfItsFamily)
{
    for (const ProseSet& set : ProseSets()) {
        std::string texts[2];
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::to_string(set.number) + " " + language.folder);
            const std::string text = Load(set.number, language);
            texts[language.spanish] = text;
            ASSERT_FALSE(text.empty());
            EXPECT_LT(text.size(), size_t(CContentSet::kBufferSize));
            switch (set.family) {
            case Family::Passages:
                ExpectPassageShape(text);
                break;
            case Family::Story:
                // Several KB, so that a long lesson draws whole stories.
                ExpectOneText(text, 3000);
                EXPECT_NE(text.front(), kLeadByte);
                break;
            case Family::Transcription:
                ExpectOneText(text, 300);
                EXPECT_NE(text.front(), kLeadByte);
                break;
            case Family::Dictation:
                // Marks are checked against the clips below.
                ExpectOneText(text, 100, "A{");
                EXPECT_EQ(text.rfind(std::string{kLeadByte, '{'}, 0), 0u) << "the first mark opens the text";
                break;
            }
        }
        EXPECT_NE(texts[0], texts[1]) << set.number << ": the profile's language picks the folder";
    }
}

// The generator takes a passage unless the 25 characters after its first one
// are already in the lesson: a passage whose opening stands in another one
// would never be drawn after it, and one shorter than that (its 25 characters
// run on into the next passage, never found in the lesson) could be drawn
// twice.
TEST_F(ProseSetsTest, EveryPassageOfASetCanBeDrawnAfterAnyOtherAndOnlyOnce)
{
    for (const ProseSet& set : ProseSets()) {
        if (set.family != Family::Passages)
            continue;
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::to_string(set.number) + " " + language.folder);
            const std::string text = Load(set.number, language);
            if (text.size() < 2)
                continue;
            const std::vector<std::string> passages = Split(text.substr(1, text.size() - 2), kSeparator);
            for (size_t i = 0; i < passages.size(); ++i) {
                EXPECT_GE(passages[i].size(), 26u) << passages[i];
                const std::string window = passages[i].substr(1, 25);
                for (size_t j = 0; j < passages.size(); ++j)
                    EXPECT_TRUE(i == j || passages[j].find(window) == std::string::npos)
                        << passages[i] << "\n  opens inside\n"
                        << passages[j];
            }
        }
    }
}

// Only bytes a learner can type, or the codes the lesson preparation reads.
TEST_F(ProseSetsTest, EveryByteIsTypeableOrACode)
{
    std::string spanishBytes;
    for (const ProseSet& set : ProseSets()) {
        for (const Language& language : kLanguages) {
            const std::string text = Load(set.number, language);
            if (language.spanish)
                spanishBytes += text;
            for (size_t i = 0; i < text.size(); ++i) {
                const unsigned char byte = static_cast<unsigned char>(text[i]);
                const bool code = byte == kSeparator || byte == kLeadByte || byte == '\n';
                const bool typeable = byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte > 0xA0) && byte != 0xAD;
                EXPECT_TRUE(code || typeable)
                    << set.number << " " << language.folder << ": byte " << int(byte) << " at " << i;
            }
        }
    }
    // The Spanish texts keep their accents and opening marks as single bytes.
    for (const char* letter : {"á", "é", "í", "ó", "ú", "ñ", "ü", "¿", "¡", "Á", "Ó"})
        EXPECT_NE(spanishBytes.find(platform::Utf8ToCp1252(letter)), std::string::npos) << letter;
}

// Built again from its source, each set is the staged file byte for byte, and
// the staged file reads back as the words of its source.
TEST_F(ProseSetsTest, SourcesBuildToTheStagedBytesAndReadBackAsWritten)
{
    for (const ProseSet& set : ProseSets()) {
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::to_string(set.number) + " " + language.folder);
            const std::string path = SourcePath(language, set.number);
            ASSERT_FALSE(path.empty()) << "no source";
            const std::string source = file_test::ReadBytes(path);
            std::string bytes;
            std::vector<SourceMessage> errors;
            ASSERT_TRUE(BuildContentSet(source, path, bytes, errors)) << errors.front().ToString();
            const std::string staged = file_test::ReadBytes(kStaged + "/" +
                                                            CContentSet::FileName(set.number, language.spanish).CStr());
            EXPECT_EQ(bytes, staged);
            EXPECT_EQ(Words(ReadableText(staged)), Words(ReadableSource(source)));
        }
    }
}

// Every dictation phrase follows the mark of a clip that speaks exactly its
// words in the set's language, and every dictation clip is used once. A
// sentence ends with the end-of-sentence code, never with a full stop and a
// space: the session doubles the space after a full stop for a user who wants
// two, and the marks, placed before that, would drift behind the text.
TEST_F(ProseSetsTest, DictationMarksNameTheClipsOfTheirLanguage)
{
    const auto clips = ReadClips();
    std::set<std::string> dictationClips;
    for (const auto& [name, row] : clips) {
        if (name.rfind("dict", 0) == 0)
            dictationClips.insert(name);
    }
    ASSERT_FALSE(dictationClips.empty());
    for (const Language& language : kLanguages) {
        std::multiset<std::string> used;
        for (int n = 9064; n <= 9073; ++n) {
            SCOPED_TRACE(std::to_string(n) + " " + language.folder);
            document.SetProfile(0, language.spanish);
            // As the dictation rule loads it.
            ASSERT_TRUE(document.contentSet.LoadAsText(n));
            const std::string text = Str(document.contentSet.GetText());
            EXPECT_EQ(text.find(". "), std::string::npos) << "a full stop and a space";
            for (size_t at = text.find(std::string{kLeadByte, 'A'}); at != std::string::npos;
                 at = text.find(std::string{kLeadByte, 'A'}, at + 1))
                EXPECT_TRUE(at > 0 && text[at - 1] == '.') << "a sentence-end code after " << text.substr(0, at);
            const std::vector<Phrase> phrases = ReadPhrases(text);
            EXPECT_GE(phrases.size(), 5u);
            size_t marks = 0;
            for (size_t at = text.find(std::string{kLeadByte, '{'}); at != std::string::npos;
                 at = text.find(std::string{kLeadByte, '{'}, at + 1))
                ++marks;
            EXPECT_EQ(phrases.size(), marks);
            for (const Phrase& phrase : phrases) {
                used.insert(phrase.clip);
                EXPECT_FALSE(phrase.text.empty()) << phrase.clip;
                const auto row = clips.find(phrase.clip);
                if (row == clips.end() || row->second.size() != 3) {
                    ADD_FAILURE() << phrase.clip << " is not in the clip list";
                    continue;
                }
                EXPECT_EQ(phrase.text, platform::Utf8ToCp1252(row->second[language.clipColumn])) << phrase.clip;
                EXPECT_TRUE(file_test::Exists(kStaged + "/vo/" + language.folder + "/" + phrase.clip + ".ogg"))
                    << phrase.clip;
            }
        }
        EXPECT_EQ(std::set<std::string>(used.begin(), used.end()), dictationClips) << language.folder;
        EXPECT_EQ(used.size(), dictationClips.size()) << language.folder << ": a clip marked twice";
    }
}

// The guide page of each language, staged as it is, holds the twelve
// transcription texts in their order.
TEST_F(ProseSetsTest, TheGuideHoldsEveryTranscriptionTextInOrder)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.folder);
        const std::string page = "guide/" + std::string(language.folder) + "/index.html";
        const std::string html = file_test::ReadBytes(kStaged + "/" + page);
        ASSERT_FALSE(html.empty()) << page << " is not staged";
        EXPECT_EQ(html, file_test::ReadBytes(kRepositoryAssets + "/" + page));
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        const std::string pageText = PageText(html);
        size_t previous = 0;
        for (int n = 9050; n <= 9061; ++n) {
            const std::string text = Collapse(ReadableText(Load(n, language)));
            const size_t at = pageText.find(text, previous);
            EXPECT_NE(at, std::string::npos) << "transcription " << n - 9049 << " is not on the page, or out of order";
            if (at != std::string::npos)
                previous = at + text.size();
        }
    }
}

}  // namespace
