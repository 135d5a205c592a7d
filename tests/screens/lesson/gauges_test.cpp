// The gauges: the kind tests of the bar, the dial and their two bases; the
// dial's angle and value from its style (clamping, values that are not
// numbers, equal rotations) and the needle's transform for angles beyond a
// turn, huge and infinite; the bar's quad and picture mapping for horizontal
// and vertical bars, its value and when it asks for a frame; and both drawn
// on the headless screen.
#include "screens/lesson/gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/texture.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"

namespace {

using widget_test::WidgetRig;

// A float constant, so rows compare against the dial's float angle with EXPECT_FLOAT_EQ.
constexpr float kPi = 3.14159265f;
// Fed to SetValue and NormalizeAngle to check that a value that is not a number is neither stored
// nor drawn.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Tests clamping of a bar's value and the rejection of non-finite needle angles.
const float kInfinity = std::numeric_limits<float>::infinity();

// A 200 x 20 picture in which every pixel tells where it lies: red is x,
// green 8 y, blue a constant.
std::vector<uint32_t> PlacePixels(uint32_t width, uint32_t height)
{
    // The pixel is alpha FF, red x, green y times 8 and blue 0x40; for example (3, 2) gives
    // 0xFF031040. Red holds x only while the width stays at most 256, and green holds y times 8
    // only while the height stays at most 32.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[y * width + x] = 0xFF000040u | (x << 16) | ((y * 8u) << 8);
    return pixels;
}

// A frame: opaque dark border of 2 pixels, clear inside.
std::vector<uint32_t> FramePixels(uint32_t width, uint32_t height)
{
    // Zero-filled, so every pixel the loop skips stays fully transparent and the bar shows through
    // the frame.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0u);
    // The test `x + 2 >= width` marks the last two columns (198 and 199 for a width of 200)
    // without computing `width - 2` in unsigned arithmetic.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x + 2 >= width || y + 2 >= height)
                pixels[y * width + x] = 0xFF202020u;
    return pixels;
}

// A needle 40 x 8 that shows which way it points: a blue tail, a red tip at
// the right, a yellow hub at (8, 4).
std::vector<uint32_t> NeedlePixels()
{
    // Zero-filled, so everything outside the shaft, tip and hub is transparent.
    std::vector<uint32_t> pixels(40 * 8, 0u);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 40; ++x) {
            // The shaft is two rows thick (3 and 4) and runs the whole length.
            const bool shaft = y >= 3 && y <= 4;
            // `x >= 30` is tested first, so `x - 30` never wraps below zero. The allowed reach is
            // 7 columns at rows 1 and 6 and 9 at rows 3 and 4, making the tip widest at the
            // middle.
            const bool tip = x >= 30 && y >= 1 && y <= 6 && (x - 30) <= (y <= 3 ? y + 6 : 13 - y);
            // The hub covers columns 5 to 11 and rows 1 to 7 around (8, 4). That is the point the
            // dial tests give as needle_regX and needle_regY.
            const bool hub = x >= 5 && x <= 11 && y >= 1 && y <= 7;
            // The hub is painted over the tip and the shaft. The shaft is blue left of x = 8 and
            // dark grey right of it, so a drawn needle shows which end points where.
            if (hub)
                pixels[y * 40 + x] = 0xFFF0D020u;
            else if (tip)
                pixels[y * 40 + x] = 0xFFE02020u;
            else if (shaft)
                pixels[y * 40 + x] = x < 8 ? 0xFF2040E0u : 0xFF303030u;
        }
    }
    return pixels;
}

// Each case starts with KBar and KDial scripts able to build the two gauges, and with four
// pictures loaded.
class GaugeTest : public ::testing::Test {
protected:
    GaugeTest()
    {
        // Registering the creators lets a screen script name KBar or KDial and get these classes.
        rig.ui.manager->RegisterWindowType("KBar", &KBarGauge::Create);
        rig.ui.manager->RegisterWindowType("KDial", &Gauges::KDial::Create);
        // 200 x 20 pictures, which are not powers of two, so the mapping tests can see whether a
        // bar uses the picture's size or its surface's size.
        rig.AddPicture("bar.png", 200, 20, PlacePixels(200, 20));
        rig.AddPicture("overlay.png", 200, 20, FramePixels(200, 20));
        rig.AddPicture("needle.png", 40, 8, NeedlePixels());
        // A uniform face colour, so only the needle's pixels vary in the dial frames.
        rig.AddPicture("face.png", 64, 64, std::vector<uint32_t>(64 * 64, 0xFFB8C8D0u));
    }

