// The games' word supply: splitting at a separator, padding with random
// repeats drawn from the platform's generator, and the length order of the
// games' exchange sort, checked against that sort run as written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform.h"
#include "screens/app/word_lists.h"
#include "tests/framework/platform_test_support.h"

namespace {

using Words = std::vector<std::string>;

// Builds each shared string from the word's data and size, so the length comes from the
// std::string rather than from a terminating byte.
std::vector<TSharedString> Shared(const Words& words)
{
    std::vector<TSharedString> list;
    for (const std::string& word : words)
        list.emplace_back(word.data(), static_cast<int>(word.size()));
    return list;
}

// Copies back through CStr and Length so that gtest can compare and print plain strings.
Words Plain(const std::vector<TSharedString>& list)
{
    Words words;
    for (const TSharedString& word : list)
        words.emplace_back(word.CStr(), static_cast<size_t>(word.Length()));
    return words;
}

TEST(WordListsTest, SplitString)
{
    struct Case {
        const char* text;
        const char* separator;
        Words pieces;
    };
    // The cases pin the splitter's edge rules: a trailing separator adds no empty piece, a second
    // separator right after one becomes text of the next piece ("a  b" gives "a" and " b"), empty
    // text gives one empty piece and an empty separator leaves the text whole.
    const Case cases[] = {
        {"a b c", " ", {"a", "b", "c"}},
        {"abc", " ", {"abc"}},
        {"a b ", " ", {"a", "b"}},
        {"ab  ", " ", {"ab", " "}},
        {"a  b", " ", {"a", " b"}},
        {" a b", " ", {" a", "b"}},
        {" ", " ", {" "}},
        {"", " ", {""}},
        {"a b", "", {"a b"}},
        // A longer separator is passed over whole.
        {"one, two,, three", ", ", {"one", "two,", "three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" at \"" + c.separator + "\"");
        EXPECT_EQ(Plain(SplitString(c.text, c.separator)), c.pieces);
    }
}

// A platform whose generator is seeded from the C library's generator
// seeded with `seed` (the platform seeds that from the clock just before).
class SeededPlatform {
public:
    // srand runs after the impl exists and before TPlatform is built, so the platform's generator
    // comes from `seed`; two instances with the same seed give the same draws.
    explicit SeededPlatform(unsigned seed)
    {
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        std::srand(seed);
        platform = std::make_unique<TPlatform>(std::move(impl));
    }
    platform_test::PlatformEnvironment env;
    std::unique_ptr<TPlatform> platform;
};

TEST(WordListsTest, PaddingCopiesGivenEntriesDrawnByThePlatform)
{
    const Words given = {"red", "green", "blue"};
    std::vector<uint32_t> draws;
    {
        // The first platform only records the draws and is destroyed at the block's end; the
        // second, seeded alike, replays them for the padding.
        SeededPlatform seeded(45);
        // Padding 3 entries to 50 takes 47 draws, one per added entry.
        for (int i = 0; i < 47; ++i)
            draws.push_back(TPlatform::Get()->Random());
    }
    SeededPlatform seeded(45);
    const Words padded = Plain(PadWordListRandomly(Shared(given), 50));
    ASSERT_EQ(padded.size(), 50u);
    for (size_t i = 0; i < padded.size(); ++i) {
        // The given entries stay in front; each added entry is given[draw % 3], so a draw of 7
        // picks "green".
        const std::string& expected = i < 3 ? given[i] : given[draws[i - 3] % 3];
        EXPECT_EQ(padded[i], expected) << "entry " << i;
    }
}

TEST(WordListsTest, PaddingLeavesAListThatNeedsNone)
{
    SeededPlatform seeded(1);
    Words fifty, sixty;
    for (int i = 0; i < 60; ++i)
        (i < 50 ? fifty : sixty).push_back("w" + std::to_string(i));
    // sixty ends up as w0 to w59, fifty as w0 to w49.
    sixty.insert(sixty.begin(), fifty.begin(), fifty.end());
    struct Case {
        const char* what;
        Words words;
        int target;
    };
    const Case cases[] = {
        {"as many as the target", fifty, 50}, {"more than the target", sixty, 50}, {"empty", {}, 50},
        {"a target of 0", {"a"}, 0},          {"a negative target", {"a"}, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Plain(PadWordListRandomly(Shared(c.words), c.target)), c.words);
    }
}

// With no platform the padding still reaches the target; which words repeat is not pinned, only
// that they come from the list.
TEST(WordListsTest, PaddingWithoutAPlatform)
{
    ASSERT_EQ(TPlatform::Get(), nullptr);
    const Words padded = Plain(PadWordListRandomly(Shared({"x", "y"}), 5));
    ASSERT_EQ(padded.size(), 5u);
    for (const std::string& word : padded)
        EXPECT_TRUE(word == "x" || word == "y") << word;
}

// The games' exchange sort, as written.
Words ExchangeSort(Words words)
{
    // Every pass scans all j, not just those after i, and swaps whenever words[j] is longer than
    // words[i]; the result ascends by length but reorders ties.
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t j = 0; j < words.size(); ++j) {
            if (words[j].size() > words[i].size())
                std::swap(words[i], words[j]);
        }
    }
    return words;
}

TEST(WordListsTest, SortWordsByLength)
{
    struct Case {
        Words words;
        Words sorted;
    };
    const Case cases[] = {
        {{"bb", "a1", "ccc", "a2", "d"}, {"d", "bb", "a2", "a1", "ccc"}},
        {{}, {}},
        {{"only"}, {"only"}},
        {{"x1", "x2", "x3"}, {"x1", "x2", "x3"}},
    };
    for (const Case& c : cases) {
        // Each case is checked against both sorts, so the table also pins the reference: in the
        // first case "bb" and "a2" end up ahead of "a1".
        EXPECT_EQ(Plain(SortWordsByLength(Shared(c.words))), c.sorted);
        EXPECT_EQ(ExchangeSort(c.words), c.sorted);
    }
}

// Entry i of `length` bytes, its number in its first two bytes, so that
// entries of equal length can be told apart.
std::string Word(size_t i, uint32_t length)
{
    // Entry i's first byte is i % 62 and its second i / 62 % 62 as digits, so Word(63, 4) is
    // "11..". Entries of length 0 or 1 can still be equal.
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string word(length, '.');
    if (length > 0)
        word[0] = kDigits[i % 62];
    if (length > 1)
        word[1] = kDigits[i / 62 % 62];
    return word;
}

TEST(WordListsTest, SortWordsByLengthLeavesEqualsAsTheExchangeSortDoes)
{
    // A fixed seed makes the 200 rounds repeat from run to run.
    std::mt19937 random(45);
    for (int round = 0; round < 200; ++round) {
        Words words(random() % 80);
        const uint32_t longest = 1 + random() % 6;  // few lengths, many repeats
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = Word(i, random() % (longest + 1));
        SCOPED_TRACE(round);
        // The whole orders are compared, so ties must come out exactly as the exchange sort leaves
        // them.
        EXPECT_EQ(Plain(SortWordsByLength(Shared(words))), ExchangeSort(words));
    }
}

}  // namespace
