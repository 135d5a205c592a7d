// The end of a lesson on a small syllabus in memory (a placement lesson with
// checkpoints, a key's introduction, drill, proficiency lesson, plain lesson
// and quiz, and a level-2 lesson), typed key by key on a hand-driven clock:
// the ends as one table (outcome, statistics as the save stored them, the
// error analysis, the past lessons, where the learner goes next, the result
// flag, the coach, the save), the final scores, the two clocks, the
// placement's text cut to what was typed, the advanced quiz and its
// certificate, the flags of the spoken comment, and the ends that stop early.
#include "tutor/cls_rm_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/prefs.h"
#include "tests/framework/file_test_support.h"
#include "tests/render/sound/sound_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_state.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/error_analysis.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/teach.h"
#include "tutor/tutor_random.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;

constexpr int kBackspace = 8;

const std::string kStandardOrder = "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/";
const std::string kTenKeyOrder = "456789123.0";

using tutor_test::CoachPhraseSet;

LessonDefinition Definition(int position, int item, const char* title, const char* location, int syllabusNumber,
                            bool evaluation, int level, const char* characters)
{
    LessonDefinition d;
    d.position = position;
    d.item = item;
    d.title = title;
    d.description = title;
    d.content = "fdsa fdsa";
    d.locationCode = location;
    d.syllabusLessonNumber = syllabusNumber;
    d.evaluation = evaluation;
    d.level = level;
    d.characters = characters;
    return d;
}

// The learner as stored before the login.
struct Learner {
    int position = 1;
    int item = 3;
    bool remedial = false;
    bool builder = false;
    int goal = 30;
};

// How the lesson ends after its keys.
enum class Ending { Typed, UserEnds, TimeUp };

// What the screens are asked, with whether a coach came with the result.
class Hooks final : public CUiHooks {
public:
    void SetResult(const TSharedString& result, const std::shared_ptr<CTeach>& teach) override
    {
        log.push_back("SetResult " + Str(result) + (teach ? " (coach)" : " (no coach)"));
    }
    void QueueLuaCommand(const TSharedString& text) override { log.push_back("QueueLuaCommand " + Str(text)); }

    bool Has(const std::string& start, const std::string& part = std::string()) const
    {
        for (const std::string& line : log) {
            if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    bool OpenedCertificateChoice() const
    {
        return Has("QueueLuaCommand DisplayDialog { 'scripts/selectcertificate.lua'", "iscompletion = 'true'");
    }

    tutor_test::Log log;
};

// The environment of one learner: the application prefs on an in-memory
// store, the syllabus files, and the sound manager on a fake device with no
// clips, so that each clip asked for leaves its "not found" line in the log.
struct World {
    tutor_test::TutorEnvironment env;
    tutor_test::MemoryFiles files;
    file_test::LogLines log;
    TAssetManager assetManager;
    sound_test::FakeSoundSystem sound;
};

// The spoken comments: clip numbers base to base + count - 1.
int CommentCount(int base)
{
    switch (base) {
    case 161:
        return 3;
    case 118:
    case 166:
        return 2;
    case 168:
        return 6;
    case 142:
        return 7;
    default:  // 120, 148
        return 5;
    }
}

class LessonEnd : public testing::Test {
protected:
    LessonEnd()
    {
        SetTutorSeedSource([this] { return seed++; });
        Fresh();
    }
    ~LessonEnd() override
    {
        Close();
        SetTutorSeedSource(nullptr);
    }

    // A new environment, for a test or a row of one.
    void Fresh()
    {
        Close();
        world = std::make_unique<World>();
        world->files.Put(CContentSet::FileName(CTeach::kPhraseSet, false), CoachPhraseSet());
        world->files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false),
                         kStandardOrder + "\a" + kTenKeyOrder + "\a");
        LessonDefinition placement = Definition(0, 0, "Placement", "LL_LAPTOP", 0, false, 0, "diagnostic");
        placement.content = "ffff\x1f~dddd\x1f~ssss";
        Put(placement);
        Put(Definition(1, 0, "P1 intro", "LL_INTRO", 1, false, 0, "fdsa"));
        Put(Definition(1, 1, "P1 drill", "LL_DRILL", 1, false, 0, "fdsa"));
        Put(Definition(1, 2, "P1 proficiency", "LL_PROF", 1, false, 0, "fdsa"));
        Put(Definition(1, 3, "P1 lesson", "LL_LAPTOP", 1, false, 0, "fdsa"));
        Put(Definition(1, 4, "P1 quiz", "LL_LAPTOP", 1, true, 0, "fdsa"));
        Put(Definition(2, 0, "P2 intro", "LL_INTRO", 2, false, 0, "jkl;"));
        Put(Definition(10, 0, "P10 quiz", "LL_LAPTOP", 10, true, 0, "yrea"));
        Put(Definition(25, 0, "Advanced", "LL_LAPTOP", 70, false, 2, "advanced"));
        hooks = std::make_shared<Hooks>();
        SetUiHooks(hooks);
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        doc = app->GetDocument();
    }
    void Close()
    {
        session.reset();
        if (app) {
            CAppState::Destroy();
            CAppState::AllowRecreateForTests();
            app = nullptr;
            doc = nullptr;
        }
        world.reset();
    }