    // Wraps the fields in a KBar script named 'bar' and returns the window of that name made under
    // the root.
    KBarGauge* MakeBar(const std::string& fields)
    {
        return rig.Make<KBarGauge>(rig.ui.root, "KBar{ name = 'bar', " + fields + " }()", "bar");
    }

    // A 320 x 240 screen, wide enough for three 80-pixel dials or 200-pixel bars side by side or
    // stacked.
    WidgetRig rig{320, 240};
};

TEST_F(GaugeTest, KindTestsOfEveryClassAgainstEveryId)
{
    KBarGauge bar;
    Gauges::KDial dial;
    EXPECT_STREQ(bar.GetClassName(), "KBarGauge");
    EXPECT_STREQ(dial.GetClassName(), "KDial");
    // The bases make nothing; their creators are class identities only.
    EXPECT_EQ(KGauge::Create(), nullptr);
    EXPECT_EQ(Gauges::KGauge::Create(), nullptr);
    EXPECT_STREQ(bar.KGauge::GetClassName(), "KGauge");
    EXPECT_STREQ(dial.Gauges::KGauge::GetClassName(), "KGauge");

    // Each identity paired with whether the bar and the dial must report themselves as that kind.
    const struct {
        const char* name;
        TClassId id;
        bool bar;
        bool dial;
    } ids[] = {
        {"KBarGauge", KBarGauge::GetClassId(), true, false},
        {"KGauge", KGauge::GetClassId(), true, false},
        {"KDial", Gauges::KDial::GetClassId(), false, true},
        {"Gauges::KGauge", Gauges::KGauge::GetClassId(), false, true},
        {"TWindow", TWindow::GetClassId(), true, true},
        {"TImage", TImage::GetClassId(), false, false},
    };
    for (const auto& id : ids) {
        EXPECT_EQ(bar.IsKindOf(id.id), id.bar) << id.name;
        EXPECT_EQ(dial.IsKindOf(id.id), id.dial) << id.name;
        // Comparing entry addresses checks that no two distinct classes share an identity.
        for (const auto& other : ids)
            EXPECT_EQ(id.id == other.id, &id == &other) << id.name << " and " << other.name << " share an id";
    }
}

