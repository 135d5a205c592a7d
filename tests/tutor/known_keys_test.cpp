// Known keys: the start counts of the levels, the order split at the
// profile's count, adding keys and knowing up to a key, and the first
// capital and digits of an order.
#include "tutor/known_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tutor/tutor_document_fake.h"

namespace {

using tutor_test::Str;

// Groups 1 to 10 (30 keys), then capitals, marks and digits.
const std::string kStandardOrder = "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/";
// The ten-key order has 11 keys.
const std::string kTenKeyOrder = "456789123.0";

class KnownKeys : public testing::Test {
protected:
    KnownKeys()
    {
        // The key-order set holds the standard order, then the ten-key order, each ended by "\a".
        // Setup picks one by mode.
        files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false), kStandardOrder + "\a" + kTenKeyOrder + "\a");
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    CKnownKeys& keys = document.knownKeys;
};

TEST_F(KnownKeys, SetupAtTheStartOfALevel)
{
    struct Case {
        int mode;
        int level;
        int known;
    };
    // Level 1 of the standard order knows 30 keys. Level 2 knows the whole 51-key order. Unknown
    // levels (7, -1) know none. Both ten-key levels know all 11 keys.
    const Case cases[] = {{0, 0, 0}, {0, 1, 30}, {0, 2, 51 /* the whole order */}, {1, 0, 0}, {1, 1, 11}, {1, 2, 11},
                          {0, 7, 0}, {1, -1, 0}};
    for (const Case& c : cases) {
        keys.Setup(c.mode, c.level);
        const std::string order = c.mode == 1 ? kTenKeyOrder : kStandardOrder;
        EXPECT_EQ(Str(keys.GetOrder()), order);
        // The known part is always the order's prefix of the start count, cut at the order's
        // length, and the unknown part is the rest.
        EXPECT_EQ(Str(keys.GetKnown()), order.substr(0, static_cast<size_t>(c.known))) << c.mode << " " << c.level;
        EXPECT_EQ(Str(keys.GetUnknown()), order.substr(static_cast<size_t>(c.known)));
        EXPECT_EQ(document.profile.GetKeysKnown(c.mode), CKnownKeys::StartCount(c.mode, c.level))
            << "the profile keeps the level's count, even past the order's end";
    }
    // The level-2 count is 59 even though the order has only 51 keys; Setup clamps only the split,
    // not the profile value.
    EXPECT_EQ(CKnownKeys::StartCount(0, 2), 59);
}

// Level 3 takes its count from the profile instead of a start count, and a negative count reads as
// none known.
TEST_F(KnownKeys, LevelThreeKeepsTheCount)
{
    document.profile.SetKeysKnown(0, 5);
    keys.Setup(0, 3);
    EXPECT_EQ(Str(keys.GetKnown()), "fjdks");
    EXPECT_EQ(document.profile.GetKeysKnown(0), 5);
    document.profile.SetKeysKnown(0, -1);
    keys.Setup(0, 3);
    EXPECT_EQ(Str(keys.GetKnown()), "");
    EXPECT_EQ(Str(keys.GetUnknown()), kStandardOrder);
}

TEST_F(KnownKeys, SetupForTheDocumentsModeAndLevel)
{
    document.SetSettings(1, 1);
    document.profile.SetLevel(1, 1);
    keys.SetupForCurrentMode();
    EXPECT_EQ(Str(keys.GetKnown()), kTenKeyOrder);
}

// Adding a key makes the known prefix run through it. 's' sits at index 4, so five keys become
// known and the profile count becomes 5.
TEST_F(KnownKeys, AddingAKeyMakesEveryKeyBeforeItKnown)
{
    keys.Setup(0, 0);
    keys.AddKey('j');
    EXPECT_EQ(Str(keys.GetKnown()), "fj");
    keys.AddKey('s');  // the fifth key
    EXPECT_EQ(Str(keys.GetKnown()), "fjdks");
    EXPECT_EQ(Str(keys.GetUnknown()), kStandardOrder.substr(5));
    EXPECT_EQ(document.profile.GetKeysKnown(0), 5);
    EXPECT_EQ(keys.GetLastAdded(), 's');

    // Known keys and keys outside the order change nothing.
    for (char c : {'d', '~', '\0'}) {
        keys.AddKey(c);
        EXPECT_EQ(Str(keys.GetKnown()), "fjdks") << c;
        EXPECT_EQ(keys.GetLastAdded(), 's');
    }
}

