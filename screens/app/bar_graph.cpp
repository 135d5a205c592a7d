#include "screens/app/bar_graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/log.h"
#include "lua/lua.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "screens/app/scrollable.h"
#include "ui/lua_handles.h"
#include "ui/style_lookup.h"
#include "ui/text.h"
#include "ui/window_manager.h"

namespace {

const char kOverlayName[] = "ui/reports/graphs/bar_overlay";
const char kLabelFont[] = "fonts/arial";
// Axis labels: right-aligned and centred on their line; bar labels centred.
constexpr int kAxisLabelFlags = 6;
constexpr int kBarLabelFlags = 5;
constexpr int kAxisLabelWidth = 60;
// Pixels between the axis labels and the chart; the grid lines reach as far
// past both sides of the chart.
constexpr int kAxisMargin = 10;
// Grid lines stand at least this far apart once a bar raised the max value.
constexpr int kMinGridPixels = 20;
// Colour lists read from a style, and colours in each: a count that a table
// claims through its field "n" is not trusted beyond these.
constexpr int kMaxColorLists = 256;
constexpr int kMaxColorsPerList = 256;
// Bounds on the axis labels and grid lines of one graph; the steps keep them
// far below these, but arithmetic at the ends of the double range must not
// make a loop without end.
constexpr int kMaxAxisLabels = 1000;
constexpr int kMaxGridLines = 10000;
// The scroll animation: a tick every 40 ms, five ticks a scroll.
constexpr int32_t kScrollTickMs = 40;
constexpr double kScrollTicks = 5.0;

const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const TColorF kNoColor(0.0f, 0.0f, 0.0f, 0.5f);

// The whole part of a number as an int: truncated toward zero, held to the
// int range; not a number gives 0.
int WholePart(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// pixels x value / whole, as written; where the product leaves the double
// range (values near its end), the quotient first.
double ScaleTo(double pixels, double value, double whole)
{
    const double scaled = pixels * value / whole;
    return std::isfinite(scaled) ? scaled : pixels * (value / whole);
}

// A step of the style; one that is not a finite number above 0 would leave
// the axis and the grid without end, and takes the default.
double ReadStep(const TStyleLookup& style, const char* name)
{
    const double step = style.GetNumber(name, VBarGraph::kDefaultStep);
    return std::isfinite(step) && step > 0.0 ? step : VBarGraph::kDefaultStep;
}

// The element count of a table, at most `limit`.
int CountOf(const TLuaTable& table, int limit)
{
    lua_State* L = table.GetState();
    if (L == nullptr)
        return 0;
    TLuaStackGuard guard(L);
    if (!table.Push())
        return 0;
    const int count = lua_tablecount(L, -1);
    return std::clamp(count, 0, limit);
}

// A window taken out of the tree goes when nothing is on its call stack.
void Retire(TWindow* window)
{
    if (TWindowManager* manager = GetWindowManager())
        manager->DeleteLater(window);
    else
        delete window;
}

// The style of a scroller the graph makes for itself: horizontal, everything
// else at its default.
class HorizontalScrollerStyle : public TStyleLookup {
public:
    double GetNumber(const char*, double defaultValue) const override { return defaultValue; }
    TSharedString GetString(const char*, const TSharedString& defaultValue) const override { return defaultValue; }
    bool GetBool(const char* name, bool defaultValue) const override
    {
        return std::strcmp(name, "vscroll") == 0 ? false : defaultValue;
    }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }
};

// Opens 2D drawing with no texture bound (so that colours are not tinted by
// a picture drawn before) and closes it when this scope opened it.
class Untextured2d {
public:
    Untextured2d() : m_renderer(TRenderer::GetInstance())
    {
        m_began = !m_renderer->IsIn2d() && m_renderer->Begin2d();
        m_renderer->SetTexture(nullptr);
    }
    ~Untextured2d()
    {
        if (m_began)
            m_renderer->End2d();
    }
    Untextured2d(const Untextured2d&) = delete;
    Untextured2d& operator=(const Untextured2d&) = delete;

    TRenderer* operator->() const { return m_renderer; }

private:
    TRenderer* m_renderer;
    bool m_began;
};

TLitVertex LitVertex(float x, float y, float z, TColor32 colour)
{
    TLitVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.diffuse = colour;
    return vertex;
}

}  // namespace

// --- VBarGraphListener ---------------------------------------------------------------

void VBarGraphListener::OnBarHover(VBar*, const TWindowPoint&)
{
}

// --- VBarGraph -----------------------------------------------------------------------

