// The help and pause windows in the screen harness: the help text of every
// where-from code on a fixture string table, a fixture help window (the text
// filled and measured, the scroll buttons hidden when it fits, narrowed
// beside the slider when it does not, with its last line still in view, the
// buttons moving the slider a tenth and no further than the end), the pause
// window with and without a scroller; then the shipped help script with the
// shipped help texts of both languages.
#include "screens/app/help_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "screens/app/scrollable.h"
#include "tests/screens/screen_test_support.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_layout.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

const char* const kLabels[] = {
    "help_message_lessonarea",
    "help_message_practicearea",
    "help_message_lessonarealessonhistory",
    "help_message_games",
    "help_message_customlessondesigner",
    "help_message_home",
    "help_message_reportssummary",
    "help_message_settings",
    "help_message_lessonareaspeedtest",
    "help_message_lessonareacustomlessons",
    "help_message_keyproficiency",
    "help_message_curriculummap",
    "help_message_progressovertime",
    "help_message_fingerpositions",
};

TEST(HelpTextTest, EveryWhereFromCode)
{
    ScreenRig screen;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const char* label : kLabels)
        rows.emplace_back(label, std::string("text of ") + label);
    screen.SetStrings(rows);
    // GetHelpText returns this exact text for any code past the last one, and the comparison is
    // byte for byte.
    const std::string invalid = "Invalid location, cannot retrive helptext.";
    // Codes below zero and the four gaps 5, 6, 8 and 12 give an empty text, while 18 and 1000 give
    // the invalid message. The codes do not follow the order of kLabels: 7 picks help_message_home
    // and 9 picks help_message_reportssummary.
    const std::pair<int, std::string> cases[] = {
        {-1, ""},
        {0, "text of help_message_lessonarea"},
        {1, "text of help_message_practicearea"},
        {2, "text of help_message_lessonarealessonhistory"},
        {3, "text of help_message_games"},
        {4, "text of help_message_customlessondesigner"},
        {5, ""},
        {6, ""},
        {7, "text of help_message_home"},
        {8, ""},
        {9, "text of help_message_reportssummary"},
        {10, "text of help_message_settings"},
        {11, "text of help_message_lessonareaspeedtest"},
        {12, ""},
        {13, "text of help_message_lessonareacustomlessons"},
        {14, "text of help_message_keyproficiency"},
        {15, "text of help_message_curriculummap"},
        {16, "text of help_message_progressovertime"},
        {17, "text of help_message_fingerpositions"},
        {18, invalid},
        {1000, invalid},
    };
    // The code is streamed into the failure message because one loop checks all twenty-one cases.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(Str(GetHelpText(code)), text) << "code " << code;
}

// A help window of the fixture: a scroller 300 x 200 with the text, the
// slider and the two buttons, which stay out of the interior.
const char kHelp[] = R"(
HelpWindow{ name = 'helpwindow', x = 100, y = 100, w = 400, h = 300,
  RScrollable{ name = 'help_scroller', x = 0, y = 0, w = 300, h = 200,
    except = { 'btn_scrollUp', 'btn_scrollDown' },
    Text{ name = 'txt_help_message', label = '', x = 0, y = 0, w = 276, h = 200, font = { '__DEFAULT', 20 } },
    Button{ name = 'btn_scrollUp', x = 280, y = 0, w = 20, h = 20 },
    Slider{ name = 'help_slider', x = 284, y = 24, w = 12, h = 152,
            railtop = 'slider/top.png', railmid = 'slider/mid.png', railbot = 'slider/bot.png',
            sliderimage = 'slider/thumb.png' },
    Button{ name = 'btn_scrollDown', x = 280, y = 180, w = 20, h = 20 },
  },
}()
)";

