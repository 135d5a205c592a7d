// The report's bar graph: made from a script with its scroller, buttons and
// colours; the number rules of stacking, the axis, the 20-pixel rule, the
// slot fitting and the button scrolls in one table; the scroll animation on
// the hand-driven clock; hover reaching a listener only while it lives;
// degenerate styles and values that must neither crash nor loop; frames of
// the graph drawn headless.
#include "screens/app/bar_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "screens/app/scrollable.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "ui/text.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

// The overlay of the fixtures: 8 x 10, a light stripe down its left half
// and a dark line on its last row, so that the tiles and the remainder show.
std::vector<uint32_t> OverlayPixels()
{
    // Pixels are stored row by row at index y * 8 + x. The last-row test comes first, so the dark
    // line also covers the left half instead of the light stripe.
    std::vector<uint32_t> pixels(8 * 10, 0x00000000u);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 8; ++x)
            pixels[y * 8 + x] = y == 9 ? 0x90000000u : x < 4 ? 0x60FFFFFFu : 0x00000000u;
    }
    return pixels;
}

// Fixture: a screen rig with the sample font under both names, "fonts/arial" and
// "fonts/arial.mvec". Unless overlay is false, it also holds the 8 x 10 overlay at
// "ui/reports/graphs/bar_overlay.png".
struct Graphs {
    explicit Graphs(bool overlay = true)
    {
        // Labels in the committed test font.
        screen.rig.fonts.Add("fonts/arial", text_test::SampleFont());
        screen.rig.fonts.Add("fonts/arial.mvec", text_test::SampleFont());
        if (overlay)
            screen.rig.AddPicture("ui/reports/graphs/bar_overlay.png", 8, 10, OverlayPixels());
    }
    // A graph 400 wide and `height` high at (20, 20) with the scroller at
    // (60, 0), `scrollerWidth` wide and 20 less high than the graph (as high
    // as a graph under 40), and the
    // two buttons; `style` adds attributes to the graph.
    VBarGraph* Make(int height, int scrollerWidth = 300, const std::string& style = "")
    {
        // Example: Make(200) gives a scroller 180 high and Make(30) one 30 high. The style is
        // spliced in after the graph's h, with its leading comma only when it is not empty.
        const std::string lua = "VBarGraph{ name = 'graph', x = 20, y = 20, w = 400, h = " + std::to_string(height) +
                                (style.empty() ? "" : ", " + style) +
                                ", RScrollable{ name = 'ScrollingGraph', x = 60, y = 0, w = " +
                                std::to_string(scrollerWidth) +
                                ", h = " + std::to_string(height >= 40 ? height - 20 : height) +
                                ", vscroll = false },"
                                " Button{ name = 'BtnLeft', x = 0, y = 0, w = 20, h = 20 },"
                                " Button{ name = 'BtnRight', x = 380, y = 0, w = 20, h = 20 } }()";
        return screen.rig.Make<VBarGraph>(screen.rig.ui.root, lua, "graph");
    }
    // The graph of the data script (tests/data/screens/bar_graph.lua).
    VBarGraph* MakeFromDataScript()
    {
        // The path comes from the TOLVA_TEST_DATA macro. The file's bytes become the script text
        // unchanged.
        const std::vector<uint8_t> bytes = text_test::ReadFile(std::string(TOLVA_TEST_DATA) + "/screens/bar_graph.lua");
        return screen.rig.Make<VBarGraph>(screen.rig.ui.root, std::string(bytes.begin(), bytes.end()), "graph");
    }

    ScreenRig screen;
};

// A group of columns keyed 0, 1, 2 ...
VBar* Add(VBarGraph& graph, const std::vector<std::vector<double>>& columns, int style = 0, const char* label = "")
{
    // Column i of the group holds the i-th inner vector, so {{12, 20}} is one column of two
    // stacked values. An empty list makes a group without any columns.
    VBarGraph::TColumns values;
    for (size_t i = 0; i < columns.size(); ++i)
        values[static_cast<int>(i)] = columns[i];
    // The style index picks which colour list the segments take, as the colour cases in
    // NumberRules show with style 0 against style 3.
    return graph.AddGroup(label, values, style);
}

