// Billboards: shrinking to fit, the game-font name, placement, literal
// mark-up characters before and after the display's textures are restored,
// and the textures they let go of; the typing ticker's two lines; the
// countdown's texts and steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/task.h"
#include "games/framework/game.h"
#include "games/framework/game_text.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/texture_data.h"
#include "screens/app/markup_text.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/text_test_support.h"
#include "ui/font_cache.h"
#include "ui/text_layout.h"

using namespace TolvaGames;

namespace {

const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The text tests' committed font under both names a billboard uses.
class GameTextTest : public ::testing::Test {
protected:
    GameTextTest()
    {
        const std::vector<uint8_t> font = text_test::SampleFont();
        const std::string bytes(font.begin(), font.end());
        rig.screen.Write("fonts/arial.mvec", bytes);
        rig.screen.Write("fonts/couriermono.mvec", bytes);
        ClearFontCache();
        game = rig.AddGame<KGame>();
    }

    std::shared_ptr<KBillboard> Billboard(const char* text, uint32_t size, TRect rect, bool shrink = true,
                                          bool monospace = false)
    {
        return (new KBillboard(game, text, size, kWhite, rect.left, rect.top, rect.right, rect.bottom, shrink,
                               monospace))
            ->GetSharedThis();
    }

    // Whether the text laid out at `size` in the game font fits `width` x
    // `height`, as the billboard measures it.
    static bool FitsAt(const char* text, int size, int width, int height)
    {
        auto layout = CreateTextLayout(text, width, height, kTextCenter | kTextMiddle, GetGameFontName(), size, kWhite);
        const TRect bounds = layout->GetBounds(1.0f);
        return bounds.left >= 0 && bounds.top >= 0 && bounds.right <= width && bounds.bottom <= height;
    }

    static platform::Surface& Pixels(const KBillboard& billboard)
    {
        return *billboard.GetGraphic()->GetTexture()->GetData()->GetSurface();
    }
    static std::vector<uint32_t> Copy(const platform::Surface& surface)
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                pixels.push_back(surface.Pixel(x, y));
        return pixels;
    }
    static void RunRestoreList() { TPlatform::Get()->GetRestoreList().Update(TTaskList::kModeNormal); }

    game_test::GameRig rig;
    KGame* game = nullptr;
};

TEST_F(GameTextTest, ShrinkStepsCompoundInDoubleAndDifferFromTheLessonLabels)
{
    const std::vector<uint32_t> fromThirty = {27, 21, 14, 8, 4, 1};
    uint32_t size = 30;
    for (int step = 1; step <= 6; ++step) {
        size = KBillboard::ShrunkSize(size, step);
        EXPECT_EQ(size, fromThirty[step - 1]) << "step " << step;
    }
    // The lesson screens' label steps by 0.1f widened, which gives 26 here.
    EXPECT_EQ(KBillboard::ShrunkSize(30, 1), 27u);
    EXPECT_EQ(KBillboard::ShrunkSize(0, 3), 0u);
    EXPECT_EQ(KBillboard::ShrunkSize(30, 11), 0u);  // past the tenth step: nothing, never a wrapped size
}

