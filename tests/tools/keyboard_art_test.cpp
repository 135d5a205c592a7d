// The keyboards' generator on tiny tables with the shipped art set: a row
// becomes keys with the table's codes, caps and shared pictures; an angle
// turns the halves toward each other; faults stop it naming file and line;
// two runs write the same bytes, and a run with nothing new writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/animated_texture.h"
#include "tests/framework/file_test_support.h"
#include "tools/keyboard_art/art_manifest.h"
#include "tools/keyboard_art/keyboard_build.h"
#include "tools/keyboard_art/keyboard_source.h"
#include "tools/keyboard_art/svg_art.h"

namespace {

using keyboard_art::BuiltKey;
using keyboard_art::BuiltKeyboard;

const std::string kArt = std::string(TOLVA_TEST_DATA) + "/../../assets/source/art";

// A tiny keyboard's block: its values, then the rows.
std::string Block(const std::string& rows, const std::string& extra = "")
{
    return "[keyboard tiny]\nfolder: kb/tiny/\nlayout: tiny.xml\ntable: standard\nfaces: finger\nunit: 40\ngap: 4\n"
           "border: 10\norigin: 0 0\nsize: 800 400\ncap: 16\n" +
           extra + rows;
}

// Builds the first keyboard of a source text; the error when it fails.
std::string Build(const std::string& text, BuiltKeyboard& keyboard, const std::string& art = kArt)
{
    // The steps short-circuit in order: parse the text, open the art set, then build only the
    // first keyboard. The first step that fails leaves its message in error, and that message is
    // returned.
    std::vector<keyboard_art::KeyboardSource> sources;
    std::string error;
    keyboard_art::ArtSet set;
    if (!keyboard_art::ParseKeyboardSource(text, "tiny.txt", sources, error) || !set.Open(art, error) ||
        !keyboard_art::BuildKeyboard(sources[0], set, keyboard, error))
        return error;
    // An empty string means success, which is why the tests assert equality with "".
    return "";
}

// Finds a key by name with a linear scan; the first match wins.
const BuiltKey& Key(const BuiltKeyboard& keyboard, const std::string& name)
{
    for (const BuiltKey& key : keyboard.keys) {
        if (key.name == name)
            return key;
    }
    // A static default keeps the returned reference valid after a miss. ADD_FAILURE marks the test
    // failed without stopping it, so later checks run against this empty key.
    static const BuiltKey none;
    ADD_FAILURE() << "no key " << name;
    return none;
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> Files(const std::filesystem::path& folder)
{
    // Files are keyed by path relative to the folder, so trees written under different roots can
    // compare equal with ==. The sorted map also makes the order of the directory walk irrelevant.
    std::map<std::string, std::string> files;
    // The walk enters directories, but only regular files are read.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = file_test::ReadBytes(
                entry.path().string());
    }
    return files;
}

