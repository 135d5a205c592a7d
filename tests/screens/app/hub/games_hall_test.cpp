// The games hall in the screen harness: SetLessonType's table of names; the
// preview buttons under synthetic pointer moves on the hand-driven clock and
// the fake audio device (picture, texts and clip on entering, the resting
// ones on leaving, a clip per entry, a picture that does not load, a hall
// that is missing); the report button's two texts run by the real
// interpreter for the main script; and the shipped hall, reached from the
// classroom, pointed at and chosen, drawn at rest and pointed at.
#include "screens/app/hub/games_hall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/sound/sound_manager.h"
#include "render/texture.h"
#include "screens/app/hub/split9.h"
#include "screens/lesson/lesson_window.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sound/sound_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "ui/image.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;
using screen_test::VoiceClips;
using widget_test::MarkedPixels;

std::string TextOf(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TText::GetClassId()) ? Str(static_cast<TText*>(window)->GetText())
                                                                      : "(no text)";
}

// The picture an image window shows, by file name (without the "." and
// mask name that the texture's name ends with).
std::string PictureOf(TWindow* window)
{
    if (window == nullptr || !window->IsKindOf(TImage::GetClassId()))
        return "(no image window)";
    const std::shared_ptr<TTexture> texture = static_cast<TImage*>(window)->GetTexture();
    if (texture == nullptr)
        return "(none)";
    const std::string name = Str(texture->GetFileName());
    return name.substr(0, name.rfind('.'));
}

// --- SetLessonType ------------------------------------------------------------------------

const char kBareHall[] = "GamesWindow{ name = 'GamesWindow', x = 0, y = 0, w = 100, h = 100 }()";

TEST(GamesHallLessonTypeTest, TheFifteenNamesAndNothingElse)
{
    ScreenRig screen;
    ASSERT_EQ(screen.Lua(kBareHall), "");
    struct Case {
        const char* argument;  // Lua text of the argument
        int32_t stored;        // -1: nothing stored
    } const cases[] = {
        {"'LT_CHAMGAME'", 4},
        {"'LT_FLYGAME'", 5},
        {"'LT_RACEGAME'", 6},
        {"'LT_SUBGAME'", 7},
        {"'LT_GROCGAME'", 8},
        {"'LT_SPACEGAME'", 9},
        {"'LT_SPEED_TEST'", 11},
        {"'LT_PENGUIN_GAME'", 12},
        {"'LT_DNA'", 13},
        {"'LT_GUMBALLGAME'", 14},
        {"'LT_WATERRACEGAME'", 15},
        {"'LT_MAZEGAME'", 16},
        {"'LT_DOHRAYME'", 17},
        {"'LT_STARISBORN'", 18},
        {"'LT_SNAILSPACE'", 19},
        // Case counts; the whole text counts.
        {"'lt_chamgame'", -1},
        {"'LT_SPEED_TEST '", -1},
        {"''", -1},
        {"nil", -1},
        {"", -1},
        {"11", -1},
        {"{}", -1},
    };
    int named = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        constexpr int32_t kBefore = 3;
        SetGameHallLessonType(kBefore);
        ASSERT_EQ(screen.Lua(std::string("SetLessonType(") + c.argument + ")"), "");
        EXPECT_EQ(GetGameHallLessonType(), c.stored >= 0 ? c.stored : kBefore);
        EXPECT_NE(c.stored, 10) << "the catering game has no name here";
        named += c.stored >= 0 ? 1 : 0;
    }
    EXPECT_EQ(named, static_cast<int>(std::size(GamesWindow::kLessonTypes))) << "every name of the table is tried";
    ResetLessonWindowGlobalsForTests();
}

// --- The preview buttons --------------------------------------------------------------------

