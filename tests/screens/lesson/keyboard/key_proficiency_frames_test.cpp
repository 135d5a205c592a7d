// The key proficiency keyboard's colours on layouts with a key for every
// character of its sets: each key's glow and cap in the unshifted and the
// shifted view, in report mode, on the keypad and on the standard layout in
// ten-key mode; and frames of them drawn.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "render/sprite.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/keyboard/key_proficiency_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "ui/text_layout.h"

namespace {

using proficiency_test::ProficiencyRig;
using proficiency_test::Record;
using proficiency_test::StatsUser;

// Accuracies in turn: good, fair and weak ones on both sides of each
// limit, and keys without figures.
constexpr int32_t kAccuracies[] = {90, 85, 84, 70, 69, 30, 0};

// A record that gives every letter, capital, digit and mark an accuracy of
// the list in turn; "!" (whose counters the marks without an index of their
// own read as well) has none.
Record EveryKey()
{
    Record record;
    int turn = 0;
    for (int index = 84; index < 136; ++index)
        record.Set(index, kAccuracies[turn++ % std::size(kAccuracies)]);
    for (int index = 162; index < 194; ++index)
        record.Set(index, kAccuracies[turn++ % std::size(kAccuracies)]);
    return record.Set(172, 0);
}

// What the record says of a character: its accuracy, -1 for none (the back
// quote, backslash, bar and tilde).
int32_t AccuracyOf(const Record& record, char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '`' || c == '\\' || c == '|' || c == '~')
        return -1;
    const int i = proficiency_test::ClassIndex(byte, false);
    if (proficiency_test::IsSmall(byte))
        return record.counters[static_cast<size_t>(84 + i)];
    if (proficiency_test::IsCapital(byte))
        return record.counters[static_cast<size_t>(110 + i)];
    if (proficiency_test::IsDigit(byte))
        return record.counters[static_cast<size_t>(162 + i)];
    return record.counters[static_cast<size_t>(172 + i)];
}

const TColorF kRed(0.5f, 0.0f, 0.0f, 0.5f);
const TColorF kBlue(0.0f, 0.0f, 0.5f, 0.5f);
const TColorF kGreen(0.0f, 0.5f, 0.0f, 0.5f);
const TColorF kNone(0.0f, 0.0f, 0.0f, 0.0f);

// The colour of an accuracy; the reset's for a key without figures.
TColorF ColourOf(int32_t accuracy)
{
    if (accuracy <= 0)
        return kNone;
    return accuracy >= 85 ? kGreen : accuracy >= 70 ? kBlue : kRed;
}

