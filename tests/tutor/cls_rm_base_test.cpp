// The typing session on a hand-driven clock: every keystroke case as one
// table (what each key gives, then the position, the counts, the typed log
// with its intervals, the key log and the state), the lesson clock and the
// speed figures, pausing, the key hint, the pace tracker, and the typed log
// read by the error analysis.
#include "tutor/cls_rm_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/task.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_state.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/error_analysis.h"
#include "tutor/key_tables.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/text_file_lesson.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;

// The control codes the session is fed, as character values: Backspace 8, Tab 9, line feed 10,
// Return 13, Escape 27.
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kReturn = 13;
constexpr int kEscape = 27;

// Because its length is given, the string keeps every byte of the text, high bytes included.
TSharedString Bytes(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

using tutor_test::Key;
using tutor_test::Keys;

class Session : public testing::Test {
protected:
    // The application state must exist before any session is built, since a new session takes the
    // state's document and its history (NewSessionAndLoadedLesson checks both pointers).
    Session()
    {
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        doc = app->GetDocument();
    }
    ~Session() override
    {
        // The session goes first: it points into the document and the history, which Destroy tears
        // down.
        session.reset();
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    // The history's current lesson, which LoadLesson binds the session to.
    CLessonRecord& Lesson() { return doc->GetHistory().GetCurrentLesson(); }

    // A session on the current lesson with this text, typing.
    CClsRmBase& Open(const std::string& text, const std::function<void(CLessonRecord&)>& lesson = nullptr)
    {
        // Copying in a blank record wipes whatever an earlier row set. Allowing 255 errors keeps
        // the error limit out of the way, and type 3 leaves the key hint alone (see
        // LessonOfTypeZeroShowsTheNextKey).
        Lesson().CopyFrom(CLessonRecord());
        Lesson().SetContent(Bytes(text));
        Lesson().SetMaxErrors(255);
        Lesson().SetLessonType(3);
        // This callback runs before LoadLesson, so the session reads its settings when it loads; a
        // JudgeCase setup runs after Open instead.
        if (lesson)
            lesson(Lesson());
        session = std::make_unique<CClsRmBase>();
        // LoadLesson(true) takes the text from the lesson record; BeginTyping puts the session
        // into its running state.
        session->LoadLesson(true);
        session->BeginTyping();
        return *session;
    }

    // Types the keys; per key "C" correct, "W" judged wrong or a Backspace,
    // "-" not handled.
    std::string Type(const std::vector<Key>& keys)
    {
        std::string results;
        for (const Key& key : keys) {
            // The clock moves on by the key's delay before each key, so every key time and
            // interval is known.
            env.now += key.after;
            bool handled = true;
            bool correct = true;
            // Both flags start true, so the result shows what OnKey cleared.
            session->OnKey(key.code, &handled, &correct);
            results += !handled ? '-' : correct ? 'C' : 'W';
            // A key left unhandled must never also be reported correct.
            EXPECT_TRUE(handled || !correct);
        }
        return results;
    }

    tutor_test::TutorEnvironment env;
    CAppState* app = nullptr;
    CTolvaDoc* doc = nullptr;
    std::unique_ptr<CClsRmBase> session;
};

// --- Judging ---

// One row: the lesson text, what is set once the lesson is loaded, the keys
// (100 ms apart unless a row says otherwise), then what each key gave and
// what the session holds afterwards.
struct JudgeCase {
    const char* name;
    std::string text;
    void (*setup)(CLessonRecord&, CClsRmBase&);
    std::vector<Key> keys;
    std::string results;
    int pos;
    int errors;
    int keystrokes;
    std::string typed;
    // The gap in ms before each judged key, measured from the previous judged key; the first is 0
    // when that key starts the clock.
    std::vector<int32_t> intervals;
    // Entries in the key log, which takes refused keys too but nothing after the lesson has ended.
    size_t keyLog;
    int state;
};

void StopOnError(CLessonRecord& lesson, CClsRmBase&)
{
    lesson.SetStopOnError(true);
}
void TenKey(CLessonRecord& lesson, CClsRmBase&)
{
    // Mode 1 is the ten-key pad's; it is set after loading, on the record the session holds.
    lesson.m_mode = 1;
}
void FoldCase(CLessonRecord&, CClsRmBase& session)
{
    session.SetCaseInsensitive(true);
}
void NoBackspace(CLessonRecord& lesson, CClsRmBase&)
{
    lesson.SetBackspaceDisabled(true);
}
void Placement(CLessonRecord&, CClsRmBase& session)
{
    session.SetAssessmentMode(true);
}
void OneErrorAllowed(CLessonRecord& lesson, CClsRmBase&)
{
    lesson.SetMaxErrors(1);
}
void EndRequested(CLessonRecord&, CClsRmBase& session)
{
    session.RequestEnd(true);
}
void PastTheEnd(CLessonRecord&, CClsRmBase& session)
{
    // Beyond the two-character text, to show what a key is compared with there.
    session.m_nPos = 5;
}
void BeforeTheText(CLessonRecord&, CClsRmBase& session)
{
    session.m_nPos = -3;
}

constexpr int kRunning = CClsRmBase::kStateRunning;
constexpr int kEnded = CClsRmBase::kStateEnded;
constexpr int kBs = kBackspace;

TEST_F(Session, JudgesEachKey)
{
    // clang-format off
    const std::vector<JudgeCase> cases = {
        {"a wrong key moves on; the end ends the lesson", "ab", nullptr, Keys("axb"),
         "CW-", 2, 1, 2, "ax", {0, 100}, 2, kEnded},
        {"stop on error holds the position", "ab", StopOnError, Keys("axb"),
         "CWC", 2, 1, 3, "axb", {0, 100, 100}, 3, kEnded},
        {"letter case folded", "ab", FoldCase, Keys("AB"),
         "CC", 2, 0, 2, "AB", {0, 100}, 2, kEnded},
        {"letter case folded the other way", "AB", FoldCase, Keys("ab"),
         "CC", 2, 0, 2, "ab", {0, 100}, 2, kEnded},
        {"only a to z fold", "\xE1" "a", FoldCase, Keys("\xC1" "A"),
         "WC", 2, 1, 2, "\xC1" "A", {0, 100}, 2, kEnded},
        {"letter case counts by default", "ab", nullptr, Keys("A"),
         "W", 1, 1, 1, "A", {0}, 1, kRunning},
        {"Backspace at the start is refused", "ab", nullptr, {{kBs}, {'a'}},
         "-C", 1, 0, 1, "a", {0}, 2, kRunning},
        {"Backspace refused by the lesson", "abc", NoBackspace, {{'a'}, {kBs}},
         "C-", 1, 0, 1, "a", {0}, 2, kRunning},
        {"Backspace refused in the placement", "abc", Placement, {{'a'}, {kBs}},
         "C-", 1, 0, 1, "a", {0}, 2, kRunning},
        {"Backspace moves back and counts nothing", "abc", nullptr, {{'a'}, {'x'}, {kBs, 50}, {'b', 70}},
         "CWWC", 2, 1, 3, "ax\bb", {0, 100, 50, 70}, 4, kRunning},
        {"Escape and 0 stop before they count", "ab", nullptr, {{kEscape}, {0}, {'a'}},
         "--C", 1, 0, 1, "a", {0}, 3, kRunning},
        {"an undisplayable key counts, unjudged", "ab", nullptr, {{'a'}, {7}, {127}, {'b'}},
         "C--C", 2, 0, 4, "ab", {0, 300}, 4, kEnded},
        {"Tab and Enter are judged", "a\tb\r\nc", nullptr, {{'a'}, {kTab}, {'b'}, {kReturn}, {kLineFeed}, {'c'}},
         "CCCCCC", 6, 0, 6, "a\tb\r\nc", {0, 100, 100, 100, 100, 100}, 6, kEnded},
        {"ten-key: Enter for the space, the space for Enter", "1 2\r3\r4 5", TenKey,
         {{'1'}, {kReturn}, {'2'}, {' '}, {'3'}, {kLineFeed}, {'4'}, {3}, {'5'}},
         "CCCCCCCCC", 9, 0, 9, "1 2\r3\r4 5", {0, 100, 100, 100, 100, 100, 100, 100, 100}, 9, kEnded},
        {"code 3 is nothing outside ten-key", "1 2", nullptr, {{'1'}, {3}},
         "C-", 1, 0, 2, "1", {0}, 2, kRunning},
        {"a negative key never matches", "\xE1\xE1", nullptr, {{-31}, {0xE1}},
         "WC", 2, 1, 2, "\xE1\xE1", {0, 100}, 2, kEnded},
        {"a negative key never matches folded", "a", FoldCase, {{-159}},
         "W", 1, 1, 1, "a", {0}, 1, kEnded},
        {"above 255 the low 16 bits count", "ab", nullptr, {{0x10000 + 'a'}, {0x100 + 'b'}},
         "CW", 2, 1, 2, "ab", {0, 100}, 2, kEnded},
        {"too many errors end the lesson", "abcdef", OneErrorAllowed, Keys("axyd"),
         "CWW-", 3, 2, 3, "axy", {0, 100, 100}, 3, kEnded},
        {"an end requested ends at the next judged key", "abcdef", EndRequested, {{7}, {'a'}, {'b'}},
         "-C-", 1, 0, 2, "a", {100}, 2, kEnded},
        {"a position past the end reads 0", "ab", PastTheEnd, Keys("a"),
         "W", 6, 1, 1, "a", {0}, 1, kEnded},
        {"a position before the text reads 0", "ab", BeforeTheText, {{kBs}, {'a'}},
         "-W", -2, 1, 1, "a", {0}, 2, kRunning},
    };
    // clang-format on
    for (const JudgeCase& c : cases) {
        // Each row opens a fresh session on its own text; the row's setup runs after the lesson
        // has loaded and typing has begun.
        SCOPED_TRACE(c.name);
        CClsRmBase& s = Open(c.text);
        if (c.setup)
            c.setup(Lesson(), s);
        // A wrong key moves the position on unless stop on error is set; an error over the
        // lesson's limit ends the lesson, and any key after the end gives '-'. Folding covers only
        // a to z, so 0xE1 and 0xC1 stay different. Escape, 0 and a refused Backspace give '-'. On
        // the ten-key pad, Return and code 3 stand for a space, and the space and the line feed
        // stand for Return.
        EXPECT_EQ(Type(c.keys), c.results);
        // A Backspace after an error steps back, so on "abc" the keys a, x, Backspace, b end at 2.
        // A key at -3 moves to -2 though it is wrong, and past the end a wrong key still steps on,
        // to 6.
        EXPECT_EQ(s.GetPosition(), c.pos);
        // A negative key never matches: -31 is 0xE1 as a signed byte and -159 is 'a' minus 256,
        // yet both count as errors. Above 255 only the low 16 bits are compared: 0x10061 matches
        // 'a', while 0x162 does not match 'b'.
        EXPECT_EQ(s.GetErrorCount(), c.errors);
        // Keystrokes count the judged keys and the undisplayable ones (7, 127, and code 3 outside
        // ten-key), but never a Backspace, Escape or 0.
        EXPECT_EQ(s.GetKeystrokeCount(), c.keystrokes);
        EXPECT_EQ(Str(s.GetTypedLog()), c.typed);
        // An undisplayable key lets the gap keep growing, so 'b' after 7 and 127 shows 300. When
        // the first counted key is undisplayable, as in the end-requested row, it starts the
        // clock, and the first judged key then shows 100.
        EXPECT_EQ(s.GetKeyIntervals(), c.intervals);
        // The first row has three keys but logs two, because 'b' came after the end; the same
        // holds in the rows ended by the error limit or by a requested end.
        EXPECT_EQ(s.GetKeyLog().size(), c.keyLog);
        // A wrong key past the end ends the lesson; a wrong key before the text leaves it running.
        EXPECT_EQ(s.GetState(), c.state);
    }
}

TEST_F(Session, KeyLogKeepsEveryKeyWhileRunningOnly)
{
    CClsRmBase& s = Open("abcdef");
    // 'a' comes 10 ms after opening and is logged at 1010, so the clock stood at 1000 when the
    // session opened; 0x12345 and -1 follow at the default 100 ms gaps.
    Type({{'a', 10}, {0x12345}, {-1}});
    s.Pause();
    // A key typed while paused is not logged.
    Type({{'b'}});
    ASSERT_EQ(s.GetKeyLog().size(), 3U);
    EXPECT_EQ(s.GetKeyLog()[0].key, 'a');
    EXPECT_EQ(s.GetKeyLog()[0].time, 1010);
    // Only the low 16 bits of the key are kept, while -1 stays -1.
    EXPECT_EQ(s.GetKeyLog()[1].key, 0x2345);
    EXPECT_EQ(s.GetKeyLog()[2].key, -1);
    EXPECT_EQ(s.GetKeyLog()[2].time, 1210);

    // Starting the lesson over keeps the log and clears the counts.
    s.Resume();
    // Restart clears the position, the errors and the typed log and runs again, but the key log
    // keeps all three entries.
    s.Restart();
    EXPECT_EQ(s.GetKeyLog().size(), 3U);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetErrorCount(), 0);
    EXPECT_EQ(Str(s.GetTypedLog()), "");
    EXPECT_TRUE(s.IsRunning());
}

TEST_F(Session, TypeExpectedCharTypesInsideTheTextOnly)
{
    CClsRmBase& s = Open("\xE9z");
    // The expected byte is typed as correct, whatever it is; the expected text then moves on to
    // the next character.
    EXPECT_TRUE(s.TypeExpectedChar(0));
    EXPECT_EQ(s.GetPosition(), 1);
    EXPECT_EQ(s.GetErrorCount(), 0);
    EXPECT_EQ(Str(s.GetExpectedCharText()), "z");
    s.m_nPos = 2;
    // At the end (2) and before the text (-1) nothing is typed, the call returns false and the
    // expected text is empty.
    EXPECT_FALSE(s.TypeExpectedChar(0));
    EXPECT_EQ(Str(s.GetExpectedCharText()), "");
    s.m_nPos = -1;
    EXPECT_FALSE(s.TypeExpectedChar(0));
    EXPECT_EQ(Str(s.GetExpectedCharText()), "");
}

// --- Lesson clock, speed and accuracy ---

TEST_F(Session, FirstCountedKeyRestartsTheLessonClock)
{
    CClsRmBase& s = Open("abcdefghij");
    // 5000 ms pass after opening with no key typed.
    env.now += 5000;

    // A refused Backspace as the first key restarts the clock but is not
    // counted, so the next key restarts it again.
    Type({{kBackspace}});
    // 'a', 700 ms after the refused Backspace, sets the start time to now, so the elapsed time
    // counts from 'a': 300 ms later it reads 300.
    Type({{'a', 700}});
    EXPECT_EQ(s.m_nStartTime, static_cast<int32_t>(env.now));
    env.now += 300;
    EXPECT_EQ(s.GetElapsedMs(), 300);

    // Speed and accuracy describe the keys before the one judged.
    EXPECT_DOUBLE_EQ(s.GetAccuracy(), 0.0);
    // Nothing was judged before 'a', so accuracy, speed and the last elapsed time all read 0.
    EXPECT_EQ(s.GetAdjustedWpm(), 0);
    EXPECT_EQ(s.GetLastElapsedMs(), 0);
    Type({{'b', 11700}});  // 12000 ms after "a"
    // The last elapsed time is taken when 'b' is judged, measured from the start at 'a'.
    EXPECT_EQ(s.GetLastElapsedMs(), 12000);
    EXPECT_DOUBLE_EQ(s.GetAccuracy(), 1.0);
    EXPECT_EQ(s.GetWpm(), 1);  // 1 character in 12 s: 5 characters a minute
    Type(Keys("xd", 6000));
    // "x" judged after 18 s at 2 characters: 2 * 60000 / (5 * 18000) = 1.
    // "d" after 24 s at 3 characters, 1 error: 3 * 60000 / (5 * 24000) = 1.
    EXPECT_DOUBLE_EQ(s.GetAccuracy(), 2.0 / 3.0);
    EXPECT_EQ(s.GetWpm(), 1);
    EXPECT_EQ(s.GetAdjustedWpm(), 1);

    // The ten-key pad counts keystrokes, not words.
    s.m_pLesson->m_mode = 1;
    Type({{'e', 6000}});
    // Four keys (a, b, x, d) before 'e', judged 30 s in: 4 * 60000 / 30000 = 8 keystrokes a
    // minute, with no division by 5.
    EXPECT_EQ(s.GetWpm(), 4 * 60000 / 30000);
}

TEST_F(Session, AdjustedSpeedRoundsHalfUp)
{
    CClsRmBase& s = Open("abcd");
    s.SetWpm(30);
    s.m_nPos = 4;
    s.m_nErrors = 1;
    s.m_pLesson = nullptr;  // without a lesson the speed stays
    s.UpdateSpeed();
    EXPECT_EQ(s.GetWpm(), 30);
    // Accuracy is (4 - 1) / 4 = 0.75.
    EXPECT_DOUBLE_EQ(s.GetAccuracy(), 0.75);
    // 30 * 0.75 = 22.5, rounded half up to 23.
    EXPECT_EQ(s.GetAdjustedWpm(), 23);
}

TEST_F(Session, PausedClockStandsStill)
{
    CClsRmBase& s = Open("abcdef");
    Type({{'a'}});
    env.now += 400;
    s.Pause();
    EXPECT_TRUE(s.IsPaused());
    env.now += 10000;
    // The 400 ms before the pause count; the 10000 ms while paused do not.
    EXPECT_EQ(s.GetElapsedMs(), 400);
    // A key while paused is not handled.
    EXPECT_EQ(Type({{'b'}}), "-");
    s.Resume();
    EXPECT_TRUE(s.IsRunning());
    env.now += 100;
    // 400 ms before the pause plus 100 ms after resuming gives 500.
    EXPECT_EQ(s.GetElapsedMs(), 500);

    // Pausing works only while running, resuming only while paused.
    s.SetEnded();
    s.Pause();
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    s.Resume();
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
}

TEST_F(Session, ResumeBeforeAnyKeyLeavesTheClockFrozen)
{
    CClsRmBase& s = Open("abc");
    env.now += 300;
    s.Pause();
    s.Resume();
    env.now += 1000;
    // The clock stays at the 300 ms it showed at the pause; the 1000 ms after resuming add
    // nothing.
    EXPECT_EQ(s.GetElapsedMs(), 300);
}

TEST_F(Session, EndsAndErrorLimits)
{
    CClsRmBase& s = Open("abc", [](CLessonRecord& l) { l.SetMaxErrors(2); });
    // This adds to the lesson record's own limit: 2 + 3 = 5.
    s.AddAllowedErrors(3);
    EXPECT_EQ(Lesson().GetMaxErrors(), 5);
    s.m_nErrors = 5;
    // Five errors equal the limit and are still allowed; the sixth goes over it.
    EXPECT_FALSE(s.TooManyErrors());
    s.AddError();
    EXPECT_TRUE(s.TooManyErrors());

    s.Abort();
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    // TimeUp marks the time as up even after the session has ended.
    s.TimeUp();
    EXPECT_TRUE(s.IsTimeUp());

    // Without a lesson record nothing counts as too many.
    s.m_pLesson = nullptr;
    // Without a record, AddAllowedErrors has nothing to change and TooManyErrors answers false.
    s.AddAllowedErrors(1);
    EXPECT_FALSE(s.TooManyErrors());
}

TEST_F(Session, KeyTimesComeFromTheTopLayersClock)
{
    UiFixture ui;
    // A dialog pushed on top, with its clock paused at 77000 ms: the key is stamped with that
    // layer's time, not with env.now.
    TModalWindow* dialog = ui.PushDialog("dialog", TRect{0, 0, 100, 100});
    dialog->GetClock().Pause();
    dialog->GetClock().SetTime(77000);
    CClsRmBase& s = Open("abc");
    Type({{'a'}});
    ASSERT_EQ(s.GetKeyLog().size(), 1U);
    EXPECT_EQ(s.GetKeyLog()[0].time, 77000);

    // The idle test reads the same clock: it stands still while the layer's
    // clock is paused.
    env.now += 5000;
    CPaceState pace;
    s.GetPaceState(pace);
    // 5000 ms of env.now pass, but the paused layer clock has not moved, so the session is not
    // idle.
    EXPECT_FALSE(pace.idle);
    dialog->GetClock().Start();
    // Started again, the layer clock runs on, and 1001 ms after the key is more than a second.
    env.now += 1001;
    s.GetPaceState(pace);
    EXPECT_TRUE(pace.idle);
}

TEST(SessionOnPlatform, LessonTimerRunsOnThePlatformsTaskList)
{
    tutor_test::TutorPlatform platform;
    platform.Build();
    tutor_test::TutorEnvironment env;
    CAppState::AllowRecreateForTests();
    ASSERT_NE(CAppState::GetInstance(), nullptr);
    TTaskList& tasks = TPlatform::Get()->GetTaskList();
    const int before = tasks.Count();

    auto session = std::make_unique<CClsRmBase>();
    // A new session adds one task, its lesson timer, to the platform's list.
    EXPECT_EQ(tasks.Count(), before + 1);
    // The clock shows whole seconds: the timer ticks as each begins, and the
    // lesson window's clock follows; in between nothing wakes for it.
    const struct {
        uint32_t after;  // ms of the clock
        size_t ticks;
    } steps[] = {{999, 0}, {1000, 1}, {1500, 1}, {1999, 1}, {2000, 2}, {3005, 3}};
    // The tick counts add up: one each at 1000 and 2000, none at 1500 or 1999, and the third at
    // 3005.
    const uint32_t start = env.now;
    for (const auto& step : steps) {
        env.now = start + step.after;
        tasks.Update(TTaskList::kModeNormal);
        EXPECT_EQ(env.hooks->log.size(), step.ticks) << step.after;
    }
    EXPECT_EQ(env.hooks->log.front(), "UpdateTimer");

    // Destroying the session takes its task off the list again.
    session.reset();
    EXPECT_EQ(tasks.Count(), before);
    // Tears down the state this test made itself, as the fixtures do.
    CAppState::Destroy();
    CAppState::AllowRecreateForTests();
}

// --- Set-up ---

TEST_F(Session, NewSessionAndLoadedLesson)
{
    CClsRmBase s;
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateNew);
    EXPECT_EQ(s.m_pLesson, nullptr);
    EXPECT_EQ(s.m_pDoc, doc);
    EXPECT_EQ(s.m_pHistory, &doc->GetHistory());
    EXPECT_EQ(s.m_nGameKind, 4);
    // The start and last-key times are -1 until a lesson is loaded, which sets both to 0.
    EXPECT_EQ(s.m_nStartTime, -1);
    EXPECT_EQ(s.m_nLastKeyTime, -1);
    EXPECT_EQ(s.GetLastElapsedMs(), -1);
    // The default accuracy and speed thresholds are 0.8 and 20.
    EXPECT_DOUBLE_EQ(s.m_dAccThreshold, 0.8);
    EXPECT_EQ(s.m_nSpeedThreshold, 20);
    EXPECT_TRUE(s.IsTimerShown());
    EXPECT_FALSE(s.m_bErrorSoundOn);
    EXPECT_FALSE(s.IsCaseInsensitive());
    EXPECT_EQ(s.m_nVerdict, 0);
    ASSERT_NE(s.GetTimer(), nullptr);

    Lesson().SetContent("hello");
    Lesson().SetAccuracyGoal(100);
    // Counts and the user-ended flag are set by hand, so the load visibly clears them.
    s.m_nErrors = 4;
    s.m_nPos = 3;
    s.m_bUserEnded = true;
    s.LoadLesson(true);
    EXPECT_EQ(s.m_pLesson, &Lesson());
    EXPECT_EQ(Str(s.GetText()), "hello");
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetErrorCount(), 0);
    EXPECT_EQ(s.m_nStartTime, 0);
    EXPECT_EQ(s.m_nLastKeyTime, 0);
    EXPECT_FALSE(s.WasEndedByUser());
    EXPECT_TRUE(Lesson().IsStopOnError());  // an accuracy goal of 100
    EXPECT_DOUBLE_EQ(s.GetAccuracy(), 1.0);
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateNew);  // the state stays

    // Without loading the text the session's text becomes the lesson's.
    s.SetText("other");
    s.LoadLesson(false);
    EXPECT_EQ(Str(Lesson().GetContent()), "other");
}

