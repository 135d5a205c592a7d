// The session of a host that makes its own text, on the game hosts' harness
// (a learner on a small syllabus, real sessions that note the calls made of
// them, the common words of a fixture word file): by where the game was
// launched from, in both typing modes, with the rock slide's values and the
// word bank's.
#include "games/framework/generated_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_window.h"
#include "tests/games/harness/host_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/text_cleanup.h"
#include "tutor/user_history.h"

namespace {

using lesson_test::Str;

// A session that notes its text after Begin (the lesson's own), the
// lesson's text as Start finds it (the generated one) and the lesson's stop
// on error after Start.
class TextRun : public lesson_test::RecordingRun {
public:
    TextRun(lesson_test::RunLog& log, TextRun*& last) : RecordingRun(log) { last = this; }
    bool Begin() override
    {
        const bool begun = RecordingRun::Begin();
        lessonText = Str(GetText());
        return begun;
    }
    void Start() override
    {
        generatedText = m_pLesson != nullptr ? Str(m_pLesson->GetContent()) : "";
        RecordingRun::Start();
        stopOnErrorAfterStart = m_pLesson != nullptr && m_pLesson->IsStopOnError();
    }

    std::string lessonText;
    std::string generatedText;
    bool stopOnErrorAfterStart = false;
};

// The rock slide's values and the word bank's.
const TGeneratedStart kRockSlide = {50, 15, false, &GenerateKnownKeyWords, false};
const TGeneratedStart kWordBank = {500, 8, true, &GenerateWordBankWords, true};

// A host that makes its session from the values; `standardKeyboard`
// switches a ten-key user's keyboard first, as the rock slide does.
class GeneratingHost : public BGameWindow {
public:
    GeneratingHost(const char* type, const TGeneratedStart& values, bool standardKeyboard)
        : BGameWindow(*FindGameHostRow(type))
    {
        ResetSession();
        if (standardKeyboard)
            SwitchToStandardKeyboard();
        StartGeneratedSession(values);
    }
    ~GeneratingHost() override { RestoreTypingMode(); }
};

// Words of the learner's known keys (f, j, d, k, s, l), from 2 to 15 letters.
const char kWords[] = "fd jk sdf jkl ddss jjkk flsk sdfjkl ffddsskk fffdddsss jjjkkklllf sssdddfffjjj "
                      "ddddsssskkkkl fffffjjjjjkkkkk lls kks ffs sj dj lk fs";

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

class GeneratedSessionTest : public ::testing::Test, protected host_test::HostRig {
protected:
    GeneratedSessionTest() : HostRig({})
    {
        BGameWindow::SetSessionFactory([this] { return std::make_unique<TextRun>(screen.runs, run); });
        for (int set = 9074; set <= 9079; ++set)
            screen.rig.files.Add(Str(CContentSet::FileName(set, false)), kWords);
        screen.Doc().GetContentSet().ClearCache();
        screen.Doc().GetKnownKeys().KnowUpTo('l');
        ClearCommonWordsPool();
        // A lesson of the past to replay.
        CLessonRecord past = Current();
        past.SetTitle("past");
        past.SetContent("sdf jkl");
        screen.Doc().GetHistory().SetCurrentLesson(past, false);
        screen.Doc().AddToHistory();
    }
    ~GeneratedSessionTest() override { ClearCommonWordsPool(); }

    // The learner's lesson now: its own text, stop on error clear.
    void PutCurrentLesson()
    {
        CLessonRecord now = Current();
        now.SetTitle("now");
        now.SetContent("jkl fds");
        now.SetStopOnError(false);
        now.SetLessonType(0);
        screen.Doc().GetHistory().SetCurrentLesson(now, false);
    }