TEST_F(GameTextTest, ShrinkToFitKeepsTheSizeDrawn)
{
    // Fits at once: the size stays, never grows.
    auto fits = Billboard("Hi", 20, TRect(0, 0, 300, 80));
    EXPECT_EQ(fits->GetFontSize(), 20u);

    // Never fits: 30, 27, 21, 14, 8, 4, and the step to 1 is rejected. The
    // picture is the layout at 4 and the size kept is 4, so the next text
    // and a restore start from a readable size.
    const char* const kLong = "A text far too long for its little box";
    ASSERT_FALSE(FitsAt(kLong, 4, 30, 6));
    auto never = Billboard(kLong, 30, TRect(0, 0, 30, 6));
    EXPECT_EQ(never->GetFontSize(), 4u);
    ASSERT_TRUE(never->GetGraphic());
    const std::vector<uint32_t> drawn = Copy(Pixels(*never));
    RunRestoreList();
    EXPECT_EQ(never->GetFontSize(), 4u);
    EXPECT_EQ(Copy(Pixels(*never)), drawn);  // the same picture again

    // Fits part of the way down: the first size of the sequence that fits.
    const int width = 160;
    const int height = 40;
    const char* const kWord = "Shrinking words";
    ASSERT_FALSE(FitsAt(kWord, 30, width, height));
    uint32_t expected = 30;
    for (int step = 1; !FitsAt(kWord, static_cast<int>(expected), width, height); ++step)
        expected = KBillboard::ShrunkSize(expected, step);
    ASSERT_GE(expected, 4u);
    auto part = Billboard(kWord, 30, TRect(0, 0, width, height));
    EXPECT_EQ(part->GetFontSize(), expected);
    // A later text starts from the kept size, even one that would fit larger.
    part->SetText("a");
    EXPECT_EQ(part->GetFontSize(), expected);

    // Without the flag nothing shrinks.
    EXPECT_EQ(Billboard(kLong, 30, TRect(0, 0, 30, 6), false)->GetFontSize(), 30u);
}

TEST_F(GameTextTest, MonospaceSwitchesTheGameFontForLaterBillboards)
{
    EXPECT_STREQ(GetGameFontName().CStr(), "fonts/arial.mvec");
    Billboard("plain", 20, TRect(0, 0, 100, 40));
    EXPECT_STREQ(GetGameFontName().CStr(), "fonts/arial.mvec");
    Billboard("mono", 20, TRect(0, 0, 100, 40), false, true);
    EXPECT_STREQ(GetGameFontName().CStr(), "fonts/couriermono.mvec");
    Billboard("plain again", 20, TRect(0, 0, 100, 40));
    EXPECT_STREQ(GetGameFontName().CStr(), "fonts/couriermono.mvec");
}

TEST_F(GameTextTest, ThePictureIsCentredOnTheRectangle)
{
    struct Case {
        TRect rect;
        float x;
        float y;
    };
    const Case cases[] = {
        {TRect(0, 0, 100, 40), 50.0f, 20.0f},
        {TRect(265, 622, 735, 651), 500.0f, 636.5f},
        {TRect(-20, 10, 20, 11), 0.0f, 10.5f},
    };
    for (const Case& c : cases) {
        auto billboard = Billboard("x", 20, c.rect);
        EXPECT_FLOAT_EQ(billboard->GetPosition().x, c.x);
        EXPECT_FLOAT_EQ(billboard->GetPosition().y, c.y);
        ASSERT_TRUE(billboard->GetGraphic());
        EXPECT_EQ(billboard->GetGraphic()->GetTexture()->GetWidth(), c.rect.right - c.rect.left);
        EXPECT_EQ(billboard->GetGraphic()->GetTexture()->GetHeight(), c.rect.bottom - c.rect.top);
    }
}

TEST_F(GameTextTest, AnEmptyOrInvertedRectangleGivesNoPicture)
{
    for (const TRect& rect : {TRect(10, 10, 10, 40), TRect(0, 0, 100, 0), TRect(100, 40, 0, 0)}) {
        rig.screen.rig.log.Clear();
        auto billboard = Billboard("nothing", 20, rect);
        EXPECT_FALSE(billboard->GetGraphic());
        EXPECT_EQ(rig.screen.rig.log.Count("KBillboard: the rectangle"), 1);
        billboard->SetText("still nothing");
        RunRestoreList();
        EXPECT_FALSE(billboard->GetGraphic());
    }
}