TEST_F(GaugeTest, DialAngleAndValueFromItsStyle)
{
    // Marks a style field as left out; rows that use it omit startingPos, or both rotations.
    const double none = kGaugeNotGiven;
    const struct {
        const char* what;
        double minRot;
        double maxRot;
        double startingPos;  // kGaugeNotGiven: not in the style
        float set;
        float angle;
        float value;
    } rows[] = {
        {"half a turn at 0.5", 0.0, kPi, none, 0.5f, kPi / 2, 0.5f},
        {"below 0 clamps", 0.0, kPi, none, -2.0f, 0.0f, 0.0f},
        {"above 1 clamps", 0.0, kPi, none, 2.0f, kPi, 1.0f},
        {"not a number counts as 0", 0.0, kPi, 0.75, kNaN, 0.0f, 0.0f},
        {"no startingPos starts at minRot", 1.0, 3.0, none, 7.0f, 3.0f, 1.0f},
        {"startingPos", 1.0, 3.0, 0.25, 0.25f, 1.5f, 0.25f},
        {"equal rotations read 0, not NaN", 2.0, 2.0, none, 0.5f, 2.0f, 0.0f},
        {"neither rotation given", none, none, none, 1.0f, -1337.0f, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Both rotations are always written, even when they are `none`. startingPos is added only
        // when the row gives one, so the dial's default start is tested too.
        MapStyle style{{"minRot", row.minRot}, {"maxRot", row.maxRot}};
        if (row.startingPos != none)
            style.numbers["startingPos"] = row.startingPos;
        Gauges::KDial dial;
        dial.Init(style);
        // The starting value, before any is set.
        const float start = row.startingPos == none ? 0.0f : static_cast<float>(row.startingPos);
        // The start angle is minRot plus the span times the start value. For example, minRot 1,
        // maxRot 3 and start 0.25 give 1 + 2 × 0.25 = 1.5.
        EXPECT_FLOAT_EQ(dial.GetAngle(), static_cast<float>(row.minRot + (row.maxRot - row.minRot) * start));
        dial.SetValue(row.set);
        EXPECT_FLOAT_EQ(dial.GetAngle(), row.angle);
        // Checked before the value itself, because EXPECT_FLOAT_EQ alone would only report a NaN
        // as a plain mismatch.
        EXPECT_FALSE(std::isnan(dial.GetValue()));
        EXPECT_FLOAT_EQ(dial.GetValue(), row.value);
    }
}

TEST_F(GaugeTest, DialReadsItsStyleAndPlacesTheRegistrationByTheNeedlesMiddle)
{
    // The centre values are fractional and one is negative, to show truncation toward zero (60.9
    // to 60, -4.9 to -4).
    MapStyle style{{"centerX", 60.9}, {"centerY", -4.9}, {"needle_regX", 8}, {"needle_regY", 4}, {"maxRot", 3},
                   {"minRot", 1},     {"x", 5},          {"y", 6},           {"w", 120},         {"h", 80}};
    style.strings["needle"] = "needle.png";
    style.strings["name"] = "dial";
    Gauges::KDial dial;
    dial.Init(style);
    ASSERT_NE(dial.GetNeedle(), nullptr);
    EXPECT_EQ(dial.GetCenterX(), 60);  // truncated toward zero
    EXPECT_EQ(dial.GetCenterY(), -4);
    // The registration is taken from the needle's middle: needle_regX 8 minus half the 40-pixel
    // width is -12, and needle_regY 4 minus half the 8-pixel height is 0.
    EXPECT_EQ(dial.GetRegX(), 8 - 20);
    EXPECT_EQ(dial.GetRegY(), 4 - 4);
    EXPECT_EQ(dial.GetName(), TSharedString("dial"));
    // The rectangle reads left, top, right, bottom: 5, 6, then 5 + 120 and 6 + 80.
    EXPECT_EQ(RectText(dial.GetRect()), "5,6,125,86");

    // A registration far out of range is held, not wrapped.
    MapStyle far{{"needle_regX", -3e9}, {"needle_regY", 3e9}};
    far.strings["needle"] = "needle.png";
    Gauges::KDial farDial;
    farDial.Init(far);
    // A registration of -3e9 comes out as INT32_MIN, while 3e9 comes out as INT32_MAX less the
    // half height of 4, with no wrap to the other sign.
    EXPECT_EQ(farDial.GetRegX(), INT32_MIN);
    EXPECT_EQ(farDial.GetRegY(), INT32_MAX - 4);

    // Without a needle the registration stays as the style gives it.
    MapStyle bare{{"needle_regX", 8}, {"needle_regY", 4}};
    // No picture is registered under this name, so there is no needle and no half size to
    // subtract.
    bare.strings["needle"] = "nothing.png";
    Gauges::KDial bareDial;
    bareDial.Init(bare);
    EXPECT_EQ(bareDial.GetNeedle(), nullptr);
    EXPECT_EQ(bareDial.GetRegX(), 8);
    EXPECT_EQ(bareDial.GetRegY(), 4);
}

TEST_F(GaugeTest, TheNeedleTurnsByTheAngleBroughtIntoOneTurn)
{
    MapStyle style{{"centerX", 100}, {"centerY", 50}, {"needle_regX", 8}, {"needle_regY", 4}};
    style.strings["needle"] = "needle.png";
    Gauges::KDial dial;
    dial.Init(style);
    // Rows expect the turned angle to lie within [0, 2π], with 2π itself kept rather than wrapped
    // to 0.
    const float twoPi = Gauges::KDial::kTwoPi;
    const struct {
        float angle;
        float turned;  // the angle the needle is drawn at
    } rows[] = {
        {0.5f, 0.5f},
        {7.0f, 7.0f - twoPi},
        {-7.0f, -7.0f + twoPi + twoPi},
        {twoPi, twoPi},
        {-0.0f, -0.0f},
        {1e10f, std::fmod(1e10f, twoPi)},
        {-1e10f, std::fmod(-1e10f, twoPi) + twoPi},
        {3.4e38f, std::fmod(3.4e38f, twoPi)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        // Seeded with -1, outside the range, so a call that reports success without writing fails
        // the range checks.
        float turned = -1.0f;
        ASSERT_TRUE(Gauges::KDial::NormalizeAngle(row.angle, turned));
        EXPECT_FLOAT_EQ(turned, row.turned);
        EXPECT_GE(turned, 0.0f);
        EXPECT_LE(turned, twoPi);
        TMat3 transform;
        ASSERT_TRUE(dial.GetNeedleTransform(row.angle, transform));
        // The registration point (from the needle's middle) lands on the centre...
        const TVec2 hub = TVec2(-12.0f, 0.0f) * transform;
        EXPECT_NEAR(hub.x, 100.0f, 1e-3f);
        EXPECT_NEAR(hub.y, 50.0f, 1e-3f);
        // ... and the needle is turned about it.
        const TVec2 along = TVec2(-11.0f, 0.0f) * transform - hub;
        EXPECT_NEAR(along.x, std::cos(row.turned), 1e-4f);
        EXPECT_NEAR(along.y, std::sin(row.turned), 1e-4f);
    }
    // Non-finite angles cannot be brought into one turn, so both calls must report failure rather
    // than produce a transform.
    for (float angle : {kInfinity, -kInfinity, kNaN}) {
        float turned = 0.0f;
        TMat3 transform;
        EXPECT_FALSE(Gauges::KDial::NormalizeAngle(angle, turned)) << angle;
        EXPECT_FALSE(dial.GetNeedleTransform(angle, transform)) << angle;
    }
}

// The quad's corners and texture coordinates, as "x,y u,v" each.
std::vector<std::string> Quad(const KBarGauge& bar)
{
    std::vector<std::string> corners;
    for (int i = 0; i < 4; ++i) {
        const TLitVertex& v = bar.GetVertices()[i];
        char text[64];
        // %.4g trims texture coordinates, so 200/256 = 0.78125 prints as 0.7812 and 20/32 prints
        // as 0.625.
        std::snprintf(text, sizeof(text), "%g,%g %.4g,%.4g", v.x, v.y, v.u, v.v);
        corners.push_back(text);
    }
    return corners;
}

TEST_F(GaugeTest, TheBarsQuadRunsFromItsBaseToTheMovingCorner)
{
    const struct {
        const char* what;
        double w, h, baseX, baseY, startX, startY, endX, endY;
        const char* picture;
        double value;
        std::vector<std::string> quad;
    } rows[] = {
        {"a horizontal bar at 0.5",
         100,
         20,
         0,
         0,
         0,
         20,
         100,
         20,
         "",
         0.5,
         {"0,0 0,0", "0,20 0,1", "50,20 0.5,1", "50,0 0.5,0"}},
        {"a vertical bar from the bottom at 0.25",
         20,
         100,
         0,
         100,
         20,
         100,
         20,
         0,
         "",
         0.25,
         {"0,100 0,1", "0,75 0,0.75", "20,75 1,0.75", "20,100 1,1"}},
        // The picture is mapped over the window by its own size: the bar's
        // 200 x 20 picture lies in a 256 x 32 surface.
        {"a picture spanning its window",
         200,
         20,
         0,
         0,
         0,
         20,
         200,
         20,
         "bar.png",
         1.0,
         {"0,0 0,0", "0,20 0,0.625", "200,20 0.7812,0.625", "200,0 0.7812,0"}},
        {"a window of no size maps nothing",
         0,
         0,
         0,
         0,
         0,
         20,
         100,
         20,
         "bar.png",
         1.0,
         {"0,0 0,0", "0,20 0,0", "100,20 0,0", "100,0 0,0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every position field is given, so the quad depends only on the row. startingPos sets the
        // value directly, with no SetValue call.
        MapStyle style{{"w", row.w},
                       {"h", row.h},
                       {"BasePosX", row.baseX},
                       {"BasePosY", row.baseY},
                       {"StartPosX", row.startX},
                       {"StartPosY", row.startY},
                       {"EndPosX", row.endX},
                       {"EndPosY", row.endY},
                       {"startingPos", row.value}};
        // An empty name loads no picture; in those rows u and v run over the whole 0 to 1 range of
        // the window.
        style.strings["bar"] = row.picture;
        KBarGauge bar;
        bar.Init(style);
        EXPECT_EQ(Quad(bar), row.quad);
        // The quad is always drawn as indices 0 to 3, untinted white, at depth 0.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bar.GetIndices()[i], i);
            EXPECT_EQ(bar.GetVertices()[i].diffuse.GetValue(), 0xFFFFFFFFu);
            EXPECT_EQ(bar.GetVertices()[i].z, 0.0f);
        }
    }
}

TEST_F(GaugeTest, TheBarsStyleAndValue)
{
    // Nothing given: every point at -1337, no pictures, value 0.
    KBarGauge* bare = MakeBar("w = 10, h = 10, bar = 'missing.png'");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetBase(), TVec2(-1337.0f, -1337.0f));
    EXPECT_EQ(bare->GetStart(), TVec2(-1337.0f, -1337.0f));
    EXPECT_EQ(bare->GetEnd(), TVec2(-1337.0f, -1337.0f));
    EXPECT_EQ(bare->GetBarTexture(), nullptr);
    EXPECT_EQ(bare->GetOverlayTexture(), nullptr);
    EXPECT_EQ(bare->GetValue(), 0.0f);
    // The bar is detached before it is deleted, so the root keeps no pointer to freed memory.
    rig.ui.root->RemoveChild(bare);
    delete bare;

    // The starting value stands unclamped; a value set is clamped.
    KBarGauge* bar = MakeBar("w = 100, h = 20, bar = 'bar.png', overlay = 'overlay.png', BasePosX = 0, "
                             "BasePosY = 0, StartPosX = 0, StartPosY = 20, EndPosX = 100, EndPosY = 20, "
                             "startingPos = 1.5");
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->GetBarTexture(), nullptr);
    EXPECT_NE(bar->GetOverlayTexture(), nullptr);
    // An unclamped 1.5 puts the moving corner at 1.5 × 100 = 150, past the window's right edge.
    EXPECT_FLOAT_EQ(bar->GetValue(), 1.5f);
    EXPECT_EQ(bar->GetVertices()[2].x, 150.0f);
    const struct {
        float set;
        float stored;
        float cornerX;
    } rows[] = {{1.5f, 1.0f, 100.0f},
                {-0.5f, 0.0f, 0.0f},
                {0.25f, 0.25f, 25.0f},
                {kNaN, 0.0f, 0.0f},
                {kInfinity, 1.0f, 100.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        bar->SetValue(row.set);
        EXPECT_EQ(bar->GetValue(), row.stored);
        EXPECT_EQ(bar->GetVertices()[2].x, row.cornerX);
    }
}

TEST_F(GaugeTest, OnlyAChangedValueMovesTheBarAndAsksForAFrame)
{
    KBarGauge* bar = MakeBar("w = 100, h = 20, BasePosX = 0, BasePosY = 0, StartPosX = 0, StartPosY = 20, "
                             "EndPosX = 100, EndPosY = 20, startingPos = 0.5");
    ASSERT_NE(bar, nullptr);
    // After a resize the coordinates show whether the quad was computed again.
    bar->SetSize(200, 40);
    // Settled first, so the invalidation checks below see only what SetValue asks for.
    rig.Settle();
    const std::vector<std::string> before = Quad(*bar);
    bar->SetValue(0.5f);
    EXPECT_FALSE(rig.ui.manager->IsInvalidated());
    EXPECT_EQ(Quad(*bar), before);
    bar->SetValue(0.75f);
    EXPECT_TRUE(rig.ui.manager->IsInvalidated());
    // The rebuilt quad uses the new size: u is 75/200 = 0.375 and v is 20/40 = 0.5, while
    // positions still come from the style's points.
    EXPECT_EQ(Quad(*bar), (std::vector<std::string>{"0,0 0,0", "0,20 0,0.5", "75,20 0.375,0.5", "75,0 0.375,0"}));

    // The dial asks on every value, the same one too.
    rig.ui.manager->RegisterWindowType("KDial", &Gauges::KDial::Create);
    Gauges::KDial* dial = rig.Make<Gauges::KDial>(rig.ui.root, "KDial{ name = 'dial', minRot = 0, maxRot = 1 }()",
                                                  "dial");
    ASSERT_NE(dial, nullptr);
    dial->SetValue(0.5f);
    rig.Settle();
    // Repeating the same value after settling shows that the dial invalidates even when nothing
    // changed, unlike the bar.
    dial->SetValue(0.5f);
    EXPECT_TRUE(rig.ui.manager->IsInvalidated());
}

const TColorF kBackground(0.93f, 0.93f, 0.88f, 1.0f);

TEST_F(GaugeTest, DialsDrawAnAsymmetricNeedleOverTheirChildren)
{
    // Three dials at 0, 0.5 and 1 over their faces, a quarter turn apart,
    // the needle held at its hub.
    for (int i = 0; i < 3; ++i) {
        // The dials sit at x = 20, 120 and 220. Start values 0, 0.5 and 1 give angles -π/2, 0 and
        // π/2.
        const std::string name = "dial" + std::to_string(i);
        const std::string lua = "KDial{ name = '" + name + "', x = " + std::to_string(20 + i * 100) +
                                ", y = 40, w = 80, h = 80, needle = 'needle.png', centerX = 40, centerY = 40, "
                                "needle_regX = 8, needle_regY = 4, minRot = -1.5707964, maxRot = 1.5707964, "
                                "startingPos = " +
                                std::to_string(i * 0.5) + ", Bitmap{ x = 8, y = 8, image = 'face.png' } }()";
        Gauges::KDial* dial = rig.Make<Gauges::KDial>(rig.ui.root, lua, name.c_str());
        ASSERT_NE(dial, nullptr);
        // The face Bitmap is the dial's only child; the needle is drawn by the dial itself over
        // it.
        EXPECT_EQ(dial->GetChildCount(), 1);
    }
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(kBackground), "dial_needle_0_half_1", "screens"));

    // A dial without a needle draws nothing of its own.
    rig.ui.root->DeleteChildren();
    rig.ui.manager->FlushDeletions();
    const platform::Surface empty = rig.DrawFrame(kBackground);
    ASSERT_NE(rig.Make<Gauges::KDial>(rig.ui.root,
                                      "KDial{ name = 'bare', w = 80, h = 80, minRot = 0, maxRot = 1, "
                                      "startingPos = 0.5, centerX = 40, centerY = 40 }()",
                                      "bare"),
              nullptr);
    // Each pixel must match the empty frame; the first difference stops the loop with its
    // coordinates.
    const platform::Surface& frame = rig.DrawFrame(kBackground);
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            ASSERT_EQ(frame.Pixel(x, y), empty.Pixel(x, y)) << x << "," << y;
}

