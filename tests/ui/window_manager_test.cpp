// The window manager: event routing, capture, focus, the message queue,
// deferred deletion, the modal stack, frame pacing and the drawing of layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/platform_timer.h"
#include "tests/ui/ui_test_support.h"

namespace {

// Checks the window manager by building small window trees from recording probes, driving them
// with events, ticks and a hand-set host clock, and comparing the logged lines with what is
// expected. Most tests are tables: each row is run under SCOPED_TRACE on a freshly built scene, so
// no row sees another row's windows, focus, captures or queued messages. RoutingScene and
// DrawingScene clear the log after setting up, so expectations hold only what the step under test
// produced. Ticks drive three things: the message queue, deferred deletion and frame drawing. The
// FakeHost fields (time, foreground, keepsPace, displayReady, fullScreen) decide when a frame may
// be drawn.
bool Contains(const Log& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A window that takes the focus when clicked, as text fields do.
class FocusTaker : public ProbeWindow {
public:
    // Setting kWindowTakesFocus in the constructor makes every instance a focus target before it
    // is attached, so the first click on it can already move the focus.
    FocusTaker(Log& log, const char* name) : ProbeWindow(log, name) { SetFlagBits(kWindowTakesFocus, true); }
};

// A dialog D at (100, 100)-(700, 500) over the root; inside it "back" at
// (0, 0)-(200, 200) and, above it, "front" at (50, 50)-(250, 250) with
// "leaf" at (10, 10)-(60, 60). Screen: back 100..300, front 150..350,
// leaf 160..210.
class RoutingScene : public UiFixture {
public:
    // The recording script host is installed before the dialog is pushed, so the script's view of
    // the modal stack and any unhandled messages show up in the shared log.
    RoutingScene()
    {
        script = std::make_shared<RecordingScriptHost>(log);
        manager->SetScript(script);
        dialog = PushDialog("D", TRect(100, 100, 700, 500));
        back = AddProbe(dialog, "back", TRect(0, 0, 200, 200));
        front = AddProbe(dialog, "front", TRect(50, 50, 250, 250));
        leaf = AddProbe(front, "leaf", TRect(10, 10, 60, 60));
        // Building the tree logs focus changes and similar lines; clearing here leaves only what a
        // test itself causes.
        log.clear();
    }

    // Searches the dialog's subtree by name and casts without checking, so the name must belong to
    // a probe added in the constructor.
    ProbeWindow* Find(const std::string& name)
    {
        return static_cast<ProbeWindow*>(dialog->FindChild(name.c_str(), -1));
    }

    std::shared_ptr<RecordingScriptHost> script;
    ProbeModal* dialog = nullptr;
    ProbeWindow* back = nullptr;
    ProbeWindow* front = nullptr;
    ProbeWindow* leaf = nullptr;
};

TEST(WindowManagerRouting, EventsReachTheRightWindowsInOrder)
{
    // One row of the routing table: the event sent, which probe handles it, how the focus is set
    // beforehand, what Send must return and the exact log.
    struct Case {
        const char* what;
        int kind;
        int x, y, data;
        const char* handler;  // window that handles the kind, or ""
        const char* focus;    // "" leaves the dialog focused, "none" clears the focus
        bool handled;
        Log expected;
    };
    // The key-down rows below expect "raw:" messages whose text is this one-byte string; it is
    // kept in a variable so the expected lines can be built with +.
    const std::string esc = "\x1b";
    // Worked example for the first three rows: the leaf spans screen 160..209, so a click at (170,
    // 170) is (10, 10) in the leaf, (20, 20) in front, (70, 70) in back and (70, 70) in D. At
    // (320, 320) the point misses the leaf and back (100..299) but hits front at (170, 170), so
    // the climb goes from front straight to D at (220, 220).
    const Case cases[] = {
        {"handled by the deepest window, which still focuses its layer",
         kEventMouseDown,
         170,
         170,
         0,
         "leaf",
         "",
         true,
         {"leaf down 10,10", "D focus from D"}},
        {"unhandled: up the tree, through the sibling below, to the layer",
         kEventMouseDown,
         170,
         170,
         0,
         "",
         "",
         false,
         {"leaf down 10,10", "D focus from D", "front down 20,20", "back down 70,70", "D down 70,70"}},
        {"no sibling below at that point: straight to the parent",
         kEventMouseDown,
         320,
         320,
         0,
         "",
         "",
         false,
         {"front down 170,170", "D focus from D", "D down 220,220"}},
        {"an unhandled release reaches the scripts as mouse:up",
         kEventMouseUp,
         170,
         170,
         0,
         "",
         "",
         false,
         {"leaf up 10,10", "front up 20,20", "back up 70,70", "D up 70,70", "D message 4 mouse:up",
          "script 4 mouse:up"}},
        {"outside every child: the top layer itself", kEventMouseMove, 900, 700, 0, "", "", false, {"D move 800,600"}},
        {"other buttons route like clicks", kEventMouseButton, 170, 170, 1, "leaf", "", true, {"leaf button 10,10"}},
        {"hover routes like clicks", kEventMouseHover, 120, 120, 0, "back", "", true, {"back hover 20,20"}},
        {"key down to the focus window, climbing without the sibling test",
         kEventKeyDown,
         0,
         0,
         27,
         "",
         "leaf",
         false,
         {"leaf keydown 27", "front keydown 27", "D keydown 27", "leaf message 4 raw:" + esc,
          "front message 4 raw:" + esc, "D message 4 raw:" + esc, "script 4 raw:" + esc}},
        {"an unhandled key up posts nothing",
         kEventKeyUp,
         0,
         0,
         27,
         "",
         "leaf",
         false,
         {"leaf keyup 27", "front keyup 27", "D keyup 27"}},
        {"a character handled by the focus window", kEventChar, 0, 0, 97, "leaf", "leaf", true, {"leaf char 97"}},
        {"no focus window: the top layer", kEventChar, 0, 0, 97, "", "none", false, {"D char 97"}},
        {"a handler higher up takes a key",
         kEventKeyDown,
         0,
         0,
         65,
         "front",
         "leaf",
         true,
         {"leaf keydown 65", "front keydown 65"}},
    };
    // Each row gets a new scene, so a handler or focus set by an earlier row cannot leak into the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoutingScene scene;
        // An empty handler string means no probe handles the kind, so the event climbs all the way
        // and Send must return false.
        if (*c.handler)
            scene.Find(c.handler)->handles.insert(c.kind);
        // "none" clears the manager's focus, which makes keyboard events fall back to the top
        // layer; an empty string keeps the dialog focused as the constructor left it.
        if (std::string(c.focus) == "none")
            scene.manager->SetFocusWindow(nullptr);
        else if (*c.focus)
            scene.manager->SetFocusWindow(scene.Find(c.focus));
        // Setting the focus logs focus lines; they are cleared so the expected log holds only the
        // routing.
        scene.log.clear();
        // Send's result is whether some window handled the event, checked against the row's
        // handled flag.
        EXPECT_EQ(scene.Send(c.kind, c.x, c.y, c.data), c.handled);
        EXPECT_EQ(scene.log, c.expected);
    }
}

TEST(WindowManagerRouting, PointerEventsRecordTheHoveredWindow)
{
    // Moves update the hovered window from the hit test: the deepest window under the point, or
    // the layer itself when no child is hit.
    RoutingScene scene;
    scene.Send(kEventMouseMove, 170, 170);
    EXPECT_EQ(scene.manager->GetHovered(), scene.leaf);
    // (650, 450) lies inside D (100..699, 100..499) but outside all three children, so D itself
    // becomes the hovered window.
    scene.Send(kEventMouseMove, 650, 450);
    EXPECT_EQ(scene.manager->GetHovered(), scene.dialog);
}

TEST(WindowManagerRouting, AnEmptyModalStackIgnoresEvents)
{
    // A manager with no root has an empty modal stack: both a pointer event and a tick return
    // false, and there is no top modal.
    auto host = std::make_unique<FakeHost>();
    TWindowManager manager(std::move(host));
    TEvent event;
    event.kind = kEventMouseDown;
    EXPECT_FALSE(manager.HandleEvent(event));
    event.kind = kEventTick;
    EXPECT_FALSE(manager.HandleEvent(event));
    EXPECT_EQ(manager.GetTopModal(), nullptr);
}

// --- Capture -------------------------------------------------------------------------

TEST(WindowManagerCapture, CapturingWindowsGetPointerEventsFirst)
{
    // One capture row: the pointer position, whether the leaf drops its capture when told the
    // pointer left, and the exact log.
    struct Case {
        const char* what;
        int x, y;
        bool releaseOnLeave;
        Log expected;
    };
    // Coordinates are given relative to the leaf even outside it: (400, 400) minus the leaf's
    // origin (160, 160) gives the (240, 240) in the second row.
    const Case cases[] = {
        {"inside: delivered", 170, 170, false, {"leaf move 10,10"}},
        {"outside: left, then still delivered", 400, 400, false, {"leaf leave", "leaf move 240,240"}},
        {"outside and released on leaving: not delivered", 400, 400, true, {"leaf leave"}},
        // The leaf covers 160..209 on both axes: rectangles are half-open.
        {"on the left and top edges: inside", 160, 160, false, {"leaf move 0,0"}},
        {"on the last pixel before the right and bottom edges: inside", 209, 209, false, {"leaf move 49,49"}},
        {"on the right edge: outside", 210, 170, false, {"leaf leave", "leaf move 50,10"}},
        {"on the bottom edge: outside", 170, 210, false, {"leaf leave", "leaf move 10,50"}},
        {"left of the left edge: outside", 159, 170, false, {"leaf leave", "leaf move -1,10"}},
        {"above the top edge: outside", 170, 159, false, {"leaf leave", "leaf move 10,-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoutingScene scene;
        // Only the leaf handles moves, so a delivered move stops at the leaf and never climbs to
        // front or D.
        scene.leaf->handles.insert(kEventMouseMove);
        scene.manager->AddCapture(scene.leaf);
        // The leave callback removes the capture during the leave notification; the manager must
        // then skip delivering the move it was about to send.
        if (c.releaseOnLeave)
            scene.leaf->onLeave = [&scene] { scene.manager->RemoveCapture(scene.leaf); };
        scene.Send(kEventMouseMove, c.x, c.y);
        EXPECT_EQ(scene.log, c.expected);
        // The hovered window stays unset because a capturing window takes the pointer event before
        // any hit test runs.
        EXPECT_EQ(scene.manager->GetHovered(), nullptr);  // the hit test did not run
    }
}

TEST(WindowManagerCapture, ServingSurvivesHandlersThatChangeTheCaptures)
{
    // AddCapture puts the newest capture in front, so adding back, front, leaf gives the serving
    // order leaf, front, back.
    RoutingScene scene;
    // Captures front to back: leaf, front, back.
    scene.manager->AddCapture(scene.back);
    scene.manager->AddCapture(scene.front);
    scene.manager->AddCapture(scene.leaf);
    for (ProbeWindow* window : {scene.leaf, scene.front, scene.back})
        window->handles.insert(kEventMouseMove);
    // While the leaf is being served it removes the next capture and retires the one after it.
    // Serving must notice both changes, so neither front nor back gets the move.
    scene.leaf->onEvent = [&scene](int) {
        scene.manager->RemoveCapture(scene.front);  // the next entry
        scene.dialog->RemoveChild(scene.back);      // and one after it is retired
        scene.manager->DeleteLater(scene.back);
    };
    scene.Send(kEventMouseMove, 170, 170);
    EXPECT_EQ(scene.log, (Log{"leaf move 10,10"}));
    // DeleteLater drops back from the capture list at once, although back is only destroyed later.
    EXPECT_FALSE(scene.manager->IsCapturing(scene.back));

    scene.log.clear();
    scene.leaf->onEvent = nullptr;
    // The next event first destroys the retired back and then serves the only capture left, the
    // leaf.
    scene.Send(kEventMouseMove, 170, 170);
    EXPECT_EQ(scene.log, (Log{"back destroyed", "leaf move 10,10"}));
}

TEST(WindowManagerCapture, ServingStopsWhenTheTopLayerChanges)
{
    // The leaf's handler pushes a pop-up while the captures are being served. Pushing releases
    // every capture, and serving stops, so front, which was still waiting, gets only its leave
    // notice.
    RoutingScene scene;
    scene.manager->AddCapture(scene.front);
    scene.manager->AddCapture(scene.leaf);
    scene.leaf->handles.insert(kEventMouseDown);
    scene.leaf->onEvent = [&scene](int) { scene.PushDialog("popup", TRect(0, 0, 10, 10)); };
    scene.Send(kEventMouseDown, 170, 170);
    // Pushing the pop-up released both captures; front was not served. (The
    // click still focuses the leaf's layer after its handler ran.)
    EXPECT_EQ(scene.log,
              (Log{"leaf down 10,10", "leaf leave", "front leave", "popup focus from D", "D focus from popup"}));
    EXPECT_FALSE(scene.manager->IsCapturing(scene.leaf));
    EXPECT_FALSE(scene.manager->IsCapturing(scene.front));
}

TEST(WindowManagerCapture, MouseLeaveTellsEveryCapturingWindowAndKeepsTheList)
{
    RoutingScene scene;
    // Adding the leaf a second time does not make a second entry, which is why the leave below is
    // logged once for it.
    scene.manager->AddCapture(scene.front);
    scene.manager->AddCapture(scene.leaf);
    scene.manager->AddCapture(scene.leaf);  // listed once
    // A mouse-leave event notifies every capturing window, newest first, but unlike pushing a
    // layer it leaves the capture list intact.
    scene.Send(kEventMouseLeave, 0, 0);
    EXPECT_EQ(scene.log, (Log{"leaf leave", "front leave"}));
    EXPECT_TRUE(scene.manager->IsCapturing(scene.leaf));
    // One RemoveCapture is enough to drop the leaf, which confirms it was listed only once.
    scene.manager->RemoveCapture(scene.leaf);
    EXPECT_FALSE(scene.manager->IsCapturing(scene.leaf));
    EXPECT_TRUE(scene.manager->IsCapturing(scene.front));
}

// --- Focus ---------------------------------------------------------------------------

TEST(WindowManagerFocus, AClickFocusesTheNearestWindowThatTakesFocus)
{
    // The field sits at (300, 0) in the dialog, which is screen 400..499 by 100..199. The caret is
    // at its top-left corner, so (405, 105) is (5, 5) in both.
    RoutingScene scene;
    auto field = std::make_unique<FocusTaker>(scene.log, "field");
    field->SetPosition(300, 0);
    field->SetSize(100, 100);
    // AttachChild returns the attached window with its concrete type, which is how the test keeps
    // a FocusTaker pointer after handing over ownership.
    FocusTaker* fieldWindow = scene.dialog->AttachChild(std::move(field), false);
    ProbeWindow* caret = scene.AddProbe(fieldWindow, "caret", TRect(0, 0, 10, 10));
    scene.log.clear();

    // Nobody handles the click, so it climbs caret, field, D. The focus goes to the nearest window
    // on the path that takes focus, the field, and is logged before the field itself sees the
    // event.
    scene.Send(kEventMouseDown, 405, 105);  // on the caret, inside the field
    EXPECT_EQ(scene.log, (Log{"caret down 5,5", "field focus from D", "field down 5,5", "D down 305,5"}));
    EXPECT_EQ(scene.manager->GetFocusWindow(), fieldWindow);
    (void)caret;

    // A click elsewhere in the dialog gives the focus back to the dialog.
    scene.log.clear();
    scene.leaf->handles.insert(kEventMouseDown);
    // A handled click on the leaf focuses the leaf's layer, because nothing between the leaf and D
    // takes focus. The focus line names the field as the window losing the focus.
    scene.Send(kEventMouseDown, 170, 170);
    EXPECT_EQ(scene.log, (Log{"leaf down 10,10", "D focus from field"}));
    EXPECT_EQ(scene.manager->GetFocusWindow(), scene.dialog);
}

TEST(WindowManagerFocus, LayersHandTheFocusToTheirFocusChild)
{
    // While the dialog holds the manager's focus, its SetFocusWindow passes the focus to the leaf
    // at once.
    RoutingScene scene;
    scene.dialog->SetFocusWindow(scene.leaf);  // the dialog has the focus: it moves at once
    EXPECT_EQ(scene.log, (Log{"leaf focus from D"}));
    EXPECT_EQ(scene.manager->GetFocusWindow(), scene.leaf);

    // A layer without the focus only remembers its focus child.
    scene.log.clear();
    // The pushed pop-up takes the manager's focus; a later SetFocusWindow on the dialog only
    // records front as the dialog's focus child.
    ProbeModal* popup = scene.PushDialog("popup", TRect(0, 0, 50, 50));
    EXPECT_EQ(scene.log, (Log{"popup focus from leaf"}));
    scene.dialog->SetFocusWindow(scene.front);
    EXPECT_EQ(scene.manager->GetFocusWindow(), popup);

    // Popping the pop-up gives the focus back through the dialog.
    scene.log.clear();
    // Popping gives the focus to the dialog, which passes it on to the focus child it recorded
    // while covered.
    scene.manager->PopModal();
    EXPECT_EQ(scene.log, (Log{"D focus from popup", "front focus from D"}));
    EXPECT_EQ(scene.manager->GetFocusWindow(), scene.front);

    // A destroyed focus child is forgotten everywhere.
    scene.dialog->RemoveChild(scene.front);
    scene.manager->DeleteLater(scene.front);
    // The tick destroys front, and both the manager's focus and the dialog's focus child are
    // cleared. A later key then goes to the top layer instead of to a deleted window.
    scene.Tick();
    EXPECT_EQ(scene.manager->GetFocusWindow(), nullptr);
    EXPECT_EQ(scene.dialog->GetFocusWindow(), nullptr);
    scene.log.clear();
    scene.Key(kEventChar, 98);
    EXPECT_EQ(scene.log, (Log{"D char 98"}));
}

// --- Messages ------------------------------------------------------------------------

TEST(WindowManagerMessages, QueuedInOrderAndDeliveredOnTheTick)
{
    // Only probes with handlesMessages set log the messages delivered to them; the others pass
    // them on.
    RoutingScene scene;
    for (ProbeWindow* window : {scene.back, scene.front, scene.leaf})
        window->handlesMessages = true;
    // Handling the first message posts a third one. It is queued behind the second, so the same
    // tick delivers all three in order 1001, 1002, 1003.
    scene.back->onMessage = [&scene](TMessage& message) {
        if (message.GetType() == 1001)
            scene.manager->PostMessage(std::make_unique<TMessage>(1003, "third", scene.leaf));
    };
    scene.manager->PostMessage(std::make_unique<TMessage>(1001, "first", scene.back));
    scene.manager->PostMessage(std::make_unique<TMessage>(1002, "second", scene.front));
    // PostMessage only queues; nothing is delivered until the manager runs the queue on a tick.
    EXPECT_TRUE(scene.log.empty());  // nothing until the manager runs the queue

    scene.Tick();
    EXPECT_EQ(scene.log, (Log{"back message 1001 first", "front message 1002 second", "leaf message 1003 third"}));
    EXPECT_EQ(scene.manager->GetQueuedMessageCount(), 0);
}

TEST(WindowManagerMessages, UntargetedMessagesTakeTheFocusRoute)
{
    // A message with no target goes to the focus window and climbs its parents (leaf, front, D)
    // and then reaches the script host. None of the probes here handles messages, so each one
    // passes it on.
    RoutingScene scene;
    scene.manager->SetFocusWindow(scene.leaf);
    scene.log.clear();
    scene.manager->PostMessage(std::make_unique<TMessage>(1257, "app"));
    scene.Tick();
    EXPECT_EQ(scene.log,
              (Log{"leaf message 1257 app", "front message 1257 app", "D message 1257 app", "script 1257 app"}));

    // Without a focus window the route starts at the top layer, D, and then goes to the script
    // host.
    scene.manager->SetFocusWindow(nullptr);
    scene.log.clear();
    scene.manager->PostMessage(std::make_unique<TMessage>(1257, "app"));
    scene.Tick();
    EXPECT_EQ(scene.log, (Log{"D message 1257 app", "script 1257 app"}));
}

TEST(WindowManagerMessages, QuitEndsTheProgramEvenWithATarget)
{
    // A kQuitNow message ends the program through the host with exit code 0, even though it names
    // the leaf as its target. The leaf never sees it.
    RoutingScene scene;
    scene.manager->PostMessage(std::make_unique<TMessage>(kQuitNow, "bye", scene.leaf));
    scene.Tick();
    EXPECT_EQ(scene.host->quits, (std::vector<int>{0}));
    EXPECT_TRUE(scene.log.empty());
}

TEST(WindowManagerMessages, MessagesForRetiredWindowsTakeTheDefaultRoute)
{
    RoutingScene scene;
    // The message names the leaf, and the leaf is destroyed with its parent before the queue runs.
    // The log shows the deletions first, then delivery along the default route: the focused
    // dialog, then the script.
    scene.manager->PostMessage(std::make_unique<TMessage>(3, "ok", scene.leaf));
    scene.dialog->RemoveChild(scene.front);  // the leaf's parent
    scene.manager->DeleteLater(scene.front);
    scene.Tick();
    EXPECT_EQ(scene.log, (Log{"front destroyed", "leaf destroyed", "D message 3 ok", "script 3 ok"}));
}

TEST(WindowManagerMessages, WithoutAScriptHostUnhandledMessagesAreDropped)
{
    // With no script host installed, an untargeted message reaches the root, which is the only
    // layer. It is then dropped, and the queue empties.
    UiFixture fixture;
    fixture.manager->PostMessage(std::make_unique<TMessage>(1257, "app"));
    fixture.Tick();
    EXPECT_TRUE(Contains(fixture.log, "root message 1257 app"));
    EXPECT_EQ(fixture.manager->GetQueuedMessageCount(), 0);
}

// --- Deferred deletion -----------------------------------------------------------------

TEST(WindowManagerDeletion, AWindowRetiredDuringDispatchLivesUntilTheNextEvent)
{
    RoutingScene scene;
    scene.leaf->handles.insert(kEventMouseDown);
    // The leaf removes itself from its parent and retires itself while its own event is being
    // delivered. It must stay alive until the handler returns.
    scene.leaf->onEvent = [&scene](int) {
        scene.front->RemoveChild(scene.leaf);
        scene.manager->DeleteLater(scene.leaf);
        scene.manager->DeleteLater(scene.leaf);  // twice: still deleted once
    };
    // The leaf handled the click, so nothing else is logged; it is not destroyed yet either.
    scene.Send(kEventMouseDown, 170, 170);
    EXPECT_EQ(scene.log, (Log{"leaf down 10,10"}));

    // The next event first destroys the leaf, once despite the two DeleteLater calls. The hit test
    // then finds front under (170, 170) at (20, 20), and the unhandled move climbs through back to
    // D.
    scene.Send(kEventMouseMove, 170, 170);
    EXPECT_EQ(scene.log,
              (Log{"leaf down 10,10", "leaf destroyed", "front move 20,20", "back move 70,70", "D move 70,70"}));
}

TEST(WindowManagerDeletion, RetiringTheParentDuringTheClimbStopsTheClimb)
{
    RoutingScene scene;
    // The leaf does not handle the click, so the climb moves on to front, which this handler has
    // just retired. Front still gets the click, but the climb stops there, so back and D are not
    // reached.
    scene.leaf->onEvent = [&scene](int) {
        scene.dialog->RemoveChild(scene.front);
        scene.manager->DeleteLater(scene.front);
    };
    scene.Send(kEventMouseDown, 170, 170);
    EXPECT_EQ(scene.log, (Log{"leaf down 10,10", "front down 20,20"}));
    // No focus line is logged: the climb ended inside a retired subtree, so no layer above the
    // leaf was found to focus.
    EXPECT_EQ(scene.manager->GetFocusWindow(), scene.dialog);  // unchanged: no layer above the leaf now
}

TEST(WindowManagerDeletion, DeleteChildrenRetiresEveryChild)
{
    RoutingScene scene;
    // DeleteChildren detaches all the children at once but only retires them; their destruction
    // waits for the tick.
    scene.dialog->DeleteChildren();
    EXPECT_EQ(scene.dialog->GetChildCount(), 0);
    EXPECT_TRUE(scene.log.empty());
    scene.Tick();
    EXPECT_TRUE(Contains(scene.log, "leaf destroyed"));
    EXPECT_TRUE(Contains(scene.log, "front destroyed"));
    EXPECT_TRUE(Contains(scene.log, "back destroyed"));
}

TEST(WindowManagerDeletion, RetiredWindowsStillLinkedAreUnlinkedFirst)
{
    // Three cases together: the leaf is retired while still listed in front; front is then
    // unlinked and retired; back is retired while still linked to the dialog.
    RoutingScene scene;
    // The leaf is retired while its parent still lists it, and the parent is
    // retired before the leaf is deleted: each window is deleted once.
    scene.manager->DeleteLater(scene.leaf);
    scene.dialog->RemoveChild(scene.front);
    scene.manager->DeleteLater(scene.front);
    scene.manager->DeleteLater(scene.back);  // still linked to the dialog
    scene.Tick();
    EXPECT_EQ(std::count(scene.log.begin(), scene.log.end(), "leaf destroyed"), 1);
    EXPECT_EQ(std::count(scene.log.begin(), scene.log.end(), "front destroyed"), 1);
    EXPECT_EQ(std::count(scene.log.begin(), scene.log.end(), "back destroyed"), 1);
    // Back was still linked when it was retired; by the tick it has been unlinked, so the dialog
    // lists no children.
    EXPECT_EQ(scene.dialog->GetChildCount(), 0);
}

// --- Modal stack -------------------------------------------------------------------------

TEST(WindowManagerModal, PushingALayerOverTheRoot)
{
    // A fixture starts with only the root layer on the modal stack.
    UiFixture fixture;
    auto script = std::make_shared<RecordingScriptHost>(fixture.log);
    fixture.manager->SetScript(script);
    EXPECT_EQ(script->stack, (std::vector<TWindow*>{fixture.root}));
    // The root's clock is started so the test can see that pushing a layer pauses it.
    fixture.root->GetClock().Start();
    ASSERT_FALSE(fixture.root->GetClock().IsPaused());

    // A zero-sized rectangle gives the dialog no size of its own. Pushing sizes it to the 1024 by
    // 768 screen.
    ProbeModal* dialog = fixture.PushDialog("dialog", TRect(0, 0, 0, 0));  // no size of its own
    EXPECT_TRUE(fixture.root->GetClock().IsPaused());
    EXPECT_FALSE(dialog->GetClock().IsPaused());
    EXPECT_EQ(dialog->GetParent(), fixture.root);
    // The pushed layer becomes a child of the root, and the root's child list has it at the front.
    EXPECT_EQ(fixture.root->GetChildren().front(), dialog);
    EXPECT_EQ(fixture.manager->GetTopModal(), dialog);
    EXPECT_EQ(fixture.manager->GetFocusWindow(), dialog);
    EXPECT_EQ(dialog->GetWidth(), 1024);
    EXPECT_EQ(dialog->GetHeight(), 768);
    // The script host's recorded stack now holds only the new layer.
    EXPECT_EQ(script->stack, (std::vector<TWindow*>{dialog}));
}

TEST(WindowManagerModal, PoppingALayer)
{
    UiFixture fixture;
    auto script = std::make_shared<RecordingScriptHost>(fixture.log);
    fixture.manager->SetScript(script);
    // The dialog gets a panel with a button inside, so popping can be seen to reach descendants
    // deepest first.
    ProbeModal* dialog = fixture.PushDialog("dialog", TRect(0, 0, 300, 200));
    ProbeWindow* panel = fixture.AddProbe(dialog, "panel", TRect(0, 0, 10, 10));
    fixture.AddProbe(panel, "button", TRect(0, 0, 10, 10));
    // The id text is copied before the pop, because the dialog is destroyed on the next tick while
    // the expected log still needs the text.
    const std::string idText = dialog->GetIdText().CStr();
    fixture.log.clear();

    // Popping gives the focus back to the root, tells the descendants they were popped (the button
    // before the panel), detaches the dialog and resets the script stack to the root.
    fixture.manager->PopModal();
    EXPECT_EQ(fixture.log, (Log{"root focus from dialog", "button popped", "panel popped"}));
    EXPECT_EQ(fixture.manager->GetTopModal(), fixture.root);
    EXPECT_EQ(fixture.root->GetChildCount(), 0);
    EXPECT_EQ(script->stack, (std::vector<TWindow*>{fixture.root}));
    // The root's clock was paused by the push and is not resumed here; resuming is left to other
    // calls.
    EXPECT_TRUE(fixture.root->GetClock().IsPaused());  // PopModal does not resume it

    fixture.log.clear();
    // The deferred deletion destroys the dialog and its subtree top-down. Then a message of type 6
    // carrying the layer's id text goes to the root and the script host.
    fixture.Tick();  // deletes the layer; the scripts learn it is gone
    EXPECT_EQ(fixture.log, (Log{"dialog destroyed", "panel destroyed", "button destroyed", "root message 6 " + idText,
                                "script 6 " + idText}));
}

TEST(WindowManagerModal, DoPopModalClosesLayersDownToTheNamedOne)
{
    // Each row pops down to a layer given either by name or, with a leading '#', by that layer's
    // id text; the rest of the row is the stack left, bottom to top.
    struct Case {
        const char* name;  // "#b" stands for b's id text
        std::vector<std::string> remaining;
    };
    // With the stack root, a, b, c: naming b closes b and c; c's id text closes only c; a name
    // that is not on the stack closes nothing; naming the root leaves only the root.
    const Case cases[] = {
        {"b", {"a", "root"}}, {"#c", {"b", "a", "root"}}, {"a", {"root"}}, {"nothing", {"c", "b", "a", "root"}},
        {"root", {"root"}},  // the root stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFixture fixture;
        std::map<std::string, ProbeModal*> layers;
        for (const char* name : {"a", "b", "c"})
            layers[name] = fixture.PushDialog(name, TRect(0, 0, 100, 100));
        std::string name = c.name;
        if (name[0] == '#')
            name = layers[name.substr(1)]->GetIdText().CStr();
        // DoPopModal takes the name as a C string, so it is called with the resolved name.
        fixture.manager->DoPopModal(name.c_str());

        std::vector<std::string> remaining;
        for (TModalWindow* layer : fixture.manager->GetModalStack())
            remaining.push_back(layer->GetName().CStr());
        EXPECT_EQ(remaining, c.remaining);
        // Whatever was popped, the layer left on top has a running clock.
        EXPECT_FALSE(fixture.manager->GetTopModal()->GetClock().IsPaused());
    }
}

TEST(WindowManagerModal, TheRootLayerIsNeverPopped)
{
    UiFixture fixture;
    // With only the root on the stack, PopModal leaves it in place, and DeleteLater on the root
    // destroys nothing on the tick.
    fixture.manager->PopModal();
    fixture.manager->DeleteLater(fixture.root);
    fixture.Tick();
    EXPECT_EQ(fixture.manager->GetTopModal(), fixture.root);
    EXPECT_FALSE(Contains(fixture.log, "root destroyed"));
}

TEST(WindowManagerModal, ACloseMessageNamingALowerLayerClosesBoth)
{
    UiFixture fixture;
    fixture.PushDialog("lower", TRect(0, 0, 100, 100));
    fixture.PushDialog("upper", TRect(0, 0, 50, 50));
    // A kCloseWindow message whose text names a layer closes that layer and everything above it,
    // here both lower and upper.
    fixture.manager->PostMessage(std::make_unique<TMessage>(kCloseWindow, "lower"));
    fixture.Tick();
    EXPECT_EQ(fixture.manager->GetTopModal(), fixture.root);
}

TEST(WindowManagerModal, RetiringALayerInTheStackClosesItThroughThePopPath)
{
    UiFixture fixture;
    ProbeModal* lower = fixture.PushDialog("lower", TRect(0, 0, 100, 100));
    ProbeModal* upper = fixture.PushDialog("upper", TRect(0, 0, 50, 50));
    // The upper layer gets an animation task, so the test can see that the pop path clears a
    // popped layer's tasks.
    upper->StartAnim(1000, false, true, false);
    fixture.log.clear();

    // Retiring lower, which is on the stack under upper, pops both right away: the stack and focus
    // fall back to the root and upper's tasks are dropped before any tick.
    fixture.root->RemoveChild(lower);
    fixture.manager->DeleteLater(lower);
    EXPECT_EQ(fixture.manager->GetModalStack(), (std::vector<TModalWindow*>{fixture.root}));
    EXPECT_EQ(fixture.manager->GetFocusWindow(), fixture.root);
    EXPECT_EQ(upper->GetTaskList().Count(), 0);  // popped layers' tasks are gone at once

    fixture.log.clear();
    fixture.Tick();
    // Both layers are destroyed on the tick, each exactly once, although upper was popped as a
    // side effect of retiring lower.
    EXPECT_EQ(std::count(fixture.log.begin(), fixture.log.end(), "lower destroyed"), 1);
    EXPECT_EQ(std::count(fixture.log.begin(), fixture.log.end(), "upper destroyed"), 1);
}

TEST(WindowManagerModal, ALayerDestroyedBehindTheStacksBackLeavesIt)
{
    UiFixture fixture;
    ProbeModal* dialog = fixture.PushDialog("dialog", TRect(0, 0, 100, 100));
    const std::string idText = dialog->GetIdText().CStr();
    // The layer is deleted directly, without DeleteLater; its destruction alone removes it from
    // the stack and moves the focus back to the root.
    fixture.root->RemoveChild(dialog);
    std::unique_ptr<TWindow>(dialog).reset();
    EXPECT_EQ(fixture.manager->GetModalStack(), (std::vector<TModalWindow*>{fixture.root}));
    EXPECT_EQ(fixture.manager->GetFocusWindow(), fixture.root);
    fixture.log.clear();
    fixture.Key(kEventChar, 99);
    // The next event goes to the root; after it the message of type 6 with the deleted layer's id
    // text reaches the root.
    EXPECT_EQ(fixture.log, (Log{"root char 99", "root message 6 " + idText}));
}

TEST(WindowManagerModal, PushingReleasesTheCapture)
{
    RoutingScene scene;
    scene.manager->AddCapture(scene.leaf);
    // Pushing a layer first tells the capturing leaf the pointer left and drops its capture, then
    // focuses the new layer.
    scene.PushDialog("popup", TRect(0, 0, 10, 10));
    EXPECT_EQ(scene.log, (Log{"leaf leave", "popup focus from D"}));
    EXPECT_FALSE(scene.manager->IsCapturing(scene.leaf));
}

// --- Frames ------------------------------------------------------------------------------

TEST(WindowManagerFrames, FramesArePacedByTheClock)
{
    // One pacing step: the host clock, whether the screen changes, whether the program is in the
    // foreground or keeps its pace in the background, and the number of frames drawn so far.
    struct Step {
        const char* what;
        uint32_t time;
        bool invalidate;
        bool foreground;
        bool keepsPace;
        int frames;  // frames drawn so far
    };
    // The interval is 12 ms in the foreground and 200 ms in the background unless keepsPace is
    // set. From the frame at 1000, a change at 1005 waits until 1012. Times are unsigned 32-bit,
    // so the step from 0xFFFFFFF0 to 4 counts as 20 ms and draws, while 4 to 10 is 6 ms and does
    // not.
    const Step steps[] = {
        {"first tick", 1000, false, true, false, 1},
        {"changed, 5 ms later", 1005, true, true, false, 1},
        {"11 ms after the last frame", 1011, false, true, false, 1},
        {"12 ms after the last frame", 1012, false, true, false, 2},
        {"nothing changed", 1100, false, true, false, 2},
        {"in the background, 100 ms", 1112, true, false, false, 2},
        {"in the background, 200 ms", 1212, false, false, false, 3},
        {"in the background but embedded, 12 ms", 1224, true, false, true, 4},
        {"before the wrap", 0xFFFFFFF0u, true, true, false, 5},
        {"8 ms later, across no wrap", 0xFFFFFFF8u, true, true, false, 5},
        {"20 ms later, across the wrap", 4, false, true, false, 6},
        {"6 ms after the wrapped frame", 10, true, true, false, 6},
        {"12 ms after it", 16, false, true, false, 7},
    };
    UiFixture fixture;
    // Fixtures start with drawing suspended; it is turned off here so the ticks can draw.
    fixture.manager->SetDrawingSuspended(false);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        fixture.host->time = step.time;
        fixture.host->foreground = step.foreground;
        fixture.host->keepsPace = step.keepsPace;
        // A change made in an earlier step stays pending until a frame is drawn: the change at
        // 1005 is drawn at 1012 without being made again.
        if (step.invalidate)
            fixture.manager->Invalidate();
        fixture.Tick();
        EXPECT_EQ(fixture.renderer.frames, step.frames);
    }
}

TEST(WindowManagerFrames, NoFrameWhileSuspendedNotReadyOrRefused)
{
    UiFixture fixture;
    // While drawing is suspended, the renderer's begin is never called.
    fixture.Tick();  // drawing suspended
    EXPECT_EQ(fixture.renderer.begins, 0);
    fixture.manager->SetDrawingSuspended(false);

    // A display that is not ready holds the frame back without calling begin.
    fixture.host->displayReady = false;
    fixture.Tick();
    EXPECT_EQ(fixture.renderer.begins, 0);
    // With full screen, the display is not waited for, so begin is called; it fails, no frame is
    // counted, and the screen stays invalidated.
    fixture.host->fullScreen = true;  // full screen draws without waiting for the display
    fixture.renderer.beginSucceeds = false;
    fixture.Tick();
    EXPECT_EQ(fixture.renderer.begins, 1);
    EXPECT_EQ(fixture.renderer.frames, 0);
    EXPECT_TRUE(fixture.manager->IsInvalidated());  // tried again later

    fixture.renderer.beginSucceeds = true;
    // Moving the clock 12 ms lets the retried frame through, and drawing it clears the invalid
    // state.
    fixture.host->time += 12;
    fixture.Tick();
    EXPECT_EQ(fixture.renderer.frames, 1);
    EXPECT_FALSE(fixture.manager->IsInvalidated());

    // A paint event invalidates and draws.
    fixture.host->time += 12;
    // A paint event both invalidates and draws within the same event, so the frame count rises
    // without a tick.
    fixture.Send(kEventPaint, 0, 0);
    EXPECT_EQ(fixture.renderer.frames, 2);
}

// How long the manager lets the event pump sleep: one step after another on
// a hand-driven clock, with 5 ms standing for "on every pass".
TEST(WindowManagerFrames, TheDelayFollowsTheNextFrameAndTheTopLayersTasks)
{
    // A task that does nothing when ticked; it is used only for the time at which it next falls
    // due.
    struct LayerTask : TAnimTask {
        explicit LayerTask(TClock* clock) : TAnimTask(clock) { }
        bool OnTick() override { return true; }
    };
    // The layers' clocks run on the platform timer: it follows the host's.
    uint32_t timer = 1000;
    // The layers' clocks read the platform timer, so its source is pointed at a local counter that
    // each step sets to the host's time.
    SetPlatformTimerSource([&timer] { return timer; });
    // The guard is declared after the counter and before the fixture. The fixture is therefore
    // destroyed while the local timer source is still hooked, and the source is reset before the
    // counter goes out of scope.
    struct TimerBack {
        ~TimerBack() { SetPlatformTimerSource(nullptr); }
    } timerBack;
    UiFixture fixture;
    FakeHost& host = *fixture.host;
    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t delay;
    };
    // Worked delays: after a change 5 ms past a frame, 12 - 5 leaves 7. In the background, 200 - 5
    // leaves 195. A display that is not ready returns the pass value of 5. A 30 ms task becomes 18
    // once 12 ms pass and no renderer is left to draw the pending change.
    const Step steps[] = {
        {"drawing suspended", [] {}, TTask::kNotDue},
        {"invalidated since the start", [&] { fixture.manager->SetDrawingSuspended(false); }, 0},
        {"drawn: nothing left", [&] { fixture.Tick(); }, TTask::kNotDue},
        {"changed 5 ms after the frame",
         [&] {
             host.time += 5;
             fixture.manager->Invalidate();
         },
         7},
        {"in the background", [&] { host.foreground = false; }, 195},
        {"in the background, keeping the pace", [&] { host.keepsPace = true; }, 7},
        {"12 ms after the frame",
         [&] {
             host.foreground = true;
             host.time += 7;
         },
         0},
        {"the display was not ready: tried on every pass",
         [&] {
             host.displayReady = false;
             fixture.Tick();
         },
         5},
        {"ready again and drawn",
         [&] {
             host.displayReady = true;
             fixture.Tick();
         },
         TTask::kNotDue},
        {"a task of the top layer in 30 ms",
         [&] {
             // The task runs on the root's clock, and the root is the top layer here, so its due
             // time counts toward the delay.
             auto* task = new LayerTask(&fixture.root->GetClock());
             // Start(30, ...) makes the task fall due 30 ms from now.
             task->Start(30, false, true, false);
             fixture.root->AddTask(task);
         },
         30},
        {"and a change, 12 ms after the frame",
         [&] {
             host.time += 12;
             fixture.manager->Invalidate();
         },
         0},
        {"without a renderer nothing can be drawn: the task, 12 ms nearer",
         [&] { fixture.manager->SetRenderer(nullptr); }, 18},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The platform timer is kept level with the host clock after each step, so the layers'
        // clocks see the same time as the frame pacing does.
        timer = host.time;
        EXPECT_EQ(fixture.manager->GetDelay(5), step.delay);
    }
}

class DrawingScene : public UiFixture {
public:
    // The root holds a hud; a full-screen game layer holds a board; a dialog at (200, 200)-(600,
    // 500) holds a button that shows at screen (210, 210)-(310, 240).
    DrawingScene()
    {
        AddProbe(root, "hud", TRect(0, 0, 100, 20));
        game = PushDialog("game", TRect(0, 0, 1024, 768));
        AddProbe(game, "board", TRect(0, 0, 800, 600));
        dialog = PushDialog("dialog", TRect(200, 200, 600, 500));
        button = AddProbe(dialog, "button", TRect(10, 10, 110, 40));
        manager->SetDrawingSuspended(false);
        log.clear();
    }