    void Put(const LessonDefinition& d)
    {
        world->files.Put(LessonDefinitionFileName(FirstLessonNumber(0, d.position) + d.item),
                         EncodeLessonDefinition(d));
    }

    tutor_test::TutorEnvironment& Env() { return world->env; }
    int User() const { return world->env.prefs->GetCurrentUserIndex(); }

    // Stores the learner and logs in; nothing written so far is counted.
    void Login(const Learner& learner, bool spokenComments = true)
    {
        CSettings::SharedDefaultBits()[13] = spokenComments ? 1 : 0;
        Env().AddUsers({"Ana"});
        TPrefs& prefs = Env().store->Prefs();
        prefs.SetInt("m_nSyllabusPos[0]", learner.position, User(), false);
        prefs.SetInt("m_nCurrentLesNum[0]", learner.item, User(), false);
        prefs.SetInt("m_bRemedial[0]", learner.remedial ? 1 : 0, User(), false);
        prefs.SetInt("m_bProficiencyBuilder[0]", learner.builder ? 1 : 0, User(), false);
        prefs.SetInt("m_goalSpeed[0]", learner.goal, User(), false);
        prefs.SetInt("m_goalAcc[0]", 90, User(), false);
        doc->UserLogin();
        Env().store->writes.clear();
        Env().store->fileWrites = 0;
        hooks->log.clear();
        world->log.Clear();
    }

    // The voice-over clips asked for, in order.
    std::vector<std::string> Clips() const
    {
        std::vector<std::string> clips;
        const std::string text = world->log.Text();
        const std::string mark = "OGG file not found: vo/en/";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            const size_t start = at + mark.size();
            clips.push_back(text.substr(start, text.find(".ogg", start) - start));
        }
        return clips;
    }
    // The spoken comment asked for comes from base to base + count - 1; base
    // 0: none was.
    void ExpectComment(int base) const
    {
        std::vector<std::string> comments;
        for (const std::string& clip : Clips()) {
            if (clip.find("_lessoncomments") != std::string::npos)
                comments.push_back(clip);
        }
        if (base == 0) {
            EXPECT_TRUE(comments.empty()) << comments.front();
            return;
        }
        ASSERT_EQ(comments.size(), 1u);
        const int n = std::stoi(comments.front());
        EXPECT_GE(n, base) << comments.front();
        EXPECT_LT(n, base + CommentCount(base)) << comments.front();
    }

    CUserHistory& History() { return doc->GetHistory(); }
    CLessonRecord& Lesson() { return History().GetCurrentLesson(); }

    // The current lesson as the flow prepares it (the reader's title, at
    // most 255 errors), changed by `tweak`, in a new session that is typing.
    CClsRmBase& Open(const std::string& text, int type, const std::function<void(CLessonRecord&)>& tweak = nullptr,
                     int where = CAppState::kFromLesson)
    {
        app->m_nWhereFrom = where;
        Lesson().CopyFrom(CLessonRecord());
        Lesson().SetContent(TSharedString(text.data(), static_cast<int>(text.size())));
        Lesson().SetTitle(History().GetLessonInfo().GetTitle());
        Lesson().SetLessonType(type);
        Lesson().SetMaxErrors(255);
        if (tweak)
            tweak(Lesson());
        session = std::make_unique<CClsRmBase>();
        session->m_nDocMode = doc->GetMode();
        session->LoadLesson(true);
        session->BeginTyping();
        return *session;
    }

    // Each key 100 ms after the one before.
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            Env().now += 100;
            bool handled = false;
            bool correct = false;
            session->OnKey(static_cast<uint8_t>(c), &handled, &correct);
        }
    }

    void End(Ending ending)
    {
        if (ending == Ending::UserEnds) {
            session->MarkUserEnded();
            session->Abort();
        } else if (ending == Ending::TimeUp) {
            session->TimeUp();
        }
    }

    // The statistics as the store holds them.
    CUserStats Stored()
    {
        tutor_test::RecordingStore copy(tutor_test::MemoryPrefs(Env().store->Prefs().WriteChunks()));
        CUserStats stats;
        stats.Load(copy, User());
        return stats;
    }

    std::unique_ptr<World> world;
    std::shared_ptr<Hooks> hooks;
    CAppState* app = nullptr;
    CTolvaDoc* doc = nullptr;
    std::unique_ptr<CClsRmBase> session;
    uint32_t seed = 7;
};

