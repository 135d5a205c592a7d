// The window script host on the real window manager: creating windows from
// tables, message objects, posting them, and delivering messages into the
// script's waiting coroutine (or its queues), with timeouts, offered calls and
// failed resumes. A small Lua library stands in for the built-in one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/game_state.h"
#include "framework/platform_timer.h"
#include "framework/settings.h"
#include "lua/lua.h"
#include "tests/framework/platform_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/lua_handles.h"
#include "ui/lua_message.h"
#include "ui/window_script.h"

namespace {

using script_test::Global;
using script_test::LogLines;
using script_test::RunLua;

// What the built-in library gives the host's scripts besides creating windows,
// cut down to what the tests use.
const char kFixtureLibrary[] = R"(
function Describe(m, f)
  local text = 'nil'
  if m then text = m.type .. ':' .. m.name end
  if f then text = text .. '+f' end
  return text
end
received = ''
-- Waits for a message; calls offered meanwhile run here, inside the coroutine.
function WaitForMessage(...)
  while true do
    local m, f = HandleGetMessage(unpack(arg))
    if m == nil and f then
      inCoroutine = true
      gYieldResult = f()
      inCoroutine = false
    else
      return m, f
    end
  end
end
)";

// Windows of two classes for the same type name.
class FirstKind : public TWindow {
public:
    // Registered as the "TextEdit" creator in TypesByNameAndWhatCannotBeCreated. Its class name is
    // how the test tells its windows from SecondKind's once a later registration has replaced it.
    static std::unique_ptr<TWindow> Create() { return std::make_unique<FirstKind>(); }
    const char* GetClassName() const override { return "FirstKind"; }
};
class SecondKind : public TWindow {
public:
    static std::unique_ptr<TWindow> Create() { return std::make_unique<SecondKind>(); }
    const char* GetClassName() const override { return "SecondKind"; }
};

// Creators are plain function pointers and cannot capture, so the fixture constructor stores its
// UI log here. CreateRefuser must only run while a fixture is alive.
Log* g_windowLog = nullptr;

// Makes a probe that refuses to attach. The test expects "refuser destroyed" in the UI log, so the
// host deletes a child it could not attach.
std::unique_ptr<TWindow> CreateRefuser()
{
    auto probe = std::make_unique<ProbeWindow>(*g_windowLog, "refuser");
    probe->refuseAttach = true;
    return probe;
}

// A creator that yields no window; GenericCreate answers false for it and logs nothing.
std::unique_ptr<TWindow> CreateNothing()
{
    return nullptr;
}

class WindowScriptTest : public ::testing::Test {
protected:
    WindowScriptTest()
    {
        // GetTimer and every timeout read `now` through this source, so time moves only when Frame
        // advances it. Starting at 10000, a 100 wait ends at 10100.
        SetPlatformTimerSource([this] { return now; });
        g_windowLog = &ui.log;
        // Handing the host to the manager gives it the one frame task that
        // FrameTaskLeavesWithTheHost counts. It also lets the manager reset the host's window
        // stack when a dialog is pushed.
        ui.manager->SetScript(host);
        // The create library loads first; the fixture library after it supplies Describe and
        // WaitForMessage, which the coroutine tests call.
        EXPECT_EQ(host->DoLuaString(script_test::kCreateLibrary), true);
        EXPECT_EQ(host->DoLuaString(kFixtureLibrary), true);
    }
    ~WindowScriptTest() override
    {
        // Drops the fixture's reference before the timer source goes, since the source's lambda
        // captures `this` and must not be left pointing at a finished fixture.
        host.reset();
        SetPlatformTimerSource(nullptr);
    }

    // Returns the script's results as text joined by ", ", or "" when it returns nothing; the
    // EXPECTs below compare against that text.
    std::string Lua(const std::string& code) { return RunLua(L, code); }
    // A pass of the platform's per-frame list, as the event pump makes, some
    // time (a frame by default) after the previous one.
    void Frame(uint32_t elapsed = TScript::kFrameInterval)
    {
        // The clock moves before the pass, so tasks see the new time: the default frame takes
        // `now` from 10000 to 10000 + kFrameInterval.
        now += elapsed;
        ui.host->frameTasks.Update(TTaskList::kModeNormal);
    }
    // Starts the coroutine: Lua text returning the function to run.
    void StartCoroutine(const std::string& body)
    {
        // The host runs the returned function as its coroutine. The assertion on IsYielded means
        // every body passed here must suspend on its first run.
        const TSharedString text(("return function() " + body + " end").c_str());
        ASSERT_TRUE(host->DoLuaString(text));
        ASSERT_TRUE(host->IsYielded());
    }
    // Answers nullptr when no child has that name, which the tests use to check that a window was
    // not made.
    TWindow* Child(TWindow* parent, const char* name) { return parent->FindChild(name, -1); }

