// The key proficiency keyboard: the dominant problem and accuracy of every
// kind of key with its colour, the texts of the kinds, the sets of keys,
// the shifted keys' display order, the problem groups, and the analysis it
// reads from the user's statistics (or without statistics or a document).
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/string_table.h"
#include "render/sprite.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "tests/screens/lesson/keyboard/key_proficiency_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/document.h"
#include "tutor/user_stats.h"

namespace {

using proficiency_test::Errors;
using proficiency_test::ProficiencyRig;
using proficiency_test::Record;
using proficiency_test::StatsUser;
using tutor_test::Str;

// Level value for a key whose glow exists but has an all-zero tint. LevelGlow maps it to four
// zeros, while kNoKey falls through to "none", the same text Glow gives when there is no glow.
constexpr int kNoGlow = -1;  // the reset's glow: none to see
constexpr int kNoKey = -2;   // the key gets no glow at all

// The glow over a key: its tint, or none.
std::string Glow(const KKeyboardProp& keyboard, char key)
{
    // The byte is widened through unsigned char so that characters above 127 look up a
    // non-negative key code. Glow returns "none" both for a key the layout lacks and for a key
    // with no highlight sprite.
    const std::shared_ptr<BKeyboardKey> found = keyboard.GetKey(static_cast<unsigned char>(key));
    if (!found || !found->highlight)
        return "none";
    // std::to_string prints six decimals, so a tint of 0.5 reads "0.500000". The expected strings
    // in LevelGlow are written in that form.
    const TColorF& tint = found->highlight->GetDrawParams().tint;
    return std::to_string(tint.r) + "," + std::to_string(tint.g) + "," + std::to_string(tint.b) + "," +
           std::to_string(tint.a);
}

// The expected Glow text for a level: 0 is a half-strength red tint, 1 blue, 2 green, kNoGlow all
// zero. Any other level, kNoKey included, gives "none".
std::string LevelGlow(int level)
{
    switch (level) {
    case 0:
        return "0.500000,0.000000,0.000000,0.500000";
    case 1:
        return "0.000000,0.000000,0.500000,0.500000";
    case 2:
        return "0.000000,0.500000,0.000000,0.500000";
    case kNoGlow:
        return "0.000000,0.000000,0.000000,0.000000";
    default:
        return "none";
    }
}

// --- The classifier ------------------------------------------------------------------

TEST(KeyProficiencyClassifier, KindAccuracyAndColourOfEveryKindOfKey)
{
    using K = KKeyboardProp;
    // One classifier case. mode 0 is the standard keyboard and 1 the ten-key pad. name and
    // description are the kind indexes GetKeyProblemKind writes, and accuracy is what
    // GetKeyAccuracy returns for c.
    struct Case {
        const char* what;
        int mode;
        char c;
        Record record;
        int32_t accuracy;
        int32_t name;
        int32_t description;
        int level;  // the glow: 0 red, 1 blue, 2 green, kNoGlow, kNoKey
    };
    // "f": left index finger (4), home row (slot 2), left hand (0).
    const Case cases[] = {
        {"85 is good", 0, 'a', Record().Accuracy('a', 85), 85, K::kKindNone, K::kDescriptionNone, 2},
        {"84 is fair", 0, 'a', Record().Accuracy('a', 84), 84, K::kKindSubstitution, K::kDescriptionSubstitution, 1},
        {"70 is fair", 0, 'a', Record().Accuracy('a', 70), 70, K::kKindSubstitution, K::kDescriptionSubstitution, 1},
        {"69 is weak", 0, 'a', Record().Accuracy('a', 69), 69, K::kKindSubstitution, K::kDescriptionSubstitution, 0},
        {"hand, finger, row at 50 or more", 0, 'f',
         Record().Accuracy('f', 60).Hand(0, 0, 50).Finger(0, 4, 50).Row(0, 2, 90), 60, K::kKindSubstitution,
         K::kDescriptionSubstitution, 0},
        {"hand, finger, row at 0 are no figures", 0, 'f', Record().Accuracy('f', 60), 60, K::kKindSubstitution,
         K::kDescriptionSubstitution, 0},
        {"a digit at 40", 0, '5', Record().Accuracy('5', 40), 40, K::kKindDigit, K::kDescriptionDigit, 0},
        {"a digit at 60", 0, '5', Record().Accuracy('5', 60), 60, K::kKindSubstitution, K::kDescriptionSubstitution, 0},
        {"a mark", 0, ';', Record().Accuracy(';', 30), 30, K::kKindMark, K::kDescriptionMark, 0},
        {"a mark at 75", 0, ',', Record().Accuracy(',', 75), 75, K::kKindSubstitution, K::kDescriptionSubstitution, 1},
        {"paired ties with transpositions", 0, 'a',
         Record().Accuracy('a', 60).Error(Errors::kPaired, 'a', 3).Error(Errors::kTransposed, 'a', 3), 60,
         K::kKindPaired, K::kDescriptionPaired, 0},
        {"more transpositions", 0, 'a',
         Record().Accuracy('a', 60).Error(Errors::kPaired, 'a', 3).Error(Errors::kTransposed, 'a', 4), 60,
         K::kKindTransposition, K::kDescriptionTransposition, 0},
        {"wrong case", 0, 'a', Record().Accuracy('a', 80).Error(Errors::kWrongCase, 'a', 1), 80, K::kKindWrongCase,
         K::kDescriptionWrongCase, 1},
        {"skipped", 0, 'a', Record().Accuracy('a', 80).Error(Errors::kSkipped, 'a', 2), 80, K::kKindSkipped,
         K::kDescriptionSkipped, 1},
        {"doubled", 0, 'a', Record().Accuracy('a', 80).Error(Errors::kDoubled, 'a', 2), 80, K::kKindDoubled,
         K::kDescriptionDoubled, 1},
        {"vertical", 0, 'a', Record().Accuracy('a', 80).Error(Errors::kVertical, 'a', 2), 80, K::kKindVertical,
         K::kDescriptionVertical, 1},
        {"horizontal", 0, 'a', Record().Accuracy('a', 80).Error(Errors::kHorizontal, 'a', 2), 80, K::kKindHorizontal,
         K::kDescriptionHorizontal, 1},
        {"errors of another key", 0, 'a', Record().Accuracy('a', 80).Error(Errors::kHorizontal, 's', 2), 80,
         K::kKindSubstitution, K::kDescriptionSubstitution, 1},
        {"a digit's errors", 0, '5', Record().Accuracy('5', 60).Error(Errors::kVertical, '5', 1), 60, K::kKindVertical,
         K::kDescriptionVertical, 0},
        {"a mark's errors", 0, ';', Record().Accuracy(';', 60).Error(Errors::kDoubled, ';', 1), 60, K::kKindDoubled,
         K::kDescriptionDoubled, 0},
        {"weak hand, weaker finger not below it", 0, 'f', Record().Accuracy('f', 60).Hand(0, 0, 40).Finger(0, 4, 45),
         60, K::kKindHand, K::kDescriptionHand, 0},
        {"weaker finger", 0, 'f', Record().Accuracy('f', 60).Hand(0, 0, 40).Finger(0, 4, 30), 60, K::kKindFinger,
         K::kDescriptionFinger, 0},
        {"weak row", 0, 'f', Record().Accuracy('f', 60).Row(0, 2, 45), 60, K::kKindRow, K::kDescriptionRow, 0},
        {"the key below the row", 0, 'f', Record().Accuracy('f', 30).Row(0, 2, 45), 30, K::kKindSubstitution,
         K::kDescriptionSubstitution, 0},
        {"the other hand", 0, 'f', Record().Accuracy('f', 60).Hand(0, 1, 20), 60, K::kKindSubstitution,
         K::kDescriptionSubstitution, 0},
        {"a capital", 0, 'F', Record().Accuracy('F', 80).Accuracy('f', 95), 80, K::kKindSubstitution,
         K::kDescriptionSubstitution, 1},
        {"a capital reads its own accuracy", 0, 'F', Record().Accuracy('F', 90).Accuracy('f', 30), 90, K::kKindNone,
         K::kDescriptionNone, 2},
        {"a capital's wrong case", 0, 'F',
         Record().Accuracy('F', 60).Error(Errors::kWrongCase, 'F', 1).Error(Errors::kPaired, 'f', 5), 60,
         K::kKindWrongCase, K::kDescriptionWrongCase, 0},
        {"a capital's shifted hand", 0, 'F', Record().Accuracy('F', 60).Hand(0, 0, 10).Hand(1, 0, 60), 60,
         K::kKindSubstitution, K::kDescriptionSubstitution, 0},
        {"a capital's weak shifted hand", 0, 'F', Record().Accuracy('F', 60).Hand(1, 0, 30), 60, K::kKindHand,
         K::kDescriptionHand, 0},
        {"a capital's shifted row", 0, 'F', Record().Accuracy('F', 60).Row(1, 2, 20), 60, K::kKindRow,
         K::kDescriptionRow, 0},
        {"accuracy 0", 0, 'a', Record(), 0, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"accuracy 0 with weak fingers", 0, 'f', Record().Finger(0, 4, 10), 0, K::kKindFinger, K::kDescriptionFinger,
         0},
        {"accuracy 0 with an error count", 0, 'a', Record().Error(Errors::kDoubled, 'a', 2), 0, K::kKindDoubled,
         K::kDescriptionDoubled, 0},
        {"a negative accuracy", 0, 'a', Record().Accuracy('a', -5), -5, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"back quote", 0, '`', Record().Accuracy('`', 50), -1, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"backslash", 0, '\\', Record().Accuracy('!', 90), -1, K::kKindNoData, K::kDescriptionNoData, kNoKey},
        {"bar", 0, '|', Record().Accuracy('!', 90), -1, K::kKindNoData, K::kDescriptionNoData, kNoKey},
        {"tilde", 0, '~', Record(), -1, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"bracket reads the counters of !", 0, '[', Record().Accuracy('!', 40), 40, K::kKindMark, K::kDescriptionMark,
         0},
        {"caret reads the counters of !", 0, '^', Record().Accuracy('!', 86), 86, K::kKindNone, K::kDescriptionNone, 2},
        {"! itself", 0, '!', Record().Accuracy('!', 72), 72, K::kKindSubstitution, K::kDescriptionSubstitution, 1},
        {"a shifted mark", 0, '?', Record().Accuracy('?', 20), 20, K::kKindMark, K::kDescriptionMark, 0},
        {"ten-key digit", 1, '7', Record(true).Accuracy('7', 60), 60, K::kKindSubstitution, K::kDescriptionSubstitution,
         0},
        {"ten-key digit is no number key", 1, '7', Record(true).Accuracy('7', 30), 30, K::kKindSubstitution,
         K::kDescriptionSubstitution, 0},
        {"ten-key point", 1, '.', Record(true).Accuracy('.', 80), 80, K::kKindSubstitution, K::kDescriptionSubstitution,
         1},
        {"ten-key point, good", 1, '.', Record(true).Accuracy('.', 90), 90, K::kKindNone, K::kDescriptionNone, 2},
        {"ten-key finger", 1, '5', Record(true).Accuracy('5', 60).Finger(0, 6, 30), 60, K::kKindFinger,
         K::kDescriptionFinger, 0},
        {"ten-key digit errors", 1, '5', Record(true).Accuracy('5', 60).Error(Errors::kTransposed, '5', 2), 60,
         K::kKindTransposition, K::kDescriptionTransposition, 0},
        {"ten-key point errors", 1, '.', Record(true).Accuracy('.', 60).Error(Errors::kTransposed, '.', 2), 60,
         K::kKindTransposition, K::kDescriptionTransposition, 0},
        {"ten-key slash", 1, '/', Record(true).Accuracy('5', 60), 0, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"ten-key star", 1, '*', Record(true), 0, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"ten-key minus", 1, '-', Record(true), 0, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"ten-key plus", 1, '+', Record(true), 0, K::kKindNoData, K::kDescriptionNoData, kNoGlow},
        {"a letter on the ten-key pad", 1, 'a', Record(true).Accuracy('0', 60), 0, K::kKindNoData,
         K::kDescriptionNoData, kNoKey},
    };
    // A single rig serves every case; each case makes its own prop on it.
    ProficiencyRig rig;
    for (const Case& c : cases) {
        // The user's mode and record are set up before the prop is made, the same order every test
        // here keeps between StatsUser and the keyboard.
        StatsUser user(c.mode, c.record);
        const bool tenKey = c.mode == 1;
        KKeyboardProp& keyboard = rig.MakeProp(tenKey ? "numeric" : "");
        // Characters without a counter of their own give -1 on the standard keyboard: back quote,
        // backslash, bar and tilde. Brackets, caret and the like read the counters of "!", so "["
        // with "!" at 40 gives 40.
        EXPECT_EQ(keyboard.GetKeyAccuracy(c.c), c.accuracy) << c.what;
        int32_t name = -1;
        int32_t description = -1;
        // Both outputs start at -1, so a call that wrote nothing cannot pass for a real kind.
        keyboard.GetKeyProblemKind(c.c, name, description);
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(description, c.description) << c.what;

        // Used only in the failure message, so an unprintable character shows as its number.
        const unsigned char byte = static_cast<unsigned char>(c.c);
        // On the standard layout a character of kShiftedSet is coloured only in the shifted view;
        // the ten-key pad is never shown shifted. For example, 'F' sets shifted, and its glow is
        // then read from the 'f' key.
        const bool shifted = !tenKey && std::string(KKeyboardProp::kShiftedSet).find(c.c) != std::string::npos;
        keyboard.ShowProficiency(shifted);
        // Standard keys are looked up by their unshifted character, as "?" lives on the "/" key.
        // On the pad each character, "*" included, has its own key.
        const char key = tenKey ? c.c : ToUnshiftedChar(c.c);
        // Worked case "84 is fair": 'a' is unshifted, so the 'a' key must carry
        // "0.000000,0.000000,0.500000,0.500000", the blue of level 1.
        EXPECT_EQ(Glow(keyboard, key), LevelGlow(c.level)) << c.what << " (" << byte << ")";
    }
}

// Bytes no set holds: a NUL, two high bytes and whitespace, on both keyboards.
TEST(KeyProficiencyClassifier, BytesOutsideTheSets)
{
    // Mode 1 gets a ten-key record so that its counters sit where the pad reads them.
    for (const int mode : {0, 1}) {
        StatsUser user(mode, Record(mode == 1).Accuracy('a', 50).Accuracy('0', 50));
        // Made without the rig, so no layout is read; membership, accuracy and problem still come
        // from the record alone.
        const KKeyboardProp keyboard;
        for (const char c : {'\0', static_cast<char>(0x9C), static_cast<char>(0xF1), ' ', '\t', '\n'}) {
            const std::string what = "mode " + std::to_string(mode) + " byte " +
                                     std::to_string(static_cast<unsigned char>(c));
            EXPECT_FALSE(keyboard.IsInKeySet(c)) << what;
            EXPECT_FALSE(keyboard.IsInShownSet(c, false)) << what;
            EXPECT_FALSE(keyboard.IsInShownSet(c, true)) << what;
            // The modes differ for unknown bytes: -1 on the standard keyboard, 0 on the ten-key
            // pad.
            EXPECT_EQ(keyboard.GetKeyAccuracy(c), mode == 1 ? 0 : -1) << what;
            // The outputs start non-empty so that the expectations below prove GetKeyProblem
            // clears them rather than leaving them alone.
            TSharedString name = "x";
            TSharedString description = "y";
            keyboard.GetKeyProblem(c, name, description);
            EXPECT_TRUE(name.IsEmpty()) << what;
            EXPECT_TRUE(description.IsEmpty()) << what;
        }
    }
}

// --- Sets ----------------------------------------------------------------------------

TEST(KeyProficiencySets, KeySetAndShownSets)
{
    // inKeySet is membership in the analysed keys; the other two flags are membership in the
    // unshifted and the shifted view.
    struct Case {
        int mode;
        char c;
        bool inKeySet;
        bool shownUnshifted;
        bool shownShifted;
    };
    // On the standard keyboard every character sits in exactly one view: bar and tilde in the
    // shifted view, backslash and back quote in the unshifted one. On the pad the digits, "*" and
    // "." sit in both views, while letters and marks sit in neither.
    const Case cases[] = {
        {0, 'a', true, true, false},   {0, 'A', true, false, true},   {0, '|', true, false, true},
        {0, '\\', true, true, false},  {0, '`', true, true, false},   {0, '~', true, false, true},
        {0, '"', true, false, true},   {0, '=', true, true, false},   {0, '5', true, true, false},
        {0, '%', true, false, true},   {1, '5', true, true, true},    {1, '*', true, true, true},
        {1, '.', true, true, true},    {1, 'a', false, false, false}, {1, ',', false, false, false},
        {1, '=', false, false, false}, {1, '%', false, false, false},
    };
    // Record(true) gives the ten-key layout of counters for mode 1.
    for (const Case& c : cases) {
        StatsUser user(c.mode, Record(c.mode == 1));
        const KKeyboardProp keyboard;
        const std::string what = "mode " + std::to_string(c.mode) + " " + c.c;
        EXPECT_EQ(keyboard.IsInKeySet(c.c), c.inKeySet) << what;
        EXPECT_EQ(keyboard.IsInShownSet(c.c, false), c.shownUnshifted) << what;
        EXPECT_EQ(keyboard.IsInShownSet(c.c, true), c.shownShifted) << what;
    }
    // Both views list 47 characters.
    EXPECT_EQ(std::string(KKeyboardProp::kShiftedSet).size(), 47u);
    EXPECT_EQ(std::string(KKeyboardProp::kUnshiftedSet).size(), 47u);
}

TEST(KeyProficiencySets, OrderShiftedKeys)
{
    // The output is rebuilt from fixed runs of characters in a fixed order, so "><+" comes out as
    // "+<>" and "Y?" as the "HJKL..." run followed by the "?" run. Characters that are no marker
    // add nothing, even when their own run holds them, as with Z, Q and "!". An empty input stays
    // empty.
    const std::pair<std::string, std::string> cases[] = {
        {KKeyboardProp::kShiftedSet, "HJKLYUIOPNMASDFGQWERTZXCVB?\":!@#$%^&*()_+{}<>"},
        {"A", "ASDFGQWERTZXCVB"},
        {"Y?", "HJKLYUIOPNM?\":!"},
        {"*(", "&*()_"},
        {"><+", "+<>"},
        // Only the markers count.
        {"ZQ!", ""},
        {"|~", ""},
        {"", ""},
    };
    // OrderShiftedKeys rewrites the string it is given in place.
    for (const auto& [in, out] : cases) {
        TSharedString text(in.c_str());
        KKeyboardProp::OrderShiftedKeys(text);
        EXPECT_EQ(Str(text), out) << in;
    }
}

// --- Kind texts -----------------------------------------------------------------------

// Labels of the kinds by index, as the table gives them.
const char* const kLabels[KKeyboardProp::kKindIndexCount] = {
    "reports_keys_header", "IDS_PROG_ERR_MIRROR", "IDS_PROG_ERR_DOUB",    "IDS_PROG_ERR_DROP",   "IDS_PROG_ERR_FING",
    "IDS_PROG_ERR_HAND",   "IDS_PROG_ERR_NUMB",   "IDS_PROG_ERR_SYMB",    "IDS_PROG_ERR_OVERL",  "IDS_PROG_ERR_RECOV",
    "IDS_PROG_ERR_SHIFT",  "IDS_PROG_ERR_SUBST",  "IDS_PROG_ERR_TRANS",   "IDS_PROG_ERR_ROW",    "IDS_PROG_ERR_COL",
    "IDS_PROG_ERR_DATA",   "IDS_PROG_ERR_NONE",   "IDS_PROG_ESTR_MIRROR", "IDS_PROG_ESTR_DOUB",  "IDS_PROG_ESTR_DROP",
    "IDS_PROG_ESTR_FING",  "IDS_PROG_ESTR_HAND",  "IDS_PROG_ESTR_NUMB",   "IDS_PROG_ESTR_SYMB",  "IDS_PROG_ESTR_OVERL",
    "IDS_PROG_ESTR_RECOV", "IDS_PROG_ESTR_SHIFT", "IDS_PROG_ESTR_SUBST",  "IDS_PROG_ESTR_TRANS", "IDS_PROG_ESTR_ROW",
    "IDS_PROG_ESTR_COL",   "IDS_PROG_ESTR_DATA",  "IDS_PROG_ERR_ROW2",    "IDS_PROG_ESTR_ROW2",  "IDS_PROG_ESTR_NONE",
};

// A platform whose string table names each label by itself ("#" as
// "unknown").
class KindTexts : public testing::Test {
protected:
    // Build has to come before SetStrings, which writes into the platform's string table.
    KindTexts()
    {
        platform.Build();
        std::vector<std::pair<std::string, std::string>> rows;
        // Every label maps to "text of " plus its own name, so each expectation shows which label
        // an index reached.
        for (const char* label : kLabels)
            rows.emplace_back(label, std::string("text of ") + label);
        // "#" is the row an out-of-range index falls back to, as the loop below shows.
        rows.emplace_back("#", "unknown");
        platform.SetStrings(rows);
    }

