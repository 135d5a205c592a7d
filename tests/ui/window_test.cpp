// The window base: tree and z-order, names and ids, flags, geometry, hit
// testing, drawing of a subtree, message climbing, full-cover bookkeeping and
// the animation task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "tests/ui/ui_test_support.h"
#include "ui/modal_window.h"

namespace {

// Lists the children's names in the order GetChildren gives them. The tests below read that order
// as front to back, because each newly attached child comes first.
std::vector<std::string> Names(const TWindow* parent)
{
    std::vector<std::string> names;
    for (TWindow* child : parent->GetChildren())
        names.push_back(child->GetName().CStr());
    return names;
}

// Joins gtest with UiFixture, which supplies the root layer, the manager, the shared log, the
// recording renderer and the AddProbe, PushDialog and Tick helpers used below.
class WindowTest : public ::testing::Test, public UiFixture { };

TEST_F(WindowTest, NewChildIsFrontmostAndZOrderModesMoveIt)
{
    // One z-order move: the window moved, the SetZOrder mode (5 stands for a MoveBehind call
    // instead), the optional sibling for the modes that take one, and the expected front-to-back
    // order afterwards.
    struct Case {
        const char* mover;
        int mode;
        const char* sibling;
        std::vector<std::string> order;
    };
    // Each case starts from a, b, c, d. Mode 2 on b swaps it with a, the one in front, giving b,
    // a, c, d. Mode 3 on b swaps it with c behind it, giving a, c, b, d. Mode 4 puts the mover
    // just in front of the sibling, and without a sibling it acts like mode 0.
    const Case cases[] = {
        {"b", 0, nullptr, {"a", "c", "d", "b"}},  // to the back
        {"c", 1, nullptr, {"c", "a", "b", "d"}},  // to the front
        {"b", 2, nullptr, {"b", "a", "c", "d"}},  // one step forward
        {"a", 2, nullptr, {"a", "b", "c", "d"}},  // at the front already
        {"b", 3, nullptr, {"a", "c", "b", "d"}},  // one step back
        {"d", 3, nullptr, {"a", "b", "c", "d"}},  // at the back already
        {"d", 4, "a", {"d", "a", "b", "c"}},      // directly above a
        {"a", 4, "c", {"b", "a", "c", "d"}},      // directly above c
        {"b", 4, nullptr, {"a", "c", "d", "b"}},  // no sibling: to the back
        {"a", 5, "c", {"b", "c", "a", "d"}},      // 5: MoveBehind, directly behind c
        {"d", 5, "a", {"a", "d", "b", "c"}},      // directly behind a
        {"b", 5, "a", {"a", "b", "c", "d"}},      // behind a already
        {"a", 5, "d", {"b", "c", "d", "a"}},      // behind the backmost
        {"a", 5, nullptr, {"b", "c", "d", "a"}},  // no sibling: to the back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mover) + " mode " + std::to_string(c.mode));
        // A fresh parent and fresh children per case, so no case sees the order another one left
        // behind.
        TWindow parent;
        std::map<std::string, TWindow*> byName;
        for (const char* name : {"d", "c", "b", "a"}) {  // each new child goes to the front
            auto child = std::make_unique<TWindow>();
            child->SetName(name);
            // AttachChild takes ownership and returns the raw pointer, which is kept by name so
            // the case's names can be resolved.
            byName[name] = parent.AttachChild(std::move(child), false);
        }
        ASSERT_EQ(Names(&parent), (std::vector<std::string>{"a", "b", "c", "d"}));
        TWindow* sibling = c.sibling ? byName[c.sibling] : nullptr;
        // Mode 5 is never passed to SetZOrder; it is this table's marker for a MoveBehind call.
        if (c.mode == 5)
            byName[c.mover]->MoveBehind(sibling);
        else
            byName[c.mover]->SetZOrder(c.mode, sibling);
        EXPECT_EQ(Names(&parent), c.order);
    }
}

TEST_F(WindowTest, AttachmentCanBeRefusedAndTheCallerKeepsTheChild)
{
    TWindow parent;
    ProbeWindow child(log, "child");
    child.refuseAttach = true;
    // The size is set before both attempts, so the last check can show that a refused attachment
    // leaves it untouched.
    child.SetSize(10, 20);

    EXPECT_TRUE(parent.AddChild(&child, false));  // no notification: no refusal
    // Detaching clears the parent again, so the notified attempt below starts from a child with no
    // parent.
    parent.RemoveChild(&child);
    EXPECT_EQ(child.GetParent(), nullptr);

    // With notification the probe is asked and refuses, so AddChild returns false and neither side
    // keeps a link.
    EXPECT_FALSE(parent.AddChild(&child, true));
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(child.GetWidth(), 10);  // the refused child keeps its size
}

TEST_F(WindowTest, AWindowHasOneParentAndNeverItsOwnDescendant)
{
    TWindow first;
    TWindow second;
    TWindow* child = first.AttachChild(std::make_unique<TWindow>(), false);
    // The grandchild gives the cycle checks below a window two levels under the child's later
    // parent.
    TWindow* grandchild = child->AttachChild(std::make_unique<TWindow>(), false);

    // Attaching elsewhere takes the child out of its old parent's list.
    ASSERT_TRUE(second.AddChild(child, false));
    EXPECT_EQ(first.GetChildCount(), 0);
    EXPECT_EQ(child->GetParent(), &second);

    // No cycles.
    EXPECT_FALSE(grandchild->AddChild(&second, false));
    EXPECT_FALSE(child->AddChild(child, false));
    EXPECT_EQ(second.GetParent(), nullptr);
}

TEST_F(WindowTest, RemovedChildIsHandedBackNotDeleted)
{
    // AddProbe attaches a logging probe with the given rectangle under root, which owns it until
    // it is removed.
    ProbeWindow* child = AddProbe(root, "child", TRect(0, 0, 10, 10));
    root->RemoveChild(child);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    // The probe logs "child destroyed" when it is deleted, so the missing line shows that
    // RemoveChild only unlinked it.
    EXPECT_TRUE(std::find(log.begin(), log.end(), "child destroyed") == log.end());
    // Taking ownership here is what frees the detached probe at the end of the test.
    std::unique_ptr<TWindow> owned(child);
}

TEST_F(WindowTest, AWindowDeletedWhileLinkedLeavesItsParent)
{
    ProbeWindow* child = AddProbe(root, "child", TRect(0, 0, 10, 10));
    // The probe is deleted while root still lists it. Its destructor has to unlink it, or root
    // would later delete it a second time.
    std::unique_ptr<TWindow>(child).reset();
    EXPECT_EQ(root->GetChildCount(), 0);  // the parent will not delete it again
}

TEST_F(WindowTest, FindChildByNameAndDepth)
{
    // Tree built here: top holds twin (attached last, so in front) and a; a holds its own twin (in
    // front) and deep. The two twins share a name at depths 1 and 2.
    TWindow top;
    top.SetName("top");
    TWindow* a = top.AttachChild(std::make_unique<TWindow>(), false);
    a->SetName("a");
    TWindow* deep = a->AttachChild(std::make_unique<TWindow>(), false);
    deep->SetName("deep");
    TWindow* second = top.AttachChild(std::make_unique<TWindow>(), false);  // in front of a
    second->SetName("twin");
    TWindow* first = a->AttachChild(std::make_unique<TWindow>(), false);
    first->SetName("twin");

    struct Case {
        const char* name;
        int depth;
        TWindow* expected;
    };
    // Depth 0 matches only top itself, depth n reaches exactly n levels down (a at 1, deep at 2),
    // and -1 searches every level. For "twin" at -1 the child of top is returned, not the
    // grandchild. Names are matched case-sensitively.
    const Case cases[] = {
        {"top", 0, &top},   {"a", 0, nullptr},    {"a", 1, a},           {"deep", 1, nullptr}, {"deep", 2, deep},
        {"deep", -1, deep}, {"twin", -1, second}, {"none", -1, nullptr}, {"Top", -1, nullptr},  // case matters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(c.depth));
        EXPECT_EQ(top.FindChild(c.name, c.depth), c.expected);
    }

    TWindow unnamed;
    // A window with no name set matches the empty name, so at depth 0 it finds itself.
    EXPECT_EQ(unnamed.FindChild("", 0), &unnamed);
}

TEST_F(WindowTest, IdsAreConsecutiveAndTheirTextIsEightWideHex)
{
    TWindow first;
    TWindow second;
    // Ids come from a counter at construction, so two windows made in a row differ by one.
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    // The id text is the id in lowercase hex, right-aligned in eight characters ("%8x"). For an id
    // below 0x10000000 its first character is therefore a space.
    const TSharedString text = first.GetIdText();
    ASSERT_EQ(text.Length(), 8);
    EXPECT_EQ(std::strtol(text.CStr(), nullptr, 16), first.GetId());
    EXPECT_EQ(text, TSharedString::Format("%8x", static_cast<unsigned>(first.GetId())));
    EXPECT_EQ(text.CharAt(0), ' ');
}

TEST_F(WindowTest, SetFlagsChangesOnlyBitsEightToFifteen)
{
    TModalWindow modal;  // bits 0x1 and 0x2 from its constructor, 0x100 by default
    // Starting from 0x103, adding the frame mark and the full-cover mark gives 0xD03, so the two
    // marks together make up 0xC00.
    modal.SetFlags(modal.GetFlags() | kWindowFrameMark | kWindowFullCover);
    EXPECT_EQ(modal.GetFlags(), 0xD03u);

    // Only bits 8 to 15 are taken from the argument. 0x3 clears 0x100 and both marks while the low
    // 0x3 stays. 0xFFFF0100 sets 0x100, but its upper bits are dropped, leaving 0x103.
    modal.SetFlags(0x3);
    EXPECT_EQ(modal.GetFlags(), 0x3u);

    modal.SetFlags(0xFFFF0100u);
    EXPECT_EQ(modal.GetFlags(), 0x103u);
}

TEST_F(WindowTest, FitToChildrenGrowsToEveryChildButNeverShrinks)
{
    TWindow window;
    window.SetSize(100, 100);
    TWindow* child = window.AttachChild(std::make_unique<TWindow>(), false);
    child->SetPosition(20, 30);
    child->SetSize(30, 120);  // ends at (50, 150)
    // The child ends at x 50 and y 150. The height grows from 100 to 150, while the width stays
    // 100 because the child is narrower and the window never shrinks.
    window.FitToChildren();
    EXPECT_EQ(window.GetWidth(), 100);
    EXPECT_EQ(window.GetHeight(), 150);

    TWindow* hidden = window.AttachChild(std::make_unique<TWindow>(), false);
    // SetFlags(0) is how these tests hide a window. The hidden child still reaches x 150 + 50 =
    // 200.
    hidden->SetFlags(0);
    hidden->SetPosition(150, 0);
    hidden->SetSize(50, 10);
    window.FitToChildren();
    EXPECT_EQ(window.GetWidth(), 200);  // hidden children count too
}

TEST_F(WindowTest, CoordinatesConvertThroughTheParents)
{
    // Outer sits at (100, 50) in root and inner at (10, 20) in outer, so inner's screen rectangle
    // starts at (110, 70) and keeps its 50 by 60 size.
    TWindow* outer = AddProbe(root, "outer", TRect(100, 50, 500, 450));
    TWindow* inner = AddProbe(outer, "inner", TRect(10, 20, 60, 80));

    const TRect screen = inner->GetScreenRect();
    EXPECT_EQ(RectText(screen), "110,70,160,130");
    // Screen to local subtracts inner's screen origin: (115, 75) - (110, 70) = (5, 5).
    // LocalToParent adds only inner's own offset: (5, 5) + (10, 20) = (15, 25). The client
    // rectangle is the size placed at the origin.
    const TWindowPoint local = inner->ScreenToLocal(TWindowPoint{115, 75});
    EXPECT_EQ(local.x, 5);
    EXPECT_EQ(local.y, 5);
    const TWindowPoint back = inner->LocalToScreen(local);
    EXPECT_EQ(back.x, 115);
    EXPECT_EQ(back.y, 75);
    const TWindowPoint inParent = inner->LocalToParent(local);
    EXPECT_EQ(inParent.x, 15);
    EXPECT_EQ(inParent.y, 25);
    EXPECT_EQ(RectText(inner->GetClientRect()), "0,0,50,60");
}

TEST_F(WindowTest, VisibilityStopsAtTheModalLayer)
{
    TWindow* panel = AddProbe(root, "panel", TRect(0, 0, 100, 100));
    TWindow* leaf = AddProbe(panel, "leaf", TRect(0, 0, 10, 10));
    // Being visible on screen needs the window and each ancestor up to its modal layer to be
    // visible, so hiding either the panel or the layer hides leaf.
    EXPECT_TRUE(leaf->IsVisibleOnScreen());

    panel->SetFlags(0);
    EXPECT_FALSE(leaf->IsVisibleOnScreen());
    panel->SetFlags(kWindowVisible);

    root->SetFlags(0);
    EXPECT_FALSE(leaf->IsVisibleOnScreen());
    root->SetFlags(kWindowVisible);

    // A window with no modal layer above it is not visible on screen, whatever its own flags.
    TWindow loose;  // not inside any modal layer
    EXPECT_FALSE(loose.IsVisibleOnScreen());

    // GetModalParent returns the nearest modal ancestor; root, the fixture's layer, has none above
    // it.
    EXPECT_EQ(leaf->GetModalParent(), root);
    EXPECT_EQ(root->GetModalParent(), nullptr);
}

TEST_F(WindowTest, HitTestingFindsTheFrontmostVisibleChild)
{
    // Back spans 0 to 200, and front, added later and so in front, spans 100 to 300. Inner lies at
    // screen 110 to 150. The "outside" child of back lies entirely beyond back's rectangle.
    ProbeWindow* back = AddProbe(root, "back", TRect(0, 0, 200, 200));
    ProbeWindow* front = AddProbe(root, "front", TRect(100, 100, 300, 300));
    ProbeWindow* inner = AddProbe(front, "inner", TRect(10, 10, 50, 50));
    AddProbe(back, "outside", TRect(350, 350, 400, 400));  // beyond its parent

    struct Case {
        int x, y;
        TWindow* expected;
    };
    // At (199, 199) both back and front contain the point and front wins as the frontmost. At
    // (300, 300) no child contains the point, so the hit falls through to root itself.
    const Case cases[] = {
        {150, 150, front}, {50, 50, back},   {115, 115, inner},
        {400, 400, root},  {360, 360, root},  // not the child outside its parent's rectangle
        {199, 199, front}, {300, 300, root},  // right and bottom edges are exclusive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(root->GetDeepestAt(TWindowPoint{c.x, c.y}, -1), c.expected);
    }

    // Hidden front is skipped, so the same point reaches back behind it. With a depth limit of 0
    // the search yields nothing here.
    front->SetFlags(0);
    EXPECT_EQ(root->GetDeepestAt(TWindowPoint{150, 150}, -1), back);
    EXPECT_EQ(root->GetChildAt(TWindowPoint{150, 150}, back), back);
    EXPECT_EQ(root->GetDeepestAt(TWindowPoint{150, 150}, 0), nullptr);
}

TEST_F(WindowTest, DrawingGoesBackToFrontAndSkipsHiddenClippedAndModalChildren)
{
    AddProbe(root, "back", TRect(0, 0, 200, 200));
    ProbeWindow* front = AddProbe(root, "front", TRect(100, 100, 300, 300));
    AddProbe(front, "inner", TRect(10, 10, 50, 50));
    AddProbe(front, "clipped", TRect(500, 500, 600, 600));  // outside its parent
    AddProbe(root, "hidden", TRect(0, 0, 10, 10))->SetFlags(0);
    AddProbe<TModalWindow>(root, "layer", TRect(0, 0, 10, 10));

    // With stack recording on, the renderer logs each viewport and clip push. Each drawn window
    // sets both to its screen rectangle before its own draw, and root also fills its whole
    // rectangle. Inner's rectangle is offset by front's origin: 100 + 10 = 110.
    renderer.recordStacks = true;
    EXPECT_TRUE(root->DrawWindow());
    // The log has no lines for "clipped" (outside front), "hidden" (flags cleared) or "layer" (a
    // modal window).
    EXPECT_EQ(log, (Log{"viewport 0,0,1024,768", "clip 0,0,1024,768", "draw root", "fill 0,0,1024,768 0.000000",
                        "viewport 0,0,200,200", "clip 0,0,200,200", "draw back", "viewport 100,100,300,300",
                        "clip 100,100,300,300", "draw front", "viewport 110,110,150,150", "clip 110,110,150,150",
                        "draw inner"}));
    EXPECT_EQ(renderer.clips.size(), 1u);  // every push was popped
    EXPECT_EQ(renderer.viewports.size(), 0u);

    root->SetFlags(0);
    // A hidden root draws nothing, and DrawWindow reports false.
    EXPECT_FALSE(root->DrawWindow());
}

TEST_F(WindowTest, MessagesClimbToTheLayerThenItsFocusChildThenTheScript)
{
    // The recording host adds a "script" line for each message that reaches it.
    auto script = std::make_shared<RecordingScriptHost>(log);
    manager->SetScript(script);
    ProbeWindow* panel = AddProbe(root, "panel", TRect(0, 0, 100, 100));
    ProbeWindow* leaf = AddProbe(panel, "leaf", TRect(0, 0, 10, 10));
    ProbeWindow* edit = AddProbe(root, "edit", TRect(0, 0, 10, 10));
    // Edit becomes the layer's focus window, the stop a message makes after the layer and before
    // the script.
    root->SetFocusWindow(edit);
    log.clear();

    // Nobody handles 1257, so it visits leaf, panel, root (the layer), then root's focus window
    // edit, and finally the script host.
    leaf->HandleMessage(std::make_unique<TMessage>(1257, "custom"));
    EXPECT_EQ(log, (Log{"leaf message 1257 custom", "panel message 1257 custom", "root message 1257 custom",
                        "edit message 1257 custom", "script 1257 custom"}));

    log.clear();
    // Panel now takes the message, so the climb stops there and neither the layer, the focus
    // window nor the script sees it.
    panel->handlesMessages = true;
    leaf->HandleMessage(std::make_unique<TMessage>(3, "ok"));
    EXPECT_EQ(log, (Log{"leaf message 3 ok", "panel message 3 ok"}));

    // Outside any modal layer the message is discarded.
    log.clear();
    ProbeWindow loose(log, "loose");
    // Only the window's own handler runs, since with no modal layer above it there is no focus
    // window or script to reach.
    loose.HandleMessage(std::make_unique<TMessage>(3, "lost"));
    EXPECT_EQ(log, (Log{"loose message 3 lost"}));
}

TEST_F(WindowTest, CoveringWindowsMarkTheirLayer)
{
    // PushDialog opens a modal layer of 400 by 300.
    ProbeModal* dialog = PushDialog("dialog", TRect(0, 0, 400, 300));
    TWindow* panel = AddProbe(dialog, "panel", TRect(0, 0, 400, 300));
    EXPECT_FALSE(dialog->GetFlags() & kWindowFullCover);

    // Setting the full-cover flag through SetFlags adds panel to the layer's cover set and marks
    // the layer. At that moment panel matches the dialog's 400 by 300.
    panel->SetFlags(panel->GetFlags() | kWindowFullCover);  // as large as its layer
    EXPECT_TRUE(dialog->IsCoveredBy(panel));
    EXPECT_TRUE(dialog->GetFlags() & kWindowFullCover);

    panel->SetSize(100, 100);  // a size test against the root's size
    // The layer's mark follows each resize: 100 by 100 drops it, and 1024 by 768, larger than the
    // 400 by 300 dialog, brings it back.
    EXPECT_FALSE(dialog->GetFlags() & kWindowFullCover);
    panel->SetSize(1024, 768);
    EXPECT_TRUE(dialog->GetFlags() & kWindowFullCover);

    dialog->RemoveChild(panel);
    std::unique_ptr<TWindow> owned(panel);
    // Removing the panel takes it out of the cover set, and the layer's mark goes with it.
    EXPECT_FALSE(dialog->GetFlags() & kWindowFullCover);
}

TEST_F(WindowTest, RemovingAWindowUncoversTheLayerFromItsCoveringDescendants)
{
    ProbeModal* dialog = PushDialog("dialog", TRect(0, 0, 400, 300));
    TWindow* holder = AddProbe(dialog, "holder", TRect(0, 0, 10, 10));
    // The covering window sits one level below the window that gets removed.
    TWindow* cover = AddProbe(holder, "cover", TRect(0, 0, 400, 300));
    cover->SetFlags(cover->GetFlags() | kWindowFullCover);
    ASSERT_TRUE(dialog->GetFlags() & kWindowFullCover);

    dialog->RemoveChild(holder);
    // DeleteLater only queues the holder, and the checks run before it is deleted, so the
    // uncovering comes from the removal alone.
    manager->DeleteLater(holder);
    EXPECT_FALSE(dialog->IsCoveredBy(cover));
    EXPECT_FALSE(dialog->GetFlags() & kWindowFullCover);
}

// Every frame clears the per-frame mark on the whole tree, which refreshes
// the layers' cover sets. The frame's pass must leave what SetFlags on every
// window (TWindowClearFlags, parents first) leaves, also where the sets are
// out of step with the windows (a size reported against the root, a layer's
// mark set by hand).
TEST(WindowFrameMarks, TheFramesPassLeavesWhatSetFlagsOnEveryWindowLeaves)
{
    constexpr uint32_t kFullCover = kWindowFullCover;
    struct Case {
        const char* what;
        std::function<void(UiFixture&)> build;
    };
    // Both helpers go through SetFlags, so setting the full-cover bit also runs the layer's cover
    // bookkeeping.
    const auto cover = [](TWindow* window) { window->SetFlags(window->GetFlags() | kFullCover); };
    const auto mark = [](TWindow* window) { window->SetFlags(window->GetFlags() | kWindowFrameMark); };
    // Each case builds one tree. The tree is built twice, in two fresh fixtures, once for each way
    // of clearing the marks.
    const Case cases[] = {
        {"a panel as large as its layer",
         [&](UiFixture& ui) {
             ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 400, 300));
             TWindow* panel = ui.AddProbe(dialog, "panel", TRect(0, 0, 400, 300));
             cover(panel);
             mark(panel);
             mark(ui.AddProbe(panel, "inner", TRect(5, 5, 50, 50)));
         }},
        {"a panel sized as the root, reported against the root",
         [&](UiFixture& ui) {
             ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 400, 300));
             TWindow* panel = ui.AddProbe(dialog, "panel", TRect(0, 0, 400, 300));
             cover(panel);
             // The resize to the root's size keeps the panel in the cover set, though the panel is
             // now larger than its dialog.
             panel->SetSize(1024, 768);
             ui.AddProbe(dialog, "other", TRect(0, 0, 10, 10));
         }},
        {"a panel sized as its layer, reported against the root",
         [&](UiFixture& ui) {
             ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 400, 300));
             TWindow* panel = ui.AddProbe(dialog, "panel", TRect(0, 0, 10, 10));
             cover(panel);
             // The panel gets its full-cover flag while far smaller than its layer, and only then
             // takes the layer's size.
             panel->SetSize(400, 300);
         }},
        {"a layer's mark set by hand, nothing covering it",
         [&](UiFixture& ui) {
             ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 1024, 768));
             ui.AddProbe(dialog, "plain", TRect(0, 0, 10, 10));
             // The mark is set on the layer itself, with no window in its cover set.
             cover(dialog);
         }},
        {"a layer's mark set by hand, with no window in it",
         [&](UiFixture& ui) { cover(ui.PushDialog("dialog", TRect(0, 0, 1024, 768))); }},
        {"a layer's mark cleared by hand while a window covers it",
         [&](UiFixture& ui) {
             ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 1024, 768));
             cover(ui.AddProbe(dialog, "panel", TRect(0, 0, 1024, 768)));
             // The layer's mark is cleared directly while panel stays in its cover set.
             dialog->SetFlags(dialog->GetFlags() & ~kFullCover);
         }},
        {"a covered layer as large as the layer below, and one inside it",
         [&](UiFixture& ui) {
             // Three layers. Lower and upper share the root's size. The covering window deep sits
             // under a holder that carries a frame mark. Top is a small layer covered by its own
             // panel.
             ProbeModal* lower = ui.PushDialog("lower", TRect(0, 0, 1024, 768));
             ui.AddProbe(lower, "lowerpanel", TRect(0, 0, 30, 30));
             ProbeModal* upper = ui.PushDialog("upper", TRect(0, 0, 1024, 768));
             TWindow* holder = ui.AddProbe(upper, "holder", TRect(0, 0, 30, 30));
             cover(ui.AddProbe(holder, "deep", TRect(0, 0, 1024, 768)));
             mark(holder);
             ProbeModal* top = ui.PushDialog("top", TRect(0, 0, 200, 100));
             cover(ui.AddProbe(top, "toppanel", TRect(0, 0, 200, 100)));
         }},
    };
    // Every window with its flags, every layer with its cover set.
    const auto state = [](UiFixture& ui) {
        std::vector<std::string> lines;
        std::vector<TWindow*> all;
        // Depth-first walk, each window before its children, from the last entry of the modal
        // stack. Each modal window's line then names the gathered windows that IsCoveredBy
        // accepts.
        const std::function<void(TWindow*)> gather = [&](TWindow* window) {
            all.push_back(window);
            for (TWindow* child : window->GetChildren())
                gather(child);
        };
        gather(ui.manager->GetModalStack().back());
        for (TWindow* window : all) {
            std::string line = std::string(window->GetName().CStr()) + " " + std::to_string(window->GetFlags());
            if (window->IsKindOf(TModalWindow::GetClassId())) {
                line += " covered by";
                for (TWindow* other : all)
                    if (static_cast<TModalWindow*>(window)->IsCoveredBy(other))
                        line += " " + std::string(other->GetName().CStr());
            }
            lines.push_back(line);
        }
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected;
        {
            // The reference state comes from its own fixture, so the second build starts from
            // nothing the first one touched.
            UiFixture ui;
            c.build(ui);
            TWindowClearFlags clear(~kWindowFrameMark, true);
            clear.Visit(ui.manager->GetModalStack().back());
            expected = state(ui);
        }
        UiFixture ui;
        c.build(ui);
        // The pass under test starts from the same last entry of the modal stack as the reference
        // did.
        ui.manager->GetModalStack().back()->ClearFrameMarks();
        EXPECT_EQ(state(ui), expected);
        // The flags are the number after the first space of each line, which works because no
        // window name has a space. The frame mark must be gone from every window.
        for (const std::string& line : state(ui))
            EXPECT_EQ(std::stoul(line.substr(line.find(' ') + 1)) & kWindowFrameMark, 0u) << line;
    }
}