TEST_F(Session, NewLearnerOnTheTenKeyPadStartsThePlacementFaster)
{
    CUserProfile& profile = doc->GetProfile();
    // Fresh learner, ten-key pad and a refresh pending, from the syllabus lesson screen
    // (FROMLESSON is code 0, the code a new state starts with).
    profile.SetFreshStart(true);
    doc->GetSettings().SetMode(1);
    profile.SetRequirementRefresh(true);
    {
        CClsRmBase s;
        // Building the session alone raises the threshold to 150.
        EXPECT_EQ(s.m_nSpeedThreshold, 150);
        EXPECT_FALSE(profile.IsRequirementRefreshPending()) << "the requirements were refreshed";
    }
    // Not from the syllabus lesson screen, not fresh, or on the standard
    // keyboard: the usual threshold.
    app->SetWhereFrom("FROMPRACTICE");
    // Breaking any one of the three conditions alone gives 20.
    EXPECT_EQ(CClsRmBase().m_nSpeedThreshold, 20);
    app->SetWhereFrom("FROMLESSON");
    profile.SetFreshStart(false);
    EXPECT_EQ(CClsRmBase().m_nSpeedThreshold, 20);
    profile.SetFreshStart(true);
    doc->GetSettings().SetMode(0);
    EXPECT_EQ(CClsRmBase().m_nSpeedThreshold, 20);
}

