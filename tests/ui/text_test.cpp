// The text window: made from script tables ("Text"), its font table and
// numbers, label localisation against a string table, the zero-size error,
// links pressed and released, hovering, scrolling and when it asks for a
// redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "framework/framework_main.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "framework/string_table.h"
#include "render/renderer.h"
#include "render/vec_font.h"
#include "tests/framework/platform_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/text_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/button.h"
#include "ui/font_cache.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/text_layout.h"
#include "ui/window_script.h"

namespace {

using script_test::LogLines;
using script_test::RunLua;

// A button command that counts the clicks.
class CountingAction : public TButton::Action {
public:
    // The action holds a reference, so the counter must outlive it. Each Execute adds one,
    // whichever button runs it.
    explicit CountingAction(int& count) : m_count(count) { }
    void Execute(TButton&) override { ++m_count; }

private:
    int& m_count;
};

// The fixture builds a platform around a temporary program folder whose assets hold a copy of the
// test string table. It registers two in-memory fonts, collects log lines, and gives the script
// host to the UI manager before the script library that defines "Text" is loaded.
class TextWindowTest : public ::testing::Test {
protected:
    TextWindowTest()
    {
        file_test::WriteBytes(env.temp / "prog/assets/strings.xml",
                              file_test::ReadBytes(std::string(TOLVA_TEST_DATA) + "/strings/strings.xml"));
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        platformObject = std::make_unique<TPlatform>(std::move(impl));
        fonts = std::make_unique<text_test::MemoryFonts>();
        fonts->Add("sample.mvec", text_test::FixedFont(U"abcdefghijklmnopqrstuvwxyzPQ?"));
        fonts->Add("fonts/default.mvec", text_test::FixedFont(U"abcdefghijklmnopqrstuvwxyz"));
        log = std::make_unique<LogLines>();
        ui.manager->SetScript(host);
        EXPECT_TRUE(host->DoLuaString(script_test::kCreateLibrary));
    }
    ~TextWindowTest() override
    {
        // The script host is released before the renderer instance is destroyed.
        host.reset();
        TRenderer::DestroyInstance();
    }

    // Creates a window from Lua text under the root screen; the new window
    // named `name`.
    TText* Make(const std::string& table, const char* name = "t")
    {
        // The table is pasted after "Text" and the result is called, and an empty result is
        // expected from RunLua. The helper returns null when no child of that name exists or it is
        // not a TText, so callers can assert on it.
        EXPECT_EQ(RunLua(host->GetState(), "Text" + table + "()"), "");
        TWindow* window = ui.root->FindChild(name, -1);
        return window && window->IsKindOf(TText::GetClassId()) ? static_cast<TText*>(window) : nullptr;
    }

    // Draws a frame, which leaves the screen valid.
    void Settle()
    {
        // Drawing is resumed for one frame with the host clock moved on by 1000, then suspended
        // again. The assert means later IsInvalidated checks see only what the test did after
        // Settle.
        ui.manager->SetDrawingSuspended(false);
        ui.host->time += 1000;
        ui.manager->DrawFrame();
        ui.manager->SetDrawingSuspended(true);
        ASSERT_FALSE(ui.manager->IsInvalidated());
    }

    platform_test::PlatformEnvironment env;
    std::unique_ptr<TPlatform> platformObject;
    std::unique_ptr<text_test::MemoryFonts> fonts;
    std::unique_ptr<LogLines> log;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
};

TEST_F(TextWindowTest, ScriptsCreateTextWindows)
{
    EXPECT_EQ(host->FindWindowType("Text"), &TText::Create);
    // The rect runs from x,y to x + w,y + h, which gives 5,6,125,36.
    TText* text = Make("{ name = 't', x = 5, y = 6, w = 120, h = 30, label = 'abc' }");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetClassName(), "TText");
    EXPECT_TRUE(text->IsKindOf(TWindow::GetClassId()));
    EXPECT_EQ(RectText(text->GetRect()), "5,6,125,36");
    EXPECT_EQ(text->GetText(), TSharedString("abc"));
    EXPECT_EQ(text->GetLayout()->GetWidth(), 120);
    EXPECT_EQ(text->GetLayout()->GetHeight(), 30);
    EXPECT_FALSE(text->GetFlags() & kWindowPlainMark);
    // A TText built with true carries kWindowPlainMark, unlike one made by the script.
    EXPECT_TRUE(TText(true).GetFlags() & kWindowPlainMark);
}

