/*
 * Checks that a watched window still lives by walking the whole tree from the bottom modal layer
 * on each Get, matching the stored address and id together.
 */
#include "games/undersea/window_watch.h"

#include <vector>

#include "ui/modal_window.h"
#include "ui/window.h"
#include "ui/window_manager.h"

namespace {

bool Holds(const TWindow* window, const TWindow* wanted, int32_t id)
{
    // The same address with another id means a new window there, so false without searching its
    // children.
    if (window == wanted)
        return window->GetId() == id;
    for (const TWindow* child : window->GetChildren()) {
        if (Holds(child, wanted, id))
            return true;
    }
    return false;
}

}  // namespace

TWindowWatch::TWindowWatch(TWindow* window) : m_window(window), m_id(window != nullptr ? window->GetId() : 0)
{
}

TWindow* TWindowWatch::Get() const
{
    TWindowManager* manager = GetWindowManager();
    if (m_window == nullptr || manager == nullptr)
        return nullptr;
    // Every layer hangs below the one under it: the bottom one holds them all.
    const std::vector<TModalWindow*> layers = manager->GetModalStack();
    return !layers.empty() && Holds(layers.back(), m_window, m_id) ? m_window : nullptr;
}