TEST_F(GameTextTest, MarkupCharactersStayLiteralAcrossARestore)
{
    // The colour tag stays a tag (the engine ends it at its escaped '>').
    auto billboard = Billboard("a<b\\c <font color='ff0000'>x</font>", 20, TRect(0, 0, 200, 40), false);
    EXPECT_STREQ(billboard->GetText().CStr(), "a\\<b\\\\c <font color='ff0000'\\>x</font>");
    const std::vector<uint32_t> before = Copy(Pixels(*billboard));

    // The same text escaped once more would show a backslash before '<'
    // and two for the one: a different picture.
    auto twice = Billboard(billboard->GetText().CStr(), 20, TRect(0, 0, 200, 40), false);
    EXPECT_NE(Copy(Pixels(*twice)), before);

    billboard->SetPosition(7.0f, 9.0f, 0);
    const std::shared_ptr<TSprite> old = billboard->GetGraphic();
    RunRestoreList();
    EXPECT_NE(billboard->GetGraphic(), old);
    EXPECT_EQ(Copy(Pixels(*billboard)), before);
    EXPECT_STREQ(billboard->GetText().CStr(), "a\\<b\\\\c <font color='ff0000'\\>x</font>");
    EXPECT_FLOAT_EQ(billboard->GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ(billboard->GetPosition().y, 9.0f);

    // The x is red: some pixel is strongly red and not white.
    bool red = false;
    for (uint32_t pixel : before) {
        const uint32_t r = (pixel >> 16) & 0xFF;
        const uint32_t g = (pixel >> 8) & 0xFF;
        red = red || ((pixel >> 24) > 0x80 && r > 0xC0 && g < 0x40);
    }
    EXPECT_TRUE(red);
}

TEST_F(GameTextTest, ARestoreDrawsInTheFontOfTheLastRendering)
{
    // A second face under the monospace name, so the two names draw apart.
    const std::vector<uint8_t> other = text_test::ReadFile(std::string(TOLVA_TEST_DATA) + "/fonts/sample.mvec");
    rig.screen.Write("fonts/couriermono.mvec", std::string(other.begin(), other.end()));
    ClearFontCache();

    auto billboard = Billboard("Restore me", 20, TRect(0, 0, 160, 40), false);
    const std::vector<uint32_t> drawn = Copy(Pixels(*billboard));
    EXPECT_NE(Copy(Pixels(*Billboard("Restore me", 20, TRect(0, 0, 160, 40), false, true))), drawn);
    ASSERT_STREQ(GetGameFontName().CStr(), "fonts/couriermono.mvec");
    RunRestoreList();
    EXPECT_EQ(Copy(Pixels(*billboard)), drawn);
}

TEST_F(GameTextTest, OldPicturesAndRefreshTasksAreLetGo)
{
    TTaskList& restore = TPlatform::Get()->GetRestoreList();
    const int tasks = restore.Count();
    auto billboard = Billboard("0", 20, TRect(0, 0, 80, 30));
    EXPECT_EQ(restore.Count(), tasks + 1);

    const int32_t sprites = TSprite::GetLivingCount();
    std::vector<std::weak_ptr<TTexture>> textures;
    for (int i = 0; i < 1000; ++i) {
        textures.push_back(billboard->GetGraphic()->GetTexture());
        billboard->SetText(TSharedString::Format("%d", i));
    }
    EXPECT_EQ(TSprite::GetLivingCount(), sprites);
    int alive = 0;
    for (const std::weak_ptr<TTexture>& texture : textures)
        alive += texture.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0);

    billboard.reset();
    EXPECT_EQ(restore.Count(), tasks);
    RunRestoreList();  // nothing left that points at the dead billboard
}

// --- The ticker ----------------------------------------------------------------------

std::string Spaces(size_t count)
{
    return std::string(count, ' ');
}

// A line with the columns under '^' in the mask in red, as the ticker marks
// them.
std::string Marked(const std::string& plain, const std::string& mask)
{
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i)
        out += i < mask.size() && mask[i] == '^' ? "<font color='ff0000'>" + std::string(1, plain[i]) + "</font>"
                                                 : std::string(1, plain[i]);
    return out;
}

const char kLong[] = "the quick brown fox jumps over the lazy dog";
// A lesson's bytes: '<', a backslash and n with tilde in Windows-1252.
const char kMarkup[] = "a<b\\c\xF1"
                       "d";

