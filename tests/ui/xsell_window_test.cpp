// The cross-sell window: a screen of named windows made from a script table,
// filled from xsell.xml fixtures (texts and link mark-up, which windows show,
// buttons and logos placed by their centre), and its links opened through a
// recording opener, also once the window is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/framework_main.h"
#include "framework/platform.h"
#include "render/renderer.h"
#include "tests/framework/platform_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/text_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/text.h"
#include "ui/text_layout.h"
#include "ui/window_script.h"
#include "ui/xsell_window.h"

namespace {

using script_test::LogLines;
using script_test::RunLua;

// The screen a cross-sell script lays out: descriptions and buttons of eight
// products, the centre texts and the logos. Button n stands at (700, 40 n),
// 41 by 21; "gamesite" sits inside a panel at (100, 600).
const char kScreen[] = R"(
local t = { name = 'xsell', w = 1024, h = 768 }
for i = 1, 8 do
  table.insert(t, Text{ name = 'descrip' .. i, x = 10, y = 40 * i, w = 600, h = 30, label = 'x' })
  table.insert(t, Window{ name = 'xsellbutton' .. i, x = 700, y = 40 * i, w = 41, h = 21 })
end
table.insert(t, Text{ name = 'centertext1', x = 10, y = 400, w = 600, h = 30, label = 'x' })
table.insert(t, Text{ name = 'centertext2', x = 10, y = 440, w = 600, h = 30, label = 'x' })
table.insert(t, Window{ name = 'sitelogo', x = 500, y = 500, w = 100, h = 50 })
table.insert(t, Window{ name = 'brightoaklogo', x = 300, y = 500, w = 81, h = 33 })
table.insert(t, Window{ name = 'panel', x = 100, y = 600, w = 300, h = 100,
                        Window{ name = 'gamesite', x = 150, y = 50, w = 60, h = 40 } })
XSellWindow(t)()
)";

// Three products and a site link. The first product has link text, the second has none and the
// third an empty one, so only the first gets link mark-up. The site link is index 0 of
// LaunchGameLink, and the products are 1 to 3.
const char kThreeProducts[] = R"(<xsell>
  <gameinfo description="first game" linktext="play it" link="https://example.org/one"/>
  <gameinfo description="second game" link="https://example.org/two"/>
  <gameinfo description="third game" linktext="" link="mailto:three@example.org"/>
  <sitelink link="https://example.org/"/>
  <centertext text1="more games" text2="from us"/>
</xsell>)";

// Each test gets a platform whose URL opener records addresses instead of opening them, in-memory
// fonts, and a window script host set on the fixture's manager with the window library loaded.
class XSellWindowTest : public ::testing::Test {
protected:
    XSellWindowTest()
    {
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        // The opener appends the address to opened and returns 0; the second argument is ignored.
        setup.urlOpener = [this](const std::string& url, const std::string&) {
            opened.push_back(url);
            return 0;
        };
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        // Data folders are computed before the platform object wraps the implementation.
        impl->ComputeDataFolders();
        platformObject = std::make_unique<TPlatform>(std::move(impl));
        fonts = std::make_unique<text_test::MemoryFonts>();
        // One fixed font at the default font path, holding the lowercase letters, lets texts lay
        // out without font files.
        fonts->Add("fonts/default.mvec", text_test::FixedFont(U"abcdefghijklmnopqrstuvwxyz"));
        log = std::make_unique<LogLines>();
        ui.manager->SetScript(host);
        // The library must load before any screen script runs, because MakeScreen's table uses its
        // constructors.
        EXPECT_TRUE(host->DoLuaString(script_test::kCreateLibrary));
    }
    ~XSellWindowTest() override
    {
        // Registering a null, empty file withdraws xsell.xml, so the next test does not see this
        // one's text. The host is released before the renderer instance is destroyed.
        RegisterMemoryFile("xsell/xsell.xml", nullptr, 0);
        host.reset();
        TRenderer::DestroyInstance();
    }