    uint32_t now = 10000;
    LogLines log;
    UiFixture ui;
    // host must stay declared before L: members are initialised in declaration order, and L is
    // read from host.
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    lua_State* L = host->GetState();
};

// --- Creating windows -------------------------------------------------------------------

TEST_F(WindowScriptTest, TablesBecomeWindowsUnderTheCurrentWindow)
{
    ASSERT_EQ(host->GetCurrentWindow(), ui.root);
    EXPECT_EQ(
        Lua("Window{ name = 'outer', x = 5, y = 6, w = 200, h = 100, Window{ name = 'inner', w = 10, h = 20 } }()"),
        "");
    TWindow* outer = Child(ui.root, "outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetParent(), ui.root);
    // The rect runs from (x, y) to (x + w, y + h): 5 + 200 = 205 and 6 + 100 = 106.
    EXPECT_EQ(RectText(outer->GetRect()), "5,6,205,106");
    TWindow* inner = Child(outer, "inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetParent(), outer);
    // The size of the window made last.
    EXPECT_EQ(Global(L, "gDialogWidth"), "10");
    EXPECT_EQ(Global(L, "gDialogHeight"), "20");
    // Each window pushed while its table was built has been popped again, leaving only the root.
    EXPECT_EQ(host->GetWindowStackSize(), 1);

    EXPECT_EQ(Lua("Window{ name = 'sized', w = 200, h = 100 }()"), "");
    EXPECT_EQ(Global(L, "gDialogWidth"), "200");
    EXPECT_EQ(Global(L, "gDialogHeight"), "100");

    // PostCreate finishes the window after its children: "fit".
    EXPECT_EQ(Lua("Window{ name = 'fit', fit = true, Window{ name = 'c', x = 10, y = 10, w = 50, h = 60 } }()"), "");
    // The fitted parent grows to its child's far corner: 10 + 50 = 60 wide and 10 + 60 = 70 high.
    EXPECT_EQ(Child(ui.root, "fit")->GetWidth(), 60);
    EXPECT_EQ(Child(ui.root, "fit")->GetHeight(), 70);
    // Creating windows leaves nothing behind on the Lua stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(WindowScriptTest, TypesByNameAndWhatCannotBeCreated)
{
    // A later registration replaces the creator.
    ui.manager->RegisterWindowType("TextEdit", &FirstKind::Create);
    EXPECT_EQ(Lua("TextEdit{ name = 'one' }()"), "");
    ui.manager->RegisterWindowType("TextEdit", &SecondKind::Create);
    EXPECT_EQ(Lua("TextEdit{ name = 'two' }()"), "");
    EXPECT_STREQ(Child(ui.root, "one")->GetClassName(), "FirstKind");
    EXPECT_STREQ(Child(ui.root, "two")->GetClassName(), "SecondKind");

    // The default style may give the type.
    EXPECT_EQ(Lua("gCurrentDefaultStyle = { typename = 'TextEdit' } DoWindow({ name = 'styled' }) "
                  "gCurrentDefaultStyle = nil"),
              "");
    // With no typename in its own table, the window takes "TextEdit" from the default style and
    // gets the creator registered last, SecondKind.
    EXPECT_STREQ(Child(ui.root, "styled")->GetClassName(), "SecondKind");

    // The count is taken here so the holder dialog below can be shown to add exactly one child.
    const int children = ui.root->GetChildCount();
    // Unknown types, tables without one and creators without a window make
    // nothing and say nothing.
    EXPECT_EQ(Lua("return GenericCreate({ typename = 'Nope' }), GenericCreate({ name = 'untyped' })"), "false, false");
    ui.manager->RegisterWindowType("Nothing", &CreateNothing);
    EXPECT_EQ(Lua("return GenericCreate({ typename = 'Nothing' })"), "false");
    // None of the three failed creations above wrote a log line.
    EXPECT_EQ(log.Text(), "");
    // Passing a string instead of a table is the one failure here that logs, naming the Lua type
    // it got.
    EXPECT_EQ(Lua("return GenericCreate('Window')"), "false");
    EXPECT_TRUE(log.Has("GenericCreate: a table is expected (type 4)"));

    // A child that refuses to attach is deleted and never becomes current.
    ui.manager->RegisterWindowType("Refuser", &CreateRefuser);
    ui.log.clear();
    EXPECT_EQ(Lua("created = GenericCreate({ typename = 'Refuser', name = 'r' }) return created"), "false");
    // The refused child is destroyed before GenericCreate returns false.
    EXPECT_EQ(ui.log, Log{"refuser destroyed"});
    EXPECT_EQ(host->GetWindowStackSize(), 1);
    // A dialog built with it keeps its parent current.
    EXPECT_EQ(Lua("Window{ name = 'holder', Refuser{ Window{ name = 'lost' } } }()"), "");
    EXPECT_EQ(Child(ui.root, "lost"), nullptr);
    // Only the holder is added to the root: the refused child and its "lost" child are not created
    // under it.
    EXPECT_EQ(ui.root->GetChildCount(), children + 1);
    EXPECT_EQ(host->GetCurrentWindow(), ui.root);
}

TEST_F(WindowScriptTest, WindowStackEdges)
{
    // PopWindow never removes the only entry.
    EXPECT_EQ(Lua("PopWindow() PopWindow()"), "");
    EXPECT_EQ(host->GetCurrentWindow(), ui.root);

    // An empty stack creates nothing.
    host->ResetWindowStack(nullptr);
    EXPECT_EQ(Lua("return GenericCreate({ typename = 'Window', name = 'x' })"), "false");
    EXPECT_TRUE(log.Has("TWindowScript::GenericCreate: no window to create a Window in"));
    // PostCreate and PopWindow on an empty stack return without a Lua error.
    EXPECT_EQ(Lua("PostCreate({}) PopWindow()"), "");

    // A window that dies leaves the stack.
    host->ResetWindowStack(ui.root);
    TWindow* doomed = ui.AddProbe(ui.root, "doomed", TRect(0, 0, 10, 10));
    // Pushed twice so the test shows that deleting the window removes every entry for it, not just
    // the top one.
    host->PushWindow(doomed);
    host->PushWindow(doomed);
    ui.root->RemoveChild(doomed);
    delete doomed;
    EXPECT_EQ(host->GetWindowStackSize(), 1);
    EXPECT_EQ(host->GetCurrentWindow(), ui.root);

    // The manager resets the stack to every new top layer.
    ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 100, 100));
    EXPECT_EQ(host->GetCurrentWindow(), dialog);
    EXPECT_EQ(Lua("Window{ name = 'in dialog' }()"), "");
    EXPECT_NE(Child(dialog, "in dialog"), nullptr);
}

// --- Messages as Lua values ----------------------------------------------------------------

TEST_F(WindowScriptTest, MessageObjects)
{
    // A field the message does not have reads as nil.
    EXPECT_EQ(Lua("local m = CreateNamedMessage(4, 'raw:65') return m.type, m.name, m.other"), "4, raw:65, nil");
    // A string type and a numeric name are coerced: '7' reads back as type 7 and 12 as name "12".
    EXPECT_EQ(Lua("local m = CreateNamedMessage('7', 12) return m.type, m.name"), "7, 12");
    // A close message has type 1 and carries the current window's id text as its name.
    EXPECT_EQ(Lua("local m = CreateCloseMessage() return m.type, m.name"),
              "1, " + std::string(ui.root->GetIdText().CStr()));
    host->ResetWindowStack(nullptr);
    // With an empty window stack there is no window to close, so no message is made.
    EXPECT_EQ(Lua("return CreateCloseMessage()"), "nil");

    // The metatable's functions take message objects only.
    EXPECT_EQ(Lua("local mt = getmetatable(CreateNamedMessage(1, 'x')) "
                  "return mt.__index(nil, 'type'), mt.__index({}, 'type'), mt.__index(CreateNamedMessage(2, 'y'), 3)"),
              "nil, nil, nil");
    EXPECT_TRUE(log.Has("Message field read on a value that is not a message (type 5)"));
    EXPECT_EQ(Lua("getmetatable(CreateNamedMessage(1, 'x')).__gc(newproxy and newproxy() or {})"), "");
    EXPECT_TRUE(log.Has("Message collection of a value that is not a message"));

    // A script that collects a message by hand leaves nothing to read or to
    // collect twice.
    EXPECT_EQ(Lua("local m = CreateNamedMessage(1, 'x') getmetatable(m).__gc(m) "
                  "local ok, value = pcall(function() return m.type end) m = nil collectgarbage() collectgarbage() "
                  "return ok, value"),
              "true, nil");
}

TEST_F(WindowScriptTest, PostingMessages)
{
    // Each call has a bad argument: a table, a string and no argument at all, the last logged as
    // type -1. None of them queues anything.
    EXPECT_EQ(Lua("PostMessage({}) PostMessage('x') PostMessageToParent()"), "");
    EXPECT_TRUE(log.Has("PostMessage: a message object is expected (type 5)"));
    EXPECT_TRUE(log.Has("PostMessageToParent: a message object is expected (type -1)"));
    EXPECT_EQ(ui.manager->GetQueuedMessageCount(), 0);

    // The focus child of the top layer is given the Lua message itself.
    ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 100, 100));
    auto* field = ui.AddProbe(dialog, "field", TRect(0, 0, 10, 10));
    // Focus goes to the field so the posted message is handed to it.
    dialog->SetFocusWindow(field);
    std::vector<TMessage*> seen;
    // Addresses are kept so the two deliveries can be compared with the object inside the Lua
    // value.
    field->onMessage = [&seen](TMessage& message) { seen.push_back(&message); };
    ui.log.clear();
    EXPECT_EQ(Lua("posted = CreateNamedMessage(3, 'hello') PostMessage(posted)"), "");
    ASSERT_EQ(ui.manager->GetQueuedMessageCount(), 1);
    ui.manager->ProcessMessages();
    lua_getglobal(L, "posted");
    // Reads the TMessage held by the Lua value so its address can be matched against what the
    // field saw.
    TMessage* luaMessage = ToMessageObject(L, -1);
    lua_pop(L, 1);
    ASSERT_NE(luaMessage, nullptr);
    // The field is reached twice: first by a carrier that goes on to the dialog, then by the Lua
    // message itself, as the log order field, dialog, field shows.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], luaMessage);  // the carrier, on its way up
    EXPECT_EQ(seen[1], luaMessage);
    EXPECT_EQ(ui.log, (Log{"field message 3 hello", "dialog message 3 hello", "field message 3 hello"}));
    // Unhandled, it reached the script's queue as the same Lua value.
    EXPECT_EQ(Lua("return gMessageQueue[1] == posted, table.getn(gMessageQueue)"), "true, 1");

    // Posted to the parent of the top layer.
    EXPECT_EQ(Lua("PostMessageToParent(CreateNamedMessage(2, 'up'))"), "");
    ui.log.clear();
    ui.manager->ProcessMessages();
    // PostMessageToParent delivers to the top layer's parent, the root, first.
    EXPECT_EQ(ui.log.front(), "root message 2 up");
}

