// The content sets that content_gen makes (word lists, basic drills,
// proficiency passages, sentences), as the program reads them: each loads
// through CContentSet in both languages with the shape its readers expect;
// the sets of a key position hold only the keys known there and the keys it
// teaches; no byte the program cannot show; every Spanish text comes back
// to its source unchanged; every word is spelled right.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/staged_content.h"
#include "tutor/content_set.h"
#include "tutor/known_keys.h"
#include "tutor/syllabus_check.h"

namespace {

using namespace staged_content;

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;
const char* const kLanguages[] = {"en", "sp"};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string Name(const GeneratedSet& set, bool spanish)
{
    return "set " + std::to_string(set.number) + (spanish ? " (sp)" : " (en)");
}

// Each generated set of both languages, loaded as its readers load it.
class GeneratedSets : public testing::Test {
protected:
    // The set's whole text through the real loader, for the language.
    std::string Load(int number, bool spanish)
    {
        document.SetProfile(2, spanish);
        if (!document.contentSet.LoadFile(number))
            return {};
        return Bytes(document.contentSet.GetText());
    }

    StagedFiles files;
    tutor_test::FakeDocument document;
};

void ExpectWords(const GeneratedSet& set, const std::string& text)
{
    // The word sets: how many words and how long. No word holds a capital:
    // the program keeps one pool of common words for every learner of a run,
    // and a capital in it would reach a learner who does not know capitals.
    struct Limits {
        size_t minWords;
        size_t maxLength;
    };
    const std::map<int, Limits> limits = {
        {9019, {500, 30}},  {9074, {1000, 8}},  {9075, {1000, 12}}, {9076, {1000, 10}},
        {9077, {1000, 12}}, {9078, {1000, 12}}, {9079, {1000, 15}},
    };
    const auto found = limits.find(set.number);
    const Limits limit = found != limits.end() ? found->second : Limits{50, 30};
    ASSERT_EQ(text.back(), kSeparator);
    std::vector<std::string> entries = Split(text, kSeparator);
    entries.pop_back();  // after the last separator
    std::set<std::string> distinct;
    size_t words = 0;
    for (const std::string& entry : entries) {
        ASSERT_FALSE(entry.empty()) << "an empty entry";
        for (const std::string& word : Split(entry, ' ')) {
            ASSERT_FALSE(word.empty()) << "two spaces in a row";
            ++words;
            distinct.insert(word);
            EXPECT_LE(word.size(), limit.maxLength) << word;
            for (char c : word)
                EXPECT_TRUE(c >= 'a' && c <= 'z') << "\"" << word << "\"";
        }
    }
    EXPECT_EQ(distinct.size(), words) << "a word twice";
    EXPECT_GE(words, limit.minWords);
    if (set.number == 9019) {
        EXPECT_EQ(words, 500u);
    }
}

TEST_F(GeneratedSets, EachLoadsInBothLanguagesWithItsFamilysShape)
{
    for (const GeneratedSet& set : AllGeneratedSets()) {
        for (bool spanish : {false, true}) {
            SCOPED_TRACE(Name(set, spanish));
            const std::string text = Load(set.number, spanish);
            ASSERT_FALSE(text.empty()) << "missing or empty";
            EXPECT_LT(text.size(), static_cast<size_t>(CContentSet::kBufferSize));
            // The loader ends the text at a zero byte: the whole file was read.
            EXPECT_EQ(text, file_test::ReadBytes(kStaged + "/" + Bytes(CContentSet::FileName(set.number, spanish))));
            CContentSet& sets = document.contentSet;
            switch (set.family) {
            case Family::Words:
                ExpectWords(set, text);
                break;
            case Family::Basic: {
                // An entry table of word runs: at most 200 entries, none empty.
                ASSERT_TRUE(sets.LoadEntries(set.number));
                EXPECT_LE(sets.GetEntryCount() + 1, CContentSet::kMaxEntries);
                EXPECT_EQ(text.back(), kSeparator);
                EXPECT_EQ(text.find(kLeadByte), std::string::npos);
                std::vector<std::string> entries = Split(text, kSeparator);
                entries.pop_back();
                EXPECT_LE(entries.size(), static_cast<size_t>(CContentSet::kMaxEntries));
                for (const std::string& entry : entries) {
                    EXPECT_FALSE(entry.empty());
                    EXPECT_EQ(entry.find("  "), std::string::npos) << entry;
                }
                break;
            }
            case Family::Proficiency: {
                // Passages of sentences each followed by 7; a passage ends with
                // 7, 0x1F and one more byte.
                ASSERT_GE(text.size(), 3u);
                EXPECT_EQ(text.substr(text.size() - 3, 2), std::string("\x07\x1F"));
                ASSERT_TRUE(sets.LoadUnitEntries(set.number));
                EXPECT_GE(sets.GetEntryCount() + 1, 8);
                // A quiz taken again meets other sentences: 30 different
                // ones at the least.
                std::set<std::string> distinct;
                for (int k = 0; k <= sets.GetEntryCount(); ++k) {
                    const std::string passage = Bytes(sets.GetEntryText(k));
                    ASSERT_FALSE(passage.empty());
                    EXPECT_EQ(passage.back(), kSeparator);
                    std::vector<std::string> sentences = Split(passage, kSeparator);
                    sentences.pop_back();
                    EXPECT_GE(sentences.size(), 2u);
                    for (const std::string& sentence : sentences) {
                        EXPECT_FALSE(sentence.empty());
                        EXPECT_EQ(sentence.find(kLeadByte), std::string::npos);
                    }
                    distinct.insert(sentences.begin(), sentences.end());
                }
                EXPECT_GE(distinct.size(), 30u);
                break;
            }
            case Family::Sentences: {
                // Random passages: 7 first (never drawn) and after every
                // sentence; one line each, distinct, ending as sentences end.
                // Where the sentences keep the share of the position's keys
                // they are fewer (30 at the least, short ones sharing a
                // passage).
                ASSERT_GE(text.size(), 2u);
                EXPECT_EQ(text.front(), kSeparator);
                EXPECT_EQ(text.back(), kSeparator);
                const std::vector<std::string> sentences = Split(text.substr(1, text.size() - 2), kSeparator);
                EXPECT_GE(sentences.size(), set.position >= kFirstSentenceFloor ? 15u : 50u);
                EXPECT_EQ(std::set<std::string>(sentences.begin(), sentences.end()).size(), sentences.size());
                for (const std::string& sentence : sentences) {
                    ASSERT_FALSE(sentence.empty()) << "an empty entry";
                    // The generator tells a passage it took by the 25
                    // characters after its first one.
                    EXPECT_GE(sentence.size(), 26u) << "could be drawn twice: " << sentence;
                    EXPECT_EQ(sentence.find_first_of("\n\x1F"), std::string::npos) << sentence;
                    EXPECT_NE(std::string(".?!\"").find(sentence.back()), std::string::npos) << sentence;
                    EXPECT_TRUE((sentence.front() >= 'A' && sentence.front() <= 'Z') || sentence.front() == '"' ||
                                (sentence.front() >= '0' && sentence.front() <= '9'))
                        << sentence;
                }
                break;
            }
            }
        }
    }
}

// The keys of a set's text, without the separators and the passage ends.
std::string Keys(const std::string& text)
{
    std::string keys;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kLeadByte) {
            ++i;  // and the byte that ends the passage
            continue;
        }
        if (text[i] != kSeparator && text[i] != ' ')
            keys += text[i];
    }
    return keys;
}

