#include "framework/task.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "framework/clock.h"
#include "framework/platform_timer.h"

namespace {

// A fixture that drives the platform timer by hand and records what tasks do.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPlatformTimerSource([this] { return now; });
    }
    void TearDown() override { SetPlatformTimerSource(nullptr); }

    uint32_t now = 0;
    std::vector<std::string> events;
};

// A plain task: logs its runs and its destruction, then does what `body` says.
class LogTask : public TTask {
public:
    LogTask(std::string name, std::vector<std::string>& log, std::function<bool()> body = nullptr)
        : m_name(std::move(name)), m_log(log), m_body(std::move(body))
    {
    }
    ~LogTask() override { m_log.push_back("delete " + m_name); }
    bool Run() override
    {
        m_log.push_back("run " + m_name);
        return m_body ? m_body() : true;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    std::function<bool()> m_body;
};

// A timed task that counts its ticks and notes the due time of each.
class CountTask : public TAnimTask {
public:
    explicit CountTask(TClock* clock = nullptr) : TAnimTask(clock) {}
    bool OnTick() override
    {
        ++ticks;
        dueAtTick.push_back(GetDueTime());
        return onTick ? onTick(*this) : true;
    }

    int ticks = 0;
    std::vector<int32_t> dueAtTick;
    std::function<bool(CountTask&)> onTick;
};

using Events = std::vector<std::string>;

// ---------------------------------------------------------------------------
// TTaskList

TEST_F(TaskTest, RunsInOrderAndDeletesFinishedTasksAtOnce)
{
    TTaskList list;
    list.Add(new LogTask("a", events, [] { return false; }));
    list.Add(new LogTask("b", events));
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "delete a", "run b"}));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(TaskTest, RemoveHandsTheTaskBack)
{
    TTaskList list;
    auto* task = new LogTask("a", events);
    list.Add(task);
    EXPECT_TRUE(list.Remove(task));
    EXPECT_FALSE(list.Remove(task));
    EXPECT_EQ(list.Count(), 0);
    list.Update(TTaskList::kModeNormal);
    EXPECT_TRUE(events.empty());
    delete task;  // ours again
}

TEST_F(TaskTest, RemovalDuringAPass)
{
    // a removes itself and goes on (kept alive, handed back after the pass);
    // b removes itself and ends (deleted); c removes d, which is then skipped.
    TTaskList list;
    LogTask* a = nullptr;
    LogTask* b = nullptr;
    LogTask* d = nullptr;
    a = new LogTask("a", events, [&] {
        EXPECT_TRUE(list.Remove(a));
        EXPECT_EQ(list.Count(), 3);
        return true;
    });
    b = new LogTask("b", events, [&] {
        list.Remove(b);
        return false;
    });
    bool removedD = false;
    auto* c = new LogTask("c", events, [&] {
        if (!removedD) {
            removedD = true;
            EXPECT_TRUE(list.Remove(d));
        }
        return true;
    });
    d = new LogTask("d", events);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.Add(d);

    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "run b", "delete b", "run c"}));
    EXPECT_EQ(list.Count(), 1);

    events.clear();
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run c"}));

    delete a;
    delete d;
}

TEST_F(TaskTest, ClearDuringAPassDeletesEverythingAfterIt)
{
    TTaskList list;
    list.Add(new LogTask("a", events));
    list.Add(new LogTask("b", events, [&] {
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        return true;
    }));
    list.Add(new LogTask("c", events));

    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "run b", "delete a", "delete b", "delete c"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskTest, ClearedTaskThatEndsIsDeletedOnce)
{
    TTaskList list;
    list.Add(new LogTask("a", events, [&] {
        list.Clear();
        return false;
    }));
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "delete a"}));
}

TEST_F(TaskTest, RemovingAClearedTaskSavesIt)
{
    TTaskList list;
    auto* keep = new LogTask("keep", events);
    list.Add(new LogTask("a", events, [&] {
        list.Clear();
        EXPECT_TRUE(list.Remove(keep));
        return true;
    }));
    list.Add(keep);
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "delete a"}));
    delete keep;
}