// --- Text clean-up and the user's own text file ---

TEST_F(Session, CleanUpWorksOnTheTextAndLeavesThePosition)
{
    CClsRmBase& s = Open("abc");
    // Two keys are typed first, to show that the clean-up leaves the position and the keystroke
    // count alone.
    Type(Keys("ab"));
    // The passes read the user's settings: two spaces after a full stop.
    doc->GetSettings().SetOneSpaceAfterSentence(false);
    const TSharedString text = "  one\ttwo.  three-and-more\r\nfour\x01 ";
    s.SetText(text);
    s.NormalizeText();
    // The leading blanks, the tab, the carriage return, the control byte and the trailing space
    // are removed; the two spaces after the full stop stay, as set.
    EXPECT_EQ(Str(s.GetText()), "onetwo.  three-and-more\nfour");
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(s.GetKeystrokeCount(), 2);

    doc->GetSettings().SetOneSpaceAfterSentence(true);
    s.SetText(text);
    s.NormalizeTextForGame(12);
    // With one space after a sentence, the game pass leaves one space after the full stop and
    // drops "three-and-more" and the line break.
    EXPECT_EQ(Str(s.GetText()), "onetwo. four");

    s.SetText("banana");
    // RemoveChar returns how many bytes it removed and changes the lesson's content as well as the
    // session's text.
    EXPECT_EQ(s.RemoveChar('a'), 3);
    EXPECT_EQ(Str(s.GetText()), "bnn");
    EXPECT_EQ(Str(Lesson().GetContent()), "bnn");
    // RestoreLessonText puts back only the lesson's content; the session keeps "bnn".
    s.RestoreLessonText();
    EXPECT_EQ(Str(Lesson().GetContent()), "banana");
    EXPECT_EQ(Str(s.GetText()), "bnn");
}

