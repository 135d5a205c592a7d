// Helpers of the key proficiency keyboard's tests: analysis records written
// by hand, counter by counter, at the record's own offsets (listed here, not
// taken from the code under test), a user whose statistics hold one; and the
// keyboard rig with a layout that has a key for every character of both
// sets, drawn with small pictures.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "tests/framework/file_test_support.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/user_stats.h"

namespace proficiency_test {

// Where the blocks of the analysis record start.
constexpr int kSmallLetterAccuracy = 84;  // ten-key pad: the digits, then "."
constexpr int kCapitalAccuracy = 110;
constexpr int kDigitAccuracy = 162;
constexpr int kMarkAccuracy = 172;
constexpr int kHandAccuracy = 194;    // [shift x 2 + hand]
constexpr int kFingerAccuracy = 198;  // [shift x 9 + finger]
constexpr int kRowAccuracy = 216;     // [shift x 5 + row slot]
// Error counts, [class x 26 + class index].
enum class Errors : int {
    kWrongCase = 226,
    kSkipped = 538,
    kDoubled = 642,
    kTransposed = 746,
    kVertical = 954,
    kHorizontal = 1058,
    kPaired = 1162,
};

inline bool IsSmall(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}
inline bool IsCapital(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}
inline bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// A character's index within its class: letters by the alphabet, digits by
// value, the 22 marks by their code order; on the ten-key pad "." is 10.
// Other characters have 0.
inline int ClassIndex(unsigned char c, bool tenKey)
{
    if (tenKey)
        return IsDigit(c) ? c - '0' : c == '.' ? 10 : 0;
    if (IsSmall(c))
        return c - 'a';
    if (IsCapital(c))
        return c - 'A';
    if (IsDigit(c))
        return c - '0';
    static const char kMarks[] = "!\"#$%&'()*+,-./:;<=>?@";
    const char* at = c != 0 ? std::strchr(kMarks, c) : nullptr;
    return at != nullptr ? static_cast<int>(at - kMarks) : 0;
}

// The class of the error counts: small letters 0, capitals 1, digits 2 (on
// the ten-key pad 0), marks 3.
inline int ErrorClass(unsigned char c, bool tenKey)
{
    if (IsSmall(c))
        return 0;
    if (IsCapital(c))
        return 1;
    if (IsDigit(c))
        return tenKey ? 0 : 2;
    return c > ' ' && c < 127 ? 3 : 0;
}

// An analysis record of 1266 counters, all 0 but those set.
struct Record {
    explicit Record(bool tenKey = false) : tenKey(tenKey) { }

    // The accuracy counter of a character.
    Record& Accuracy(char c, int32_t percent)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        const int i = ClassIndex(byte, tenKey);
        int first = kMarkAccuracy;
        if (tenKey || IsSmall(byte))
            first = kSmallLetterAccuracy;
        else if (IsCapital(byte))
            first = kCapitalAccuracy;
        else if (IsDigit(byte))
            first = kDigitAccuracy;
        return Set(first + i, percent);
    }
    Record& Error(Errors kind, char c, int32_t count)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        return Set(static_cast<int>(kind) + 26 * ErrorClass(byte, tenKey) + ClassIndex(byte, tenKey), count);
    }
    Record& Hand(int shift, int hand, int32_t percent) { return Set(kHandAccuracy + 2 * shift + hand, percent); }
    Record& Finger(int shift, int finger, int32_t percent)
    {
        return Set(kFingerAccuracy + 9 * shift + finger, percent);
    }
    Record& Row(int shift, int slot, int32_t percent) { return Set(kRowAccuracy + 5 * shift + slot, percent); }
    Record& Set(int index, int32_t value)
    {
        counters.at(static_cast<size_t>(index)) = value;
        return *this;
    }

    bool tenKey;
    CUserStats::AnalysisRecord counters{};
};

// A fake document of the typing mode answering with statistics whose
// analysis is the record: no lessons done, one exercise, so the recent
// record is the analysis whole.
class StatsUser {
public:
    StatsUser(int mode, const Record& record)
    {
        document.settings.SetMode(mode);
        document.profile.SetMode(mode);
        document.stats = &stats;
        stats.SetRecentAnalysis(mode, record.counters.data());
        stats.CountExercise();
    }

    tutor_test::FakeDocument document;
    CUserStats stats;
};

// The layout with a key for every character of both sets (and the shift
// keys, Enter, Tab, Caps, Backspace and the space bar), 280 x 100.
inline const std::string kFullLayout = keyboard_test::kFixtureFolder + "/proficiency/full.xml";

// The small pictures of the full layout, as PNG files in memory.
inline void AddFullLayoutPictures(image_test::MemoryFiles& files)
{
    auto add = [&](const std::string& name, uint32_t width, uint32_t height, uint32_t face, uint32_t border) {
        files.Add(keyboard_test::kPictureFolder + name + ".png",
                  image_test::WriteRgbaPng(width, height, keyboard_test::KeyPixels(width, height, face, border)));
    };
    add("bg_full", 280, 100, 0xFFE9E4D8u, 0xFFB8B2A0u);
    add("tkey", 16, 16, 0xFF5A6E82u, 0xFF9FB6CCu);
    add("tkeydown", 16, 16, 0xFF34465Au, 0xFF9FB6CCu);
    add("twide", 26, 16, 0xFF5A6E82u, 0xFF9FB6CCu);
    add("twidedown", 26, 16, 0xFF34465Au, 0xFF9FB6CCu);
    add("tspace", 72, 12, 0xFF5A6E82u, 0xFF9FB6CCu);
    add("tspacedown", 72, 12, 0xFF34465Au, 0xFF9FB6CCu);
}

// The keyboard rig with the full layout standing in for the standard and the
// report layouts, and its small pictures.
class ProficiencyRig : public keyboard_test::KeyboardRig {
public:
    explicit ProficiencyRig(int width = 300, int height = 120) : KeyboardRig(width, height)
    {
        const std::string layout = file_test::ReadBytes(kFullLayout);
        AddFile("keyboards/standard/standard.xml", layout);
        AddFile("keyboards/reports/reportkey.xml", layout);
        AddFullLayoutPictures(files);
    }

    // A proficiency keyboard finished from a style of the layout's mode
    // ("" the standard layout, "reportkey", "numeric"), without hands; kept
    // until the rig goes.
    KKeyboardProp& MakeProp(const char* mode, bool reportMode = false, bool showCaps = false)
    {
        props.push_back(std::make_unique<KKeyboardProp>());
        props.back()->PostInit(keyboard_test::Style(
            {{"mode", mode}}, {{"ReportMode", reportMode}, {"showHands", false}, {"ShowCaps", showCaps}}));
        return *props.back();
    }

    std::vector<std::unique_ptr<KKeyboardProp>> props;
};

}  // namespace proficiency_test
