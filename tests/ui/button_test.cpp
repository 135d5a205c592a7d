// Buttons: made from script tables ("Button"); pointer sequences through the
// window manager giving the state, the layer shown, the capture, the messages,
// the sounds and gReturnValue; commands that close their dialog; the three
// kinds; radio groups; the hit mask; Enter pressing the default button; the
// label; frames of every layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/texture.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace {

using widget_test::MarkedPixels;
using widget_test::Plays;
using widget_test::WidgetRig;

// A command of the program's own.
class FunctionAction : public TButton::Action {
public:
    // Takes over the callable and hands it the clicked button on each Execute, so a test can count
    // runs or pop the dialog from inside a click.
    explicit FunctionAction(std::function<void(TButton&)> run) : m_run(std::move(run)) { }
    void Execute(TButton& button) override { m_run(button); }

private:
    std::function<void(TButton&)> m_run;
};

// Pictures of the four states: 6 x 4, scaled by 2 in the buttons (12 x 8).
const uint32_t kStateColours[4] = {0xFFC03030u, 0xFF30A030u, 0xFF3050C0u, 0xFFC0A020u};

// Registers four 6 x 4 pictures as buttons/0.png to buttons/3.png. It has to run before a button
// is made from a table that names them, because a picture added later is not picked up until it is
// set again (see the mask test).
void AddStatePictures(WidgetRig& rig)
{
    for (int i = 0; i < 4; ++i)
        rig.AddPicture("buttons/" + std::to_string(i) + ".png", 6, 4, MarkedPixels(6, 4, kStateColours[i]));
}

// Three pictures, one per state: the cases below show state 0 (normal) on layer 0, state 1
// (pressed) on layer 1 and state 2 (pointer over) on layer 2. Scale 2 turns the 6 x 4 pictures
// into a 12 x 8 button.
const char kPushGraphics[] = "graphics = {'buttons/0.png', 'buttons/1.png', 'buttons/2.png'}, scale = 2";
// Adds the fourth picture used by toggle and radio buttons. KindsAndTheirLayers shows that a
// checked button shows layer 3 under the pointer, layer 1 when the pointer is away and layer 0
// while pressed.
const char kFourGraphics[] =
    "graphics = {'buttons/0.png', 'buttons/1.png', 'buttons/2.png', 'buttons/3.png'}, scale = 2";

// A dialog at (100, 100) holding one button "ok" at (10, 10), 12 x 8, with a
// click and a rollover sound.
struct DialogWithButton {
    // Pictures come first so the table finds them. The given fields are spliced into the Button
    // table before its closing brace. The trailing "()" runs the table, and "ok" is the name the
    // new button is looked up by.
    explicit DialogWithButton(const std::string& fields)
    {
        AddStatePictures(rig);
        dialog = rig.ui.PushDialog("dialog", TRect(100, 100, 300, 200));
        button = rig.Make<TButton>(dialog,
                                   "Button{ name = 'ok', x = 10, y = 10, sound = 'sounds/click.ogg', "
                                   "rolloversound = 'sounds/over.ogg', " +
                                       fields + " }()",
                                   "ok");
        // Drops whatever making the dialog and button logged, so each case compares only the
        // messages its own events produce.
        rig.ui.log.clear();
    }
    // A command of the program's own that counts its runs and, when told to,
    // closes the dialog.
    void GiveCommand(int& runs, bool closes)
    {
        // The lambda keeps the manager pointer and a copy of the dialog's id rather than the
        // dialog itself, and pops the modal by that id.
        TWindowManager* manager = rig.ui.manager.get();
        const TSharedString dialogId = dialog->GetIdText();
        // runs is captured by reference, so the counter has to outlive every click of this button;
        // the tests keep it beside d in the same scope.
        button->SetAction(std::make_unique<FunctionAction>([&runs, manager, dialogId, closes](TButton&) {
            ++runs;
            if (closes)
                manager->DoPopModal(dialogId);
        }));
    }
    // Counts how often the click sound was played, through the Plays helper. Rollovers does the
    // same for the rollover sound.
    size_t Clicks() const { return Plays(button->GetSound(TButton::kClickSound)); }
    size_t Rollovers() const { return Plays(button->GetSound(TButton::kRolloverSound)); }