void Timed(CLessonRecord& lesson)
{
    lesson.m_bFlags[CLessonRecord::kFlagTimed] = 1;
}
void Replay(CLessonRecord& lesson)
{
    lesson.SetHistoryReplay(true);
}
void OneErrorAllowed(CLessonRecord& lesson)
{
    lesson.SetMaxErrors(1);
}

constexpr int kNoRecord = -1;   // no report record and nothing in the totals
constexpr int kTotalsOnly = 0;  // kind 0: in the totals, no report record

struct EndCase {
    const char* name;
    // The set-up.
    Learner learner{};
    int type = 3;
    int where = CAppState::kFromLesson;
    void (*tweak)(CLessonRecord&) = nullptr;
    bool resultFlagBefore = false;
    std::string keys = "fdsa fdsa";
    Ending ending = Ending::Typed;
    // What the end leaves.
    int outcome = 0;
    int kind = kNoRecord;
    int practiceMs = 0;  // the stored practice time
    bool analysed = false;
    bool pastLesson = true;
    int position = 1;
    int item = 3;
    bool resultFlag = false;
    int goal = 30;
    int comment = 0;  // the first clip the spoken comment comes from; 0: none
};

TEST_F(LessonEnd, Ends)
{
    const Learner remedial{.remedial = true};
    const Learner builder{.builder = true};
    const Learner remedialBuilder{.remedial = true, .builder = true};
    const Learner levelTwo{.position = 25, .item = 0, .remedial = true, .builder = true};
    const Learner atIntro{.item = 0};
    const Learner atDrill{.item = 1};
    const Learner atProficiency{.item = 2};
    const Learner atQuiz{.item = 4};
    // clang-format off
    const std::vector<EndCase> cases = {
        {.name = "a lesson finished on the syllabus screen takes path A",
         .outcome = 6, .kind = 3, .practiceMs = 800, .analysed = true, .item = 4, .resultFlag = true, .comment = 142},
        {.name = "the same lesson from practice is finished, not tested",
         .where = CAppState::kFromPractice,
         .outcome = 5, .kind = 3, .practiceMs = 800, .comment = 142},
        {.name = "a timed lesson from practice adds only its practice time",
         .where = CAppState::kFromPractice, .tweak = Timed,
         .outcome = 5, .practiceMs = 800, .comment = 142},
        {.name = "a timed lesson typed to its end counts only in the totals and records no result",
         .tweak = Timed,
         .outcome = 6, .kind = kTotalsOnly, .practiceMs = 800, .analysed = true, .resultFlag = true, .comment = 142},
        {.name = "a replayed past lesson adds its practice time and no past lesson",
         .where = CAppState::kFromHistory, .tweak = Replay,
         .outcome = 5, .practiceMs = 800, .pastLesson = false, .comment = 142},
        {.name = "a timed-out proficiency lesson lowers the goal by a tenth",
         .learner = atProficiency, .type = 2, .keys = "fds", .ending = Ending::TimeUp,
         .outcome = 3, .resultFlag = true, .goal = 27},
        {.name = "a timed-out lesson of another type keeps the goal and records a failed result",
         .keys = "fds", .ending = Ending::TimeUp,
         .outcome = 3, .item = 4, .resultFlag = true},
        {.name = "too many errors on the quiz: path B fails the quiz",
         .learner = atQuiz, .tweak = OneErrorAllowed, .keys = "fxx",
         .outcome = 4, .item = 0, .resultFlag = true},
        {.name = "ended by the user: nothing counted, the past lesson saved",
         .keys = "fd", .ending = Ending::UserEnds,
         .outcome = 2},
        {.name = "an untimed introduction moves on before the end work and adds nothing",
         .learner = atIntro, .type = 0,
         .outcome = 6, .item = 1, .resultFlag = true},
        {.name = "a timed introduction is not moved on first and records no result",
         .learner = atIntro, .type = 0, .tweak = Timed,
         .outcome = 6, .item = 0, .resultFlag = true, .comment = 142},
        {.name = "an introduction ended by the user stays where it is",
         .learner = atIntro, .type = 0, .keys = "fd", .ending = Ending::UserEnds,
         .outcome = 2, .item = 0},
        {.name = "a drill adds only its practice time",
         .learner = atDrill, .type = 1,
         .outcome = 6, .practiceMs = 800, .item = 2, .resultFlag = true},
        {.name = "a speed test is reported but kept out of the totals and the past lessons",
         .type = 11, .where = CAppState::kFromSpeed,
         .outcome = 6, .kind = 2, .practiceMs = 800, .analysed = true, .pastLesson = false, .comment = 142},
        {.name = "a review lesson is of kind 1",
         .learner = remedial,
         .outcome = 6, .kind = 1, .practiceMs = 800, .analysed = true, .item = 4, .resultFlag = true, .comment = 142},
        {.name = "a proficiency builder's lesson is of kind 4",
         .learner = builder,
         .outcome = 6, .kind = 4, .practiceMs = 800, .analysed = true, .item = 4, .resultFlag = true, .comment = 142},
        {.name = "a review in a proficiency builder: the builder wins",
         .learner = remedialBuilder,
         .outcome = 6, .kind = 4, .practiceMs = 800, .analysed = true, .item = 4, .resultFlag = true, .comment = 142},
        {.name = "at level 2 the level wins",
         .learner = levelTwo,
         .outcome = 6, .kind = 5, .practiceMs = 800, .analysed = true, .position = 25, .item = 1,
         .resultFlag = true, .comment = 142},
        {.name = "a test game on the syllabus counts as a syllabus lesson and moves on",
         .type = 17,
         .outcome = 5, .kind = 3, .practiceMs = 800, .item = 4, .comment = 142},
        {.name = "a test game ended by the user still records its result",
         .type = 17, .keys = "fd", .ending = Ending::UserEnds,
         .outcome = 2, .item = 4, .resultFlag = true},
        {.name = "the same game after a failed lesson takes path B and records nothing",
         .type = 17, .resultFlagBefore = true, .keys = "fd", .ending = Ending::UserEnds,
         .outcome = 2, .resultFlag = true},
        {.name = "the far-off game, counting as a test, is finished even when ended by the user",
         .type = 5, .where = CAppState::kFromPractice, .keys = "fd", .ending = Ending::UserEnds,
         .outcome = 5},
        {.name = "the far-off game from the games hall is timed and does not count as a test",
         .type = 5, .where = CAppState::kFromGameHall, .tweak = Timed, .keys = "fd", .ending = Ending::UserEnds,
         .outcome = 2},
        {.name = "a games-hall game typed to its end adds its practice time",
         .type = 4, .where = CAppState::kFromGameHall, .tweak = Timed,
         .outcome = 5, .practiceMs = 800, .comment = 142},
        {.name = "the first lesson of a review speaks of the problem keys",
         .learner = {.item = 0, .remedial = true}, .where = CAppState::kFromPractice,
         .outcome = 5, .kind = 3, .practiceMs = 800, .item = 0, .comment = 168},
    };
    // clang-format on
    for (const EndCase& row : cases) {
        SCOPED_TRACE(row.name);
        Fresh();
        Login(row.learner);
        const std::string readerTitle = Str(History().GetLessonInfo().GetTitle());
        const int pastBefore = doc->GetHistoryLessonCount();
        doc->SetResultFlag(row.resultFlagBefore);

        CClsRmBase& s = Open("fdsa fdsa", row.type, row.tweak, row.where);
        Type(row.keys);
        End(row.ending);

        EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
        EXPECT_EQ(doc->GetLessonOutcome(), row.outcome);
        EXPECT_EQ(doc->GetResultFlag(), row.resultFlag);
        // Every end writes the file once, whatever it changed.
        EXPECT_EQ(Env().store->fileWrites, 1);
        EXPECT_EQ(History().GetSyllabusPos(), row.position);
        EXPECT_EQ(History().GetCurrentLessonNumber(0), row.item);
        EXPECT_EQ(doc->GetProfile().GetGoalSpeed(0), row.goal);

        // The statistics as saved.
        const CUserStats stored = Stored();
        EXPECT_EQ(stored.GetTotalPracticeTime(0), row.practiceMs);
        const int last = stored.GetLastLessonStatIndex(0);
        if (row.kind > 0) {
            ASSERT_EQ(last, 0);
            CLessonStat stat;
            ASSERT_TRUE(stored.GetLessonStat(last, 0, stat));
            EXPECT_EQ(stat.eType, row.kind);
            EXPECT_EQ(stat.nErrors, 0);
            EXPECT_EQ(stat.amtTime, 800);
            EXPECT_EQ(stat.nKeystrokes, 9);
            EXPECT_EQ(stat.nGoal, row.goal);
            EXPECT_EQ(Str(stat.strTitle), readerTitle);
            EXPECT_EQ(Str(stat.strChars), row.learner.position == 25 ? "advanced" : "fdsa");
        } else {
            EXPECT_EQ(last, -1);
        }
        // Speed tests stay out of the totals; kind 0 is in them.
        const bool inTotals = row.kind >= 0 && row.kind != CUserStats::kKindSpeedTest;
        EXPECT_EQ(stored.GetTotalWpm(0) != 0, inTotals);

        // The analysis merged into the running analysis of the keys typed;
        // the session's typed log stays as it was recorded.
        ASSERT_FALSE(s.GetKeyIntervals().empty());
        EXPECT_EQ(s.GetKeyIntervals().front(), 0);
        CUserStats::AnalysisRecord total{};
        doc->GetStats().CopyTotalAnalysis(0, total.data());
        EXPECT_EQ(total[CErrorAnalysis::kLetterSpeed + 'f' - 'a'] != 0, row.analysed);

        // The past lesson added.
        EXPECT_EQ(doc->GetHistoryLessonCount() - pastBefore, row.pastLesson ? 1 : 0);
        if (row.pastLesson) {
            CLessonRecord past;
            ASSERT_TRUE(doc->GetHistoryLesson(doc->GetHistoryLessonCount() - 1, past));
            // The lesson typed, also when the end moved on to the next item.
            EXPECT_EQ(Str(past.GetTitle()), readerTitle);
        }

        // The coach's verdict and feedback, handed to the lesson window.
        EXPECT_EQ(s.m_nVerdict, doc->GetTeachResult());
        EXPECT_NE(Str(s.m_strResult).find("Accuracy"), std::string::npos);
        EXPECT_TRUE(hooks->Has("SetResult " + Str(s.m_strResult) + " (coach)"));
        EXPECT_FALSE(hooks->OpenedCertificateChoice());
        ExpectComment(row.comment);
    }
}