    // Enters xsell.xml for the rest of the test.
    void SetFile(const std::string& text)
    {
        file = text;
        // The registered buffer belongs to the member, which stays unchanged until the next
        // SetFile or the destructor.
        RegisterMemoryFile("xsell/xsell.xml", file.data(), static_cast<int>(file.size()));
    }
    // Builds the screen; the cross-sell window.
    TXSellWindow* MakeScreen()
    {
        // An empty result is expected from every script run in these tests.
        EXPECT_EQ(Lua(kScreen), "");
        // The screen is a direct child of root, named by the table's name field. A window of
        // another kind gives null.
        TWindow* window = ui.root->FindChild("xsell", 1);
        EXPECT_NE(window, nullptr);
        return window && window->IsKindOf(TXSellWindow::GetClassId()) ? static_cast<TXSellWindow*>(window) : nullptr;
    }
    std::string Lua(const std::string& code) { return RunLua(host->GetState(), code); }
    TWindow* Find(const std::string& name) { return ui.root->FindChild(name.c_str(), -1); }
    std::string Text(const std::string& name)
    {
        TWindow* window = Find(name);
        // The cast has no kind check, so this is for names of Text windows only. "(none)" stands
        // for a missing window.
        return window ? static_cast<TText*>(window)->GetText().CStr() : "(none)";
    }
    bool Visible(const std::string& name)
    {
        TWindow* window = Find(name);
        // Reads only the window's own flag, not its parents'.
        return window && (window->GetFlags() & kWindowVisible) != 0;
    }
    // "1110..." for the windows stem1 to stem8.
    std::string Shown(const std::string& stem)
    {
        std::string shown;
        for (int n = 1; n <= 8; ++n)
            shown += Visible(stem + std::to_string(n)) ? '1' : '0';
        return shown;
    }
    // The addresses opened by LaunchGameLink(argument), which is Lua text.
    std::vector<std::string> Launch(const std::string& argument)
    {
        opened.clear();
        // The argument is pasted into the Lua call as it is, so expressions such as 0/0 reach
        // LaunchGameLink already evaluated.
        EXPECT_EQ(Lua("LaunchGameLink(" + argument + ")"), "");
        return opened;
    }

    platform_test::PlatformEnvironment env;
    std::unique_ptr<TPlatform> platformObject;
    std::vector<std::string> opened;
    std::unique_ptr<text_test::MemoryFonts> fonts;
    std::unique_ptr<LogLines> log;
    std::string file;
    UiFixture ui;
    // Declared after ui, so it is built after the fixture; the constructor body then sets it on
    // ui's manager.
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
};