// Adds `count` bars of one value each.
void AddBars(VBarGraph& graph, int count, double value = 5)
{
    for (int i = 0; i < count; ++i)
        Add(graph, {{value}});
}

// The segment rectangles of a bar, column after column.
std::string Segments(const VBar& bar)
{
    std::string text;
    for (const auto& [column, rects] : bar.GetSegments()) {
        for (const TRect& rect : rects)
            text += (text.empty() ? "" : " ") + RectText(rect);
    }
    return text;
}

std::string Number(double value)
{
    char text[32];
    // %g prints whole numbers bare and fractions to six significant digits, so expectations read
    // "7.5" and "0.571429". Thirty-two bytes hold any %g form of a double.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Steps(const VBarGraph& graph)
{
    // All three values are packed into one string, so a single EXPECT_EQ checks them together.
    return "max " + Number(graph.GetMaxValue()) + " label " + Number(graph.GetLabelStep()) + " grid " +
           Number(graph.GetGridStep());
}

// Each axis label as "text@x,y".
std::string Axis(const VBarGraph& graph)
{
    std::string text;
    for (const TText* label : graph.GetAxisLabels())
        text += (text.empty() ? "" : " ") + Str(label->GetText()) + "@" + std::to_string(label->GetRect().left) + "," +
                std::to_string(label->GetRect().top);
    return text;
}

// The colours (0xAARRGGBB) of the segment quads drawn in a frame.
std::string SegmentColours(Graphs& g)
{
    std::string text;
    // The observer sees every draw of the next frame. Only 4-vertex triangle strips of vertex kind
    // 1 count as segment quads; other draws are dropped. Each quad's colour is read from its first
    // vertex's diffuse and printed as eight hex digits.
    TRenderer::GetInstance()->SetDrawObserver([&text](int32_t primitive, const TVertexArray& vertices) {
        if (primitive != kPrimitiveTriangleStrip || vertices.GetKind() != 1 || vertices.GetCount() != 4)
            return;
        char hex[12];
        std::snprintf(hex, sizeof hex, "%08X",
                      static_cast<const TLitVertex*>(vertices.GetVertices())[0].diffuse.GetValue());
        text += (text.empty() ? "" : " ") + std::string(hex);
    });
    g.screen.DrawFrame();
    // The observer is cleared straight after the frame because its lambda holds the local text by
    // reference, which ends when this function returns.
    TRenderer::GetInstance()->SetDrawObserver(nullptr);
    return text;
}

// Clicks of the buttons as their messages reach the graph; the targets they
// aim at, and the index at the end.
std::string Clicks(VBarGraph& graph, const std::vector<const char*>& names)
{
    std::string text;
    for (const char* name : names) {
        // The press message is handed straight to OnMessage, bypassing the buttons, and is named
        // after the button. A name like "Other" stands for a press from neither button.
        TMessage click(kButtonPress, name);
        const bool handled = graph.OnMessage(click);
        // No expected string carries "(handled)": the graph acts on the presses but returns false,
        // so they travel on, as the scroller-less test also checks.
        text += (text.empty() ? "" : " ") + Number(graph.GetScrollTarget()) + (handled ? "(handled)" : "");
    }
    return text + " | index " + std::to_string(graph.GetScrollIndex());
}

TEST(BarGraphTest, ScriptsCreateItFromTheScreensTable)
{
    Graphs g;
    VBarGraph* graph = g.MakeFromDataScript();
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->GetClassName(), "VBarGraph");
    EXPECT_TRUE(graph->IsKindOf(TWindow::GetClassId()));
    // Only the graph has a creator in the screen hooks. Bars cannot be named in scripts; they come
    // from AddGroup.
    EXPECT_NE(g.screen.hooks->GetWindowCreator("VBarGraph"), nullptr);
    EXPECT_EQ(g.screen.hooks->GetWindowCreator("VBar"), nullptr);

    // The style, and the scroller it names.
    EXPECT_EQ(Steps(*graph), "max 10 label 10 grid 10");
    EXPECT_EQ(graph->GetBarWidth(), 30.0);
    EXPECT_EQ(graph->GetGap(), 10.0);
    EXPECT_EQ(graph->GetTextHeight(), 10);
    EXPECT_EQ(graph->GetTextSpace(), 14);
    ASSERT_NE(graph->GetScroller(), nullptr);
    EXPECT_EQ(graph->GetScroller()->GetName(), "ScrollingGraph");
    EXPECT_FALSE(graph->GetScroller()->IsVertical());
    // The chart begins where the scroller stands in the graph, at (80, 10).
    EXPECT_EQ(RectText(graph->GetChartRect()), "80,10,380,196");
    ASSERT_NE(graph->GetColors(0), nullptr);
    ASSERT_NE(graph->GetColors(1), nullptr);
    EXPECT_EQ(graph->GetColors(0)->size(), 3u);
    EXPECT_EQ(graph->GetColors(1)->size(), 2u);
    EXPECT_EQ(graph->GetColors(2), nullptr);

    // A group: a bar in the scroller's interior, with its label under it.
    VBar* bar = Add(*graph, {{12, 20}}, 1, "Mon");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParent(), graph->GetScroller()->GetInterior());
    EXPECT_EQ(bar->GetGroupIndex(), 0);
    // The label window is checked only after Rebuild, which lays the bar out and makes its label.
    graph->Rebuild();
    ASSERT_NE(bar->GetLabelWindow(), nullptr);
    EXPECT_EQ(Str(bar->GetLabelWindow()->GetText()), "Mon");
    // Max 30 on a chart 186 high: 124 pixels and the 14 of the band.
    EXPECT_EQ(RectText(bar->GetRect()), "0,62,30,200");
    // The label's rows, 124 to 138, are the 14-pixel band at the bottom of the bar's 138 rows.
    EXPECT_EQ(RectText(bar->GetLabelWindow()->GetRect()), "-2,124,33,138");
}