class SessionTextFile : public Session {
protected:
    SessionTextFile()
    {
        // All three root directories point into the temporary folder.
        SetRootDirectories(folder / "user", folder / "user", folder / "user");
        // The preparer copies the file's text into the record unchanged, so the content shows only
        // what LoadTextFile itself did to it.
        SetLessonPreparer([](CLessonRecord& record, CLessonSnapshot&, const TSharedString& text, CUserProfile&,
                             CSettings&) { record.SetContent(text); });
        // The records bound to the progress record, as at a login.
        env.AddUsers({"Ana"});
        doc->UserLogin();
        Lesson().SetTitle("the lesson before");
        Lesson().SetContent("typed before");
    }
    ~SessionTextFile() override
    {
        // Cleared, so later tests see neither this preparer nor these roots.
        SetLessonPreparer(nullptr);
        SetRootDirectories("", "", "");
    }

    // The practice file names a file of these bytes.
    void Practice(const std::string& name, const std::string* bytes)
    {
        const std::string path = folder / name;
        // Without bytes no file is written, which makes the missing-file case.
        if (bytes)
            file_test::WriteBytes(path, *bytes);
        // LoadTextFile reads the file named by the application state's practice file.
        app->m_strPracticeFile = path.c_str();
    }

    file_test::TempFolder folder;
};