    TextRun* run = nullptr;
};

TEST_F(GeneratedSessionTest, TheSessionTypesTheGeneratedTextByWhereFromModeAndValues)
{
    enum class From { kLesson, kPractice, kHistory, kHistoryUnreadable, kGamesHall };
    struct Values {
        const char* name;
        const char* type;
        const TGeneratedStart* values;
        bool standardKeyboard;
    } const valueSets[] = {
        {"rock slide", "RockSlideGame", &kRockSlide, true},
        {"word bank", "CateringGame", &kWordBank, false},
    };
    for (From from : {From::kLesson, From::kPractice, From::kHistory, From::kHistoryUnreadable, From::kGamesHall}) {
        for (int mode : {0, 1}) {
            for (const Values& v : valueSets) {
                SCOPED_TRACE(std::string(v.name) + " from " + std::to_string(static_cast<int>(from)) + " mode " +
                             std::to_string(mode));
                screen.Doc().SetMode(mode);
                ClearCommonWordsPool();
                PutCurrentLesson();
                const int whereFrom[] = {CAppState::kFromLesson, CAppState::kFromPractice, CAppState::kFromHistory,
                                         CAppState::kFromHistory, CAppState::kFromGameHall};
                screen.SetWhereFrom(whereFrom[static_cast<int>(from)]);
                SetHistoryLessonIndex(from == From::kHistoryUnreadable ? 9 : 0);
                screen.runs.calls.clear();

                GeneratingHost host(v.type, *v.values, v.standardKeyboard);
                ASSERT_NE(host.GetSession(), nullptr);
                ASSERT_NE(run, nullptr);
                CClsRmBase& session = *host.GetSession();
                // The kind before Begin for a games-hall start only.
                std::vector<std::string> calls = {"Begin", "Start", "SetEnded"};
                if (from == From::kGamesHall)
                    calls.insert(calls.begin(), "SetGameKind " + std::to_string(host.GetTextType()));
                EXPECT_EQ(screen.runs.calls, calls);
                EXPECT_EQ(session.GetState(), CClsRmBase::kStateEnded) << "no key until PostInit";
                EXPECT_EQ(host.GetLessonRecord(), &Current());
                if (from == From::kHistory) {
                    EXPECT_EQ(Str(Current().GetTitle()), "past");
                }
                if (from == From::kHistoryUnreadable) {
                    EXPECT_EQ(Str(Current().GetTitle()), "now") << "the current lesson is kept";
                }

                // The lesson's own text in front or not, then the generated
                // one, cleaned for the game.
                TSharedString expected(v.values->keepOldText ? (run->lessonText + " " + run->generatedText).c_str()
                                                             : run->generatedText.c_str());
                NormalizeTextForGame(expected, 12, TextCleanupOptions::FromDocument());
                const std::string text = Str(session.GetText());
                EXPECT_EQ(text, Str(expected));
                // A lesson launch's Start prepared the syllabus lesson again:
                // the game's text stands in the record all the same.
                EXPECT_EQ(Str(Current().GetContent()), run->generatedText);
                EXPECT_FALSE(text.empty()) << "nothing made gives \"?\"";
                for (const std::string& word : Words(text))
                    EXPECT_LE(word.size(), 12u) << word;
                // The bank's own words: ten-key keys in ten-key mode, else
                // at most 8 letters.
                if (v.values == &kWordBank) {
                    for (const std::string& word : Words(run->generatedText)) {
                        if (mode == 1) {
                            EXPECT_EQ(word.find_first_not_of("0123456789."), std::string::npos) << word;
                        } else {
                            EXPECT_LE(word.size(), 8u) << word;
                        }
                    }
                }
                // Stop on error written after Start (which clears it for
                // practice), or left as Start left it.
                EXPECT_EQ(Current().IsStopOnError(),
                          v.values->writeStopOnError ? host.GetStopOnError() : run->stopOnErrorAfterStart);
            }
        }
    }
    EXPECT_EQ(screen.runs.alive, 0);
}

// A user who knows no key yet plays on the keys the first lesson teaches:
// the game has letters to show, never an empty text or "?".
TEST_F(GeneratedSessionTest, AUserWhoKnowsNoKeyPlaysOnTheFirstLessonsKeys)
{
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.Doc().GetKnownKeys().Setup(0, 0);
    ASSERT_TRUE(screen.Doc().GetKnownKeys().GetKnown().IsEmpty());
    const std::string firstKeys = Str(screen.Doc().GetKnownKeys().GetOrder()).substr(0, 4);
    PutCurrentLesson();
    GeneratingHost host("RockSlideGame", kRockSlide, true);
    ASSERT_NE(host.GetSession(), nullptr);
    const std::string text = Str(host.GetSession()->GetText());
    EXPECT_NE(text.find_first_of(firstKeys), std::string::npos) << text;
    EXPECT_EQ(text.find_first_not_of(firstKeys + " "), std::string::npos) << firstKeys << ": " << text;
    EXPECT_FALSE(screen.rig.log.Has("no text was made for the game")) << screen.rig.log.Text();
}

TEST_F(GeneratedSessionTest, WithoutADocumentThereIsNoSession)
{
    struct NoDocHost : BGameWindow {
        NoDocHost() : BGameWindow(*FindGameHostRow("RockSlideGame")) { StartGeneratedSession(kRockSlide); }
    } host;
    EXPECT_EQ(host.GetSession(), nullptr);
    EXPECT_TRUE(screen.runs.calls.empty());
}

}  // namespace