TEST(BarGraphTest, NumberRules)
{
    const std::string twoColours = "colors = { { {1, 0, 0, 1}, {0, 0, 1, 1} } }";
    struct Case {
        const char* what;
        int height;         // of the graph; the scroller is 20 less
        int scrollerWidth;  // 300 unless given
        std::string style;
        // Each case builds on a fresh graph and returns a string that is compared with expected.
        std::function<std::string(Graphs&, VBarGraph&)> run;
        const char* expected;
    } const cases[] = {
        // Stacking: each value shows only its part above the values before it.
        {"30, 40, 35: the third is hidden", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             VBar* bar = Add(graph, {{30, 40, 35}});
             // Adding GetTextSpace() keeps the label band out of the height, so the values share
             // exactly 100 pixels, as the segment bottoms at 100 show.
             bar->Layout(0, 0, 19, 100 + graph.GetTextSpace());
             return Segments(*bar);
         },
         "0,25,19,100 0,0,19,25 0,0,19,0"},
        {"30, 25, 50: the second is hidden, the third fills 30 to 50", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             VBar* bar = Add(graph, {{30, 25, 50}});
             bar->Layout(0, 0, 19, 100 + graph.GetTextSpace());
             return Segments(*bar);
         },
         "0,40,19,100 0,0,19,0 0,0,19,40"},
        {"two columns share the width", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             VBar* bar = Add(graph, {{10}, {20}});
             // A width of 21 split between two columns gives each 10 pixels, 0..10 and 10..20, and
             // leaves the last pixel unused.
             bar->Layout(0, 0, 21, 100 + graph.GetTextSpace());
             return Segments(*bar);
         },
         "0,50,10,100 10,0,20,100"},
        // The axis ends on the next label step above the largest value.
        {"40 raises the max to 50", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             Add(graph, {{40}});
             return Steps(graph);
         },
         "max 50 label 10 grid 10"},
        {"38 raises it to 40", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             // The max follows the largest single value, 38, not the stacked sum of 58, which
             // would give 60.
             Add(graph, {{20, 38}});
             return Steps(graph);
         },
         "max 40 label 10 grid 10"},
        {"a bar not above the max changes nothing", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             Add(graph, {{10}});
             return Steps(graph);
         },
         "max 10 label 10 grid 10"},
        // The 20-pixel rule: 100 / 6 rows is below 20, so r = 5, k = 2.
        {"55 in 100 pixels doubles both steps", 100, 300, "",
         [](Graphs&, VBarGraph& graph) {
             // The axis labels run 0, 20, 40 and 60 upward from row 62 to row -6, which is about
             // 22 pixels per row.
             Add(graph, {{55}});
             graph.Rebuild();
             return Steps(graph) + " | " + Axis(graph);
         },
         "max 60 label 20 grid 20 | 0@-10,62 20@-10,40 40@-10,17 60@-10,-6"},
        // The slots of a printed page.
        {"3 bars fit into 300 pixels", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 3);
             graph.FitSlots();
             return "gap " + Number(graph.GetGap()) + " bar " + Number(graph.GetBarWidth());
         },
         "gap 7.5 bar 30"},
        {"20 bars fit into 300 pixels", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 20);
             graph.FitSlots();
             return "gap " + Number(graph.GetGap()) + " bar " + Number(graph.GetBarWidth()) + " scrolled " +
                    Number(graph.GetScroller()->GetScrollPosition());
         },
         "gap 3 bar 12 scrolled 1"},
        {"no bars take the widest slot", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             graph.FitSlots();
             return "gap " + Number(graph.GetGap()) + " bar " + Number(graph.GetBarWidth());
         },
         "gap 7.5 bar 30"},
        {"the min bar width holds the slot wider", 200, 300, "minBarWidth = 20",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 20);
             graph.FitSlots();
             // The row of 495 is 20 bars of 20 plus 19 gaps of 5, with no gap after the last bar.
             return "gap " + Number(graph.GetGap()) + " bar " + Number(graph.GetBarWidth()) + " row " +
                    std::to_string(graph.GetScroller()->GetInterior()->GetWidth());
         },
         "gap 5 bar 20 row 495"},
        // Colours.
        {"two colours for three values: the third takes the first again", 200, 300, twoColours,
         [](Graphs& g, VBarGraph& graph) {
             // Colours are taken in turn from the list, so the third value wraps round to the
             // first colour.
             Add(graph, {{10, 20, 30}});
             graph.Rebuild();
             return SegmentColours(g);
         },
         "FFFF0000 FF0000FF FFFF0000"},
        {"without colours, half-transparent black", 200, 300, "",
         [](Graphs& g, VBarGraph& graph) {
             Add(graph, {{10, 20}});
             graph.Rebuild();
             return SegmentColours(g);
         },
         "7F000000 7F000000"},
        {"a style without a colour list of its own", 200, 300, twoColours,
         [](Graphs& g, VBarGraph& graph) {
             // twoColours gives only style 0 a list, so style 3 falls back to the default
             // half-transparent black.
             Add(graph, {{10}}, 3);
             graph.Rebuild();
             return SegmentColours(g);
         },
         "7F000000"},
        // The buttons: 10 bars of 30 with gaps of 10 make a row of 390, 200
        // more than a scroller of 190; a slot is 40.
        {"clicks beyond either end are ignored", 200, 190, "barWidth = 30",
         [](Graphs&, VBarGraph& graph) {
             // At the start the target is 0, and a left click has nowhere to go.
             AddBars(graph, 10);
             graph.Rebuild();
             return Clicks(graph, {"BtnLeft"});
         },
         "0 | index 0"},
        {"right from the start aims a slot further each time, then stays at the end", 200, 190, "barWidth = 30",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 10);
             graph.Rebuild();
             // Each right click moves one slot, 40 of the 200 overflow, which is 0.2. Five clicks
             // reach 1, and clicks after that stay at 1. The left click comes back to 0.8, that is
             // 160 pixels or four slots, which is index 4.
             return Clicks(graph, {"BtnRight", "BtnRight", "BtnRight", "BtnRight", "BtnRight", "BtnRight", "BtnRight",
                                   "BtnLeft"});
         },
         "0.2 0.4 0.6 0.8 1 1 1 0.8 | index 4"},
        {"right at the last bar is ignored", 200, 40, "barWidth = 30",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 3);
             graph.Rebuild();  // a row of 110 in 40: overflow 70
             // The first click aims at 40 / 70 ≈ 0.571429. The second would pass the end, so it is
             // held at 1 with index 2, the last bar, and later clicks change nothing.
             return Clicks(graph, {"BtnRight", "BtnRight", "BtnRight", "BtnRight"});
         },
         "0.571429 1 1 1 | index 2"},
        {"a row that fits is not scrolled", 200, 300, "barWidth = 30",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 3);
             graph.Rebuild();
             // A row of 110 fits in 300 pixels, so there is no overflow and even the right button
             // leaves the target at 0.
             return Clicks(graph, {"BtnRight", "Other"});
         },
         "0 0 | index 0"},
        // Refilling.
        {"Clear keeps the steps and the axis, and resets the max", 100, 300, "",
         [](Graphs&, VBarGraph& graph) {
             Add(graph, {{55}});
             graph.Rebuild();
             // After Clear, the max falls back to one label step, the 20 kept from the rebuild.
             // The axis labels stay those of max 60 until the next Rebuild.
             graph.Clear();
             return Steps(graph) + " | bars " + std::to_string(graph.GetBars().size()) + " row " +
                    std::to_string(graph.GetScroller()->GetInterior()->GetChildCount()) + " | " + Axis(graph);
         },
         "max 20 label 20 grid 20 | bars 0 row 0 | 0@-10,62 20@-10,40 40@-10,17 60@-10,-6"},
        {"a repeated Rebuild leaves as many windows as before", 200, 300, "",
         [](Graphs& g, VBarGraph& graph) {
             Add(graph, {{12}}, 0, "a");
             Add(graph, {{25}}, 0, "b");
             graph.Rebuild();
             const int graphChildren = graph.GetChildCount();
             const int barChildren = graph.GetBars()[0]->GetChildCount();
             for (int i = 0; i < 3; ++i)
                 graph.Rebuild();
             // Pending deletions are flushed before counting, so windows that the extra rebuilds
             // let go of are not counted while they still wait.
             g.screen.rig.ui.manager->FlushDeletions();
             return std::to_string(graph.GetChildCount() - graphChildren) + " " +
                    std::to_string(graph.GetBars()[0]->GetChildCount() - barChildren) + " | " + Axis(graph);
         },
         "0 0 | 0@-10,162 10@-10,106 20@-10,50 30@-10,-6"},
        {"a refill with fewer bars shrinks the row", 200, 300, "",
         [](Graphs&, VBarGraph& graph) {
             AddBars(graph, 12);
             graph.Rebuild();
             const int before = graph.GetScroller()->GetInterior()->GetWidth();
             graph.Clear();
             AddBars(graph, 2);
             graph.Rebuild();
             // Both rows use the default 19-wide bars with gaps of 10: 12 × 19 + 11 × 10 = 338 and
             // 2 × 19 + 10 = 48.
             return std::to_string(before) + " " + std::to_string(graph.GetScroller()->GetInterior()->GetWidth());
         },
         "338 48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh rig, so windows, steps and the renderer state do not carry over
        // from one case to the next.
        Graphs g;
        VBarGraph* graph = g.Make(c.height, c.scrollerWidth, c.style);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(c.run(g, *graph), c.expected);
    }
}