TEST_F(SessionTextFile, MakesTheLessonTheNextBeginTakes)
{
    const std::string story = "  Once upon a time.";
    Practice("story.txt", &story);
    CLessonRecord* current = &Lesson();
    CClsRmBase s;
    // A session without a lesson fills the history's current lesson in place: leading blanks are
    // trimmed, the type is 0, there is no content source and the lesson is not kept in history.
    // The session stays unbound until Begin.
    ASSERT_TRUE(s.LoadTextFile());
    EXPECT_EQ(s.GetTextFileRefusal(), TextFileRefusal::None);
    EXPECT_EQ(s.m_pLesson, nullptr);
    ASSERT_EQ(&Lesson(), current);
    EXPECT_EQ(Str(Lesson().GetContent()), "Once upon a time.");
    EXPECT_EQ(Lesson().GetLessonType(), 0);
    EXPECT_EQ(Lesson().GetCustLessonSource(), CLessonRecord::kNoContentSource);
    EXPECT_TRUE(Lesson().IsNotKeptInHistory());

    // Begin binds the session to that lesson and takes its text.
    s.Begin();
    EXPECT_EQ(s.m_pLesson, current);
    EXPECT_EQ(Str(s.GetText()), "Once upon a time.");

    // A session holding the current lesson fills it in place.
    const std::string other = "Another one";
    Practice("other.txt", &other);
    ASSERT_TRUE(s.LoadTextFile());
    EXPECT_EQ(&Lesson(), current);
    EXPECT_EQ(Str(Lesson().GetContent()), "Another one");
}

