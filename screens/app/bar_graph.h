// The bar chart of the reports. VBarGraph shows a row of bar groups (VBar,
// one child window per group) in a horizontally scrolling area, a value axis
// with numbered labels on its left and grid lines behind the bars. The
// buttons "BtnLeft" and "BtnRight" inside the graph scroll the row by one
// group with a short animation. A group holds one or more columns; the values
// of a column are drawn as stacked coloured segments, each column covered by
// a tiled picture. Pointing at a bar reports it to the listener.
//
// A filler calls Clear (when refilling), AddGroup once per group, then
// Rebuild; a printed page then calls FitSlots. Scripts create the graph with
// the window type "VBarGraph"; only AddGroup creates a VBar.
//
// Pixel positions: whole parts truncate toward zero, pixel sizes halve by
// integer division.
//
// Style: "yDisplayInterval" (value between axis labels, 10), "yLineInterval"
// (value between grid lines, 10), "barSpacing" (10), "barWidth" (19),
// "maxBarWidth" (30), "minBarWidth" (-1), "textHeight" (10), "textSpace"
// (height of the label band under the chart, 12), "colors" (a list of colour
// lists, one per bar style, each {r, g, b, a}). A step that is not above 0
// takes 10. The scroller is the descendant "ScrollingGraph" (an
// "RScrollable"); without one the graph makes a horizontal one of its size.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "framework/lifetime.h"
#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class RScrollable;
class TText;
class TTexture;
class VBar;
class VBarGraph;

// Told which bar the pointer is over. The graph does not own its listener;
// one that is destroyed first is no longer called.
class VBarGraphListener {
public:
    virtual ~VBarGraphListener() = default;
    // `position` is in the bar's coordinates.
    virtual void OnBarHover(VBar* bar, const TWindowPoint& position);

private:
    friend class VBarGraph;
    TLifetime m_lifetime;
};

class VBarGraph : public TWindow {
public:
    // Values by column key; each column is stacked in its order.
    using TColumns = std::map<int, std::vector<double>>;

    // The default of a step that the style leaves out or gives as 0 or less.
    static constexpr double kDefaultStep = 10.0;

    VBarGraph();
    ~VBarGraph() override;

    // The creator of the type "VBarGraph" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Reads the style, finds or makes the scroller, fixes the chart rectangle.
    void PostInit(const TStyleLookup& style) override;
    // The grid lines; the bars and the axis labels are children.
    void Draw() override;
    // "BtnLeft" and "BtnRight" start a scroll by one bar; the click always
    // goes on up (false).
    bool OnMessage(TMessage& message) override;
    // One tick of the scroll animation; false once the target is reached.
    bool OnTimer() override;
    // Hands the bar and the position to the listener, when there is one.
    virtual void OnBarHover(VBar* bar, const TWindowPoint& position);

    // Null: no listener.
    void SetListener(VBarGraphListener* listener);
    TRect GetChartRect() const { return m_chartRect; }
    // Removes every bar; the max value goes back to the label step. The
    // steps, the axis labels and the scroll state stay.
    void Clear();
    // A new bar at the end of the row; raises the max value (and the steps,
    // when grid lines would stand closer than 20 pixels).
    VBar* AddGroup(const TSharedString& label, const TColumns& values, int style);
    // Lays the bars out and makes the axis labels again.
    void Rebuild();
    // Fits the whole row into the scroller's width and scrolls to its end.
    void FitSlots();

    // The colours of a bar style; null when the style has none.
    const std::vector<TColorF>* GetColors(int style) const;
    double GetMaxValue() const { return m_maxValue; }
    double GetLabelStep() const { return m_labelStep; }
    double GetGridStep() const { return m_gridStep; }
    int GetTextHeight() const { return m_textHeight; }
    int GetTextSpace() const { return m_textSpace; }
    double GetGap() const { return m_gap; }
    double GetBarWidth() const { return m_barWidth; }
    double GetScrollTarget() const { return m_scrollTarget; }
    double GetScrollStep() const { return m_scrollStep; }
    int GetScrollIndex() const { return m_scrollIndex; }
    RScrollable* GetScroller() const { return m_scroller; }
    const std::vector<VBar*>& GetBars() const { return m_bars; }
    const std::vector<TText*>& GetAxisLabels() const { return m_axisLabels; }

private:
    friend class VBar;

    void ReadColors(const TStyleLookup& style);
    void FindOrMakeScroller();
    // The scroller's client rectangle in the graph's coordinates, less the
    // label band.
    void FixChartRect();
    // A bar that goes away on its own leaves the row.
    void ForgetBar(VBar* bar);

    std::vector<TText*> m_axisLabels;  // children of the graph
    std::vector<VBar*> m_bars;         // children of the scroller's interior
    std::map<int, std::vector<TColorF>> m_colors;
    double m_maxValue = 0.0;
    double m_labelStep = 0.0;
    double m_gridStep = 0.0;
    int m_textHeight = 0;
    int m_textSpace = 0;
    double m_gap = 0.0;
    double m_barWidth = 0.0;
    double m_maxBarWidth = 0.0;
    double m_minBarWidth = 0.0;
    double m_scrollTarget = 0.0;
    double m_scrollStep = 0.0;
    int m_scrollIndex = 0;
    TRect m_chartRect;
    RScrollable* m_scroller = nullptr;            // a descendant, not owned
    std::weak_ptr<VBarGraphListener> m_listener;  // not owned
};

// One bar group: its columns of stacked segments with the overlay tiled over
// them, and its label in the band under the chart.
class VBar : public TWindow {
public:
    // Made by VBarGraph::AddGroup. Non-finite values count as hidden.
    VBar(const VBarGraph::TColumns& values, int groupIndex, const TSharedString& label, int style, VBarGraph* graph);
    ~VBar() override;

    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    void Draw() override;
    // Reports the bar to the graph; not handled (false).
    bool OnMouseMove(const TWindowPoint& point) override;

    // Places the bar and stacks its segments; the label is made again.
    void Layout(int x, int y, int width, int height);

    double GetMaxValue() const { return m_maxValue; }
    const std::map<int, std::vector<TRect>>& GetSegments() const { return m_segments; }
    const VBarGraph::TColumns& GetValues() const { return m_values; }
    int GetGroupIndex() const { return m_groupIndex; }
    int GetStyle() const { return m_style; }
    const TSharedString& GetLabel() const { return m_label; }
    TText* GetLabelWindow() const { return m_labelWindow; }

private:
    friend class VBarGraph;

    void DrawOverlay(float x, float columnWidth, int top) const;

    double m_maxValue = 0.0;
    std::map<int, std::vector<TRect>> m_segments;
    VBarGraph::TColumns m_values;
    int m_groupIndex = 0;
    int m_style = 0;
    TSharedString m_label;
    std::shared_ptr<TTexture> m_overlay;
    VBarGraph* m_graph = nullptr;    // the graph that made it; not owned
    TText* m_labelWindow = nullptr;  // a child
};

// Lays each visited VBar out on the graph's chart; other windows are left
// alone. Every child is visited.
class VResizeBar : public TWindowSpider {
public:
    explicit VResizeBar(VBarGraph* graph) : m_graph(graph) { }
    bool Visit(TWindow* window) override;

private:
    VBarGraph* m_graph;  // not owned
};
