// Modal windows (Enter and the default button, Esc and the cancel button,
// close messages), layered
// windows, and the identity of the window classes.
#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/layered_window.h"

namespace {

// Test button: a probe window that reports the default or cancel role from its two public flags,
// so each case can choose the role the layer finds.
class DefaultButton : public ProbeWindow, public TDefaultButtonInterface {
public:
    DefaultButton(Log& log, const char* name) : ProbeWindow(log, name), m_log(log) { }

    bool IsDefaultButton() const override { return isDefault; }
    bool IsCancelButton() const override { return isCancel; }
    // Logs "<name> click". With no layer named it returns true, and the Enter cases then show the
    // default action (message 2) following. Naming a layer pops that modal by name and returns
    // false, and the closing cases then show no default action.
    bool ClickAsDefault() override
    {
        m_log.push_back(Name() + " click");
        if (closesLayer.empty())
            return true;
        GetWindowManager()->DoPopModal(closesLayer.c_str());
        return false;
    }

    bool isDefault = true;
    bool isCancel = false;
    // Name handed to DoPopModal; left empty, a click closes nothing.
    std::string closesLayer;

private:
    Log& m_log;
};

// Builds the dialog layer the key tests share. A recording script host logs what reaches the
// scripts. The dialog holds the "ok" button (50x20) and an "edit" probe at (0,50,100,70). The log
// is cleared last, so a test sees only what its own key press causes.
class EnterScene : public UiFixture {
public:
    EnterScene()
    {
        script = std::make_shared<RecordingScriptHost>(log);
        manager->SetScript(script);
        dialog = PushDialog("dialog", TRect(100, 100, 500, 400));
        auto button = std::make_unique<DefaultButton>(log, "ok");
        button->SetSize(50, 20);
        // The dialog takes ownership of the moved button; the returned raw pointer lets cases
        // change its flags later.
        ok = dialog->AttachChild(std::move(button), false);
        edit = AddProbe(dialog, "edit", TRect(0, 50, 100, 70));
        log.clear();
    }