TEST_F(XSellWindowTest, TheScriptHostLearnsTheType)
{
    // Registering the type maps the script name XSellWindow to TXSellWindow::Create.
    EXPECT_EQ(host->FindWindowType("XSellWindow"), &TXSellWindow::Create);
    TXSellWindow* xsell = MakeScreen();
    ASSERT_NE(xsell, nullptr);
    EXPECT_STREQ(xsell->GetClassName(), "TXSellWindow");
    EXPECT_TRUE(xsell->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(xsell->IsKindOf(TText::GetClassId()));
    // The window takes its 1024 by 768 size from the table.
    EXPECT_EQ(RectText(xsell->GetRect()), "0,0,1024,768");
}

TEST_F(XSellWindowTest, ThreeProductsFillTheirWindowsAndHideTheRest)
{
    SetFile(kThreeProducts);
    ASSERT_NE(MakeScreen(), nullptr);
    EXPECT_EQ(Lua("SetupXSell()"), "");

    // A linked product gets its description, a space, and its link text wrapped as an underlined,
    // coloured link whose id names that product's button. Descrip4 keeps the script's label "x"
    // because there is no fourth product.
    EXPECT_EQ(Text("descrip1"), "first game <u><font color=\"003cff\"><a id='xsellbutton1'>play it</a></font></u>");
    EXPECT_EQ(Text("descrip2"), "second game");
    EXPECT_EQ(Text("descrip3"), "third game");
    EXPECT_EQ(Text("descrip4"), "x");
    EXPECT_EQ(Text("centertext1"), "more games");
    EXPECT_EQ(Text("centertext2"), "from us");

    // The engine reads the mark-up as an underlined blue link to the button.
    std::string links;
    // Collects every run that carries a link id, with its underline and its colour scaled to 0 to
    // 255. The colour 003cff gives 0, 60, 255.
    for (const TTextLine& line : static_cast<TText*>(Find("descrip1"))->GetLayout()->GetLines())
        for (const TTextRun& run : line.runs)
            if (!run.linkId.IsEmpty())
                links += std::string(run.linkId.CStr()) + (run.underline ? " underlined " : " plain ") +
                         std::to_string(std::lround(run.colour.r * 255)) + "," +
                         std::to_string(std::lround(run.colour.g * 255)) + "," +
                         std::to_string(std::lround(run.colour.b * 255)) + ";";
    EXPECT_EQ(links, "xsellbutton1 underlined 0,60,255;");

    // Windows for products beyond the third are hidden, and the site link keeps gamesite shown.
    EXPECT_EQ(Shown("descrip"), "11100000");
    EXPECT_EQ(Shown("xsellbutton"), "11100000");
    EXPECT_TRUE(Visible("gamesite"));
    EXPECT_TRUE(Visible("sitelogo"));
}

TEST_F(XSellWindowTest, FilesWithoutProductsOrSite)
{
    struct Case {
        const char* what;
        const char* file;  // null: no file
        const char* descriptions;
        bool gameSite;
    };
    // When the file is missing, unparsable or has no top-level xsell element, the descriptions and
    // buttons are hidden while gamesite keeps its state. A parsed xsell without a sitelink hides
    // gamesite. Unknown elements are ignored, and without a centertext element the centre texts
    // keep "x".
    const Case cases[] = {
        {"no file", nullptr, "00000000", true},
        {"no xsell element", "<other><gameinfo description=\"a\"/></other>", "00000000", true},
        {"xsell nested one level too deep", "<root><xsell><gameinfo description=\"a\"/></xsell></root>", "00000000",
         true},
        {"an empty xsell", "<xsell></xsell>", "00000000", false},
        {"products without a site link", "<xsell><gameinfo description=\"a\"/><gameinfo description=\"b\"/></xsell>",
         "11000000", false},
        {"other elements do not count", "<xsell><note/><gameinfo description=\"a\"/><sitelink link=\"x\"/></xsell>",
         "10000000", true},
        {"not XML at all", "\x01\x02 garbage < = >", "00000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file)
            SetFile(c.file);
        else
            RegisterMemoryFile("xsell/xsell.xml", nullptr, 0);
        TXSellWindow* xsell = MakeScreen();
        ASSERT_NE(xsell, nullptr);
        EXPECT_EQ(Lua("SetupXSell()"), "");
        EXPECT_EQ(Shown("descrip"), c.descriptions);
        EXPECT_EQ(Shown("xsellbutton"), c.descriptions);
        EXPECT_EQ(Visible("gamesite"), c.gameSite);
        EXPECT_EQ(Text("centertext1"), "x");
        // Each case removes its window and flushes deletions, so the next MakeScreen's search
        // meets only the new window.
        ui.root->RemoveChild(xsell);
        ui.manager->DeleteLater(xsell);
        ui.manager->FlushDeletions();
    }
}

TEST_F(XSellWindowTest, ButtonsAndLogosAreReanchoredAtTheirCentreOnEveryCall)
{
    // Halves are cut toward zero: 41 x 21 moves by 20, 10; 81 x 33 by 40, 16.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"xsellbutton1", {"700,40,741,61", "680,30,721,51", "660,20,701,41"}},
        {"xsellbutton7", {"700,280,741,301", "680,270,721,291", "660,260,701,281"}},
        {"sitelogo", {"500,500,600,550", "450,475,550,525", "400,450,500,500"}},
        {"brightoaklogo", {"300,500,381,533", "260,484,341,517", "220,468,301,501"}},
        // Inside a panel away from the origin: moved in the panel's coordinates.
        {"gamesite", {"150,50,210,90", "120,30,180,70", "90,10,150,50"}},
        // The eighth button is not placed by its centre.
        {"xsellbutton8", {"700,320,741,341", "700,320,741,341", "700,320,741,341"}},
    };
    // A missing file moves them all the same; hidden buttons move too.
    ASSERT_NE(MakeScreen(), nullptr);
    // Call 0 checks the screen as built. Each later SetupXSell subtracts half the size from the
    // current position again, so the moves add up: sitelogo goes from x 500 to 450 to 400, and
    // gamesite, 60 by 40, moves by 30, 20 each time.
    for (int call = 0; call < 3; ++call) {
        if (call > 0) {
            EXPECT_EQ(Lua("SetupXSell()"), "");
        }
        for (const auto& [name, rects] : expected)
            EXPECT_EQ(RectText(Find(name)->GetRect()), rects[call]) << name << " after " << call << " calls";
    }
}

TEST_F(XSellWindowTest, LinksOpenThroughThePlatform)
{
    SetFile(kThreeProducts);
    ASSERT_NE(MakeScreen(), nullptr);
    EXPECT_EQ(Lua("SetupXSell()"), "");
    using Urls = std::vector<std::string>;
    // Index 0 is the site link, and 1 to 3 are the products in file order. Fractional indices are
    // cut toward zero, so 2.9 opens the second product.
    EXPECT_EQ(Launch("0"), Urls{"https://example.org/"});
    EXPECT_EQ(Launch("1"), Urls{"https://example.org/one"});
    EXPECT_EQ(Launch("2.9"), Urls{"https://example.org/two"});
    EXPECT_EQ(Launch("3"), Urls{"mailto:three@example.org"});
    EXPECT_EQ(Launch("-0.5"), Urls{"https://example.org/"});  // cut toward zero
    // Products the file does not have: an empty address, which is refused.
    log->Clear();
    // Index 7 is within range, but the file has only three products, so the address is empty and
    // the platform refuses it and logs the refusal.
    EXPECT_EQ(Launch("7"), Urls{});
    EXPECT_TRUE(log->Has("TPlatformImpl::OpenURL: cannot open "));
}

TEST_F(XSellWindowTest, EightAndMoreProductsKeepSevenLinks)
{
    std::string text = "<xsell>";
    // Ten products, each with link text and an address; only eight of them have windows.
    for (int n = 1; n <= 10; ++n)
        text += "<gameinfo description=\"game" + std::to_string(n) + "\" linktext=\"go\" link=\"https://example.org/" +
                std::to_string(n) + "\"/>";
    SetFile(text + "</xsell>");
    ASSERT_NE(MakeScreen(), nullptr);
    EXPECT_EQ(Lua("SetupXSell()"), "");

    // Eight products have windows; the eighth shows, though it has no link.
    EXPECT_EQ(Shown("descrip"), "11111111");
    EXPECT_EQ(Text("descrip8"), "game8 <u><font color=\"003cff\"><a id='xsellbutton8'>go</a></font></u>");
    // Index 7 opens the seventh product, the last one LaunchGameLink reaches.
    EXPECT_EQ(Launch("7"), std::vector<std::string>{"https://example.org/7"});
    // Outside 0 to 7, or not a number: nothing is opened.
    log->Clear();
    // Once evaluated, each of these nine arguments is outside 0 to 7 or not a number (7.5 + 1 is
    // 8.5, cut to 8), and each logs "no link" once.
    for (const char* index : {"8", "7.5 + 1", "-1", "10", "1e300", "-1e300", "0/0", "1/0", "-1/0"}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Launch(index), std::vector<std::string>{});
    }
    EXPECT_EQ(log->Count("TXSellWindow::LaunchGameLink: no link"), 9);
}