TEST_F(TaskTest, TasksAddedDuringAPass)
{
    // Added while a middle task runs: reached in the same pass. Added while
    // the last task runs: first run in the next pass.
    TTaskList list;
    list.Add(new LogTask("a", events, [&] {
        list.Add(new LogTask("x", events));
        return true;
    }));
    list.Add(new LogTask("b", events, [&] {
        static bool once = false;
        if (!once) {
            once = true;
            list.Add(new LogTask("y", events));
        }
        return true;
    }));
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "run b", "run x", "run y"}));
}

TEST_F(TaskTest, AddedWhileTheLastTaskRunsWaitsForTheNextPass)
{
    TTaskList list;
    bool added = false;
    list.Add(new LogTask("a", events, [&] {
        if (!added) {
            added = true;
            list.Add(new LogTask("z", events));
        }
        return true;
    }));
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a"}));
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(events, (Events{"run a", "run a", "run z"}));
}

TEST_F(TaskTest, DestroyingTheListDeletesItsTasks)
{
    {
        TTaskList list;
        list.Add(new LogTask("a", events));
        list.Add(new LogTask("b", events));
    }
    EXPECT_EQ(events, (Events{"delete a", "delete b"}));
}

// Tasks from a two-slot pool: a freed task's address is handed to the next
// task made, as a real allocator may do.
class PoolTask : public TTask {
public:
    explicit PoolTask(std::function<bool()> body) : m_body(std::move(body)) {}
    bool Run() override { return m_body(); }

    static void* operator new(size_t size)
    {
        EXPECT_LE(size, kSlotSize);
        for (int i = 0; i < kSlots; ++i) {
            if (!s_used[i]) {
                s_used[i] = true;
                return s_slots[i];
            }
        }
        throw std::bad_alloc();
    }
    static void operator delete(void* p)
    {
        for (int i = 0; i < kSlots; ++i) {
            if (p == s_slots[i]) {
                s_used[i] = false;
            }
        }
    }

private:
    static constexpr size_t kSlotSize = 128;
    static constexpr int kSlots = 2;
    alignas(std::max_align_t) static inline unsigned char s_slots[kSlots][kSlotSize];
    static inline bool s_used[kSlots] = {};

    std::function<bool()> m_body;
};

TEST_F(TaskTest, AReusedAddressDoesNotMakeANewTaskVanish)
{
    // a removes itself and ends, so it is deleted; then c makes b, which gets
    // a's address. b must run in this pass and stay in the list.
    TTaskList list;
    PoolTask* a = nullptr;
    PoolTask* b = nullptr;
    int bRuns = 0;
    a = new PoolTask([&] {
        list.Remove(a);
        return false;
    });
    const void* addressOfA = a;
    list.Add(a);
    list.Add(new LogTask("c", events, [&] {
        if (b == nullptr) {
            b = new PoolTask([&] {
                ++bRuns;
                return true;
            });
            list.Add(b);
        }
        return true;
    }));
    list.Add(new LogTask("d", events));

    list.Update(TTaskList::kModeNormal);
    ASSERT_EQ(static_cast<const void*>(b), addressOfA);
    EXPECT_EQ(bRuns, 1);
    EXPECT_EQ(list.Count(), 3);

    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(bRuns, 2);
}

TEST_F(TaskTest, AReusedAddressOfARemovedTaskIsNotSkipped)
{
    // a is removed by c and freed by its owner during the pass; the next task
    // made gets its address and is added: it is a new task and runs.
    TTaskList list;
    PoolTask* a = new PoolTask([] { return true; });
    PoolTask* b = nullptr;
    int bRuns = 0;
    list.Add(new LogTask("c", events, [&] {
        if (a != nullptr) {
            list.Remove(a);
            delete a;
            a = nullptr;
            b = new PoolTask([&] {
                ++bRuns;
                return true;
            });
            list.Add(b);
        }
        return true;
    }));
    list.Add(a);
    list.Add(new LogTask("d", events));

    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(bRuns, 1);
    EXPECT_EQ(list.Count(), 3);
}

// ---------------------------------------------------------------------------
// TAnimTask

TEST_F(TaskTest, NewTaskIsDueAtOnce)
{
    now = 300;
    CountTask task;
    EXPECT_FALSE(task.IsStopped());
    EXPECT_EQ(task.GetOverdue(), 0);
    EXPECT_TRUE(task.IsReady(TTaskList::kModeNormal));
    task.Stop();
    EXPECT_EQ(task.GetOverdue(), -1);
    EXPECT_FALSE(task.IsReady(TTaskList::kModeNormal));
}