// --- Delivery into the script ---------------------------------------------------------------

TEST_F(WindowScriptTest, DeliveryWithoutAWaitingCoroutineGoesToTheQueues)
{
    lua_pushstring(L, "command ran");
    // The handle takes the string off the stack, which is why the stack is empty at the end. The
    // string is stored as given, not called.
    TLuaFunction command(L);
    // A message with a command lands in both queues. A command without a message goes only to the
    // command queue, and a message without one only to the message queue. That gives two entries
    // in each.
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "ok"), &command));
    EXPECT_TRUE(host->DeliverMessage(nullptr, &command));
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kQuitNow, "bye"), nullptr));
    EXPECT_EQ(Lua("return table.getn(gMessageQueue), Describe(gMessageQueue[1]), Describe(gMessageQueue[2]), "
                  "table.getn(gCommandQueue), gCommandQueue[1], gMessageToQueue, gMessageCommand"),
              "2, 3:ok, 5:bye, 2, command ran, nil, nil");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(WindowScriptTest, DeliveryWakesTheWaitingCoroutine)
{
    // WaitForMessage returns only a non-nil message. Each one received is appended as type:name,
    // plus "+f" when a command came with it.
    StartCoroutine("while true do received = received .. Describe(WaitForMessage()) .. ';' end");
    EXPECT_EQ(host->GetWaitingState(), TWindowScript::kWaitingForMessage);
    EXPECT_TRUE(host->IsStopped());  // no timeout: only a delivery wakes it

    lua_pushstring(L, "unused");
    TLuaFunction command(L);
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "ok"), nullptr));
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "act"), &command));
    EXPECT_TRUE(host->DeliverMessage(nullptr, &command));
    for (int i = 0; i < 3; ++i)
        Frame();
    // All three reached the coroutine in order. The delivery with only a command arrives as a
    // message of type 8 with an empty name.
    EXPECT_EQ(Global(L, "received"), "3:ok;3:act+f;8:+f;");
    EXPECT_EQ(Lua("return table.getn(gMessageQueue)"), "0");
    EXPECT_TRUE(host->IsYielded());
}