TEST_F(GeneratedSets, PositionSetsHoldTheKeysKnownWhereTheyAreFirstReadAndTeachTheNewOnes)
{
    for (bool spanish : {false, true}) {
        // The standard key order, when this build has it.
        std::string order;
        document.SetProfile(2, spanish);
        if (document.contentSet.LoadFile(CKnownKeys::kKeyOrderSet))
            order = Bytes(document.contentSet.GetEntry(CKnownKeys::kKeyOrderSet, 0));
        for (const GeneratedSet& set : AllGeneratedSets()) {
            if (set.family == Family::Words)
                continue;
            SCOPED_TRACE(Name(set, spanish));
            const std::string keys = Keys(Load(set.number, spanish));
            ASSERT_FALSE(keys.empty());
            std::set<char> unknown;
            for (char c : keys) {
                const int group = GetKeyGroup(c);
                if (group < 1 || group > set.position || (!order.empty() && order.find(c) == std::string::npos))
                    unknown.insert(c);
            }
            EXPECT_TRUE(unknown.empty()) << "keys not known at position " << set.position << ": \""
                                         << std::string(unknown.begin(), unknown.end()) << "\"";
            // The keys the position teaches (a proficiency set, those of the
            // three positions it serves up to its own).
            if (set.position <= 24) {
                const int firstNew = set.family == Family::Proficiency ? set.position - 2 : set.position;
                EXPECT_TRUE(
                    std::any_of(keys.begin(), keys.end(),
                                [&](char c) { return GetKeyGroup(c) >= firstNew && GetKeyGroup(c) <= set.position; }))
                    << "no key of group " << set.position;
            }
        }
    }
}