// Each test builds its own rig and pictures, and Open fills help, scroller and text for the checks
// that follow.
class HelpWindowTest : public ::testing::Test {
protected:
    // Each pixel vector holds width times height entries: 12 x 4 = 48, 12 x 2 = 24 and 12 x 10 =
    // 120. The four distinct colours keep the rail parts and the thumb apart in any drawn output.
    HelpWindowTest()
    {
        screen.rig.AddPicture("slider/top.png", 12, 4, std::vector<uint32_t>(48, 0xFFC03030u));
        screen.rig.AddPicture("slider/mid.png", 12, 2, std::vector<uint32_t>(24, 0xFF30A030u));
        screen.rig.AddPicture("slider/bot.png", 12, 4, std::vector<uint32_t>(48, 0xFF3050C0u));
        screen.rig.AddPicture("slider/thumb.png", 12, 10, std::vector<uint32_t>(120, 0xFF606060u));
    }
    // The strings and the where-from code are set before the script runs, because the window picks
    // and measures its text while it is built. If the window is not found, scroller and text keep
    // whatever an earlier Open left in them.
    HelpWindow* Open(const char* whereFrom, const std::string& homeText)
    {
        screen.SetStrings({{"help_message_home", homeText}, {"help_message_settings", "Settings."}});
        screen.app->SetWhereFrom(whereFrom);
        EXPECT_EQ(screen.Lua(kHelp), "");
        help = screen.FindAs<HelpWindow>("helpwindow");
        if (help != nullptr) {
            scroller = help->GetScroller();
            text = screen.FindAs<TText>("txt_help_message");
        }
        return help;
    }
    // A name that finds no window counts as hidden, as does one found without kWindowVisible.
    bool Visible(const char* name)
    {
        TWindow* window = screen.Find(name);
        return window != nullptr && (window->GetFlags() & kWindowVisible) != 0;
    }
    // A button command of that name, offered to the help window.
    bool Press(TWindow* window, const char* name, int32_t type = kButtonPress)
    {
        // The message goes straight to OnMessage, and its result says whether the window took it.
        TMessage message(type, name);
        return window->OnMessage(message);
    }
    // A long text: forty numbered sentences, the last one marked.
    static std::string LongText()
    {
        // The loop adds sentences 1 to 39, each long enough to wrap at 276 pixels, and "The end."
        // comes last. The closing words therefore land on the final laid-out line.
        std::string text;
        for (int i = 1; i < 40; ++i)
            text += "Sentence " + std::to_string(i) + " of the help, long enough to wrap. ";
        return text + "The end.";
    }

    ScreenRig screen;
    HelpWindow* help = nullptr;
    RScrollable* scroller = nullptr;
    TText* text = nullptr;
};

TEST_F(HelpWindowTest, AShortTextHidesTheScrolling)
{
    ASSERT_NE(Open("FROMCLASSROOM", "Short help."), nullptr);
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(text, nullptr);
    // The where-from code FROMCLASSROOM picks help_message_home, which Open set to the short text.
    EXPECT_EQ(Str(text->GetText()), "Short help.");
    EXPECT_FALSE(Visible("help_slider"));
    EXPECT_FALSE(Visible("btn_scrollUp"));
    EXPECT_FALSE(Visible("btn_scrollDown"));
    // A text that fits keeps its full 276-pixel width, since no slider takes room beside it.
    EXPECT_EQ(text->GetWidth(), 276) << "not narrowed";
    const TRect bounds = text->GetTextBounds();
    // The text window is given its measured text height plus 50. For a measured height of 24 that
    // makes 74.
    EXPECT_EQ(text->GetHeight(), bounds.bottom - bounds.top + 50);
    // The presses still count as handled; the text fits, so it stays.
    EXPECT_TRUE(Press(help, "btn_scrollDown"));
    // The interior stays at its top, so a press with nothing to scroll moves nothing.
    EXPECT_EQ(scroller->GetInterior()->GetRect().top, 0);

    // The code of the screen decides the text; a screen without help gives
    // an empty one.
    screen.Lua("DestroyWindow('helpwindow')");
    // Pass lets the destroy take effect before a new window reuses the name 'helpwindow'.
    screen.Pass();
    ASSERT_NE(Open("FROMSETTINGS", "Short help."), nullptr);
    // FROMSETTINGS picks help_message_settings, whatever the home text holds.
    EXPECT_EQ(Str(text->GetText()), "Settings.");
    screen.Lua("DestroyWindow('helpwindow')");
    screen.Pass();
    ASSERT_NE(Open("FROMLOGIN", "Short help."), nullptr);
    // FROMLOGIN has no help text, so the window shows an empty string rather than the invalid
    // message.
    EXPECT_EQ(Str(text->GetText()), "");
}

