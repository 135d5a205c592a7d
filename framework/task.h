// Tasks: work that happens over time without an event of its own. A TTask
// lives in a TTaskList that somebody updates regularly (the platform's
// per-frame and restore lists, one list per modal window layer). TAnimTask is
// the timed task: its tick runs when its due time on a clock has come, once
// or repeatedly.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

class TClock;

class TTask {
public:
    // GetDelay's answers besides a number of milliseconds.
    static constexpr uint32_t kNotDue = UINT32_MAX;         // nothing in time will make it ready
    static constexpr uint32_t kEveryPass = UINT32_MAX - 1;  // ready again on every pass

    virtual ~TTask() = default;

    // Whether Run should be called in this update pass. `mode` is
    // TTaskList::kModeNormal or TTaskList::kModeDrawing.
    virtual bool IsReady(int mode);

    // How long until the task is ready in a normal pass: 0 when it is ready
    // now, kEveryPass when it stays ready after each run, kNotDue when only
    // something other than time can make it ready. Whoever updates the list
    // uses it to sleep until the next pass is due; a task that overrides
    // IsReady overrides this too. The base is ready on every pass.
    virtual uint32_t GetDelay();

    // Does the task's work. True keeps the task in its list; false ends it
    // and the list deletes it.
    virtual bool Run() = 0;
};

class TTaskList {
public:
    // Update modes: the normal pass (the event pump's tick, the window
    // manager's update, the restore list) and the pass inside frame drawing.
    static constexpr int kModeNormal = 0;
    static constexpr int kModeDrawing = 1;

    TTaskList() = default;
    ~TTaskList();

    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    // Appends the task; the list owns it from now on. No check for duplicates.
    void Add(TTask* task);

    // Hands the task back to the caller, who owns it again. False when the
    // task is not in the list. During an update pass the task is skipped for
    // the rest of the pass and taken out when the pass ends.
    bool Remove(TTask* task);

    // Runs every ready task in insertion order. A task whose Run returns
    // false is deleted at once. Tasks added during the pass are reached in it,
    // unless added while the last task was running. Removal and deletion
    // requested during the pass take effect when it ends.
    void Update(int mode);

    // Deletes every task. During an update pass every task present is skipped
    // from now on and deleted when the pass ends, the running one included.
    void Clear();

    bool IsUpdating() const { return m_updateDepth > 0; }
    // Tasks in the list, not counting those waiting to leave it.
    int Count() const;

    // The shortest delay of the tasks in the list (TTask::GetDelay), with
    // `everyPassDelay` standing for the tasks that are ready on every pass;
    // TTask::kNotDue when no task is waiting for a time.
    uint32_t GetDelay(uint32_t everyPassDelay) const;

private:
    // One node per Add. Removal and deletion during a pass are marked on the
    // node, never looked up by task address: a task freed during the pass
    // may have its address reused by a task added later in the same pass.
    struct Entry {
        std::unique_ptr<TTask> task;  // null once the task has been deleted
        bool removed = false;         // hand back when the pass ends
        bool deleteLater = false;     // delete when the pass ends
    };

    bool IsLive(const Entry& entry) const { return entry.task && !entry.removed && !entry.deleteLater; }
    void FinishPass();

    std::list<Entry> m_tasks;
    int m_updateDepth = 0;
    bool m_needsSweep = false;
};

class TAnimTask : public TTask {
public:
    // A due time of kStopped means the task is stopped.
    static constexpr int32_t kStopped = -1;

    // Runs on `clock` (not owned), or on the platform timer when null. A new
    // task is due at once, though nothing runs it until it is in a list.
    explicit TAnimTask(TClock* clock = nullptr);

    // The time of the task's clock.
    uint32_t GetTime() const;

    // Due `delay` ms after now (when restarting from now or when stopped) or
    // after the previous due time; repeating every `delay` ms when `repeat`.
    // With `catchUp` a late run ticks once for every interval missed, up to a
    // second's worth. Returns the delay.
    int32_t Start(int32_t delay, bool repeat, bool restartFromNow, bool catchUp);

    // Parks the task in its list: no longer due, not run in drawing.
    void Stop();

    bool IsStopped() const { return m_dueTime == kStopped; }

    // -1 when stopped, else time minus due time (negative while not yet due;
    // 1 ms before the due time also reads -1).
    int32_t GetOverdue() const;

    void SetRunInDrawing(bool runInDrawing) { m_runInDrawing = runInDrawing; }

    // Moves the task onto another clock (null: the platform timer), keeping
    // the time that remains until its due time. A stopped task stays stopped.
    void SetClock(TClock* clock);
    TClock* GetClock() const { return m_clock; }

    int32_t GetDueTime() const { return m_dueTime; }
    int32_t GetInterval() const { return m_interval; }

    // Drawing pass: the run-in-drawing flag. Otherwise: running and due.
    bool IsReady(int mode) override;

    // Stopped: kNotDue. Due later: the time that remains (kNotDue while its
    // clock is paused). Due now: 0, or kEveryPass when its last run left it
    // due (a task without an interval, which asks to run on every pass).
    uint32_t GetDelay() override;

    // Moves the due time on (to now first when more than a second late) and
    // ticks; with catch-up, ticks again while still behind.
    bool Run() override;

    // The task's work; true keeps the task.
    virtual bool OnTick() = 0;

private:
    void SetDueTime(uint32_t time);

    bool m_runInDrawing = false;
    int32_t m_dueTime = kStopped;
    int32_t m_interval = 0;
    bool m_restartFromNow = false;
    bool m_catchUp = false;
    bool m_dueAfterRun = false;  // the last run left the task due (no interval)
    TClock* m_clock = nullptr;
};