TEST_F(WindowScriptTest, DeliveryWhileSuspendedElsewhereRunsTheCommandOnly)
{
    StartCoroutine("coroutine.yield() received = 'resumed'");
    // A plain coroutine.yield, not a wait for a message, leaves the host in kWaitingNew.
    EXPECT_EQ(host->GetWaitingState(), TWindowScript::kWaitingNew);
    EXPECT_EQ(Lua("function command() commandRan = (commandRan or 0) + 1 end"), "");
    lua_getglobal(L, "command");
    TLuaFunction command(L);
    const int height = lua_gettop(L);
    // In this state the delivery returns false. The message is neither given to the coroutine nor
    // queued; only the command is called.
    EXPECT_FALSE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "dropped"), &command));
    EXPECT_EQ(Global(L, "commandRan"), "1");
    EXPECT_EQ(Global(L, "received"), "");
    EXPECT_EQ(Lua("return table.getn(gMessageQueue)"), "0");
    // Running the command leaves the Lua stack at the height it had before the delivery.
    EXPECT_EQ(lua_gettop(L), height);
    EXPECT_TRUE(host->IsYielded());
}

TEST_F(WindowScriptTest, TimeoutsResumeWithoutValues)
{
    StartCoroutine("received = Describe(HandleGetMessage(100)) .. '@' .. GetTimer() .. ';'");
    // A zero-length pass starts the 100 wait at `now` = 10000 without moving the clock.
    Frame(0);
    // The main loop may sleep until the timeout: the frame task says so.
    EXPECT_EQ(ui.host->frameTasks.GetDelay(TScript::kFrameInterval), 100u);
    // At 10099 the wait has not yet ended; one more unit reaches 10100, and the coroutine resumes
    // with no message.
    Frame(99);
    EXPECT_EQ(Global(L, "received"), "");
    Frame(1);
    EXPECT_EQ(Global(L, "received"), "nil@10100;");

    // nil waits for the next frame; no argument waits for a delivery only.
    EXPECT_EQ(Lua("received = ''"), "");
    StartCoroutine("received = received .. Describe(HandleGetMessage(nil)) .. ';' "
                   "received = received .. Describe(HandleGetMessage()) .. ';'");
    // A nil wait ends with the next full frame interval, not a unit earlier.
    Frame(TScript::kFrameInterval - 1);
    EXPECT_EQ(Global(L, "received"), "");
    Frame(1);
    EXPECT_EQ(Global(L, "received"), "nil;");
    Frame(5000);
    EXPECT_EQ(Global(L, "received"), "nil;");
    EXPECT_EQ(ui.host->frameTasks.GetDelay(TScript::kFrameInterval), TTask::kNotDue)
        << "waiting for a delivery only, the script never wakes the loop";
    // The delivery resumes the coroutine at once, without a frame. The body then ends, so the host
    // is no longer yielded, and the next pass finds it stopped.
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kCloseWindow, "x"), nullptr));
    EXPECT_EQ(Global(L, "received"), "nil;1:x;");
    EXPECT_FALSE(host->IsYielded());
    Frame();
    EXPECT_TRUE(host->IsStopped());
}

