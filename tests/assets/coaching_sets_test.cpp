// The built key hints (9005), key orders (9006) and coaching texts (9008) of
// both languages, read through the program's own content-set reader: every
// entry the tutor reads is there and none is empty (an empty entry would read
// as the one after it), the coach's sentences take exactly the values they are
// given, and the hints and the feedback read as whole sentences (goldens).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/content_set.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"

namespace {

using tutor_test::Str;

const std::string kStaged = TOLVA_ASSET_DIR;

// The program's content sets of one language, read from the staged folder.
class CoachingSets : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        for (int set : {9005, 9006, 9008}) {
            for (bool spanish : {false, true}) {
                const TSharedString name = CContentSet::FileName(set, spanish);
                files.Put(name, file_test::ReadBytes(kStaged + "/" + name.CStr()));
            }
        }
        document.SetProfile(2, Spanish());
    }
    bool Spanish() const { return GetParam(); }
    std::string Entry(int set, int i) { return Str(document.contentSet.GetEntry(set, i)); }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
};

// The conversions of a printf pattern in order ("sds"), "%%" skipped; "?" for
// any other conversion (a flag, a width, another letter, a lone "%").
std::string Conversions(const std::string& pattern)
{
    std::string found;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (next != '%')
            found += next == 'd' || next == 's' ? next : '?';
        ++i;
    }
    return found;
}

// The key hint the document tells for a character: its name and how to type
// it, joined from the pieces of set 9005 as the lesson screen's key guide
// reads them (the finger, entry 4, the hand, entry 5, for a shifted key
// entries 6, the other hand and 7, last entry 8; keyboard style 2 tells "6"
// and "^" as keys of the left hand).
struct KeyHint {
    std::string name;
    std::string howTo;
};

KeyHint Hint(CContentSet& sets, const CKeyTable& table, unsigned char c, bool style2)
{
    const CKeyEntry& entry = LookupKey(table, c);
    KeyHint hint;
    hint.name = c == 13    ? Str(sets.GetEntry(9005, 17))
                : c == ' ' ? Str(sets.GetEntry(9005, 16))
                           : " " + std::string(1, c) + " ";
    int finger = entry.Finger();
    if (finger > 4)
        finger = 9 - finger;
    int hand = entry.Hand();
    int other = 1 - hand;
    if (style2 && (c == '6' || c == '^')) {
        hand = 0;
        other = 1;
    }
    const auto piece = [&](int i) { return Str(sets.GetEntry(9005, i)); };
    hint.howTo = piece(9 + finger) + piece(4) + piece(14 + hand) + piece(5);
    if (entry.IsShifted())
        hint.howTo += piece(6) + piece(14 + other) + piece(7);
    hint.howTo += piece(8);
    return hint;
}

TEST_P(CoachingSets, EveryEntryTheTutorReadsIsThereAndNotEmpty)
{
    struct Set {
        int number;
        int entries;  // the tutor reads entries 0 to entries - 1
    };
    for (const Set& set : {Set{9005, 18}, Set{9006, 2}, Set{9008, 36}}) {
        const std::string bytes = file_test::ReadBytes(kStaged + "/" +
                                                       CContentSet::FileName(set.number, Spanish()).CStr());
        EXPECT_EQ(document.contentSet.CountEntries(set.number), set.entries) << set.number;
        EXPECT_EQ(bytes.find("\a\a"), std::string::npos) << set.number << ": an empty entry reads as the next one";
        EXPECT_NE(bytes.front(), '\a') << set.number;
        for (int i = 0; i < set.entries; ++i) {
            const std::string entry = Entry(set.number, i);
            EXPECT_FALSE(entry.empty()) << set.number << " entry " << i;
            EXPECT_EQ(entry.find('\a'), std::string::npos) << set.number << " entry " << i;
            EXPECT_EQ(entry.find("TODO"), std::string::npos) << set.number << " entry " << i;
        }
    }
}

TEST_P(CoachingSets, TheKeyOrdersAreTheSameInBothLanguages)
{
    EXPECT_EQ(Entry(9006, 0),
              "fdsajkl;eigh'urtyqwopvbnmzxc,.HIJKLMNOPUYABCDEFGQRSTVWXZ?:\"!1234567890@#$%^&*()_-+=[]{}<>/");
    EXPECT_EQ(Entry(9006, 1), "4567891230.");
    // Level 1 starts with the 30 keys of positions 1 to 10 known.
    document.knownKeys.Setup(0, 1);
    EXPECT_EQ(Str(document.knownKeys.GetKnown()), "fdsajkl;eigh'urtyqwopvbnmzxc,.");
}