    std::shared_ptr<RecordingScriptHost> script;
    ProbeModal* dialog = nullptr;
    DefaultButton* ok = nullptr;
    ProbeWindow* edit = nullptr;
};

TEST(ModalWindow, EnterClicksTheDefaultButtonOrSendsTheDefaultAction)
{
    struct Case {
        const char* what;
        bool isDefault;
        bool visible;
        bool closes;
        bool editFocused;
        Log expected;
    };
    // "char 13" is Enter reaching a window. "message 2 " with empty text is the default action,
    // sent to the windows and then to the script host. A closing layer instead logs focus
    // returning to root and both children being popped.
    const Case cases[] = {
        {"a default button that closes the layer: no default action",
         true,
         true,
         true,
         false,
         {"dialog char 13", "ok click", "root focus from dialog", "edit popped", "ok popped"}},
        {"a default button that leaves the layer open: click, then the default action",
         true,
         true,
         false,
         false,
         {"dialog char 13", "ok click", "dialog message 2 ", "script 2 "}},
        {"a hidden default button: only the default action",
         true,
         false,
         false,
         false,
         {"dialog char 13", "dialog message 2 ", "script 2 "}},
        {"no default button", false, true, false, false, {"dialog char 13", "dialog message 2 ", "script 2 "}},
        {"the default action goes to the window focused at Enter",
         true,
         true,
         false,
         true,
         {"edit char 13", "dialog char 13", "ok click", "edit message 2 ", "dialog message 2 ", "script 2 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterScene scene;
        scene.ok->isDefault = c.isDefault;
        // Clearing every flag also drops visibility, so the layer passes over the button; the
        // hidden case shows no click.
        if (!c.visible)
            scene.ok->SetFlags(0);
        if (c.closes)
            scene.ok->closesLayer = "dialog";
        // With "edit" focused, Enter reaches it before the dialog, and the default action goes to
        // "edit" first and then bubbles to "dialog".
        if (c.editFocused)
            scene.manager->SetFocusWindow(scene.edit);
        // The settings above may log, so the log is cleared again and the comparison covers only
        // the key press.
        scene.log.clear();
        // Enter is taken in every case, whether a button was clicked or only the default action
        // was sent.
        EXPECT_TRUE(scene.Key(kEventChar, 13));
        EXPECT_EQ(scene.log, c.expected);
    }
}

TEST(ModalWindow, TheLastDefaultButtonFoundWins)
{
    EnterScene scene;
    ProbeWindow* panel = scene.AddProbe(scene.dialog, "panel", TRect(0, 0, 10, 10));  // in front of "ok"
    auto inner = std::make_unique<DefaultButton>(scene.log, "inner");
    inner->SetSize(10, 10);
    // "inner" sits one level below the dialog inside "panel", while "ok" is a direct child; only
    // "ok" is clicked.
    panel->AttachChild(std::move(inner), false);
    scene.log.clear();
    scene.Key(kEventChar, 13);
    // The panel's walk stops at "inner"; the layer's walk goes on to "ok".
    EXPECT_EQ(scene.log, (Log{"dialog char 13", "ok click", "dialog message 2 ", "script 2 "}));
}

// Esc clicks the layer's visible cancel button (never the default one); a
// layer without one leaves Esc to the windows below.
TEST(ModalWindow, EscClicksTheCancelButton)
{
    struct Case {
        const char* what;
        bool isCancel;
        bool visible;
        bool closes;
        bool taken;
        Log expected;
    };
    // "ok" keeps its default role in every case, so the last case checks that a default-only
    // button ignores Esc. Unlike Enter, no case sends a default message. Esc counts as taken only
    // when a cancel button was clicked.
    const Case cases[] = {
        {"a cancel button that closes the layer",
         true,
         true,
         true,
         true,
         {"dialog char 27", "ok click", "root focus from dialog", "edit popped", "ok popped"}},
        {"a cancel button that leaves the layer open", true, true, false, true, {"dialog char 27", "ok click"}},
        {"a hidden cancel button", true, false, false, false, {"dialog char 27"}},
        {"only a default button", false, true, false, false, {"dialog char 27"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterScene scene;
        scene.ok->isCancel = c.isCancel;
        if (!c.visible)
            scene.ok->SetFlags(0);
        if (c.closes)
            scene.ok->closesLayer = "dialog";
        scene.log.clear();
        EXPECT_EQ(scene.Key(kEventChar, 27), c.taken);
        EXPECT_EQ(scene.log, c.expected);
    }
}

// Space reaches the dialog but Key returns false, leaving it to whatever handles untaken keys.
TEST(ModalWindow, OtherCharactersAreNotTakenByTheLayer)
{
    EnterScene scene;
    EXPECT_FALSE(scene.Key(kEventChar, 32));
    EXPECT_EQ(scene.log, (Log{"dialog char 32"}));
}

TEST(ModalWindow, TheScriptsLearnThatALayerIsGone)
{
    EnterScene scene;
    // Copied out so the expected log can still use the id after the dialog is destroyed.
    const std::string idText = scene.dialog->GetIdText().CStr();
    scene.manager->PostMessage(std::make_unique<TMessage>(kCloseWindow, idText.c_str()));
    // The first tick handles the posted close: the dialog is no longer the top modal.
    scene.Tick();
    EXPECT_EQ(scene.manager->GetTopModal(), scene.root);
    scene.log.clear();
    // Destruction comes a tick later: the dialog, then its children, then message 6 carrying the
    // id goes to root and to the scripts.
    scene.Tick();
    EXPECT_EQ(scene.log, (Log{"dialog destroyed", "edit destroyed", "ok destroyed", "root message 6 " + idText,
                              "script 6 " + idText}));
}

TEST(LayeredWindow, OneLayerOfChildrenIsShownAtATime)
{
    UiFixture fixture;
    // Four layers, so valid indices are 0 to 3; SelectLayer(4) and SelectLayer(-2) are ignored
    // below.
    auto owned = std::make_unique<Probe<TLayeredWindow>>(fixture.log, "states", 4);
    Probe<TLayeredWindow>* layered = fixture.root->AttachChild(std::move(owned), false);
    auto add = [&](const char* name) {
        auto child = std::make_unique<TWindow>();
        child->SetName(name);
        return layered->AttachChild(std::move(child), false);
    };
    // Names of the visible children in child order, each followed by a space; an empty string when
    // none is visible.
    auto shown = [&]() {
        std::string names;
        for (TWindow* child : layered->GetChildren()) {
            if (child->GetFlags() & kWindowVisible)
                names += std::string(child->GetName().CStr()) + " ";
        }
        return names;
    };

    // A new child joins the layer current at the time it is added.
    TWindow* zero = add("zero");  // current layer 0
    layered->SelectLayer(2);
    EXPECT_EQ(shown(), "");
    TWindow* two = add("two");
    EXPECT_EQ(shown(), "two ");
    layered->SelectLayer(TLayeredWindow::kAllLayers);
    EXPECT_EQ(shown(), "zero ");  // all layers show layer 0
    // Added while kAllLayers is current, "all" shows on every layer selected afterwards.
    add("all");
    layered->SelectLayer(0);  // not skipped: the current layer was -1
    EXPECT_EQ(shown(), "all zero ");
    layered->SelectLayer(2);
    EXPECT_EQ(shown(), "all two ");
    // Layer 3 has no children of its own, so only "all" remains.
    layered->SelectLayer(3);
    EXPECT_EQ(shown(), "all ");

    // The same layer again changes nothing.
    two->SetFlags(kWindowVisible);
    layered->SelectLayer(3);
    EXPECT_EQ(shown(), "all two ");

    // An index outside the layers is ignored.
    layered->SelectLayer(4);
    layered->SelectLayer(-2);
    EXPECT_EQ(layered->GetCurrentLayer(), 3);
    EXPECT_EQ(shown(), "all two ");

    // A removed child leaves every layer.
    layered->RemoveChild(zero);
    // The test now owns the removed child, and the unique_ptr deletes it at scope end.
    std::unique_ptr<TWindow> removed(zero);
    layered->SelectLayer(0);
    EXPECT_EQ(shown(), "all ");
}

// Checks the class names and IsKindOf across the hierarchy. A screen is also a modal window, a
// layered window is not modal, and messages and windows never match each other's class ids.
TEST(WindowClasses, NamesAndKindTests)
{
    TWindow window;
    TModalWindow modal;
    TScreen screen;
    TLayeredWindow layered(2);
    TMessage message(1, "x");

    struct Case {
        const TWindow* window;
        const char* className;
        bool isWindow, isModal, isScreen, isLayered;
    };
    const Case cases[] = {
        {&window, "TWindow", true, false, false, false},
        {&modal, "TModalWindow", true, true, false, false},
        {&screen, "TScreen", true, true, true, false},
        {&layered, "TLayeredWindow", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.window->GetClassName(), c.className);
        EXPECT_EQ(c.window->IsKindOf(TWindow::GetClassId()), c.isWindow);
        EXPECT_EQ(c.window->IsKindOf(TModalWindow::GetClassId()), c.isModal);
        EXPECT_EQ(c.window->IsKindOf(TScreen::GetClassId()), c.isScreen);
        EXPECT_EQ(c.window->IsKindOf(TLayeredWindow::GetClassId()), c.isLayered);
        EXPECT_FALSE(c.window->IsKindOf(TMessage::GetClassId()));
    }
    EXPECT_STREQ(message.GetClassName(), "TMessage");
    EXPECT_TRUE(message.IsKindOf(TMessage::GetClassId()));
    EXPECT_FALSE(message.IsKindOf(TWindow::GetClassId()));

    // A fresh modal window is a visible modal root that takes focus; a screen adds the plain mark
    // and full cover flags.
    EXPECT_EQ(modal.GetFlags(), kWindowModalRoot | kWindowTakesFocus | kWindowVisible);
    EXPECT_EQ(screen.GetFlags(),
              kWindowModalRoot | kWindowTakesFocus | kWindowPlainMark | kWindowVisible | kWindowFullCover);

    // A creator resolves to a new window of its class; a null creator gives null.
    std::unique_ptr<TWindow> created = ResolveCreator(&TWindow::Create);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetClassName(), "TWindow");
    EXPECT_EQ(ResolveCreator(nullptr), nullptr);
}

}  // namespace