TEST_F(WindowScriptTest, CallsWhileWaitingRunInsideTheCoroutine)
{
    StartCoroutine("while true do received = received .. Describe(WaitForMessage()) .. ';' end");
    // The text runs in the coroutine and its result comes back.
    ASSERT_TRUE(host->TScript::DoLuaString("calls = (calls or 0) + 1 return inCoroutine, 6 * 7") == 0);
    EXPECT_EQ(script_test::ValueText(L, -1), "true");
    lua_settop(L, 0);
    EXPECT_EQ(Global(L, "calls"), "1");
    // The host's own DoLuaString answers true and also runs the text inside the waiting coroutine.
    EXPECT_TRUE(host->DoLuaString("calls = calls + 1"));
    EXPECT_EQ(Global(L, "calls"), "2");
    EXPECT_TRUE(host->IsYielded());
    EXPECT_EQ(host->GetWaitingState(), TWindowScript::kWaitingForMessage);

    // The coroutine still takes messages afterwards.
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "later"), nullptr));
    EXPECT_EQ(Global(L, "received"), "3:later;");

    // A call that kills the coroutine is made once; its result is nil.
    ASSERT_EQ(host->TScript::DoLuaString("calls = calls + 1 error('inside the call')"), 0);
    EXPECT_EQ(script_test::ValueText(L, -1), "nil");
    lua_settop(L, 0);
    EXPECT_EQ(Global(L, "calls"), "3");
    EXPECT_TRUE(log.Has("lua_resume ERROR:"));
    EXPECT_FALSE(host->IsYielded());
    // Now calls are made at once.
    EXPECT_TRUE(host->DoLuaString("calls = calls + 1"));
    EXPECT_EQ(Global(L, "calls"), "4");
}