VBarGraph::VBarGraph() = default;

VBarGraph::~VBarGraph()
{
    // The bars go with the window tree after this; they must not report to
    // a graph that is gone.
    for (VBar* bar : m_bars)
        bar->m_graph = nullptr;
}

std::unique_ptr<TWindow> VBarGraph::Create()
{
    return std::make_unique<VBarGraph>();
}

TClassId VBarGraph::GetClassId()
{
    return reinterpret_cast<TClassId>(&VBarGraph::Create);
}

const char* VBarGraph::GetClassName() const
{
    return "VBarGraph";
}

bool VBarGraph::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void VBarGraph::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
    m_labelStep = ReadStep(style, "yDisplayInterval");
    m_gridStep = ReadStep(style, "yLineInterval");
    m_gap = style.GetNumber("barSpacing", 10.0);
    m_barWidth = style.GetNumber("barWidth", 19.0);
    m_maxBarWidth = style.GetNumber("maxBarWidth", 30.0);
    m_minBarWidth = style.GetNumber("minBarWidth", -1.0);
    m_textHeight = style.GetInt("textHeight", 10);
    m_textSpace = style.GetInt("textSpace", 12);
    m_maxValue = m_labelStep;
    ReadColors(style);
    FindOrMakeScroller();
    FixChartRect();
}

void VBarGraph::ReadColors(const TStyleLookup& style)
{
    std::unique_ptr<TLuaTable> lists = style.GetTable("colors");
    if (!lists)
        return;
    const int listCount = CountOf(*lists, kMaxColorLists);
    for (int k = 1; k <= listCount; ++k) {
        std::unique_ptr<TLuaTable> list = lists->GetTable(k);
        if (!list)
            continue;
        std::vector<TColorF>& colours = m_colors[k - 1];
        const int count = CountOf(*list, kMaxColorsPerList);
        for (int j = 1; j <= count; ++j)
            colours.push_back(list->GetColor(j, kBlack));
    }
}

void VBarGraph::FindOrMakeScroller()
{
    TWindow* found = FindChild("ScrollingGraph", -1);
    if (found != nullptr && found != this && found->IsKindOf(RScrollable::GetClassId())) {
        m_scroller = static_cast<RScrollable*>(found);
        return;
    }
    auto made = std::make_unique<RScrollable>();
    made->SetPosition(0, 0);
    made->SetSize(GetWidth(), GetHeight());
    RScrollable* scroller = AttachChild(std::move(made), true);
    if (scroller == nullptr) {
        LogPrintf("VBarGraph::PostInit: %s refused its scroller", GetName().CStr());
        return;
    }
    // Behind the buttons, so that they stay on top of the bars.
    scroller->SetZOrder(0, nullptr);
    // Its own set-up attaches the interior that the bars go into.
    scroller->PostInit(HorizontalScrollerStyle());
    m_scroller = scroller;
}

void VBarGraph::FixChartRect()
{
    if (m_scroller == nullptr)
        return;
    const TRect client = m_scroller->GetClientRect();
    TWindowPoint topLeft{client.left, client.top};
    TWindowPoint bottomRight{client.right, client.bottom};
    // Up the parent chain to the graph: the scroller may stand deeper.
    for (TWindow* window = m_scroller; window != nullptr && window != this; window = window->GetParent()) {
        topLeft = window->LocalToParent(topLeft);
        bottomRight = window->LocalToParent(bottomRight);
    }
    m_chartRect = TRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y - m_textSpace);
}

const std::vector<TColorF>* VBarGraph::GetColors(int style) const
{
    auto found = m_colors.find(style);
    return found != m_colors.end() ? &found->second : nullptr;
}

void VBarGraph::SetListener(VBarGraphListener* listener)
{
    m_listener = listener != nullptr ? listener->m_lifetime.Track(listener) : std::weak_ptr<VBarGraphListener>();
}

void VBarGraph::OnBarHover(VBar* bar, const TWindowPoint& position)
{
    if (std::shared_ptr<VBarGraphListener> listener = m_listener.lock())
        listener->OnBarHover(bar, position);
}

void VBarGraph::Clear()
{
    m_maxValue = m_labelStep;
    // The newest first: it stands at the front of the interior's children,
    // where taking it out costs least.
    for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it) {
        VBar* bar = *it;
        bar->m_graph = nullptr;
        if (TWindow* parent = bar->GetParent())
            parent->RemoveChild(bar);
        Retire(bar);
    }
    m_bars.clear();
}

