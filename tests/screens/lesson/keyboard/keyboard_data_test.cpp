// The checker of keyboard files on the fixtures (which pass), on copies of
// them each broken against one rule (which fail naming file, key and rule),
// and on the keyboard files the program ships.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "tests/assets/staged_content.h"
#include "tests/screens/lesson/keyboard/keyboard_checker.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"

namespace {

using keyboard_check::CheckKeyboard;
using keyboard_check::KeyboardFiles;
using keyboard_check::ModeKeyboards;

// Joins problems one per indented line; an empty list gives "", so comparing with "" both asserts
// that there is no problem and prints every problem when there is one.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// Broken copies of fixtures are added through rig under a virtual name, and CheckKeyboard then
// loads them by that name.
class KeyboardDataTest : public ::testing::Test {
protected:
    // The fixture file of a virtual name.
    static std::string Fixture(const std::string& name)
    {
        // Drops the first ten characters (the length of "keyboards/") and reads the rest under
        // kFixtureFolder, so "keyboards/x.xml" reads kFixtureFolder + "/x.xml"; the name is
        // expected to start with that prefix.
        const std::vector<uint8_t> bytes = text_test::ReadFile(keyboard_test::kFixtureFolder + "/" +
                                                               name.substr(std::string("keyboards/").size()));
        return std::string(bytes.begin(), bytes.end());
    }