TEST(KeyboardArt, ARowBecomesKeysWithTheTablesCodesAndCaps)
{
    BuiltKeyboard keyboard;
    // In the C++ literal "\\" is one backslash, so the row names four keys: a, 1, backslash, and
    // enter two units wide.
    ASSERT_EQ(Build(Block("row: a 1 \\ enter:2\n"), keyboard), "");
    ASSERT_EQ(keyboard.keys.size(), 4u);
    const BuiltKey& a = Key(keyboard, "a");
    const BuiltKey& one = Key(keyboard, "1");
    const BuiltKey& backslash = Key(keyboard, "\\");
    const BuiltKey& enter = Key(keyboard, "enter");
    // id is the unshifted code and id2 the shifted one from the standard table; for enter they are
    // 13 and 10.
    EXPECT_EQ(a.id, 'a');
    EXPECT_EQ(a.id2, 'A');
    // a is on finger 1 of the left hand, enter on finger 8 of the right.
    EXPECT_EQ(a.finger, 1);
    EXPECT_FALSE(a.rightHand);
    EXPECT_EQ(one.id, '1');
    EXPECT_EQ(one.id2, '!');
    EXPECT_EQ(backslash.id2, '|');
    EXPECT_EQ(enter.id, 13);
    EXPECT_EQ(enter.id2, 10);
    EXPECT_EQ(enter.finger, 8);
    EXPECT_TRUE(enter.rightHand);

    // Caps: a letter's capital; the unshifted character first and lower, the
    // shifted one above it; a backslash escaped for the text engine.
    ASSERT_EQ(a.caps.size(), 1u);
    EXPECT_EQ(a.caps[0].text, "A");
    ASSERT_EQ(one.caps.size(), 2u);
    EXPECT_EQ(one.caps[0].text, "1");
    EXPECT_EQ(one.caps[1].text, "!");
    // A larger y is lower on the picture, so the unshifted "1" sits below the "!".
    EXPECT_GT(one.caps[0].y, one.caps[1].y);
    // The literal "\\\\" is two backslashes: the single backslash escaped once.
    EXPECT_EQ(backslash.caps[0].text, "\\\\");
    // A named key carries the word a US keyboard prints on it, smaller.
    ASSERT_EQ(enter.caps.size(), 1u);
    EXPECT_EQ(enter.caps[0].text, "Enter");
    // Font sizes rank word caps below two-character caps, and those below a lone letter.
    EXPECT_LT(enter.caps[0].fontSize, one.caps[0].fontSize);
    EXPECT_LT(one.caps[0].fontSize, a.caps[0].fontSize);
    // The cap's box, as large as the picture, ends half the picture from
    // the key's centre: centred on the face. Pictures have even sides.
    EXPECT_EQ(a.caps[0].x, a.width / 2);
    EXPECT_EQ(a.caps[0].y, a.height / 2);
    // With an even width, width / 2 is exact, so the cap lands on the centre with no half pixel.
    EXPECT_EQ(a.width % 2, 0);

    // One unit apart; faces the unit less the gap.
    EXPECT_DOUBLE_EQ(one.centreX - a.centreX, 40);
    EXPECT_DOUBLE_EQ(a.faceWidth, 36);
    EXPECT_DOUBLE_EQ(enter.faceWidth, 76);
    EXPECT_DOUBLE_EQ(a.centreX - a.faceWidth / 2, 10) << "the keys start at the border";

    // Keys of one look share their pictures: "a" and "1" are both the left
    // little finger's.
    EXPECT_EQ(a.up, one.up);
    EXPECT_NE(a.up, enter.up);
    std::vector<std::string> paths;
    for (const keyboard_art::PictureJob& job : keyboard.pictures)
        paths.push_back(job.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"kb/tiny/key_1_100x100.png", "kb/tiny/key_1_100x100_down.png",
                                               "kb/tiny/key_1_200x100.png", "kb/tiny/key_1_200x100_down.png",
                                               "kb/tiny/background.png"}));
    // The layout XML is matched on its exact text, indentation included, so a formatting change
    // fails this check.
    EXPECT_NE(keyboard.layoutXml.find("<id>13</id>\n    <id2>10</id2>"), std::string::npos) << keyboard.layoutXml;
    // The escaped backslash reaches the layout XML unchanged.
    EXPECT_NE(keyboard.layoutXml.find("<t>\\\\</t>"), std::string::npos);
    EXPECT_TRUE(keyboard.handsXml.empty()) << "no hands asked for";
}

// Every key a US keyboard labels has its label: the words of the named
// keys; the space bar has none.
TEST(KeyboardArt, NamedKeysCarryTheirWords)
{
    BuiltKeyboard keyboard;
    // Sizes after ":" are in units; keys without one, like a in the first test, take one unit.
    ASSERT_EQ(Build(Block("row: backspace:2 tab:1.5 caps:1.75 left_shift:2.25 right_shift:2.75\n"
                          "row: ctrl alt space:5 alt_right ctrl_right numlock\n"),
                    keyboard),
              "");
    const std::pair<const char*, const char*> words[] = {
        {"backspace", "Backspace"},
        {"tab", "Tab"},
        {"caps", "Caps Lock"},
        {"left_shift", "Shift"},
        {"right_shift", "Shift"},
        {"ctrl", "Ctrl"},
        {"alt", "Alt"},
        {"alt_right", "Alt"},
        {"ctrl_right", "Ctrl"},
        {"numlock", "Num<br>Lock"},
    };
    for (const auto& [name, word] : words) {
        SCOPED_TRACE(name);
        const BuiltKey& key = Key(keyboard, name);
        ASSERT_EQ(key.caps.size(), 1u);
        EXPECT_EQ(key.caps[0].text, word);
        // 16 times 0.64 is 10.24, and the cap holds 10.
        EXPECT_EQ(key.caps[0].fontSize, 10) << "the caps' 16, times 0.64";
    }
    // The space bar gets no cap at all, not an empty one.
    EXPECT_TRUE(Key(keyboard, "space").caps.empty());
    EXPECT_NE(keyboard.layoutXml.find("<t>Caps Lock</t>"), std::string::npos);
}

