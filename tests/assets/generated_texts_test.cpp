// The lesson texts the program makes from the staged content sets, rule by
// rule, for every age and both languages, at twice the longest text that a
// lesson of the syllabus (or the speed test) asks of the rule: each rule reaches that length, takes no passage twice,
// and its text, cleaned up as the lesson window cleans it, holds no byte
// turned into "?", no control code, no leading line break and no "@" where
// two stories meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/staged_content.h"
#include "tutor/content_set.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/text_cleanup.h"
#include "tutor/text_generators.h"

namespace {

using namespace staged_content;

// How a rule's text falls apart into the pieces it must not repeat.
enum class Pieces {
    None,        // nothing to compare (a fixed number of passages, words that may repeat)
    Words,       // words separated by spaces, each taken out of its list
    Paragraphs,  // passages separated by blank lines
    Lines,       // sentences, one a line
};

struct Rule {
    const char* name;
    int source;         // the content source of a lesson of this rule
    int firstPosition;  // the syllabus positions it is read at (0: any)
    int lastPosition;
    Pieces pieces;
    bool reachesLength;  // a proficiency evaluation takes a number of passages
};

const Rule kRules[] = {
    {"500 words", 0, 0, 0, Pieces::Words, true},
    {"hurdle words", 3, 0, 0, Pieces::Words, true},
    {"words of set 9025", 32, 0, 0, Pieces::Words, true},
    {"pattern words", 37, 0, 0, Pieces::Words, true},
    {"famous quotes", 2, 0, 0, Pieces::Paragraphs, true},
    {"number practice", 4, 0, 0, Pieces::Paragraphs, true},
    {"symbol text", 5, 0, 0, Pieces::Paragraphs, true},
    {"passages", 6, 0, 0, Pieces::Paragraphs, true},
    {"fun facts", 7, 0, 0, Pieces::Paragraphs, true},
    {"paragraphs", 42, 0, 0, Pieces::Paragraphs, true},
    {"classic literature", 1, 0, 0, Pieces::None, true},
    {"common words", 31, 25, 25, Pieces::None, true},
    {"sentences", 41, 11, 24, Pieces::Lines, true},
    {"basic", 43, 1, 25, Pieces::None, true},
    {"proficiency evaluation", 44, 3, 25, Pieces::None, false},
};

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + separator.size()) {
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
}

class GeneratedTexts : public testing::Test {
protected:
    GeneratedTexts()
    {
        document.SetSettings(0, 1);
        // The longest text each rule makes in the syllabus, and in the
        // lessons that come with the program.
        CLessonInfo info;
        for (int mode = 0; mode < 2; ++mode) {
            for (int p = 0; p <= LastPosition(mode); ++p) {
                for (int item = 0; item < ItemCount(mode, p); ++item) {
                    if (!info.Load(FirstLessonNumber(mode, p) + item) || !info.GetDefinition().contentFromCode)
                        continue;
                    const ContentCodeWord* word = FindContentCodeWord(info.GetDefinition().content);
                    if (word != nullptr)
                        Note(word->firstSource, info.GetDefinition().textLength);
                }
            }
        }
        CLessonRecord speedTest;
        if (speedTest.ReadFile(TSharedString((kStaged + "/resources/speedtest.mcq").c_str()), false))
            Note(speedTest.GetCustLessonSource(), 5 * speedTest.GetWordCount());
    }
    void Note(int source, int length) { longest[source] = std::max(longest[source], length); }
    // Twice the longest text of the rule; 0 when no lesson uses it.
    int Length(const Rule& rule) { return 2 * longest[rule.source]; }

    StagedFiles files;
    tutor_test::FakeDocument document;
    std::map<int, int> longest;
};

TEST_F(GeneratedTexts, EveryRuleReachesTwiceTheLongestLessonWithoutRepeatsAndCleansUp)
{
    for (bool spanish : {false, true}) {
        for (int age = 0; age <= 2; ++age) {
            document.SetProfile(age, spanish);
            document.knownKeys.Setup(0, 0);
            document.knownKeys.AddKey(Bytes(document.knownKeys.GetOrder()).back());
            for (const Rule& rule : kRules) {
                const int length = Length(rule);
                if (length == 0)
                    continue;  // no lesson reads it
                for (int p = rule.firstPosition; p <= rule.lastPosition; ++p) {
                    SCOPED_TRACE(std::string(rule.name) + (spanish ? " (sp)" : " (en)") + ", age " +
                                 std::to_string(age) + ", position " + std::to_string(p));
                    document.syllabusPos = p;
                    // The common words read the keys of the lesson that asks.
                    if (rule.source == 31) {
                        ASSERT_TRUE(document.lessonInfo.Load(FirstLessonNumber(0, p) + 2));
                    }
                    CLessonSnapshot request;
                    request.m_textLength = length;
                    CLessonRecord record;
                    record.SetCustLessonSource(rule.source);
                    const TextOutcome outcome = record.GenerateText(request);
                    const std::string made = Bytes(record.GetContent());
                    if (rule.reachesLength) {
                        EXPECT_EQ(outcome, TextOutcome::kReached) << TextOutcomeName(outcome);
                        // (The sentences reach it before their blank lines
                        // become single line breaks.)
                        // The basic rule drops its last character at the
                        // end, which may be the space after the empty entry
                        // past the set's last separator: one short.
                        const size_t slack = rule.source == 43 ? 1 : 0;
                        if (rule.pieces != Pieces::Lines) {
                            EXPECT_GE(made.size() + slack, static_cast<size_t>(length));
                        }
                    } else {
                        EXPECT_FALSE(made.empty());
                    }

                    // No passage, sentence or word taken twice.
                    std::vector<std::string> pieces;
                    if (rule.pieces == Pieces::Words)
                        pieces = Split(made, " ");
                    else if (rule.pieces == Pieces::Paragraphs)
                        pieces = Split(made, "\n\n");
                    else if (rule.pieces == Pieces::Lines)
                        pieces = Split(made, "\n");
                    std::sort(pieces.begin(), pieces.end());
                    const auto twice = std::adjacent_find(pieces.begin(), pieces.end());
                    EXPECT_TRUE(twice == pieces.end()) << "taken twice: \"" << *twice << "\"";

                    // Cleaned up as the lesson window cleans it.
                    TSharedString text = record.GetContent();
                    record.ApplyControlCodes(text);
                    NormalizeText(text, TextCleanupOptions());
                    const std::string clean = Bytes(text);
                    ASSERT_FALSE(clean.empty());
                    EXPECT_EQ(std::count(clean.begin(), clean.end(), '?'), std::count(made.begin(), made.end(), '?'))
                        << "a byte became \"?\"";
                    EXPECT_EQ(clean.find_first_of("\x07\x1F"), std::string::npos);
                    EXPECT_NE(clean.front(), '\n');
                    EXPECT_NE(clean.front(), '\r');
                    if (rule.source == 1) {
                        EXPECT_EQ(clean.find('@'), std::string::npos) << "a story ends without its lead byte";
                    }
                }
            }
        }
    }
}

}  // namespace