    // Declared before the pointers and filled in the constructor body; dialog and button stay null
    // until the constructor sets them.
    WidgetRig rig;
    ProbeModal* dialog = nullptr;
    TButton* button = nullptr;
};

// Points on the screen: on the button, on the dialog beside it, outside the
// dialog.
constexpr TWindowPoint kOn{115, 114};
// In screen space the dialog spans 100..300 x 100..200 and the button 110..122 x 110..118. (115,
// 114) lies inside both, while (150, 150) is in the dialog but past the button's edge.
constexpr TWindowPoint kBeside{150, 150};
// Lies beyond the dialog's right and bottom edges, so neither the dialog nor the button is under
// it.
constexpr TWindowPoint kOutside{500, 500};

// One input of a scripted sequence. When kind is kHide the button is hidden directly and at is
// ignored.
struct Step {
    int kind;  // an event kind, or kHide
    TWindowPoint at;
};
// The loop checks for this value before sending, so it never reaches the window manager as an
// event.
constexpr int kHide = -1;

TEST(ButtonTest, ScriptsCreateButtons)
{
    DialogWithButton d(kPushGraphics);
    ASSERT_NE(d.button, nullptr);
    // The name "Button" in scripts must resolve to TButton's factory, or no table could create
    // one.
    EXPECT_EQ(d.rig.host->FindWindowType("Button"), &TButton::Create);
    EXPECT_STREQ(d.button->GetClassName(), "TButton");
    EXPECT_TRUE(d.button->IsKindOf(TLayeredWindow::GetClassId()));
    EXPECT_TRUE(d.button->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(d.button->IsKindOf(TImage::GetClassId()));
    // Sized to its pictures; layer 0 shown.
    EXPECT_EQ(RectText(d.button->GetRect()), "10,10,22,18");
    EXPECT_EQ(d.button->GetCurrentLayer(), 0);
    EXPECT_EQ(d.button->GetKind(), TButton::kPush);
    EXPECT_NE(d.button->GetSound(TButton::kClickSound), nullptr);
    EXPECT_NE(d.button->GetSound(TButton::kRolloverSound), nullptr);
    // An index with no sound set gives null.
    EXPECT_EQ(d.button->GetSound(0), nullptr);
}

TEST(ButtonTest, PointerSequences)
{
    // The expected results after all steps have run. messages are the rig's log lines, clicks and
    // rollovers are sound plays, and returnValue is gReturnValue as text ("nil" when unset).
    struct Case {
        const char* what;
        std::string fields;
        std::vector<Step> steps;
        int state;
        int layer;
        bool captured;
        std::vector<std::string> messages;  // "<dialog>" stands for the dialog's id text
        size_t clicks;
        size_t rollovers;
        const char* returnValue;
    } const cases[] = {
        {"moving on", "", {{kEventMouseMove, kOn}}, 2, 2, true, {}, 0, 1, "nil"},
        {"moving on and off", "", {{kEventMouseMove, kOn}, {kEventMouseMove, kBeside}}, 0, 0, false, {}, 0, 1, "nil"},
        {"pressing shows the pressed layer", "", {{kEventMouseDown, kOn}}, 1, 1, true, {}, 0, 0, "nil"},
        {"a click",
         "",
         {{kEventMouseMove, kOn}, {kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         2,
         2,
         true,
         {"dialog message 3 ok"},
         1,
         2,
         "nil"},
        {"a click without moving on first",
         "",
         {{kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         2,
         2,
         true,
         {"dialog message 3 ok"},
         1,
         1,
         "nil"},
        {"off and back while held: no click",
         "",
         {{kEventMouseDown, kOn}, {kEventMouseMove, kBeside}, {kEventMouseMove, kOn}, {kEventMouseUp, kOn}},
         2,
         2,
         true,
         {},
         0,
         1,
         "nil"},
        {"released outside: no click",
         "",
         {{kEventMouseDown, kOn}, {kEventMouseUp, kOutside}},
         0,
         0,
         false,
         {},
         0,
         0,
         "nil"},
        {"hidden before the release: a click without sounds",
         "",
         {{kEventMouseDown, kOn}, {kHide, {}}, {kEventMouseUp, kOn}},
         0,
         0,
         false,
         {"dialog message 3 ok"},
         0,
         0,
         "nil"},
        {"a hidden button is not reached",
         "",
         {{kHide, {}}, {kEventMouseMove, kOn}, {kEventMouseDown, kOn}},
         0,
         0,
         false,
         {},
         0,
         0,
         "nil"},
        {"sent to the layer below",
         "sendToParent = true",
         {{kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         2,
         2,
         true,
         {"root message 3 ok"},
         1,
         1,
         "nil"},
        // The closed dialog takes the button's capture along.
        {"a close button closes its dialog",
         "close = true",
         {{kEventMouseDown, kOn}, {kEventMouseUp, kOn}},
         2,
         2,
         false,
         {"dialog message 1 <dialog>", "root message 3 ok"},
         1,
         1,
         "ok"},
    };
    // Each case builds a fresh dialog and button, so no state, capture or queued message carries
    // over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Extra fields are joined to the three pictures with a comma only when a case gives some.
        DialogWithButton d(std::string(kPushGraphics) + (c.fields.empty() ? "" : ", " + c.fields));
        ASSERT_NE(d.button, nullptr);
        // Copied out before the steps run, because in the close case the steps pop the dialog
        // whose id is needed afterwards.
        const std::string dialogId = d.dialog->GetIdText().CStr();
        for (const Step& step : c.steps) {
            // Hiding clears kWindowVisible with no event. The "hidden before the release" case
            // shows the later release still sends the press message but plays no sound and lets go
            // of the capture.
            if (step.kind == kHide)
                d.button->SetFlags(d.button->GetFlags() & ~kWindowVisible);
            else
                d.rig.ui.Send(step.kind, step.at.x, step.at.y);
        }
        EXPECT_EQ(d.button->GetState(), c.state);
        EXPECT_EQ(d.button->GetCurrentLayer(), c.layer);
        EXPECT_EQ(d.rig.ui.manager->IsCapturing(d.button), c.captured);
        std::vector<std::string> expected;
        // Replaces the "<dialog>" placeholder (8 characters) with the real id, since that id
        // exists only once the dialog has been made.
        for (std::string line : c.messages) {
            const size_t at = line.find("<dialog>");
            if (at != std::string::npos)
                line.replace(at, 8, dialogId);
            expected.push_back(line);
        }
        EXPECT_EQ(d.rig.Messages(), expected);
        EXPECT_EQ(d.Clicks(), c.clicks);
        EXPECT_EQ(d.Rollovers(), c.rollovers);
        EXPECT_EQ(d.rig.Global("gReturnValue"), c.returnValue);
    }
}

// The commands here are C++ actions given through GiveCommand, and each one runs exactly once per
// click.
TEST(ButtonTest, CommandsThatCloseTheirDialog)
{
    struct Case {
        const char* what;
        const char* fields;
        bool closes;
        std::vector<std::string> messages;
        int state;
    } const cases[] = {
        {"a command that leaves the dialog open", "", false, {"dialog message 3 ok"}, 2},
        {"sent to the layer below, dialog open", "sendToParent = true", false, {"root message 3 ok"}, 2},
        {"closed: the press message is dropped", "", true, {}, 0},
        {"closed, sent to the layer below: still sent", "sendToParent = true", true, {"root message 3 ok"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty fields string still adds ", ", which leaves a trailing comma inside the table.
        DialogWithButton d(std::string(kPushGraphics) + ", " + c.fields);
        ASSERT_NE(d.button, nullptr);
        int runs = 0;
        d.GiveCommand(runs, c.closes);
        d.rig.ui.Send(kEventMouseDown, kOn.x, kOn.y);
        d.rig.ui.Send(kEventMouseUp, kOn.x, kOn.y);
        EXPECT_EQ(runs, 1);
        // When the command pops the dialog, the press message to that dialog is not delivered.
        // With sendToParent it still reaches the root layer.
        EXPECT_EQ(d.rig.Messages(), c.messages);
        EXPECT_EQ(d.button->GetState(), c.state);
        // A closing command ends the capture and returns the state to 0, yet the click sound has
        // already played once.
        EXPECT_EQ(d.rig.ui.manager->IsCapturing(d.button), !c.closes);
        EXPECT_EQ(d.Clicks(), 1u);
        EXPECT_EQ(d.rig.ui.manager->GetTopModal() == d.dialog, !c.closes);
    }
}

TEST(ButtonTest, ScriptCommandsReachTheScript)
{
    // A Lua function given as command becomes the button's action, which is why GetAction is not
    // null.
    DialogWithButton d(std::string(kPushGraphics) + ", command = function() ran = (ran or 0) + 1 end");
    ASSERT_NE(d.button, nullptr);
    ASSERT_NE(d.button->GetAction(), nullptr);

    // Nothing waits for a message: the command and its message are queued.
    d.rig.ui.Send(kEventMouseDown, kOn.x, kOn.y);
    d.rig.ui.Send(kEventMouseUp, kOn.x, kOn.y);
    // With no coroutine waiting, the click leaves one function in gCommandQueue and a type 8
    // message named "LuaAction:ok" in gMessageQueue. ran is still nil because nothing has run the
    // command yet.
    EXPECT_EQ(d.rig.Lua("return table.getn(gCommandQueue), gMessageQueue[1].type, gMessageQueue[1].name, ran"),
              "1, 8, LuaAction:ok, nil");
    // Calling the queued function by hand is what first sets ran to 1.
    EXPECT_EQ(d.rig.Lua("gCommandQueue[1]() return ran"), "1");

    // A coroutine that waits is handed both and runs the command at once.
    d.rig.StartCommandLoop();
    d.rig.ui.Send(kEventMouseDown, kOn.x, kOn.y);
    d.rig.ui.Send(kEventMouseUp, kOn.x, kOn.y);
    // The press message follows the command, and nobody on the way takes it.
    EXPECT_EQ(d.rig.Global("received"), "8:LuaAction:ok;3:ok;");
    EXPECT_EQ(d.rig.Global("ran"), "2");
    // Both clicks, queued and handed over, sent their press message (type 3) to the dialog.
    EXPECT_EQ(d.rig.Messages(), (std::vector<std::string>{"dialog message 3 ok", "dialog message 3 ok"}));
}

// Uses a button that belongs to no window tree and has the close option set.
TEST(ButtonTest, ACloseButtonOutsideAnyLayerPostsNoCloseMessage)
{
    WidgetRig rig;
    TButton loose;
    loose.SetName("alone");
    loose.SetOptions(TButton::kSetClose);
    // The call reports false here, and no close message is queued, since there is no layer to
    // close.
    EXPECT_FALSE(loose.Click());
    EXPECT_EQ(rig.ui.manager->GetQueuedMessageCount(), 1);  // the press message only
    rig.ui.manager->ProcessMessages();
    // The press message, once processed, reaches the root, and gReturnValue still takes the
    // button's name.
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{"root message 3 alone"}));
    EXPECT_EQ(rig.Global("gReturnValue"), "alone");
}

TEST(ButtonTest, KindsAndTheirLayers)
{
    // Each case clicks on the button clicks times, reads the layer, moves the pointer beside the
    // button and then presses again.
    struct Case {
        const char* what;
        const char* fields;
        int clicks;
        bool checked;
        int layerOver;     // after the last click, the pointer still on it
        int layerAway;     // after the pointer left
        int layerPressed;  // while pressed once more
    } const cases[] = {
        {"push", kPushGraphics, 1, false, 2, 0, 1},
        {"toggle clicked once", "type = 1", 1, true, 3, 1, 0},
        {"toggle clicked twice", "type = 1", 2, false, 2, 0, 1},
        {"radio clicked once", "type = 2", 1, true, 3, 1, 0},
        {"radio clicked twice stays checked", "type = 2", 2, true, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The push case passes kPushGraphics itself. The other kinds get all four pictures plus
        // their type field.
        const std::string fields = std::string(c.fields) == kPushGraphics
                                       ? std::string(c.fields)
                                       : std::string(kFourGraphics) + ", " + c.fields;
        DialogWithButton d(fields);
        ASSERT_NE(d.button, nullptr);
        EXPECT_EQ(d.button->GetCurrentLayer(), 0);
        // Each down and up pair on kOn counts as one full click. For a toggle, one click checks it
        // (layer 3 under the pointer) and two uncheck it again; a radio stays checked on the
        // second click.
        for (int i = 0; i < c.clicks; ++i) {
            d.rig.ui.Send(kEventMouseDown, kOn.x, kOn.y);
            d.rig.ui.Send(kEventMouseUp, kOn.x, kOn.y);
        }
        EXPECT_EQ(d.button->IsChecked(), c.checked);
        EXPECT_EQ(d.button->GetCurrentLayer(), c.layerOver);
        d.rig.ui.Send(kEventMouseMove, kBeside.x, kBeside.y);
        EXPECT_EQ(d.button->GetCurrentLayer(), c.layerAway);
        d.rig.ui.Send(kEventMouseDown, kOn.x, kOn.y);
        EXPECT_EQ(d.button->GetCurrentLayer(), c.layerPressed);
        // Every click reached the dialog.
        EXPECT_EQ(d.rig.Messages().size(), static_cast<size_t>(c.clicks));
    }
}

TEST(ButtonTest, AStateWithoutAPictureShowsThePreviousOne)
{
    // The empty second name creates no image1 child, so the pressed state has no picture of its
    // own.
    DialogWithButton d("graphics = {'buttons/0.png', '', 'buttons/2.png'}, scale = 2");
    ASSERT_NE(d.button, nullptr);
    TWindow* first = d.button->FindChild("image0", 1);
    TWindow* third = d.button->FindChild("image2", 1);
    ASSERT_TRUE(first && third);
    EXPECT_EQ(d.button->FindChild("image1", 1), nullptr);
    // Pressed is state 1, which has no picture, so image0 stays shown and image2 stays hidden.
    // Switching to the over state then shows image2.
    d.rig.ui.Send(kEventMouseDown, kOn.x, kOn.y);
    EXPECT_TRUE(first->GetFlags() & kWindowVisible);
    EXPECT_FALSE(third->GetFlags() & kWindowVisible);
    d.button->SetState(TButton::kStateOver);
    EXPECT_FALSE(first->GetFlags() & kWindowVisible);
    EXPECT_TRUE(third->GetFlags() & kWindowVisible);
    // A picture that cannot be loaded leaves its state empty.
    DialogWithButton broken("graphics = {'buttons/0.png', 'buttons/none.png'}, scale = 2");
    // A name that fails to load still creates the child image, but with a null texture.
    TImage* missing = static_cast<TImage*>(broken.button->FindChild("image1", 1));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetTexture(), nullptr);
}

// A group runs from a button with beginGroup up to the next one. Checking a radio button clears
// the other checked buttons in its group only, as the expected names show.
TEST(ButtonTest, RadioGroups)
{
    struct Case {
        const char* what;
        const char* buttons;  // Button tables inside the group window
        const char* check;    // the button then checked ("" none)
        const char* checked;  // the names of the checked buttons, in order
    } const cases[] = {
        {"checking C clears its group A to C, not D and E",
         "Button{ name = 'A', type = 2, beginGroup = true, on = true }, Button{ name = 'B', type = 2, on = true }, "
         "Button{ name = 'C', type = 2 }, Button{ name = 'D', type = 2, beginGroup = true, on = true }, "
         "Button{ name = 'E', type = 2 }",
         "C", "C D"},
        {"checking E clears D only",
         "Button{ name = 'A', type = 2, beginGroup = true, on = true }, Button{ name = 'B', type = 2 }, "
         "Button{ name = 'C', type = 2 }, Button{ name = 'D', type = 2, beginGroup = true, on = true }, "
         "Button{ name = 'E', type = 2 }",
         "E", "A E"},
        {"without a group start nothing is cleared",
         "Button{ name = 'A', type = 2, on = true }, Button{ name = 'B', type = 2, on = true }, "
         "Button{ name = 'C', type = 2 }",
         "C", "A B C"},
        {"'on' clears the group being built",
         "Button{ name = 'A', type = 2, beginGroup = true, on = true }, Button{ name = 'B', type = 2, on = true }", "",
         "B"},
        {"a later group that starts checked leaves the group before it",
         "Button{ name = 'A', type = 2, beginGroup = true, on = true }, Button{ name = 'B', type = 2 }, "
         "Button{ name = 'D', type = 2, beginGroup = true, on = true }",
         "", "A D"},
        {"toggle buttons in a group are cleared too",
         "Button{ name = 'A', type = 1, beginGroup = true, on = true }, Button{ name = 'B', type = 2 }", "B", "B"},
        {"checking a toggle button clears nothing",
         "Button{ name = 'A', type = 2, beginGroup = true, on = true }, Button{ name = 'B', type = 1 }", "B", "A B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetRig rig;
        // The group window is built from a table that holds the button tables, and is found again
        // by its name "group".
        TWindow* group = rig.Make<TWindow>(
            rig.ui.root, std::string("Window{ name = 'group', w = 100, h = 100, ") + c.buttons + " }()", "group");
        ASSERT_NE(group, nullptr);
        // An empty check name skips this step, so the case shows only what building the table left
        // checked.
        if (*c.check) {
            TWindow* target = group->FindChild(c.check, 1);
            ASSERT_NE(target, nullptr);
            // Checking it here is what clears the other buttons in its group. Checking a toggle
            // (type 1) clears nothing.
            static_cast<TButton*>(target)->SetToggleState(true);
        }
        std::string checked;
        // Each name is prepended. The test expects the names in table order, which implies
        // GetChildren lists the newest child first, as FramesOfEveryLayer also relies on with
        // front().
        for (TWindow* child : group->GetChildren()) {
            if (child->IsKindOf(TButton::GetClassId()) && static_cast<TButton*>(child)->IsChecked())
                checked = std::string(child->GetName().CStr()) + (checked.empty() ? "" : " ") + checked;
        }
        EXPECT_EQ(checked, c.checked);
    }
}

TEST(ButtonTest, TheMaskLimitsTheClickableArea)
{
    // Columns of the 4 x 4 mask, each 2 pixels wide on the 8 x 8 button:
    // black, nearly black, dark red, white.
    std::vector<uint32_t> mask(16);
    // The cases put the first two columns off the face and the last two on it.
    const uint32_t columns[4] = {0xFF000000u, 0xFF131313u, 0xFF140000u, 0xFFFFFFFFu};
    // Every row repeats the same four columns, so only x decides whether a point is on the face.
    for (int i = 0; i < 16; ++i)
        mask[static_cast<size_t>(i)] = columns[i % 4];
    // Pressed at one column and released at another (no move between): a
    // press takes on the face only, and a click needs the release there too.
    struct Case {
        // x and releaseX run from 0 to 7 across the 8-pixel button; column = x / 2. For example x
        // = 7 falls in column 3 and x = 1 in column 0, so pressing at 7 and releasing at 1 presses
        // the button but sends no message.
        int x;  // on the button
        int releaseX;
        bool on;
        bool clicks;
    } const cases[] = {{1, 1, false, false}, {3, 3, false, false}, {4, 4, true, true},  {7, 7, true, true},
                       {7, 4, true, true},   {7, 1, true, false},  {4, 3, true, false}, {1, 7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.releaseX));
        // w and h make the button 8 x 8, so the 4 x 4 mask is stretched by 2 in each direction.
        DialogWithButton d("graphics = {'buttons/0.png', 'buttons/1.png', 'buttons/2.png'}, w = 8, h = 8, "
                           "mask = 'buttons/mask.png'");
        d.rig.AddPicture("buttons/mask.png", 4, 4, mask);
        // The picture was added after the button asked for it: set it again.
        d.button->SetMask(TTexture::Get("buttons/mask.png"));
        ASSERT_TRUE(d.button->HasMask());
        // 110 is the button's left edge on screen: the dialog at 100 plus the button at 10. y =
        // 113 lies inside the 110..118 rows.
        d.rig.ui.Send(kEventMouseDown, 110 + c.x, 113);
        EXPECT_EQ(d.button->GetState(), c.on ? TButton::kStatePressed : TButton::kStateNormal);
        EXPECT_EQ(d.rig.ui.manager->IsCapturing(d.button), c.on);
        d.rig.ui.Send(kEventMouseUp, 110 + c.releaseX, 113);
        EXPECT_EQ(d.rig.Messages().size(), c.clicks ? 1u : 0u);
        // Whenever no click results, the capture is gone after the release, whether the press took
        // or not.
        if (!c.clicks) {
            EXPECT_FALSE(d.rig.ui.manager->IsCapturing(d.button)) << "a release off the face lets go";
        }
    }

    // Moving from a dark pixel onto a bright one enters the pointer-over
    // state; back onto the dark one leaves it.
    DialogWithButton d("graphics = {'buttons/0.png', 'buttons/1.png', 'buttons/2.png'}, w = 8, h = 8");
    d.rig.AddPicture("buttons/mask.png", 4, 4, mask);
    d.button->SetMask(TTexture::Get("buttons/mask.png"));
    // Screen x 111 falls in column 0 (off the face), 117 in column 3 (on it).
    d.rig.ui.Send(kEventMouseMove, 111, 113);
    EXPECT_EQ(d.button->GetState(), TButton::kStateNormal);
    d.rig.ui.Send(kEventMouseMove, 117, 113);
    EXPECT_EQ(d.button->GetState(), TButton::kStateOver);
    EXPECT_TRUE(d.rig.ui.manager->IsCapturing(d.button));
    d.rig.ui.Send(kEventMouseMove, 111, 113);
    EXPECT_EQ(d.button->GetState(), TButton::kStateNormal);
    EXPECT_FALSE(d.rig.ui.manager->IsCapturing(d.button));
    // Only the entry onto the bright column played the rollover sound; leaving it played none.
    EXPECT_EQ(d.Rollovers(), 1u);
}

TEST(ButtonTest, AMissingMaskLeavesTheWholeButtonClickable)
{
    // A mask name that fails to load leaves no mask, and setting null afterwards keeps it that
    // way.
    DialogWithButton d(std::string(kPushGraphics) + ", mask = 'buttons/none.png'");
    EXPECT_FALSE(d.button->HasMask());
    d.button->SetMask(nullptr);
    EXPECT_FALSE(d.button->HasMask());
    // (111, 111) is near the button's corner; with no mask the whole 12 x 8 area is the face, so
    // the press takes.
    d.rig.ui.Send(kEventMouseDown, 111, 111);
    EXPECT_EQ(d.button->GetState(), TButton::kStatePressed);
}

TEST(ButtonTest, EnterPressesTheDefaultButton)
{
    struct Case {
        const char* what;
        bool closes;
        bool hidden;
        std::vector<std::string> messages;
    } const cases[] = {
        {"a command that closes the dialog: no default action", true, false, {}},
        {"the dialog stays: the click, then the default action",
         false,
         false,
         {"dialog message 2 ", "dialog message 3 ok"}},
        {"a hidden default button: the default action only", false, true, {"dialog message 2 "}},
    };
    // Each case makes a button marked default and gives it a command, which either closes the
    // dialog or leaves it open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogWithButton d(std::string(kPushGraphics) + ", default = true");
        ASSERT_TRUE(d.button->IsDefaultButton());
        int runs = 0;
        d.GiveCommand(runs, c.closes);
        if (c.hidden)
            d.button->SetFlags(d.button->GetFlags() & ~kWindowVisible);
        // 13 is the carriage-return character, which the key handling takes as Enter and reports
        // as handled.
        EXPECT_TRUE(d.rig.ui.Key(kEventChar, 13));
        // A hidden default button is not clicked: its command does not run and only the dialog's
        // type 2 message is logged.
        EXPECT_EQ(runs, c.hidden ? 0 : 1);
        EXPECT_EQ(d.rig.Messages(), c.messages);
    }
}

TEST(ButtonTest, TheLabelIsInEveryLayer)
{
    WidgetRig rig;
    AddStatePictures(rig);
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 200, 100));
    // The Text child named 'label' sits inside the button table, beside four pictures and type 1.
    TButton* button = rig.Make<TButton>(dialog,
                                        std::string("Button{ name = 'ok', ") + kFourGraphics +
                                            ", type = 1, Text{ name = 'label', w = 12, h = 8, label = 'Go' } }()",
                                        "ok");
    ASSERT_NE(button, nullptr);
    TWindow* label = button->FindChild("label", 1);
    ASSERT_NE(label, nullptr);
    // GetLabel reads the text window's label, and SetLabel changes it.
    EXPECT_EQ(button->GetLabel(), TSharedString("Go"));
    button->SetLabel("Stop");
    EXPECT_EQ(button->GetLabel(), TSharedString("Stop"));
    // All six combinations of checked and state are tried, and the label has to stay visible in
    // each.
    for (bool checked : {false, true}) {
        button->SetToggleState(checked);
        for (int state : {TButton::kStateNormal, TButton::kStatePressed, TButton::kStateOver}) {
            button->SetState(state);
            EXPECT_TRUE(label->GetFlags() & kWindowVisible) << checked << " " << state;
        }
    }
    // Without a text window named "label" there is no label.
    TButton plain;
    EXPECT_EQ(plain.GetLabel(), TSharedString());
    // SetLabel can still be called when there is no label window.
    plain.SetLabel("ignored");
}

TEST(ButtonTest, FramesOfEveryLayer)
{
    WidgetRig rig;
    AddStatePictures(rig);
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 160, 120));
    // Push buttons in states 0, 1, 2; toggle buttons unchecked and checked,
    // normal and with the pointer over them.
    struct Shown {
        const char* table;
        int state;
        bool checked;
    } const shown[] = {
        {"name = 'p0', x = 4, y = 4", 0, false},
        {"name = 'p1', x = 24, y = 4", 1, false},
        {"name = 'p2', x = 44, y = 4", 2, false},
        {"name = 't0', x = 4, y = 24, type = 1", 0, false},
        {"name = 't1', x = 24, y = 24, type = 1", 0, true},
        {"name = 't2', x = 44, y = 24, type = 1", 2, false},
        {"name = 't3', x = 64, y = 24, type = 1", 2, true},
    };
    for (const Shown& s : shown) {
        // A table without a type field gets three pictures; the toggle buttons get all four.
        const std::string graphics = std::string(s.table).find("type") == std::string::npos ? kPushGraphics
                                                                                            : kFourGraphics;
        // The Lua call gives back empty text when the table runs without error.
        ASSERT_EQ(rig.Lua(std::string("Button{ ") + s.table + ", " + graphics + " }()"), "");
        // The button just made comes first in the dialog's children, so front() picks it up.
        TButton* button = static_cast<TButton*>(dialog->GetChildren().front());
        button->SetToggleState(s.checked);
        button->SetState(s.state);
    }
    // Draws every layer against a light grey background and compares the frame with the golden
    // image "button_layers" in "widgets".
    const platform::Surface& frame = rig.DrawFrame(TColorF(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "button_layers", "widgets"));
}

}  // namespace
