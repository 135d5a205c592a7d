// The end of a syllabus lesson (CClsRmBase::FinishLesson: outcome,
// statistics, error analysis, past lessons, progress, coach and the save of
// every record to the prefs file) for a user with 100, 1,000 and 5,000 past
// lessons, each also a lesson of the statistics. Floor, on the same store:
// TPrefs::Save alone, as a benchmark of its own and, in the end's counters,
// right after each end (finish_ms, save_ms and above_ms, medians). Beside
// them, the statistics' records written into the store without the file: a
// save sets only the entries added since the last one, while the first save
// after a login sets them all. Target: at most 10 ms above the floor at 5,000
// lessons and 3 ms at 1,000, and under 100 ms in all at 1,000 lessons (the
// results panel waits on it).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "framework/prefs.h"
#include "framework/settings.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_store.h"
#include "tutor/teach.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"

namespace {

namespace fs = std::filesystem;

const std::string kLessonText =
    "the quick brown fox jumps over the lazy dog and then runs far away from the farm before dark";

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A user with `pastLessons` past lessons (and as many lessons in the
// statistics) in a prefs file of a temporary folder, logged in at a plain
// syllabus lesson.
class LessonEndWorld {
public:
    explicit LessonEndWorld(int pastLessons)
    {
        std::string dir = (fs::temp_directory_path() / "tolva-lesson-end-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr)
            return;
        m_dir = dir;
        SetRootDirectories(m_dir, m_dir, m_dir);
        SetPlatformTimerSource([this] { return now; });
        Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false),
            "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/\a456789123.0\a");
        std::string phrases = "-\aAccuracy %d%%. \a%s %d %s. \a%d error. \a%d errors. \aAdjusted %d%s.\a";
        for (int i = 6; i < 32; ++i)
            phrases += "Remark " + std::to_string(i) + ".\a";
        phrases += "Keys\aSpeed\a wpm\a kpm\a";
        Put(CContentSet::FileName(CTeach::kPhraseSet, false), phrases);
        for (int item = 0; item < 6; ++item) {
            LessonDefinition d;
            d.position = 5;
            d.item = item;
            d.title = ("Lesson 5." + std::to_string(item)).c_str();
            d.content = kLessonText.c_str();
            d.locationCode = "LL_LAPTOP";
            d.characters = "uie";
            d.syllabusLessonNumber = 5;
            d.evaluation = item == 5;
            Put(LessonDefinitionFileName(FirstLessonNumber(0, 5) + item), EncodeLessonDefinition(d));
        }

        SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
        SetGlobal("installkey", "/opt/tolva");
        auto file = std::make_unique<CPrefsFileStore>(std::make_unique<TPrefs>(true));
        m_prefs = &file->GetPrefs();
        CAppPrefs* appPrefs = CAppPrefs::Create(std::move(file));
        m_prefs->SetString("name", "Ana", m_prefs->GetUserCount(), false);
        appPrefs->SetCurrentUser(0);
        const int user = appPrefs->GetCurrentUserIndex();
        m_prefs->SetInt("m_nSyllabusPos[0]", 5, user, false);
        m_prefs->SetInt("m_nCurrentLesNum[0]", 1, user, false);

        CAppState::AllowRecreateForTests();
        m_app = CAppState::GetInstance();
        m_doc = m_app->GetDocument();
        m_doc->UserLogin();
        CLessonRecord& lesson = m_doc->GetHistory().GetCurrentLesson();
        lesson.SetContent(kLessonText.c_str());
        lesson.SetLessonType(3);
        lesson.SetMaxErrors(255);
        for (int i = 0; i < pastLessons; ++i) {
            lesson.SetTitle(("Past lesson " + std::to_string(i)).c_str());
            m_doc->AddToHistory();
            m_doc->GetStats().AddSession(0, i % 7, 60000 + i, 250 + i % 50, 3, "Past lesson", "uie", 30);
        }
        lesson.SetTitle("Lesson 5.1");
        m_doc->SaveAll();
        m_app->m_nWhereFrom = CAppState::kFromLesson;
    }
    ~LessonEndWorld()
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        CAppPrefs::Destroy();
        SetPlatformTimerSource(nullptr);
        ResetFileSystem();
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }
    LessonEndWorld(const LessonEndWorld&) = delete;
    LessonEndWorld& operator=(const LessonEndWorld&) = delete;