    tutor_test::TutorPlatform platform;
};

// The loop runs from -1 through kKindIndexCount inclusive, so it covers one index beyond each end
// of the 35-entry table.
TEST_F(KindTexts, EveryIndexFromMinusOneTo35)
{
    for (int32_t index = -1; index <= KKeyboardProp::kKindIndexCount; ++index) {
        // Inside 0..34 the text is the label at that index; both out-of-range ends give the "#"
        // row's "unknown".
        const std::string expected = index >= 0 && index < KKeyboardProp::kKindIndexCount
                                         ? std::string("text of ") + kLabels[index]
                                         : "unknown";
        EXPECT_EQ(Str(KKeyboardProp::GetErrorKindText(index)), expected) << index;
    }
    // Without "#" the missing label's marker.
    platform.SetStrings({{"IDS_PROG_ERR_NONE", "fine"}});
    // With "#" gone, an out-of-range index gets the table's marker for a missing label.
    EXPECT_EQ(Str(KKeyboardProp::GetErrorKindText(-1)), "#####");
    EXPECT_EQ(Str(KKeyboardProp::GetErrorKindText(35)), "#####");
    // Index 16 is IDS_PROG_ERR_NONE in kLabels, the one label left in the table.
    EXPECT_EQ(Str(KKeyboardProp::GetErrorKindText(16)), "fine");
    // An index inside the range whose label is missing gets the same marker as one outside it.
    EXPECT_EQ(Str(KKeyboardProp::GetErrorKindText(1)), "#####");
}

TEST_F(KindTexts, AKeysProblemAsTexts)
{
    // 'a' at 60 with one paired error is of the paired kind, whose label is the MIRROR pair. 's'
    // at 90 is good and gets NONE, and 'd' has no figures and gets DATA.
    StatsUser user(0, Record().Accuracy('a', 60).Error(Errors::kPaired, 'a', 1).Accuracy('s', 90));
    const KKeyboardProp keyboard;
    TSharedString name;
    TSharedString description;
    keyboard.GetKeyProblem('a', name, description);
    EXPECT_EQ(Str(name), "text of IDS_PROG_ERR_MIRROR");
    EXPECT_EQ(Str(description), "text of IDS_PROG_ESTR_MIRROR");
    keyboard.GetKeyProblem('s', name, description);
    EXPECT_EQ(Str(name), "text of IDS_PROG_ERR_NONE");
    EXPECT_EQ(Str(description), "text of IDS_PROG_ESTR_NONE");
    keyboard.GetKeyProblem('d', name, description);
    EXPECT_EQ(Str(name), "text of IDS_PROG_ERR_DATA");
    EXPECT_EQ(Str(description), "text of IDS_PROG_ESTR_DATA");
}

// Every kind the classifier can name has its texts in the shipped tables.
TEST(KindTextsShipped, EveryKindTheClassifierNamesIsWritten)
{
    using K = KKeyboardProp;
    // Every kind and description index the classifier can return, plus the header and -1, the
    // index that reaches the "#" row.
    const int32_t named[] = {
        K::kKindPaired,
        K::kKindDoubled,
        K::kKindSkipped,
        K::kKindFinger,
        K::kKindHand,
        K::kKindDigit,
        K::kKindMark,
        K::kKindWrongCase,
        K::kKindSubstitution,
        K::kKindTransposition,
        K::kKindVertical,
        K::kKindHorizontal,
        K::kKindNoData,
        K::kKindNone,
        K::kKindRow,
        K::kDescriptionPaired,
        K::kDescriptionDoubled,
        K::kDescriptionSkipped,
        K::kDescriptionFinger,
        K::kDescriptionHand,
        K::kDescriptionDigit,
        K::kDescriptionMark,
        K::kDescriptionWrongCase,
        K::kDescriptionSubstitution,
        K::kDescriptionTransposition,
        K::kDescriptionVertical,
        K::kDescriptionHorizontal,
        K::kDescriptionNoData,
        K::kDescriptionNone,
        K::kDescriptionRow,
        K::kKindHeader,
        -1,
    };
    // The shipped string tables are read from the asset directory, not staged.
    tutor_test::TutorPlatform platform;
    platform.Build();
    // Each language is checked on its own table.
    for (const char* language : {"en", "sp"}) {
        const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/strings/" + language +
                                                       "/strings.xml");
        ASSERT_FALSE(bytes.empty()) << language;
        TStringTable* table = platform.platformObject->GetStringTable();
        // The table is cleared first so that the Spanish pass cannot inherit English rows.
        table->Clear();
        table->LoadBytes(bytes.data(), bytes.size());
        std::set<std::string> texts;
        for (const int32_t index : named) {
            const std::string text = Str(K::GetErrorKindText(index));
            // Each text must be present, non-empty and, as the insert below checks, unlike every
            // other text in that language.
            EXPECT_NE(text, TStringTable::kMissing) << language << " " << index;
            EXPECT_FALSE(text.empty()) << language << " " << index;
            // set::insert returns false in .second for a text already seen, so two kinds that
            // share wording fail here.
            EXPECT_TRUE(texts.insert(text).second) << language << " " << index << ": " << text << " twice";
        }
    }
}