TEST_F(TaskTest, RepeatingTaskSkipsTicksMissedByMoreThanASecond)
{
    TTaskList list;
    auto* task = new CountTask;
    task->Stop();
    list.Add(task);
    now = 0;
    EXPECT_EQ(task->Start(100, true, false, false), 100);
    EXPECT_EQ(task->GetDueTime(), 100);
    EXPECT_EQ(task->GetOverdue(), -100);

    now = 99;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 0);
    for (uint32_t t : {100u, 200u, 300u}) {
        now = t;
        list.Update(TTaskList::kModeNormal);
    }
    EXPECT_EQ(task->ticks, 3);
    EXPECT_EQ(task->GetDueTime(), 400);

    // Late by 4.6 s: one tick, the next one due an interval from now.
    now = 5000;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 4);
    EXPECT_EQ(task->GetDueTime(), 5100);

    // Late by less than a second without catch-up: one tick, on schedule.
    now = 5450;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 5);
    EXPECT_EQ(task->GetDueTime(), 5200);
}

TEST_F(TaskTest, CatchUpRunsOneTickPerMissedInterval)
{
    TTaskList list;
    auto* task = new CountTask;
    task->Stop();
    list.Add(task);
    now = 0;
    task->Start(100, true, false, true);

    now = 450;  // 350 ms after the due time of 100
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 4);
    EXPECT_EQ(task->GetDueTime(), 500);

    // Exactly a second late: a second's worth of ticks.
    now = 1500;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 4 + 10);
    EXPECT_EQ(task->GetDueTime(), 1500);

    // More than a second late: skipped to now, one tick.
    now = 2501 + 1000;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 15);
    EXPECT_EQ(task->GetDueTime(), 3601);
}

TEST_F(TaskTest, CatchUpEndsWhenATickStopsTheTask)
{
    CountTask task;
    now = 0;
    task.Start(100, true, false, true);
    task.onTick = [](CountTask& self) {
        if (self.ticks == 2) {
            self.Stop();
        }
        return true;
    };
    now = 900;
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(task.ticks, 2);
    EXPECT_TRUE(task.IsStopped());
}

TEST_F(TaskTest, CatchUpWithoutAPositiveIntervalTicksOnce)
{
    // A one-shot task (interval 0) with catch-up whose tick keeps returning
    // true: one tick per pass, not an endless loop.
    CountTask task;
    now = 0;
    task.Start(50, false, false, true);
    task.onTick = [](CountTask& self) { return self.ticks < 1000; };
    now = 500;
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(task.ticks, 1);

    CountTask negative;
    negative.Start(-20, true, false, true);
    negative.onTick = [](CountTask& self) { return self.ticks < 1000; };
    EXPECT_TRUE(negative.Run());
    EXPECT_EQ(negative.ticks, 1);
}

TEST_F(TaskTest, OneShotTaskRunsUntilItsTickStopsIt)
{
    TTaskList list;
    auto* task = new CountTask;
    now = 0;
    task->Start(50, false, false, false);
    int passes = 0;
    task->onTick = [&](CountTask& self) {
        if (++passes == 2) {
            self.Stop();
        }
        return true;
    };
    list.Add(task);
    now = 60;
    list.Update(TTaskList::kModeNormal);
    list.Update(TTaskList::kModeNormal);
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 2);
    EXPECT_EQ(list.Count(), 1);  // stopped, not removed
}

TEST_F(TaskTest, RestartFromNowSchedulesFromThePresent)
{
    CountTask task;
    now = 0;
    task.Start(200, true, true, false);
    EXPECT_EQ(task.GetDueTime(), 200);
    now = 250;
    task.Run();
    EXPECT_EQ(task.GetDueTime(), 450);

    // Starting again without restart-from-now counts from the last due time.
    task.Start(30, true, false, false);
    EXPECT_EQ(task.GetDueTime(), 480);
}