TEST(KeyboardArt, HalvesTurnTowardEachOther)
{
    BuiltKeyboard keyboard;
    // The "|" splits the row into a left half (a, s) and a right half (k, l). The angle and split
    // come as extra values before the row.
    ASSERT_EQ(Build(Block("row: a s | k l\n", "angle: 10\nsplit: 1\n"), keyboard), "");
    const BuiltKey& a = Key(keyboard, "a");
    const BuiltKey& s = Key(keyboard, "s");
    const BuiltKey& k = Key(keyboard, "k");
    const BuiltKey& l = Key(keyboard, "l");
    // The left half turns by the angle, the right half by its negative.
    EXPECT_EQ(a.angle, 10);
    EXPECT_EQ(k.angle, -10);
    // Rows fall toward the middle; x still grows along them.
    EXPECT_LT(a.centreY, s.centreY);
    EXPECT_GT(k.centreY, l.centreY);
    EXPECT_LT(a.centreX, s.centreX);
    EXPECT_LT(s.centreX, k.centreX);
    EXPECT_LT(k.centreX, l.centreX);
    // s and k are neighbours in the row, yet their centres lie more than a unit plus 30 apart.
    EXPECT_GT(k.centreX - s.centreX, 40 + 30) << "the split";
    // Caps turn with their keys; the halves have pictures of their own.
    EXPECT_EQ(a.caps[0].rotate, 10);
    EXPECT_EQ(l.caps[0].rotate, -10);
    // Turned keys get pictures named by their half, so the two halves never share one.
    EXPECT_EQ(a.up, "key_1_100x100_l");
    EXPECT_EQ(l.up, "key_2_100x100_r");
    EXPECT_GT(a.width, 40) << "a turned face needs a larger picture";
}

TEST(KeyboardArt, FaultsNameFileAndLine)
{
    // Asking for hands brings in the hand checks, which the last two hand cases trip.
    const std::string hands = "hands: kb/tiny/hands/\n";
    struct Case {
        std::string source;
        const char* message;
    };
    const Case cases[] = {
        {Block("row: a foo\n"), "tiny.txt:12: unknown key \"foo\""},
        {Block("row: a A\n"), "tiny.txt:12: \"A\" is typed with shift"},
        {Block("row: a\nrow: a\n"), "tiny.txt:13: key \"a\": its code 97 is given twice"},
        {Block("row: a:0\n"), "tiny.txt:12: bad size in \"a:0\""},
        {Block("row: a b | c | d\n"), "tiny.txt:12: a row has one \"|\""},
        {"[keyboard tiny]\nfolder: x/\nrow: a\n", "tiny.txt:1: keyboard \"tiny\" needs \"layout:\""},
        {Block("row: a\n", "unit: many\n"), "tiny.txt:12: \"unit\" takes 1 number"},
        {"[keyboard tiny]\nlike: other\n", "tiny.txt:2: \"like\" names no keyboard above"},
        {Block("row: a\n").replace(Block("").find("standard"), 8, "azerty"), "tiny.txt:4: unknown table \"azerty\""},
        {Block("row: a s d f g h j k l\n", hands).replace(Block("").find("800 400"), 7, "300 100"),
         "the hand \"lrest\" of pose -10 (rest) leaves the 300 x 100 window"},
        {Block("row: a s d\n", hands), "tiny.txt:1: the home keys"},
        {"row: a\n", "tiny.txt:1: a line before the first \"[keyboard NAME]\""},
    };
    for (const Case& c : cases) {
        BuiltKeyboard keyboard;
        const std::string error = Build(c.source, keyboard);
        // find accepts a message that is only the start of the error, so "tiny.txt:1: the home
        // keys" passes whatever follows it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\ngot: " << error;
    }
}