// --- Problem groups --------------------------------------------------------------------

// The groups as "kind:keys:average", in order.
std::vector<std::string> Groups(const KKeyboardProp& keyboard)
{
    // Each group is formatted as "kind:keys:average", in the order GetProblemGroups keeps.
    std::vector<std::string> out;
    for (const auto& group : keyboard.GetProblemGroups()) {
        // keyList joins single characters with single commas, so n keys take 2n-1 characters; for
        // example "a,s,d" is 5 long, and 3 × 2 = 5 + 1. An empty group would fail this check, so
        // every built group holds at least one key.
        EXPECT_EQ(group->keyChars.size() * 2, static_cast<size_t>(group->keyList.Length()) + 1);
        out.push_back(std::to_string(group->kind) + ":" + Str(group->keyList) + ":" + std::to_string(group->average));
    }
    return out;
}

TEST(KeyProblemGroups, AddingKeys)
{
    struct Case {
        std::vector<std::pair<char, int32_t>> keys;
        const char* list;
        int32_t average;
    };
    // The averages match a running mean that reuses the truncated value. a and s give (60 + 71) /
    // 2 = 65, and d then gives (65 × 2 + 1) / 3 = 43, where the exact mean 132 / 3 would be 44.
    const Case cases[] = {
        {{}, "", 0},
        {{{'a', 60}, {'s', 71}}, "a,s", 65},
        {{{'a', 60}, {'s', 71}, {'d', 1}}, "a,s,d", 43},
        // Truncated toward zero: -11 / 2 is -5.
        {{{'a', -7}, {'s', -4}}, "a,s", -5},
        // No overflow on the way.
        {{{'a', 2147483647}, {'s', 2147483647}, {'d', 2147483647}}, "a,s,d", 2147483647},
        {{{'a', -2147483647 - 1}, {'s', -2147483647 - 1}}, "a,s", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        // The kind is fixed at construction; AddKey only touches the keys and the average.
        KeyProblemGroup group(KKeyboardProp::kKindHand);
        for (const auto& [key, accuracy] : c.keys)
            group.AddKey(key, accuracy);
        EXPECT_EQ(group.kind, KKeyboardProp::kKindHand);
        EXPECT_EQ(Str(group.keyList), c.list);
        EXPECT_EQ(group.average, c.average) << c.list;
        // One entry is stored per AddKey call.
        EXPECT_EQ(group.keyChars.size(), c.keys.size());
    }
}

// Groups are sorted by key count, largest first. Equal counts put the lower average first, and
// full ties keep the order of making. Good keys (85 and up) and keys with neither figures nor
// errors stay out.
TEST(KeyProblemGroups, BuiltFromTheWeakKeysAndSorted)
{
    using K = KKeyboardProp;
    const std::string kSubst = std::to_string(K::kKindSubstitution);
    const std::string kPaired = std::to_string(K::kKindPaired);
    const std::string kDoubled = std::to_string(K::kKindDoubled);
    const std::string kMark = std::to_string(K::kKindMark);
    const std::string kSkipped = std::to_string(K::kKindSkipped);
    struct Case {
        const char* what;
        int mode;
        Record record;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"one group", 0, Record().Accuracy('a', 60).Accuracy('s', 71), {kSubst + ":a,s:65"}},
        {"good keys and keys without data stay out",
         0,
         Record().Accuracy('a', 85).Accuracy('s', 0).Accuracy('d', 84).Error(Errors::kDoubled, 'f', 1),
         {kDoubled + ":f:0", kSubst + ":d:84"}},
        {"three keys before two",
         0,
         Record()
             .Accuracy('a', 10)
             .Error(Errors::kPaired, 'a', 1)
             .Accuracy('s', 10)
             .Error(Errors::kPaired, 's', 1)
             .Accuracy('d', 80)
             .Accuracy('f', 80)
             .Accuracy('g', 80),
         {kSubst + ":d,f,g:80", kPaired + ":a,s:10"}},
        {"as many keys: the lower mean first",
         0,
         Record().Accuracy('a', 50).Error(Errors::kPaired, 'a', 1).Accuracy('s', 40),
         {kSubst + ":s:40", kPaired + ":a:50"}},
        {"equal groups in the order they were made",
         0,
         Record()
             .Accuracy('A', 50)
             .Error(Errors::kSkipped, 'A', 1)
             .Accuracy('a', 50)
             .Error(Errors::kPaired, 'a', 1)
             .Accuracy(';', 50)
             .Error(Errors::kDoubled, ';', 1),
         {kSkipped + ":A:50", kPaired + ":a:50", kDoubled + ":;:50"}},
        {"capitals and marks first, as the key set goes",
         0,
         Record().Accuracy('a', 60).Accuracy('Q', 60).Accuracy('?', 70),
         {kSubst + ":Q,?,a:63"}},
        // Marks without an index of their own read the counters of "!", the
        // keys without an accuracy ("|", "~", "\\", "`", at -1) included.
        {"the counters of !", 0, Record().Accuracy('!', 40), {kMark + ":{,},|,~,!,^,_,[,],\\,`:23"}},
        {"the ten-key pad",
         1,
         Record(true).Accuracy('1', 60).Accuracy('.', 80).Accuracy('9', 90),
         {kSubst + ":1,.:70"}},
        {"nothing weak", 0, Record().Accuracy('a', 99), {}},
    };
    // Each case gets a fresh keyboard, since groups are only ever added to.
    for (const Case& c : cases) {
        StatsUser user(c.mode, c.record);
        KKeyboardProp keyboard;
        // GetProblemGroups is empty until BuildProblemGroups runs.
        keyboard.BuildProblemGroups();
        EXPECT_EQ(Groups(keyboard), c.groups) << c.what;
    }
}