// --- Final scores ---

TEST_F(LessonEnd, FinalScoresCountKeystrokesAndTheTextReached)
{
    Login({});
    struct Case {
        const char* name;
        int type;
        bool placement;
        std::vector<int> keys;
        double accuracy;
        int wpm;
        int awpm;
        int percentInFeedback;
    };
    const std::vector<Case> cases = {
        // Five keystrokes, one wrong and taken back; the text of 4 reached
        // in 500 ms of the lesson clock.
        {"a lesson: accuracy over the keystrokes", 3, false, {'f', 'x', kBackspace, 'd', 's', 'a'}, 0.8, 96, 77, 80},
        // The space game keeps the adjusted speed of the last key's update
        // (3 reached, 1 error, 500 ms).
        {"the space game keeps its adjusted speed", 9, false, {'f', 'x', kBackspace, 'd', 's', 'a'}, 0.8, 96, 48, 80},
        // Two stages: the second restarts the lesson clock; the placement's
        // speed runs on the window clock from its first key (300 ms).
        {"the placement counts the text reached from its first key", 3, true, {'f', 'x', 's', 'a'}, 0.75, 160, 120, 75},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CClsRmBase& s = Open("fdsa", row.type, nullptr, CAppState::kFromPractice);
        if (row.placement) {
            s.SetAssessmentMode(true);
            s.LoadLesson(true);
        }
        for (size_t i = 0; i < row.keys.size(); ++i) {
            if (row.placement && i == 2)
                s.ResetScores();  // as a passed stage does
            Type(std::string(1, static_cast<char>(row.keys[i])));
        }
        EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
        EXPECT_DOUBLE_EQ(s.GetAccuracy(), row.accuracy);
        EXPECT_EQ(s.GetWpm(), row.wpm);
        EXPECT_EQ(s.GetAdjustedWpm(), row.awpm);
        EXPECT_NE(Str(s.m_strResult).find("Accuracy " + std::to_string(row.percentInFeedback) + "%."),
                  std::string::npos)
            << Str(s.m_strResult);
    }
}