TEST(KeyboardArt, AMissingTemplateOrValueStopsTheRun)
{
    // This art folder gets the style and three templates but no key.svg, so the first run stops at
    // the missing key template.
    file_test::TempFolder temp;
    const std::filesystem::path root = temp.Path();
    const std::filesystem::path art = root / "art";
    std::filesystem::create_directories(art / "templates");
    std::filesystem::copy_file(kArt + "/style.txt", art / "style.txt");
    for (const char* name : {"key_well", "keyboard_panel", "keyboard_background"})
        std::filesystem::copy_file(kArt + "/templates/" + name + ".svg",
                                   art / "templates" / (std::string(name) + ".svg"));
    // The temporary stream closes at the end of the statement, so the file is complete before
    // GenerateKeyboards reads it.
    std::ofstream(root / "table.txt") << Block("row: a\n");

    std::string error;
    EXPECT_FALSE(
        keyboard_art::GenerateKeyboards((root / "table.txt").string(), art.string(), (root / "out").string(), error));
    EXPECT_NE(error.find("templates/key.svg: cannot be read (no such template)"), std::string::npos) << error;

    // A mark the style and the picture leave without a value names its line.
    std::ofstream(art / "templates" / "key.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<rect fill=\"{nothing}\"/>\n</svg>\n";
    EXPECT_FALSE(
        keyboard_art::GenerateKeyboards((root / "table.txt").string(), art.string(), (root / "out").string(), error));
    EXPECT_NE(error.find("templates/key.svg:2: no value for \"{nothing}\""), std::string::npos) << error;
    // This is checked after both failed runs: no layout is written when a picture cannot be drawn.
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "kb" / "tiny" / "tiny.xml")) << "no layout without pictures";
}

TEST(KeyboardArt, TwoRunsWriteTheSameBytes)
{
    file_test::TempFolder temp;
    const std::filesystem::path root = temp.Path();
    // Nine home-row keys let the hands be placed; the second row has "gap:3" before a four-unit
    // space bar.
    std::ofstream(root / "table.txt") << Block("row: a s d f g h j k l\nrow: gap:3 space:4\n",
                                               "hands: kb/tiny/hands/\n");
    std::string error;
    // Each run writes into its own fresh folder, so the comparison below covers every path and
    // every byte of both.
    for (const char* out : {"one", "two"}) {
        ASSERT_TRUE(keyboard_art::GenerateKeyboards((root / "table.txt").string(), kArt, (root / out).string(), error))
            << error;
    }
    const std::map<std::string, std::string> one = Files(root / "one");
    EXPECT_EQ(one, Files(root / "two"));
    EXPECT_TRUE(one.count("kb/tiny/tiny.xml"));
    EXPECT_TRUE(one.count("kb/tiny/hands.xml"));
    EXPECT_TRUE(one.count("kb/tiny/hands/lrest.png"));
    EXPECT_TRUE(one.count("kb/tiny/hands/r0.png")) << "the space bar's thumb";

    // Nothing new: no file is written again.
    const auto before = std::filesystem::last_write_time(root / "one" / "kb" / "tiny" / "background.png");
    const auto layoutBefore = std::filesystem::last_write_time(root / "one" / "kb" / "tiny" / "tiny.xml");
    // Both files are set an hour back. A rewrite on the third run would give them a newer time, so
    // matching the old time shows they were left alone.
    std::filesystem::last_write_time(root / "one" / "kb" / "tiny" / "background.png", before - std::chrono::hours(1));
    std::filesystem::last_write_time(root / "one" / "kb" / "tiny" / "tiny.xml", layoutBefore - std::chrono::hours(1));
    // Same table, same art and same output folder as the first run.
    ASSERT_TRUE(keyboard_art::GenerateKeyboards((root / "table.txt").string(), kArt, (root / "one").string(), error));
    EXPECT_EQ(std::filesystem::last_write_time(root / "one" / "kb" / "tiny" / "background.png"),
              before - std::chrono::hours(1));
    EXPECT_EQ(std::filesystem::last_write_time(root / "one" / "kb" / "tiny" / "tiny.xml"),
              layoutBefore - std::chrono::hours(1));
}