void VBarGraph::ForgetBar(VBar* bar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

VBar* VBarGraph::AddGroup(const TSharedString& label, const TColumns& values, int style)
{
    auto made = std::make_unique<VBar>(values, static_cast<int>(m_bars.size()), label, style, this);
    VBar* bar = made.get();
    if (m_scroller == nullptr || !m_scroller->AddToInterior(bar)) {
        LogPrintf("VBarGraph::AddGroup: %s has no scroller to take the bar", GetName().CStr());
        made->m_graph = nullptr;
        return nullptr;
    }
    (void)made.release();
    m_bars.push_back(bar);

    const double barMax = bar->GetMaxValue();
    if (barMax > m_maxValue) {
        // The axis ends on the next label step above the largest value.
        const double raised = (std::trunc(barMax / m_labelStep) + 1.0) * m_labelStep;
        m_maxValue = std::isfinite(raised) ? raised : barMax;
        const int height = GetHeight();
        if (height / (m_maxValue / m_gridStep) < kMinGridPixels) {
            // Fewer, wider steps: one per whole 20-pixel row of the graph
            // (at least one row, however low the graph).
            const int rows = std::max(1, height / kMinGridPixels);
            const double k = std::trunc(m_maxValue / rows / m_gridStep) + 1.0;
            m_gridStep = m_labelStep = k * m_gridStep;
            if (TWindowManager* manager = GetWindowManager())
                manager->Invalidate();
        }
    }
    return bar;
}

void VBarGraph::Rebuild()
{
    if (m_scroller != nullptr) {
        VResizeBar resize(this);
        m_scroller->ForEachInteriorChild(resize, true);
        if (RWindow* interior = m_scroller->GetInterior()) {
            // From nothing, so that a row refilled with fewer bars shrinks.
            interior->SetSize(0, 0);
            interior->FitToChildren();
        }
    }

    for (TText* label : m_axisLabels) {
        RemoveChild(label);
        Retire(label);
    }
    m_axisLabels.clear();

    const double count = std::min(std::trunc(m_maxValue / m_labelStep) + 1.0, static_cast<double>(kMaxAxisLabels));
    const TRect& chart = m_chartRect;
    for (int i = 0; i < count; ++i) {
        const double value = i * m_labelStep;
        auto text = std::make_unique<TText>(true);
        text->BuildLayout(TSharedString::Format("%i", WholePart(value)), kAxisLabelWidth, m_textHeight + 2,
                          kAxisLabelFlags, kLabelFont, m_textHeight, kBlack);
        const int x = chart.left - text->GetWidth() - kAxisMargin;
        const int y = chart.bottom - text->GetHeight() / 2 -
                      WholePart(ScaleTo(chart.bottom - chart.top, value, m_maxValue));
        text->SetPosition(x, y);
        if (TText* attached = AttachChild(std::move(text), true))
            m_axisLabels.push_back(attached);
    }
}

void VBarGraph::FitSlots()
{
    if (m_scroller == nullptr)
        return;
    const double available = m_bars.empty() ? std::numeric_limits<double>::infinity()
                                            : static_cast<double>(m_scroller->GetWidth()) / m_bars.size();
    double slot = std::min(available, m_maxBarWidth / 0.8);
    slot = std::max(slot, m_minBarWidth / 0.8);
    m_gap = slot * 0.2;
    m_barWidth = slot - m_gap;
    Rebuild();
    m_scroller->SetScrollPosition(1.0f);
    m_scroller->ApplyScroll();
}

void VBarGraph::Draw()
{
    Untextured2d renderer;
    const float left = static_cast<float>(m_chartRect.left - kAxisMargin);
    const float right = static_cast<float>(m_chartRect.right + kAxisMargin);
    const float bottom = static_cast<float>(m_chartRect.bottom);
    const float gridStep = static_cast<float>(m_gridStep);
    const float spacing = static_cast<float>(m_chartRect.bottom - m_chartRect.top) * gridStep /
                          static_cast<float>(m_maxValue);
    const float lastValue = static_cast<float>(m_maxValue) + gridStep;
    const TColor32 black(kBlack);
    std::vector<TLitVertex> lines;
    for (int k = 0; k < kMaxGridLines; ++k) {
        const float y = bottom - static_cast<float>(k) * spacing;
        if (!(y >= 0.0f) || !(static_cast<float>(k) * gridStep <= lastValue))
            break;
        lines.push_back(LitVertex(left, y, 1.0f, black));
        lines.push_back(LitVertex(right, y, 1.0f, black));
    }
    if (lines.empty())
        return;
    TVertexArray vertices;
    vertices.MakeKind2(lines.data(), static_cast<int32_t>(lines.size()));
    renderer->DrawVertices(kPrimitiveLineList, vertices);
}

bool VBarGraph::OnMessage(TMessage& message)
{
    if (message.GetType() != kButtonPress || m_scroller == nullptr)
        return false;
    const bool right = message.GetName() == "BtnRight";
    if (!right && !(message.GetName() == "BtnLeft"))
        return false;
    const RWindow* interior = m_scroller->GetInterior();
    if (interior == nullptr)
        return false;
    const int overflow = interior->GetWidth() - m_scroller->GetWidth();
    if (overflow <= 0)
        return false;
    const int k = right ? m_scrollIndex + 1 : m_scrollIndex - 1;
    if (k < 0 || k >= static_cast<int>(m_bars.size()))
        return false;
    const double slot = m_barWidth + m_gap;
    const double aim = k * slot;
    if (aim <= overflow) {
        m_scrollTarget = aim / overflow;
        m_scrollIndex = k;
    } else {
        // Repeated clicks at the end do not run the index past the last bar
        // that can be reached.
        m_scrollTarget = 1.0;
        if (aim - overflow < slot)
            m_scrollIndex = k;
    }
    m_scrollStep = std::fabs(m_scrollTarget - m_scroller->GetScrollPosition()) / kScrollTicks;
    StartAnim(kScrollTickMs, true, true, true);
    return false;
}

bool VBarGraph::OnTimer()
{
    if (m_scroller == nullptr)
        return false;
    // The position is kept in single precision: compare and land there.
    const float target = static_cast<float>(m_scrollTarget);
    const float position = m_scroller->GetScrollPosition();
    if (position == target)
        return false;
    const double remaining = std::fabs(static_cast<double>(target) - position);
    float next = target;
    // The last step lands on the target itself; the rounding of the steps
    // before it would otherwise leave a sliver for a sixth tick.
    if (remaining > m_scrollStep * (1.0 + 1e-4))
        next = static_cast<float>(position < target ? position + m_scrollStep : position - m_scrollStep);
    m_scroller->SetScrollPosition(next);
    m_scroller->ApplyScroll();
    return next != target;
}

// --- VBar ----------------------------------------------------------------------------

VBar::VBar(const VBarGraph::TColumns& values, int groupIndex, const TSharedString& label, int style, VBarGraph* graph)
    : m_values(values), m_groupIndex(groupIndex), m_style(style), m_label(label), m_graph(graph)
{
    m_overlay = TTexture::Get(kOverlayName);
    const int width = graph != nullptr ? WholePart(graph->GetBarWidth()) : 0;
    for (const auto& [column, columnValues] : m_values) {
        std::vector<TRect>& rects = m_segments[column];
        for (double value : columnValues) {
            if (std::isfinite(value) && value > m_maxValue)
                m_maxValue = value;
            rects.push_back(TRect(0, 0, width, 0));
        }
    }
    SetPosition(0, 0);
    SetSize(width, 0);
}

VBar::~VBar()
{
    if (m_graph != nullptr)
        m_graph->ForgetBar(this);
}

TClassId VBar::GetClassId()
{
    return reinterpret_cast<TClassId>(&VBar::GetClassId);
}

const char* VBar::GetClassName() const
{
    return "VBar";
}

bool VBar::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void VBar::Layout(int x, int y, int width, int height)
{
    SetPosition(x, y);
    SetSize(width, height);
    const int textSpace = m_graph != nullptr ? m_graph->GetTextSpace() : 0;
    if (!m_values.empty()) {
        const int columnWidth = width / static_cast<int>(m_values.size());
        const int chartHeight = height - textSpace;
        int left = 0;
        for (const auto& [column, columnValues] : m_values) {
            std::vector<TRect>& rects = m_segments[column];
            double shown = 0.0;  // the largest value so far in the column
            int covered = 0;     // pixels stacked so far
            for (size_t i = 0; i < columnValues.size() && i < rects.size(); ++i) {
                const double value = columnValues[i];
                if (std::isfinite(value) && value > shown) {
                    // Only the part above the values before it shows.
                    const int pixels = WholePart(ScaleTo(chartHeight, value, m_maxValue) - covered);
                    rects[i] = TRect(left, chartHeight - covered - pixels, left + columnWidth, chartHeight - covered);
                    covered += pixels;
                    shown = value;
                } else {
                    rects[i] = TRect(0, 0, width, 0);
                }
            }
            left += columnWidth;
        }
    }

    if (m_labelWindow != nullptr) {
        RemoveChild(m_labelWindow);
        Retire(m_labelWindow);
        m_labelWindow = nullptr;
    }
    if (m_graph == nullptr)
        return;
    auto text = std::make_unique<TText>();
    text->BuildLayout(m_label, width + WholePart(m_graph->GetGap() / 2), textSpace, kBarLabelFlags, kLabelFont,
                      m_graph->GetTextHeight(), kBlack);
    if (TText* attached = AttachChild(std::move(text), true)) {
        m_labelWindow = attached;
        attached->SetPosition(width / 2 - attached->GetWidth() / 2, height - attached->GetHeight());
    }
}

void VBar::Draw()
{
    if (m_values.empty())
        return;
    const int height = GetHeight();
    const float columnWidth = static_cast<float>(GetWidth()) / static_cast<float>(m_values.size());
    const std::vector<TColorF>* colours = m_graph != nullptr ? m_graph->GetColors(m_style) : nullptr;
    const size_t colourCount = colours != nullptr ? colours->size() : 0;
    float x = 0.0f;
    for (const auto& [column, rects] : m_segments) {
        int top = height;
        {
            Untextured2d renderer;
            for (size_t i = 0; i < rects.size(); ++i) {
                const TRect& rect = rects[i];
                if (rect.bottom - rect.top <= 0)
                    continue;
                const TColor32 colour(colourCount > 0 ? (*colours)[i % colourCount] : kNoColor);
                const float l = static_cast<float>(rect.left);
                const float r = static_cast<float>(rect.right);
                const float t = static_cast<float>(rect.top);
                const float b = static_cast<float>(rect.bottom);
                const TLitVertex quad[4] = {LitVertex(l, t, 0.0f, colour), LitVertex(r, t, 0.0f, colour),
                                            LitVertex(l, b, 0.0f, colour), LitVertex(r, b, 0.0f, colour)};
                TVertexArray vertices;
                vertices.MakeKind1(quad, 4);
                renderer->DrawVertices(kPrimitiveTriangleStrip, vertices);
                top = std::min(top, rect.top);
            }
        }
        DrawOverlay(x, columnWidth, top);
        x += std::trunc(columnWidth);
    }
}

void VBar::DrawOverlay(float x, float columnWidth, int top) const
{
    const int height = GetHeight();
    if (!m_overlay || m_graph == nullptr || height == 0)
        return;
    const int covered = height - m_graph->GetTextSpace() - top;
    const int textureWidth = static_cast<int>(m_overlay->GetWidth());
    const int textureHeight = static_cast<int>(m_overlay->GetHeight());
    if (covered <= 0 || textureWidth <= 0 || textureHeight <= 0)
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    const int tiles = covered / textureHeight;
    const int rest = covered % textureHeight;
    TDrawParams params(TVec2(0.0f, 0.0f), 1.0f, 1.0f, TDrawParams::kUseCentre);
    params.centre = TVec2(0.0f, 0.0f);
    params.transform.Scale(columnWidth / static_cast<float>(textureWidth), 1.0f);
    params.transform.m[2].x = x;
    params.transform.m[2].y = static_cast<float>(top);
    for (int i = 0; i < tiles; ++i) {
        m_overlay->Draw(params);
        params.transform.m[2].y += static_cast<float>(textureHeight);
    }
    if (rest > 0) {
        params.flags |= TDrawParams::kUseSourceRect;
        params.sourceRect = TRect(0, 0, textureWidth, rest);
        m_overlay->Draw(params);
    }
    if (began)
        renderer->End2d();
}

bool VBar::OnMouseMove(const TWindowPoint& point)
{
    if (m_graph != nullptr)
        m_graph->OnBarHover(this, point);
    return false;
}

// --- VResizeBar ----------------------------------------------------------------------

bool VResizeBar::Visit(TWindow* window)
{
    if (m_graph == nullptr || !window->IsKindOf(VBar::GetClassId()))
        return true;
    auto* bar = static_cast<VBar*>(window);
    const TRect chart = m_graph->GetChartRect();
    const int chartHeight = chart.bottom - chart.top;
    const int pixels = WholePart(bar->GetMaxValue() / m_graph->GetMaxValue() * chartHeight);
    const double barWidth = m_graph->GetBarWidth();
    bar->Layout(WholePart((m_graph->GetGap() + barWidth) * bar->GetGroupIndex()), chartHeight - pixels,
                WholePart(barWidth), pixels + m_graph->GetTextSpace());
    return true;
}
