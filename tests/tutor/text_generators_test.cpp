// The lesson text generators on fixture content sets: each rule's length or
// documented stop, the characters it may use, its dead ends, and one text
// per pinned seed. The fixture sets name themselves ("s9026 ...") where the
// test needs to see which file a rule read.
#include "tutor/text_generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/string_table.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/key_tables.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"

namespace {

using tutor_test::Str;

const std::string kStandardOrder = "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/";
const std::string kTenKeyOrder = "456789123.0";
// The course's own order, whose first keys make words.
const std::string kCourseOrder = "fdsajkl;eigh'urtyqwopvbnmzxc,.HIJKLMNOPUYABCDEFGQRSTVWXZ?:\"!1234567890";
const char kLead = 0x1F;

// Unique words of 3 to 12 letters: three letters that number the word, then
// a filler; every fifth begins with a capital.
std::string WordFile(int count)
{
    const std::string filler = "etaoinshrdlu";
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        std::string word;
        word += static_cast<char>('a' + i / 676 % 26);
        word += static_cast<char>('a' + i / 26 % 26);
        word += static_cast<char>('a' + i % 26);
        word += filler.substr(0, static_cast<size_t>(i % 10));
        if (i % 5 == 0)
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        bytes += word + (i % 7 == 0 ? "\a" : " ");
    }
    return bytes;
}

std::string Times(const std::string& bytes, int count)
{
    std::string all;
    for (int k = 0; k < count; ++k)
        all += bytes;
    return all;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

CLessonSnapshot Request(int length)
{
    CLessonSnapshot request;
    request.m_textLength = length;
    return request;
}

void SetKeyGroup(CLessonSnapshot& request, const std::string& keys)
{
    request.m_keyGroup.fill('\0');
    std::copy_n(keys.begin(), std::min(keys.size(), request.m_keyGroup.size()), request.m_keyGroup.begin());
}

// A rule as the tests call it.
using Rule = std::function<TextOutcome(CLessonRecord&, const CLessonSnapshot&)>;

class Generators : public testing::Test {
protected:
    Generators()
    {
        ClearCommonWordsPool();
        Put(9006, kStandardOrder + "\a" + kTenKeyOrder + "\a");
        document.SetProfile(2, false);
    }
    ~Generators() override { ClearCommonWordsPool(); }

    void Put(int set, const std::string& bytes)
    {
        files.Put(CContentSet::FileName(set, false), bytes);
        document.contentSet.ClearCache();
    }
    void Remove(int set)
    {
        files.Remove(CContentSet::FileName(set, false));
        document.contentSet.ClearCache();
    }

    // The standard keyboard (or the ten-key pad) with the first `count`
    // keys of its order known.
    void Know(int count, int mode = 0)
    {
        document.SetSettings(mode, 1);
        document.profile.SetKeysKnown(mode, count);
        document.knownKeys.Setup(mode, 3);
    }

    // Runs a rule on a new record with a pinned seed.
    std::string Run(const Rule& rule, const CLessonSnapshot& request, TextOutcome* outcome = nullptr, uint32_t seed = 1)
    {
        document.seed = seed;
        CLessonRecord record;
        const TextOutcome result = rule(record, request);
        if (outcome != nullptr)
            *outcome = result;
        return Str(record.GetContent());
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
};

const Rule kSingleLetters = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateSingleKnownLetters(q); };
const Rule kLetterGroups = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateLetterGroups(q); };
const Rule kTenKey = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateTenKeyText(q); };
const Rule kCommonWords = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateCommonWordsText(q); };
const Rule kGameText = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateKnownKeysText(q, 8); };

Rule Shuffled(int set)
{
    return [set](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateShuffledWords(q, set); };
}

Rule Passages(int set)
{
    return [set](CLessonRecord& r, const CLessonSnapshot& q) { return r.AppendRandomPassages(q, set); };
}

// --- Word lists and passages ---

TEST_F(Generators, ShuffledWords)
{
    Put(9019, "one two\athree  four\afive\a");
    TextOutcome outcome{};
    const std::vector<std::string> one = Words(Run(Shuffled(9019), Request(0), &outcome));
    EXPECT_EQ(one.size(), 1u) << "length 0 takes exactly one word";
    EXPECT_EQ(outcome, TextOutcome::kReached);

    std::string text = Run(Shuffled(9019), Request(12), &outcome);
    EXPECT_GT(text.size(), 12u);
    EXPECT_NE(text.back(), ' ');
    std::vector<std::string> words = Words(text);
    std::set<std::string> distinct(words.begin(), words.end());
    EXPECT_EQ(distinct.size(), words.size()) << "a word is used once: " << text;

    // Running out of words ends the text short, every word used once.
    text = Run(Shuffled(9019), Request(1000), &outcome);
    words = Words(text);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"five", "four", "one", "three", "two"}));
    EXPECT_EQ(outcome, TextOutcome::kShort);

    Remove(9019);
    EXPECT_EQ(Run(Shuffled(9019), Request(10), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
}

TEST_F(Generators, RandomPassagesReachTheTargetWithoutRepeats)
{
    std::string quotes = "\a";
    for (int i = 0; i < 40; ++i)
        quotes += "Quote number " + std::to_string(i) + " says something worth typing.\a";
    Put(9026, quotes);
    TextOutcome outcome{};
    std::string text = Run(Passages(9026), Request(200), &outcome);
    EXPECT_EQ(outcome, TextOutcome::kReached);
    EXPECT_GE(text.size(), 202u);
    EXPECT_EQ(text.find('\a'), std::string::npos);
    std::vector<std::string> passages;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find("\n\n", at), text.size());
        passages.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::set<std::string> distinct(passages.begin(), passages.end());
    EXPECT_EQ(distinct.size(), passages.size()) << text;
    // The last piece may hold two passages: a text that ends within two
    // characters of the target gets no blank line before the next one.
    passages.pop_back();
    for (const std::string& passage : passages)
        EXPECT_NE(quotes.find("\a" + passage + "\a"), std::string::npos) << passage;

    // Level 2 doubles the target.
    document.LoadProfile({{"m_level[0]", 2}, {"m_age", 2}});
    text = Run(Passages(9026), Request(200), &outcome);
    EXPECT_GE(text.size(), 402u);
}