TEST_F(TaskTest, TickReturningFalseEndsTheTask)
{
    TTaskList list;
    auto* task = new CountTask;
    task->onTick = [](CountTask&) { return false; };
    list.Add(task);
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskTest, DrawingPassRunsOnlyRunInDrawingTasks)
{
    TTaskList list;
    now = 0;
    auto* drawn = new CountTask;
    auto* plain = new CountTask;
    drawn->Start(1000, true, false, false);
    plain->Start(0, true, true, false);
    drawn->SetRunInDrawing(true);
    list.Add(drawn);
    list.Add(plain);

    // In drawing the flag decides, due or not.
    list.Update(TTaskList::kModeDrawing);
    EXPECT_EQ(drawn->ticks, 1);
    EXPECT_EQ(plain->ticks, 0);

    // The normal pass runs what is due.
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(drawn->ticks, 1);
    EXPECT_EQ(plain->ticks, 1);

    // Stopping clears the flag.
    drawn->Stop();
    list.Update(TTaskList::kModeDrawing);
    EXPECT_EQ(drawn->ticks, 1);
}

TEST_F(TaskTest, TasksOnAPausedClockStandStill)
{
    TClock clock;
    now = 1000;
    clock.Start();
    TTaskList list;
    auto* task = new CountTask(&clock);
    task->Start(300, true, true, false);
    list.Add(task);

    now = 1200;
    clock.Pause();
    now = 9000;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 0);
    EXPECT_EQ(task->GetOverdue(), -100);

    clock.Start();
    now = 9099;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 0);
    now = 9100;
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 1);
    EXPECT_EQ(task->GetDueTime(), 600);
}

TEST_F(TaskTest, SetClockKeepsTheTimeThatRemains)
{
    TClock clock;
    now = 1000;
    clock.Start();
    now = 1400;  // clock at 400

    CountTask task;  // on the platform timer
    task.Start(500, false, true, false);
    EXPECT_EQ(task.GetDueTime(), 1900);
    task.SetClock(&clock);
    EXPECT_EQ(task.GetClock(), &clock);
    EXPECT_EQ(task.GetDueTime(), 900);
    EXPECT_EQ(task.GetOverdue(), -500);

    // Overdue tasks stay overdue by the same amount.
    now = 2000;  // clock at 1000, 100 late
    task.SetClock(nullptr);
    EXPECT_EQ(task.GetOverdue(), 100);

    // A stopped task stays stopped.
    task.Stop();
    task.SetClock(&clock);
    EXPECT_TRUE(task.IsStopped());
}

TEST_F(TaskTest, ClockThatJumpsBackwards)
{
    TClock clock;
    now = 0;
    clock.Start();
    now = 4900;
    auto* task = new CountTask(&clock);
    task->Start(100, true, false, false);
    task->SetRunInDrawing(true);
    TTaskList list;
    list.Add(task);

    // Set back by almost five seconds: not due, and not "late".
    clock.SetTime(100);
    list.Update(TTaskList::kModeNormal);
    EXPECT_EQ(task->ticks, 0);
    EXPECT_EQ(task->GetOverdue(), -4900);

    // Drawing runs it all the same; its schedule moves on by the interval
    // instead of jumping to the clock's present.
    list.Update(TTaskList::kModeDrawing);
    EXPECT_EQ(task->ticks, 1);
    EXPECT_EQ(task->GetDueTime(), 5100);

    // The platform timer going back behaves the same.
    now = 0;
    CountTask onTimer;
    onTimer.Start(100, true, false, true);
    now = 0xFFFFF000u;  // 4096 ms back
    EXPECT_FALSE(onTimer.IsReady(TTaskList::kModeNormal));
    onTimer.Run();
    EXPECT_EQ(onTimer.ticks, 1);
    EXPECT_EQ(onTimer.GetDueTime(), 200);
}

TEST_F(TaskTest, DueTimesAcrossTheTimerWrap)
{
    now = 0xFFFFFF00u;
    CountTask task;
    task.Start(100, true, false, true);
    EXPECT_EQ(static_cast<uint32_t>(task.GetDueTime()), 0xFFFFFF64u);

    now = 0x10u;  // 272 ms on; 172 ms late
    EXPECT_TRUE(task.IsReady(TTaskList::kModeNormal));
    EXPECT_EQ(task.GetOverdue(), 172);
    task.Run();
    EXPECT_EQ(task.ticks, 2);
    EXPECT_EQ(task.GetDueTime(), 0x2C);

    // A drawing run of a catch-up task whose due time lies beyond the wrap
    // ticks once and stops: the due time is ahead, not behind.
    now = 0xFFFFFFF0u;
    CountTask ahead;
    ahead.Start(0x60, true, false, true);
    ahead.onTick = [](CountTask& self) { return self.ticks < 1000; };
    ahead.Run();
    EXPECT_EQ(ahead.ticks, 1);
}