TEST_F(XSellWindowTest, OnlyWebAndMailAddressesLeaveTheProgram)
{
    // Addresses other than web and mail ones, here a file path, a script scheme and a bare "-x",
    // are refused by OpenURL. The opener sees none of them, and each logs once.
    SetFile(R"(<xsell><gameinfo description="a" link="file:///etc/passwd"/>)"
            R"x(<gameinfo description="b" link="javascript:alert(1)"/><sitelink link="-x"/></xsell>)x");
    ASSERT_NE(MakeScreen(), nullptr);
    EXPECT_EQ(Lua("SetupXSell()"), "");
    for (const char* index : {"0", "1", "2"})
        EXPECT_EQ(Launch(index), std::vector<std::string>{}) << index;
    EXPECT_EQ(log->Count("TPlatformImpl::OpenURL: cannot open"), 3);
}

TEST_F(XSellWindowTest, TheLatestWindowHoldsTheFunctionsAndAGoneOneDoesNothing)
{
    SetFile(R"(<xsell><gameinfo description="a" link="https://example.org/first"/></xsell>)");
    TXSellWindow* first = MakeScreen();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lua("SetupXSell()"), "");
    // Renaming the first screen lets MakeScreen's search for "xsell" find the second screen next.
    first->SetName("first");

    SetFile(R"(<xsell><gameinfo description="b" link="https://example.org/second"/></xsell>)");
    TXSellWindow* second = MakeScreen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Lua("SetupXSell()"), "");
    // LaunchGameLink works on the latest screen, so index 1 opens the second file's product.
    EXPECT_EQ(Launch("1"), std::vector<std::string>{"https://example.org/second"});

    // The later window gone, the functions fall back on the earlier one.
    ui.root->RemoveChild(second);
    ui.manager->DeleteLater(second);
    // Flushing deletes the second window at once, and the script functions then go back to the
    // first one.
    ui.manager->FlushDeletions();
    EXPECT_EQ(Launch("1"), std::vector<std::string>{"https://example.org/first"});

    // Both gone: the calls do nothing.
    ui.root->RemoveChild(first);
    ui.manager->DeleteLater(first);
    ui.manager->FlushDeletions();
    EXPECT_EQ(Launch("1"), std::vector<std::string>{});
    // With both windows gone, SetupXSell still runs without a script error.
    EXPECT_EQ(Lua("SetupXSell()"), "");
}

}  // namespace