// Groups are not cleared between builds: the keys are appended again. The running mean of 60, 71,
// 60, 71 goes 60, 65, 63, 65, so the text still reads 65.
TEST(KeyProblemGroups, ASecondBuildAddsToTheGroups)
{
    // 'd' at 30 with a paired error forms its own group, kept apart from the substitution group of
    // a and s.
    StatsUser user(0, Record().Accuracy('a', 60).Accuracy('s', 71).Accuracy('d', 30).Error(Errors::kPaired, 'd', 1));
    KKeyboardProp keyboard;
    keyboard.BuildProblemGroups();
    keyboard.BuildProblemGroups();
    const std::string kSubst = std::to_string(KKeyboardProp::kKindSubstitution);
    const std::string kPaired = std::to_string(KKeyboardProp::kKindPaired);
    EXPECT_EQ(Groups(keyboard), (std::vector<std::string>{kSubst + ":a,s,a,s:65", kPaired + ":d,d:30"}));
}

// GetTopProblemKinds fills its three outputs from the front of the sorted groups.
TEST(KeyProblemGroups, TopProblemKinds)
{
    const Record records[] = {
        Record(),
        Record().Accuracy('a', 50).Accuracy('s', 50).Accuracy(';', 40),
        Record()
            .Accuracy('a', 50)
            .Accuracy(';', 40)
            .Accuracy('1', 30)
            .Accuracy('f', 60)
            .Error(Errors::kDoubled, 'f', 1)
            .Accuracy('g', 60)
            .Error(Errors::kDoubled, 'g', 1),
    };
    // These are the group counts the three records build: none, two, and four, the last more than
    // the three outputs.
    const size_t counts[] = {0, 2, 4};
    for (size_t r = 0; r < std::size(records); ++r) {
        StatsUser user(0, records[r]);
        KKeyboardProp keyboard;
        keyboard.BuildProblemGroups();
        ASSERT_EQ(keyboard.GetProblemGroups().size(), counts[r]);
        // Kind -7 marks an output that was not written; outputs beyond the group count must keep
        // pointing at it.
        KeyProblemGroup sentinel(-7);
        KeyProblemGroup* outputs[3] = {&sentinel, &sentinel, &sentinel};
        // Outputs get the first min(3, count) groups in order; the rest are left untouched.
        keyboard.GetTopProblemKinds(&outputs[0], &outputs[1], &outputs[2]);
        for (size_t i = 0; i < 3; ++i) {
            KeyProblemGroup* expected = i < counts[r] ? keyboard.GetProblemGroups()[i].get() : &sentinel;
            EXPECT_EQ(outputs[i], expected) << counts[r] << " groups, output " << i;
        }
        // Null outputs are skipped.
        keyboard.GetTopProblemKinds(nullptr, nullptr, nullptr);
    }
}