TEST_P(CoachingSets, TheCoachsSentencesTakeExactlyTheirValues)
{
    // Entry 1 the accuracy; 2 the speed's name, the speed, the unit without
    // its first character; 3 and 4 the errors; 5 the adjusted speed and the
    // whole unit. Remarks, tips and words are never formats.
    const char* const kPatterns[] = {"", "d", "sds", "d", "d", "ds"};
    for (int i = 0; i < 36; ++i) {
        const std::string entry = Entry(9008, i);
        const std::string expected = i >= 1 && i <= 5 ? kPatterns[i] : "";
        if (expected.empty())
            EXPECT_EQ(entry.find('%'), std::string::npos) << "entry " << i << ": " << entry;
        else
            EXPECT_EQ(Conversions(entry), expected) << "entry " << i << ": " << entry;
    }
    // The units begin with the space that entry 2 drops; the names do not.
    for (int i : {34, 35}) {
        EXPECT_EQ(Entry(9008, i)[0], ' ') << i;
        EXPECT_NE(Entry(9008, i)[1], ' ') << i;
    }
    // Every piece fits 255 bytes with the longest values it can take.
    std::string name = Entry(9008, 32).size() > Entry(9008, 33).size() ? Entry(9008, 32) : Entry(9008, 33);
    std::string unit = Entry(9008, 34).size() > Entry(9008, 35).size() ? Entry(9008, 34) : Entry(9008, 35);
    char piece[1024];
    for (int i : {1, 3, 4})
        EXPECT_LE(std::snprintf(piece, sizeof piece, Entry(9008, i).c_str(), -2147483647), 255) << i;
    EXPECT_LE(std::snprintf(piece, sizeof piece, Entry(9008, 2).c_str(), name.c_str(), -2147483647, unit.c_str() + 1),
              255);
    EXPECT_LE(std::snprintf(piece, sizeof piece, Entry(9008, 5).c_str(), -2147483647, unit.c_str()), 255);
    for (int i = 14; i <= 31; ++i)
        EXPECT_LE(Entry(9008, i).size(), 255u) << i;
}

TEST_P(CoachingSets, AFeedbackReadsAsSentences)
{
    // A remark of verdict 2, then the sentences with 96 %, 35 and 33 words
    // per minute and 2 errors, joined as the coach joins them.
    const std::string unit = Entry(9008, 34);
    char accuracy[256], speed[256], errors[256], adjusted[256];
    std::snprintf(accuracy, sizeof accuracy, Entry(9008, 1).c_str(), 96);
    std::snprintf(speed, sizeof speed, Entry(9008, 2).c_str(), Entry(9008, 33).c_str(), 35, unit.c_str() + 1);
    std::snprintf(errors, sizeof errors, Entry(9008, 4).c_str(), 2);
    std::snprintf(adjusted, sizeof adjusted, Entry(9008, 5).c_str(), 33, unit.c_str());
    const std::string feedback = Entry(9008, 26) + accuracy + speed + errors + adjusted;
    if (Spanish())
        EXPECT_EQ(feedback,
                  "\xA1"
                  "Buen trabajo! Escribi\xF3 con una precisi\xF3n del 96%. Su velocidad de escritura fue de 35 "
                  "palabras por minuto. Cometi\xF3 2 errores. Su velocidad ajustada fue de 33 palabras por minuto.");
    else
        EXPECT_EQ(feedback,
                  "Good job! You typed with 96% accuracy. Your typing speed was 35 words per minute. You made 2 "
                  "errors. Your adjusted speed was 33 words per minute.");
    // On the ten-key pad, with one error, after the fixed remark of a
    // proficiency builder.
    std::snprintf(speed, sizeof speed, Entry(9008, 2).c_str(), Entry(9008, 32).c_str(), 180,
                  Entry(9008, 35).c_str() + 1);
    std::snprintf(errors, sizeof errors, Entry(9008, 3).c_str(), 1);
    const std::string tenKey = std::string("Good job.") + speed + errors;
    if (Spanish())
        EXPECT_EQ(
            tenKey,
            "Good job. Su velocidad con el teclado num\xE9rico fue de 180 pulsaciones por minuto. Cometi\xF3 1 error.");
    else
        EXPECT_EQ(tenKey, "Good job. Your keying speed was 180 keystrokes per minute. You made 1 error.");
}

TEST_P(CoachingSets, KeyHintsReadAsSentences)
{
    struct Case {
        const char* what;
        const CKeyTable& table;
        unsigned char key;
        bool style2;
        const char* english[2];
        const char* spanish[2];
    };
    const Case cases[] = {
        {"j",
         GetStyle1KeyTable(),
         'j',
         false,
         {" j ", "the index finger of your right hand."},
         {" j ", "el dedo \xEDndice de la mano derecha para esta tecla."}},
        {"F",
         GetStyle1KeyTable(),
         'F',
         false,
         {" F ", "the index finger of your left hand, and hold down Shift with your right hand."},
         {" F ",
          "el dedo \xEDndice de la mano izquierda para esta tecla, y con la mano derecha mantenga pulsada la tecla "
          "May\xFAs."}},
        {"^ in style 1",
         GetStyle1KeyTable(),
         '^',
         false,
         {" ^ ", "the index finger of your right hand, and hold down Shift with your left hand."},
         {" ^ ", "el dedo \xEDndice de la mano derecha para esta tecla, y con la mano izquierda mantenga pulsada la "
                 "tecla May\xFAs."}},
        {"^ in style 2",
         GetOtherStylesKeyTable(),
         '^',
         true,
         {" ^ ", "the index finger of your left hand, and hold down Shift with your right hand."},
         {" ^ ", "el dedo \xEDndice de la mano izquierda para esta tecla, y con la mano derecha mantenga pulsada la "
                 "tecla May\xFAs."}},
        {"space",
         GetStyle1KeyTable(),
         ' ',
         false,
         {" Space ", "the thumb of your right hand."},
         {" espacio ", "el pulgar de la mano derecha para esta tecla."}},
        {"Enter on the ten-key pad",
         GetTenKeyTable(),
         13,
         false,
         {" Enter ", "the little finger of your right hand."},
         {" Intro ", "el dedo me\xF1ique de la mano derecha para esta tecla."}},
    };
    for (const Case& c : cases) {
        const KeyHint hint = Hint(document.contentSet, c.table, c.key, c.style2);
        const char* const* expected = Spanish() ? c.spanish : c.english;
        EXPECT_EQ(hint.name, expected[0]) << c.what;
        EXPECT_EQ(hint.howTo, expected[1]) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CoachingSets, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Spanish" : "English"; });

}  // namespace
