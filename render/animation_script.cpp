#include "render/animation_script.h"

#include <vector>

namespace {

TAnimationScriptFactory& Factory()
{
    static TAnimationScriptFactory factory;
    return factory;
}

// Drawing thread only, as everything about sprites.
int g_runDepth = 0;

std::vector<std::unique_ptr<TAnimationScript>>& Pending()
{
    static std::vector<std::unique_ptr<TAnimationScript>> pending;
    return pending;
}

}  // namespace

void SetAnimationScriptFactory(TAnimationScriptFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<TAnimationScript> CreateAnimationScript()
{
    return Factory() ? Factory()() : nullptr;
}

TAnimationRun::TAnimationRun()
{
    ++g_runDepth;
}

TAnimationRun::~TAnimationRun()
{
    if (--g_runDepth > 0)
        return;
    // Deleting a script runs no animation code, but stay a run meanwhile so
    // that anything disposed of on the way waits for the next round.
    ++g_runDepth;
    while (!Pending().empty()) {
        std::vector<std::unique_ptr<TAnimationScript>> doomed;
        doomed.swap(Pending());
        for (auto& script : doomed)
            script.reset();
    }
    --g_runDepth;
}

bool TAnimationRun::Any()
{
    return g_runDepth > 0;
}

void TAnimationRun::Dispose(std::unique_ptr<TAnimationScript> script)
{
    if (!script)
        return;
    if (g_runDepth > 0)
        Pending().push_back(std::move(script));
    // Otherwise it goes here.
}

int TAnimationRun::GetPendingCount()
{
    return static_cast<int>(Pending().size());
}