// --- The analysis read ------------------------------------------------------------------

// The document on the tutor's in-memory store, the user Ann logged in with
// the statistics an earlier run stored (total analyses and lessons done).
class StoredAnalysis : public testing::Test {
protected:
    // The fixture registers one user, Ann, in the in-memory store before any test runs.
    StoredAnalysis() { env.AddUsers({"Ann"}); }
    // Releases the document in the destructor body, before any member is torn down.
    ~StoredAnalysis() override { doc.reset(); }

    // What an earlier run left: a total analysis and lessons done.
    void Store(int mode, const Record& total, int doneLessons)
    {
        // The total analysis and the done lessons are kept per mode; the number of done lessons
        // weighs the total when it is mixed with a recent analysis.
        earlier.SetTotalAnalysis(mode, total.counters.data());
        earlier.AddDoneLessons(mode, doneLessons);
    }
    // Stores that, then makes the document and logs Ann in.
    void LogIn()
    {
        // The earlier run is saved before the document is made, so that the document finds Ann's
        // statistics as it logs her in. Store must therefore come before LogIn.
        earlier.Save(*env.store, 0, false);
        doc = std::make_unique<CTolvaDoc>();
        ASSERT_TRUE(doc->UserLogin());
    }
    // This run's exercises: the recent analysis of the mode.
    void Recent(int mode, const Record& recent, int exercises)
    {
        // This needs the document, so Recent may only follow LogIn.
        doc->GetStats().SetRecentAnalysis(mode, recent.counters.data());
        // Each counted exercise adds one to the recent analysis's weight.
        for (int i = 0; i < exercises; ++i)
            doc->GetStats().CountExercise();
    }