TEST_F(WindowScriptTest, FailedResumeOfADelivery)
{
    StartCoroutine("local m = WaitForMessage() if m.name == 'bad' then error('cannot take it') end");
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "bad"), nullptr));
    // An error raised while a delivery is resumed leaves the host in kWaitingFailed and logs the
    // error with its chunk name.
    EXPECT_EQ(host->GetWaitingState(), TWindowScript::kWaitingFailed);
    EXPECT_TRUE(log.Has("lua_resume ERROR: [string"));
    EXPECT_TRUE(log.Has("cannot take it"));
    EXPECT_FALSE(host->IsYielded());
    // The next message is queued.
    EXPECT_TRUE(host->DeliverMessage(std::make_unique<TMessage>(kButtonPress, "next"), nullptr));
    EXPECT_EQ(Lua("return Describe(gMessageQueue[1])"), "3:next");
    Frame();
    EXPECT_TRUE(host->IsStopped());
}

// --- Functions and the frame task ------------------------------------------------------------

TEST_F(WindowScriptTest, PlatformAndManagerFunctions)
{
    // GetConfig and IsEnabled read this global: present, it gives "1" and true; absent, GetConfig
    // falls back to its default and IsEnabled answers false.
    SetGlobal("shown", "1");
    EXPECT_EQ(Lua("return GetTimer(), GetConfig('shown', 'd'), GetConfig('absent', 'd'), IsEnabled('shown'), "
                  "IsEnabled('absent')"),
              "10000, 1, d, true, false");
    // Without the platform there is no clipboard and no string table.
    EXPECT_EQ(Lua("return StringToClipboard('x'), _GetString('label')"), "false, #####");
    EXPECT_EQ(Lua("SetTopModalOnly(true)"), "");
    EXPECT_TRUE(ui.manager->IsTopModalOnly());
    // Called with no argument, SetTopModalOnly turns the flag off.
    EXPECT_EQ(Lua("SetTopModalOnly()"), "");
    EXPECT_FALSE(ui.manager->IsTopModalOnly());
    EXPECT_EQ(Lua("DebugOut('nothing') return type(DumpTable)"), "function");
    // Clears the global set above so later tests do not see it.
    ClearFrameworkGlobals();
}

TEST_F(WindowScriptTest, AHostMakesScriptFilesLoadableByName)
{
    TAssetManager assets;
    // No loader for "lua" exists until a host is constructed while this asset manager exists.
    EXPECT_EQ(assets.FindLoader("lua"), nullptr);
    auto second = std::make_shared<TWindowScript>();
    EXPECT_NE(assets.FindLoader("lua"), nullptr);
}