TEST(BarGraphTest, TheScrollAnimationLandsOnItsTargetOnTheFifthTick)
{
    Graphs g;
    // Ten bars of 30 with gaps of 10 make a row of 390 in a 190-wide scroller, which is an
    // overflow of 200.
    VBarGraph* graph = g.Make(200, 190, "barWidth = 30");
    ASSERT_NE(graph, nullptr);
    AddBars(*graph, 10);
    graph->Rebuild();
    RScrollable* scroller = graph->GetScroller();

    // Clicks on the real buttons pass through the graph on their way up.
    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(g.screen.ClickWindow("BtnRight"));
        g.screen.rig.ui.Tick();  // delivers the click
        const float target = static_cast<float>(graph->GetScrollTarget());
        // One slot of 40 over the overflow of 200 moves the target 0.2 per click.
        EXPECT_FLOAT_EQ(target, 0.2f * static_cast<float>(click + 1));
        std::vector<float> positions;
        // The cap of 8 ticks means an animation that never ends fails the size check below instead
        // of hanging. Each pass advances the hand-driven clock by 40.
        for (int tick = 0; tick < 8 && g.screen.rig.ui.root->GetTaskList().Count() > 0; ++tick) {
            g.screen.Pass(40);
            positions.push_back(scroller->GetScrollPosition());
        }
        SCOPED_TRACE("click " + std::to_string(click));
        ASSERT_EQ(positions.size(), 5u);
        EXPECT_EQ(positions[4], target);
        // Position 3 is still short of the target, so the animation lands exactly on the fifth
        // tick and not earlier.
        EXPECT_LT(positions[3], target);
        EXPECT_EQ(g.screen.rig.ui.root->GetTaskList().Count(), 0);
        // The interior stands where the position says: 200 pixels of overflow.
        EXPECT_EQ(scroller->GetInterior()->GetRect().left, -static_cast<int>(target * 200));
    }
}

