#include "framework/task.h"

#include <algorithm>
#include <vector>

#include "framework/clock.h"
#include "framework/platform_timer.h"

// ---------------------------------------------------------------------------
// TTask

bool TTask::IsReady(int /*mode*/)
{
    return true;
}

uint32_t TTask::GetDelay()
{
    return kEveryPass;
}

// ---------------------------------------------------------------------------
// TTaskList

TTaskList::~TTaskList()
{
    Clear();
}

void TTaskList::Add(TTask* task)
{
    if (task == nullptr) {
        return;
    }
    Entry entry;
    entry.task.reset(task);
    m_tasks.push_back(std::move(entry));
}

bool TTaskList::Remove(TTask* task)
{
    if (task == nullptr) {
        return false;
    }
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        Entry& entry = *it;
        if (entry.task.get() != task || entry.removed) {
            continue;
        }
        if (IsUpdating()) {
            // Skipped from now on; handed back when the pass ends. A task the
            // pass was going to delete (the list was cleared) now belongs to
            // the caller instead.
            entry.removed = true;
            entry.deleteLater = false;
            m_needsSweep = true;
        } else {
            entry.task.release();
            m_tasks.erase(it);
        }
        return true;
    }
    return false;
}

void TTaskList::Update(int mode)
{
    // Nodes are never unlinked while a pass runs (nested passes included), so
    // the walk never touches a freed node; FinishPass tidies up afterwards.
    struct PassScope {
        TTaskList& list;
        explicit PassScope(TTaskList& l) : list(l) { ++list.m_updateDepth; }
        ~PassScope()
        {
            if (--list.m_updateDepth == 0) {
                list.FinishPass();
            }
        }
    } scope(*this);

    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        const auto next = std::next(it);
        Entry& entry = *it;
        if (IsLive(entry) && entry.task->IsReady(mode) && !entry.task->Run()) {
            // Finished: deleted at once, whatever was asked of it meanwhile.
            // reset() clears the node before the destructor runs, so list
            // calls from the destructor no longer see the task.
            entry.task.reset();
            m_needsSweep = true;
        }
        it = next;
    }
}

void TTaskList::FinishPass()
{
    if (!m_needsSweep) {
        return;
    }
    m_needsSweep = false;

    std::vector<std::unique_ptr<TTask>> doomed;
    for (auto it = m_tasks.begin(); it != m_tasks.end();) {
        Entry& entry = *it;
        if (entry.task && entry.deleteLater) {
            doomed.push_back(std::move(entry.task));
        } else if (entry.task && entry.removed) {
            entry.task.release();  // the caller of Remove owns it again
        } else if (entry.task) {
            ++it;
            continue;
        }
        it = m_tasks.erase(it);
    }
    // The list is consistent before any destructor runs, since destructors
    // may add or remove tasks.
    for (auto& task : doomed) {
        task.reset();
    }
}

void TTaskList::Clear()
{
    if (IsUpdating()) {
        for (Entry& entry : m_tasks) {
            if (entry.task && !entry.removed) {
                entry.deleteLater = true;
                m_needsSweep = true;
            }
        }
        return;
    }

    std::list<Entry> doomed;
    doomed.swap(m_tasks);
    m_needsSweep = false;
    for (Entry& entry : doomed) {
        entry.task.reset();
    }
}

int TTaskList::Count() const
{
    int count = 0;
    for (const Entry& entry : m_tasks) {
        if (IsLive(entry)) {
            ++count;
        }
    }
    return count;
}

uint32_t TTaskList::GetDelay(uint32_t everyPassDelay) const
{
    uint32_t delay = TTask::kNotDue;
    for (const Entry& entry : m_tasks) {
        if (!IsLive(entry))
            continue;
        uint32_t task = entry.task->GetDelay();
        if (task == TTask::kEveryPass)
            task = everyPassDelay;
        delay = std::min(delay, task);
    }
    return delay;
}

// ---------------------------------------------------------------------------
// TAnimTask
//
// Times are unsigned 32-bit milliseconds; "is it due", "how late" and "still
// behind" are signed differences, so they hold across the wrap and when a
// clock is set back.

namespace {

int32_t Difference(uint32_t later, uint32_t earlier)
{
    return static_cast<int32_t>(later - earlier);
}

}  // namespace

TAnimTask::TAnimTask(TClock* clock) : m_clock(clock)
{
    SetDueTime(GetTime());
}

uint32_t TAnimTask::GetTime() const
{
    return m_clock ? m_clock->GetTime() : GetPlatformTimer();
}

void TAnimTask::SetDueTime(uint32_t time)
{
    // The one value that means "stopped" is never a due time: it becomes the
    // next millisecond.
    m_dueTime = static_cast<int32_t>(time == static_cast<uint32_t>(kStopped) ? 0u : time);
}

int32_t TAnimTask::Start(int32_t delay, bool repeat, bool restartFromNow, bool catchUp)
{
    m_restartFromNow = restartFromNow;
    m_catchUp = catchUp;
    m_dueAfterRun = false;
    const uint32_t from = (restartFromNow || IsStopped()) ? GetTime() : static_cast<uint32_t>(m_dueTime);
    SetDueTime(from + static_cast<uint32_t>(delay));
    m_interval = repeat ? delay : 0;
    return delay;
}

void TAnimTask::Stop()
{
    m_dueTime = kStopped;
    m_runInDrawing = false;
}

int32_t TAnimTask::GetOverdue() const
{
    if (IsStopped()) {
        return -1;
    }
    return Difference(GetTime(), static_cast<uint32_t>(m_dueTime));
}

void TAnimTask::SetClock(TClock* clock)
{
    if (IsStopped()) {
        m_clock = clock;
        return;
    }
    const uint32_t remaining = static_cast<uint32_t>(m_dueTime) - GetTime();
    m_clock = clock;
    SetDueTime(GetTime() + remaining);
}

bool TAnimTask::IsReady(int mode)
{
    if (mode == TTaskList::kModeDrawing) {
        return m_runInDrawing;
    }
    return !IsStopped() && Difference(GetTime(), static_cast<uint32_t>(m_dueTime)) >= 0;
}

uint32_t TAnimTask::GetDelay()
{
    if (IsStopped())
        return kNotDue;
    const int32_t overdue = Difference(GetTime(), static_cast<uint32_t>(m_dueTime));
    if (overdue < 0)
        return (m_clock && m_clock->IsPaused()) ? kNotDue : static_cast<uint32_t>(-static_cast<int64_t>(overdue));
    // A task with an interval that is still behind after its run catches up
    // on the next pass; one without an interval that stays due is a task
    // that runs on every pass.
    return m_dueAfterRun ? kEveryPass : 0;
}

bool TAnimTask::Run()
{
    const uint32_t now = GetTime();
    if (Difference(now, static_cast<uint32_t>(m_dueTime)) > 1000) {
        // More than a second late: the missed ticks are dropped.
        SetDueTime(GetTime());
    }

    bool keep = false;
    do {
        const uint32_t from = m_restartFromNow ? now : static_cast<uint32_t>(m_dueTime);
        SetDueTime(from + static_cast<uint32_t>(m_interval));
        keep = OnTick();
        // Catching up needs a positive interval to make progress, and ends
        // when the tick stopped the task.
    } while (keep && m_catchUp && m_interval > 0 && !IsStopped() &&
             Difference(now, static_cast<uint32_t>(m_dueTime)) > 0);
    m_dueAfterRun = m_interval == 0 && !IsStopped() && Difference(now, static_cast<uint32_t>(m_dueTime)) >= 0;
    return keep;
}