// The statistics take the time between the first and the last key on the
// window clock; the speed shown is on the lesson clock, which a pause stops.
TEST_F(LessonEnd, StatisticsOnTheWindowClockSpeedOnTheLessonClock)
{
    Login({});
    CClsRmBase& s = Open("fdsa fdsa", 3, nullptr, CAppState::kFromPractice);
    Type("fdsa");
    s.Pause();
    Env().now += 5000;
    s.Resume();
    Type(" fdsa");
    ASSERT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    EXPECT_EQ(s.GetWpm(), 135);  // 9 characters in 800 ms
    CLessonStat stat;
    ASSERT_TRUE(Stored().GetLessonStat(0, 0, stat));
    EXPECT_EQ(stat.amtTime, 5800);
    EXPECT_EQ(stat.nWpm, 18);  // 9 characters in 5.8 s
}

// A speed test ends when its time is up: that is its finish, not a failure.
// It is reported and analysed as one typed to its end, out of the totals.
TEST_F(LessonEnd, ASpeedTestWhoseTimeRunsOutIsFinished)
{
    Login({});
    CClsRmBase& s = Open("fdsa fdsa", 11, Timed, CAppState::kFromSpeed);
    Type("fdsa");
    s.TimeUp();
    ASSERT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    EXPECT_EQ(doc->GetLessonOutcome(), 6);
    EXPECT_FALSE(doc->GetResultFlag());
    EXPECT_EQ(Env().store->fileWrites, 1);
    const CUserStats stored = Stored();
    CLessonStat stat;
    ASSERT_TRUE(stored.GetLessonStat(0, 0, stat));
    EXPECT_EQ(stat.eType, CUserStats::kKindSpeedTest);
    EXPECT_EQ(stat.nKeystrokes, 4);
    EXPECT_EQ(stat.amtTime, 300);
    EXPECT_EQ(stored.GetTotalPracticeTime(0), 300);
    EXPECT_EQ(stored.GetTotalWpm(0), 0) << "a speed test stays out of the totals";
    EXPECT_EQ(stored.GetDoneLessons(0), 1) << "analysed";
    EXPECT_EQ(doc->GetHistoryLessonCount(), 0);
    ExpectComment(142);
}