// A hall of the three controls and two entries: "a" with its picture and
// clip, "b" whose picture does not load and which has no clip.
const char kHall[] = R"(
GamesWindow{ name = 'GamesWindow', x = 0, y = 0, w = 1024, h = 768,
  Bitmap{ name = 'GameImage', image = 'rest.png', x = 400, y = 100 },
  Text{ name = 'GameTitle', label = 'rest_title', x = 400, y = 300, w = 400, h = 30 },
  Text{ name = 'GameBody', label = 'rest_body', x = 400, y = 340, w = 400, h = 30 },
  JPreviewButton{ name = 'a', x = 40, y = 100, w = 200, h = 40,
    previewtexture = 'a.png', resttexture = 'rest.png', gametitle = 'a_title', resttitle = 'rest_title',
    gamebody = 'a_body', restbody = 'rest_body', vofile = 'clip_a' },
  JPreviewButton{ name = 'b', x = 40, y = 200, w = 200, h = 40,
    previewtexture = 'missing.png', resttexture = 'rest.png', gametitle = 'b_title', resttitle = 'rest_title',
    gamebody = 'b_body', restbody = 'rest_body', vofile = '' },
}()
)";

class PreviewButtonTest : public ::testing::Test {
protected:
    PreviewButtonTest()
    {
        screen.SetStrings({{"rest_title", "Choose"},
                           {"rest_body", "Point at one"},
                           {"a_title", "Game A"},
                           {"a_body", "About A"},
                           {"b_title", "Game B"},
                           {"b_body", "About B"}});
        screen.rig.AddPicture("rest.png", 50, 40, MarkedPixels(50, 40, 0xFF808080u));
        screen.rig.AddPicture("a.png", 30, 20, MarkedPixels(30, 20, 0xFFC04040u));
        screen.Write("vo/en/clip_a.ogg", file_test::ReadBytes(sound_test::Fixture("tone_22050_mono.ogg")));
    }
    void Move(int x, int y) { screen.rig.ui.Send(kEventMouseMove, x, y); }

    ScreenRig screen;
};

