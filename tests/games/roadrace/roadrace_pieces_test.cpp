// The road race's pieces, where they differ from the jet-ski race's (the
// shared bases are tested there): the car around its high line, a sign's
// path with its drift, a dial at value 0, the seeded splat pictures and
// places, the road looping, and the fly-over's parts on stub planes.
#include "games/roadrace/roadrace_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/random.h"
#include "games/framework/game_object.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;

// Keeps only the file's bare name: everything through the last '/' and from the first '.' on is
// dropped, so "games/roadrace/road01.png" gives "road01". A name with no '/' is kept from its
// start, because npos + 1 wraps to 0. It gives an empty string when there is no sprite or no
// texture.
std::string Picture(const std::shared_ptr<TSprite>& sprite)
{
    if (!sprite || !sprite->GetTexture())
        return "";
    const TSharedString& file = sprite->GetTexture()->GetFileName();
    std::string name(file.CStr(), static_cast<size_t>(file.Length()));
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

// Stub art of the road race in the rig's assets: one colour each; the seven
// planes with the frame counts given.
class RoadRacePiecesTest : public ::testing::Test {
protected:
    RoadRacePiecesTest()
    {
        for (const char* name : {"signback", "signbuckle", "signpass", "signspeed", "bugsplat1", "bugsplat2", "road01",
                                 "road02", "dialacc", "needle"})
            rig.StubPicture(std::string("games/roadrace/") + name, 16, 16, 0xFF808080u);
        rig.StubAnimation("games/roadrace/car", 4, 24, 16, 0xFFC03030u);
        // The fly-over test repeats these seven counts to find out which plane a part has loaded,
        // so the two lists must stay the same.
        const int frames[] = {3, 1, 4, 1, 5, 9, 2};
        for (int i = 0; i < 7; ++i)
            rig.StubAnimation("games/roadrace/plane" + std::to_string(i + 1), frames[i], 32, 24, 0xFF3030C0u);
        field = rig.AddGame<game_test::SceneGame>();
    }

    GameRig rig;
    KGame* field = nullptr;
};

TEST_F(RoadRacePiecesTest, TheCarAroundItsHighLine)
{
    // Each case gives a count of correct keys, then a count of wrong ones, with the y and scale
    // expected afterwards. Below y 300 a correct key adds 1 px and multiplies the scale by 1.05,
    // so 50 keys take 250 to 300 and the scale to 0.1·1.05^50, about 1.147. A wrong key takes 1 px
    // back. Of the 11 errors from 310 only the twelfth, taken from 299, shrinks the scale by 0.95.
    // Errors at the start leave the car at 250.
    struct Case {
        int correct;
        int wrong;
        float y;
        float scale;
    } const cases[] = {
        {0, 3, 250.0f, 0.1f},  // still at its start
        {1, 0, 251.0f, 0.1f * 1.05f},
        {50, 0, 300.0f, 0.1f * std::pow(1.05f, 50.0f)},
        // From 300 on: 1 px a key and a hair larger.
        {51, 0, 301.0f, 0.1f * std::pow(1.05f, 50.0f) * 1.0001f},
        {60, 0, 310.0f, 0.1f * std::pow(1.05f, 50.0f) * std::pow(1.0001f, 10.0f)},
        {60, 11, 299.0f, 0.1f * std::pow(1.05f, 50.0f) * std::pow(1.0001f, 10.0f)},
        {60, 12, 298.0f, 0.1f * std::pow(1.05f, 50.0f) * std::pow(1.0001f, 10.0f) * 0.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + " " + std::to_string(c.wrong));
        // A fresh car for each case, so counts never carry from one case to the next.
        std::shared_ptr<KCarDriver> car = KCarDriver::Create(field);
        EXPECT_EQ(car->GetPosition().x, 520.0f);
        for (int i = 0; i < c.correct; ++i)
            car->OnCorrect("a");
        for (int i = 0; i < c.wrong; ++i)
            car->OnError("x");
        EXPECT_EQ(car->m_y, c.y);
        EXPECT_EQ(car->GetPosition().y, c.y);
        // The tolerance is relative because the scale runs from 0.1 to above 1.
        EXPECT_NEAR(car->GetScale(), c.scale, c.scale * 1e-5);
    }
}

TEST_F(RoadRacePiecesTest, ASignsPathWithItsDrift)
{
    struct Case {
        int updates;
        float y;
        bool visible;
    } const cases[] = {
        {0, 240.0f, true},   {1, 241.0f, true},   {100, 340.0f, true},
        {101, 345.0f, true}, {193, 805.0f, true}, {194, 805.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updates);
        std::shared_ptr<KRoadSign> sign = KRoadSign::Create(field);
        // Mirrors the sign's drift: each move takes the new y times 0.035, or times 0.05 when the
        // move started at or below 340, off an x that starts at 400.
        double x = 400.0;
        for (int i = 0; i < c.updates; ++i) {
            const float before = sign->m_y;
            sign->Update(0);
            // Only updates that moved the sign shift x, so a stopped sign keeps its x.
            if (sign->m_y != before)
                x -= sign->m_y * static_cast<double>(before < 340.0f ? 0.035f : 0.05f);
        }
        EXPECT_EQ(sign->m_y, c.y);
        EXPECT_NEAR(sign->GetPosition().x, x, 1e-3);
        EXPECT_EQ(sign->m_visible, c.visible);
    }
    // It grows about 13-fold down to its high line.
    std::shared_ptr<KRoadSign> sign = KRoadSign::Create(field);
    for (int i = 0; i < 100; ++i)
        sign->Update(0);
    EXPECT_NEAR(sign->GetScale() / 0.1f, 131.5f, 0.1f);
}

// Records what both generators give after seeding, then reseeds them the same way, so the objects
// made next see exactly the values recorded.
TEST_F(RoadRacePiecesTest, SeededSignsAndSplats)
{
    TPlatform* platform = TPlatform::Get();
    platform->SeedRandom(3);
    SeedCRand(5);
    std::vector<uint32_t> draws;
    std::vector<int32_t> crands;
    for (int i = 0; i < 4; ++i)
        draws.push_back(platform->Random());
    for (int i = 0; i < 3; ++i)
        crands.push_back(CRand());
    platform->SeedRandom(3);
    SeedCRand(5);
    // A sign: one draw, its two low bits.
    std::shared_ptr<KRoadSign> sign = KRoadSign::Create(field);
    EXPECT_EQ("games/roadrace/" + Picture(sign->GetGraphic()), std::string(KRoadSign::PictureOf(draws[0]).CStr()));
    // A splat: the house rand() for its picture, three draws for its place.
    std::shared_ptr<KRoadSplat> splat = KRoadSplat::Create(field);
    EXPECT_EQ(Picture(splat->GetGraphic()), crands[0] % 2 == 0 ? "bugsplat1" : "bugsplat2");
    // The splat's x comes from the second draw modulo 1024 and its y from the third modulo 550;
    // the sign has used the first.
    EXPECT_EQ(splat->GetPosition().x, static_cast<float>(draws[1] % 1024));
    EXPECT_EQ(splat->GetPosition().y, static_cast<float>(draws[2] % 550));
    // The splat takes only the first rand() value, so the next call must return the second one
    // recorded.
    EXPECT_EQ(CRand(), crands[1]) << "one rand() a splat";

    const struct {
        uint32_t draw;
        const char* picture;
    } signs[] = {{0, "signback"}, {5, "signbuckle"}, {0xFFFFFFFEu, "signpass"}, {7, "signspeed"}};
    for (const auto& s : signs)
        EXPECT_EQ(std::string(KRoadSign::PictureOf(s.draw).CStr()), std::string("games/roadrace/") + s.picture);
}

TEST_F(RoadRacePiecesTest, ADialAtValueZero)
{
    std::shared_ptr<KRoadCarDial> dial = KRoadCarDial::Create(field, "games/roadrace/dialacc");
    // The needle starts at the dial's centre (82, 82). At value 0 it moves up 3 px to (82, 79). At
    // 0.5 the needle's local point (0, 3), mapped through its transform, is still at the centre,
    // so the needle turns about that point.
    EXPECT_EQ(dial->GetNeedle()->GetPosition().x, 82.0f);
    EXPECT_EQ(dial->GetNeedle()->GetPosition().y, 82.0f);
    dial->SetValue(0.0f);
    EXPECT_EQ(dial->GetNeedle()->GetPosition().x, 82.0f);
    EXPECT_EQ(dial->GetNeedle()->GetPosition().y, 79.0f);
    dial->SetValue(0.5f);
    const TVec2 pivot = TVec2(0.0f, 3.0f) * dial->GetNeedle()->m_transform.transform;
    EXPECT_NEAR(pivot.x, 82.0f, 1e-4);
    EXPECT_NEAR(pivot.y, 82.0f, 1e-4);
}

TEST_F(RoadRacePiecesTest, TheRoadLoops)
{
    // The picture changes once more than 200 ms have passed since the last change: it stays road01
    // at 200, switches at 201, again at 402 (201 + 201) and again at 603.
    std::shared_ptr<KRoadAnim> road = KRoadAnim::Create(field);
    const std::vector<std::pair<int32_t, std::string>> steps = {
        {200, "road01"}, {201, "road02"}, {402, "road01"}, {603, "road02"}};
    for (const auto& [time, picture] : steps) {
        road->Update(time);
        EXPECT_EQ(Picture(road->GetGraphic()), picture) << time;
    }
}

TEST_F(RoadRacePiecesTest, TheFlyOverChangesPartAtTheRunningSums)
{
    // Frames 3, 1, 4, 1, 5, 9, 2 at 60 ms: the parts end at 180, 240, 480,
    // 540, 840, 1380 and 1500 ms from the start.
    std::shared_ptr<KRoadWin> win = KRoadWin::Create(field);
    // Update before Start does nothing, not even with a large time.
    win->Update(5000);
    EXPECT_EQ(win->GetPart(), 0) << "nothing before the start";
    ASSERT_EQ(field->GetElapsedTime(), 0);
    win->Start();  // at game time 0
    EXPECT_TRUE(win->IsStarted());
    EXPECT_EQ(win->GetPosition().x, 0.0f);
    EXPECT_EQ(win->GetPart(), 1);
    EXPECT_EQ(win->GetPartEnd(), 180);
    const struct {
        int32_t time;
        int part;
        int32_t end;
        bool done;
    } steps[] = {
        {179, 1, 180, false},   {180, 2, 240, false},  {200, 2, 240, false},  {240, 3, 480, false},
        {500, 4, 540, false},   {539, 4, 540, false},  {2000, 5, 840, false}, {2000, 6, 1380, false},
        {2000, 7, 1500, false}, {2000, 7, 1500, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.time);
        // Each Update moves on by at most one part, so the three updates at 2000 step through
        // parts 5, 6 and 7, and the fourth only marks the fly-over done.
        win->Update(s.time);
        EXPECT_EQ(win->GetPart(), s.part);
        EXPECT_EQ(win->GetPartEnd(), s.end);
        const int frames[] = {3, 1, 4, 1, 5, 9, 2};
        EXPECT_EQ(win->GetSprite()->GetFrameCount(), frames[s.part - 1]);
        EXPECT_EQ(win->IsDone(), s.done);
    }
}

// The first Start happens at game time 1000, so part 1 ends at 1000 + 180 = 1180. GetPartEnd still
// reports 180, counted from the start, and the later Start at 1500 moves neither value.
TEST_F(RoadRacePiecesTest, StartTwiceChangesNothing)
{
    rig.Step(1000);
    std::shared_ptr<KRoadWin> win = KRoadWin::Create(field);
    win->Start();
    win->Update(1100);
    rig.Step(500);
    win->Start();
    EXPECT_EQ(win->GetPart(), 1);
    EXPECT_EQ(win->GetPartEnd(), 180);
    win->Update(1179);
    EXPECT_EQ(win->GetPart(), 1) << "counted from the first start";
    win->Update(1180);
    EXPECT_EQ(win->GetPart(), 2);
}

}  // namespace