TEST_F(Generators, PassageControlCodes)
{
    Put(9021,
        std::string("\aOne") + kLead + "@two" + kLead + "Athree" + kLead + ")four" + kLead + "~five" + kLead + "\a");
    TextOutcome outcome{};
    const std::string text = Run(Passages(9021), Request(5), &outcome);
    EXPECT_EQ(text, "One\ntwo three four~five");
    EXPECT_EQ(outcome, TextOutcome::kReached);
}

TEST_F(Generators, RandomPassagesEndAfterTheirAttempts)
{
    // One passage: after it every attempt finds its opening in the text.
    Put(9028, "\aThe only passage there is, long enough to probe.\a");
    TextOutcome outcome{};
    const std::string text = Run(Passages(9028), Request(500), &outcome);
    EXPECT_EQ(text, "The only passage there is, long enough to probe.\n\n");
    EXPECT_EQ(outcome, TextOutcome::kShort);
    // Short passages are recognised too: each is used once.
    Put(9028, "\aShort one.\aAnother.\a");
    const std::string shortOnes = Run(Passages(9028), Request(500), &outcome);
    EXPECT_TRUE(shortOnes == "Short one.\n\nAnother.\n\n" || shortOnes == "Another.\n\nShort one.\n\n") << shortOnes;
    EXPECT_EQ(outcome, TextOutcome::kShort);
    Put(9028, "no separator at all");
    EXPECT_EQ(Run(Passages(9028), Request(500), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
}

TEST_F(Generators, SentencesAndParagraphsByAgeAndPosition)
{
    for (int set = 9080; set <= 9179; ++set) {
        std::string passages = "\a";
        for (int k = 0; k < 30; ++k)
            passages += "s" + std::to_string(set) + " sentence " + std::to_string(k) + " of its set here.\a";
        Put(set, passages);
    }
    const auto setOf = [](const std::string& text) { return std::stoi(text.substr(1, 4)); };
    const Rule sentences = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateSentences(q); };
    const Rule paragraphs = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateParagraphs(q); };

    struct Case {
        int age;
        int position;
        int low;  // the sets it may read
        int high;
    };
    const Case cases[] = {{0, 15, 9170, 9170}, {1, 15, 9155, 9155}, {2, 15, 9139, 9139},
                          {2, 11, 9135, 9135}, {0, 5, 9167, 9179},  {1, 30, 9152, 9164}};
    for (const Case& c : cases) {
        document.SetProfile(c.age, false);
        document.syllabusPos = c.position;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const std::string text = Run(sentences, Request(100), nullptr, seed);
            EXPECT_GE(setOf(text), c.low) << text;
            EXPECT_LE(setOf(text), c.high) << text;
            EXPECT_EQ(text.find("\n\n"), std::string::npos) << "blank lines become single line feeds";
            EXPECT_NE(text.find(".\ns"), std::string::npos);
        }
    }
    const std::pair<int, int> ages[] = {{0, 9082}, {1, 9081}, {2, 9080}, {5, 9082}};
    for (const auto& [age, set] : ages) {
        document.SetProfile(age, false);
        EXPECT_EQ(setOf(Run(paragraphs, Request(100))), set) << age;
    }
}