TEST_F(GaugeTest, BarsDrawTheirPictureToTheMovingCornerUnderTheOverlay)
{
    // Bars at 0, 0.5 and 1, the first in a window at (100, 60).
    for (int i = 0; i < 3; ++i) {
        const std::string name = "bar" + std::to_string(i);
        // Bars stacked at y = 60, 100 and 140 with start values 0, 0.5 and 1, all with the framed
        // overlay.
        const std::string lua = "KBar{ name = '" + name + "', x = 100, y = " + std::to_string(60 + i * 40) +
                                ", w = 200, h = 20, bar = 'bar.png', overlay = 'overlay.png', BasePosX = 0, "
                                "BasePosY = 0, StartPosX = 0, StartPosY = 20, EndPosX = 200, EndPosY = 20, "
                                "startingPos = " +
                                std::to_string(i * 0.5) + " }()";
        ASSERT_NE(rig.Make<KBarGauge>(rig.ui.root, lua, name.c_str()), nullptr);
    }
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(kBackground), "bar_overlay_0_half_1", "screens"));
}

TEST_F(GaugeTest, AFullBarShowsItsWholePictureAcrossItsWindow)
{
    KBarGauge* bar = MakeBar("x = 30, y = 50, w = 200, h = 20, bar = 'bar.png', BasePosX = 0, BasePosY = 0, "
                             "StartPosX = 0, StartPosY = 20, EndPosX = 200, EndPosY = 20, startingPos = 1");
    ASSERT_NE(bar, nullptr);
    const platform::Surface& frame = rig.DrawFrame(kBackground);
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "bar_picture_spans_window", "screens"));
    // Pixel for pixel: the picture, not a corner of its surface.
    const std::vector<uint32_t> picture = PlacePixels(200, 20);
    int differences = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            differences += frame.Pixel(30 + x, 50 + y) != picture[static_cast<size_t>(y) * 200 + x];
    EXPECT_EQ(differences, 0);
}

}  // namespace