// The lines of a sentence pool without their age tags, and the words of the
// word sources, as UTF-8.
std::set<std::string> SourceTexts(const std::string& language)
{
    const std::string folder = kSources + "/contents/" + language + "/lists/";
    std::set<std::string> texts;
    for (std::string line : file_test::ReadLines(folder + "sentences.txt")) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
            line = line.substr(line.find(']') + 2);
        texts.insert(line);
    }
    for (const char* list : {"everyday.txt", "misspelled.txt"}) {
        for (const std::string& line : file_test::ReadLines(folder + list)) {
            if (line.empty() || line[0] == '#')
                continue;
            for (const std::string& word : Split(line, ' '))
                texts.insert(word);
        }
    }
    return texts;
}

// Whether a passage is sentences of the sources joined by single spaces (a
// short sentence shares its passage with the ones after it).
bool MadeOfSentences(const std::string& passage, const std::set<std::string>& sources)
{
    if (sources.count(passage) != 0)
        return true;
    for (size_t space = passage.find(' '); space != std::string::npos; space = passage.find(' ', space + 1)) {
        if (sources.count(passage.substr(0, space)) != 0 && MadeOfSentences(passage.substr(space + 1), sources))
            return true;
    }
    return false;
}

TEST_F(GeneratedSets, HoldNoByteTheProgramCannotShowAndComeBackToTheirSources)
{
    for (bool spanish : {false, true}) {
        const std::set<std::string> sources = SourceTexts(kLanguages[spanish]);
        for (const GeneratedSet& set : AllGeneratedSets()) {
            SCOPED_TRACE(Name(set, spanish));
            const std::string text = Load(set.number, spanish);
            const size_t bad = FindForbiddenByte(text);
            EXPECT_EQ(bad, std::string::npos) << "byte " << int(static_cast<unsigned char>(text[bad])) << " at " << bad;
            // Sentences and words read back to the UTF-8 of their source.
            if (set.family == Family::Proficiency || set.family == Family::Sentences) {
                for (const std::string& sentence : Split(text, kSeparator)) {
                    const size_t start = sentence.find_first_not_of("\x1F ");
                    const std::string piece = start == std::string::npos ? std::string() : sentence.substr(start);
                    if (!piece.empty()) {
                        EXPECT_TRUE(MadeOfSentences(Latin1ToUtf8(piece), sources)) << piece;
                    }
                }
            } else if (set.family == Family::Words) {
                for (const std::string& entry : Split(text, kSeparator)) {
                    for (const std::string& word : Split(entry, ' ')) {
                        if (word.empty())
                            continue;
                        EXPECT_EQ(sources.count(Latin1ToUtf8(word)), 1u) << word;
                    }
                }
            }
        }
    }
}

TEST_F(GeneratedSets, EveryWordIsSpelledRight)
{
    for (bool spanish : {false, true}) {
        SCOPED_TRACE(kLanguages[spanish]);
        std::set<std::string> words;
        for (const GeneratedSet& set : AllGeneratedSets())
            words.merge(LetterWords(Load(set.number, spanish)));
        ExpectSpelledRight(words, kLanguages[spanish]);
    }
}

}  // namespace