TEST_F(GameTextTest, TickerLinesKeepTwentyFourColumnsAndMarkWrongKeys)
{
    struct Case {
        const char* name;
        const char* target;
        std::string keys;   // typed, in order
        std::string marks;  // '+' correct, '-' wrong
        std::string upper;
        std::string lower;
        std::string mask;  // '^': red in the lower line
    };
    const Case cases[] = {
        {"short, built", "abc", "", "", Spaces(11) + "abc" + Spaces(10), Spaces(11) + "_" + Spaces(12), ""},
        {"short, one wrong key", "abc", "x", "-", Spaces(11) + "abc" + Spaces(10), Spaces(11) + "x_" + Spaces(11),
         "           ^ ^"},
        {"long, built", kLong, "", "", Spaces(11) + "the quick br" + Spaces(1), Spaces(11) + "_" + Spaces(12), ""},
        // Before 12 keys a column is red where it differs from the target
        // line above it: the wrong key, and the blanks under text to come.
        {"long, 11 keys", kLong, "thexquick b", "+++-+++++++", " the quick brown fox jum", " thexquick b_" + Spaces(11),
         "    ^        ^^^ ^^^ ^^^"},
        {"long, 12 keys", kLong, "thexquick br", "+++-++++++++", "the quick brown fox jum ",
         "thexquick br_" + Spaces(11), "   ^         ^^ ^^^ ^^^ "},
        // From 13 keys on the marks decide: only the last 12 keys show.
        {"long, 13 keys", kLong, "thexquick brp", "+++-++++++++-", "he quick brown fox jump ",
         "hexquick brp_" + Spaces(11), "  ^        ^"},
        {"long, 30 keys", kLong, "thexquick brown fox kumps oveq", "+++-++++++++++++++++-++++++++-",
         "x jumps over the lazy d ", "x kumps oveq_" + Spaces(11), "  ^        ^"},
        {"mark-up, wrong backslash", kMarkup, "a\\", "+-", Spaces(10) + kMarkup + Spaces(7),
         Spaces(10) + "a\\_" + Spaces(11), "           ^ ^^^^"},
        {"mark-up, wrong '<'", kMarkup, "a<<", "++-", Spaces(9) + kMarkup + Spaces(8), Spaces(9) + "a<<_" + Spaces(11),
         "           ^ ^^^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.keys.size(), c.marks.size());
        ASSERT_EQ(c.upper.size(), 24u);
        ASSERT_EQ(c.lower.size(), 24u);
        for (bool small : {false, true}) {
            SetGameFontName("fonts/arial.mvec");
            auto ticker = KGameText::Create(game, c.target, small, kWhite);
            EXPECT_STREQ(GetGameFontName().CStr(), "fonts/couriermono.mvec");
            for (size_t i = 0; i < c.keys.size(); ++i) {
                const TSharedString key(&c.keys[i], 1);
                if (c.marks[i] == '+')
                    ticker->OnCorrect(key);
                else
                    ticker->OnError(key);
            }
            EXPECT_EQ(ticker->GetCount(), static_cast<int>(c.keys.size()));
            EXPECT_STREQ(ticker->GetTargetBillboard()->GetText().CStr(),
                         EscapeMarkupExceptTags(c.upper.c_str()).CStr());
            const std::string marked = Marked(c.lower, c.mask);
            EXPECT_STREQ(ticker->GetTypedBillboard()->GetText().CStr(),
                         EscapeMarkupExceptTags(TSharedString(marked.data(), static_cast<int>(marked.size()))).CStr());
        }
    }
}

TEST_F(GameTextTest, TickerLayouts)
{
    struct Case {
        bool small;
        TRect upper;
        TRect lower;
        uint32_t size;
    };
    const Case cases[] = {
        {false, TRect(265, 622, 735, 651), TRect(265, 651, 735, 680), 25},
        {true, TRect(240, 625, 760, 650), TRect(240, 650, 760, 675), 20},
    };
    for (const Case& c : cases) {
        auto ticker = KGameText::Create(game, "abc", c.small, kWhite);
        ASSERT_EQ(ticker->GetChildren().size(), 2u);
        EXPECT_EQ(ticker->GetChildren()[0], ticker->GetTargetBillboard());
        EXPECT_EQ(ticker->GetChildren()[1], ticker->GetTypedBillboard());
        const std::pair<const KBillboard*, TRect> lines[] = {{ticker->GetTargetBillboard().get(), c.upper},
                                                             {ticker->GetTypedBillboard().get(), c.lower}};
        for (const auto& [billboard, rect] : lines) {
            EXPECT_EQ(billboard->GetFontSize(), c.size);
            EXPECT_FLOAT_EQ(billboard->GetPosition().x, (rect.left + rect.right) * 0.5f);
            EXPECT_FLOAT_EQ(billboard->GetPosition().y, (rect.top + rect.bottom) * 0.5f);
            EXPECT_EQ(billboard->GetGraphic()->GetTexture()->GetWidth(), rect.right - rect.left);
        }
    }
}

TEST_F(GameTextTest, TrailingBlanksCountInACentredLine)
{
    // The ticker's lines are centred: a character keeps its column only when
    // the blanks after the last letter take their room.
    const auto width = [](const std::string& text) {
        auto layout = CreateTextLayout(text.c_str(), 600, 40, kTextCenter | kTextMiddle, "fonts/couriermono.mvec", 20,
                                       kWhite);
        const TRect bounds = layout->GetBounds(1.0f);
        return bounds.right - bounds.left;
    };
    // The bounds hold the letter's own box: a pixel apart at either end.
    EXPECT_NEAR(width("a" + Spaces(23)), width(Spaces(23) + "a"), 1);
    EXPECT_GT(width("a" + Spaces(23)), width("a"));
}

// --- The countdown -------------------------------------------------------------------

TEST_F(GameTextTest, TimeTexts)
{
    const std::pair<float, const char*> cases[] = {
        {150.0f, "2:30"},   {59.9f, "0:59"}, {0.0f, "0:00"},  {60.0f, "1:00"},   {0.99f, "0:00"},
        {3600.0f, "60:00"}, {-5.0f, "0:00"}, {-0.5f, "0:00"}, {-125.0f, "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_STREQ(KGameTimer::TimeText(seconds).CStr(), text) << seconds;
}

class CountdownTest : public GameTextTest {
protected:
    std::shared_ptr<KGameTimer> Timer(int seconds)
    {
        return KGameTimer::Create(game, seconds, 0, 0, 154, 53, kWhite, 512.0f, 40.0f);
    }
    // The label's text as shown (unescaped: time texts hold no mark-up).
    static std::string Shown(const KGameTimer& timer) { return timer.GetLabel()->GetText().CStr(); }
};

TEST_F(CountdownTest, RunsDownAtTicksAndRendersOnlyWhenTheTextChanges)
{
    auto timer = Timer(60);
    EXPECT_TRUE(timer->IsExpired());
    EXPECT_EQ(Shown(*timer), "1:00");
    ASSERT_EQ(timer->GetChildren().size(), 1u);
    EXPECT_EQ(timer->GetChildren()[0], timer->GetLabel());
    EXPECT_FLOAT_EQ(timer->GetLabel()->GetPosition().x, 512.0f);
    EXPECT_FLOAT_EQ(timer->GetLabel()->GetPosition().y, 40.0f);
    timer->Update(5000);  // idle: nothing runs
    EXPECT_EQ(Shown(*timer), "1:00");

    timer->Start(game);
    EXPECT_FALSE(timer->IsExpired());
    int renders = 0;
    std::shared_ptr<TSprite> picture = timer->GetLabel()->GetGraphic();
    std::string at30_5;
    int32_t expiredAt = -1;
    for (int32_t t = 20; t <= 61000; t += 20) {
        timer->Update(t);
        if (timer->GetLabel()->GetGraphic() != picture) {
            picture = timer->GetLabel()->GetGraphic();
            ++renders;
            // Every rendering goes back to the label position.
            EXPECT_FLOAT_EQ(timer->GetLabel()->GetPosition().x, 512.0f);
            EXPECT_FLOAT_EQ(timer->GetLabel()->GetPosition().y, 40.0f);
        }
        if (t == 30500)
            at30_5 = Shown(*timer);
        if (expiredAt < 0 && timer->IsExpired())
            expiredAt = t;
    }
    EXPECT_EQ(at30_5, "0:29");
    EXPECT_EQ(Shown(*timer), "0:00");
    EXPECT_EQ(renders, 60);  // once a second, 0:59 down to 0:00
    EXPECT_GE(expiredAt, 60000);
    EXPECT_LE(expiredAt, 60020);
    EXPECT_EQ(timer->GetRemaining(), 0.0f);
}

TEST_F(CountdownTest, JumpsRestartsAndTimeGoingBack)
{
    auto timer = Timer(60);
    timer->Start(game);
    timer->Update(5000);  // the whole jump at once
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 55.0f);
    EXPECT_EQ(Shown(*timer), "0:55");

    // A time before the last one changes nothing, and the steps go on from
    // the last time seen.
    timer->Update(1000);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 55.0f);
    EXPECT_FALSE(timer->IsExpired());
    timer->Update(6000);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 54.0f);

    // A second Start runs from the full time and from the game's time now.
    rig.Step(200);
    ASSERT_EQ(game->GetElapsedTime(), 200);
    timer->Start(game);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 60.0f);
    timer->Update(1200);
    EXPECT_FLOAT_EQ(timer->GetRemaining(), 59.0f);
    EXPECT_EQ(Shown(*timer), "0:59");

    timer->Update(70000);
    EXPECT_TRUE(timer->IsExpired());
    EXPECT_EQ(Shown(*timer), "0:00");
    timer->Start(game);
    EXPECT_FALSE(timer->IsExpired());
}