TEST_F(PreviewButtonTest, EnteringAndLeavingAlternateThePreview)
{
    ASSERT_EQ(screen.Lua(kHall), "");
    GamesWindow* hall = screen.FindAs<GamesWindow>("GamesWindow");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetPreviewImage(), screen.Find("GameImage"));
    JPreviewButton* a = screen.FindAs<JPreviewButton>("a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsKindOf(TButton::GetClassId()));
    EXPECT_TRUE(a->IsKindOf(TLayeredWindow::GetClassId()));

    using Clips = std::vector<std::string>;
    struct Step {
        const char* what;
        int x, y;
        const char* picture;
        int width;  // of the image window
        const char* title;
        const char* body;
        Clips clips;  // spoken since the step before
    } const steps[] = {
        {"entering a", 140, 120, "a.png", 30, "Game A", "About A", {"vo/en/clip_a.ogg"}},
        {"moving over a", 150, 125, "a.png", 30, "Game A", "About A", {}},
        {"leaving a", 600, 600, "rest.png", 50, "Choose", "Point at one", {}},
        {"entering a again", 140, 120, "a.png", 30, "Game A", "About A", {"vo/en/clip_a.ogg"}},
        {"leaving a again", 600, 600, "rest.png", 50, "Choose", "Point at one", {}},
        // b's picture does not load: the shown one stays; b has no clip.
        {"entering b", 140, 220, "rest.png", 50, "Game B", "About B", {}},
        {"leaving b", 600, 600, "rest.png", 50, "Choose", "Point at one", {}},
        {"entering a after b", 140, 120, "a.png", 30, "Game A", "About A", {"vo/en/clip_a.ogg"}},
        // Straight from a to b: a leaves first, and b's picture fails.
        {"entering b from a", 140, 220, "rest.png", 50, "Game B", "About B", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        TSoundManager::Get()->StopStreams(1002);
        Move(step.x, step.y);
        if (step.x < 400)
            Move(step.x + 1, step.y);  // a move from a button reaches the next one on the next move
        EXPECT_EQ(PictureOf(screen.Find("GameImage")), step.picture);
        EXPECT_EQ(screen.Find("GameImage")->GetWidth(), step.width);
        EXPECT_EQ(TextOf(screen.Find("GameTitle")), step.title);
        EXPECT_EQ(TextOf(screen.Find("GameBody")), step.body);
        EXPECT_EQ(VoiceClips(), step.clips);
        EXPECT_EQ(a->IsRolledOver(), step.x < 400 && step.y < 200);
        EXPECT_EQ(a->GetState(), a->IsRolledOver() ? TButton::kStateOver : TButton::kStateNormal);
    }
}

TEST_F(PreviewButtonTest, WithoutTheHallTheyArePlainButtons)
{
    // No window named "GamesWindow" of the hall's kind: a plain window of
    // that name does not count.
    for (const char* holder : {"Window{ name = 'GamesWindow'", "Window{ name = 'holder'"}) {
        SCOPED_TRACE(holder);
        ScreenRig screen;
        screen.SetStrings({{"a_title", "Game A"}});
        screen.Write("vo/en/clip_a.ogg", file_test::ReadBytes(sound_test::Fixture("tone_22050_mono.ogg")));
        std::string script = kHall;
        script.replace(script.find("GamesWindow{ name = 'GamesWindow'"),
                       std::string("GamesWindow{ name = 'GamesWindow'").size(), holder);
        ASSERT_EQ(screen.Lua(script), "");
        JPreviewButton* a = screen.FindAs<JPreviewButton>("a");
        ASSERT_NE(a, nullptr);
        screen.rig.ui.Send(kEventMouseMove, 140, 120);
        EXPECT_TRUE(a->IsRolledOver());
        EXPECT_EQ(a->GetState(), TButton::kStateOver);
        EXPECT_EQ(TextOf(screen.Find("GameTitle")), "#####") << "the label of a table without it, untouched";
        EXPECT_EQ(VoiceClips(), std::vector<std::string>{});
        screen.rig.ui.Send(kEventMouseMove, 600, 600);
        EXPECT_FALSE(a->IsRolledOver());
        EXPECT_EQ(a->GetState(), TButton::kStateNormal);
    }
}

// --- The report button ----------------------------------------------------------------------

TEST(ReportButtonTest, TheTextsAreRunForTheMainScript)
{
    EXPECT_EQ(Str(JReportButton::RolloverText("summary")),
              "gTempFunction = function()  HandleRollover ( 'summary' ); end; table.insert( "
              "gCommandQueue,gTempFunction ); ");
    EXPECT_EQ(Str(JReportButton::RolloverText("it's\\")),
              "gTempFunction = function()  HandleRollover ( 'it\\'s\\\\' ); end; table.insert( "
              "gCommandQueue,gTempFunction ); ");
    EXPECT_STREQ(JReportButton::kUnrolloverText,
                 "gTempFunction = function()  HandleUnrollover(); end; table.insert( gCommandQueue,gTempFunction ); ");

    ScreenRig screen;
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_EQ(screen.Lua(R"(
      function HandleRollover(name) heard = (heard or '') .. 'in ' .. name .. ';' end
      function HandleUnrollover() heard = (heard or '') .. 'out;' end
      JReportButton{ name = "keys' tab\\", x = 100, y = 100, w = 120, h = 40 }()
    )"),
              "");
    JReportButton* tab = screen.FindAs<JReportButton>("keys' tab\\");
    ASSERT_NE(tab, nullptr);

    // Entering queues one function however many moves follow; the main
    // script runs it on its next turn with no further input.
    screen.rig.ui.Send(kEventMouseMove, 150, 120);
    screen.rig.ui.Send(kEventMouseMove, 160, 120);
    EXPECT_TRUE(tab->IsRolledOver());
    screen.Pass();
    screen.Pass();
    EXPECT_EQ(screen.rig.Global("heard"), "in keys' tab\\;");
    screen.rig.ui.Send(kEventMouseMove, 600, 600);
    EXPECT_FALSE(tab->IsRolledOver());
    screen.Pass();
    screen.Pass();
    EXPECT_EQ(screen.rig.Global("heard"), "in keys' tab\\;out;");
    EXPECT_EQ(tab->GetState(), TButton::kStateNormal);
}

// --- The shipped hall -----------------------------------------------------------------------

TEST(ShippedGamesHallTest, FromTheClassroomToTheSpeedTest)
{
    lesson_test::LessonRig screen;
    screen.Stage({"scripts/login.lua", "scripts/classroomwindow.lua", "scripts/hubparts.lua", "scripts/gameshall.lua",
                  "scripts/lessonwindow.lua", "scripts/yesno.lua", "scripts/help.lua", "strings/en/strings.xml",
                  "fonts/couriermono.mvec", "vo/en/games_speedtest.ogg", "images/lesson/goodjob.png",
                  "games/shark/preview.png"});
    for (const char* folder : {"images/games", "images/hub", "images/dialog"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_ASSET_DIR) + "/" + folder))
            screen.Stage({(std::string(folder) + "/" + entry.path().filename().string()).c_str()});
    }
    screen.UseStagedStrings();
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_NE(screen.FindAs<TWindow>("classroom"), nullptr);

    // The classroom's Games button opens the hall over it.
    ASSERT_TRUE(screen.ClickWindow("games"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);
    GamesWindow* hall = screen.FindAs<GamesWindow>("GamesWindow");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(screen.Lua("return GetWhereFrom()"), "FROMGAMEHALL");
    EXPECT_NE(screen.FindAs<KSplit9>("gameframe"), nullptr);
    EXPECT_EQ(TextOf(screen.Find("GameTitle")), "Choose a game");
    EXPECT_EQ(TextOf(screen.Find("welcome")), "Welcome, Ana!");
    screen.rig.ui.Send(kEventMouseMove, 1000, 20);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "games_hall_rest", "screens"));

    // Pointing at the speed test.
    TWindow* entry = screen.Find("game_lt_speed_test");
    ASSERT_NE(entry, nullptr);
    const TRect rect = entry->GetScreenRect();
    screen.rig.ui.Send(kEventMouseMove, rect.left + 20, rect.top + 20);
    EXPECT_EQ(PictureOf(screen.Find("GameImage")), "images/games/speedtest.png");
    EXPECT_EQ(TextOf(screen.Find("GameTitle")), "Speed test");
    EXPECT_EQ(VoiceClips(), std::vector<std::string>{"vo/en/games_speedtest.ogg"});
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "games_hall_pointed", "screens"));

    // The hall's help, over the hall (the pointer leaves the entry first).
    screen.rig.ui.Send(kEventMouseMove, 1000, 20);
    ASSERT_TRUE(screen.ClickWindow("helpbutton"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 3);
    EXPECT_EQ(TextOf(screen.Find("txt_help_message")).rfind("<b>Games hall</b>", 0), 0u);
    ASSERT_TRUE(screen.ClickWindow("close"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);

    // The column shows eight entries above the Classroom button; the ninth
    // lies below its view until the slider is dragged down, and can be
    // pointed at there. Dragged back up, the first entry shows again.
    TWindow* column = screen.Find("games_column");
    TWindow* slider = screen.Find("games_slider");
    TWindow* last = screen.Find("game_lt_subgame");
    ASSERT_NE(column, nullptr);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(slider->IsVisibleOnScreen());
    const auto dragThumb = [&](int fromY, int toY) {
        const TRect rail = slider->GetScreenRect();
        const int x = (rail.left + rail.right) / 2;
        screen.rig.ui.Send(kEventMouseMove, x, fromY);
        screen.rig.ui.Send(kEventMouseDown, x, fromY);
        screen.rig.ui.Send(kEventMouseMove, x, toY);
        screen.rig.ui.Send(kEventMouseUp, x, toY);
        screen.rig.ui.Send(kEventMouseMove, 1000, 20);
    };
    EXPECT_GT(last->GetScreenRect().bottom, column->GetScreenRect().bottom);
    dragThumb(slider->GetScreenRect().top + 10, slider->GetScreenRect().bottom + 40);
    const TRect shown = last->GetScreenRect();
    EXPECT_LE(shown.bottom, column->GetScreenRect().bottom);
    EXPECT_GE(shown.top, column->GetScreenRect().top);

    screen.rig.ui.Send(kEventMouseMove, shown.left + 20, shown.top + 20);
    EXPECT_EQ(TextOf(screen.Find("GameTitle")), "Shark race");
    screen.rig.ui.Send(kEventMouseMove, 1000, 20);
    dragThumb(slider->GetScreenRect().bottom - 10, slider->GetScreenRect().top - 40);
    EXPECT_EQ(screen.Find("game_lt_speed_test")->GetScreenRect().top, column->GetScreenRect().top);

    // Wherever the thumb is let go, the column shows whole entries; let go
    // a little short of the rail's end (the thumb trails the pointer), it
    // shows the list's end, the last entry whole.
    const TRect rail = slider->GetScreenRect();
    const std::vector<std::string> names = {"game_lt_speed_test",    "game_lt_spacegame",    "game_lt_mazegame",
                                            "game_lt_dohrayme",      "game_lt_starisborn",   "game_lt_gumballgame",
                                            "game_lt_chamgame",      "game_lt_snailspace",   "game_lt_subgame",
                                            "game_lt_waterracegame", "game_lt_grocgame",     "game_lt_racegame",
                                            "game_lt_flygame",       "game_lt_penguin_game", "game_lt_dna"};
    // The entry at the column's top, by its index; -1 when none is there.
    const auto firstShown = [&]() {
        for (size_t i = 0; i < names.size(); ++i) {
            if (screen.Find(names[i].c_str())->GetScreenRect().top == column->GetScreenRect().top)
                return static_cast<int>(i);
        }
        return -1;
    };
    constexpr int kShown = 8;
    const int lastFirst = static_cast<int>(names.size()) - kShown;
    for (const int percent : {10, 35, 50, 77, 94, 99}) {
        SCOPED_TRACE(percent);
        const TRect thumb = static_cast<TSlider*>(slider)->GetThumb()->GetScreenRect();
        dragThumb((thumb.top + thumb.bottom) / 2, rail.top + (rail.bottom - rail.top) * percent / 100);
        EXPECT_NE(firstShown(), -1) << "an entry cut at the top";
    }
    EXPECT_EQ(firstShown(), lastFirst);
    const TRect end = screen.Find("game_lt_dna")->GetScreenRect();
    EXPECT_EQ(end.bottom, column->GetScreenRect().bottom) << "the last entry whole";
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "games_hall_end", "screens"));

    // The wheel over the column, over an entry or the gap between two,
    // moves it an entry a notch, and the thumb with it; past either end
    // nothing moves.
    dragThumb(slider->GetScreenRect().bottom - 10, slider->GetScreenRect().top - 40);
    ASSERT_EQ(firstShown(), 0);
    const TRect first = screen.Find("game_lt_speed_test")->GetScreenRect();
    const struct {
        int x, y;
    } points[] = {{first.left + 20, first.top + 20}, {first.left + 20, first.bottom + 6}};
    for (const auto& at : points) {
        SCOPED_TRACE(at.y);
        screen.rig.ui.Send(kEventMouseMove, at.x, at.y);
        for (int notch = 1; notch <= lastFirst + 2; ++notch) {
            screen.rig.ui.Send(kEventMouseButton, at.x, at.y, kButtonWheelBackward);
            EXPECT_EQ(firstShown(), std::min(notch, lastFirst)) << notch;
        }
        EXPECT_EQ(static_cast<TSlider*>(slider)->GetValue(), 1.0f);
        for (int notch = 1; notch <= lastFirst + 2; ++notch) {
            screen.rig.ui.Send(kEventMouseButton, at.x, at.y, kButtonWheelForward);
            EXPECT_EQ(firstShown(), std::max(lastFirst - notch, 0)) << notch;
        }
        EXPECT_EQ(static_cast<TSlider*>(slider)->GetValue(), 0.0f);
    }
    screen.rig.ui.Send(kEventMouseMove, 1000, 20);

    // Choosing it: the lesson screen in the hall's place, from the hall, on
    // the speed test.
    ASSERT_TRUE(screen.ClickWindow("game_lt_speed_test"));
    screen.Settle();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(screen.Depth(), 2) << "in the hall's place";
    EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromGameHall);
    EXPECT_EQ(GetGameHallLessonType(), 11);
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr);
    window->StartLesson();
    ASSERT_FALSE(screen.runs.calls.empty());
    EXPECT_EQ(screen.runs.calls.front(), "SetGameKind 11");
    EXPECT_EQ(screen.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 11);
}

}  // namespace