// With stop-on-error a wrong key holds the position: the stored lesson counts
// the text reached, not the keys pressed, in its record and in the totals.
TEST_F(LessonEnd, StoredLessonCountsTheTextReachedNotTheKeysPressed)
{
    Login({});
    CClsRmBase& s = Open(
        "fdsa fdsa", 3, [](CLessonRecord& lesson) { lesson.SetStopOnError(true); }, CAppState::kFromPractice);
    Type("fxxdsa fdsa");  // two wrong keys held at the "d"
    ASSERT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    ASSERT_EQ(s.GetKeystrokeCount(), 11);
    const CUserStats stored = Stored();
    CLessonStat stat;
    ASSERT_TRUE(stored.GetLessonStat(0, 0, stat));
    EXPECT_EQ(stat.nKeystrokes, 9);
    EXPECT_EQ(stat.nErrors, 2);
    EXPECT_EQ(stat.amtTime, 1000);
    EXPECT_EQ(stat.nWpm, 108);  // 9 characters in a second, not 11
    EXPECT_EQ(stored.GetTotalWpm(0), 108);
}

// --- The placement ---

TEST_F(LessonEnd, PlacementAnalysesOnlyTheTextTyped)
{
    Login({.position = 0, .item = 0});
    ASSERT_TRUE(doc->GetProfile().IsFreshStart());
    const std::string text = Str(History().GetLessonInfo().GetDefinition().content);
    ASSERT_EQ(text, "ffffddddssss");  // the checkpoint marks taken out

    CClsRmBase& s = Open(text, 3);
    s.SetAssessmentMode(true);
    s.LoadLesson(true);
    Type("fff");
    s.RequestEnd(true);  // as a failed checkpoint does
    Type("f");

    EXPECT_EQ(Str(s.GetText()), "ffff");
    EXPECT_EQ(doc->GetLessonOutcome(), 6);
    CUserStats::AnalysisBlock block{};
    doc->GetStats().CopyLastAnalysis(0, block.data());
    EXPECT_EQ(block[CErrorAnalysis::kTextLetters + 'f' - 'a'], 4);
    EXPECT_EQ(block[CErrorAnalysis::kTextLetters + 'd' - 'a'], 0);
    // Not a lesson of the statistics, nor a past lesson; the placement is over.
    EXPECT_EQ(Stored().GetTotalPracticeTime(0), 0);
    EXPECT_EQ(doc->GetHistoryLessonCount(), 0);
    EXPECT_FALSE(s.IsAssessmentMode());
    EXPECT_FALSE(doc->GetProfile().IsFreshStart());
    EXPECT_EQ(s.m_nAssessStart, 0);
    EXPECT_EQ(Env().store->fileWrites, 1);
    ExpectComment(0);
}