TEST_F(SessionTextFile, RefusalKeepsTheLessonAndTheReason)
{
    const std::string empty;
    const std::string blanks = "   \t  ";
    const std::string binary = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const struct {
        const char* name;
        const std::string* bytes;
        TextFileRefusal refusal;
    } rows[] = {
        {"missing.txt", nullptr, TextFileRefusal::CannotOpen},
        {"empty.txt", &empty, TextFileRefusal::Empty},
        {"blanks.txt", &blanks, TextFileRefusal::Empty},
        {"picture.png", &binary, TextFileRefusal::NotText},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's file goes in the temporary folder; missing.txt is never written.
        Practice(row.name, row.bytes);
        CClsRmBase s;
        // Each refusal gives its reason and leaves the title and content of the earlier lesson
        // untouched.
        EXPECT_FALSE(s.LoadTextFile());
        EXPECT_EQ(s.GetTextFileRefusal(), row.refusal);
        EXPECT_EQ(Str(Lesson().GetTitle()), "the lesson before");
        EXPECT_EQ(Str(Lesson().GetContent()), "typed before");
    }
}

// --- Key hint ---

TEST_F(Session, LessonOfTypeZeroShowsTheNextKey)
{
    tutor_test::MemoryFiles files;
    std::string hints;
    // Eighteen hint items, each ended by "\a", make up the key hint set the document reads.
    for (int i = 0; i < 18; ++i)
        hints += "item" + std::to_string(i) + "\a";
    files.Put(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false), hints);
    CClsRmBase& s = Open("fjk", [](CLessonRecord& l) { l.SetLessonType(0); });
    Type(Keys("f"));
    // After 'f' the hint names the next key, j.
    EXPECT_EQ(Str(doc->GetKeyName()), " j ");

    // Resuming shows it again.
    doc->ShowKeyHint('a', doc->GetHandTable());
    s.Pause();
    s.Resume();
    // Resuming replaces the hint set by hand with the next key again.
    EXPECT_EQ(Str(doc->GetKeyName()), " j ");

    Type(Keys("jk"));  // the end: no character to show
    // The hint stays on k, the last key shown.
    EXPECT_EQ(Str(doc->GetKeyName()), " k ");

    // Other lesson types leave the hint alone.
    Open("fx", [](CLessonRecord& l) { l.SetLessonType(3); });
    Type(Keys("f"));
    // A type-3 lesson leaves the earlier k in place.
    EXPECT_EQ(Str(doc->GetKeyName()), " k ");
}