TEST_F(WindowScriptTest, FrameTaskLeavesWithTheHost)
{
    // The host owns exactly one frame task.
    EXPECT_EQ(ui.host->frameTasks.Count(), 1);
    Frame();
    EXPECT_EQ(ui.host->frameTasks.Count(), 1);
    std::weak_ptr<TWindowScript> watched = host;
    // The manager then holds the last reference, so clearing its script destroys the host.
    host.reset();
    ui.manager->SetScript(nullptr);
    EXPECT_TRUE(watched.expired());
    Frame();
    // By the next pass the destroyed host's task has left the list.
    EXPECT_EQ(ui.host->frameTasks.Count(), 0);
}

// DropHost takes no arguments when bound to Lua, so it reaches the manager through this global.
TWindowManager* g_droppingManager = nullptr;

void DropHost()
{
    g_droppingManager->SetScript(nullptr);
}

TEST_F(WindowScriptTest, HostReplacedDuringItsOwnTickLivesToTheEndOfIt)
{
    g_droppingManager = ui.manager.get();
    BindFunction(L, "DropHost", &DropHost);
    // The first wait ends on the first frame. DropHost then clears the manager's script while the
    // host is running its own frame task.
    StartCoroutine("HandleGetMessage(nil) DropHost() afterDrop = true HandleGetMessage(nil)");
    std::weak_ptr<TWindowScript> watched = host;
    // From here the manager holds the host's only reference, so DropHost removes the last owner
    // mid-tick.
    host.reset();
    Frame();
    // The host is gone once that frame's pass has returned.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(ui.manager->GetScript(), nullptr);
    Frame();
    EXPECT_EQ(ui.host->frameTasks.Count(), 0);
}

// --- The game state's functions ------------------------------------------------------------

// A game-state handler that writes what it is offered to a log: it consumes
// `consumes`, answers for "mode" with the answer so far and its name, and
// says yes to restarting or jumping to the menu when told to.
class ScriptedHandler final : public TGameStateHandler {
public:
    ScriptedHandler(const char* name, const char* consumes, bool restart, bool menu, Log& log)
        : m_name(name), m_consumes(consumes), m_restart(restart), m_menu(menu), m_log(log)
    {
    }

    bool OnValue(const char* key, const char* value) override
    {
        m_log.push_back(m_name + " " + key + "=" + value);
        // Returns true only for the key named in `consumes`; a null `consumes` never matches. In
        // the steps, A consumes "pause", and B is not offered it.
        return m_consumes && std::string(key) == m_consumes;
    }
    const char* Query(const char* key, const char* current) override
    {
        if (std::string(key) != "mode")
            return current;
        // Each handler appends its name to the answer it is given, so "x" comes back from A as
        // "xA" and from B as "xAB".
        m_answer = current + m_name;
        return m_answer.c_str();
    }
    bool QueryRestartMode() override { return m_restart; }
    bool QueryJumpToMenu() override { return m_menu; }

private:
    std::string m_name;
    // Borrowed, not copied: the tests pass string literals or nullptr.
    const char* m_consumes;
    bool m_restart;
    bool m_menu;
    Log& m_log;
    // Keeps the answer alive after Query returns, because the caller gets a pointer into it; the
    // next Query overwrites it.
    std::string m_answer;
};

// A platform on stand-ins whose window manager holds this host.
class GameStateFromLua : public ::testing::Test {
protected:
    GameStateFromLua()
    {
        platform_test::Parts parts;
        // The platform is built without a script of its own, so the fixture's host is the one on
        // its window manager.
        parts.script = false;
        running = std::make_unique<platform_test::PlatformUnderTest>(env, "", parts);
        running->standIns.windowManager->SetScript(host);
    }

    std::string Lua(const std::string& code) { return RunLua(host->GetState(), code); }

    platform_test::PlatformEnvironment env;
    LogLines log;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    std::unique_ptr<platform_test::PlatformUnderTest> running;
};