TEST_F(HelpWindowTest, ALongTextScrollsToItsLastLine)
{
    ASSERT_NE(Open("FROMCLASSROOM", LongText()), nullptr);
    ASSERT_NE(text, nullptr);
    TSlider* slider = scroller->GetSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(Visible("help_slider"));
    EXPECT_TRUE(Visible("btn_scrollUp"));
    EXPECT_TRUE(Visible("btn_scrollDown"));
    // The slider in the fixture is 12 wide, so the text narrows from 276 to 264.
    EXPECT_EQ(text->GetWidth(), 276 - 12) << "narrowed by the slider's width";
    ASSERT_NE(text->GetLayout(), nullptr);
    // The layout is redone at the narrowed width, so the line breaks match what is drawn.
    EXPECT_EQ(text->GetLayout()->GetWidth(), 276 - 12);

    // Ten presses reach the end; more stay there; up comes back.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(Press(help, "btn_scrollDown"));
        // Each press adds 0.1 and stops at 1.0. Press 7 gives 0.7, and presses 11 and 12 give
        // min(i, 10) / 10 = 1.0.
        EXPECT_NEAR(scroller->GetScrollPosition(), std::min(i, 10) / 10.0f, 1e-5f) << i << " presses";
    }
    // The exact comparison shows the end is clamped to 1.0 rather than summed from ten steps of
    // 0.1.
    EXPECT_EQ(scroller->GetScrollPosition(), 1.0f);
    EXPECT_EQ(slider->GetValue(), 1.0f);

    // At the end the last line, measured after the narrowing, is inside the
    // scroller.
    const TRect bounds = text->GetTextBounds();
    // The bounds are relative to the text window, so adding its screen top gives the screen row of
    // the last line's bottom.
    const int32_t lastLineBottom = text->GetScreenRect().top + bounds.bottom;
    EXPECT_LE(lastLineBottom, scroller->GetScreenRect().bottom);
    // Once narrowed, the wrapped text needs more height, and the window must have grown to hold
    // it.
    EXPECT_GE(text->GetHeight(), bounds.bottom - bounds.top);
    // A last line with no runs would mean the layout ended on an empty line instead of "The end.".
    EXPECT_EQ(text->GetLayout()->GetLines().back().runs.empty(), false);

    EXPECT_TRUE(Press(help, "btn_scrollUp"));
    // One step up from the clamped end gives 0.9.
    EXPECT_NEAR(scroller->GetScrollPosition(), 0.9f, 1e-5f);
    for (int i = 0; i < 12; ++i)
        Press(help, "btn_scrollUp");
    EXPECT_EQ(scroller->GetScrollPosition(), 0.0f);

    // Only button commands of the two names.
    EXPECT_FALSE(Press(help, "close"));
    // The right name with a slider-set type is also refused and leaves the position at 0.
    EXPECT_FALSE(Press(help, "btn_scrollDown", kSliderSet));
    EXPECT_EQ(scroller->GetScrollPosition(), 0.0f);
}

TEST_F(HelpWindowTest, TheButtonsWorkByClicks)
{
    ASSERT_NE(Open("FROMCLASSROOM", LongText()), nullptr);
    for (int i = 0; i < 3; ++i) {
        // Clicking goes through the rig's input path rather than OnMessage, and Settle lets each
        // click finish before the next.
        ASSERT_TRUE(screen.ClickWindow("btn_scrollDown"));
        screen.Settle();
    }
    EXPECT_NEAR(scroller->GetScrollPosition(), 0.3f, 1e-5f);
    // A scroll position of 0.3 shows as the interior moved above the scroller's top.
    EXPECT_LT(scroller->GetInterior()->GetRect().top, 0) << "the text moved up";
}

