// Lesson preparation on fixture content sets that name themselves ("w9019",
// "P9026" ...), so each content kind and source shows which rule made its
// text: the forms of a given text (control codes, number-pad form,
// dictation marks) as one table, the values taken from the user and the
// request, the games-hall lessons built through a real progress record, and
// the ten-key digits of source 8 made without switching the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/prefs_key.h"
#include "tutor/text_generators.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;

// Key orders written into set 9006, standard first and ten-key second. Know(8) makes the first
// eight standard keys known, "fjdksla;", which is the substring the games-hall checks allow.
const std::string kStandardOrder = "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/";
// Knowing five ten-key keys gives "45678", the first five of this order, which the source-8 test
// expects as the only digits typed. Knowing eleven gives the whole order.
const std::string kTenKeyOrder = "456789123.0";
// Lead byte of every control code in the fixtures. In the table, 'A' after it is a sentence end,
// '@' a line break and '{' opens a dictation mark. Other bytes after it are left as they stand.
const std::string kLead = "\x1F";

// Returns the indices of the nonzero entries in ascending order, so a comparison with a sorted
// vector checks both which flags are set and that no other is. For example, flags 2 and 19 set
// give {2, 19}.
std::vector<int> FlagsOn(const std::array<int32_t, 25>& flags)
{
    std::vector<int> on;
    for (int i = 0; i < 25; ++i) {
        if (flags[static_cast<size_t>(i)] != 0)
            on.push_back(i);
    }
    return on;
}