// Records each hover as "groupIndex@x,y", using the position the graph passes in.
struct RecordingListener : VBarGraphListener {
    void OnBarHover(VBar* bar, const TWindowPoint& position) override
    {
        seen.push_back(std::to_string(bar->GetGroupIndex()) + "@" + std::to_string(position.x) + "," +
                       std::to_string(position.y));
    }
    std::vector<std::string> seen;
};

TEST(BarGraphTest, HoverReachesTheListenerOnlyWhileItLives)
{
    Graphs g;
    VBarGraph* graph = g.MakeFromDataScript();
    ASSERT_NE(graph, nullptr);
    Add(*graph, {{20}});
    Add(*graph, {{40}});
    graph->Rebuild();
    // The second bar: at 40 in the interior of the scroller at (80, 10), in
    // the graph at (20, 20); max 50, so its 149 pixels start at 37.
    const TRect second = graph->GetBars()[1]->GetScreenRect();
    EXPECT_EQ(RectText(second), "140,68,170,230");

    std::vector<std::string> seen;
    {
        RecordingListener listener;
        graph->SetListener(&listener);
        // The point (145, 100) lies inside the second bar's 140..170 × 68..230. Its position
        // relative to the bar is (145 − 140, 100 − 68) = (5, 32).
        g.screen.rig.ui.Send(kEventMouseMove, 145, 100);
        // The record is copied out before the scope ends, because the listener is destroyed at the
        // closing brace.
        seen = listener.seen;
    }
    EXPECT_EQ(seen, std::vector<std::string>({"1@5,32"}));
    // The listener is gone: the graph no longer calls it.
    g.screen.rig.ui.Send(kEventMouseMove, 146, 101);
    // A direct OnBarHover after the listener is destroyed must not reach it either.
    graph->OnBarHover(graph->GetBars()[0], TWindowPoint{1, 1});

    // Taken away by the graph's owner.
    RecordingListener other;
    graph->SetListener(&other);
    // Clearing with nullptr leaves no listener, so the hover below must not reach other.
    graph->SetListener(nullptr);
    g.screen.rig.ui.Send(kEventMouseMove, 145, 100);
    EXPECT_TRUE(other.seen.empty());
}

