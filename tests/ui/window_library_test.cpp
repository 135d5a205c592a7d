// The built-in window and dialog library, in Lua through the real script host
// on the real window manager, with a clock moved by hand. The dialog scripts
// are fixtures under tests/data/ui/window_library, reached as "assets/..."
// through TOLVA_ASSET_DIR.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "tests/ui/widget_test_support.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/lua_handles.h"
#include "ui/message.h"

namespace {

using widget_test::Library;
using widget_test::WidgetRig;

// A window factory that makes nothing; registered as the type 'Nothing' to see how the library
// treats a window it cannot make.
std::unique_ptr<TWindow> CreateNothing()
{
    return nullptr;
}

// Each test gets a fresh rig with the built-in library; the probe type is registered and the log
// cleared, so a test's log checks see only its own lines.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest()
    {
        rig.RegisterProbeType();
        // Set before BuildPathIndex runs, so 'assets/...' names resolve into the window_library
        // fixture directory.
        rig.env.SaveAndSet("TOLVA_ASSET_DIR", TOLVA_TEST_DATA "/ui/window_library");
        BuildPathIndex();
        rig.log.Clear();
    }

    std::string Lua(const std::string& code) { return rig.Lua(code); }
    std::string Global(const char* name) { return rig.Global(name); }
    // Starts the host's coroutine on the Lua text (a function body).
    void Start(const std::string& body)
    {
        // The body is wrapped as a function the chunk returns. The assertion then needs the body
        // to reach a wait, so a body that ends without yielding fails here.
        ASSERT_TRUE(rig.host->DoLuaString(("return function() " + body + " end").c_str()));
        ASSERT_TRUE(rig.host->IsYielded());
    }
    // One pass of the event pump `ms` after the previous one: the per-frame
    // tasks (the script's among them), then a tick of the window manager.
    void Pass(uint32_t ms = TScript::kFrameInterval)
    {
        // Both clocks move by the same amount so script timers and the manager agree.
        // kFrameInterval is 12 ms, as the 240 ms of twenty passes in the splash test shows.
        rig.now += ms;
        rig.ui.host->time += ms;
        rig.ui.host->frameTasks.Update(TTaskList::kModeNormal);
        rig.ui.Tick();
    }
    void Passes(int count)
    {
        for (int i = 0; i < count; ++i)
            Pass();
    }
    void Deliver(int type, const char* name)
    {
        // No function is offered with the message.
        rig.host->DeliverMessage(std::make_unique<TMessage>(type, name), nullptr);
    }
    // A call of the program while the script waits: Lua text and its result.
    std::string Call(const std::string& code)
    {
        lua_State* L = rig.host->GetState();
        const int top = lua_gettop(L);
        // Called through the TScript base explicitly; a nonzero return is reported as 'failed'.
        // The top value is turned into text and the stack cut back to its earlier height, so calls
        // leave nothing on it.
        if (rig.host->TScript::DoLuaString(code.c_str()) != 0)
            return "failed";
        std::string result = script_test::ValueText(L, -1);
        lua_settop(L, top);
        return result;
    }
    int Depth() { return static_cast<int>(rig.ui.manager->GetModalStack().size()); }
    TModalWindow* Top() { return rig.ui.manager->GetTopModal(); }
    // The state tests expect at their end: the coroutine yielded and waiting for a message.
    bool Waits() { return rig.host->IsYielded() && rig.host->GetWaitingState() == TWindowScript::kWaitingForMessage; }

    WidgetRig rig{160, 120, Library::kBuiltIn};
};

// --- Globals and plain functions ---------------------------------------------------------

TEST_F(LibraryTest, Constants)
{
    const struct {
        const char* name;
        const char* value;
    } constants[] = {
        {"LUA_PATH", "?;../?;../../?"},
        {"kHAlignLeft", "0"},
        {"kHAlignCenter", "1"},
        {"kHAlignRight", "2"},
        {"kVAlignTop", "0"},
        {"kVAlignCenter", "4"},
        {"kVAlignBottom", "8"},
        {"kPush", "0"},
        {"kToggle", "1"},
        {"kRadio", "2"},
        {"kAllLayers", "-1"},
        {"kCenter", "80000"},
        {"kMax", "160000"},
        {"kDefault", "128"},
        {"kPushButtonAlignment", "5"},
        {"kRadioButtonAlignment", "4"},
        {"kToggleButtonAlignment", "5"},
        {"kCloseWindow", "1"},
        {"kDefaultAction", "2"},
        {"kButtonPress", "3"},
        {"kPressAnyKey", "4"},
        {"kQuitNow", "5"},
        {"kModalClosed", "6"},
        {"kScriptCommand", "8"},
        {"kCmdLine", "cmdline"},
        {"kLevel", "level"},
        {"kSubLevel", "sublevel"},
        {"kPause", "pause"},
        {"kMute", "mute"},
        {"kBreakNow", "breaknow"},
        {"kScore", "score"},
        {"kGameMode", "gamemode"},
        {"kGameOver", "gameover"},
        {"kSystemMode", "systemmode"},
        {"gReturnValue", "nil"},
        {"kCheatMode", "cheatmode"},
        {"kComputerId", "computerid"},
        {"kInstallKey", "installkey"},
        {"kGameName", "gamename"},
        {"kGameVersion", "version"},
        {"kEncryptionKey", "encryptionkey"},
        {"kHiscoreLocalOnly", "hiscorelocal"},
        {"kHiscoreAnonymous", "hiscoreanon"},
        {"gCurID", "100"},
        {"gBeginGroup", "0"},
    };
    for (const auto& constant : constants)
        EXPECT_EQ(Global(constant.name), constant.value) << constant.name;
    // Each table must exist and be empty; next returns nil on an empty table.
    for (const char* table : {"idtable", "gParent", "gCurrentDefaultStyle", "gClosedWindows", "gCommandQueue",
                              "gMessageQueue", "gDialogTable"}) {
        EXPECT_EQ(Lua(std::string("return type(") + table + "), next(" + table + ")"), "table, nil") << table;
    }
    // Scripts get the base library with coroutines, strings and tables only.
    EXPECT_EQ(Lua("return type(coroutine.yield), type(string.find), type(table.insert), math, io, os"),
              "function, function, function, nil, nil, nil");
}