TEST_F(WindowTest, AnimationTasksTickOnTheLayerClockUntilTheWindowLetsGo)
{
    // StartAnim puts a task on the dialog's task list that runs on the dialog's clock, and each
    // UpdateTasks calls the spinner's timer once.
    ProbeModal* dialog = PushDialog("dialog", TRect(0, 0, 400, 300));
    ProbeWindow* spinner = AddProbe(dialog, "spinner", TRect(0, 0, 10, 10));

    spinner->StartAnim(0, true, true, false);
    ASSERT_NE(spinner->GetWindowAnim(), nullptr);
    EXPECT_EQ(spinner->GetWindowAnim()->GetClock(), &dialog->GetClock());
    dialog->UpdateTasks(TTaskList::kModeNormal);
    EXPECT_EQ(spinner->timerTicks, 1);

    // With keepTimer off the tick still reaches the spinner (count 2), and then the task leaves
    // the list.
    spinner->keepTimer = false;  // the task ends and is deleted
    dialog->UpdateTasks(TTaskList::kModeNormal);
    EXPECT_EQ(spinner->timerTicks, 2);
    EXPECT_EQ(dialog->GetTaskList().Count(), 0);

    TWindow loose;
    EXPECT_EQ(loose.GetWindowAnim(), nullptr);  // no layer to own the task

    // A retired window's task no longer reaches it.
    spinner->keepTimer = true;
    spinner->StartAnim(0, true, true, false);
    // The spinner is detached while its task is still listed. After the deferred deletion, the
    // next update leaves the list empty.
    dialog->RemoveChild(spinner);
    manager->DeleteLater(spinner);
    Tick();  // deletes the spinner
    dialog->UpdateTasks(TTaskList::kModeNormal);
    EXPECT_EQ(dialog->GetTaskList().Count(), 0);
}

}  // namespace
