// The window functions that scripts call, as one table of rows over a small
// tree: two layers on the root screen, the top one holding a text, a button
// with a "label" text, bitmaps and a plain window. Each row is Lua text run in
// the real script host with the built-in library, its result, and what it did
// to the windows, the focus, the modal stack, the renderer, the clipboard or
// the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/widget_test_support.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace {

using widget_test::Library;
using widget_test::WidgetRig;

// A task that never becomes due.
class IdleTask : public TTask {
public:
    // Run returning true is all this task does; the ClearModalChildren row adds one to the top
    // layer only so that a task count of 0 afterwards shows the layer's task list was emptied.
    bool Run() override { return true; }
};

// The tree script makes two PushModal layers over the root, so the modal stack reads upper, lower,
// root. The name 'shared' is a toggle in both layers, which lets the toggle rows tell the first
// match from every match. 'lowertext' and 'lowertoggle' exist only below, for functions that look
// only in the top layer. 'nopicture' names a picture never added. 'far' sits at 60,70 inside
// 'plain' with size 10, so fitting 'plain' to its children gives 70 by 80.
const char kTree[] = R"(
PushModal('lower')
Button{ name = 'shared', type = kToggle, x = 0, y = 0, w = 20, h = 20 }()
Text{ name = 'lowertext', x = 0, y = 30, w = 100, h = 20, label = 'Below' }()
Button{ name = 'lowertoggle', type = kToggle, on = true, x = 0, y = 60, w = 20, h = 20 }()
PushModal('upper')
Text{ name = 'caption', x = 10, y = 10, w = 100, h = 20, label = 'Hello' }()
Button{ name = 'ok', x = 10, y = 40, w = 60, h = 20, Text{ name = 'label', w = 60, h = 20, label = 'OK' } }()
Bitmap{ name = 'picture', x = 200, y = 10, image = 'pictures/square.png' }()
Bitmap{ name = 'nopicture', x = 200, y = 100, image = 'pictures/missing.png' }()
Probe{ name = 'plain', x = 300, y = 300, w = 50, h = 50, Window{ name = 'far', x = 60, y = 70, w = 10, h = 10 } }()
Button{ name = 'shared', type = kToggle, x = 0, y = 200, w = 20, h = 20 }()
)";

// Each row builds its own Tree, so every row starts from the same windows and nothing one row
// changes reaches the next.
class Tree {
public:
    Tree()
    {
        // Pictures are added before the tree script runs so that 'picture' loads. 'wide.png' is
        // used only by _SetBitmap, where 8 by 2 at scale 2 makes 16 by 4, hence 200,10,216,14.
        rig.AddPicture("pictures/square.png", 4, 4, std::vector<uint32_t>(16, 0xFF808080u));
        rig.AddPicture("pictures/wide.png", 8, 2, std::vector<uint32_t>(16, 0xFF808080u));
        rig.RegisterProbeType();
        // An empty result means the script ran without error and returned nothing; the layer
        // pointers below depend on it.
        EXPECT_EQ(rig.Lua(kTree), "");
        // The stack lists the layers from the top: index 0 is the upper layer, 1 the lower, 2 the
        // root screen.
        const std::vector<TModalWindow*> stack = rig.ui.manager->GetModalStack();
        EXPECT_EQ(stack.size(), 3u);
        upper = stack[0];
        lower = stack[1];
        // Recording and both logs are reset only after the tree is built, so rows see nothing of
        // the building.
        rig.ui.renderer.recordStacks = true;
        rig.ui.log.clear();
        rig.log.Clear();
    }

    // Searches under one layer only, so an effect can tell which layer a function changed; null
    // when the name is not there.
    TWindow* Upper(const char* name) { return upper->FindChild(name, -1); }
    TWindow* Lower(const char* name) { return lower->FindChild(name, -1); }
    // Unchecked cast: pass only windows the tree made with Button.
    TButton* Button(TWindow* window) { return static_cast<TButton*>(window); }

    std::string Shown(TWindow* window) { return (window->GetFlags() & kWindowVisible) ? "shown" : "hidden"; }
    std::string Rect(TWindow* window) { return RectText(window->GetRect()); }
    std::string Focus()
    {
        TWindow* focus = rig.ui.manager->GetFocusWindow();
        return focus ? focus->GetName().CStr() : "none";
    }
    // The layers from the top, then the focus window.
    std::string Stack()
    {
        std::string text;
        for (TModalWindow* layer : rig.ui.manager->GetModalStack())
            text += std::string(layer->GetName().CStr()) + " ";
        return text + "; focus " + Focus();
    }
    // Joins the renderer's lines with '|', for example 'clip 0,20,1024,30|fill 0,20,1024,30
    // 0.500000'; empty when nothing was drawn.
    std::string Renderer()
    {
        std::string text;
        for (const std::string& line : rig.ui.log)
            text += (text.empty() ? "" : "|") + line;
        return text;
    }
    std::string Checked(TWindow* window) { return Button(window)->IsChecked() ? "checked" : "unchecked"; }
    // A probe's life: still in the tree, then after the next event.
    std::string Retired(const char* name)
    {
        std::string text = std::string(Upper(name) ? "in the tree" : "out of the tree") +
                           (rig.Destroyed(name) ? ", deleted" : ", alive");
        rig.ui.Tick();
        return text + "; after the next event" + (rig.Destroyed(name) ? " deleted" : " alive");
    }