    keyboard_test::KeyboardRig rig;
};

TEST_F(KeyboardDataTest, TheFixturesFollowTheirTables)
{
    // Coverage stays off because the fixtures hold only a few keys; every other rule must pass for
    // each mode.
    for (const KeyboardFiles& files : ModeKeyboards()) {
        EXPECT_EQ(Lines(CheckKeyboard(files, false)), "") << files.layout;
    }
}

TEST_F(KeyboardDataTest, EachRuleCatchesItsFault)
{
    // These values index ModeKeyboards() directly, so they must match the mode order standard,
    // ergonomic, numeric.
    enum Pair { kStandard = 0, kErgonomic = 1, kNumeric = 2 };
    enum Part { kLayout, kHands, kNone };
    struct Case {
        Pair pair;
        Part part;
        const char* from;  // replaced once in the part's fixture
        const char* to;
        const char* rule;
        const char* names;  // what the problem names
    };
    using namespace keyboard_check;
    // Each case plants one fault. For example, the first one turns key "a"'s id 97 into 65, whose
    // table entry has the shift bit, so CheckKey reports kUnshiftedId and FailKey names it "key
    // \"a\" (id 65 'A')" through CodeText.
    const Case cases[] = {
        {kStandard, kLayout, "<id>97</id>", "<id>65</id>", kUnshiftedId, "key \"a\" (id 65 'A')"},
        {kStandard, kLayout, "<id2>65</id2>", "", kShiftedId2, "key \"a\" (id 97 'a')"},
        {kStandard, kLayout, "<id2>65</id2>", "<id2>66</id2>", kShiftedId2, "key \"a\""},
        {kNumeric, kLayout, "<id>56</id>", "<id>56</id><id2>42</id2>", kShiftBit, "key \"8\""},
        {kStandard, kLayout, "<id>9</id>", "<id>9</id><id2>200</id2>", kSecondCode, "key \"tab\""},
        {kStandard, kLayout, "<id2>10</id2>", "", kEnter, "key \"enter\" (id 13)"},
        {kStandard, kLayout, "<id>13</id>", "<id>10</id>", kEnter, "key \"enter\" (id 10)"},
        {kStandard, kLayout, "<id>9</id>", "<id>11</id>", kControl, "key \"tab\" (id 11)"},
        {kNumeric, kLayout, "<id>47</id>", "<id>92</id>", kNotInTable, "key \"slash\""},
        {kNumeric, kLayout, "<id>32</id>\n    <x>81</x>", "<id>32</id>\n    <x>80</x>", kSpaceOnEnter,
         "key \"enter_space\""},
        {kStandard, kLayout, "<id>-100</id>", "<id>133</id>", kShiftKeys, "key \"left_shift\""},
        {kStandard, kLayout, "<name>caps</name>", "<name>right_shift</name>", kShiftKeys,
         "key \"right_shift\" (id 132)"},
        {kStandard, kLayout, "<id>132</id>", "", kNoId, "key \"caps\" (id -1)"},
        {kStandard, kLayout, "<id>132</id>", "<id>127</id>", kOtherId, "key \"caps\" (id 127)"},
        {kStandard, kLayout, "<id>132</id>", "<id>256</id>", kOtherId, "key \"caps\" (id 256)"},
        {kStandard, kLayout, "<id>132</id>", "<id>122</id>", kTwice, "keys \"caps\" and \"z\""},
        {kStandard, kLayout, "<id>132</id>", "<id>132</id><id2>65</id2>", kTwice, "keys \"caps\" and \"a\""},
        {kStandard, kLayout, "<x>135</x>", "<x>40</x>", kColumns, "keys \"a\" and \"j\""},
        {kStandard, kLayout, "<x>43</x>\n    <y>35</y>", "<x>43</x>\n    <y>60</y>", kRows, "keys \"q\" and \"a\""},
        {kStandard, kHands, "<id>106</id>", "<id>107</id>", kPose, "pose 106 'j'"},
        {kStandard, kHands, "<id>10</id>", "<id>13</id>", kPose, "pose 10"},
        {kNumeric, kHands, "<id>32</id>", "<id>31</id>", kPose, "pose 32"},
        {kStandard, kHands, "<id>-10</id>", "<id>-11</id>", kReservedPoses, "pose -10"},
        {kNumeric, kHands, "<id>-10</id>", "<id>-11</id>", kReservedPoses, "pose -10"},
        {kStandard, kHands, "<id>-101</id>", "<id>-102</id>", kReservedPoses, "pose -101"},
        {kStandard, kHands, "<image>ltype</image>\n      <x>51</x>", "<image>lrest</image>\n      <x>51</x>",
         kTypingHand, "pose 97 'a'"},
        {kStandard, kHands, "<name>j</name>\n    <id>106</id>\n    <left>\n      <image>lrest</image>",
         "<name>j</name>\n    <id>106</id>\n    <left>\n      <image>ltype</image>", kRestingHand, "pose 106 'j'"},
        {kStandard, kHands, "<directory>keyboards/fixture/hands/</directory>",
         "<directory>keyboards/fixture/hands/</directory><directory>keyboards/fixture/</directory>", kShiftPictures,
         "picture lleftshift"},
    };
    for (const Case& c : cases) {
        KeyboardFiles files = ModeKeyboards()[c.pair];
        std::string& name = c.part == kLayout ? files.layout : files.hands;
        std::string text = Fixture(name);
        // The text must occur exactly once, so that the replacement lands on the element the case
        // means and not on a look-alike elsewhere in the fixture.
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        ASSERT_EQ(text.find(c.from, at + 1), std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // The broken text gets its own name, so the fixture stays intact for the next case; the
        // check below also requires the problem to start with this name and ": ", which proves
        // that Fail blamed the broken file.
        name = c.part == kLayout ? "keyboards/broken/layout.xml" : "keyboards/broken/hands.xml";
        rig.AddFile(name, text);

        // Other problems may follow from the same edit; the case passes as long as one problem
        // carries both its rule and its names.
        const std::vector<std::string> problems = CheckKeyboard(files, false);
        bool found = false;
        for (const std::string& problem : problems) {
            if (problem.find(c.rule) != std::string::npos && problem.find(c.names) != std::string::npos &&
                problem.rfind(name + ": ", 0) == 0)
                found = true;
        }
        EXPECT_TRUE(found) << c.rule << " / " << c.names << " among:" << Lines(problems);
    }
}

TEST_F(KeyboardDataTest, HandsFollowTheirOwnKeyboardsTable)
{
    // The ergonomic keyboard types "6" with the left hand, the standard one
    // with the right.
    const std::vector<KeyboardFiles> modes = ModeKeyboards();
    // Each keyboard is given the other one's hands file. The two tables differ only in the hand
    // bits of '6' and '^'.
    KeyboardFiles standardHandsOnErgonomic = modes[BKeyboardBase::kModeErgonomic];
    standardHandsOnErgonomic.hands = modes[BKeyboardBase::kModeStandard].hands;
    KeyboardFiles ergonomicHandsOnStandard = modes[BKeyboardBase::kModeStandard];
    ergonomicHandsOnStandard.hands = modes[BKeyboardBase::kModeErgonomic].hands;
    for (const KeyboardFiles& files : {standardHandsOnErgonomic, ergonomicHandsOnStandard}) {
        const std::vector<std::string> problems = CheckKeyboard(files, false);
        // Exactly two problems are expected, both at pose 54: '^' is only key "6"'s id2, and
        // CheckHands visits only keys whose code equals their id, so no pose of '^' is checked.
        ASSERT_EQ(problems.size(), 2u) << files.hands << Lines(problems);
        // The typing-hand test runs before the resting-hand test in CheckHands, which fixes the
        // order of the two problems.
        EXPECT_NE(problems[0].find(keyboard_check::kTypingHand), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("pose 54 '6'"), std::string::npos) << problems[0];
        EXPECT_NE(problems[1].find(keyboard_check::kRestingHand), std::string::npos) << problems[1];
    }
}

TEST_F(KeyboardDataTest, CoverageAsksForEveryCharacter)
{
    const KeyboardFiles numeric = ModeKeyboards()[BKeyboardBase::kModeNumeric];
    // The ten-key fixture passes even with coverage on.
    EXPECT_EQ(Lines(CheckKeyboard(numeric, true)), "");
    rig.AddFile("keyboards/broken/layout.xml", [&] {
        std::string text = Fixture(numeric.layout);
        // Deletes Enter's second code (13 is the length of "<id2>10</id2>"), which leaves no key
        // for 10; CheckCoverage asks for 10 whenever the table has 13.
        text.replace(text.find("<id2>10</id2>"), 13, "");
        return text;
    }());
    KeyboardFiles broken = numeric;
    broken.layout = "keyboards/broken/layout.xml";
    const std::vector<std::string> problems = CheckKeyboard(broken, true);
    EXPECT_NE(Lines(problems).find("character 10: " + std::string(keyboard_check::kCoverage)), std::string::npos)
        << Lines(problems);

    // The standard fixture has a few keys only: "b" is missing, capitals of
    // present letters are found on their keys, absent ones are not.
    const std::string standard = Lines(CheckKeyboard(ModeKeyboards()[BKeyboardBase::kModeStandard], true));
    // Neither 'b' nor 'B' has a key, so both are reported. 'Q' counts as a capital on the "q" key,
    // and '!' is found through some key's id.
    EXPECT_NE(standard.find("character 98 'b': "), std::string::npos) << standard;
    EXPECT_NE(standard.find("character 66 'B': "), std::string::npos) << standard;
    EXPECT_EQ(standard.find("character 81 'Q': "), std::string::npos) << standard;
    EXPECT_EQ(standard.find("character 33 '!': "), std::string::npos) << standard;
}

// The program's own keyboard files, once they ship: all eight, each keyboard
// with every character of its table.
TEST(ShippedKeyboardDataTest, ShippedFilesFollowTheKeyTables)
{
    // Sets up the staged files, a screen and an asset manager, so that FileExists and the
    // keyboard's loading look at the shipped content.
    staged_content::StagedFiles staged;
    text_test::Screen screen(16, 16);
    TAssetManager manager;
    std::set<std::string> names;
    for (const KeyboardFiles& files : ModeKeyboards()) {
        names.insert(files.layout);
        names.insert(files.hands);
    }
    // The set holds distinct names, so this asserts that the modes' layout and hands files are
    // eight different files.
    ASSERT_EQ(names.size(), 8u);
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        if (!FileExists(name.c_str()))
            missing.push_back(name);
    }
    // The test is skipped only when none of the eight files exists; if only some ship, the next
    // check fails and lists the missing ones.
    if (missing.size() == names.size())
        GTEST_SKIP() << "No keyboard file ships yet; the shipped layouts and hands files are checked once they do:"
                     << Lines(missing);
    EXPECT_EQ(Lines(missing), "") << "keyboard files missing from " << staged_content::kStaged;
    // The shipped files must also pass with coverage on, so every character of each table needs a
    // key.
    for (const KeyboardFiles& files : ModeKeyboards())
        EXPECT_EQ(Lines(CheckKeyboard(files, true)), "") << files.layout;
}

}  // namespace