    tutor_test::TutorEnvironment env;
    CUserStats earlier;
    std::unique_ptr<CTolvaDoc> doc;
};

TEST_F(StoredAnalysis, TotalOnly)
{
    Store(0, Record().Accuracy('a', 90).Accuracy('Z', 20), 3);
    LogIn();
    const KKeyboardProp keyboard;
    // A keyboard made without arguments picks up the document that is current at construction.
    EXPECT_EQ(keyboard.GetDocument(), doc.get());
    EXPECT_EQ(keyboard.GetKeyAccuracy('a'), 90);
    EXPECT_EQ(keyboard.GetKeyAccuracy('Z'), 20);
    EXPECT_EQ(keyboard.GetTypingMode(), 0);
    // In mode 0 the key table is the document's hand table itself, not a copy.
    EXPECT_EQ(&keyboard.GetKeyTable(), &doc->GetHandTable());
}

TEST_F(StoredAnalysis, RecentOnly)
{
    LogIn();
    Recent(0, Record().Accuracy('a', 40), 2);
    const KKeyboardProp keyboard;
    EXPECT_EQ(keyboard.GetKeyAccuracy('a'), 40);
}

TEST_F(StoredAnalysis, BothWeighedByLessonsAndExercises)
{
    Store(0, Record().Accuracy('a', 90).Accuracy('d', 70), 3);
    LogIn();
    Recent(0, Record().Accuracy('a', 50).Accuracy('s', 40), 1);
    const KKeyboardProp keyboard;
    // Done lessons weigh the total and exercises weigh the recent analysis: (3 × 90 + 1 × 50) / 4
    // = 80.
    EXPECT_EQ(keyboard.GetKeyAccuracy('a'), 80) << "(3 x 90 + 1 x 50) / 4";
    // A zero counter is not averaged in: 's' stays 40 rather than (3 × 0 + 1 × 40) / 4 = 10.
    EXPECT_EQ(keyboard.GetKeyAccuracy('s'), 40) << "only the recent one";
    EXPECT_EQ(keyboard.GetKeyAccuracy('d'), 70) << "only the total one";
}