// ---------------------------------------------------------------------------
// Delays: how long the owner of a list may sleep before its next pass.

TEST_F(TaskTest, DelayOfATimedTask)
{
    struct Case {
        const char* what;
        std::function<void(CountTask&, TClock&)> setUp;
        uint32_t delay;
    };
    // The clock starts at platform time 1000 and runs unless a case pauses it.
    const Case cases[] = {
        {"new: due at once", [](CountTask&, TClock&) {}, 0},
        {"stopped", [](CountTask& t, TClock&) { t.Stop(); }, TTask::kNotDue},
        {"due in 30 ms", [](CountTask& t, TClock&) { t.Start(30, false, true, false); }, 30},
        {"due 1 ms from now", [](CountTask& t, TClock&) { t.Start(1, true, true, false); }, 1},
        {"late", [](CountTask& t, TClock&) { t.Start(-50, false, true, false); }, 0},
        {"its paused clock never brings it",
         [](CountTask& t, TClock& c) {
             t.Start(30, false, true, false);
             c.Pause();
         },
         TTask::kNotDue},
        {"due already on a paused clock", [](CountTask&, TClock& c) { c.Pause(); }, 0},
        {"repeats on every pass: runs again on the next one",
         [](CountTask& t, TClock&) {
             t.Start(0, true, true, false);
             t.Run();
         },
         TTask::kEveryPass},
        {"one-shot whose tick does not stop it",
         [](CountTask& t, TClock&) {
             t.Start(0, false, false, false);
             t.Run();
         },
         TTask::kEveryPass},
        {"restarted by its own tick with a delay",
         [](CountTask& t, TClock&) {
             t.onTick = [](CountTask& self) {
                 self.Start(40, false, true, false);
                 return true;
             };
             t.Run();
         },
         40},
        {"restarted after it ran",
         [](CountTask& t, TClock&) {
             t.Start(0, true, true, false);
             t.Run();
             t.Start(0, true, true, false);
         },
         0},
        {"an interval, still behind after its run: catches up at once",
         [this](CountTask& t, TClock&) {
             t.Start(100, true, false, false);
             now += 300;  // 200 ms late
             t.Run();
         },
         0},
        {"an interval, run on time",
         [this](CountTask& t, TClock&) {
             t.Start(100, true, true, false);
             now += 100;
             t.Run();
         },
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now = 1000;
        TClock clock;
        clock.Start();
        now = 1500;
        CountTask task(&clock);
        c.setUp(task, clock);
        EXPECT_EQ(task.GetDelay(), c.delay);
    }
}

TEST_F(TaskTest, DelayOfAList)
{
    TTaskList list;
    EXPECT_EQ(list.GetDelay(12), TTask::kNotDue);  // empty: nothing to wake for

    auto* stopped = new CountTask;
    stopped->Stop();
    list.Add(stopped);
    EXPECT_EQ(list.GetDelay(12), TTask::kNotDue);

    auto* later = new CountTask;
    later->Start(30, false, true, false);
    list.Add(later);
    EXPECT_EQ(list.GetDelay(12), 30u);

    // A plain task is ready on every pass: the caller says when that is.
    auto* plain = new LogTask("plain", events);
    list.Add(plain);
    EXPECT_EQ(list.GetDelay(12), 12u);
    EXPECT_EQ(list.GetDelay(45), 30u);

    // A task handed back no longer counts.
    ASSERT_TRUE(list.Remove(plain));
    delete plain;
    EXPECT_EQ(list.GetDelay(12), 30u);

    auto* soon = new CountTask;
    soon->Start(4, false, true, false);
    list.Add(soon);
    EXPECT_EQ(list.GetDelay(12), 4u);
    now += 4;
    EXPECT_EQ(list.GetDelay(12), 0u);
}

}  // namespace