TEST_F(HelpWindowTest, AWindowWithoutItsPartsIsLeftAlone)
{
    struct Case {
        const char* what;
        const char* script;
        // This is true only when the scroller is a real RScrollable, even if the text window
        // inside it is not a TText.
        bool scrolls;  // the buttons are handled
    } const cases[] = {
        {"no scroller",
         "HelpWindow{ name = 'helpwindow', x = 0, y = 0, w = 100, h = 100,"
         "  Text{ name = 'txt_help_message', label = 'kept', x = 0, y = 0, w = 100, h = 20 } }()",
         false},
        {"a scroller that is no RScrollable",
         "HelpWindow{ name = 'helpwindow', x = 0, y = 0, w = 100, h = 100,"
         "  RWindow{ name = 'help_scroller', x = 0, y = 0, w = 100, h = 100,"
         "    Text{ name = 'txt_help_message', label = 'kept', x = 0, y = 0, w = 100, h = 20 } } }()",
         false},
        {"no text window in the scroller",
         "HelpWindow{ name = 'helpwindow', x = 0, y = 0, w = 100, h = 100,"
         "  RScrollable{ name = 'help_scroller', x = 0, y = 0, w = 100, h = 100,"
         "    RWindow{ name = 'txt_help_message', x = 0, y = 0, w = 100, h = 20 } } }()",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 'kept' is mapped to itself, so a label the window leaves untouched reads back as 'kept'.
        screen.SetStrings({{"help_message_home", "Help."}, {"kept", "kept"}});
        screen.app->SetWhereFrom("FROMCLASSROOM");
        ASSERT_EQ(screen.Lua(c.script), "");
        HelpWindow* window = screen.FindAs<HelpWindow>("helpwindow");
        ASSERT_NE(window, nullptr);
        // In the third case txt_help_message is a plain RWindow, so this check applies only where
        // a TText exists. There the label must not be replaced by the help text.
        if (TText* label = screen.FindAs<TText>("txt_help_message")) {
            EXPECT_EQ(Str(label->GetText()), "kept");
        }
        EXPECT_EQ(Press(window, "btn_scrollDown"), c.scrolls);
        EXPECT_EQ(Press(window, "btn_scrollUp"), c.scrolls);
        // Each case destroys its window and passes, so the next script can create 'helpwindow'
        // again.
        screen.Lua("DestroyWindow('helpwindow')");
        screen.Pass();
    }
}

TEST_F(HelpWindowTest, ThePauseWindowScrollsOnlyWithAScroller)
{
    ASSERT_EQ(screen.Lua("PauseWindow{ name = 'pause', x = 0, y = 0, w = 200, h = 100 }()"), "");
    PauseWindow* bare = screen.FindAs<PauseWindow>("pause");
    ASSERT_NE(bare, nullptr);
    // A PauseWindow is a kind of TImage.
    EXPECT_TRUE(bare->IsKindOf(TImage::GetClassId()));
    EXPECT_EQ(bare->GetScroller(), nullptr);
    // With no scroller, the scroll buttons go unhandled.
    EXPECT_FALSE(Press(bare, "btn_scrollUp"));
    EXPECT_FALSE(Press(bare, "btn_scrollDown"));
    screen.Lua("DestroyWindow('pause')");
    screen.Pass();

    // With a scroller whose text its script laid out: the buttons move it.
    ASSERT_EQ(screen.Lua(R"(
      PauseWindow{ name = 'pause', x = 0, y = 0, w = 300, h = 200,
        RScrollable{ name = 'help_scroller', x = 0, y = 0, w = 300, h = 100,
          RWindow{ name = 'page', x = 0, y = 0, w = 280, h = 400 },
          Slider{ name = 'help_slider', x = 284, y = 0, w = 12, h = 100,
                  railtop = 'slider/top.png', railmid = 'slider/mid.png', railbot = 'slider/bot.png',
                  sliderimage = 'slider/thumb.png' },
        },
      }()
    )"),
              "");
    // The page is 400 high inside a 100-high scroller, which leaves room to scroll. The positions
    // then follow the same tenth steps as the help window.
    PauseWindow* pause = screen.FindAs<PauseWindow>("pause");
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->GetScroller(), nullptr);
    EXPECT_TRUE(Press(pause, "btn_scrollDown"));
    EXPECT_TRUE(Press(pause, "btn_scrollDown"));
    EXPECT_NEAR(pause->GetScroller()->GetScrollPosition(), 0.2f, 1e-5f);
    EXPECT_TRUE(Press(pause, "btn_scrollUp"));
    EXPECT_NEAR(pause->GetScroller()->GetScrollPosition(), 0.1f, 1e-5f);
    // Only the two scroll button names are handled; any other name is refused.
    EXPECT_FALSE(Press(pause, "other"));
}