TEST_F(StoredAnalysis, TheLastCounterStaysZero)
{
    // 1265 is the record's last counter and stays 0 after the mix. 1264 is weighed as usual: (2 ×
    // 9 + 2 × 3) / 4 = 6.
    Store(0, Record().Set(1265, 7).Set(1264, 9), 2);
    LogIn();
    Recent(0, Record().Set(1265, 5).Set(1264, 3), 2);
    const KKeyboardProp keyboard;
    EXPECT_EQ(keyboard.GetAnalysis()[1265], 0);
    EXPECT_EQ(keyboard.GetAnalysis()[1264], 6);
}

TEST_F(StoredAnalysis, TheCurrentModesAnalysis)
{
    // Each mode has its own stored total; only the current mode's total is read.
    Store(0, Record().Accuracy('a', 90), 1);
    Store(1, Record(true).Accuracy('7', 55), 1);
    LogIn();
    {
        const KKeyboardProp keyboard;
        EXPECT_EQ(keyboard.GetKeyAccuracy('a'), 90);
        // In mode 0, '7' reads the standard digit counter, which only the mode-1 record set.
        EXPECT_EQ(keyboard.GetKeyAccuracy('7'), 0) << "digit 7's own counter, not the ten-key one";
    }
    // The mode is read when a keyboard is made, so a new keyboard is needed after the switch.
    doc->SetMode(1);
    const KKeyboardProp keyboard;
    EXPECT_EQ(keyboard.GetTypingMode(), 1);
    EXPECT_EQ(&keyboard.GetKeyTable(), &GetTenKeyTable());
    EXPECT_EQ(keyboard.GetKeyAccuracy('7'), 55);
    EXPECT_EQ(keyboard.GetKeyAccuracy('a'), 0);
}

