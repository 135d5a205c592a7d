// The built key hints (9005), key orders (9006) and coaching texts (9008) of
// both languages, read through the program's own content-set reader: every
// entry the tutor reads is there and none is empty (an empty entry would read
// as the one after it), the coach's sentences take exactly the values they are
// given, and the hints and the feedback read as whole sentences (goldens).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/staged_content.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_state.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"
#include "tutor/teach.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

using staged_content::kStaged;
using tutor_test::Str;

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
    CUserStats stats;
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

TEST_P(CoachingSets, EveryEntryTheTutorReadsIsThereAndNotEmpty)
{
    struct Set {
        int number;
        int entries;  // the tutor reads entries 0 to entries - 1
    };
    for (const Set& set : {Set{9005, 18}, Set{9006, 2}, Set{9008, 38}}) {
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
    for (int i = 0; i < 38; ++i) {
        const std::string entry = Entry(9008, i);
        const std::string expected = i >= 1 && i <= 5 ? kPatterns[i] : "";
        if (expected.empty())
            EXPECT_EQ(entry.find('%'), std::string::npos) << "entry " << i << ": " << entry;
        else
            EXPECT_EQ(Conversions(entry), expected) << "entry " << i << ": " << entry;
    }
    // The units (34 to 37) begin with the space that entry 2 drops; the
    // names do not.
    for (int i : {34, 35, 36, 37}) {
        EXPECT_EQ(Entry(9008, i)[0], ' ') << i;
        EXPECT_NE(Entry(9008, i)[1], ' ') << i;
    }
    // Every piece fits 255 bytes with the longest values it can take.
    std::string name = Entry(9008, 32).size() > Entry(9008, 33).size() ? Entry(9008, 32) : Entry(9008, 33);
    std::string unit;
    for (int i : {34, 35, 36, 37})
        unit = Entry(9008, i).size() > unit.size() ? Entry(9008, i) : unit;
    char piece[1024];
    for (int i : {1, 3, 4})
        EXPECT_LE(std::snprintf(piece, sizeof piece, Entry(9008, i).c_str(), -2147483647), 255) << i;
    EXPECT_LE(std::snprintf(piece, sizeof piece, Entry(9008, 2).c_str(), name.c_str(), -2147483647, unit.c_str() + 1),
              255);
    EXPECT_LE(std::snprintf(piece, sizeof piece, Entry(9008, 5).c_str(), -2147483647, unit.c_str()), 255);
    for (int i = 14; i <= 31; ++i)
        EXPECT_LE(Entry(9008, i).size(), 255u) << i;
}

// The coach's feedback, built by the coach itself from the set: a remark
// drawn from the range of the lesson's verdict, then the four sentences
// through the checked formatter. Drawn often enough, every remark of each
// range comes up, and nothing else.
TEST_P(CoachingSets, EveryRemarkOfEachVerdictComesUpBeforeTheSentences)
{
    struct Case {
        int verdict;
        int first, last;  // the range of remarks
        int level, goalSpeed, goalAccuracy, pace;
        int accuracy, speed;
    };
    const Case cases[] = {
        {0, 14, 19, 0, 30, 90, 0, 70, 30},
        {1, 20, 25, 2, 200, 100, 0, 100, 180},
        {2, 26, 27, 0, 30, 90, 0, 95, 30},
        {3, 28, 31, 0, 30, 90, 1, 95, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("verdict " + std::to_string(c.verdict));
        document.LoadProfile({{"m_bSpanish", Spanish() ? 1 : 0},
                              {"m_level[0]", c.level},
                              {"m_goalSpeed[0]", c.goalSpeed},
                              {"m_goalAcc[0]", c.goalAccuracy}});
        document.LoadSettings({{"m_TeachingPace", c.pace}});
        // The sentences of these numbers, formatted once by hand.
        const std::string unit = Entry(9008, 34);
        char sentences[1024];
        std::snprintf(sentences, sizeof sentences,
                      (Entry(9008, 1) + Entry(9008, 2) + Entry(9008, 4) + Entry(9008, 5)).c_str(), c.accuracy,
                      Entry(9008, 33).c_str(), c.speed, unit.c_str() + 1, 3, c.speed - 2, unit.c_str());
        std::set<std::string> remarks;
        for (int draw = 0; draw < 60; ++draw) {
            TSharedString feedback;
            EXPECT_EQ(CTeach::Create(&stats, &document)->Evaluate(feedback, c.accuracy, c.speed, c.speed - 2, 3),
                      c.verdict);
            const std::string text = Str(feedback);
            ASSERT_GT(text.size(), std::strlen(sentences));
            ASSERT_EQ(text.substr(text.size() - std::strlen(sentences)), sentences);
            remarks.insert(text.substr(0, text.size() - std::strlen(sentences)));
        }
        std::set<std::string> range;
        for (int i = c.first; i <= c.last; ++i)
            range.insert(Entry(9008, i));
        EXPECT_EQ(remarks, range);
    }
}

// A whole feedback reads as sentences: a proficiency builder's fixed remark
// and the four sentences, on the keyboard and on the ten-key pad.
TEST_P(CoachingSets, AFeedbackReadsAsSentences)
{
    document.proficiencyBuilder = true;
    document.LoadProfile({{"m_bSpanish", Spanish() ? 1 : 0}, {"m_goalAcc[0]", 90}, {"m_goalAcc[1]", 90}});
    TSharedString feedback;
    EXPECT_EQ(CTeach::Create(&stats, &document)->Evaluate(feedback, 96, 35, 33, 2), 2);
    if (Spanish())
        EXPECT_EQ(Str(feedback),
                  "Buen trabajo. Escribi\xF3 con una precisi\xF3n del 96%. Su velocidad de escritura fue de 35 "
                  "palabras por minuto. Cometi\xF3 2 errores. Su velocidad ajustada fue de 33 palabras por minuto.");
    else
        EXPECT_EQ(Str(feedback),
                  "Good job. You typed with 96% accuracy. Your typing speed was 35 words per minute. You made 2 "
                  "errors. Your adjusted speed was 33 words per minute.");
    document.SetSettings(1, 1);
    EXPECT_EQ(CTeach::Create(&stats, &document)->Evaluate(feedback, 100, 180, 180, 1), 2);
    if (Spanish())
        EXPECT_EQ(
            Str(feedback),
            "Buen trabajo. Escribi\xF3 con una precisi\xF3n del 100%. Su velocidad con el teclado num\xE9rico fue de "
            "180 teclas por minuto. Cometi\xF3 1 error. Su velocidad ajustada fue de 180 teclas por minuto.");
    else
        EXPECT_EQ(Str(feedback),
                  "Good job. You typed with 100% accuracy. Your keying speed was 180 keystrokes per minute. You made "
                  "1 error. Your adjusted speed was 180 keystrokes per minute.");
}

// A speed of 1 is followed by its unit in the singular, and any other in the
// plural, on the keyboard and on the ten-key pad.
TEST_P(CoachingSets, ASpeedOfOneReadsInTheSingular)
{
    struct Case {
        int mode;
        int speed;
        int adjusted;
        const char* english;
        const char* spanish;
    } const cases[] = {
        {0, 1, 1,
         "Your typing speed was 1 word per minute. You made 0 errors. Your adjusted speed was 1 word per minute.",
         "Su velocidad de escritura fue de 1 palabra por minuto. Cometi\xF3 0 errores. Su velocidad ajustada fue "
         "de 1 palabra por minuto."},
        {0, 2, 1,
         "Your typing speed was 2 words per minute. You made 0 errors. Your adjusted speed was 1 word per minute.",
         "Su velocidad de escritura fue de 2 palabras por minuto. Cometi\xF3 0 errores. Su velocidad ajustada fue "
         "de 1 palabra por minuto."},
        {1, 1, 0,
         "Your keying speed was 1 keystroke per minute. You made 0 errors. Your adjusted speed was 0 keystrokes "
         "per minute.",
         "Su velocidad con el teclado num\xE9rico fue de 1 tecla por minuto. Cometi\xF3 0 errores. Su velocidad "
         "ajustada fue de 0 teclas por minuto."},
    };
    document.proficiencyBuilder = true;
    document.LoadProfile({{"m_bSpanish", Spanish() ? 1 : 0}, {"m_goalAcc[0]", 90}, {"m_goalAcc[1]", 90}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        document.SetSettings(c.mode, 1);
        TSharedString feedback;
        CTeach::Create(&stats, &document)->Evaluate(feedback, 96, c.speed, c.adjusted, 0);
        const std::string text = Str(feedback);
        const std::string expected = Spanish() ? c.spanish : c.english;
        ASSERT_GE(text.size(), expected.size());
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CoachingSets, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Spanish" : "English"; });

// The key hints as the document tells them to a user of the language, from
// the staged set.
class KeyHints : public testing::TestWithParam<bool> {
protected:
    KeyHints()
    {
        CAppState::AllowRecreateForTests();
        doc = CAppState::GetInstance()->GetDocument();
        env.AddUsers({"Hinted"});
        doc->UserLogin();
        doc->GetProfile().SetSpanish(GetParam());
    }
    ~KeyHints() override
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    tutor_test::TutorEnvironment env;
    staged_content::StagedFiles files;
    CTolvaDoc* doc = nullptr;
};

TEST_P(KeyHints, ReadAsSentences)
{
    struct Case {
        const char* what;
        int mode;
        int style;  // keyboard style
        unsigned char key;
        const char* english[2];
        const char* spanish[2];
    };
    const Case cases[] = {
        {"j",
         0,
         1,
         'j',
         {" j ", "the index finger of your right hand."},
         {" j ", "el dedo \xEDndice de la mano derecha para esta tecla."}},
        {"F",
         0,
         1,
         'F',
         {" F ", "the index finger of your left hand, and hold down Shift with your right hand."},
         {" F ",
          "el dedo \xEDndice de la mano izquierda para esta tecla, y con la mano derecha mantenga pulsada la tecla "
          "May\xFAs (Shift)."}},
        {"^ in style 1",
         0,
         1,
         '^',
         {" ^ ", "the index finger of your right hand, and hold down Shift with your left hand."},
         {" ^ ", "el dedo \xEDndice de la mano derecha para esta tecla, y con la mano izquierda mantenga pulsada la "
                 "tecla May\xFAs (Shift)."}},
        {"^ in style 2",
         0,
         2,
         '^',
         {" ^ ", "the index finger of your left hand, and hold down Shift with your right hand."},
         {" ^ ", "el dedo \xEDndice de la mano izquierda para esta tecla, y con la mano derecha mantenga pulsada la "
                 "tecla May\xFAs (Shift)."}},
        {"space",
         0,
         1,
         ' ',
         {" Space ", "the thumb of your right hand."},
         {" espacio ", "el pulgar de la mano derecha para esta tecla."}},
        // On the ten-key pad the space of a lesson text stands for Enter.
        {"Enter on the ten-key pad",
         1,
         1,
         ' ',
         {" Enter ", "the little finger of your right hand."},
         {" Intro (Enter) ", "el dedo me\xF1ique de la mano derecha para esta tecla."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->SetMode(c.mode);
        doc->GetProfile().SetKeyboardStyle(c.style);
        doc->SelectKeyTables();
        doc->ShowKeyHint(c.key, doc->GetHandTable());
        const char* const* expected = GetParam() ? c.spanish : c.english;
        EXPECT_FALSE(doc->IsKeyNotTaught());
        EXPECT_EQ(Str(doc->GetKeyName()), expected[0]);
        EXPECT_EQ(Str(doc->GetKeyHowTo()), expected[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyHints, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Spanish" : "English"; });

}  // namespace