TEST_F(LessonEnd, PlacementCutNeverLengthensTheText)
{
    Login({.position = 0, .item = 0});
    CClsRmBase& s = Open("ff", 3, [](CLessonRecord& lesson) { lesson.SetStopOnError(true); });
    s.SetAssessmentMode(true);
    s.LoadLesson(true);
    Type("fxf");  // a wrong key holds the position: three keys for two characters
    ASSERT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    EXPECT_EQ(Str(s.GetTypedLog()), "fxf");
    EXPECT_EQ(Str(s.GetText()), "ff");
}

// A course quiz is passed on the speed of the text reached; the errors count
// against the accuracy only.
TEST_F(LessonEnd, TheQuizIsPassedOnTheSpeedNotTheAdjustedSpeed)
{
    Login({.item = 4});
    // Nine characters, two of them wrong (77 %), at exactly the 5 wpm the
    // first level's quiz asks for: the adjusted speed, 4, falls below it.
    const int required = 5;
    CClsRmBase& s = Open("fdsa fdsa", 3);
    Type("f");
    Env().now += 9 * 60000 / 5 / required - 800;
    Type("dxa fdxa");
    ASSERT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    ASSERT_EQ(s.GetWpm(), required);
    ASSERT_LT(s.GetAdjustedWpm(), required);
    EXPECT_EQ(History().GetSyllabusPos(), 2);
    EXPECT_EQ(History().GetCurrentLessonNumber(0), 0);
}

// --- The advanced quiz ---

TEST_F(LessonEnd, PassedAdvancedQuizOpensTheCertificateChoice)
{
    // 23 characters in 2.2 s: 125 wpm; 8 wrong keys give 65 % and an adjusted
    // 82, 9 wrong keys 60.87 % and 76.
    struct Case {
        const char* name;
        int wrongKeys;
        int goal;
        int where;
        Ending ending;
        bool certificate;
        int comment;  // the spoken comment's first clip; 0: none
    };
    const std::vector<Case> cases = {
        {"passed at the goal", 8, 82, CAppState::kFromLesson, Ending::Typed, true, 0},
        {"passed from practice", 8, 82, CAppState::kFromPractice, Ending::Typed, true, 0},
        {"adjusted speed one below the goal", 8, 83, CAppState::kFromLesson, Ending::Typed, false, 120},
        {"60.87 % shows as 61, above 60", 9, 25, CAppState::kFromLesson, Ending::Typed, true, 0},
        {"from a custom lesson", 8, 82, CAppState::kFromDoItYourself, Ending::Typed, false, 0},
        {"ended by the user", 8, 25, CAppState::kFromLesson, Ending::UserEnds, false, 0},
    };
    const std::string text(23, 'f');
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Fresh();
        Login({.position = 25, .item = 0, .goal = row.goal});
        Open(
            text, 3, [](CLessonRecord& lesson) { lesson.m_bAdvancedQuiz = true; }, row.where);
        std::string keys = std::string(static_cast<size_t>(row.wrongKeys), 'x') + text.substr(0, 23 - row.wrongKeys);
        if (row.ending == Ending::UserEnds)
            keys.pop_back();
        Type(keys);
        End(row.ending);
        EXPECT_EQ(hooks->OpenedCertificateChoice(), row.certificate);
        EXPECT_EQ(doc->GetProfile().HasFinishedAdvanced(0), row.certificate);
        EXPECT_FALSE(doc->GetProfile().HasFinishedAdvanced(1));
        ExpectComment(row.comment);
        session.reset();
    }
}