TEST_F(KnownKeys, KnowUpTo)
{
    keys.Setup(0, 0);
    EXPECT_EQ(keys.KnowUpTo('~'), -1);
    EXPECT_EQ(keys.KnowUpTo(0), -1) << "no key added yet";
    keys.AddKey('d');
    keys.AddKey('l');
    EXPECT_EQ(Str(keys.GetKnown()), "fjdksl");
    // A key still to learn: its place among them, nothing changes.
    EXPECT_EQ(keys.KnowUpTo('e'), 2);
    EXPECT_EQ(Str(keys.GetKnown()), "fjdksl");
    // The last key added, after later keys became known.
    keys.Setup(0, 1);
    EXPECT_EQ(keys.GetKnown().Length(), 30);
    // With 0, the last key added ('l', index 5) is used. Known is cut back through it and the new
    // count of 6 is returned.
    EXPECT_EQ(keys.KnowUpTo(0), 6);
    EXPECT_EQ(Str(keys.GetKnown()), "fjdksl");
    keys.AddKey('d');
    // For a known key, known is cut through it, and the new count is returned and written to the
    // profile: 'j' at index 1 gives 2.
    EXPECT_EQ(keys.KnowUpTo('j'), 2);
    EXPECT_EQ(Str(keys.GetKnown()), "fj");
    EXPECT_EQ(document.profile.GetKeysKnown(0), 2);
}

TEST_F(KnownKeys, FirstCapitalAndDigits)
{
    struct Case {
        const char* order;
        char firstKey, firstCapital, firstDigit, lastDigit;
    };
    // Digit search starts after the first capital. With no capital, the first digit is 0 and the
    // last digit is the order's last key. With a capital but no digits, the last digit is the
    // order's last key. An empty order gives 0 for all four.
    const Case cases[] = {
        {"fjHJK12345/x", 'f', 'H', '1', '5'},
        {"fj12HJ3456", 'f', 'H', '3', '6'},  // digits before the capital are passed over
        {"456789123.0", '4', 0, 0, '0'},     // no capital: the last key
        {"fjHJ", 'f', 'H', 0, 'J'},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string order = c.order;
        // An empty order is written without the "\a" terminator.
        files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false), order.empty() ? order : order + "\a");
        // The content set caches files, so it is cleared to make Setup read the new order.
        document.contentSet.ClearCache();
        keys.Setup(0, 0);
        EXPECT_EQ(keys.GetFirstKey(), c.firstKey) << c.order;
        EXPECT_EQ(keys.GetFirstCapital(), c.firstCapital) << c.order;
        EXPECT_EQ(keys.GetFirstDigit(), c.firstDigit) << c.order;
        EXPECT_EQ(keys.GetLastDigit(), c.lastDigit) << c.order;
    }
}

TEST_F(KnownKeys, FirstCapitalKnown)
{
    // Level 1 knows the first 30 keys, and 'H' is the next one, so it starts unknown.
    keys.Setup(0, 1);
    EXPECT_EQ(keys.GetFirstCapital(), 'H');
    EXPECT_FALSE(keys.IsFirstCapitalKnown());
    keys.AddKey('H');
    EXPECT_TRUE(keys.IsFirstCapitalKnown());
}

TEST(KnownKeysWithoutDocument, NoOrder)
{
    // Without a document there is no order. Setup and AddKey leave everything empty, and KnowUpTo
    // returns -1.
    CKnownKeys keys;
    keys.SetupForCurrentMode();
    keys.AddKey('a');
    EXPECT_TRUE(keys.GetOrder().IsEmpty());
    EXPECT_TRUE(keys.GetKnown().IsEmpty());
    EXPECT_EQ(keys.KnowUpTo('a'), -1);
}

}  // namespace