    WidgetRig rig{160, 120, Library::kBuiltIn};
    TModalWindow* upper = nullptr;
    TModalWindow* lower = nullptr;
};

using Effect = std::string (*)(Tree&);
using Setup = void (*)(Tree&);

// One row: Lua text, the expected text of its results, and an optional effect whose text is
// compared with expected.
struct Row {
    const char* code;
    const char* result;
    Effect effect;  // null: none
    // Compared only when effect is set; rows without an effect leave it empty.
    const char* expected;
    // Runs on the fresh tree before the renderer log is cleared and the code runs, so its own
    // drawing is not counted.
    Setup before = nullptr;
};

// Among the rows without effects, GetButtonToggleState answers for the first layer holding the
// name and gives false for non-buttons and unknown names, while SetButtonToggleState sets 'shared'
// in both layers. PushModal returns an eight-character id equal to CreateCloseMessage().name, the
// top layer's id, and the new layer takes the focus. DoPopModal('lower') removes lower and every
// layer above it, leaving depth 1. Popping by the top's id removes only upper, and an unknown name
// changes nothing.
TEST(WindowFunctions, Rows)
{
    // Worked positions, with the top layer 1024 by 768 and 'plain' 50 by 50. 80000 centres it:
    // (1024 - 50) / 2 = 487. 160000 puts its top at the full height, 768. A negative x counts back
    // from the width: 1024 - 10 = 1014. In the first FillRect row, -5.5 is clipped to 0, 2000.7 to
    // 1024, and 30.9 is truncated to 30; the second row lies wholly off the screen and draws
    // nothing. With 'plain' pushed as current, DoFitToChildren grows it to 300 + 70, 300 + 80.
    const Row rows[] = {
        // Labels of texts and buttons in the top layer.
        {"return GetLabel('caption'), GetLabel('ok')", "Hello, OK", nullptr, ""},
        {"return GetLabel('picture')", "picture_is_not_a_TText_window_or_TButton", nullptr, ""},
        {"return GetLabel('lowertext'), GetLabel('nowhere')", "lowertext_is_not_found, nowhere_is_not_found", nullptr,
         ""},
        {"SetLabel('caption', 'Bye') SetLabel('ok', 'Go') return GetLabel('caption'), GetLabel('ok')", "Bye, Go",
         nullptr, ""},
        {"SetLabel('picture', 'x') SetLabel('lowertext', 'x')", "",
         [](Tree& t) { return std::string(static_cast<TText*>(t.Lower("lowertext"))->GetText().CStr()); }, "Below"},
        // Pictures.
        {"_SetBitmap('picture', 'pictures/wide.png', 2)", "", [](Tree& t) { return t.Rect(t.Upper("picture")); },
         "200,10,216,14"},
        {"_SetBitmap('caption', 'pictures/wide.png', 2) return ImageLoaded('caption')", "false", nullptr, ""},
        {"return ImageLoaded('picture'), ImageLoaded('nopicture'), ImageLoaded('nowhere')", "true, false, false",
         nullptr, ""},
        // Positions: codes against the parent's size, no anchors.
        {"SetPosition('plain', 80000, 160000)", "", [](Tree& t) { return t.Rect(t.Upper("plain")); },
         "487,768,537,818"},
        {"SetPosition('plain', -10, 5)", "", [](Tree& t) { return t.Rect(t.Upper("plain")); }, "1014,5,1064,55"},
        {"SetPosition('lowertext', 1, 1)", "", [](Tree& t) { return t.Rect(t.Lower("lowertext")); }, "0,30,100,50"},
        // Commands: a button's click hands the function to the script.
        {"SetCommand('ok', function() clicked = 'ok' end)", "",
         [](Tree& t) {
             // Clicking hands the button's function to the script by appending it to
             // gCommandQueue; the effect takes the last entry and calls it, so 'ok' shows it was
             // the function SetCommand gave.
             t.Button(t.Upper("ok"))->Click();
             return t.rig.Lua("local f = gCommandQueue[table.getn(gCommandQueue)] f() return clicked");
         },
         "ok"},
        {"SetCommand('ok', 'not a function') SetCommand('caption', function() end)", "",
         [](Tree& t) { return std::string(t.Button(t.Upper("ok"))->GetAction() ? "an action" : "no action"); },
         "no action"},
        {"SetCommand('ok', 12)", "",
         [](Tree& t) {
             // A number is not dropped silently: the log line names the window and the Lua type of
             // the value.
             return std::string(t.rig.log.Has("SetCommand: a function is expected for ok (type 3)") ? "logged" : "");
         },
         "logged"},
        // The current window: the top layer.
        {"SetWindowName('renamed')", "", [](Tree& t) { return t.Stack(); }, "renamed lower root ; focus renamed"},
        {"DoFitToChildren()", "", [](Tree& t) { return t.Rect(t.upper); }, "0,0,1024,768"},
        {"DoFitToChildren()", "", [](Tree& t) { return t.Rect(t.Upper("plain")); }, "300,300,370,380",
         [](Tree& t) { t.rig.host->PushWindow(t.Upper("plain")); }},
        {"DoSelectLayer(1)", "", [](Tree& t) { return std::to_string(t.Button(t.Upper("ok"))->GetCurrentLayer()); },
         "1", [](Tree& t) { t.rig.host->PushWindow(t.Upper("ok")); }},
        {"DoSelectLayer(1) return GetLabel('caption')", "Hello", nullptr, ""},
        // Drawing at once, clipped to the screen; ints truncated, colours as given.
        {"FillRect({-5.5, 20, 2000.7, 30.9}, {0.5, 1, 0, 1})", "", [](Tree& t) { return t.Renderer(); },
         "clip 0,20,1024,30|fill 0,20,1024,30 0.500000"},
        {"FillRect({2000, 0, 3000, 10}, Color(255, 255, 255))", "", [](Tree& t) { return t.Renderer(); }, ""},
        {"FillRect('x', {})", "",
         [](Tree& t) {
             // Bad arguments draw nothing, so the renderer part stays empty and only the log line
             // is seen.
             return t.Renderer() +
                    (t.rig.log.Has("FillRect: a rectangle and a colour table are expected") ? "logged" : "");
         },
         "logged"},
        // Showing and hiding, up the modal chain.
        {"return EnableWindow('caption', false)", "true", [](Tree& t) { return t.Shown(t.Upper("caption")); },
         "hidden"},
        {"return EnableWindow('lowertext', false), EnableWindow('nowhere', true)", "true, false",
         [](Tree& t) { return t.Shown(t.Lower("lowertext")); }, "hidden"},
        {"return EnableWindow('caption', true)", "true",
         [](Tree& t) {
             // The before step cleared the flags and settled the manager, so the invalidation seen
             // here comes from EnableWindow.
             return t.Shown(t.Upper("caption")) + (t.rig.ui.manager->IsInvalidated() ? " invalidated" : "");
         },
         "shown invalidated",
         [](Tree& t) {
             t.Upper("caption")->SetFlags(0);
             t.rig.Settle();
         }},
        {"return EnableWindow('ok', false)", "true",
         [](Tree& t) {
             // The before step put the button in its over state and captured it; hiding it must
             // set the state back to 0 and release the capture.
             TButton* ok = t.Button(t.Upper("ok"));
             return "state " + std::to_string(ok->GetState()) +
                    (t.rig.ui.manager->IsCapturing(ok) ? ", captured" : ", released");
         },
         "state 0, released",
         [](Tree& t) {
             t.Button(t.Upper("ok"))->SetState(TButton::kStateOver);
             t.rig.ui.manager->AddCapture(t.Upper("ok"));
         }},
        // Toggles: the first level that has the name, or every level.
        {"return GetButtonToggleState('shared'), GetButtonToggleState('lowertoggle'), "
         "GetButtonToggleState('caption'), GetButtonToggleState('nowhere')",
         "false, true, false, false", nullptr, ""},
        {"SetButtonToggleState('shared', true)", "",
         [](Tree& t) { return t.Checked(t.Upper("shared")) + " " + t.Checked(t.Lower("shared")); }, "checked checked"},
        {"SetButtonToggleState('lowertoggle', false) SetButtonToggleState('caption', true)", "",
         [](Tree& t) { return t.Checked(t.Lower("lowertoggle")); }, "unchecked"},
        // Focus: found in the current window, or cleared.
        {"RealSetFocus('caption')", "", [](Tree& t) { return t.Focus(); }, "caption"},
        {"RealSetFocus('caption') RealSetFocus('nowhere')", "", [](Tree& t) { return t.Focus(); }, "none"},
        {"RealSetFocus('lowertext')", "", [](Tree& t) { return t.Focus(); }, "none"},
        {"return StringToClipboard('copied')", "true", [](Tree& t) { return t.rig.running.window.clipboard; },
         "copied"},
        {"UpdateWindow()", "",
         [](Tree& t) { return std::string(t.rig.ui.manager->IsInvalidated() ? "invalidated" : "valid"); },
         "invalidated", [](Tree& t) { t.rig.Settle(); }},
        // The modal stack.
        {"return GetWindowDepth()", "3", nullptr, ""},
        {"local id = PushModal('third') return string.len(id), id == CreateCloseMessage().name, GetWindowDepth()",
         "8, true, 4", [](Tree& t) { return t.Stack(); }, "third upper lower root ; focus third"},
        {"DoPopModal('lower') return GetWindowDepth()", "1", [](Tree& t) { return t.Stack(); }, "root ; focus root"},
        {"DoPopModal(CreateCloseMessage().name) return GetWindowDepth()", "2", [](Tree& t) { return t.Stack(); },
         "lower root ; focus lower"},
        {"DoPopModal('nowhere') return GetWindowDepth()", "3", nullptr, ""},
        // Clearing the top layer retires its windows: they go at the next event.
        {"ClearModalChildren()", "",
         [](Tree& t) {
             // After clearing, the layer has no children, an empty rect and no tasks (the before
             // step added one). 'plain' is out of the tree but still alive until the next event.
             return std::to_string(t.upper->GetChildCount()) + " children, " + t.Rect(t.upper) + ", " +
                    std::to_string(t.upper->GetTaskList().Count()) + " tasks; plain " + t.Retired("plain");
         },
         "0 children, 0,0,0,0, 0 tasks; plain out of the tree, alive; after the next event deleted",
         [](Tree& t) { t.upper->AddTask(new IdleTask()); }},
        {"DestroyWindow('plain')", "", [](Tree& t) { return t.Retired("plain"); },
         "out of the tree, alive; after the next event deleted"},
        {"DestroyWindow('lowertext') DestroyWindow('nowhere')", "",
         [](Tree& t) { return std::string(t.Lower("lowertext") ? "kept" : "gone"); }, "kept"},
    };
    // A fresh tree per row; the row's code is printed with any mismatch.
    for (const Row& row : rows) {
        Tree tree;
        if (row.before)
            row.before(tree);
        // Cleared again after the before step, which may draw or invalidate.
        tree.rig.ui.log.clear();
        EXPECT_EQ(tree.rig.Lua(row.code), row.result) << row.code;
        if (row.effect) {
            EXPECT_EQ(row.effect(tree), row.expected) << row.code;
        }
    }
}