std::string Describe(const TColorF& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// A key's glow ("no glow" without one) and its only up cap with the cap's
// colour.
struct KeyLook {
    std::string glow;
    std::string cap;
    std::string capColour;
};

KeyLook LookOf(const KKeyboardProp& keyboard, int32_t code)
{
    KeyLook look;
    const std::shared_ptr<BKeyboardKey> found = keyboard.GetKey(code);
    if (!found)
        return {"no key", "", ""};
    look.glow = found->highlight ? Describe(found->highlight->GetDrawParams().tint) : "no glow";
    if (found->upTexts.size() != 1)
        return {look.glow, std::to_string(found->upTexts.size()) + " caps", ""};
    look.cap = found->upTexts[0]->GetText().CStr();
    look.capColour = Describe(found->upTexts[0]->GetLayout()->GetColor());
    return look;
}

// The cap a key of the view shows: the view's character, none for the
// backslash and the bar.
std::string CapOf(char c)
{
    return c == '\\' || c == '|' ? "" : std::string(1, c);
}

TEST(KeyProficiencyColours, EveryKeyInBothViews)
{
    const Record record = EveryKey();
    StatsUser user(0, record);
    ProficiencyRig rig;
    KKeyboardProp& keyboard = rig.MakeProp("");
    const std::string white = Describe(TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    for (const bool shifted : {false, true, false}) {
        keyboard.ShowProficiency(shifted);
        const std::string view = shifted ? KKeyboardProp::kShiftedSet : KKeyboardProp::kUnshiftedSet;
        for (const char c : view) {
            const std::string what = std::string(shifted ? "shifted " : "unshifted ") + c;
            const KeyLook look = LookOf(keyboard, static_cast<unsigned char>(ToUnshiftedChar(c)));
            std::string glow = Describe(ColourOf(AccuracyOf(record, c)));
            if (c == '|' || c == '\\')
                glow = "no glow";
            else if (c == '~')
                glow = Describe(kNone);  // reset, never coloured in this view
            EXPECT_EQ(look.glow, glow) << what;
            EXPECT_EQ(look.cap, CapOf(c)) << what;
            EXPECT_EQ(look.capColour, white) << what;
        }
    }
    // Keys outside the sets are left alone.
    for (const int code : {32, 13, 9, 8, -100, -101}) {
        const KeyLook look = LookOf(keyboard, code);
        EXPECT_EQ(look.glow, "no glow") << code;
    }
}

TEST(KeyProficiencyColours, ReportModeCapsAreBlack)
{
    StatsUser user(0, EveryKey());
    ProficiencyRig rig;
    for (const bool shifted : {false, true}) {
        KKeyboardProp& keyboard = rig.MakeProp("reportkey", true, shifted);
        const std::string view = shifted ? KKeyboardProp::kShiftedSet : KKeyboardProp::kUnshiftedSet;
        for (const char c : view) {
            const KeyLook look = LookOf(keyboard, static_cast<unsigned char>(ToUnshiftedChar(c)));
            EXPECT_EQ(look.cap, CapOf(c)) << c;
            EXPECT_EQ(look.capColour, Describe(TColorF(0.0f, 0.0f, 0.0f, 1.0f))) << c;
        }
    }
}

TEST(KeyProficiencyColours, TenKeyOnTheKeypadAndOnTheStandardLayout)
{
    // "/*-+" read the counter of "0" (their class index) for a weak key:
    // at 30 they name a weak key, red without an accuracy of their own.
    const Record record =
        Record(true).Accuracy('0', 30).Accuracy('1', 90).Accuracy('5', 75).Accuracy('8', 90).Accuracy('9', 69).Accuracy(
            '.', 80);
    StatsUser user(1, record);
    ProficiencyRig rig;
    struct Case {
        const char* mode;
        char key;
        TColorF glow;
        const char* cap;
    };
    const Case cases[] = {
        // The keypad: every character on its own key.
        {"numeric", '0', kRed, "0"},
        {"numeric", '1', kGreen, "1"},
        {"numeric", '2', kNone, "2"},
        {"numeric", '5', kBlue, "5"},
        {"numeric", '8', kGreen, "8"},
        {"numeric", '9', kRed, "9"},
        {"numeric", '.', kBlue, "."},
        {"numeric", '*', kRed, "*"},
        {"numeric", '+', kRed, "+"},
        {"numeric", '/', kRed, "/"},
        {"numeric", '-', kRed, "-"},
        // The standard layout: "*" and "+" are the shifted "8" and "=", and
        // colour those keys after "8".
        {"", '8', kRed, "8"},
        {"", '=', kRed, "="},
        {"", '5', kBlue, "5"},
        {"", '.', kBlue, "."},
        {"", '/', kRed, "/"},
        {"", 'a', kNone, ""},
    };
    KKeyboardProp& keypad = rig.MakeProp("numeric");
    KKeyboardProp& standard = rig.MakeProp("");
    ASSERT_EQ(keypad.GetMode(), BKeyboardBase::kModeNumeric);
    for (const Case& c : cases) {
        const KKeyboardProp& keyboard = *c.mode == 0 ? standard : keypad;
        const KeyLook look = LookOf(keyboard, c.key);
        if (c.key == 'a') {
            // Not in the ten-key set: as the layout made it.
            EXPECT_EQ(look.glow, "no glow");
            EXPECT_EQ(look.cap, "A");
            continue;
        }
        EXPECT_EQ(look.glow, Describe(c.glow)) << c.mode << " " << c.key;
        EXPECT_EQ(look.cap, c.cap) << c.mode << " " << c.key;
    }
    // The shift flag changes nothing on the ten-key pad: its digits keep
    // their colours too.
    keypad.ShowProficiency(true);
    for (const Case& c : cases) {
        if (*c.mode != 0) {
            EXPECT_EQ(LookOf(keypad, c.key).glow, Describe(c.glow)) << "shifted " << c.key;
            EXPECT_EQ(LookOf(keypad, c.key).cap, c.cap) << "shifted " << c.key;
        }
    }
}

// --- Frames ------------------------------------------------------------------------

TEST(KeyProficiencyFrames, ReportKeyboardsColoured)
{
    struct Case {
        const char* golden;
        int typingMode;
        const char* mode;
        bool shifted;
        int width;
        int height;
    };
    const Case cases[] = {
        {"key_proficiency_unshifted", 0, "reportkey", false, 300, 120},
        {"key_proficiency_shifted", 0, "reportkey", true, 300, 120},
        {"key_proficiency_keypad", 1, "numeric", false, 120, 140},
    };
    for (const Case& c : cases) {
        const Record record =
            c.typingMode == 1
                ? Record(true).Accuracy('0', 30).Accuracy('1', 90).Accuracy('5', 75).Accuracy('8', 90).Accuracy('9', 69)
                : EveryKey();
        StatsUser user(c.typingMode, record);
        ProficiencyRig rig(c.width, c.height);
        KKeyboardProp& keyboard = rig.MakeProp(c.mode, true, c.shifted);
        // On grey, where added light shows.
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard, 0xFF606060u), c.golden, "screens")) << c.golden;
    }
}

}  // namespace