TEST_F(Generators, ClassicLiterature)
{
    const Rule classic = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateClassicLiterature(q); };
    for (int set = 9030; set <= 9041; ++set)
        Put(set, "Book " + std::to_string(set) + ". It was a line.\nAnother line. End");
    TextOutcome outcome{};
    // Cut after the first line feed from the length on.
    std::string text = Run(classic, Request(10), &outcome);
    EXPECT_EQ(text.substr(10), " It was a line.\n");
    EXPECT_EQ(outcome, TextOutcome::kReached);
    // Whole books with "@" after each until the length; then a full stop.
    text = Run(classic, Request(80), &outcome);
    EXPECT_EQ(std::count(text.begin(), text.end(), '@'), 1);
    EXPECT_EQ(text.rfind("Book 90", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 30), ". It was a line.\nAnother line.");

    // One book left: a failed load adds nothing and the other one serves.
    for (int set = 9031; set <= 9041; ++set)
        Remove(set);
    text = Run(classic, Request(120), &outcome);
    EXPECT_EQ(outcome, TextOutcome::kReached);
    EXPECT_EQ(text.find("Book 9030. It was a line.\nAnother line. End@Book 9030."), 0u) << text;
    // None: nothing, and the rule ends.
    Remove(9030);
    EXPECT_EQ(Run(classic, Request(120), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
}

TEST_F(Generators, BasicRunsOnThroughTheEntries)
{
    const Rule basic = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateBasicText(q); };
    document.syllabusPos = 4;
    Put(9104, "aa bb\acc\add ee ff\a");
    TextOutcome outcome{};
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const std::string text = Run(basic, Request(20), &outcome, seed);
        EXPECT_EQ(outcome, TextOutcome::kReached);
        EXPECT_GE(text.size(), 19u);
        EXPECT_NE(text.back(), ' ');
        EXPECT_EQ(text.find("  "), std::string::npos);
        // Words only from the set, in the set's order within a round.
        for (const std::string& word : Words(text))
            EXPECT_NE(std::string(" aa bb cc dd ee ff ").find(" " + word + " "), std::string::npos) << word;
    }
    Put(9104, "no separator");
    EXPECT_EQ(Run(basic, Request(20), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
    Put(9104, "  \a \a");
    EXPECT_EQ(Run(basic, Request(20), &outcome), "");
    Remove(9104);
    EXPECT_EQ(Run(basic, Request(20), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
}

TEST_F(Generators, ProficiencyEvaluation)
{
    const Rule evaluation = [](CLessonRecord& r, const CLessonSnapshot& q) {
        return r.GenerateProficiencyEvaluation(q);
    };
    // Position 14: set 9129; passages of two sentences each.
    document.syllabusPos = 14;
    Put(9129, std::string("P0 a.\aP0 b.\a") + kLead + " P1 a.\aP1 b.\a" + kLead + " P2 a.\aP2 b.\a" + kLead + " ");
    TextOutcome outcome{};
    struct Case {
        int age;
        bool singleSpace;
        int position;
        size_t passages;
        const char* gap;
    };
    const Case cases[] = {
        {2, false, 14, 3, "  "}, {1, false, 14, 2, "  "}, {2, true, 14, 3, " "}, {2, false, 11, 3, " "}};
    for (const Case& c : cases) {
        document.SetProfile(c.age, false);
        document.syllabusPos = c.position;
        Put(9125 + c.position / 3,
            std::string("P0 a.\aP0 b.\a") + kLead + " P1 a.\aP1 b.\a" + kLead + " P2 a.\aP2 b.\a" + kLead + " ");
        CLessonRecord record;
        record.m_singleSpace = c.singleSpace;
        document.seed = 3;
        outcome = record.GenerateProficiencyEvaluation(Request(0));
        const std::string text = Str(record.GetContent());
        EXPECT_EQ(outcome, TextOutcome::kReached);
        std::set<std::string> taken;
        for (size_t at = text.find('P'); at != std::string::npos; at = text.find('P', at + 1))
            taken.insert(text.substr(at, 2));
        EXPECT_EQ(taken.size(), c.passages) << text;
        EXPECT_EQ(text.back(), '.') << "the last gap is dropped";
        EXPECT_NE(text.find(std::string("a.") + c.gap + "P"), std::string::npos) << text;
        EXPECT_EQ(text.find(std::string("a.") + c.gap + " "), std::string::npos) << text;
    }
    // Fewer passages than wanted: repeats.
    document.SetProfile(2, false);
    document.syllabusPos = 14;
    Put(9129, std::string("Only.\a") + kLead + " ");
    EXPECT_EQ(Run(evaluation, Request(0), &outcome), "Only.  Only.  Only.");
    // No passage at all.
    Put(9129, "no passages here");
    EXPECT_EQ(Run(evaluation, Request(0), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
}

TEST_F(Generators, TranscriptionAndDictation)
{
    tutor_test::TutorPlatform platform;
    platform.WriteStrings("en", {{"lesson_transcription", "Transcription %d: copy the page."}});
    platform.Build();
    ASSERT_TRUE(platform.platformObject->GetStringTable()->LoadFile("strings/en/strings.xml"));
    Put(9053, std::string("Page\awith") + kLead + "@codes");
    Put(9066, "Dictated\atext\a");

    CLessonRecord record;
    EXPECT_EQ(record.GenerateTranscription(Request(0), 4), TextOutcome::kReached);
    EXPECT_EQ(Str(record.GetContent()), std::string("Page\awith") + kLead + "@codes");
    EXPECT_EQ(Str(record.GetTransInstr()), "Transcription 4: copy the page.");
    CLessonRecord dictation;
    EXPECT_EQ(dictation.GenerateDictation(Request(0), 3), TextOutcome::kReached);
    EXPECT_EQ(Str(dictation.GetContent()), "Dictated text ");

    // Instructions that do not fit the number are not shown at all.
    platform.platformObject->GetStringTable()->Clear();
    file_test::LogLines log;
    CLessonRecord refused;
    refused.GenerateTranscription(Request(0), 4);
    EXPECT_EQ(Str(refused.GetTransInstr()), "");
    EXPECT_TRUE(log.Has("CLessonRecord::GenerateTranscription: the pattern \"#####\" is refused")) << log.Text();
    EXPECT_EQ(refused.GenerateTranscription(Request(0), 9), TextOutcome::kNothing) << "set 9058 is missing";
}

// --- Keys ---

TEST_F(Generators, SingleKnownLetters)
{
    TextOutcome outcome{};
    // Three known keys: the whole order, nothing excluded.
    Know(3);
    std::string text = Run(kSingleLetters, Request(400), &outcome);
    EXPECT_EQ(outcome, TextOutcome::kReached);
    EXPECT_GE(text.size(), 400u);
    for (size_t i = 0; i < text.size(); i += 2) {
        EXPECT_NE(kStandardOrder.find(text[i]), std::string::npos);
        EXPECT_EQ(text[i + 1], ' ');
    }
    EXPECT_NE(text.find_first_not_of("fjd "), std::string::npos);
    // From four known keys and a length of 10 on: the known keys only.
    Know(4);
    text = Run(kSingleLetters, Request(400));
    EXPECT_EQ(text.find_first_not_of("fjdk "), std::string::npos);
    text = Run(kSingleLetters, Request(9));
    EXPECT_EQ(text.size(), 10u);
    // No key order at all: nothing to draw from.
    Remove(9006);
    Know(0);
    EXPECT_EQ(Run(kSingleLetters, Request(40), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
}

TEST_F(Generators, LetterGroupsKeepToFingerOrRow)
{
    const CKeyTable& table = document.GetHandTable();
    for (int known : {4, 8, 12, 17, 30, 40}) {
        Know(known);
        const std::string allowed = kStandardOrder.substr(0, static_cast<size_t>(known));
        int capitalsSeen = 0;
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TextOutcome outcome{};
            const std::string text = Run(kLetterGroups, Request(300), &outcome, seed);
            ASSERT_EQ(outcome, TextOutcome::kReached) << known;
            EXPECT_GE(text.size(), 300u);
            for (size_t i = 0; i < text.size(); ++i) {
                const char c = text[i];
                if (c == ' ')
                    continue;
                const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                capitalsSeen += key != c ? 1 : 0;
                EXPECT_NE(allowed.find(key), std::string::npos) << c << " with " << known << " known";
                if (i == 0 || text[i - 1] == ' ')
                    continue;
                const CKeyEntry& a = LookupKey(table, static_cast<unsigned char>(text[i - 1]));
                const CKeyEntry& b = LookupKey(table, static_cast<unsigned char>(c));
                EXPECT_FALSE((a.bits & CKeyEntry::kFingerMask) != (b.bits & CKeyEntry::kFingerMask) &&
                             (a.bits & CKeyEntry::kRowMask) != (b.bits & CKeyEntry::kRowMask))
                    << text.substr(i - 1, 2) << " with " << known << " known";
                // A key drawn never repeats the one before (a capital made of
                // it may).
                if (key == c) {
                    EXPECT_NE(text[i - 1], c);
                }
            }
            // Groups of three (four past 17 keys), sometimes one shorter; the
            // last one may be cut by the length.
            std::vector<std::string> groups = Words(text);
            groups.pop_back();
            for (const std::string& group : groups) {
                EXPECT_GE(group.size(), known > 17 ? 3u : 2u) << group;
                EXPECT_LE(group.size(), known > 17 ? 4u : 3u) << group;
            }
        }
        // Capitals (one in seven) once the first capital, "H", is known.
        if (known > 30)
            EXPECT_GT(capitalsSeen, 50);
        else
            EXPECT_EQ(capitalsSeen, 0);
    }
}

TEST_F(Generators, LetterGroupsDeadEndsAndShortPools)
{
    TextOutcome outcome{};
    // Fewer than four keys (none known: the order's first four), or a
    // length below 10: nothing.
    Put(9006, "fj\a456\a");
    Know(0);
    EXPECT_EQ(Run(kLetterGroups, Request(100), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
    Put(9006, kStandardOrder + "\a" + kTenKeyOrder + "\a");
    Know(8);
    EXPECT_EQ(Run(kLetterGroups, Request(9), &outcome), "");
    // "q", "s", "c" and "5" differ pairwise in both finger and row: after
    // any one of them nothing may follow.
    Put(9006, "qsc5\a456\a");
    Know(4);
    const std::string text = Run(kLetterGroups, Request(100), &outcome);
    EXPECT_EQ(outcome, TextOutcome::kShort);
    EXPECT_EQ(text.size(), 1u) << text;
}

TEST_F(Generators, TenKeyDigits)
{
    struct Case {
        int known;  // keys of "456789123.0"
        bool timed;
        bool hall;  // a game of the games hall
        const char* allowed;
    };
    // A lesson with no key known, and a timed one, take the whole order; a
    // game of the hall keeps to the known keys, or the first three.
    const Case cases[] = {
        {3, false, false, "456 "},         {9, false, false, "456789123 "},  {11, false, false, "0123456789. "},
        {0, false, false, "0123456789. "}, {3, true, false, "0123456789. "}, {0, true, true, "456 "},
        {3, true, true, "456 "},           {9, true, true, "456789123 "}};
    for (const Case& c : cases) {
        Know(c.known, 1);
        for (int level : {0, 1, 2}) {
            document.profile.SetLevel(1, level);
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                CLessonSnapshot request = Request(300);
                request.m_flags[19] = c.timed ? 1 : 0;
                request.m_flags[23] = c.hall ? 1 : 0;
                TextOutcome outcome{};
                const std::string text = Run(kTenKey, request, &outcome, seed);
                ASSERT_EQ(outcome, TextOutcome::kReached);
                EXPECT_GE(text.size(), 300u);
                EXPECT_EQ(text.find_first_not_of(c.allowed), std::string::npos) << text;
                for (const std::string& number : Words(text)) {
                    EXPECT_LE(number.size(), static_cast<size_t>(2 * level + 4)) << number;
                    EXPECT_LE(std::count(number.begin(), number.end(), '.'), 1) << number;
                    EXPECT_NE(number.front(), '.') << number;
                    if (number.front() == '0') {
                        EXPECT_EQ(number.rfind("0.", 0), 0u) << "a 0 opens a number only with its point: " << number;
                    }
                }
            }
        }
    }
    // A long untimed text at level 0 is cut to 60.
    Know(11, 1);
    document.profile.SetLevel(1, 0);
    std::string text = Run(kTenKey, Request(1001));
    EXPECT_GE(text.size(), 60u);
    EXPECT_LT(text.size(), 80u);
    document.profile.SetLevel(1, 1);
    EXPECT_GE(Run(kTenKey, Request(1001)).size(), 1001u);

    // The point alone, or no keys at all: dead ends.
    TextOutcome outcome{};
    Put(9006, kStandardOrder + "\a.\a");
    Know(1, 1);
    EXPECT_EQ(Run(kTenKey, Request(50), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);
    Put(9006, kStandardOrder + "\a");
    Know(0, 1);
    EXPECT_EQ(Run(kTenKey, Request(50), &outcome), "");
    // "0" without the point opens no number: a dead end too.
    Put(9006, kStandardOrder + "\a0\a");
    Know(1, 1);
    EXPECT_EQ(Run(kTenKey, Request(20), &outcome), "");
    EXPECT_EQ(outcome, TextOutcome::kNothing);

    // The course's order teaches 0 before the point: the position of the 0
    // types it inside numbers, and none opens with it; once the point is
    // known a number may be "0." and its decimals.
    Put(9006, kStandardOrder + "\a4567891230.\a");
    for (int known : {10, 11}) {
        Know(known, 1);
        document.profile.SetLevel(1, 0);
        text = Run(kTenKey, Request(300), &outcome, 7);
        ASSERT_EQ(outcome, TextOutcome::kReached);
        EXPECT_NE(text.find('0'), std::string::npos) << text;
        for (const std::string& number : Words(text)) {
            if (number.front() == '0') {
                EXPECT_TRUE(known == 11 && number.rfind("0.", 0) == 0) << number;
            }
        }
    }
}

TEST_F(Generators, CountKeyHits)
{
    struct Case {
        const char* word;
        const char* keys;
        const char* excluded;
        int hits;
    };
    const Case cases[] = {{"sad", "as", "", 2},  {"Sass", "s", "", 3}, {"sad", "as", "d", 0},    {"sad", "x", "d", 0},
                          {"SAD", "sa", "D", 2}, {"", "a", "", 0},     {"\xC9t\xE9", "t", "", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CLessonRecord::CountKeyHits(c.word, c.keys, c.excluded), c.hits) << c.word;
}

class CommonWords : public Generators {
protected:
    CommonWords()
    {
        for (int set = 9074; set <= 9079; ++set)
            Put(set, WordFile(3000));
        // The user knows the home row and more; the lesson's keys are "ea".
        // Up to position 5 the words practise the known keys.
        Know(20);
        document.syllabusPos = 3;
    }

    // Each word has one of the keys and none of the keys not yet known.
    void ExpectWordsOf(const std::string& text, const std::string& keys, size_t longest)
    {
        const std::string unknown = Str(document.knownKeys.GetUnknown());
        for (const std::string& word : Words(text)) {
            std::string lower = word;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_NE(lower.find_first_of(keys), std::string::npos) << word;
            EXPECT_EQ(lower.find_first_of(unknown), std::string::npos) << word;
            EXPECT_LE(word.size(), longest) << word;
        }
    }
};

TEST_F(CommonWords, KeysStagesAndAgeGroups)
{
    struct Case {
        int age;
        int position;
        const char* keyGroup;
        size_t longest;
    };
    // Below position 6 the keys are the known ones; at 11 and 12 the
    // request's key group.
    const Case cases[] = {{2, 3, "", 12}, {0, 4, "", 8}, {1, 5, "", 10}, {2, 11, "ea", 15}, {0, 12, "ta", 12}};
    for (const Case& c : cases) {
        document.SetProfile(c.age, false);
        Know(20);
        document.syllabusPos = c.position;
        CLessonSnapshot request = Request(300);
        SetKeyGroup(request, c.keyGroup);
        TextOutcome outcome{};
        const std::string text = Run(kCommonWords, request, &outcome);
        EXPECT_EQ(outcome, TextOutcome::kReached) << text;
        EXPECT_GT(text.size(), 300u);
        ExpectWordsOf(text, *c.keyGroup != 0 ? c.keyGroup : Str(document.knownKeys.GetKnown()), c.longest);
        if (c.position == 11) {
            EXPECT_EQ(text.find_first_of("ABCDEFGQRSTVWXZ"), std::string::npos) << text;
        }
    }
    // At 12 the capitals of the filter may come.
    document.SetProfile(2, false);
    Know(40);
    document.syllabusPos = 12;
    CLessonSnapshot request = Request(2000);
    SetKeyGroup(request, "eta");
    EXPECT_NE(Run(kCommonWords, request).find_first_of("ABCDEFGQRSTVWXZ"), std::string::npos);
}

TEST_F(CommonWords, ThePoolIsTheLearnersAndRefilledBelowAThousand)
{
    document.syllabusPos = 3;
    Know(51);
    document.profile.SetName("Ana");
    const std::string first = Run(kCommonWords, Request(300));
    const size_t left = CommonWordsPoolSize();
    EXPECT_LT(left, 3000u);
    const std::string second = Run(kCommonWords, Request(300), nullptr, 1);
    const std::vector<std::string> a = Words(first);
    const std::vector<std::string> secondWords = Words(second);
    const std::set<std::string> b(secondWords.begin(), secondWords.end());
    for (const std::string& word : a)
        EXPECT_EQ(b.count(word), 0u) << word << " came again before the pool was refilled";
    EXPECT_LT(CommonWordsPoolSize(), left);

    // Drained below 1000 words, the next lesson fills it again.
    while (CommonWordsPoolSize() >= 1000)
        Run(kCommonWords, Request(3000));
    Run(kCommonWords, Request(10));
    EXPECT_GT(CommonWordsPoolSize(), 2900u);

    // Another learner never gets the words left by the last one: the file
    // whole. So is a child's file after an adult's.
    Run(kCommonWords, Request(3000));
    ASSERT_LT(CommonWordsPoolSize(), 2900u);
    document.profile.SetName("Bruno");
    Run(kCommonWords, Request(10));
    EXPECT_GT(CommonWordsPoolSize(), 2990u) << "another learner's leftovers";
    Put(9074, std::string("child words ") + WordFile(1500));
    document.SetProfile(0, false);
    Know(51);
    document.profile.SetName("Bruno");
    Run(kCommonWords, Request(10));
    EXPECT_GT(CommonWordsPoolSize(), 1490u);
    EXPECT_LT(CommonWordsPoolSize(), 1510u) << "the child's file";

    // A learner of the other language: that language's file.
    for (int set = 9074; set <= 9079; ++set)
        files.Put(CContentSet::FileName(set, true), std::string("ella ese esa tela seda ") + WordFile(1500));
    document.contentSet.ClearCache();
    document.SetProfile(2, true);
    Know(51);
    document.profile.SetName("Bruno");
    Run(kCommonWords, Request(10));
    EXPECT_GT(CommonWordsPoolSize(), 1400u);
    EXPECT_LT(CommonWordsPoolSize(), 1510u) << "the Spanish file's words";
    document.SetProfile(2, false);
    Know(51);
    document.profile.SetName("Bruno");
    Run(kCommonWords, Request(10));
    EXPECT_GT(CommonWordsPoolSize(), 2900u) << "back to the English file";
}

// The few words that fit a beginner come back for every lesson: the pool is
// filled again once they are taken, whatever else is left in it.
TEST_F(CommonWords, AFewFittingWordsAreNotUsedUp)
{
    Put(9006, kCourseOrder + "\a" + kTenKeyOrder + "\a");
    const std::set<std::string> homeRow = {"fad", "sad", "dad", "add", "as", "ad", "ads", "fads", "dads"};
    std::string file;
    for (const std::string& word : homeRow)
        file += word + " ";
    Put(9078, file + WordFile(1500));
    Know(4);
    document.syllabusPos = 1;
    for (uint32_t lesson = 0; lesson < 4; ++lesson) {
        const std::vector<std::string> words = Words(Run(kCommonWords, Request(200), nullptr, 10 + lesson));
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const std::string& w) { return homeRow.count(w); }))
            << "lesson " << lesson << ": the words of the keys were used up";
    }
}

// Whatever a learner knows, every rule that feeds a game or a lesson of
// words gives a text of the learner's keys: words made of them, letter
// groups of them among too few words; never an empty text or "?". A
// learner who knows fewer keys than the first position teaches gets those.
TEST_F(CommonWords, EveryLearnerGetsATextOfItsKeys)
{
    // Home-row words among many of other keys, as in a real list.
    Put(9006, kCourseOrder + "\a" + kTenKeyOrder + "\a");
    for (int set = 9074; set <= 9079; ++set)
        Put(set, "a as ad add dad sad fad " + WordFile(1500));
    CLessonSnapshot hall = Request(150);
    hall.m_flags[19] = 1;
    hall.m_flags[23] = 1;
    struct Case {
        const char* name;
        Rule rule;
        CLessonSnapshot request;
    };
    const Case cases[] = {
        {"common words", kCommonWords, Request(250)},
        {"game text", kGameText, Request(50)},
        {"games hall", kCommonWords, hall},
        {"letter groups", kLetterGroups, Request(100)},
    };
    for (int known : {0, 1, 4, 8, 20}) {
        const std::string keys = kCourseOrder.substr(0, static_cast<size_t>(std::max(known, 4))) + " ";
        for (int position : {0, 1, 3}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(known) + " keys, position " +
                             std::to_string(position));
                ClearCommonWordsPool();
                document.SetProfile(0, false);
                Know(known);
                document.syllabusPos = position;
                TextOutcome outcome{};
                const std::string text = Run(c.rule, c.request, &outcome, 3);
                EXPECT_EQ(outcome, TextOutcome::kReached);
                ASSERT_FALSE(text.empty());
                EXPECT_EQ(text.find_first_not_of(keys), std::string::npos) << text;
                EXPECT_NE(text, "?");
                // Enough different pieces to play a game of.
                const std::vector<std::string> words = Words(text);
                EXPECT_GE(std::set<std::string>(words.begin(), words.end()).size(), 10u) << text;
            }
        }
    }
}

TEST_F(CommonWords, FallbackAndGamesHall)
{
    // No key of the lesson (the request's group is empty at position 11):
    // words of every key the learner knows.
    document.syllabusPos = 11;
    TextOutcome outcome{};
    std::string text = Run(kCommonWords, Request(100), &outcome);
    EXPECT_EQ(outcome, TextOutcome::kReached);
    ExpectWordsOf(text, Str(document.knownKeys.GetKnown()), 15);

    // A timed games-hall lesson keeps to the known keys, shortened by age.
    document.SetProfile(0, false);
    Know(20);
    document.syllabusPos = 3;
    CLessonSnapshot request = Request(500);
    request.m_flags[19] = 1;
    request.m_flags[23] = 1;
    text = Run(kCommonWords, request, &outcome);
    EXPECT_EQ(outcome, TextOutcome::kReached);
    EXPECT_GT(text.size(), 300u);
    EXPECT_LE(text.size(), 300u + 12u);
    ExpectWordsOf(text, Str(document.knownKeys.GetKnown()), 8);
    // Another timed lesson takes every word.
    request.m_flags[23] = 0;
    text = Run(kCommonWords, request, &outcome);
    EXPECT_NE(text.find_first_of(Str(document.knownKeys.GetUnknown())), std::string::npos) << "nothing is excluded";
}

// A proficiency builder practises the keys the coach names among those the
// learner knows, below position 6 too; the known keys while it names none.
TEST_F(CommonWords, AProficiencyBuilderPractisesItsProblemKeys)
{
    LessonDefinition d;
    d.title = "Proficiency builder";
    d.content = "COMMON_WORDS";
    d.contentFromCode = true;
    d.problemKeys = true;
    d.characters = "ei";
    files.Put(LessonDefinitionFileName(9999), EncodeLessonDefinition(d));
    ASSERT_TRUE(document.lessonInfo.Load(9999));
    Know(12);
    for (int position : {3, 5, 9}) {
        document.syllabusPos = position;
        CLessonSnapshot request = Request(300);
        SetKeyGroup(request, "kzl");  // z is not known yet
        const std::string text = Run(kCommonWords, request);
        for (const std::string& word : Words(text)) {
            EXPECT_NE(word.find_first_of("kl"), std::string::npos)
                << word << " at position " << position << " in " << text;
            EXPECT_EQ(word.find('z'), std::string::npos) << word;
        }
    }
    document.syllabusPos = 3;
    ExpectWordsOf(Run(kCommonWords, Request(300)), Str(document.knownKeys.GetKnown()), 12);
}

// A Spanish list of words is no sentence: it holds no article, which would
// read as a mistake before a word of the other gender ("un semana"). The
// lists are made of files where the articles are a good share of the words,
// for a learner who knows every key: the same files give an English learner
// articles, and a Spanish one the other words.
TEST_F(CommonWords, SpanishListsHoldNoArticles)
{
    const std::string words = "un una el la los las unos unas semana casa sala ";
    const std::string file = Times(words, 40) + WordFile(300);
    for (int set : {9006, 9019, 9078})
        files.Put(CContentSet::FileName(set, true), set == 9006 ? kStandardOrder + "\a" + kTenKeyOrder + "\a" : file);
    Put(9019, file);
    Put(9078, file);
    const std::set<std::string> articles = {"un", "una", "el", "la", "los", "las", "unos", "unas"};
    struct Case {
        const char* name;
        Rule rule;
    };
    const Case cases[] = {{"common words", kCommonWords}, {"shuffled words", Shuffled(9019)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool spanish : {true, false}) {
            ClearCommonWordsPool();
            document.SetProfile(2, spanish);
            Know(51);
            document.syllabusPos = 8;
            const std::vector<std::string> list = Words(Run(c.rule, Request(2000)));
            const auto found = std::find_if(list.begin(), list.end(),
                                            [&](const std::string& w) { return articles.count(w) != 0; });
            if (spanish) {
                EXPECT_EQ(found, list.end()) << *found;
                EXPECT_NE(std::find(list.begin(), list.end(), "semana"), list.end()) << "no word was chosen";
            } else {
                EXPECT_NE(found, list.end()) << "an English list keeps its words";
            }
        }
    }
}

// The longest word of each age group, stage and game comes: words of that
// many letters do, one more never.
TEST_F(CommonWords, WordsOfTheLongestLengthCome)
{
    struct Case {
        const char* name;
        Rule rule;
        int age;
        int position;
        size_t longest;
    };
    const Case cases[] = {
        {"a child", kCommonWords, 0, 4, 8},
        {"a teenager", kCommonWords, 1, 5, 10},
        {"an adult", kCommonWords, 2, 3, 12},
        {"an adult at the capitals", kCommonWords, 2, 11, 15},
        {"a child at the capitals", kCommonWords, 0, 12, 12},
        {"a game's text", kGameText, 2, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Words of the longest length and of one more letter, half and half.
        const std::string filler = "etaoinshrdluetaoin";
        std::string file;
        for (int i = 0; i < 600; ++i) {
            const size_t length = c.longest + static_cast<size_t>(i % 2);
            std::string word = {static_cast<char>('a' + i / 26 % 26), static_cast<char>('a' + i % 26)};
            file += word + filler.substr(0, length - word.size()) + " ";
        }
        for (int set = 9074; set <= 9079; ++set)
            Put(set, file);
        ClearCommonWordsPool();
        document.SetProfile(c.age, false);
        Know(51);
        document.syllabusPos = c.position;
        const std::vector<std::string> words = Words(Run(c.rule, Request(1000)));
        const auto longest = std::max_element(
            words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        ASSERT_NE(longest, words.end());
        EXPECT_EQ(longest->size(), c.longest) << *longest;
    }
}

TEST_F(CommonWords, GameTextIsLongerThan900UnlessThePoolEnds)
{
    for (int known : {8, 20, 51}) {
        Know(known);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            ClearCommonWordsPool();
            CLessonRecord record;
            record.SetContent("old text");
            document.seed = seed;
            const TextOutcome outcome = record.GenerateKnownKeysText(Request(10), 8);
            const std::string text = Str(record.GetContent());
            EXPECT_EQ(text.find("old text"), std::string::npos);
            if (outcome == TextOutcome::kReached) {
                EXPECT_GT(text.size(), 900u);
                EXPECT_LE(text.size(), 900u + 8u);
            } else {
                EXPECT_EQ(CommonWordsPoolSize(), 0u);
            }
            ExpectWordsOf(text, Str(document.knownKeys.GetKnown()), 8);
        }
    }
}

TEST_F(CommonWords, KnownKeyDrill)
{
    const Rule drill = [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateKnownKeyDrill(q); };
    Know(12);
    CLessonSnapshot request = Request(100);
    request.m_flags[11] = 1;
    request.m_newKey = 'r';  // the 13th key
    std::string text = Run(drill, request);
    EXPECT_EQ(document.knownKeys.GetKnown().Length(), 13);
    EXPECT_EQ(text.find_first_not_of(kStandardOrder.substr(0, 13) + " "), std::string::npos);
    EXPECT_LE(Words(text).front().size(), 3u) << "letter groups";
    request.m_flags[11] = 0;
    request.m_newKey = 'u';
    Run(drill, request);
    EXPECT_EQ(document.knownKeys.GetKnown().Length(), 13) << "flag 11 introduces the key";
    request.m_flags[11] = 1;  // the 14th: words now
    text = Run(drill, request);
    EXPECT_EQ(document.knownKeys.GetKnown().Length(), 14);
    ExpectWordsOf(text, Str(document.knownKeys.GetKnown()), 12);
    EXPECT_GT(Words(text).size(), 5u);
}

// --- Every rule ---

TEST_F(CommonWords, OneSeedOneText)
{
    document.syllabusPos = 5;
    Put(9026, "\aOne quote here.\aTwo quotes there.\aThree of them now.\a");
    Put(9019, WordFile(200));
    Put(9105, "aa bb\acc\add ee ff\a");
    Put(9126, std::string("P0.\a") + kLead + " P1.\a" + kLead + " P2.\a" + kLead + " ");
    for (int set = 9136; set <= 9148; ++set)
        Put(set, "\aSentence " + std::to_string(set) + ".\aAnother sentence.\a");
    for (int set = 9030; set <= 9041; ++set)
        Put(set, "Book " + std::to_string(set) + ". A line.\n");
    const Rule rules[] = {
        Shuffled(9019),
        Passages(9026),
        kSingleLetters,
        kLetterGroups,
        kCommonWords,
        kGameText,
        [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateBasicText(q); },
        [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateProficiencyEvaluation(q); },
        [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateClassicLiterature(q); },
        [](CLessonRecord& r, const CLessonSnapshot& q) { return r.GenerateSentences(q); },
    };
    for (size_t k = 0; k < std::size(rules); ++k) {
        ClearCommonWordsPool();
        document.contentSet.ClearCache();
        const std::string a = Run(rules[k], Request(200), nullptr, 77);
        ClearCommonWordsPool();
        document.contentSet.ClearCache();
        const std::string b = Run(rules[k], Request(200), nullptr, 77);
        EXPECT_EQ(a, b) << "rule " << k;
    }
    Know(11, 1);
    EXPECT_EQ(Run(kTenKey, Request(200), nullptr, 5), Run(kTenKey, Request(200), nullptr, 5));
}

TEST(GeneratorsWithoutUser, MakeNothing)
{
    CLessonRecord record;
    record.SetContent("kept");
    CLessonSnapshot request;
    request.m_textLength = 100;
    EXPECT_EQ(record.GenerateCommonWordsText(request), TextOutcome::kNothing);
    EXPECT_EQ(record.GenerateLetterGroups(request), TextOutcome::kNothing);
    EXPECT_EQ(record.GenerateTenKeyText(request), TextOutcome::kNothing);
    EXPECT_EQ(record.AppendRandomPassages(request, 9026), TextOutcome::kNothing);
    EXPECT_EQ(Str(record.GetContent()), "kept");
    EXPECT_STREQ(TextOutcomeName(TextOutcome::kShort), "short");
}

}  // namespace