TEST_F(CountdownTest, ANegativeTotalShowsNoTimeAndExpiresAtOnce)
{
    auto timer = Timer(-5);
    EXPECT_EQ(Shown(*timer), "0:00");
    timer->Start(game);
    EXPECT_FALSE(timer->IsExpired());
    timer->Update(0);
    EXPECT_TRUE(timer->IsExpired());
    EXPECT_EQ(timer->GetRemaining(), 0.0f);
    EXPECT_EQ(Shown(*timer), "0:00");
}

}  // namespace

// --- What a player sees ----------------------------------------------------------------

namespace {

class GameTextSceneTest : public ::testing::Test {
protected:
    GameTextSceneTest()
    {
        rig.screen.Stage({"fonts/arial.mvec", "fonts/couriermono.mvec"});
        ClearFontCache();
        game = rig.AddGame<game_test::SceneGame>();
    }

    // 13 keys on the ticker, the 4th and the 11th wrong.
    static void Type(KGameText& ticker, const char* target)
    {
        for (int i = 0; i < 13; ++i) {
            if (i == 3 || i == 10)
                ticker.OnError("x");
            else
                ticker.OnCorrect(TSharedString(target + i, 1));
        }
    }

    game_test::GameRig rig;
    game_test::SceneGame* game = nullptr;
};

const char kSentence[] = "Pack my box with five dozen liquor jugs.";

TEST_F(GameTextSceneTest, TickerLabelAndCountdown)
{
    auto ticker = KGameText::Create(game, kSentence, false, TColorF(1.0f, 1.0f, 0.6f, 1.0f));
    Type(*ticker, kSentence);
    game->AddObject(ticker);

    // A label shrunk to fit its box, in the game font the ticker left.
    SetGameFontName("fonts/arial.mvec");
    auto label = (new KBillboard(game, "Words per minute: 42", 30, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 40, 40, 194, 93,
                                 true, false))
                     ->GetSharedThis();
    EXPECT_LT(label->GetFontSize(), 30u);
    game->AddObject(label);

    auto timer = KGameTimer::Create(game, 60, 0, 0, 154, 53, TColorF(1.0f, 0.8f, 0.2f, 1.0f), 900.0f, 60.0f);
    timer->Start(game);
    timer->Update(game->GetElapsedTime() + 400);
    ASSERT_STREQ(timer->GetLabel()->GetText().CStr(), "0:59");
    game->AddObject(timer);

    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "game_text_normal", "games"));
}

TEST_F(GameTextSceneTest, SmallTicker)
{
    auto ticker = KGameText::Create(game, kSentence, true, TColorF(1.0f, 1.0f, 0.6f, 1.0f));
    Type(*ticker, kSentence);
    game->AddObject(ticker);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "game_text_small", "games"));
}

}  // namespace