// --- Pace ---

class Pace : public Session {
protected:
    // A far-off game session at this level; keys typed right at these
    // intervals, with the pace after each.
    void Start(int level)
    {
        // The level is set for the profile's current mode; 200 'a's mean the text never ends.
        doc->GetProfile().SetLevel(doc->GetProfile().GetMode(), level);
        Open(std::string(200, 'a'));
        // Only this game kind tracks the pace (see OtherGamesLeaveThePace).
        session->SetGameKind(CClsRmBase::kPaceGameKind);
    }
    std::string Run(const std::vector<Key>& keys)
    {
        std::string states;
        for (const Key& key : keys) {
            Type({key});
            CPaceState pace;
            session->GetPaceState(pace);
            // '+' for faster, '-' for slower and '=' for steady, followed by the run length in
            // that direction.
            states += pace.speedingUp ? '+' : pace.slowingDown ? '-' : '=';
            states += std::to_string(pace.runLength) + " ";
        }
        return states;
    }
};

TEST_F(Pace, ElevenKeysAtLevelZero)
{
    Start(0);
    std::vector<Key> keys(10, Key{'a', 1200});
    keys.push_back({'a', 900});
    // At level 0, 1200 ms keeps the pace steady as the run grows; 900 ms turns it to faster and
    // restarts the run at 1.
    EXPECT_EQ(Run(keys), "=1 =2 =3 =4 =5 =6 =7 =8 =9 =10 +1 ");
}

TEST_F(Pace, FirstEightKeysOnlyCount)
{
    Start(0);
    // The first eight keys always read steady, whatever the gap and even when wrong; only the run
    // grows.
    EXPECT_EQ(Run({{'a', 10}, {'x', 5000}, {'a', 10}, {'a', 10}, {'x', 10}, {'a', 10}, {'a', 10}, {'a', 10}}),
              "=1 =2 =3 =4 =5 =6 =7 =8 ");
}