TEST_F(TextWindowTest, FontTableAndNumbers)
{
    // No font table, an empty one or a font that is not a table all give face "__DEFAULT" at size
    // 16. Size 0 gives 12, a colour with three parts takes alpha 1, and flags wins over defflags.
    struct Case {
        const char* what;
        std::string table;
        const char* face;
        int size;
        TColorF colour;
        int flags;
        int padding;
    } const cases[] = {
        {"no font table", "label = 'a'", "__DEFAULT", 16, TText::DefaultColor(), 0, 0},
        {"size 0 gives 12 and the default colour", "font = {'sample.mvec', 0}", "sample.mvec", 12,
         TText::DefaultColor(), 0, 0},
        {"an empty table", "font = {}", "__DEFAULT", 16, TText::DefaultColor(), 0, 0},
        {"a colour, alpha from the default", "font = {'sample.mvec', 20, {1, 0, 0.5}}", "sample.mvec", 20,
         TColorF(1.0f, 0.0f, 0.5f, 1.0f), 0, 0},
        {"a font that is not a table", "font = 'sample.mvec'", "__DEFAULT", 16, TText::DefaultColor(), 0, 0},
        {"flags from defflags", "defflags = 5", "__DEFAULT", 16, TText::DefaultColor(), 5, 0},
        {"flags over defflags", "defflags = 5, flags = 2", "__DEFAULT", 16, TText::DefaultColor(), 2, 0},
        {"padding", "padding = 7", "__DEFAULT", 16, TText::DefaultColor(), 0, 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case needs its own name, because the windows stay under the root and Make looks
        // them up by name.
        const std::string name = "t" + std::to_string(n++);
        TText* text = Make("{ name = '" + name + "', w = 100, h = 40, " + c.table + " }", name.c_str());
        ASSERT_NE(text, nullptr) << c.what;
        const TTextLayout* layout = text->GetLayout();
        ASSERT_NE(layout, nullptr) << c.what;
        EXPECT_EQ(layout->GetFace(), TSharedString(c.face)) << c.what;
        EXPECT_EQ(layout->GetFontSize(), c.size) << c.what;
        EXPECT_FALSE(layout->GetColor() != c.colour) << c.what;
        EXPECT_EQ(layout->GetFlags(), c.flags) << c.what;
        EXPECT_EQ(text->GetPadding(), c.padding) << c.what;
    }
}

TEST_F(TextWindowTest, LabelLocalisation)
{
    // With localisation on, a leading '#' shows the rest unchanged and numbers such as "12.50" and
    // "0" stay as they are. A key in the string table shows its string, while an unknown key or
    // "1-2" shows "#####". With it off, the label shows as written.
    struct Case {
        const char* label;
        bool localise;
        const char* shown;
    } const cases[] = {
        {"#exittitle", true, "exittitle"},
        {"12.50", true, "12.50"},
        {"0", true, "0"},
        {"exittitle", true, "Quit?"},
        {"exitconfirm", true, "Do you really want to quit, ?"},
        {"nosuchlabel", true, "#####"},
        {"1-2", true, "#####"},
        {"exittitle", false, "exittitle"},
        {"#exittitle", false, "#exittitle"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The flag is set before each Make because it is applied when the window is created.
        host->SetLocalizeLabels(c.localise);
        const std::string name = "t" + std::to_string(n++);
        TText* text = Make("{ name = '" + name + "', w = 300, h = 40, label = '" + c.label + "' }", name.c_str());
        ASSERT_NE(text, nullptr) << c.label;
        EXPECT_EQ(std::string(text->GetText().CStr()), c.shown) << c.label << " " << c.localise;
    }
    // Reading the flag leaves it as it was.
    host->SetLocalizeLabels(true);
    ASSERT_NE(Make("{ name = 'last', w = 300, h = 40, label = 'title' }", "last"), nullptr);
    EXPECT_TRUE(host->IsLocalizingLabels());
}

// Another language's strings loaded, a text still showing what its label gave
// it shows the label in that language; a text set since, a text given as it
// stands ("#", a number) and an empty label keep what they show.
TEST_F(TextWindowTest, TextsShowTheirLabelsInTheLanguageLoaded)
{
    host->SetLocalizeLabels(true);
    TText* title = Make("{ name = 'title', w = 300, h = 40, label = 'exittitle' }", "title");
    TText* kept = Make("{ name = 'kept', w = 300, h = 40, label = '#exittitle' }", "kept");
    TText* number = Make("{ name = 'number', w = 300, h = 40, label = '12' }", "number");
    TText* changed = Make("{ name = 'changed', w = 300, h = 40, label = 'exittitle' }", "changed");
    TText* empty = Make("{ name = 'empty', w = 300, h = 40, label = '' }", "empty");
    ASSERT_TRUE(title && kept && number && changed && empty);
    // Only a label that was looked up keeps its key; a '#' label keeps none.
    EXPECT_EQ(std::string(title->GetLabelKey().CStr()), "exittitle");
    EXPECT_TRUE(kept->GetLabelKey().IsEmpty());
    // Text set after creation replaces what the label gave.
    changed->SetText("Welcome, Ana");

    std::string other = file_test::ReadBytes(std::string(TOLVA_TEST_DATA) + "/strings/strings.xml");
    // ">Quit?<" is 7 bytes, all replaced by ">Salir?<", and loading the edited bytes changes the
    // platform's string table.
    const size_t at = other.find(">Quit?<");
    ASSERT_NE(at, std::string::npos);
    other.replace(at, 7, ">Salir?<");
    TPlatform::Get()->GetStringTable()->LoadBytes(other.data(), other.size());
    // Only the title window still shows its label's string, so one window changes. A second pass
    // finds nothing to change, and a null root counts zero.
    EXPECT_EQ(RelocalizeTexts(ui.root), 1);
    EXPECT_EQ(std::string(title->GetText().CStr()), "Salir?");
    EXPECT_EQ(std::string(kept->GetText().CStr()), "exittitle");
    EXPECT_EQ(std::string(number->GetText().CStr()), "12");
    EXPECT_EQ(std::string(changed->GetText().CStr()), "Welcome, Ana");
    EXPECT_EQ(std::string(empty->GetText().CStr()), "");
    EXPECT_EQ(RelocalizeTexts(ui.root), 0) << "nothing left to change";
    EXPECT_EQ(RelocalizeTexts(nullptr), 0);
}

TEST_F(TextWindowTest, ZeroSizeWindowsHaveNoLayout)
{
    // With no h the window is created but logs an error naming it and its label, and it gets no
    // layout.
    TText* text = Make("{ name = 't', label = 'lbl', w = 100 }");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(log->Has("ERROR: Attempting to create text window of size(0,0): named 't', label 'lbl'"));
    EXPECT_EQ(text->GetLayout(), nullptr);
    // Every later call is then a no-op: the text stays empty, a press is not handled, the bounds
    // are empty, and Draw runs without a layout.
    text->SetText("more");
    EXPECT_EQ(text->GetText(), TSharedString());
    text->SetColor(TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    text->SetScroll(1.0f, 0);
    EXPECT_FALSE(text->OnMouseDown(TWindowPoint{1, 1}));
    EXPECT_EQ(text->GetTextBounds(), TRect());
    text->Draw();
}

TEST_F(TextWindowTest, RotationOriginIsPlacedLikeAPosition)
{
    // The parent, 200 by 100, becomes the window the following Make calls place their windows
    // under.
    TWindow* parent = ui.AddProbe(ui.root, "parent", TRect(0, 0, 200, 100));
    host->ResetWindowStack(parent);
    TText* text = Make("{ name = 't', w = 100, h = 20, label = 'a', rotation = 90, rotationOriginX = 80000, "
                       "rotationOriginY = 159990 }");
    ASSERT_NE(text, nullptr);
    const TTextLayout* layout = text->GetLayout();
    // A rotation of 90 gives a sine of 1.
    EXPECT_EQ(layout->GetRotationSin(), 1.0f);
    EXPECT_EQ(layout->GetRotationOriginX(), 50);  // centred: 100 - 100 / 2
    EXPECT_EQ(layout->GetRotationOriginY(), 90);  // 10 from the far edge
    // The anchors of "rotationAlign": the centre (1) and the far edge (8).
    TText* anchored = Make("{ name = 'u', w = 100, h = 20, label = 'a', rotation = 45, rotationOriginX = 60, "
                           "rotationOriginY = 30, rotationAlign = 9 }",
                           "u");
    ASSERT_NE(anchored, nullptr);
    EXPECT_EQ(anchored->GetLayout()->GetRotationOriginX(), 10);
    EXPECT_EQ(anchored->GetLayout()->GetRotationOriginY(), 10);
    // Without a rotation, the origin stays 0 whatever rotationOriginX says.
    TText* upright = Make("{ name = 'v', w = 100, h = 20, label = 'a', rotationOriginX = 5 }", "v");
    EXPECT_EQ(upright->GetLayout()->GetRotationOriginX(), 0);
}

TEST_F(TextWindowTest, LinksPressTheButtonOfTheirName)
{
    // Links look up their target by name among the children of this modal window.
    ProbeModal* dialog = ui.PushDialog("dialog", TRect(0, 0, 300, 100));
    TButton* button = dialog->AttachChild(std::make_unique<TButton>(), false);
    button->SetName("ok");
    int clicks = 0;
    button->SetAction(std::make_unique<CountingAction>(clicks));
    // "plain" is a probe window, not a TButton, and is used as a wrong target.
    ui.AddProbe(dialog, "plain", TRect(0, 50, 10, 60));
    host->ResetWindowStack(dialog);
    // Each link is 4 characters of 10 pixels, one pixel in: "okay" at 1-41,
    // "plai" at 51-91, "nowh" at 101-141.
    TText* text = Make("{ name = 't', w = 300, h = 20, font = {'sample.mvec', 10}, "
                       "label = \"<a id='ok'>okay</a> <a id='plain'>plai</a> <a id='nowhere'>nowh</a>\" }");
    ASSERT_NE(text, nullptr);
    const TWindowPoint okay{20, 5}, plain{70, 5}, nowhere{120, 5}, between{45, 5};

    // Released over the same link: one press.
    EXPECT_TRUE(text->OnMouseDown(okay));
    EXPECT_EQ(text->GetPressedLink(), TSharedString("ok"));
    EXPECT_TRUE(text->OnMouseUp(okay));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(text->GetPressedLink(), TSharedString());
    // Released elsewhere: nothing, but handled.
    EXPECT_TRUE(text->OnMouseDown(okay));
    EXPECT_TRUE(text->OnMouseUp(plain));
    EXPECT_TRUE(text->OnMouseDown(okay));
    // "between" lies on the space between the first two links, at 41-51.
    EXPECT_TRUE(text->OnMouseUp(between));
    EXPECT_EQ(clicks, 1);
    // Outside links nothing is pressed or handled.
    EXPECT_FALSE(text->OnMouseDown(between));
    EXPECT_FALSE(text->OnMouseUp(between));
    EXPECT_EQ(log->Count("ERROR: Command window"), 0);

    // Targets that are not buttons, or not there.
    EXPECT_TRUE(text->OnMouseDown(plain));
    EXPECT_TRUE(text->OnMouseUp(plain));
    EXPECT_TRUE(log->Has("ERROR: Command window plain not a derived class of TButton"));
    EXPECT_TRUE(text->OnMouseDown(nowhere));
    EXPECT_TRUE(text->OnMouseUp(nowhere));
    EXPECT_TRUE(log->Has("ERROR: Command window nowhere not found"));
    EXPECT_EQ(clicks, 1);

    // A text window outside any modal window finds no target.
    TText loose;
    loose.SetSize(300, 20);
    // The layout is built directly: text, width, height, flags 0, face, size and colour.
    loose.BuildLayout("<a id='ok'>okay</a>", 300, 20, 0, "sample.mvec", 10, TColorF());
    EXPECT_TRUE(loose.OnMouseDown(okay));
    EXPECT_TRUE(loose.OnMouseUp(okay));
    // A count of exactly one shows that this loose window logged the only such error.
    EXPECT_EQ(log->Count("ERROR: Command window ok not found"), 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TextWindowTest, HoveringALink)
{
    TText* text = Make("{ name = 't', w = 300, h = 20, font = {'sample.mvec', 10}, label = \"<a id='ok'>okay</a> "
                       "and\" }");
    ASSERT_NE(text, nullptr);
    // The screen is settled first so the invalidation seen next comes from the move.
    Settle();
    EXPECT_TRUE(text->OnMouseMove(TWindowPoint{20, 5}));
    EXPECT_EQ(text->GetLayout()->GetHoverLink(), TSharedString("ok"));
    EXPECT_TRUE(ui.manager->IsInvalidated());
    // Moving onto a link sets the hover, asks for a redraw and captures the mouse.
    EXPECT_TRUE(ui.manager->IsCapturing(text));
    Settle();
    EXPECT_FALSE(text->OnMouseMove(TWindowPoint{25, 5}));  // the same link
    EXPECT_FALSE(ui.manager->IsInvalidated());
    // Moving from a link onto plain text also counts as a change and clears the hover.
    EXPECT_TRUE(text->OnMouseMove(TWindowPoint{60, 5}));  // off it: a change too
    EXPECT_EQ(text->GetLayout()->GetHoverLink(), TSharedString());
    EXPECT_TRUE(text->OnMouseMove(TWindowPoint{20, 5}));
    Settle();
    // Leaving clears the hover, asks for a redraw and releases the capture.
    EXPECT_TRUE(text->OnMouseLeave());
    EXPECT_EQ(text->GetLayout()->GetHoverLink(), TSharedString());
    EXPECT_TRUE(ui.manager->IsInvalidated());
    EXPECT_FALSE(ui.manager->IsCapturing(text));
}

TEST_F(TextWindowTest, ChangesAskForARedraw)
{
    TText* text = Make("{ name = 't', w = 100, h = 30, font = {'sample.mvec', 10} }");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetText(), TSharedString());
    // Each step pairs a change with whether it must invalidate the screen. Setting the same text,
    // colour or scroll again asks for nothing.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool redraw;
    } const steps[] = {
        {"a first text", [&] { text->SetText("one"); }, true},
        {"the same text", [&] { text->SetText("one"); }, false},
        {"another text", [&] { text->SetText("two"); }, true},
        {"back to empty", [&] { text->SetText(""); }, true},
        {"a colour", [&] { text->SetColor(TColorF(1.0f, 0.0f, 0.0f, 1.0f)); }, true},
        {"the same colour", [&] { text->SetColor(TColorF(1.0f, 0.0f, 0.0f, 1.0f)); }, false},
        {"lines to scroll", [&] { text->SetText("a<br>b<br>c<br>d<br>e"); }, true},
        {"scrolled to the end", [&] { text->SetScroll(1.0f, 0); }, true},
        {"scrolled to the end again", [&] { text->SetScroll(1.0f, 0); }, false},
        {"back to the top", [&] { text->SetScroll(0.0f, 0); }, true},
    };
    for (const Step& step : steps) {
        // Settling before every step makes each expectation reflect that step alone.
        Settle();
        step.change();
        EXPECT_EQ(ui.manager->IsInvalidated(), step.redraw) << step.what;
    }
    // Five lines of 10 in a window of 30: the last three fill it from line
    // 2; the scroll position 1 starts half a line further.
    text->SetScroll(1.0f, 0);
    EXPECT_EQ(text->GetLayout()->GetScrollLimit(1.0f, 0), 2);
    EXPECT_FLOAT_EQ(text->GetLayout()->GetFirstLine(), 2.5f);
    text->SetScroll(0.5f, 0);
    // Half the scroll position gives half of 2.5, so the first line is 1.25.
    EXPECT_FLOAT_EQ(text->GetLayout()->GetFirstLine(), 1.25f);
    // The window's text bounds are the layout's bounds at 1.0.
    EXPECT_EQ(text->GetTextBounds(), text->GetLayout()->GetBounds(1.0f));
}

TEST_F(TextWindowTest, ThePlatformsShutDownEmptiesTheFontCache)
{
    // The weak pointer does not keep the font alive, so it expires only when the last shared owner
    // lets it go, here the cache emptied by Shutdown.
    const std::weak_ptr<TVecFont> font = GetFont("__DEFAULT");
    ASSERT_FALSE(font.expired());
    platformObject->Shutdown();
    EXPECT_TRUE(font.expired());
}

}  // namespace