    // Moving the clock 100 ms is past both the 12 ms and the 200 ms interval, so every call draws
    // a frame, and the log holds just that frame.
    Log Frame()
    {
        log.clear();
        host->time += 100;
        manager->Invalidate();
        Tick();
        return log;
    }

    ProbeModal* game = nullptr;
    ProbeModal* dialog = nullptr;
    ProbeWindow* button = nullptr;
};

TEST(WindowManagerFrames, LayersAreDrawnBottomUp)
{
    DrawingScene scene;
    // Layers are drawn from the root upward, each followed by its children, all between one begin
    // and one end.
    EXPECT_EQ(scene.Frame(),
              (Log{"begin", "draw root", "draw hud", "draw game", "draw board", "draw dialog", "draw button", "end"}));
}

TEST(WindowManagerFrames, LayersBelowAFullScreenCoverAreNotDrawn)
{
    DrawingScene scene;
    // A full-cover backdrop as large as the game layer makes the game hide all that lies below, so
    // neither the root nor the hud is drawn.
    TWindow* backdrop = scene.AddProbe(scene.game, "backdrop", TRect(0, 0, 1024, 768));
    backdrop->SetFlags(backdrop->GetFlags() | kWindowFullCover);
    EXPECT_EQ(scene.Frame(),
              (Log{"begin", "draw game", "draw board", "draw backdrop", "draw dialog", "draw button", "end"}));

    // In top-modal-only mode, only the top layer and its children are drawn.
    scene.manager->SetTopModalOnly(true);
    EXPECT_EQ(scene.Frame(), (Log{"begin", "draw dialog", "draw button", "end"}));
}

// A window covers its layer only when it is as large as the layer both ways,
// when its cover is set and again in the frame's pass; a covered layer hides
// the layers below only when it is as large as the screen both ways. As wide
// but shorter, or as tall but narrower, what lies below still shows.
TEST(WindowManagerFrames, OnlyACoverAsLargeBothWaysHidesWhatLiesBelow)
{
    struct Case {
        const char* what;
        TRect layer;
        int32_t width, height;  // of the covering window in the layer
        bool coversLayer;
        bool hidesBelow;
    };
    // A panel covers its layer only when it matches the layer in both width and height. The
    // covered layer hides the root below it only when it also matches the 1024 by 768 screen in
    // both.
    const Case cases[] = {
        {"as large as a full-screen layer", TRect(0, 0, 1024, 768), 1024, 768, true, true},
        {"as wide as a full-screen layer, shorter", TRect(0, 0, 1024, 768), 1024, 700, false, false},
        {"as tall as a full-screen layer, narrower", TRect(0, 0, 1024, 768), 900, 768, false, false},
        {"as large as a layer as wide as the screen, shorter", TRect(0, 0, 1024, 700), 1024, 700, true, false},
        {"as large as a layer as tall as the screen, narrower", TRect(0, 0, 900, 768), 900, 768, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture ui;
        ui.AddProbe(ui.root, "hud", TRect(0, 0, 100, 20));
        ProbeModal* sheet = ui.PushDialog("sheet", c.layer);
        TWindow* panel = ui.AddProbe(sheet, "panel", TRect(0, 0, c.width, c.height));
        // Setting the flag on the panel is checked twice: once at once, against the layer, and
        // once after a frame has rebuilt the covers.
        panel->SetFlags(panel->GetFlags() | kWindowFullCover);
        EXPECT_EQ(sheet->IsCoveredBy(panel), c.coversLayer) << "when the cover is set";

        ui.manager->SetDrawingSuspended(false);
        ui.log.clear();
        ui.host->time += 100;
        ui.manager->Invalidate();
        ui.Tick();
        EXPECT_EQ(sheet->IsCoveredBy(panel), c.coversLayer) << "after the frame's pass";
        // The layer's own full-cover flag follows whether a child covers it.
        EXPECT_EQ((sheet->GetFlags() & kWindowFullCover) != 0, c.coversLayer);
        const Log below{"begin", "draw root", "draw hud", "draw sheet", "draw panel", "end"};
        const Log hidden{"begin", "draw sheet", "draw panel", "end"};
        // When the layer hides what is below, the root and its hud are left out of the frame.
        EXPECT_EQ(ui.log, c.hidesBelow ? hidden : below);
    }
}

// Every frame after a change refreshes the layers' covers, as clearing the
// per-frame mark on every window does: a size is reported against the root
// when it changes, and against the window's layer by the next frame.
TEST(WindowManagerFrames, AFrameAfterAnyChangeRefreshesTheCovers)
{
    DrawingScene scene;
    scene.Frame();
    // A per-frame mark set by hand is cleared by the next frame, along with the other windows'
    // marks.
    scene.button->SetFlags(scene.button->GetFlags() | kWindowFrameMark);
    scene.Frame();
    EXPECT_FALSE(scene.button->GetFlags() & kWindowFrameMark);

    TWindow* panel = scene.AddProbe(scene.dialog, "panel", TRect(0, 0, 10, 10));
    panel->SetFlags(panel->GetFlags() | kWindowFullCover);
    scene.Frame();
    // At 1024 by 768, the panel matches the root rather than its 400 by 300 layer. The check right
    // after the resize says covered, and the next frame corrects it to not covered.
    panel->SetSize(1024, 768);  // as large as the root, not as its layer
    EXPECT_TRUE(scene.dialog->IsCoveredBy(panel));
    scene.Frame();
    EXPECT_FALSE(scene.dialog->IsCoveredBy(panel));
    EXPECT_FALSE(scene.dialog->GetFlags() & kWindowFullCover);
    // At 400 by 300 the panel matches its layer, but that shows only after the next frame; a
    // further frame with no change keeps it.
    panel->SetSize(400, 300);  // as large as its layer, not as the root
    EXPECT_FALSE(scene.dialog->IsCoveredBy(panel));
    scene.Frame();
    EXPECT_TRUE(scene.dialog->IsCoveredBy(panel));
    scene.Frame();  // nothing changed
    EXPECT_TRUE(scene.dialog->IsCoveredBy(panel));

    // A layer marked by hand with nothing covering it is put right by the
    // next frame, which looks at what lies in it.
    scene.game->SetFlags(scene.game->GetFlags() | kWindowFullCover);
    scene.Frame();
    EXPECT_FALSE(scene.game->GetFlags() & kWindowFullCover);
}

TEST(WindowManagerFrames, TheRootClearsTheScreenOnlyWhileItIsOnTop)
{
    UiFixture fixture;
    fixture.manager->SetDrawingSuspended(false);
    // The root is given a background colour so that its screen fill shows up in the log.
    fixture.root->SetBackground(TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    fixture.host->time += 100;
    fixture.Tick();
    // While the root is the top layer, it fills the whole 1024 by 768 screen after drawing itself.
    EXPECT_EQ(fixture.log, (Log{"begin", "draw root", "fill 0,0,1024,768 1.000000", "end"}));

    fixture.PushDialog("dialog", TRect(0, 0, 10, 10));
    fixture.log.clear();
    fixture.host->time += 100;
    fixture.Tick();
    // Once a dialog is above it, the root is still drawn but no longer fills the screen.
    EXPECT_EQ(fixture.log, (Log{"begin", "draw root", "draw dialog", "end"}));
}

TEST(WindowManagerFrames, ALayerPoppedWhileDrawingEndsTheDrawing)
{
    DrawingScene scene;
    // While the game layer is drawn, it pops the dialog above it. Drawing finishes the game's own
    // children and then ends the frame, so the popped dialog and button are never drawn.
    scene.game->onDraw = [&scene] { scene.manager->PopModal(); };
    // The game layer pops the dialog above it: the dialog is not drawn.
    EXPECT_EQ(scene.Frame(), (Log{"begin", "draw root", "draw hud", "draw game", "game focus from dialog",
                                  "button popped", "draw board", "end"}));
}

// A part of the screen asked for: the windows over it are drawn, clipped to
// it (the full-screen game layer sees the part as its clip), and the present
// looks only there; anything that asks for the whole screen meanwhile gets a
// whole frame.
TEST(WindowManagerFrames, APartOfTheScreenDrawsOnlyTheWindowsOverIt)
{
    DrawingScene scene;
    // Drawing the game logs the renderer's clip, which shows the invalid part the frame was
    // limited to.
    scene.game->onDraw = [&scene] { scene.log.push_back("game clip " + RectText(scene.renderer.GetClipRect())); };
    const struct {
        const char* what;
        std::vector<TRect> parts;
        bool whole;
        Log drawn;
    } cases[] = {
        {"the dialog's button",
         {TRect(210, 210, 310, 240)},
         false,
         {"begin", "draw root", "draw game", "game clip 210,210,310,240", "draw board", "draw dialog", "draw button",
          "limit 210,210,310,240", "end"}},
        {"two parts: the rectangle around both",
         {TRect(10, 5, 20, 15), TRect(900, 700, 910, 710)},
         false,
         {"begin", "draw root", "draw hud", "draw game", "game clip 10,5,910,710", "draw board", "draw dialog",
          "draw button", "limit 10,5,910,710", "end"}},
        {"off the screen: nothing drawn", {TRect(2000, 2000, 2010, 2010)}, false, {"begin", "limit 0,0,0,0", "end"}},
        {"a part, then the whole screen",
         {TRect(10, 5, 20, 15)},
         true,
         {"begin", "draw root", "draw hud", "draw game", "game clip 0,0,1024,768", "draw board", "draw dialog",
          "draw button", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This tick draws whatever is still pending, so each row starts with nothing invalidated.
        scene.host->time += 100;
        scene.Tick();  // nothing waits
        scene.log.clear();
        for (const TRect& part : c.parts)
            scene.manager->InvalidateRect(part);
        if (c.whole)
            scene.manager->Invalidate();
        scene.host->time += 100;
        scene.Tick();
        EXPECT_EQ(scene.log, c.drawn);
        EXPECT_FALSE(scene.manager->IsInvalidated());
    }
    // An empty rectangle asks for nothing.
    scene.manager->InvalidateRect(TRect(5, 5, 5, 50));
    EXPECT_FALSE(scene.manager->IsInvalidated());
}

TEST(WindowManagerFrames, AWindowAsksForItsOwnPartOfTheScreen)
{
    DrawingScene scene;
    scene.host->time += 100;
    scene.Tick();
    // The button's part is its screen rectangle, found through its dialog at (200, 200) plus its
    // own (10, 10)-(110, 40).
    scene.button->InvalidateArea();
    EXPECT_FALSE(scene.manager->IsWholeScreenInvalidated());
    EXPECT_EQ(scene.manager->GetInvalidRect(), TRect(210, 210, 310, 240));
    // The dialog's part contains the button's, so the invalid rectangle grows to the whole dialog.
    scene.dialog->InvalidateArea();
    EXPECT_EQ(scene.manager->GetInvalidRect(), TRect(200, 200, 600, 500));
    // A window in no layer cannot tell where it shows: the whole screen.
    TWindow loose;
    loose.SetSize(10, 10);
    scene.host->time += 100;
    scene.Tick();
    loose.InvalidateArea();
    EXPECT_TRUE(scene.manager->IsWholeScreenInvalidated());
}

// Showing or hiding a window changes what its rectangle shows: that part is
// drawn again (a results panel hidden under a smaller one must not linger).
TEST(WindowManagerFrames, AWindowShownOrHiddenAsksForItsPart)
{
    DrawingScene scene;
    const uint32_t flags = scene.button->GetFlags();
    // The first pass hides the button and the second shows it again. Each pass starts from a drawn
    // frame, so the change alone invalidates.
    for (const uint32_t visible : {flags & ~static_cast<uint32_t>(kWindowVisible), flags | kWindowVisible}) {
        scene.host->time += 100;
        scene.Tick();
        ASSERT_FALSE(scene.manager->IsInvalidated());
        scene.button->SetFlags(visible);
        // The flags are streamed into the failure message so a failing pass shows which value it
        // used.
        EXPECT_TRUE(scene.manager->IsInvalidated()) << visible;
        EXPECT_FALSE(scene.manager->IsWholeScreenInvalidated());
        EXPECT_EQ(scene.manager->GetInvalidRect(), TRect(210, 210, 310, 240));
    }
    // The same flags again change nothing on the screen.
    scene.host->time += 100;
    scene.Tick();
    // Setting the flags to the values they already have does not change visibility and asks for
    // nothing.
    scene.button->SetFlags(scene.button->GetFlags());
    EXPECT_FALSE(scene.manager->IsInvalidated());
}

TEST(WindowManagerFrames, FramesRunTheDrawingTasks)
{
    // A task that counts its runs and is ready only in the drawing mode, so only a drawn frame
    // runs it.
    struct CountingTask : TTask {
        explicit CountingTask(int& runs) : runs(runs) { }
        bool IsReady(int mode) override { return mode == TTaskList::kModeDrawing; }
        bool Run() override
        {
            ++runs;
            return true;
        }
        int& runs;
    };
    UiFixture fixture;
    fixture.manager->SetDrawingSuspended(false);
    int platformRuns = 0;
    int layerRuns = 0;
    // One task is in the host's frame list and one in the root layer's list, so both kinds of
    // drawing tasks are checked.
    fixture.host->frameTasks.Add(new CountingTask(platformRuns));
    fixture.root->AddTask(new CountingTask(layerRuns));
    fixture.host->time += 100;
    fixture.Tick();
    EXPECT_EQ(platformRuns, 1);
    EXPECT_EQ(layerRuns, 1);
    // With nothing changed, this tick draws no frame, and the platform task does not run again.
    fixture.Tick();  // no frame: nothing changed
    EXPECT_EQ(platformRuns, 1);
}

// --- Set-up ------------------------------------------------------------------------------

TEST(WindowManagerSetup, RootScreenAndScriptHost)
{
    Log log;
    auto host = std::make_unique<FakeHost>();
    TWindowManager manager(std::move(host));
    // Constructing a manager makes it the one GetWindowManager returns.
    EXPECT_EQ(GetWindowManager(), &manager);
    // Window is registered before any script host exists; the host installed later is still told
    // about it.
    manager.RegisterWindowType("Window", &TWindow::Create);
    manager.SetLocalizeLabels(true);

    // EnsureRootScreen creates the root only when there is none. The second call keeps the
    // 800-wide root and ignores the new size.
    manager.EnsureRootScreen(800, 600);
    TScreen* root = manager.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetWidth(), 800);
    manager.EnsureRootScreen(1024, 768);  // the root keeps its size
    EXPECT_EQ(manager.GetRoot(), root);
    EXPECT_EQ(root->GetWidth(), 800);
    // SetRoot with a second screen keeps the existing root and returns it.
    EXPECT_EQ(manager.SetRoot(std::make_unique<TScreen>()), root);  // a second root is refused

    auto script = std::make_shared<RecordingScriptHost>(log);
    manager.SetScript(script);
    EXPECT_EQ(manager.GetScript(), script.get());
    // On installation, the host is given the types registered so far, in a list that also holds a
    // type this test never registered, ahead of Window. The label flag set before the host came is
    // handed over too.
    EXPECT_EQ(script->types, (std::vector<std::string>{"XSellWindow", "Window"}));  // learnt on installation
    EXPECT_TRUE(script->localize);
    EXPECT_EQ(script->stack, (std::vector<TWindow*>{root}));

    // A type registered after installation is passed straight on to the host.
    manager.RegisterWindowType("Panel", &TWindow::Create);
    EXPECT_EQ(script->types.back(), "Panel");
    EXPECT_EQ(manager.FindWindowType("Panel"), &TWindow::Create);
    EXPECT_EQ(manager.FindWindowType("Missing"), nullptr);

    // Running a window script goes through the script host, which logs the path it was given.
    manager.RunWindowScript(root, "scripts/test.lua");
    EXPECT_EQ(log, (Log{"run scripts/test.lua"}));
}

// A text window sets the label flag and puts the previous value back. There
// is one flag, the script host's; the manager holds it only while there is no
// host, through the platform's interface as well.
TEST(WindowManagerSetup, TheLabelFlagIsSetAndPutBack)
{
    // Without a host the manager keeps the flag itself; with a host the calls change the host's
    // flag. Each call returns the previous value: false, true, false, true.
    for (bool withHost : {false, true}) {
        SCOPED_TRACE(withHost ? "with a script host" : "without a script host");
        Log log;
        TWindowManager manager(std::make_unique<FakeHost>());
        // The first call goes through the platform base class to check that it reaches the same
        // flag.
        TWindowManagerBase& base = manager;
        auto script = std::make_shared<RecordingScriptHost>(log);
        if (withHost)
            manager.SetScript(script);

        EXPECT_FALSE(base.SetLocalizeLabels(true));
        const bool previous = manager.SetLocalizeLabels(false);
        EXPECT_TRUE(previous);
        EXPECT_FALSE(manager.SetLocalizeLabels(previous));
        EXPECT_TRUE(manager.SetLocalizeLabels(true));
        // After the last set, the host's flag is true only when the host was installed; the
        // uninstalled host is never touched.
        EXPECT_EQ(script->localize, withHost);
    }

    Log log;
    TWindowManager manager(std::make_unique<FakeHost>());
    manager.SetLocalizeLabels(true);
    auto script = std::make_shared<RecordingScriptHost>(log);
    manager.SetScript(script);
    EXPECT_TRUE(script->localize) << "set before the host came: handed over";
    // Changing the host's flag directly shows that the manager reads the host's value and holds no
    // copy of its own.
    script->localize = false;  // the host's own flag changes (a script sets it)
    EXPECT_FALSE(manager.SetLocalizeLabels(true)) << "the host's flag, not a copy";
    EXPECT_TRUE(script->localize);
    manager.SetLocalizeLabels(false);
    // After the host is removed, the manager keeps the host's last value, false, while the
    // departed host keeps its own flag.
    manager.SetScript(nullptr);
    EXPECT_FALSE(manager.SetLocalizeLabels(true)) << "the host's value stays when it goes";
    EXPECT_FALSE(script->localize) << "and the departed host keeps its own";
}

TEST(WindowManagerSetup, TheManagerIsDrivenThroughThePlatformInterface)
{
    // The manager is owned only through its platform base type, so setup, ticks and the state
    // queries below are all made through that interface.
    std::unique_ptr<TWindowManagerBase> base = std::make_unique<TWindowManager>(std::make_unique<FakeHost>());
    base->EnsureRootScreen(640, 480);
    TEvent tick;
    tick.kind = kEventTick;
    // A tick on a root with no layers pushed still goes through, and afterwards drawing is not
    // suspended and the mouse is not blocked.
    base->HandleEvent(tick);
    EXPECT_FALSE(base->IsDrawingSuspended());
    EXPECT_FALSE(base->IsMouseBlocked());
    EXPECT_EQ(GetWindowManager()->GetRoot()->GetWidth(), 640);
    // Destroying the manager through the base pointer unregisters it, so GetWindowManager returns
    // null.
    base.reset();
    EXPECT_EQ(GetWindowManager(), nullptr);
}

}  // namespace