TEST_F(Pace, Transitions)
{
    Start(0);
    // Fourteen steady keys build the run, so the next key shows =15. A change of direction
    // restarts the run at 1, and a wrong key counts as slower whatever its gap: after slower it
    // gives -2, after faster -1.
    Run(std::vector<Key>(14, Key{'a', 1200}));
    // From steady: faster, faster, steady, steady, slower, a wrong key,
    // steady, faster, a wrong key, steady, slower, faster.
    // clang-format off
    EXPECT_EQ(Run({{'a', 1200}, {'a', 900}, {'a', 900}, {'a', 1200}, {'a', 1200}, {'a', 1500}, {'x', 1200},
                   {'a', 1200}, {'a', 700}, {'x', 1200}, {'a', 1200}, {'a', 1600}, {'a', 700}}),
              "=15 +1 +2 =1 =2 -1 -2 =1 +1 -1 =1 -1 +1 ");
    // clang-format on
}

TEST_F(Pace, TargetByLevel)
{
    struct Row {
        int level;
        uint32_t interval;
        std::string last;
    };
    // Level 0 is steady at 1200 ms and faster at 700; level 1 is steady at 461 and slower at 1200;
    // level 2 is steady at 300 and slower at 800. Levels 7 and -1 act as level 0 at these gaps.
    const std::vector<Row> rows = {
        {0, 1200, "=9 "}, {0, 700, "+1 "},  {1, 461, "=9 "}, {1, 1200, "-1 "},  {2, 300, "=9 "},
        {2, 800, "-1 "},  {7, 1200, "=9 "}, {7, 700, "+1 "}, {-1, 1200, "=9 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "level " << row.level << " every " << row.interval << " ms");
        Start(row.level);
        // Eight keys pass the steady opening, so the ninth is the first one weighed against the
        // level's pace.
        Run(std::vector<Key>(8, Key{'a', row.interval}));
        EXPECT_EQ(Run({{'a', row.interval}}), row.last);
    }
}

TEST_F(Pace, OtherGamesLeaveThePace)
{
    Open(std::string(50, 'a'));
    for (int i = 0; i < 20; ++i)
        Type({{'a', i % 2 ? 100u : 3000u}});
    CPaceState pace;
    session->GetPaceState(pace);
    EXPECT_EQ(pace.runLength, 0);
    EXPECT_FALSE(pace.speedingUp || pace.slowingDown);
}

TEST_F(Pace, IdleAfterMoreThanASecond)
{
    Start(0);
    CPaceState pace;
    session->GetPaceState(pace);
    EXPECT_FALSE(pace.idle);  // no key yet
    Type({{'a'}});
    // Exactly 1000 ms after the key is not yet idle; 1001 ms is.
    env.now += 1000;
    session->GetPaceState(pace);
    EXPECT_FALSE(pace.idle);
    env.now += 1;
    session->GetPaceState(pace);
    EXPECT_TRUE(pace.idle);
}

// --- The typed log read by the error analysis ---

TEST_F(Session, TypedLogGivesEachErrorKind)
{
    struct Row {
        const char* kind;
        std::string text;
        std::string keys;
        bool stopOnError;
        int counter;  // the error-kind counter the keys must raise
    };
    // The row's counter is the kind's index plus an offset; the keys raise that one counter to 1.
    // In the horizontal row, stop on error holds the position, so 's' is followed by 'a' and 'f'.
    const std::vector<Row> rows = {
        {"wrong case", "ab", "Ab", false, CErrorAnalysis::kWrongCase + 0},
        {"skipped", "abc", "ac", false, CErrorAnalysis::kSkippedKey + 1},
        {"doubled", "abc", "aab", false, CErrorAnalysis::kDoubledKey + 1},
        {"transposed, first", "ab", "ba", false, CErrorAnalysis::kTransposition + 0},
        {"transposed, second", "ab", "ba", false, CErrorAnalysis::kTransposition + 1},
        {"vertical", "af", "qf", false, CErrorAnalysis::kVertical + 0},
        {"horizontal, the position held", "af", "saf", true, CErrorAnalysis::kHorizontal + 0},
        {"paired", "af", ";f", false, CErrorAnalysis::kPairedKey + 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        CClsRmBase& s = Open(row.text, [&](CLessonRecord& l) { l.SetStopOnError(row.stopOnError); });
        Type(Keys(row.keys));
        CUserStats stats;
        std::vector<int32_t> intervals = s.GetKeyIntervals();
        // One interval for each key typed.
        ASSERT_EQ(intervals.size(), row.keys.size());
        CErrorAnalysis analysis(&stats, &GetStyle1KeyTable(), 0);
        analysis.Analyse(s.GetTypedLog(), intervals, s.GetText(), Lesson().IsStopOnError());
        EXPECT_EQ(analysis.GetBlock()[static_cast<size_t>(row.counter)], 1);
        // The first interval the session reports is the value the analysis expects for a first
        // key.
        EXPECT_EQ(intervals.front(), CErrorAnalysis::kFirstInterval);
    }
}

}  // namespace