// Passes the size explicitly, so the shared string takes the bytes as given, including the \a
// separators and lead bytes.
TSharedString S(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

// Empty text fails, so a check on an empty output can never pass by matching nothing.
bool OnlyOf(const std::string& text, const std::string& allowed)
{
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// Passages of a set, each opening with the set's name.
std::string PassageSet(const std::string& name)
{
    // Each passage sits between \a bytes. Finding the set's name in a prepared text therefore
    // shows that a passage of this set was used.
    return "\a" + name + " the first passage of this set.\a" + name + " and the second passage of it.\a";
}

class Preparation : public testing::Test {
protected:
    // The common-words pool is cleared before any set is written, so no pool left by an earlier
    // test feeds this one. Every fixture set is written before the profile and known keys are set
    // up.
    Preparation()
    {
        ClearCommonWordsPool();
        Put(9006, kStandardOrder + "\a" + kTenKeyOrder + "\a");
        // Two words per set, named after it; set 9019 holds "w9019a w9019b".
        for (int set : {9019, 9022, 9025, 9063})
            Put(set, "w" + std::to_string(set) + "a w" + std::to_string(set) + "b\a");
        for (int set : {9020, 9021, 9024, 9026, 9028})
            Put(set, PassageSet("P" + std::to_string(set)));
        Put(9080, PassageSet("G9080"));
        Put(9138, PassageSet("S9138"));
        Put(9030, "C9030 a line of the book.\nAnother line of it.");
        // Twelve transcription pages. In the source table, source 9 picks 9050 and source 20 picks
        // 9061.
        for (int set = 9050; set <= 9061; ++set)
            Put(set, "T" + std::to_string(set) + " a page to copy");
        // Ten dictation sets, from 9064 to 9073, reached by sources 21 to 30.
        for (int set = 9064; set <= 9073; ++set)
            Put(set, "D" + std::to_string(set) + "\aspoken words\a");
        Put(9114, "B9114 alpha\aB9114 gamma\a");
        Put(9129, "E9129 one.\aE9129 two.\a" + kLead + " ");
        std::string words;
        // Ten common words, c9079a to c9079j, each followed by a space. The games-hall fixture
        // overwrites this set.
        for (char c = 'a'; c < 'k'; ++c)
            words += std::string("c9079") + c + " ";
        Put(9079, words);

        document.SetProfile(2, false);
        document.syllabusPos = 14;
        // Standard mode, with its first eight keys known.
        Know(8);
    }
    ~Preparation() override { ClearCommonWordsPool(); }

    // Clearing the content-set cache after each write makes later reads see the new bytes. This
    // matters when GamesHall rewrites 9078 and 9079 after the base constructor has run.
    void Put(int set, const std::string& bytes)
    {
        files.Put(CContentSet::FileName(set, false), bytes);
        document.contentSet.ClearCache();
    }
    // The mode in use, with the first `count` keys of its order known.
    void Know(int count, int mode = 0)
    {
        document.SetSettings(mode, 1);
        document.profile.SetKeysKnown(mode, count);
        document.knownKeys.Setup(mode, 3);
    }
    // The syllabus lesson the reader holds.
    void Syllabus(const char* content, bool fromCode)
    {
        // Stored as lesson 9999 and loaded into the reader. ASSERT_TRUE in this void helper
        // returns only from the helper, so a failed load still lets the calling test go on.
        LessonDefinition d;
        d.title = "Fixture lesson";
        d.content = content;
        d.contentFromCode = fromCode;
        files.Put(LessonDefinitionFileName(9999), EncodeLessonDefinition(d));
        ASSERT_TRUE(document.lessonInfo.Load(9999));
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
};

// --- The forms of a text ---

TEST_F(Preparation, ControlCodesTenKeyFormAndDictationMarks)
{
    // One row per rule. `marks` is compared after trailing spaces are cut, and `sounds` lists the
    // dictation file names in the order they were taken.
    struct Case {
        const char* name;
        std::string text;
        bool singleSpace;
        int mode;  // the request's
        bool numberPad;
        bool dictation;
        std::string content;
        std::string marks;  // m_strSpecialCont with its trailing spaces cut; "-" unchanged
        std::vector<std::string> sounds;
    };
    const std::string cr = "\r";
    // Traces: "end." + lead + "Anext" gives two spaces, or one with singleSpace. "  12   345 " in
    // ten-key mode with flag 18 drops the outer spaces and turns the inner run into one \r. "ab "
    // + mark + "cdefg" gives "ab cdefg" with "d00" starting at index 3, under 'c', the first
    // character after the mark.
    const Case cases[] = {
        {"sentence end, two spaces", "end." + kLead + "Anext", false, 0, false, false, "end.  next", "-", {}},
        {"sentence end, one space", "end." + kLead + "Anext", true, 0, false, false, "end. next", "-", {}},
        {"a line break after a sentence wins",
         "a." + kLead + "A" + kLead + "@b",
         false,
         0,
         false,
         false,
         "a." + cr + "b",
         "-",
         {}},
        {"only the line break", kLead + "A" + kLead + "@", false, 0, false, false, cr, "-", {}},
        {"a sentence end before another byte and an @ stays",
         "a." + kLead + "Ab@c",
         false,
         0,
         false,
         false,
         "a.  b@c",
         "-",
         {}},
        {"line break", "one" + kLead + "@two", false, 0, false, false, "one" + cr + "two", "-", {}},
        {"a lead byte ends the text, spaces before it go", "word  " + kLead, false, 0, false, false, "word", "-", {}},
        {"after a sentence end too", "word." + kLead + "A" + kLead, false, 0, false, false, "word.", "-", {}},
        {"other selectors stay",
         "a" + kLead + "~b" + kLead + ")c",
         false,
         0,
         false,
         false,
         "a" + kLead + "~b" + kLead + ")c",
         "-",
         {}},
        {"a lead byte before a code stays", kLead + kLead + "@x", false, 0, false, false, kLead + cr + "x", "-", {}},
        {"number-pad form", "  12   345 ", false, 1, true, false, "12" + cr + "345", "-", {}},
        {"spaces only", "   ", false, 1, true, false, "?", "-", {}},
        {"no number-pad form outside ten-key", "  12   345 ", false, 0, true, false, "  12   345 ", "-", {}},
        {"no number-pad form without flag 18", " 1 2", false, 1, false, false, " 1 2", "-", {}},
        {"dictation mark",
         "ab " + kLead + "{clip.ogg}cdefg",
         false,
         0,
         false,
         true,
         "ab cdefg",
         "   d00",
         {"clip.ogg"}},
        {"marks numbered in order",
         kLead + "{one}abcd " + kLead + "{two}efgh",
         false,
         0,
         false,
         true,
         "abcd efgh",
         "d00  d01",
         {"one", "two"}},
        {"after the control codes",
         "Hi." + kLead + "A" + kLead + "{s}Yo",
         false,
         0,
         false,
         true,
         "Hi.  Yo",
         "     d00",
         {"s"}},
        {"an unclosed mark ends at the text's end",
         "ab" + kLead + "{clip",
         false,
         0,
         false,
         true,
         "ab",
         "  d00",
         {"clip"}},
        {"an empty name", "a" + kLead + "{}bcd", false, 0, false, true, "abcd", " d00", {""}},
        {"marks stay without flag 6", "a" + kLead + "{x}b", false, 0, false, false, "a" + kLead + "{x}b", "-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are reloaded in mode 0 for each row, so one row's one-space setting cannot
        // carry into the next.
        document.LoadSettings({{"m_Mode", 0}});
        document.settings.SetOneSpaceAfterSentence(c.singleSpace);
        CLessonSnapshot request;
        request.m_mode = c.mode;
        // Flag 18 asks for the number-pad form and flag 6 for dictation marks. The rows show the
        // number-pad form acts only when the request's mode is 1.
        request.m_flags[18] = c.numberPad ? 1 : 0;
        request.m_flags[6] = c.dictation ? 1 : 0;
        CLessonRecord record;
        // Preset to "-" so that rows without dictation can show the mark string is left untouched.
        record.m_strSpecialCont = "-";
        record.Prepare(request, S(c.text), document.profile, document.settings);
        EXPECT_EQ(Str(record.GetContent()), c.content);
        std::string marks = Str(record.m_strSpecialCont);
        // With dictation, the mark string has a slot for every character of the content.
        if (c.marks != "-") {
            EXPECT_GE(marks.size(), c.content.size()) << "at least as long as the text";
        }
        // For an all-space string, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // erase empties it.
        marks.erase(marks.find_last_not_of(' ') + 1);
        EXPECT_EQ(marks, c.marks);
        std::vector<std::string> sounds;
        for (const TSharedString& name : record.m_dictFilenames)
            sounds.push_back(Str(name));
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(record.IsDictation(), c.dictation);
        // Every position flagged as a mark must resolve, through its index, to a stored file name.
        for (int pos = 0; pos < record.GetContentLength(); ++pos) {
            if (record.IsDictationMark(pos)) {
                TSharedString name;
                EXPECT_TRUE(record.GetDictationFile(record.GetDictationIndex(pos), name)) << pos;
            }
        }
    }
    // Empty input stays empty here, while Prepare turns spaces-only ten-key text into "?".
    EXPECT_EQ(Str(CLessonRecord::MakeTenKeyForm("")), "");
}

// Each of the 102 marks is followed by "abc", so the content is 306 characters and mark i sits at
// index 3 × i. Mark 99, the hundredth, is at 297 and is the last one kept. Marks 100 and 101, at
// 300 and 303, carry no sound.
TEST_F(Preparation, MarksPastNinetyNineKeepNoSound)
{
    std::string text;
    for (int i = 0; i < 102; ++i)
        text += kLead + "{c" + std::to_string(i) + "}abc";
    CLessonRecord record;
    record.SetContent(S(text));
    // Created before the extraction so that the warning it logs is caught and counted once.
    file_test::LogLines log;
    record.ExtractDictationMarks();
    ASSERT_EQ(record.m_dictFilenames.size(), 100u);
    EXPECT_EQ(Str(record.m_dictFilenames[99]), "c99");
    EXPECT_EQ(record.GetContentLength(), 306);
    EXPECT_EQ(record.GetDictationIndex(297), 99);
    EXPECT_FALSE(record.IsDictationMark(300)) << "the 101st mark plays nothing";
    EXPECT_FALSE(record.IsDictationMark(303));
    EXPECT_EQ(log.Count("more than 100 dictation marks"), 1) << log.Text();
}

// When whereFrom is 2, the file names and mark string already in the record are kept and the text
// keeps its mark bytes. When it is 0, the mark is extracted afresh and replaces them.
TEST_F(Preparation, AReplayedPastLessonKeepsItsSounds)
{
    const std::string text = "ab" + kLead + "{new}cd";
    for (int whereFrom : {2, 0}) {
        SCOPED_TRACE(whereFrom);
        document.whereFrom = whereFrom;
        CLessonRecord record;
        record.m_dictFilenames = {"kept.ogg"};
        record.m_strSpecialCont = "d00  ";
        record.SetContent(S(text));
        record.ExtractDictationMarks();
        ASSERT_EQ(record.m_dictFilenames.size(), 1u);
        if (whereFrom == 2) {
            EXPECT_EQ(Str(record.m_dictFilenames[0]), "kept.ogg");
            EXPECT_EQ(Str(record.m_strSpecialCont), "d00  ");
            EXPECT_EQ(Str(record.GetContent()), text);
        } else {
            EXPECT_EQ(Str(record.m_dictFilenames[0]), "new");
            EXPECT_EQ(Str(record.GetContent()), "abcd");
        }
    }
}

// --- Values from the user and the request ---

TEST_F(Preparation, TakesTheUserAndTheRequest)
{
    // The user: bits 1, 3, 4 (timer), 7 (one space), 8 (guide), 10 (end
    // key), 11 and 12 on.
    tutor_test::RecordingStore store;
    // Sixteen 32-bit values stored under m_BitSettings, with index i as bit i.
    const int32_t bits[16] = {0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0};
    StoreInt32Block(store, "m_BitSettings", bits, 16, 0);
    store.SetInt("m_Mode", 0, 0, false);
    document.settings.Load(store, 0);
    document.LoadProfile({{"m_age", 1}, {"m_level[0]", 1}, {"m_goalSpeed[0]", 33}, {"m_goalAcc[0]", 92}});

    CLessonSnapshot request;
    request.m_lessonType = 3;
    request.m_maxTime = 120;
    // A negative limit must come back as -5, not as a large unsigned value.
    request.m_maxErrors = -5;
    request.m_flags[2] = 1;
    request.m_flags[19] = 1;
    request.m_advancedQuiz = 1;
    // The expected row at the end mixes slots from these request settings, the user's bits and the
    // record's own presets at indices 2, 14 and 15. It is compared whole, so a change to any one
    // source shows.
    for (int s : {0, 4, 5, 6, 9, 11, 15})
        request.m_settings[static_cast<size_t>(s)] = 1;
    const std::string line = "From a fixture";
    // Copies the text without a terminator into the start of m_sourceLine. The record must give it
    // back as m_copyright.
    std::copy(line.begin(), line.end(), request.m_sourceLine.begin());

    CLessonRecord record;
    record.m_bSettings[2] = 7;
    record.m_bSettings[14] = 1;
    record.m_bSettings[15] = 1;
    // With bit 7 on, the sentence-end code becomes one space: "Hi. there".
    record.Prepare(request, S("Hi." + kLead + "Athere"), document.profile, document.settings);

    EXPECT_EQ(Str(record.GetContent()), "Hi. there") << "one space after a sentence";
    EXPECT_EQ(record.GetMode(), 0);
    EXPECT_TRUE(record.m_singleSpace);
    EXPECT_EQ(record.m_userAge, 1);
    EXPECT_EQ(record.m_userLevel, 1);
    EXPECT_EQ(record.GetMaxTime(), 120);
    EXPECT_EQ(record.GetMaxErrors(), -5) << "sign-extended";
    EXPECT_EQ(record.GetSpeedGoal(), 33) << "goal 0: the profile's";
    EXPECT_EQ(record.GetAccuracyGoal(), 92);
    EXPECT_EQ(record.GetLessonType(), 3);
    EXPECT_EQ(FlagsOn(record.m_bFlags), (std::vector<int>{2, 19}));
    EXPECT_TRUE(record.IsAdvancedQuiz());
    EXPECT_EQ(Str(record.m_copyright), line);
    const std::array<int32_t, 16> settings = {1, 1, 7, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0};
    EXPECT_EQ(record.m_bSettings, settings);

    // Goals given are kept; the timer needs the user's setting too.
    document.settings.SetTimerShown(false);
    request.m_speedGoal = 40;
    request.m_accuracyGoal = 95;
    // Only the goals and the user's timer setting change. The timer must now be hidden even though
    // the request's settings are unchanged.
    record.Prepare(request, "x", document.profile, document.settings);
    EXPECT_EQ(record.GetSpeedGoal(), 40);
    EXPECT_EQ(record.GetAccuracyGoal(), 95);
    EXPECT_FALSE(record.IsTimerShown());
}

// With a default profile and settings and no text, the old content "old" is replaced by empty
// content. This happens both for a syllabus request and for a custom one from source 2. The lesson
// type is still taken from the request.
TEST(PreparationWithoutUser, CompletesWithNoText)
{
    CUserProfile profile;
    CSettings settings;
    CLessonSnapshot request;
    request.m_lessonType = 5;
    request.m_fromSyllabus = 1;
    CLessonRecord record;
    record.SetContent("old");
    record.Prepare(request, TSharedString(), profile, settings);
    EXPECT_EQ(Str(record.GetContent()), "");
    EXPECT_EQ(record.GetLessonType(), 5);
    request.m_fromSyllabus = 0;
    record.SetCustLessonSource(2);
    record.Prepare(request, TSharedString(), profile, settings);
    EXPECT_EQ(Str(record.GetContent()), "");
}

// --- Which rule makes the text ---

// What a text must be: hold a set's name, be digits, be known letters, or
// be empty.
constexpr const char* kDigits = "<digits>";
constexpr const char* kLetters = "<known letters>";
constexpr const char* kEmpty = "<empty>";

// The sentinels are compared by their string value. Digits allow the ten-key order plus space,
// letters allow the known keys passed in plus space, and any other expectation must appear as a
// substring.
void ExpectMadeBy(const std::string& text, const std::string& expected, const std::string& known)
{
    if (expected == kDigits) {
        EXPECT_TRUE(OnlyOf(text, kTenKeyOrder + " ")) << text;
    } else if (expected == kLetters) {
        EXPECT_TRUE(OnlyOf(text, known + " ")) << text;
    } else if (expected == kEmpty) {
        EXPECT_EQ(text, "");
    } else {
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
}

TEST_F(Preparation, SourcesPickTheirRules)
{
    // `sourceWord` becomes the request's m_contentSource. `documentMode` chooses which mode Know
    // sets up: five ten-key keys, or eight standard ones.
    struct Case {
        int source;
        int requestMode = 0;
        int kind = 0;
        uint32_t sourceWord = 0;
        const char* made = kEmpty;
        int documentMode = 0;
    };
    // Each source number chooses one set or generator: 0 to 7 a named set, 8 digits, 9 to 20
    // transcription pages, 21 to 30 dictation sets. Source 36 gives digits when the document is in
    // ten-key mode. The last three rows show the content kind and word overriding the source.
    const Case cases[] = {
        {0, 0, 0, 0, "w9019"},
        {1, 0, 0, 0, "C9030"},
        {2, 0, 0, 0, "P9026"},
        {3, 0, 0, 0, "w9022"},
        {4, 0, 0, 0, "P9024"},
        {5, 0, 0, 0, "P9028"},
        {6, 0, 0, 0, "P9020"},
        {7, 0, 0, 0, "P9021"},
        {8, 0, 0, 0, kDigits},
        {9, 0, 0, 0, "T9050"},
        {20, 0, 0, 0, "T9061"},
        {21, 0, 0, 0, "D9064"},
        {30, 0, 0, 0, "D9073"},
        {31, 0, 0, 0, "c9079"},
        {32, 0, 0, 0, "w9025"},
        {33, 0, 0, 0, kLetters},
        {34, 0, 0, 0, kLetters},
        {35, 0, 0, 0, kLetters},
        {36, 0, 0, 0, kDigits, 1},
        {37, 0, 0, 0, "w9063"},
        {38, 0, 0, 0, kEmpty},
        {40, 0, 0, 0, kEmpty},
        {41, 0, 0, 0, "S9138"},
        {42, 0, 0, 0, "G9080"},
        {43, 0, 0, 0, "B9114"},
        {44, 0, 0, 0, "E9129"},
        {45, 0, 0, 0, kEmpty},
        {CLessonRecord::kNoContentSource, 0, 0, 0, kEmpty},
        {47, 0, 0, 0, kEmpty},
        // A ten-key request makes digits whatever its source.
        {0, 1, 0, 0, kDigits, 1},
        {41, 1, 0, 0, kDigits, 1},
        // Kind 20 is the known-key drill unless bit 0x2000 of the word is set.
        {0, 0, 20, 0x1000, kLetters},
        {0, 0, 20, 0x3000, "w9019"},
        {0, 0, 18, 0x1000, "w9019"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("source " + std::to_string(c.source) + " mode " + std::to_string(c.requestMode) + " kind " +
                     std::to_string(c.kind));
        // Cleared for each row, so common words read in one row cannot feed the next.
        ClearCommonWordsPool();
        Know(c.documentMode == 1 ? 5 : 8, c.documentMode);
        CLessonSnapshot request;
        request.m_mode = c.requestMode;
        request.m_textLength = 20;
        request.m_flags[19] = 1;
        request.m_contentKind = c.kind;
        request.m_contentSource = c.sourceWord;
        CLessonRecord record;
        record.SetCustLessonSource(c.source);
        record.GenerateText(request);
        ExpectMadeBy(Str(record.GetContent()), c.made, Str(document.knownKeys.GetKnown()));
        // Generating by source leaves request flags 5 and 6 clear. The syllabus rows below show
        // the transcription and dictation code words setting them.
        EXPECT_EQ(request.m_flags[5], 0) << "sources set no flags";
        EXPECT_EQ(request.m_flags[6], 0);
    }
}

TEST_F(Preparation, SyllabusLessonsGiveTheirTextOrTheirCodeWordsRule)
{
    struct Case {
        const char* content;
        bool fromCode;
        int requestMode;
        const char* made;
        int flagSet = -1;  // the request flag the rule sets
    };
    // A code word picks a generator rule, while a text that is not a code word is typed as
    // written. The prefixes "T90" and "D90" accept any transcription or dictation set.
    const Case cases[] = {
        {"500_WORDS", true, 0, "w9019"},
        {"CLASSIC_LIT", true, 0, "C9030"},
        {"FAMOUS_QUOTES", true, 0, "P9026"},
        {"HURDLE_WORDS", true, 0, "w9022"},
        {"NUMBER_PRACTICE", true, 0, "P9024"},
        {"SYMBOL_TEXT", true, 0, "P9028"},
        {"FUN_FACTS", true, 0, "P9021"},
        {"TRANSCRIPTION", true, 0, "T90", 5},
        {"DICTATION", true, 0, "D90", 6},
        {"SENTENCES", true, 0, "S9138"},
        {"SENTENCES", true, 1, kDigits},
        {"PARAGRAPHS", true, 0, "G9080"},
        {"BASIC", true, 0, "B9114"},
        {"PROFICIENCY_EVAL", true, 0, "E9129"},
        {"PROFICIENCY_EVAL", true, 1, kDigits},
        {"COMMON_WORDS", true, 0, "c9079"},
        {"COMMON_WORDS", true, 1, kDigits},
        // Kinds without a rule of their own are common words.
        {"PATTERN_WORDS", true, 0, "c9079"},
        {"SPEEDTEST", true, 0, "c9079"},
        {"NOT_A_CODE_WORD", true, 0, "c9079"},
        // A text is typed as it stands, even in ten-key mode.
        {"Typed as it stands.", false, 1, "Typed as it stands."},
        {"", false, 0, kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " mode " + std::to_string(c.requestMode));
        ClearCommonWordsPool();
        if (c.requestMode == 1)
            Know(5, 1);
        else
            Know(8, 0);
        Syllabus(c.content, c.fromCode);
        CLessonSnapshot request;
        request.m_fromSyllabus = 1;
        request.m_mode = c.requestMode;
        request.m_textLength = 20;
        request.m_flags[19] = 1;
        request.m_contentSource = 0x1026;
        CLessonRecord record;
        record.SetCustLessonSource(2);  // not read for syllabus lessons
        file_test::LogLines log;
        record.GenerateText(request);
        const std::string text = Str(record.GetContent());
        ExpectMadeBy(text, c.made, "");
        // The code word itself must not show up in the generated text.
        if (c.fromCode) {
            EXPECT_EQ(text.find(c.content), std::string::npos) << "a code word is never typed";
        }
        if (c.flagSet >= 0) {
            EXPECT_EQ(request.m_flags[static_cast<size_t>(c.flagSet)], 1);
        }
        // Empty content produces no text and a logged warning naming both kinds it could have
        // been.
        if (std::string(c.content).empty()) {
            EXPECT_TRUE(log.Has("names neither a content code word nor a text")) << log.Text();
        }
    }
}

TEST_F(Preparation, TenKeyDigitsOfSourceEightLeaveTheDocumentAlone)
{
    // A standard-keyboard user who knows five ten-key keys.
    Know(8, 0);
    // The ten-key mode gets its own count and level, while the document stays in standard mode.
    document.profile.SetKeysKnown(1, 5);
    document.profile.SetLevel(1, 0);
    // Cleared so that only calls made during Prepare can appear in the log.
    document.log.clear();
    const std::string known = Str(document.knownKeys.GetKnown());

    CLessonSnapshot request;
    request.m_textLength = 200;
    CLessonRecord record;
    record.SetCustLessonSource(8);
    record.Prepare(request, TSharedString(), document.profile, document.settings);

    const std::string text = Str(record.GetContent());
    EXPECT_TRUE(OnlyOf(text, "45678 ")) << "the ten-key keys known: " << text;
    // A request for 200 characters yields at least 200.
    EXPECT_GE(text.size(), 200u);
    // The request is switched to mode 1 for the digits. The document, its known keys, both counts
    // and the record's mode must all stay as they were.
    EXPECT_EQ(request.m_mode, 1);
    EXPECT_EQ(document.GetMode(), 0);
    EXPECT_EQ(Str(document.knownKeys.GetKnown()), known);
    EXPECT_EQ(document.profile.GetKeysKnown(0), 8);
    EXPECT_EQ(document.profile.GetKeysKnown(1), 5);
    // gtest evaluates the streamed message only when the check fails, so front() is read only from
    // a log that is not empty.
    EXPECT_TRUE(document.log.empty()) << "no mode switch, no new outcome: " << document.log.front();
    EXPECT_EQ(record.GetMode(), 0) << "the lesson keeps the user's mode";
}

// --- Games-hall lessons ---

class GamesHall : public Preparation {
protected:
    // 7 × 5 = 35 words, each "saladjk" plus two known keys, ten characters with the space.
    GamesHall()
    {
        // Words of 9 letters made of the keys the user knows; a text of 150
        // characters takes 16 of them.
        std::string words;
        for (char c : std::string("fjdksla"))
            for (char d : std::string("fjdks"))
                words += std::string("saladjk") + c + d + " ";
        Put(9078, words);
        Put(9079, words);
        // SetupGameHallLesson reaches the custom request and the current lesson through this
        // pointer.
        document.progress = &history;
        // Speed goal 35 for standard mode and 150 for ten-key. The checkout test shows the
        // standard goal is used even when the game runs in ten-key.
        document.LoadProfile({{"m_age", 2}, {"m_goalSpeed[0]", 35}, {"m_goalSpeed[1]", 150}});
        Know(8, 0);
        // History keeps pointers to settings, profile and stats. Stats is declared before history,
        // so history is destroyed first.
        history.Init(&document.settings, &document.profile, &stats, true);
        // Cleared so the later checks see only calls made by the lessons themselves.
        document.log.clear();
    }

    CUserStats stats;
    CUserHistory history;
};

TEST_F(GamesHall, LessonsByType)
{
    struct Case {
        int type;
        std::vector<int> flags;  // of the lesson
        bool noBackspace;
        uint32_t sourceWord;
        int length;   // the request's
        int maxTime;  // -1: from the text's length
    };
    // For a maxTime of -1, the time is worked out from the text and the speed goal. For example,
    // 159 characters at goal 35 gives 159 / 5 / 35 × 2 × 60 = 109.03, so 109.
    const Case cases[] = {
        {3, {19, 23}, false, 0x101F, 150, 0},     {4, {0, 19, 23}, false, 0x101F, 150, 0},
        {5, {19, 23}, false, 0x1000, 150, -1},    {6, {19, 23}, false, 0x1000, 150, -1},
        {7, {19, 23}, false, 0x101F, 150, -1},    {9, {0, 3, 19, 23}, true, 0x1025, 100, 0},
        {10, {0, 19, 23}, true, 0x101F, 150, 0},  {12, {0, 19, 23}, true, 0x101F, 300, -1},
        {13, {0, 19, 23}, true, 0x101F, 300, -1}, {14, {0, 19, 23}, false, 0x101F, 150, 0},
        {15, {19, 23}, false, 0x1000, 150, -1},   {16, {0, 19, 23}, true, 0x101F, 150, 60},
        {17, {0, 19, 23}, false, 0x101F, 150, 0}, {19, {3, 19, 23}, false, 0x1025, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        ClearCommonWordsPool();
        CLessonRecord record;
        // The last argument 1 marks a start from the games hall, which sets flag 23. The
        // time-and-errors test shows 0 leaving it clear.
        record.SetupGameHallLesson(c.type, document, 1);
        const CLessonSnapshot& request = history.GetCustomRequest();
        const int length = record.GetContentLength();
        EXPECT_EQ(record.GetLessonType(), c.type);
        EXPECT_EQ(FlagsOn(record.m_bFlags), c.flags);
        EXPECT_EQ(record.IsBackspaceDisabled(), c.noBackspace);
        EXPECT_EQ(request.m_contentSource, c.sourceWord);
        EXPECT_EQ(request.m_textLength, c.length);
        EXPECT_EQ(record.GetCustLessonSource(), 31);
        EXPECT_EQ(record.GetSpeedGoal(), 35);
        EXPECT_EQ(record.GetAccuracyGoal(), 90);
        // Half the content length, rounded down by integer division: 159 gives 79.
        EXPECT_EQ(record.GetMaxErrors(), length / 2);
        // Characters / 5 gives words, / goal gives minutes, × 2 doubles them and × 60 turns them
        // into seconds. The cast truncates the result.
        EXPECT_EQ(record.GetMaxTime(), c.maxTime < 0 ? static_cast<int>(length / 5.0 / 35 * 2 * 60) : c.maxTime);
        EXPECT_TRUE(record.IsNotKeptInHistory());
        if (c.type == 16) {
            EXPECT_EQ(Str(record.GetContent()), "**");
        } else {
            EXPECT_NE(Str(record.GetContent()).find("saladjk"), std::string::npos);
            // Only the eight known standard keys and spaces, since every fixture word is built
            // from them.
            EXPECT_TRUE(OnlyOf(Str(record.GetContent()), kStandardOrder.substr(0, 8) + " "))
                << "the keys the user knows: " << Str(record.GetContent());
        }
        // The whole record must equal history's current lesson, not just its text.
        EXPECT_TRUE(history.GetCurrentLesson() == record) << "made current as it is";
        EXPECT_EQ(document.GetMode(), 0);
    }
    // Checked once after every type, so no type may have switched the document's mode.
    EXPECT_TRUE(document.log.empty()) << "no mode switch: " << document.log.front();
}

TEST_F(GamesHall, TimeAndErrorsFromTheTextLength)
{
    CLessonRecord record;
    record.SetupGameHallLesson(6, document, 1);
    // Sixteen ten-letter words with fifteen single spaces between them give 159.
    EXPECT_EQ(record.GetContentLength(), 159);
    // 159 / 5 = 31.8 words; 31.8 / 35 = 0.9086 minutes; × 120 = 109.03, truncated to 109.
    EXPECT_EQ(record.GetMaxTime(), 109) << "159 / 5 / 35 x 120, truncated";
    EXPECT_EQ(record.GetMaxErrors(), 79);

    // A goal under 20 counts as 20; level 2 types 40 words; started
    // elsewhere than the games hall, flag 23 stays clear.
    ClearCommonWordsPool();
    // The profile is reloaded with goal 12 and level 2, so the rule that raises a low goal to 20
    // and the level's text length can both be seen.
    document.LoadProfile({{"m_age", 2}, {"m_goalSpeed[0]", 12}, {"m_level[0]", 2}});
    CLessonRecord other;
    other.SetupGameHallLesson(7, document, 0);
    EXPECT_EQ(other.GetSpeedGoal(), 20);
    // 40 words × 5 characters = 200.
    EXPECT_EQ(history.GetCustomRequest().m_textLength, 200);
    EXPECT_EQ(other.m_bFlags[23], 0);
    // The time uses the raised goal of 20, not the stored 12.
    EXPECT_EQ(other.GetMaxTime(), static_cast<int>(other.GetContentLength() / 5.0 / 20 * 2 * 60));
}

TEST_F(GamesHall, TheCheckoutGameSwitchesToTenKeyAndBack)
{
    // Eleven known keys, the whole ten-key order.
    document.profile.SetKeysKnown(1, 11);
    CLessonRecord record;
    record.SetupGameHallLesson(8, document, 1);
    // Exactly one call, switching to mode 1 while keeping the previous mode.
    EXPECT_EQ(document.log, (tutor_test::Log{"SetModeKeepingPrevious 1"}));
    EXPECT_EQ(document.GetMode(), 1);
    EXPECT_EQ(record.GetMode(), 1) << "prepared in the ten-key mode";
    EXPECT_EQ(history.GetCustomRequest().m_mode, 1);
    EXPECT_EQ(history.GetCustomRequest().m_textLength, 30) << "the standard user's count, typed as characters";
    EXPECT_TRUE(OnlyOf(Str(record.GetContent()), kTenKeyOrder + " ")) << Str(record.GetContent());
    EXPECT_EQ(FlagsOn(record.m_bFlags), (std::vector<int>{0, 19, 23}));
    EXPECT_TRUE(record.IsBackspaceDisabled());
    EXPECT_EQ(record.GetMaxTime(), 0);
    // Half the content length, the same rule as in the standard games.
    EXPECT_EQ(record.GetMaxErrors(), record.GetContentLength() / 2);
    EXPECT_EQ(record.GetSpeedGoal(), 35) << "the goal of the user's own mode";

    // The game over, the user's mode comes back; a second restore does
    // nothing.
    document.RestorePreviousMode();
    EXPECT_EQ(document.GetMode(), 0);
    // Switching twice does not overwrite the kept mode with 1, so one restore returns to mode 0.
    document.SetModeKeepingPrevious(1);
    document.SetModeKeepingPrevious(1);
    document.RestorePreviousMode();
    EXPECT_EQ(document.GetMode(), 0) << "the first mode is the one kept";
    // With nothing left to restore, the mode stays 0.
    document.RestorePreviousMode();
    EXPECT_EQ(document.GetMode(), 0);
}

TEST_F(GamesHall, TheProgressRecordPreparesThroughThePreparation)
{
    // Without a preparer of its own the progress record prepares for real.
    CLessonRecord record;
    record.SetCustLessonSource(2);
    // Empty text is passed, so the content comes from source 2's set, as in the source table.
    history.BuildLessonFromText(record, 3, {}, 2, "", 20, 0, 255, 30, 90, 2);
    EXPECT_NE(Str(record.GetContent()).find("P9026"), std::string::npos) << Str(record.GetContent());
    EXPECT_TRUE(record.IsNotKeptInHistory());
}

}  // namespace