    bool Ok() const { return !m_dir.empty(); }

    // A session that has typed the whole lesson but for its last key, 150 ms
    // a key with a few wrong ones.
    std::unique_ptr<CClsRmBase> TypedLesson()
    {
        auto session = std::make_unique<CClsRmBase>();
        session->m_nDocMode = m_doc->GetMode();
        session->LoadLesson(true);
        session->BeginTyping();
        bool handled = false;
        bool correct = false;
        for (size_t i = 0; i + 1 < kLessonText.size(); ++i) {
            now += 150;
            session->OnKey(i % 17 == 16 ? '#' : static_cast<uint8_t>(kLessonText[i]), &handled, &correct);
        }
        now += 150;
        return session;
    }

    TPrefs& Prefs() { return *m_prefs; }
    CTolvaDoc& Doc() { return *m_doc; }
    double FileBytes() const { return static_cast<double>(fs::file_size(fs::path(m_dir) / "prefs.dat")); }

    uint32_t now = 1000;

private:
    void Put(const TSharedString& name, const std::string& bytes)
    {
        m_files.push_back(bytes);
        RegisterMemoryFile(name, m_files.back().data(), static_cast<int>(m_files.back().size()));
    }

    std::string m_dir;
    std::list<std::string> m_files;
    TPrefs* m_prefs = nullptr;
    CAppState* m_app = nullptr;
    CTolvaDoc* m_doc = nullptr;
};

// Each iteration also writes the store to its file alone, right after the
// end, so that the two are measured under the same load of the machine: the
// counters give the medians of both (ms) and of the difference.
void BM_FinishLesson(benchmark::State& state)
{
    LessonEndWorld world(static_cast<int>(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> finish;
    std::vector<double> floor;
    std::vector<double> above;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CClsRmBase> session = world.TypedLesson();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        session->FinishLesson();
        const Clock::time_point finished = Clock::now();
        state.PauseTiming();
        world.Prefs().Save();
        const Clock::time_point saved = Clock::now();
        finish.push_back(std::chrono::duration<double, std::milli>(finished - start).count());
        floor.push_back(std::chrono::duration<double, std::milli>(saved - finished).count());
        above.push_back(finish.back() - floor.back());
        session.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = world.FileBytes();
    state.counters["finish_ms"] = Median(finish);
    state.counters["save_ms"] = Median(floor);
    state.counters["above_ms"] = Median(above);
}
BENCHMARK(BM_FinishLesson)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(30)->Unit(benchmark::kMillisecond);

// The floor: the same store written to its file.
void BM_PrefsSave(benchmark::State& state)
{
    LessonEndWorld world(static_cast<int>(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        if (!world.Prefs().Save())
            state.SkipWithError("the save failed");
    }
    state.counters["file_bytes"] = world.FileBytes();
}
BENCHMARK(BM_PrefsSave)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(30)->Unit(benchmark::kMillisecond);

// The statistics' records written into the store, without the file, after
// an earlier save: what the end of a lesson adds to them.
void BM_StatsRecords(benchmark::State& state)
{
    LessonEndWorld world(static_cast<int>(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state)
        world.Doc().GetStats().Save(false);
}
BENCHMARK(BM_StatsRecords)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(30)->Unit(benchmark::kMillisecond);

// The same, as the first save after a login: every lesson of the statistics.
void BM_StatsRecordsAfterLogin(benchmark::State& state)
{
    LessonEndWorld world(static_cast<int>(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        world.Doc().GetStats().Load();
        state.ResumeTiming();
        world.Doc().GetStats().Save(false);
    }
}
BENCHMARK(BM_StatsRecordsAfterLogin)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
