// The built string tables of both languages against the labels the tutor
// core and the screens look up: every label is there (no "#####"), in the encoding its
// reader expects, a label used as a printf format yields exactly its
// conversions, and the tables hold no text left unwritten or untranslated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/string_table.h"
#include "games/checkout/string_labels.h"
#include "games/framework/string_labels.h"
#include "games/pirate/string_labels.h"
#include "games/ridewave/string_labels.h"
#include "games/space/string_labels.h"
#include "games/undersea/string_labels.h"
#include "screens/lesson/string_labels.h"
#include "tests/framework/file_test_support.h"
#include "tutor/string_labels.h"
#include "tutor/string_source.h"

namespace {

const std::string kStaged = TOLVA_ASSET_DIR;
const std::string kSource = std::string(TOLVA_TEST_DATA) + "/../../assets/source/strings/strings.txt";

// Labels whose texts are the same in both languages on purpose (numbers
// are too).
const std::set<std::string> kSameInBothLanguages = {
    "windowtitle",
    "keys_tab",
    "yesno_no",
    "##",
    "localizer_number_tens_format",
    // Music styles that Spanish names as English does.
    "settings_style_blues",
    "settings_style_country",
    "settings_style_jazz",
    "settings_style_reggae",
    "settings_style_rock",
    "settings_style_hiphop",
    "settings_style_dance",
};

// Every label the tutor core and the screens look up.
std::vector<TutorStringLabel> LabelsLookedUp()
{
    std::vector<TutorStringLabel> labels(std::begin(kTutorStringLabels), std::end(kTutorStringLabels));
    labels.insert(labels.end(), std::begin(kLessonStringLabels), std::end(kLessonStringLabels));
    labels.insert(labels.end(), std::begin(kGameStringLabels), std::end(kGameStringLabels));
    labels.insert(labels.end(), std::begin(kPirateStringLabels), std::end(kPirateStringLabels));
    labels.insert(labels.end(), std::begin(kRideWaveStringLabels), std::end(kRideWaveStringLabels));
    labels.insert(labels.end(), std::begin(kCheckoutStringLabels), std::end(kCheckoutStringLabels));
    labels.insert(labels.end(), std::begin(kSpaceStringLabels), std::end(kSpaceStringLabels));
    labels.insert(labels.end(), std::begin(kUnderseaStringLabels), std::end(kUnderseaStringLabels));
    return labels;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string Text(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

class StringTables : public testing::Test {
protected:
    void SetUp() override
    {
        for (int language = 0; language < kStringLanguageCount; ++language) {
            const std::string bytes = file_test::ReadBytes(kStaged + "/strings/" + kStringLanguages[language] +
                                                           "/strings.xml");
            ASSERT_FALSE(bytes.empty()) << kStringLanguages[language];
            tables[language].LoadBytes(bytes.data(), bytes.size());
        }
        std::vector<SourceMessage> errors;
        ASSERT_TRUE(ParseStringSource(file_test::ReadBytes(kSource), kSource, rows, errors));
    }

    const StringRow* Row(const std::string& label) const
    {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const StringRow& row) { return row.label == label; });
        return found != rows.end() ? &*found : nullptr;
    }

    TStringTable tables[kStringLanguageCount];
    std::vector<StringRow> rows;
};

// The printf conversions of a text in order ("%%" skipped), each of which
// may take the flags "0" and "-" and a width of one or two digits; "?" for
// any other use of "%".
std::string Conversions(const std::string& text)
{
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t at = i + 1;
        while (at < text.size() && (text[at] == '0' || text[at] == '-'))
            ++at;
        const size_t width = at;
        while (at < text.size() && at - width < 2 && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        const char letter = at < text.size() ? text[at] : '\0';
        found += letter == 'd' || letter == 's' ? letter : '?';
        i = at;
    }
    return found;
}

TEST_F(StringTables, EveryLabelOfTheTutorIsThereInTheEncodingItsReaderExpects)
{
    for (const TutorStringLabel& label : LabelsLookedUp()) {
        const StringRow* row = Row(label.label);
        ASSERT_NE(row, nullptr) << label.label;
        EXPECT_EQ(row->encoding, label.encoding) << label.label;
        for (int language = 0; language < kStringLanguageCount; ++language) {
            SCOPED_TRACE(std::string(label.label) + " in " + kStringLanguages[language]);
            const std::string text = Text(tables[language].GetString(label.label));
            EXPECT_NE(text, TStringTable::kMissing);
            EXPECT_EQ(text.find("#####"), std::string::npos);
            if (label.encoding == StringEncoding::Markup) {
                EXPECT_TRUE(file_test::IsUtf8(text)) << "the text engine reads UTF-8";
            }
            if (label.format != nullptr) {
                EXPECT_EQ(Conversions(text), label.format) << text;
            } else if (label.encoding == StringEncoding::SingleByte) {
                EXPECT_EQ(text.find('%'), std::string::npos) << text;
            }
        }
    }
    // A text label without a label of its own shows nothing.
    EXPECT_EQ(Text(tables[0].GetString("##")), "##");
    EXPECT_EQ(Text(tables[1].GetString("##")), "##");
}

TEST_F(StringTables, TheGuideLabelsNameTheGuidePageOfTheirLanguage)
{
    for (int language = 0; language < kStringLanguageCount; ++language) {
        const std::string page = std::string("guide/") + kStringLanguages[language] + "/index.html";
        EXPECT_EQ(Text(tables[language].GetString("user_userguide")), page);
        EXPECT_EQ(Text(tables[language].GetString("user_homepage")), page);
        // The pages are written apart from the labels; once staged, the
        // labels must find them.
        if (file_test::Exists(kStaged + "/guide")) {
            EXPECT_TRUE(file_test::Exists(kStaged + "/" + page)) << page;
        }
    }
}

TEST_F(StringTables, EveryTextIsWrittenAndTranslated)
{
    for (const StringRow& row : rows) {
        SCOPED_TRACE(row.label);
        for (const std::string& text : row.text) {
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find("TODO"), std::string::npos);
        }
        const bool paths = row.text[0].find(".html") != std::string::npos;
        if (kSameInBothLanguages.count(row.label) == 0 && !paths && !IsNumber(row.text[0])) {
            EXPECT_NE(row.text[0], row.text[1]) << "the Spanish text is the English one";
        }
    }
}

}  // namespace