TEST(BarGraphTest, DegenerateInputNeitherCrashesNorLoops)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        int height;
        std::string style;
        std::vector<std::vector<double>> values;  // one bar
        const char* steps;                        // after the bar
        const char* segments;                     // of the bar after Rebuild
        // Where the graph has room, the label count is max / label step + 1. For example, 20 / 10
        // + 1 = 3 and 1e308 / 1e307 + 1 = 11.
        size_t axisLabels;
    } const cases[] = {
        {"steps of 0 take the default",
         200,
         "yDisplayInterval = 0, yLineInterval = 0",
         {{15}},
         "max 20 label 10 grid 10",
         "0,0,30,126",
         3},
        {"negative steps take the default",
         200,
         "yDisplayInterval = -5, yLineInterval = -5",
         {{15}},
         "max 20 label 10 grid 10",
         "0,0,30,126",
         3},
        {"steps that are not numbers take the default",
         200,
         "yDisplayInterval = 0/0, yLineInterval = 1/0",
         {{15}},
         "max 20 label 10 grid 10",
         "0,0,30,126",
         3},
        // Under 20 pixels: one row, so the steps cover the max at once.
        {"a graph 10 pixels high", 10, "", {{55}}, "max 60 label 70 grid 70", "0,0,30,-1", 1},
        {"a group without columns", 200, "", {}, "max 10 label 10 grid 10", "", 2},
        {"values that are not finite are hidden",
         200,
         "",
         {{nan, 20, inf, -inf}},
         "max 30 label 10 grid 10",
         "0,0,30,0 0,0,30,112 0,0,30,0 0,0,30,0",
         4},
        {"a value at the end of the double range",
         200,
         "",
         {{1e308}},
         "max 1e+308 label 1e+307 grid 1e+307",
         "0,0,30,168",
         11},
        {"a colour list claiming millions of entries",
         200,
         "colors = { { {1, 0, 0, 1}, n = 1e9 }, n = 1e9 }",
         {{5}},
         "max 10 label 10 grid 10",
         "0,0,30,84",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graphs g(false);  // and no overlay picture
        // Every case fixes barWidth at 30, so each expected segment spans x 0..30.
        VBarGraph* graph = g.Make(c.height, 300, "barWidth = 30" + (c.style.empty() ? "" : ", " + c.style));
        ASSERT_NE(graph, nullptr);
        VBar* bar = Add(*graph, c.values);
        ASSERT_NE(bar, nullptr);
        graph->Rebuild();
        EXPECT_EQ(Steps(*graph), c.steps);
        EXPECT_EQ(Segments(*bar), c.segments);
        EXPECT_EQ(graph->GetAxisLabels().size(), c.axisLabels);
        // The style claims n = 1e9 for the colour lists. Whatever list the graph keeps must hold
        // at most 256 entries.
        if (const std::vector<TColorF>* colours = graph->GetColors(0)) {
            EXPECT_LE(colours->size(), 256u);
        }
        // The max must stay finite even for 1e308 and for values that are infinite or NaN.
        EXPECT_TRUE(std::isfinite(graph->GetMaxValue()));
        // A frame is also drawn, so that drawing these values must not crash either.
        g.screen.DrawFrame();
    }
}