TEST_F(GameStateFromLua, HandlerChainsAndMuting)
{
    // Until TGameState::Get is called below, Lua has no GetState; the steps that follow use it
    // after that call.
    EXPECT_EQ(Lua("return GetState"), "nil") << "no game state yet";
    Log handlers;
    TGameState* state = TGameState::Get();
    ASSERT_NE(state, nullptr);
    state->AddHandler(std::make_unique<ScriptedHandler>("A", "pause", true, false, handlers));
    state->AddHandler(std::make_unique<ScriptedHandler>("B", nullptr, false, true, handlers));
    platform_test::RecordingSound& sound = *running->standIns.sound;
    // A non-default volume shows that muting and unmuting put back the value that was set.
    sound.masterVolume = 0.8f;

    struct Step {
        const char* code;
        const char* result;
        Log offered;  // what the handlers saw
    };
    // Worked rows: score is set to 41, then '++score' adds 7 to give 42, and both handlers see 41
    // and then 42. '++fresh' with no amount on a missing key gives 1. Setting mute to '1' and then
    // to 1 offers it twice but mutes once, and '0' restores the volume.
    const Step steps[] = {
        {"_SetState('level', 3) return GetState('level')", "3", {"A level=3", "B level=3"}},
        {"return GetState('never')", "", {}},
        {"_SetState('mode', 'x') return GetState('mode')", "xAB", {"A mode=x", "B mode=x"}},
        {"_SetState('pause', '1') return GetState('pause')", "1", {"A pause=1"}},
        {"_SetState('score', 41) _SetState('++score', 7) return GetState('score')",
         "42",
         {"A score=41", "B score=41", "A score=42", "B score=42"}},
        {"_SetState('++fresh') return GetState('fresh')", "1", {"A fresh=1", "B fresh=1"}},
        {"return QueryRestartMode(), QueryJumpToMenu(), QueryMuteGame()", "true, true, false", {}},
        {"_SetState('mute', '1') _SetState('mute', 1) return QueryMuteGame()",
         "true",
         {"A mute=1", "B mute=1", "A mute=1", "B mute=1"}},
        {"_SetState('mute', '0') return QueryMuteGame()", "false", {"A mute=0", "B mute=0"}},
    };
    for (const Step& step : steps) {
        handlers.clear();
        EXPECT_EQ(Lua(step.code), step.result) << step.code;
        EXPECT_EQ(handlers, step.offered) << step.code;
    }
    // Two volume changes in all, even though mute was set three times.
    EXPECT_EQ(sound.volumeChanges, 2) << "muted once, restored once";
    EXPECT_EQ(sound.masterVolume, 0.8f);
}

TEST_F(GameStateFromLua, AHostMadeLaterBindsTheExistingGameState)
{
    ASSERT_NE(TGameState::Get(), nullptr);
    // A host made after the game state exists gets the game-state functions when handed to the
    // manager. Both hosts then read the same state.
    auto later = std::make_shared<TWindowScript>();
    running->standIns.windowManager->SetScript(later);
    EXPECT_EQ(RunLua(later->GetState(), "_SetState('level', 'b') return GetState('level')"), "b");
    EXPECT_EQ(Lua("return GetState('level')"), "b") << "the first host keeps its functions";
}

TEST_F(GameStateFromLua, CallsAfterTheGameStateIsGoneDoNothing)
{
    ASSERT_NE(TGameState::Get(), nullptr);
    EXPECT_EQ(Lua("_SetState('level', 2) return GetState('level')"), "2");
    // Shutdown destroys the game state; the Lua functions stay bound to it.
    running->platform->Shutdown();
    for (const char* name : {"GetState", "QueryMuteGame", "QueryRestartMode", "QueryJumpToMenu"}) {
        const std::string call = std::string("return ") + name + "('level')";
        EXPECT_EQ(Lua(call), "") << name;
        EXPECT_EQ(Lua(call), "") << name;
        // Each function is called twice but logs once, and returns nothing both times.
        EXPECT_EQ(log.Count(std::string("Lua function ") + name + " called after its object was destroyed"), 1) << name;
    }
    // _SetState returns nothing and does not bring back a game state, as GetExisting shows.
    EXPECT_EQ(Lua("return _SetState('level', 3)"), "") << "no game state to set it on";
    EXPECT_EQ(TGameState::GetExisting(), nullptr);
}

}  // namespace