// --- The manifest of named pictures ----------------------------------------------------

TEST(ArtManifest, BadRowsNameFileAndLine)
{
    struct Case {
        const char* row;
        const char* message;
    };
    // A row is "path | template | width height", followed by optional "name=value" pairs split by
    // ";". The twice-given case holds two lines in one string.
    const Case cases[] = {
        {"ui/a.png | icon_back", "expected \"path | template | width height"},
        {"ui/a.png | icon_back | 32", "the size is \"width height\""},
        {"ui/a.png | icon_back | 0 32", "the size is \"width height\""},
        {"ui/a.gif | icon_back | 32 32", "a picture ends in \".png\", an animation in \".xml\""},
        {"../a.png | icon_back | 32 32", "a path below the staged folder"},
        {"ui/a.png | icon_back | 32 32 | fill", "a value is \"name=value\": fill"},
        {"ui/a.xml | glow | 32 32 | glow=#FFFFFF", "an animation has \"frames=N\""},
        {"ui/a.png | icon_back | 32 32\nui/a.png | icon_back | 32 32", "ui/a.png is given twice"},
        {"ui/a.xml | glow | 32 32 | frames=1; pivot=16", "the pivot is \"pivot=x y\""},
        {"ui/a.xml | glow | 32 32 | frames=1; pivot=16 40", "the pivot is \"pivot=x y\""},
    };
    for (const Case& c : cases) {
        std::vector<keyboard_art::ManifestRow> rows;
        std::string error;
        EXPECT_FALSE(
            keyboard_art::ParseManifest(std::string("# pictures\n") + c.row + "\n", "manifest.txt", rows, error))
            << c.row;
        // rfind from position 0 can only match at the start, so this is a starts-with check.
        EXPECT_EQ(error.rfind("manifest.txt:", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\ngot: " << error;
    }
}

// An animation row: its frames side by side in an atlas, and the sequence
// the animated texture reads, every frame registered at its centre and
// played by the default "DoAnim"; the glow rises from nothing.
TEST(ArtManifest, AnAnimationIsAnAtlasAndItsSequence)
{
    file_test::TempFolder temp;
    const std::filesystem::path root = temp.Path();
    std::vector<keyboard_art::ManifestRow> rows;
    std::string error;
    // Four frames of 84 by 62, with one value, glow, passed to the glow template.
    ASSERT_TRUE(keyboard_art::ParseManifest("buttons/glow.xml | glow | 84 62 | frames=4; glow=#3FBF6F\n",
                                            "manifest.txt", rows, error))
        << error;
    keyboard_art::ArtSet art;
    ASSERT_TRUE(art.Open(kArt, error)) << error;
    // The XML is written at the given path and the atlas beside it as glow.png, the name the XML
    // carries.
    ASSERT_TRUE(keyboard_art::DrawManifestRow(rows[0], art, (root / "buttons" / "glow.xml").string(), error)) << error;

    const std::string xml = file_test::ReadBytes((root / "buttons" / "glow.xml").string());
    TAnimationData data;
    ASSERT_TRUE(ReadAnimationXml(xml.data(), xml.size(), data)) << xml;
    EXPECT_EQ(std::string(data.imageName.CStr()), "glow.png");
    ASSERT_EQ(data.frames.size(), 4u);
    for (size_t f = 0; f < data.frames.size(); ++f) {
        // Frames sit side by side in one row, so frame 3 starts at x 252. Each frame registers at
        // its centre, 42 by 31.
        EXPECT_EQ(data.frames[f].x, static_cast<int32_t>(f) * 84);
        EXPECT_EQ(data.frames[f].w, 84);
        EXPECT_EQ(data.frames[f].h, 62);
        EXPECT_EQ(data.frames[f].regx, 42);
        EXPECT_EQ(data.frames[f].regy, 31);
    }
    EXPECT_NE(std::string(data.script.CStr()).find("function DoAnim()"), std::string::npos);

    const std::string png = file_test::ReadBytes((root / "buttons" / "glow.png").string());
    ASSERT_FALSE(png.empty());
    // The first frame is dark (pulse 0), the middle one lit.
    keyboard_art::ManifestRow still = rows[0];
    still.frames = 0;
    still.path = "still.png";
    still.values["pulse"] = "0";
    ASSERT_TRUE(keyboard_art::DrawManifestRow(still, art, (root / "dark.png").string(), error)) << error;
    still.values["pulse"] = "1";
    ASSERT_TRUE(keyboard_art::DrawManifestRow(still, art, (root / "lit.png").string(), error)) << error;
    // The test takes the lit picture to encode to more bytes than the dark one; it compares PNG
    // sizes, not pixels.
    EXPECT_LT(file_test::ReadBytes((root / "dark.png").string()).size(),
              file_test::ReadBytes((root / "lit.png").string()).size());
}

// A template's marks may do sums on numeric values, so one template fits
// every size; a sum on a value that is no number, or by zero, has no value.
TEST(ArtManifest, MarksCalculateOnNumericValues)
{
    file_test::TempFolder temp;
    const std::filesystem::path art = temp.Path();
    std::filesystem::create_directories(art / "templates");
    // Style values join the values passed to Fill, so "outline*2" gives 4. ink is a colour, so
    // "ink-1" has no value.
    std::ofstream(art / "style.txt") << "outline: 2\nink: #1F2A36\n";
    struct Case {
        const char* mark;
        const char* filled;  // nullptr: no value
    };
    // Worked: 50/3 prints as 16.667. width*-0.1+12 is -10 plus 12, giving 2. "width- -4" subtracts
    // a negative, giving 104. A bare -4, or a mark ending at an operator, has no value.
    const Case cases[] = {
        {"width-4", "96"},    {"width+2.5", "102.5"}, {"height/3", "16.667"}, {"width*0.3", "30"},
        {"outline*2", "4"},   {"height / 2", "25"},   {"ink-1", nullptr},     {"width/0", nullptr},
        {"width-x", nullptr}, {"-4", nullptr},        {"nothing+1", nullptr}, {"width*-0.1+12", "2"},
        {"width- -4", "104"}, {"width*-", nullptr},
    };
    keyboard_art::ArtSet set;
    std::string error;
    for (const Case& c : cases) {
        // Each case truncates t.svg and opens the set again, so Fill reads the current mark.
        std::ofstream(art / "templates" / "t.svg", std::ios::trunc) << "<svg>{" << c.mark << "}</svg>";
        ASSERT_TRUE(set.Open(art.string(), error)) << error;
        std::string svg;
        // width and height are passed as strings; the sums read them as numbers.
        const bool filled = set.Fill("t", {{"width", "100"}, {"height", "50"}}, svg, error);
        if (c.filled == nullptr) {
            EXPECT_FALSE(filled) << c.mark << " gave " << svg;
            EXPECT_NE(error.find("no value for"), std::string::npos) << error;
        } else {
            EXPECT_TRUE(filled) << c.mark << ": " << error;
            EXPECT_EQ(svg, std::string("<svg>") + c.filled + "</svg>") << c.mark;
        }
    }
}

// A needle turns about its pivot: the sequence registers it there.
TEST(ArtManifest, APivotIsTheRegistrationPoint)
{
    file_test::TempFolder temp;
    std::vector<keyboard_art::ManifestRow> rows;
    std::string error;
    // pivot=10 90 on a 20 by 100 frame: the centre would be 10, 50, so regy 90 shows the pivot was
    // used.
    ASSERT_TRUE(keyboard_art::ParseManifest("a/needle.xml | glow | 20 100 | frames=1; pivot=10 90; glow=#3FBF6F\n",
                                            "manifest.txt", rows, error))
        << error;
    keyboard_art::ArtSet art;
    ASSERT_TRUE(art.Open(kArt, error)) << error;
    const std::filesystem::path xmlPath = std::filesystem::path(temp.Path()) / "a" / "needle.xml";
    ASSERT_TRUE(keyboard_art::DrawManifestRow(rows[0], art, xmlPath.string(), error)) << error;
    const std::string xml = file_test::ReadBytes(xmlPath.string());
    TAnimationData data;
    ASSERT_TRUE(ReadAnimationXml(xml.data(), xml.size(), data)) << xml;
    ASSERT_EQ(data.frames.size(), 1u);
    EXPECT_EQ(data.frames[0].regx, 10);
    EXPECT_EQ(data.frames[0].regy, 90);
}

}  // namespace