// A window without a parent (the root screen while it is the top layer) is
// placed against the screen.
TEST(WindowFunctions, AWindowWithoutParentIsPlacedAgainstTheScreen)
{
    WidgetRig rig{160, 120, Library::kBuiltIn};
    rig.ui.root->SetSize(200, 100);
    // -50 gives a left edge of 150 and 160000 a top of 100, so the 200 by 100 window spans 150,100
    // to 350,200.
    EXPECT_EQ(rig.Lua("SetPosition('root', -50, 160000)"), "");
    EXPECT_EQ(RectText(rig.ui.root->GetRect()), "150,100,350,200");
}

// Without a window manager (or without a current window) every function does
// nothing and answers empty.
TEST(WindowFunctions, WithoutWindowsTheyDoNothing)
{
    script_test::LogLines log;
    // A host made on its own, with no window manager behind it.
    auto host = std::make_shared<TWindowScript>();
    // Functions that return something give an empty text for nil, 0 for the depth and false for
    // the booleans.
    const struct {
        const char* code;
        const char* result;
    } rows[] = {
        {"return GetLabel('x'), GetWindowDepth(), PushModal('x')", ", 0, "},
        {"SetLabel('x', 'y') _SetBitmap('x', 'y', 1) SetPosition('x', 1, 2) SetCommand('x', print)", ""},
        {"SetWindowName('x') FillRect({0, 0, 1, 1}, {1, 1, 1, 1}) DoSelectLayer(0) RealSetFocus('x')", ""},
        {"return EnableWindow('x', true), GetButtonToggleState('x'), ImageLoaded('x')", "false, false, false"},
        {"SetButtonToggleState('x', true) UpdateWindow() ClearModalChildren() DoPopModal('x')", ""},
        {"DestroyWindow('x') DoFitToChildren() PopWindow()", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(script_test::RunLua(host->GetState(), row.code), row.result) << row.code;
    // No function logs anything when there are no windows.
    EXPECT_EQ(log.Text(), "");
}

}  // namespace