TEST(BarGraphTest, AGraphWithoutAScrollerMakesAHorizontalOne)
{
    Graphs g;
    VBarGraph* graph = g.screen.rig.Make<VBarGraph>(
        g.screen.rig.ui.root,
        "VBarGraph{ name = 'graph', x = 0, y = 0, w = 200, h = 150, barWidth = 30,"
        " Button{ name = 'BtnLeft', x = 0, y = 130, w = 20, h = 20 },"
        " Button{ name = 'BtnRight', x = 180, y = 130, w = 20, h = 20 } }()",
        "graph");
    ASSERT_NE(graph, nullptr);
    RScrollable* scroller = graph->GetScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->GetParent(), graph);
    EXPECT_FALSE(scroller->IsVertical());
    ASSERT_NE(scroller->GetInterior(), nullptr);
    EXPECT_EQ(scroller->GetInterior()->GetParent(), scroller);
    EXPECT_EQ(RectText(scroller->GetRect()), "0,0,200,150");
    // The scroller that the graph creates fills the whole graph, 200 × 150.
    EXPECT_EQ(RectText(graph->GetChartRect()), "0,0,200,138");
    // Behind the buttons.
    EXPECT_EQ(graph->GetChildren().back(), scroller);

    // Its bars are laid out and scroll.
    AddBars(*graph, 8, 30);
    graph->Rebuild();
    EXPECT_EQ(graph->GetBars()[7]->GetParent(), scroller->GetInterior());
    // The row is 8 × 30 + 7 × 10 = 310.
    EXPECT_EQ(scroller->GetInterior()->GetWidth(), 310);
    TMessage click(kButtonPress, "BtnRight");
    EXPECT_FALSE(graph->OnMessage(click));
    // The overflow is 310 − 200 = 110, so a one-slot step of 40 aims at 40 / 110.
    EXPECT_DOUBLE_EQ(graph->GetScrollTarget(), 40.0 / 110.0);
}