TEST(KeyProficiencyWithout, StatisticsOrADocument)
{
    {
        // A document without statistics: its mode and table, no figures.
        tutor_test::FakeDocument document;
        document.settings.SetMode(1);
        KKeyboardProp keyboard;
        EXPECT_EQ(keyboard.GetDocument(), &document);
        EXPECT_EQ(keyboard.GetTypingMode(), 1);
        EXPECT_EQ(&keyboard.GetKeyTable(), &GetTenKeyTable());
        // With no statistics the analysis is all zeros, so every key is of the no-data kind and no
        // group is built.
        EXPECT_EQ(keyboard.GetAnalysis(), CUserStats::AnalysisRecord{});
        int32_t name = 0;
        int32_t description = 0;
        keyboard.GetKeyProblemKind('5', name, description);
        EXPECT_EQ(name, KKeyboardProp::kKindNoData);
        keyboard.BuildProblemGroups();
        EXPECT_TRUE(keyboard.GetProblemGroups().empty());
    }
    // No document: the standard keyboard.
    ASSERT_EQ(GetTutorDocument(), nullptr);
    KKeyboardProp keyboard;
    EXPECT_EQ(keyboard.GetDocument(), nullptr);
    EXPECT_EQ(keyboard.GetTypingMode(), 0);
    // Without a document the keyboard falls back to mode 0 and the style-1 table.
    EXPECT_EQ(&keyboard.GetKeyTable(), &GetStyle1KeyTable());
    EXPECT_EQ(keyboard.GetAnalysis(), CUserStats::AnalysisRecord{});
    // Every character of both views gives no data when there is no document.
    for (const char c : std::string(KKeyboardProp::kShiftedSet) + KKeyboardProp::kUnshiftedSet) {
        int32_t name = 0;
        int32_t description = 0;
        keyboard.GetKeyProblemKind(c, name, description);
        EXPECT_EQ(name, KKeyboardProp::kKindNoData) << c;
        EXPECT_EQ(description, KKeyboardProp::kDescriptionNoData) << c;
    }
    keyboard.BuildProblemGroups();
    EXPECT_TRUE(keyboard.GetProblemGroups().empty());
}

// The printed summary's use: made without a style, groups built, never
// finished or shown, then destroyed.
TEST(KeyProficiencyWithout, AStyleForTheGroupsAlone)
{
    // The record gives one substitution group of two keys (a 60, s 50, mean 55) and two single-key
    // groups: L of the wrong-case kind at 20 and k of the vertical kind at 30.
    StatsUser user(0, Record()
                          .Accuracy('a', 60)
                          .Accuracy('s', 50)
                          .Accuracy('k', 30)
                          .Error(Errors::kVertical, 'k', 2)
                          .Accuracy('L', 20)
                          .Error(Errors::kWrongCase, 'L', 3));
    // The keyboard is made without a style or layout; only the analysis and the groups are used.
    auto keyboard = std::make_unique<KKeyboardProp>();
    keyboard->BuildProblemGroups();
    KeyProblemGroup* top[3] = {nullptr, nullptr, nullptr};
    keyboard->GetTopProblemKinds(&top[0], &top[1], &top[2]);
    ASSERT_NE(top[0], nullptr);
    ASSERT_NE(top[1], nullptr);
    ASSERT_NE(top[2], nullptr);
    EXPECT_EQ(Str(top[0]->keyList), "a,s");
    EXPECT_EQ(top[0]->kind, KKeyboardProp::kKindSubstitution);
    // Equal groups of one key: the lower mean first.
    EXPECT_EQ(Str(top[1]->keyList), "L");
    // The two-key group leads, then the one-key groups by lower mean: L at 20 before k at 30.
    EXPECT_EQ(Str(top[2]->keyList), "k");
    // No key objects exist, since no layout was ever read.
    EXPECT_TRUE(keyboard->GetKeys().empty()) << "no layout was read";
    // Destroying the keyboard without finishing or showing it must work.
    keyboard.reset();
}

TEST(KeyProficiencyWindow, TypeAndKind)
{
    // Create returns the new window as a TWindow owned by the caller.
    std::unique_ptr<TWindow> window = KKeyboardProp::Create();
    ASSERT_NE(window, nullptr);
    // The class id is the address of the class's Create function.
    EXPECT_EQ(KKeyboardProp::GetClassId(), reinterpret_cast<TClassId>(&KKeyboardProp::Create));
    EXPECT_STREQ(window->GetClassName(), "KKeyboardProp");
    EXPECT_TRUE(window->IsKindOf(KKeyboardProp::GetClassId()));
    EXPECT_TRUE(window->IsKindOf(BKeyboardBase::GetClassId()));
    EXPECT_TRUE(window->IsKindOf(TWindow::GetClassId()));
    // Another function's address is no class id in this hierarchy.
    EXPECT_FALSE(window->IsKindOf(reinterpret_cast<TClassId>(&BKeyboardBase::GetModeInfo)));
    const std::unique_ptr<TWindow> base = BKeyboardBase::Create();
    // A base keyboard is not of the derived kind; IsKindOf only looks up the chain of bases.
    EXPECT_FALSE(base->IsKindOf(KKeyboardProp::GetClassId()));
}

}  // namespace