// --- The shipped help ---------------------------------------------------------------------

TEST(ShippedHelpTest, EveryTextScrollsToItsLastLine)
{
    // Both languages run the same checks, each on a fresh rig with its own staged string table.
    for (const char* language : {"en", "sp"}) {
        ScreenRig screen;
        // Only the help script, the hub parts it uses, their images and the default font are
        // staged.
        screen.Stage({"scripts/help.lua", "scripts/hubparts.lua", "images/hub/up.png", "images/hub/up_pressed.png",
                      "images/hub/up_over.png", "images/hub/down.png", "images/hub/down_pressed.png",
                      "images/hub/down_over.png", "images/hub/rail_top.png", "images/hub/rail_mid.png",
                      "images/hub/rail_bot.png", "images/hub/thumb.png", "images/hub/thumb_over.png",
                      "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png",
                      "fonts/default.mvec"});
        screen.UseStagedStrings(language);
        for (int code = 0; code <= 17; ++code) {
            const std::string label = Str(GetHelpText(code));
            // These are the same four codes that GetHelpText leaves without help.
            if (code == 5 || code == 6 || code == 8 || code == 12) {
                EXPECT_EQ(label, "");
                continue;
            }
            SCOPED_TRACE(std::string(language) + " code " + std::to_string(code));
            ASSERT_FALSE(label.empty());
            // Every code with help must have a real text in both languages.
            ASSERT_NE(label, "#####");
            // The code is set by its name in kWhereFromNames, as the scripts do, and the next line
            // checks that the name maps back to the same code.
            screen.Lua("SetWhereFrom('" + std::string(CAppState::kWhereFromNames[code]) + "')");
            ASSERT_EQ(screen.app->GetWhereFromCode(), code);
            // The shipped script builds the help window, and the window fills its text from the
            // current where-from code.
            ASSERT_EQ(screen.Lua("ReadFile('scripts/help.lua')"), "");
            HelpWindow* help = screen.FindAs<HelpWindow>("helpwindow");
            ASSERT_NE(help, nullptr);
            RScrollable* scroller = help->GetScroller();
            ASSERT_NE(scroller, nullptr);
            TText* text = screen.FindAs<TText>("txt_help_message");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(Str(text->GetText()), label);
            // Only texts too long to fit show the slider, and ten presses of a tenth each bring
            // those to the end.
            if (TSlider* slider = scroller->GetSlider(); slider != nullptr && (slider->GetFlags() & kWindowVisible)) {
                for (int i = 0; i < 10; ++i) {
                    TMessage down(kButtonPress, "btn_scrollDown");
                    help->OnMessage(down);
                }
                EXPECT_EQ(scroller->GetScrollPosition(), 1.0f);
            }
            const TRect bounds = text->GetTextBounds();
            // For every shipped text, scrolled to the end or not, the bottom of the last line must
            // sit within the scroller.
            EXPECT_LE(text->GetScreenRect().top + bounds.bottom, scroller->GetScreenRect().bottom)
                << "the last line is in view";
            // The top of the text may not sit more than the text's own height above the scroller's
            // top.
            EXPECT_GE(text->GetScreenRect().top + bounds.top, scroller->GetScreenRect().top - text->GetHeight());
            // The script also makes 'helpframe', so both windows are destroyed before the next
            // code opens them again.
            screen.Lua("DestroyWindow('helpwindow') DestroyWindow('helpframe')");
            screen.Pass();
        }
    }
}

}  // namespace
