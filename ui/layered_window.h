// TLayeredWindow: a window whose children are grouped in a fixed number of
// layers, one of which is shown at a time (a button's visual states).
#pragma once

#include <list>
#include <vector>

#include "ui/window.h"

class TLayeredWindow : public TWindow {
public:
    // The layer that takes every new child into all layers.
    static constexpr int kAllLayers = -1;

    explicit TLayeredWindow(int layerCount);

    static TClassId GetClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    // Also enters the child in the current layer (in every layer while the
    // current layer is kAllLayers).
    bool AddChild(TWindow* child, bool notify) override;
    void RemoveChild(TWindow* child) override;

    // Hides every child, then shows the children of the layer (layer 0 for
    // kAllLayers). An index outside the layers is logged and ignored.
    void SelectLayer(int index);

    int GetCurrentLayer() const { return m_currentLayer; }
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }

private:
    int m_currentLayer = 0;
    std::vector<std::list<TWindow*>> m_layers;  // not owning
};