// --- Frames ----------------------------------------------------------------------------

TEST(BarGraphTest, Frames)
{
    struct Case {
        const char* golden;
        std::function<void(VBarGraph&)> fill;
    } const cases[] = {
        {"bar_graph_empty", [](VBarGraph& graph) { graph.Rebuild(); }},
        {"bar_graph_one_bar",
         [](VBarGraph& graph) {
             Add(graph, {{23}}, 1, "Mon");
             graph.Rebuild();
         }},
        // Three groups of three stacked columns; the overlay's 10-pixel tiles
        // end in a remainder on every column.
        {"bar_graph_three_bars",
         [](VBarGraph& graph) {
             Add(graph, {{12, 20, 18}, {25, 31}, {8, 15, 27}}, 0, "Mon");
             Add(graph, {{30, 40, 35}, {30, 25, 50}, {44}}, 0, "Tue");
             Add(graph, {{5}, {17, 19}, {33, 36, 38}}, 0, "Wed");
             graph.Rebuild();
         }},
        // Many bars, scrolled half way.
        {"bar_graph_scrolled",
         [](VBarGraph& graph) {
             for (int i = 0; i < 14; ++i)
                 Add(graph, {{10.0 + (i * 7) % 30, 20.0 + (i * 11) % 25}}, i % 2, std::to_string(i + 1).c_str());
             graph.Rebuild();
             graph.GetScroller()->SetScrollPosition(0.5f);
             // ApplyScroll follows the position, so the interior is moved before the frame is
             // drawn.
             graph.GetScroller()->ApplyScroll();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Graphs g;
        VBarGraph* graph = g.MakeFromDataScript();
        ASSERT_NE(graph, nullptr);
        c.fill(*graph);
        // Every case is drawn on the same light background and compared with its own golden image
        // in the "screens" set.
        EXPECT_TRUE(raster_test::MatchesGolden(g.screen.rig.DrawFrame(TColorF(0.96f, 0.96f, 0.93f, 1.0f)), c.golden,
                                               "screens"));
    }
}

}  // namespace