TEST_F(LessonEnd, TheQuizzesAskForAnAccuracyAboveSixtyPercentAsTheResultsShowIt)
{
    // Each key 100 ms after the one before: 120 wpm, far above the goal. The
    // accuracy is judged in whole percent, rounded as the results show it.
    struct Case {
        int chars;
        int wrongKeys;
        int shown;  // percent
        bool passed;
    };
    const Case cases[] = {
        {100, 40, 60, false},  // 60 %
        {81, 32, 60, false},   // 60.49 %
        {200, 79, 61, true},   // 60.5 %
        {141, 55, 61, true},   // 60.99 %
        {100, 39, 61, true},   // 61 %
    };
    const std::string shownAs[2] = {"Accuracy 60%.", "Accuracy 61%."};
    for (const Case& row : cases) {
        for (const bool advanced : {true, false}) {
            SCOPED_TRACE(std::to_string(row.wrongKeys) + " of " + std::to_string(row.chars) +
                         (advanced ? " keys wrong, the advanced quiz" : " keys wrong, a course quiz"));
            Fresh();
            const std::string text(static_cast<size_t>(row.chars), 'f');
            if (advanced) {
                Login({.position = 25, .item = 0, .goal = 25});
                Open(text, 3, [](CLessonRecord& lesson) { lesson.m_bAdvancedQuiz = true; });
            } else {
                Login({.item = 4});
                Open(text, 3);
            }
            Type(std::string(static_cast<size_t>(row.wrongKeys), 'x') +
                 text.substr(0, static_cast<size_t>(row.chars - row.wrongKeys)));
            End(Ending::Typed);
            EXPECT_EQ(session->GetAccuracyPercent(), row.shown);
            EXPECT_TRUE(hooks->Has("SetResult", shownAs[row.shown - 60])) << "the results show the figure judged";
            if (advanced) {
                EXPECT_EQ(hooks->OpenedCertificateChoice(), row.passed);
                EXPECT_EQ(doc->GetProfile().HasFinishedAdvanced(0), row.passed);
            } else {
                EXPECT_EQ(History().GetSyllabusPos(), row.passed ? 2 : 1);
            }
            session.reset();
        }
    }
}

// --- The spoken comment's flags ---

TEST_F(LessonEnd, BecomingIntermediateIsSpokenOfAndTheFlagsCleared)
{
    for (const bool spoken : {true, false}) {
        SCOPED_TRACE(spoken ? "spoken comments on" : "spoken comments off");
        Fresh();
        Login({.position = 10, .item = 0}, spoken);
        ASSERT_TRUE(History().GetLessonInfo().IsEvaluation());
        Open("fdsa fdsa", 3);
        Type("fdsa fdsa");
        // The quiz passed made the learner intermediate; the comment went by.
        EXPECT_EQ(History().GetSyllabusPos(), 11);
        EXPECT_FALSE(History().IsJustIntermediate());
        EXPECT_FALSE(History().IsJustMasteredAll());
        ExpectComment(spoken ? 161 : 0);
        session.reset();
    }
}

// --- Ends that stop early ---

TEST_F(LessonEnd, DownloadFlowStopsBeforeTheEndWork)
{
    Login({});
    CClsRmBase& s = Open("fdsa fdsa", 3, nullptr, 8);
    Type("fd");
    s.m_strResult = "before";
    s.TimeUp();
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateRunning);  // as the caller left it
    EXPECT_EQ(doc->GetLessonOutcome(), 0);
    EXPECT_EQ(Str(s.m_strResult), "before");
    EXPECT_EQ(doc->GetHistoryLessonCount(), 0);
    EXPECT_EQ(Env().store->fileWrites, 0);
    EXPECT_TRUE(hooks->log.empty());
}

TEST_F(LessonEnd, WithoutALessonOnlyTheResultIsHandedOn)
{
    Login({});
    app->m_nWhereFrom = CAppState::kFromLesson;
    doc->SetLessonOutcome(3);  // an earlier lesson's
    doc->SetResultFlag(false);
    CClsRmBase s;
    s.m_strResult = "last time";
    s.m_nAssessStart = 1234;
    s.TimeUp();
    EXPECT_EQ(s.m_nAssessStart, 0);
    EXPECT_EQ(hooks->log, tutor_test::Log{"SetResult last time (no coach)"});
    EXPECT_EQ(doc->GetLessonOutcome(), 3);
    EXPECT_FALSE(doc->GetResultFlag());
    EXPECT_EQ(Env().store->fileWrites, 0);
}

}  // namespace