TEST_F(LibraryTest, ColoursDistributionAndTheParentList)
{
    // Color divides each byte by 255 and gives alpha 1 when it is left out, so 51 gives 0.2 and
    // 102 gives 0.4; FColor keeps the fractions. DistributeX(3) over a width of 400 divides by 4
    // and returns 100, 200, 300, leaving 'divisor' and 'd' as globals. DistributeY(1) over 300
    // gives 300 / 2 = 150 without setting 'divisor'. Without _GetString, GetString returns
    // '#####'; with it, the three given arguments are passed on with three empty ones.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"return unpack(Color(255, 0, 0))", "1, 0, 0, 1"},
        {"return unpack(Color(255, 0, 0, 0))", "1, 0, 0, 0"},
        {"return unpack(Color(0, 51, 255, 102))", "0, 0.2, 1, 0.4"},
        {"return unpack(FColor(0.5, 0.25, 1))", "0.5, 0.25, 1, 1"},
        {"return unpack(FColor(0.5, 0.25, 1, 0))", "0.5, 0.25, 1, 0"},
        {"gDialogWidth = 400 return unpack(DistributeX(3))", "100, 200, 300"},
        {"gDialogWidth = 400 DistributeX(3) return divisor, table.getn(d)", "4, 3"},
        {"divisor = nil gDialogHeight = 300 return DistributeY(1)[1], divisor", "150, nil"},
        {"return table.getn(DistributeX(0))", "0"},
        {"Push('a') Push('b') local top = gParent[1] Pop() return top, gParent[1], table.getn(gParent)", "b, a, 1"},
        {"return GetString('label', 'one')", "#####"},
        {"_GetString = function(...) return table.concat(arg, '|') end return GetString('label', 'one', 2)",
         "label|one|2|||"},
        {"local f = SetDefault(1) return type(f), f(), CustomCreator(1)", "function, nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lua(c.code), c.result) << c.code;
}

TEST_F(LibraryTest, SetStateTurnsBooleansIntoNumbersAndEverythingIntoText)
{
    // A missing value is sent as the string 'nil', and a number key as its text.
    EXPECT_EQ(Lua("_SetState = function(k, v) said = (said or '') .. type(k) .. ':' .. k .. '=' .. type(v) .. ':' .. v "
                  ".. ';' end "
                  "SetState('pause', true) SetState('mute', false) SetState(3, 'x') SetState('level', 2) "
                  "SetState('score') return said"),
              "string:pause=string:1;string:mute=string:0;string:3=string:x;string:level=string:2;"
              "string:score=string:nil;");
}

// --- Styles ---------------------------------------------------------------------------

TEST_F(LibraryTest, GetTagLooksInTheTableThenTheDefaultStyleAndItsParents)
{
    // GetTag takes the table's own value unless it is false or nil, then the default style and its
    // parents. The table's own parent is followed only when the third argument is true. In the
    // chain cases the font sits n parents above the top style: it is found at 32, not at 33.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"gCurrentDefaultStyle = { font = 'default' } return GetTag({}, 'font')", "default"},
        {"gCurrentDefaultStyle = { font = 'default' } return GetTag({ font = 'own' }, 'font')", "own"},
        {"gCurrentDefaultStyle = { font = 'default' } return GetTag({ font = false }, 'font')", "default"},
        {"gCurrentDefaultStyle = { parent = { parent = { font = 'grand' } } } return GetTag({}, 'font')", "grand"},
        // The table's own parent is a style's business.
        {"gCurrentDefaultStyle = {} return GetTag({ parent = { font = 'p' } }, 'font')", "nil"},
        {"gCurrentDefaultStyle = {} return GetTag({ parent = { font = 'p' } }, 'font', true)", "p"},
        {"gCurrentDefaultStyle = 7 return GetTag({}, 'font')", "nil"},
        // A style appended to itself makes a cycle: not found, no overflow.
        {"gCurrentDefaultStyle = {} local s = {} AppendStyle(s)() AppendStyle(s)() "
         "return GetTag({}, 'font'), s.parent == s, gCurrentDefaultStyle == s",
         "nil, true, true"},
        // Thirty-two parents are searched, not more.
        {"local function Chain(n) local s = { font = 'deep' } for i = 1, n do s = { parent = s } end return s end "
         "gCurrentDefaultStyle = Chain(32) local found = GetTag({}, 'font') "
         "gCurrentDefaultStyle = Chain(33) return found, GetTag({}, 'font')",
         "deep, nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lua(c.code), c.result) << c.code;
}

TEST_F(LibraryTest, MakeDialogRestoresTheDefaultStyleForEachWindow)
{
    // SetStyle(small) makes small the default for the windows after it in 'outer', and
    // AppendStyle(tall) inside 'inner' sets tall's parent to small. So 'a' and 'c' are 11 by 12,
    // and 'b' takes its height 22 from tall and its width 11 from small. After the whole tree the
    // default is base again.
    EXPECT_EQ(Lua("base = { h = 5 } small = { w = 11, h = 12 } tall = { h = 22 } gCurrentDefaultStyle = base "
                  "Window{ name = 'outer', w = 500, h = 500, "
                  "  SetStyle(small), Window{ name = 'a' }, "
                  "  Window{ name = 'inner', AppendStyle(tall), Window{ name = 'b' } }, "
                  "  Window{ name = 'c' } }() "
                  "return gCurrentDefaultStyle == base, tall.parent == small, typename"),
              "true, true, Window");
    TWindow* root = rig.ui.root;
    EXPECT_EQ(RectText(root->FindChild("a", -1)->GetRect()), "0,0,11,12");
    EXPECT_EQ(RectText(root->FindChild("b", -1)->GetRect()), "0,0,11,22") << "its style's parent gives the width";
    EXPECT_EQ(RectText(root->FindChild("c", -1)->GetRect()), "0,0,11,12") << "the inner window's style ended with it";
    EXPECT_EQ(RectText(root->FindChild("outer", -1)->GetRect()), "0,0,500,500");
}

TEST_F(LibraryTest, BeginGroupStartsARadioGroupAtTheNextWindow)
{
    // BeginGroup marks the next window as a group start, and gBeginGroup is back to 0 afterwards.
    // A and C start groups, so checking B clears A but leaves C, which is in its own group.
    EXPECT_EQ(
        Lua("Window{ name = 'panel', w = 200, h = 200, "
            "  BeginGroup(), Button{ name = 'A', type = kRadio, on = true }, Button{ name = 'B', type = kRadio }, "
            "  BeginGroup(), Button{ name = 'C', type = kRadio, on = true } }() "
            "return gBeginGroup"),
        "0");
    TWindow* root = rig.ui.root;
    auto button = [root](const char* name) { return static_cast<TButton*>(root->FindChild(name, -1)); };
    EXPECT_TRUE(button("A")->GetFlags() & kWindowGroupStart);
    EXPECT_FALSE(button("B")->GetFlags() & kWindowGroupStart);
    EXPECT_TRUE(button("C")->GetFlags() & kWindowGroupStart);
    EXPECT_EQ(Lua("SetButtonToggleState('B', true) return GetButtonToggleState('A'), GetButtonToggleState('C')"),
              "false, true");
}

TEST_F(LibraryTest, AWindowThatCannotBeMadeLeavesItsChildrenUnbuilt)
{
    rig.ui.manager->RegisterWindowType("Nothing", &CreateNothing);
    // The lost window's children are not made, but its sibling 'after' is still made under
    // 'holder'. The error is logged and the current window is the root again.
    EXPECT_EQ(Lua("Window{ name = 'holder', w = 100, h = 100, Nothing{ name = 'lost', Window{ name = 'inner' } }, "
                  "Window{ name = 'after' } }() return gBeginGroup"),
              "0");
    TWindow* holder = rig.ui.root->FindChild("holder", -1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(rig.ui.root->FindChild("inner", -1), nullptr);
    ASSERT_NE(holder->FindChild("after", -1), nullptr);
    EXPECT_EQ(holder->FindChild("after", -1)->GetParent(), holder) << "the holder stayed the current window";
    EXPECT_EQ(holder->GetName(), "holder") << "not renamed after the lost window";
    EXPECT_TRUE(rig.log.Has("Lua error: DoWindow: no window of the type Nothing was made"));
    EXPECT_EQ(rig.host->GetCurrentWindow(), rig.ui.root);
}

// --- Messages and commands -------------------------------------------------------------

TEST_F(LibraryTest, QueuedMessagesAndCommandsAreTakenLatestFirst)
{
    // Nobody waits: both go to the queue.
    Deliver(kButtonPress, "first");
    Deliver(kButtonPress, "second");
    // Two commands are in the queue; the wait that skips the message queue runs only the last one,
    // 'b', leaving one.
    EXPECT_EQ(Lua("gCommandQueue = { function() ran = (ran or '') .. 'a' return 'A' end, "
                  "function() ran = (ran or '') .. 'b' return 'B' end }"),
              "");
    // The first WaitForMessage returns the last queued message, 'second', and also leaves it in
    // the global 'message'. The second returns 'first'. The third skips the queue and yields until
    // the next frame.
    Start("got = WaitForMessage().name .. (message and message.name or '') got = got .. WaitForMessage().name "
          "skipped = WaitForMessage(nil, true) == nil HandleGetMessage()");
    // The queue gives its last message at once, without waiting; a wait that
    // skips the queue ends at the next frame and runs the latest command.
    EXPECT_EQ(Global("got"), "secondsecondfirst");
    EXPECT_EQ(Global("skipped"), "nil");
    Pass();
    EXPECT_EQ(Global("skipped"), "true");
    EXPECT_EQ(Global("ran"), "b");
    // The command's return value is stored in gYieldResult.
    EXPECT_EQ(Global("gYieldResult"), "B");
    EXPECT_EQ(Lua("return table.getn(gCommandQueue)"), "1");
    EXPECT_TRUE(Waits());
}

// A script that waits for its messages (in a loop of its own, behind a
// dialog or a main window) sleeps: no pass of the event pump resumes it, the
// pump is not asked to come back for it, and no frame is drawn for it. What
// is delivered wakes it; a command the program queues runs on the next frame.
class AsleepTest : public LibraryTest {
protected:
    // Starts the coroutine on `body`, which sets `turns` to 1 and waits with
    // `depth` layers on the stack; then `close` ends the wait.
    void ExpectAsleep(const char* body, int depth, const std::function<void()>& close)
    {
        Start(body);
        ASSERT_EQ(Depth(), depth);
        // Drawing is resumed so the frame count below can show that no frame is drawn while the
        // script sleeps.
        rig.ui.manager->SetDrawingSuspended(false);
        Pass();  // the layer's first frame
        // Counted after the first frame, which draws the new layer.
        const int frames = rig.ui.renderer.frames;
        EXPECT_TRUE(rig.host->IsStopped()) << "only a delivery wakes it";
        // Neither the frame tasks nor the manager ask to be run again.
        EXPECT_EQ(rig.ui.host->frameTasks.GetDelay(TScript::kFrameInterval), TTask::kNotDue);
        EXPECT_EQ(rig.ui.manager->GetDelay(TScript::kFrameInterval), TTask::kNotDue);
        Passes(10);
        EXPECT_EQ(Global("turns"), "1");
        EXPECT_EQ(rig.ui.renderer.frames, frames);

        // A command the program queues (and so offers the script) runs at
        // the next frame; then the script sleeps again.
        ASSERT_TRUE(rig.host->DoLuaString("table.insert(gCommandQueue, function() ran = true end)"));
        // Queuing the command makes the frame tasks due again one frame interval later.
        EXPECT_EQ(rig.ui.host->frameTasks.GetDelay(TScript::kFrameInterval), TScript::kFrameInterval);
        Pass();
        EXPECT_EQ(Global("ran"), "true");
        EXPECT_TRUE(rig.host->IsStopped());
        // The command was taken off the queue when it ran.
        EXPECT_EQ(Lua("return table.getn(gCommandQueue)"), "0");

        // close ends the wait, either by a delivered button press for the loop or by popping the
        // dialog's layer by its id.
        close();
        Pass();
        EXPECT_EQ(Depth(), 1);
        EXPECT_TRUE(Waits());
        // Nothing was logged along the way.
        EXPECT_EQ(rig.log.Text(), "");
    }
};

TEST_F(AsleepTest, InALoopOfItsOwn)
{
    // Each turn of the loop adds one, so 'turns' stays 1 only while the script sleeps.
    ExpectAsleep("while true do turns = (turns or 0) + 1 WaitForMessage() end", 1,
                 [this] { Deliver(kButtonPress, "b"); });
}

TEST_F(AsleepTest, BehindADialog)
{
    // DoModal puts a second layer up and waits; popping that layer by its id ends the wait.
    ExpectAsleep("turns = 1 DoModal('scripts/dialog.lua') HandleGetMessage()", 2,
                 [this] { rig.ui.manager->DoPopModal(Top()->GetIdText()); });
}

TEST_F(AsleepTest, BehindAMainWindow)
{
    ExpectAsleep("turns = 1 DoMainWindow('scripts/dialog.lua') HandleGetMessage()", 2,
                 [this] { rig.ui.manager->DoPopModal(Top()->GetIdText()); });
}

TEST_F(LibraryTest, WaitForMessageRunsTheFunctionThatComesWithAMessage)
{
    // Each message is recorded as its type and name. The function given with the message is run
    // and its result stored in gYieldResult.
    Start("while true do local m = WaitForMessage() if m then got = (got or '') .. m.type .. m.name .. ';' end end");
    EXPECT_EQ(Lua("function command() return 'from the button' end"), "");
    lua_State* L = rig.host->GetState();
    lua_getglobal(L, "command");
    TLuaFunction command(L);
    rig.host->DeliverMessage(std::make_unique<TMessage>(kScriptCommand, "LuaAction:b"), &command);
    // 8 is kScriptCommand.
    EXPECT_EQ(Global("got"), "8LuaAction:b;");
    EXPECT_EQ(Global("gYieldResult"), "from the button");
    // An offered call runs inside the coroutine and its result comes back.
    EXPECT_EQ(Call("return 6 * 7"), "42");
    EXPECT_TRUE(Waits());
}

// A dialog's button that has the program queue a command (a message to
// show: the program wakes the script for it), then answers and closes the
// dialog: the command runs once the dialog is gone, so that a dialog it
// shows is not closed with it, and the first dialog's answer is kept.
TEST_F(LibraryTest, ACommandQueuedAsADialogClosesRunsOnceTheDialogIsGone)
{
    Start("answer = DisplayDialog{ 'scripts/dialog.lua' } HandleGetMessage()");
    ASSERT_EQ(Depth(), 2);
    TModalWindow* asked = Top();
    // The dialog is made the current window so that CloseWindow('ok') in the call closes it.
    rig.host->PushWindow(asked);
    // The call queues a command that opens a second dialog, posts a script-command message that
    // wakes the script for it, and closes the dialog with the answer 'ok'.
    Call("table.insert(gCommandQueue, function() depthSeen = GetWindowDepth() "
         "other = DisplayDialog{ 'scripts/dialog.lua' } end) "
         "PostMessage(CreateNamedMessage(kScriptCommand, '')) CloseWindow('ok')");
    rig.host->PopWindow();
    // The manager takes the messages the button posted, as after any event.
    rig.ui.Tick();
    // By now the first dialog is gone; the command saw depth 1 and its own dialog is up.
    Passes(3);
    ASSERT_EQ(Depth(), 2) << "the command's dialog is up";
    EXPECT_NE(Top(), asked);
    EXPECT_EQ(Global("depthSeen"), "1");

    // The same steps close the second dialog with 'fine'.
    rig.host->PushWindow(Top());
    Call("CloseWindow('fine')");
    rig.host->PopWindow();
    rig.ui.Tick();
    Passes(2);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(Global("other"), "fine");
    // The first dialog's answer was not replaced by the second's.
    EXPECT_EQ(Global("answer"), "ok");
    EXPECT_TRUE(Waits());
}

TEST_F(LibraryTest, WaitForCloseMessageRemembersLayersClosedMeanwhile)
{
    // Each wait names the layer whose closing ends it; closings of other layers are noted in
    // gClosedWindows meanwhile.
    Start("WaitForCloseMessage('b') order = 'b' WaitForCloseMessage('a') order = order .. 'a' "
          "WaitForCloseMessage('c') order = order .. 'c' HandleGetMessage()");
    Deliver(kModalClosed, "a");
    Deliver(kButtonPress, "b");
    EXPECT_EQ(Global("order"), "nil");
    // The button press is kept as gLastMessage but ends no wait.
    EXPECT_EQ(Lua("return gClosedWindows.a, gLastMessage.name"), "true, b");
    // "b" ends the first wait; "a" went before, so the second returns at once.
    Deliver(kModalClosed, "b");
    EXPECT_EQ(Global("order"), "ba");
    // The entry for 'a' is removed once the wait for it used it.
    EXPECT_EQ(Lua("return gClosedWindows.a"), "nil");
    Deliver(kModalClosed, "c");
    EXPECT_EQ(Global("order"), "bac");
}

TEST_F(LibraryTest, PauseWaitsAcrossTheTimersWrap)
{
    // 20 ms before the 32-bit timer wraps.
    rig.now = 0xFFFFFFFFu - 20;
    Start("Pause(50) paused = GetTimer() HandleGetMessage()");
    Passes(4);
    EXPECT_EQ(Global("paused"), "nil");
    Pass();
    // Four passes make only 48 ms; five make 60, the first count not below 50, and 2^32 - 21 + 60
    // wraps to 39.
    EXPECT_EQ(Global("paused"), "39");
    EXPECT_TRUE(Waits());
}

TEST_F(LibraryTest, PauseEndsEarlyOnAnyKeyAndKeepsOtherMessages)
{
    Start("Pause(1000, true) paused = GetTimer()");
    // Both messages arrive during the pause and are queued, not taken.
    Deliver(kButtonPress, "kept");
    Deliver(kDefaultAction, "");
    Pass();
    EXPECT_EQ(Global("paused"), "nil");
    Deliver(kPressAnyKey, "raw:A");
    // The any-key message ends the pause at once; 10012 is one 12 ms pass after the start.
    EXPECT_EQ(Global("paused"), "10012");
    // The two earlier messages stay in the queue in their order; type 2 is kDefaultAction.
    EXPECT_EQ(Lua("return table.getn(gMessageQueue), gMessageQueue[1].name, gMessageQueue[2].type"), "2, kept, 2");

    // Without "any key" such input is kept as well, and the time runs out.
    EXPECT_EQ(Lua("gMessageQueue = {}"), "");
    Start("Pause(100) paused = GetTimer() HandleGetMessage()");
    Deliver(kPressAnyKey, "mouse:up");
    EXPECT_EQ(Lua("return table.getn(gMessageQueue)"), "1");
    Passes(8);
    EXPECT_EQ(Global("paused"), "10012");
    Pass();
    // Eight passes make 96 ms, under 100. The ninth makes 108, so 10012 + 108 = 10120.
    EXPECT_EQ(Global("paused"), "10120");
}

TEST_F(LibraryTest, YieldRunsTheCallsItIsGivenAndQueuesTheMessages)
{
    // The wake message ends the first wait, and the script then goes into Yield.
    Start("HandleGetMessage() Yield() Yield() afterYields = table.getn(gMessageQueue) HandleGetMessage()");
    Deliver(kButtonPress, "wake");
    ASSERT_TRUE(rig.host->IsYielded());
    // A call of the program reaching Yield runs there; its result is the
    // value the coroutine yields next.
    EXPECT_EQ(Call("calledInYield = true return 'answer'"), "answer");
    EXPECT_EQ(Global("calledInYield"), "true");
    // A message reaching Yield waits in the queue.
    Deliver(kButtonPress, "queued");
    // One message sits in the queue when the Yields are done.
    EXPECT_EQ(Global("afterYields"), "1");
    EXPECT_EQ(Lua("return gMessageQueue[1].name"), "queued");
    EXPECT_TRUE(Waits());
}

TEST_F(LibraryTest, FlushMessagesDropsMessagesAndRunsCalls)
{
    Deliver(kButtonPress, "old");
    EXPECT_EQ(Lua("table.insert(gCommandQueue, function() stale = true end)"), "");
    Start("HandleGetMessage() FlushMessages() flushed = table.getn(gMessageQueue) + table.getn(gCommandQueue) "
          "HandleGetMessage()");
    // Messages delivered during the flush are dropped and the queued command never runs; a call
    // made meanwhile runs there and gives its value back.
    Deliver(kButtonPress, "start");
    Deliver(kButtonPress, "dropped");
    EXPECT_EQ(Global("flushed"), "nil");
    EXPECT_EQ(Call("flushCall = true return 5"), "5");
    EXPECT_EQ(Global("flushCall"), "true");
    EXPECT_EQ(Global("flushed"), "0");
    EXPECT_EQ(Global("stale"), "nil");
}

TEST_F(LibraryTest, FlushMessagesEndsWhenAMillisecondPassesQuietly)
{
    Start("FlushMessages() flushedAgain = true HandleGetMessage()");
    Deliver(kButtonPress, "dropped too");
    EXPECT_EQ(Global("flushedAgain"), "nil");
    // One millisecond with nothing delivered ends the flush.
    Pass(1);
    EXPECT_EQ(Global("flushedAgain"), "true");
    EXPECT_EQ(Lua("return table.getn(gMessageQueue)"), "0");
}

// --- Dialogs ----------------------------------------------------------------------------

TEST_F(LibraryTest, DisplayDialogHandsItsTableToTheScriptAndReturnsTheModalValue)
{
    // The dialog layer takes the script's name and keeps the screen's 1024 width; the table given
    // to DisplayDialog is kept in gDialogTable.
    Start("shown = DisplayDialog{ 'scripts/parameters.lua', 'hello' } HandleGetMessage()");
    ASSERT_EQ(Depth(), 2);
    TModalWindow* dialog = Top();
    EXPECT_EQ(dialog->GetName(), "scripts/parameters.lua");
    EXPECT_NE(dialog->FindChild("hello", -1), nullptr);
    EXPECT_EQ(dialog->GetWidth(), 1024) << "no fitting to the children";
    EXPECT_EQ(Lua("return gDialogTable[2]"), "hello");

    // CloseWindow returns nothing; the pass then pops the layer.
    EXPECT_EQ(Call("CloseWindow('done')"), "nil");
    Pass();
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(Global("shown"), "nil");
    Pass();  // the layer goes at the next event, and tells the script
    EXPECT_EQ(Global("shown"), "done");
    // gReturnValue is cleared once the value reached the script.
    EXPECT_EQ(Global("gReturnValue"), "nil");
    EXPECT_TRUE(Waits());

    // Without a script name nothing is shown.
    EXPECT_EQ(Lua("DisplayDialog{} DisplayDialog{ '' } DisplayDialog() return GetWindowDepth()"), "1");
    EXPECT_EQ(Depth(), 1);
}

TEST_F(LibraryTest, DoModalFitsTheLayerToItsChildren)
{
    Start("modal = DoModal('scripts/parameters.lua') HandleGetMessage()");
    ASSERT_EQ(Depth(), 2);
    // DoModal fits the layer to the fixture's children, here 2010 wide.
    EXPECT_EQ(Top()->GetWidth(), 2010);
    // ModalReturn sets the value DoModal returns, 7; PopModal with the close message's name pops
    // the top layer.
    EXPECT_EQ(Call("ModalReturn(7) PopModal(CreateCloseMessage().name)"), "nil");
    Passes(2);
    EXPECT_EQ(Global("modal"), "7");
    EXPECT_EQ(Depth(), 1);
}

TEST_F(LibraryTest, DoMainWindowReturnsWhenItsLayerIsGone)
{
    Start("DoMainWindow('scripts/main.lua') mainDone = true HandleGetMessage()");
    ASSERT_EQ(Depth(), 2);
    EXPECT_NE(Top()->FindChild("mainwindow", -1), nullptr);
    // A button press does not end a main window's wait; it is only kept as gLastMessage.
    Deliver(kButtonPress, "ignored");
    Passes(3);
    EXPECT_EQ(Global("mainDone"), "nil");
    EXPECT_EQ(Lua("return gLastMessage.name"), "ignored");
    EXPECT_EQ(Call("PopModal('scripts/main.lua')"), "nil");
    Passes(2);
    EXPECT_EQ(Global("mainDone"), "true");
    // The last message is now the layer's closing, kModalClosed.
    EXPECT_EQ(Lua("return gLastMessage.type"), "6");
}

TEST_F(LibraryTest, SwapToModalFromTheButtonOfTheScreenItReplaces)
{
    Start("DoModal('scripts/swap_from.lua')");
    TModalWindow* screen = Top();
    ASSERT_NE(screen->FindChild("swap", -1), nullptr);
    const TSharedString id = screen->GetIdText();
    // The command runs inside the button's click: the button is retired, not
    // deleted, while the click finishes with it.
    rig.ui.Send(kEventMouseDown, 20, 20);
    rig.ui.Send(kEventMouseUp, 20, 20);
    // The layer object and its id are kept; only its windows are swapped.
    EXPECT_EQ(Top(), screen);
    EXPECT_EQ(Top()->GetIdText(), id);
    EXPECT_NE(screen->FindChild("new", -1), nullptr);
    EXPECT_EQ(screen->FindChild("swap", -1), nullptr);
    EXPECT_EQ(RectText(screen->GetRect()), "0,0,300,200") << "cleared to nothing, then fitted to the new windows";
    // 'old' is retired during the click and deleted only at the next pass.
    EXPECT_FALSE(rig.Destroyed("old"));
    Pass();
    EXPECT_TRUE(rig.Destroyed("old"));
    EXPECT_TRUE(Waits());
}

TEST_F(LibraryTest, ScriptsThatCannotBeReadTakeTheirLayerWithThem)
{
    Start("a = tostring(DoModal('scripts/missing.lua')) b = tostring(DisplayDialog{ 'scripts/broken.lua' }) "
          "c = tostring(DoMainWindow('scripts/missing.lua')) d = tostring((ReadFile('scripts/missing.lua'))) "
          "e = GetWindowDepth() HandleGetMessage()");
    // Each read failure gives nil and removes its layer, leaving only the root.
    EXPECT_EQ(Lua("return a, b, c, d, e"), "nil, nil, nil, nil, 1");
    EXPECT_TRUE(rig.log.Has("Lua error: cannot read assets/scripts/missing.lua"));
    // The broken script's error names its file and line.
    EXPECT_TRUE(rig.log.Has("Lua error: assets/scripts/broken.lua:3:"));
    EXPECT_EQ(Depth(), 1);
    EXPECT_TRUE(Waits());
    // Outside the coroutine too.
    EXPECT_EQ(Lua("local a = ReadFile('scripts/missing.lua') return a, ReadFile(nil)"), "nil");
    // A nil name is logged as an error.
    EXPECT_TRUE(rig.log.Has("Lua error: ReadFile: a script name is expected, not a nil"));
}

TEST_F(LibraryTest, AnErrorInADialogEndsTheCoroutineWithItsTraceback)
{
    // No coroutine runs yet, so the host takes no commands.
    EXPECT_TRUE(rig.host->TakesCommands() == false);
    Start("while true do WaitForMessage() end");
    EXPECT_TRUE(rig.host->TakesCommands());
    // The command runs at the next pass and opens a dialog whose script raises an error.
    ASSERT_TRUE(rig.host->DoLuaString("table.insert(gCommandQueue, function() DoModal('scripts/error.lua') end)"));
    Pass();
    EXPECT_FALSE(rig.host->IsYielded());
    EXPECT_FALSE(rig.host->TakesCommands()) << "a close request must not wait for the script";
    EXPECT_TRUE(rig.log.Has("lua_resume ERROR: assets/scripts/error.lua:3: the dialog cannot go on\nstack traceback:"));
    EXPECT_TRUE(rig.log.Has("in function `DoModal'"));
    // The traceback reaches into the dialog script's chunk.
    EXPECT_TRUE(rig.log.Has("\n\tassets/scripts/error.lua:3: in function `chunk'"));
    // The program goes on: events are handled, nothing resumes the dead coroutine.
    Passes(2);
    // The error is logged once; later passes do not resume the dead coroutine.
    EXPECT_EQ(rig.log.Count("lua_resume ERROR"), 1);
}

// --- The splash screen -------------------------------------------------------------------

class SplashTest : public LibraryTest {
protected:
    // Added for each splash test so 'pictures/splash.png' loads.
    SplashTest() { rig.AddPicture("pictures/splash.png", 4, 4, std::vector<uint32_t>(16, 0xFF204060u)); }
};

TEST_F(SplashTest, WithoutMovieAndImageItTakesItsLayerAway)
{
    // With no image and no movie played, inMovie is false and the splash layer is gone before
    // DisplaySplash returns.
    Start("DisplaySplash('intro.swf', nil, 1000) splashed = GetWindowDepth() HandleGetMessage()");
    EXPECT_EQ(Global("splashed"), "1");
    EXPECT_EQ(Global("inMovie"), "false");
    EXPECT_EQ(Depth(), 1);
}

TEST_F(SplashTest, AnImageStaysForItsTimeAcrossTheTimersWrap)
{
    rig.now = 0xFFFFFFFFu - 100;
    // The default style's splashoverlay window is put inside the splash image.
    EXPECT_EQ(Lua("gCurrentDefaultStyle = { splashoverlay = Window{ name = 'overlay', w = 2, h = 2 } }"), "");
    Start("DisplaySplash(nil, 'pictures/splash.png', 300) splashed = GetTimer() HandleGetMessage()");
    ASSERT_EQ(Depth(), 2);
    TWindow* image = Top()->FindChild("splashimage", -1);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsKindOf(TImage::GetClassId()));
    ASSERT_NE(Top()->FindChild("overlay", -1), nullptr);
    EXPECT_EQ(Top()->FindChild("overlay", -1)->GetParent(), image);
    Passes(20);  // 240 ms
    EXPECT_EQ(Global("splashed"), "nil");
    Passes(6);
    // It ends at the 25th pass, 300 ms, and 2^32 - 101 + 300 wraps to 199.
    EXPECT_EQ(Global("splashed"), "199") << "300 ms after the start";
    EXPECT_EQ(Depth(), 1);
}

TEST_F(SplashTest, InputEndsItUnlessAbortIsDisabled)
{
    Start("DisplaySplash(nil, 'pictures/splash.png', 10000) splashed = true");
    Passes(10);
    Deliver(kPressAnyKey, "raw:A");
    EXPECT_EQ(Global("splashed"), "true");
    EXPECT_EQ(Depth(), 1);

    // disableAbort in the default style makes the splash ignore input.
    EXPECT_EQ(Lua("splashed = nil gCurrentDefaultStyle = { disableAbort = true }"), "");
    Start("DisplaySplash(nil, 'pictures/splash.png', 10000) splashed = true HandleGetMessage()");
    Passes(10);
    const TSharedString id = Top()->GetIdText();
    Deliver(kPressAnyKey, "raw:A");
    // Another layer's closing is noted in gClosedWindows and does not end the splash.
    Deliver(kModalClosed, "another");
    Pass();
    EXPECT_EQ(Global("splashed"), "nil");
    EXPECT_EQ(Lua("return gClosedWindows.another"), "true");
    // Only a close message naming the splash layer's id ends it.
    Deliver(kCloseWindow, id.CStr());
    Pass();
    EXPECT_EQ(Global("splashed"), "true");
    EXPECT_EQ(Depth(), 1);
}

TEST_F(SplashTest, AMissingImageEndsItAtOnce)
{
    Start("DisplaySplash(nil, 'pictures/missing.png', 10000) splashed = true HandleGetMessage()");
    Passes(10);  // the two short pauses
    EXPECT_EQ(Global("splashed"), "true");
    EXPECT_EQ(Depth(), 1);
}

// --- End to end ---------------------------------------------------------------------------

// The main-loop script waits; the program asks for a dialog by the deferred
// command convention; the dialog is closed by Enter, then by a click.
TEST_F(LibraryTest, TheProgramQueuesADialogAndTheUserClosesIt)
{
    // mainloop.lua runs up to its wait in the coroutine.
    ASSERT_TRUE(rig.host->RunScript("assets/scripts/mainloop.lua"));
    ASSERT_TRUE(Waits());
    // The deferred command convention: the function in gTempFunction is appended to gCommandQueue
    // and runs at the next frame.
    const char* queue = "gTempFunction = function() answer = DoModal('scripts/dialog.lua') end "
                        "table.insert(gCommandQueue, gTempFunction)";

    struct Close {
        std::vector<TEvent> events;
        const char* answer;
    };
    auto key = [](int kind, int data) {
        TEvent event;
        event.kind = kind;
        event.data = data;
        return event;
    };
    auto mouse = [](int kind, int x, int y) {
        TEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        return event;
    };
    // Enter, character 13, answers 'ok'; a press and release at 200,160 answers 'cancel'.
    const Close closes[] = {
        {{key(kEventChar, 13)}, "ok"},
        {{mouse(kEventMouseDown, 200, 160), mouse(kEventMouseUp, 200, 160)}, "cancel"},
    };
    for (const Close& close : closes) {
        rig.ui.log.clear();
        // The answer is cleared so each round shows its own.
        EXPECT_EQ(Lua("answer = nil"), "");
        ASSERT_TRUE(rig.host->DoLuaString(queue));
        EXPECT_EQ(Depth(), 1) << "queued, not run yet";
        Pass();
        ASSERT_EQ(Depth(), 2) << close.answer;
        EXPECT_NE(Top()->FindChild("ok", -1), nullptr);
        Passes(3);
        EXPECT_EQ(Depth(), 2);
        for (const TEvent& event : close.events)
            rig.ui.manager->HandleEvent(event);
        // The layer leaves the stack on the event itself, while the probe in it is deleted and the
        // answer reaches the script only at the next pass.
        EXPECT_EQ(Depth(), 1) << close.answer;
        EXPECT_FALSE(rig.Destroyed("probe")) << "the layer is deleted at the next event";
        EXPECT_EQ(Global("answer"), "nil");
        Pass();
        EXPECT_TRUE(rig.Destroyed("probe"));
        EXPECT_EQ(Global("answer"), close.answer);
        EXPECT_EQ(Global("gReturnValue"), "nil");
        EXPECT_TRUE(Waits());
        // The script takes commands again after each round.
        EXPECT_TRUE(rig.host->TakesCommands());
    }
    // No round logged anything.
    EXPECT_EQ(rig.log.Text(), "");
}

}  // namespace
