/*
 * Answers the window manager's questions about the platform from TPlatform::Get(), looked up
 * afresh on every call, so the host works whether or not a platform object exists at that moment.
 * Without one, each answer has its own fallback: the platform timer, a window in the foreground, a
 * ready and usable display, not full screen, a quit request that does nothing, and a task list of
 * the host's own.
 */
#include "ui/window_manager_host.h"

#include <cstring>

#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "framework/task.h"

namespace {

class TPlatformWindowManagerHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override
    {
        TPlatform* platform = TPlatform::Get();
        return platform ? platform->GetTimer() : GetPlatformTimer();
    }

    bool IsForeground() override
    {
        TPlatform* platform = TPlatform::Get();
        return !platform || platform->IsForeground();
    }

    bool IsFullScreen() override
    {
        TPlatform* platform = TPlatform::Get();
        return platform && platform->IsFullScreen();
    }

    bool IsDisplayReady() override
    {
        TPlatform* platform = TPlatform::Get();
        return !platform || platform->IsDisplayReady();
    }

    bool IsDisplayUsable() override
    {
        TPlatform* platform = TPlatform::Get();
        return !platform || platform->IsDisplayUsable();
    }

    bool KeepsFramePaceInBackground() override
    {
        TPlatform* platform = TPlatform::Get();
        if (platform && platform->GetImpl() &&
            (platform->GetImpl()->IsEmbedded() || platform->GetImpl()->HasPortalPage()))
            return true;
        const char* commandLine = GetCommandLineText();
        // Without an embedded or portal-page platform, the pace is kept only when the command line
        // contains the text "-pq="; no command line counts as not.
        return commandLine && std::strstr(commandLine, "-pq=") != nullptr;
    }

    void PostQuit(int exitCode) override
    {
        if (TPlatform* platform = TPlatform::Get())
            platform->PostQuit(exitCode);
    }

    TTaskList& GetFrameTasks() override
    {
        TPlatform* platform = TPlatform::Get();
        // Tasks added to m_ownTasks while there is no platform stay in that list; they are not
        // moved once a platform appears.
        return platform ? platform->GetTaskList() : m_ownTasks;
    }

private:
    TTaskList m_ownTasks;
};

}  // namespace

std::unique_ptr<TWindowManagerHost> CreatePlatformWindowManagerHost()
{
    return std::make_unique<TPlatformWindowManagerHost>();
}
