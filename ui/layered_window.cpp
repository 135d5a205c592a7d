/*
 * Keeps, beside the base window's own children, one non-owning list per layer. AddChild files each
 * new child into the current layer, or into every layer while the current layer is kAllLayers.
 * RemoveChild drops it from all layers. SelectLayer hides every child, then shows the chosen
 * layer's children. Layer membership is fixed when a child is added, so a layer must be selected
 * before its children are added.
 */
#include "ui/layered_window.h"

#include <algorithm>

#include "framework/log.h"
#include "ui/window_manager.h"

// A negative count gives zero layers.
TLayeredWindow::TLayeredWindow(int layerCount) : m_layers(static_cast<size_t>(std::max(layerCount, 0)))
{
}

TClassId TLayeredWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&TLayeredWindow::GetClassId);
}

const char* TLayeredWindow::GetClassName() const
{
    return "TLayeredWindow";
}

bool TLayeredWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

bool TLayeredWindow::AddChild(TWindow* child, bool notify)
{
    if (!TWindow::AddChild(child, notify))
        return false;
    // With an out-of-range current layer, as with zero layers and layer 0, the child joins no
    // layer and is never shown by SelectLayer.
    if (m_currentLayer == kAllLayers) {
        for (std::list<TWindow*>& layer : m_layers)
            layer.push_front(child);
    } else if (m_currentLayer >= 0 && m_currentLayer < GetLayerCount()) {
        m_layers[static_cast<size_t>(m_currentLayer)].push_front(child);
    }
    return true;
}

void TLayeredWindow::RemoveChild(TWindow* child)
{
    TWindow::RemoveChild(child);
    for (std::list<TWindow*>& layer : m_layers) {
        auto it = std::find(layer.begin(), layer.end(), child);
        if (it != layer.end())
            layer.erase(it);
    }
}

void TLayeredWindow::SelectLayer(int index)
{
    if (index == m_currentLayer)
        return;
    // With 3 layers, -1 through 2 pass. With 0 layers, only kAllLayers passes, and it then shows
    // nothing because layer 0 does not exist.
    if (index < kAllLayers || index >= GetLayerCount()) {
        LogPrintf("TLayeredWindow::SelectLayer: no layer %d of %d", index, GetLayerCount());
        return;
    }
    m_currentLayer = index;
    TWindowClearFlags hide(~kWindowVisible, false);
    // Children in no layer stay hidden after every switch.
    ForEachChild(hide, false);
    const int shown = index == kAllLayers ? 0 : index;
    if (shown < GetLayerCount()) {
        // A copy: showing a window may not change the list, but the list is
        // not ours to trust across calls into windows.
        const std::list<TWindow*> layer = m_layers[static_cast<size_t>(shown)];
        for (TWindow* window : layer)
            window->SetFlags(window->GetFlags() | kWindowVisible);
    }
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}
