// The credits roll in the screen harness: texts turned into mark-up (the
// column split, header spans, trimming, the header colour clamped), the
// columns read from a file (the screenful of empty lines, CR LF, long lines,
// a missing file, a font size of 0), the lines of all three columns equally
// tall, the timing on the hand-driven clock (intro pause, loop, a loop time
// of 0), and golden frames of a small roll at the start and at the end of a
// pass.
#include "screens/app/credits.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "ui/text_layout.h"

namespace {

using screen_test::ScreenRig;

constexpr char kWhite[] = "ffffffff";

TEST(CreditsTextTest, TextsBecomeMarkup)
{
    struct Case {
        const char* text;
        const char* markup;
    } const cases[] = {
        {"Music", "Music\n"},
        {"[Special thanks]", "<font color='ffffffff'>Special thanks</font>\n"},
        {"   indented   ", "indented\n"},
        {"\t tabs and blanks \t", "tabs and blanks\n"},
        {"Fonts: [DejaVu] Sans", "Fonts: <font color='ffffffff'>DejaVu</font> Sans\n"},
        // Nothing to show: a blank keeps the line as tall as the others.
        {"", " \n"},
        {"    ", " \n"},
        {"[]", "<font color='ffffffff'></font> \n"},
        // Bytes beyond ASCII go through unchanged (the file is UTF-8).
        {"M\xC3\xBAsica", "M\xC3\xBAsica\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TCredits::ConvertText(c.text, kWhite), c.markup);
    }
}

TEST(CreditsTextTest, HeaderColourTextIsClamped)
{
    struct Case {
        TColorF colour;
        const char* text;
    } const cases[] = {
        {TColorF(1.0f, 0.5f, 0.0f, 1.0f), "ff7f00ff"},
        {TColorF(1.0f, 1.0f, 1.0f, 1.0f), "ffffffff"},
        // Outside 0..1: two digits each, never three.
        {TColorF(1.5f, -0.5f, 2.0f, 1.0f), "ff00ffff"},
        {TColorF(0.2f, 0.4f, 0.6f, 0.0f), "336699"
                                          "00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCredits::FormatHeaderColor(c.colour), c.text);
}

class CreditsTest : public ::testing::Test {
protected:
    // A roll over the whole screen's top, of the file and the extra fields.
    TCredits* Make(const std::string& fields, int w = 400, int h = 600)
    {
        const std::string script = "TCredits{ name = 'credits', x = 0, y = 0, w = " + std::to_string(w) +
                                   ", h = " + std::to_string(h) + ", " + fields + " }()";
        EXPECT_EQ(screen.Lua(script), "");
        return screen.FindAs<TCredits>("credits");
    }
    // Draws a frame at the clock's current time.
    void Draw() { screen.DrawFrame(); }

    ScreenRig screen;
};

int CountLines(const std::string& text)
{
    int count = 0;
    for (const char c : text)
        count += c == '\n';
    return count;
}

TEST_F(CreditsTest, LinesGoToTheirColumns)
{
    screen.Write("credits/test.txt", "Music|Studio\n[Special thanks]\n   indented   \nLeft|Right|more\n");
    TCredits* credits = Make("file = 'credits/test.txt', fontsize = 20, columnwidth = 150, columngap = 20");
    ASSERT_NE(credits, nullptr);
    // 600 / 20 = 30 empty lines close each column.
    std::string tail;
    for (int i = 0; i < 30; ++i)
        tail += " \n";
    EXPECT_EQ(credits->GetLeftText(), " \nMusic\n \n \nLeft\n" + tail);
    EXPECT_EQ(credits->GetRightText(), " \nStudio\n \n \nRight|more\n" + tail);
    EXPECT_EQ(credits->GetCentreText(), " \n \n<font color='ffffffff'>Special thanks</font>\nindented\n \n" + tail);
    EXPECT_EQ(CountLines(credits->GetLeftText()), 35);
}

TEST_F(CreditsTest, ColumnsStayInLine)
{
    // Every line of every column is one font size tall, so the pairs and
    // the centred lines scroll together.
    screen.Write("credits/test.txt", "[Fonts]\nDejaVu Sans|free\n\n[Voices]\nspeech|GPL\n");
    TCredits* credits = Make("file = 'credits/test.txt', fontsize = 24, columnwidth = 180, columngap = 20");
    ASSERT_NE(credits, nullptr);
    for (const TTextLayout* layout :
         {credits->GetLeftLayout(), credits->GetRightLayout(), credits->GetCentreLayout()}) {
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->GetLineCount(), credits->GetLeftLayout()->GetLineCount());
        for (const TTextLine& line : layout->GetLines())
            ASSERT_EQ(line.height, 24);
    }
    // Two copies of 1 + 5 + 600 / 24 lines.
    EXPECT_EQ(credits->GetScrollDistance(), (1 + 5 + 25) * 24);
}

TEST_F(CreditsTest, FilesReadWhole)
{
    const std::string long1023(1023, 'a');
    const std::string long1024 = std::string(1000, 'b') + "|" + std::string(23, 'c');
    struct Case {
        const char* what;
        std::string bytes;
        std::string twin;  // the file that must read the same
    } const cases[] = {
        {"CR LF", "[A]\r\nB|C\r\n\r\nD\r\n", "[A]\nB|C\n\nD\n"},
        {"no line end at the end", "A\nB|C", "A\nB|C\n"},
        {"a line of 1,023 bytes", long1023 + "\nnext\n", long1023 + "\nnext\n"},
        {"a line of 1,024 bytes", long1024 + "\nnext\n", long1024 + "\nnext\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.Write("credits/a.txt", c.bytes);
        screen.Write("credits/b.txt", c.twin);
        TCredits* a = Make("file = 'credits/a.txt'");
        ASSERT_NE(a, nullptr);
        a->SetName("a");
        TCredits* b = Make("file = 'credits/b.txt'");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->GetLeftText(), b->GetLeftText());
        EXPECT_EQ(a->GetRightText(), b->GetRightText());
        EXPECT_EQ(a->GetCentreText(), b->GetCentreText());
        EXPECT_EQ(a->GetLeftText().find('\r'), std::string::npos);
        screen.Lua("DestroyWindow('a') DestroyWindow('credits')");
        screen.Pass();
    }
    // Nothing of the long lines was lost or split.
    screen.Write("credits/long.txt", long1023 + "\n" + long1024 + "\n");
    TCredits* credits = Make("file = 'credits/long.txt'");
    ASSERT_NE(credits, nullptr);
    EXPECT_NE(credits->GetCentreText().find("\n" + long1023 + "\n"), std::string::npos);
    EXPECT_NE(credits->GetLeftText().find("\n" + std::string(1000, 'b') + "\n"), std::string::npos);
    EXPECT_NE(credits->GetRightText().find("\n" + std::string(23, 'c') + "\n"), std::string::npos);
    EXPECT_EQ(CountLines(credits->GetLeftText()), 1 + 2 + 600 / 16);
}

TEST_F(CreditsTest, WithoutAFileTheColumnsAreEmpty)
{
    for (const char* fields : {"file = 'credits/none.txt'", "time = 1000"}) {
        SCOPED_TRACE(fields);
        screen.rig.log.Clear();
        TCredits* credits = Make(fields, 400, 160);
        ASSERT_NE(credits, nullptr);
        EXPECT_TRUE(screen.rig.log.Has("TCredits: cannot open the credits file"));
        std::string empty;
        for (int i = 0; i < 1 + 160 / 16; ++i)
            empty += " \n";
        EXPECT_EQ(credits->GetCentreText(), empty);
        EXPECT_EQ(credits->GetLeftText(), empty);
        Draw();  // draws nothing, and does not fail
        screen.Lua("DestroyWindow('credits')");
        screen.Pass();
    }
}

TEST_F(CreditsTest, FontSizeBelowOneTakesSixteen)
{
    screen.Write("credits/test.txt", "A\n");
    for (const char* size : {"0", "-4"}) {
        TCredits* credits = Make(std::string("file = 'credits/test.txt', time = 1000, fontsize = ") + size, 400, 160);
        ASSERT_NE(credits, nullptr);
        EXPECT_EQ(credits->GetFontSize(), 16);
        EXPECT_EQ(CountLines(credits->GetLeftText()), 2 + 10);
        Draw();
        screen.rig.now += 500;
        Draw();
        EXPECT_GT(credits->GetLineOffset(), 0.0f);
        screen.Lua("DestroyWindow('credits')");
        screen.Pass();
    }
}

TEST_F(CreditsTest, StillDuringTheIntroThenLoops)
{
    screen.Write("credits/test.txt", "A|B\nC\nD|E\nF\n");
    TCredits* credits = Make(
        "file = 'credits/test.txt', fontsize = 20, columnwidth = 150, time = 30000, intropause = 2000", 400, 600);
    ASSERT_NE(credits, nullptr);
    const int32_t distance = credits->GetScrollDistance();
    ASSERT_EQ(distance, (1 + 4 + 30) * 20);
    // The clock runs before the roll appears: the pause counts from the
    // first draw.
    screen.rig.now += 5000;
    struct Step {
        uint32_t after;  // ms since the first draw
        float lines;
    } const steps[] = {
        {0, 0.0f},
        {1000, 0.0f},
        {2000, 0.0f},
        {2000 + 15000, static_cast<float>(distance / 2) / 20.0f},
        {2000 + 29999, static_cast<float>(static_cast<int64_t>(distance) * 29999 / 30000) / 20.0f},
        {2000 + 30000, 0.0f},
        {2000 + 45000, static_cast<float>(distance / 2) / 20.0f},
    };
    const uint32_t first = screen.rig.now;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        screen.rig.now = first + step.after;
        Draw();
        EXPECT_FLOAT_EQ(credits->GetLineOffset(), step.lines);
        EXPECT_FLOAT_EQ(credits->GetLeftLayout()->GetFirstLine(), step.lines);
        EXPECT_FLOAT_EQ(credits->GetCentreLayout()->GetFirstLine(), step.lines);
    }
}

TEST_F(CreditsTest, LongRollsAndLoopsDoNotOverflow)
{
    // 3,000 lines of 40 pixels and a loop of an hour: distance x phase is
    // beyond 32 bits.
    std::string file;
    for (int i = 0; i < 3000; ++i)
        file += "line\n";
    screen.Write("credits/test.txt", file);
    TCredits* credits = Make("file = 'credits/test.txt', fontsize = 40, columnwidth = 150, time = 3600000", 400, 400);
    ASSERT_NE(credits, nullptr);
    const int32_t distance = credits->GetScrollDistance();
    ASSERT_EQ(distance, (1 + 3000 + 10) * 40);
    Draw();
    screen.rig.now += 3599999;
    Draw();
    const int64_t pixels = int64_t{distance} * 3599999 / 3600000;
    EXPECT_FLOAT_EQ(credits->GetLineOffset(), static_cast<float>(pixels) / 40.0f);
}

TEST_F(CreditsTest, NoLoopTimeStandsStill)
{
    screen.Write("credits/test.txt", "A\nB\n");
    for (const char* time : {"0", "-100"}) {
        TCredits* credits = Make(std::string("file = 'credits/test.txt', time = ") + time, 400, 160);
        ASSERT_NE(credits, nullptr);
        Draw();
        screen.rig.now += 12345;
        Draw();
        EXPECT_EQ(credits->GetLineOffset(), 0.0f);
        screen.Lua("DestroyWindow('credits')");
        screen.Pass();
    }
}

// The roll is drawn again only where it is and only when it has moved: not
// during the intro pause, then at each new pixel, no more often than the
// task's shortest tick; a roll that stands still stops its task.
TEST_F(CreditsTest, RedrawsItsPartWhenTheRollMoves)
{
    screen.Write("credits/test.txt", "A\n");
    TCredits* credits = Make("file = 'credits/test.txt', fontsize = 20, time = 20000, intropause = 500", 400, 160);
    ASSERT_NE(credits, nullptr);
    ASSERT_EQ(credits->GetScrollDistance(), 400);  // 400 pixels a pass of 20 s
    Draw();
    const uint32_t first = screen.rig.now;
    struct Delay {
        uint32_t after;  // ms since the first draw
        uint32_t wait;
    } const delays[] = {
        {0, 500 + 50},      // the intro, then 20000 / 400 ms for a pixel
        {499, 1 + 50},      //
        {553, 47},          // 1 pixel at phase 53; 2 pixels at phase 100
        {500 + 19990, 10},  // the last pixel; then the pass starts again
        {500 + 20000, 50},  //
    };
    for (const Delay& delay : delays)
        EXPECT_EQ(credits->GetNextChangeDelay(first + delay.after), delay.wait) << delay.after;

    TWindowManager& manager = *screen.rig.ui.manager;
    screen.Pass(TCredits::kFrameDelay);  // the intro: nothing moved
    EXPECT_FALSE(manager.IsInvalidated());
    screen.Pass(550 - TCredits::kFrameDelay - 1);
    EXPECT_FALSE(manager.IsInvalidated()) << "nothing runs before the roll moves";
    screen.Pass(1);
    ASSERT_TRUE(manager.IsInvalidated());
    EXPECT_FALSE(manager.IsWholeScreenInvalidated());
    EXPECT_EQ(manager.GetInvalidRect(), credits->GetScreenRect());
    Draw();
    EXPECT_FLOAT_EQ(credits->GetLineOffset(), 1.0f / 20.0f);

    // A roll that never moves lets its task stand still.
    screen.Write("credits/still.txt", "A\n");
    screen.Lua("DestroyWindow('credits')");
    screen.Pass();
    TCredits* still = Make("file = 'credits/still.txt', time = 0", 400, 160);
    ASSERT_NE(still, nullptr);
    Draw();
    screen.Pass(TCredits::kFrameDelay);
    ASSERT_NE(still->GetWindowAnim(), nullptr);
    EXPECT_TRUE(still->GetWindowAnim()->IsStopped());
    EXPECT_FALSE(manager.IsInvalidated());
}

TEST_F(CreditsTest, GoldenFrames)
{
    screen.Write("credits/test.txt", "[Credits]\n\nWords|Lists\nVoices|Speech\n\n[Thanks]\nEveryone who types\n");
    TCredits* credits = Make(
        "file = 'credits/test.txt', fontsize = 20, columnwidth = 140, columngap = 20, time = 4000, "
        "fontcolor = { 0.9, 0.9, 0.9, 1 }, headercolor = { 1, 0.75, 0.25, 1 }",
        320, 200);
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "credits_roll_start", "screens"));
    screen.rig.now += 3990;
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "credits_roll_end", "screens"));
}

}  // namespace
