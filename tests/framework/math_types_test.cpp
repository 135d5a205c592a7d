/*
 * Checks the framework's small math types against hand-worked values, by exact or near comparison.
 * It covers two- and three-component vectors, 3×3 matrices used as 2D transforms with a
 * translation row, the 4×4 perspective matrix, rectangles, and float and packed colours. Matrices
 * follow the row-vector convention: a point times a matrix applies it, and Rotate and Scale change
 * only the first two rows. No test shares state with another.
 */
#include "framework/math_types.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The float nearest pi/2, used for quarter turns and a 90-degree field of view; its cosine is not
// exactly 0, so results built from it are compared with a tolerance.
constexpr float kHalfPi = 1.5707964f;

TEST(TVec2Test, ArithmeticAndComparison)
{
    TVec2 v(1, 2);
    v += TVec2(3, 4);
    EXPECT_EQ(v, TVec2(4, 6));
    v -= TVec2(1, 1);
    EXPECT_EQ(v, TVec2(3, 5));
    v *= 2;
    EXPECT_EQ(v, TVec2(6, 10));
    v /= 4;
    // 6 / 4 = 1.5 and 10 / 4 = 2.5, both exact in float, so an exact comparison is fine here.
    EXPECT_EQ(v, TVec2(1.5f, 2.5f));
    EXPECT_EQ(-v, TVec2(-1.5f, -2.5f));
    EXPECT_EQ(TVec2(1, 2) + TVec2(3, 4), TVec2(4, 6));
    EXPECT_EQ(TVec2(1, 2) - TVec2(3, 4), TVec2(-2, -2));
    EXPECT_EQ(TVec2(1, 2) * 3.0f, TVec2(3, 6));
    EXPECT_EQ(3.0f * TVec2(1, 2), TVec2(3, 6));
    // Equality compares the components exactly, with no tolerance, so a difference of 0.0001 is
    // enough to make two vectors unequal.
    EXPECT_FALSE(TVec2(1, 2) == TVec2(1, 2.0001f));
    EXPECT_EQ(TVec2(), TVec2(0, 0));
}

TEST(TVec2Test, DotLengthAndNormalize)
{
    EXPECT_FLOAT_EQ(Dot(TVec2(1, 2), TVec2(3, -4)), -5.0f);
    // The 3D form takes no account of z.
    EXPECT_FLOAT_EQ(Dot(TVec3(1, 2, 100), TVec3(3, -4, 100)), -5.0f);
    EXPECT_FLOAT_EQ(TVec2(3, 4).Length(), 5.0f);

    TVec2 v(3, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    // Normalizing a zero-length vector leaves it at zero instead of dividing by a zero length.
    TVec2 zero;
    zero.Normalize();
    EXPECT_EQ(zero, TVec2(0, 0));
}

TEST(TVec3Test, FromVec2AndZ)
{
    const TVec3 v(TVec2(1, 2), 3);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
}

// Compares the three rows one by one within 1e-5 each; the trace names the row that differs.
void ExpectMatrixNear(const TMat3& actual, const TMat3& expected)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual.m[i].x, expected.m[i].x, 1e-5f);
        EXPECT_NEAR(actual.m[i].y, expected.m[i].y, 1e-5f);
        EXPECT_NEAR(actual.m[i].z, expected.m[i].z, 1e-5f);
    }
}

TEST(TMat3Test, ProductsFollowTheRowVectorConvention)
{
    // The first row of a × b is (1,2,3) times the columns of b: 1·2+2·1+3·0 = 4, 1·0+2·3+3·1 = 9,
    // 1·1+2·0+3·2 = 7.
    const TMat3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const TMat3 b(2, 0, 1, 1, 3, 0, 0, 1, 2);
    // A x B worked out by hand.
    ExpectMatrixNear(a * b, TMat3(4, 9, 7, 13, 21, 16, 22, 33, 25));
    ExpectMatrixNear(TMat3() * a, a);
    ExpectMatrixNear(a * TMat3(), a);

    TMat3 c = a;
    c *= b;
    ExpectMatrixNear(c, a * b);
    c = a;
    // Both operands are the same object, so the product must be formed from the old rows before
    // any row is overwritten.
    c *= c;  // multiplying by itself reads the old rows
    ExpectMatrixNear(c, a * a);

    // A row vector times a: 1·(1,2,3) + 2·(4,5,6) + 3·(7,8,9) = (30, 36, 42).
    const TVec3 v = TVec3(1, 2, 3) * a;
    EXPECT_FLOAT_EQ(v.x, 30);
    EXPECT_FLOAT_EQ(v.y, 36);
    EXPECT_FLOAT_EQ(v.z, 42);

    // A 2D point has an implicit 1 and ignores the third column.
    EXPECT_EQ(TVec2(1, 2) * a, TVec2(1 + 8 + 7, 2 + 10 + 8));
}

TEST(TMat3Test, RotateTurnsAboutTheObjectsOwnOrigin)
{
    TMat3 m;
    m.Rotate(kHalfPi);
    // A quarter turn takes the x axis onto the y axis: (1, 0) becomes (0, 1) up to the error of
    // kHalfPi.
    const TVec2 p = TVec2(1, 0) * m;
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);

    // A placed object: the translation row stays where it was.
    TMat3 placed(1, 0, 0, 0, 1, 0, 5, 7, 1);
    placed.Rotate(kHalfPi);
    EXPECT_EQ(placed.m[2].x, 5.0f);
    EXPECT_EQ(placed.m[2].y, 7.0f);
    EXPECT_EQ(placed.m[2].z, 1.0f);
    // (1, 0) is turned to (0, 1) and then moved by the translation row (5, 7), giving (5, 8).
    const TVec2 q = TVec2(1, 0) * placed;
    EXPECT_NEAR(q.x, 5.0f, 1e-5f);
    EXPECT_NEAR(q.y, 8.0f, 1e-5f);

    // Rotations compose on the linear part: four quarter turns are the identity.
    TMat3 turned(2, 0, 0, 0, 3, 0, 10, 20, 1);
    for (int i = 0; i < 4; ++i)
        turned.Rotate(kHalfPi);
    ExpectMatrixNear(turned, TMat3(2, 0, 0, 0, 3, 0, 10, 20, 1));
}

TEST(TMat3Test, ScaleChangesOnlyTheLinearPart)
{
    const TMat3 start(1, 2, 0, 3, 4, 0, 5, 6, 1);

    TMat3 s = start;
    s.Scale(2, 3);
    // The x column is multiplied by 2 and the y column by 3: row (1, 2) becomes (2, 6) and row (3,
    // 4) becomes (6, 12). The translation row (5, 6, 1) is unchanged.
    ExpectMatrixNear(s, TMat3(2, 6, 0, 6, 12, 0, 5, 6, 1));

    TMat3 u = start;
    u.ScaleUniform(0.25f);
    ExpectMatrixNear(u, TMat3(0.25f, 0.5f, 0, 0.75f, 1, 0, 5, 6, 1));

    // The object grows about its own origin, which stays at the translation.
    TMat3 placed(1, 0, 0, 0, 1, 0, 805, 25, 1);
    placed.ScaleUniform(0.25f);
    EXPECT_EQ(TVec2(0, 0) * placed, TVec2(805, 25));
    // (4, 8) scaled by 0.25 is (1, 2), plus the translation (805, 25) gives (806, 27).
    EXPECT_EQ(TVec2(4, 8) * placed, TVec2(806, 27));
}

TEST(TMat4Test, IdentityAndPerspective)
{
    // A default-built 4×4 matrix is the identity.
    const TMat4 identity;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(identity.m[i][j], i == j ? 1.0f : 0.0f);

    struct Case {
        float nearPlane, farPlane, fov, xFactor;
        TVec2 centre;
        float m20, m21;
    };
    const Case cases[] = {
        {0.1f, 1000.0f, kHalfPi, 0.75f, TVec2(0, 0), 0.0f, 0.0f},
        {1.0f, 11.0f, 1.0f, 1.0f, TVec2(0.5f, -0.5f), -1.0f, -1.0f},
        {0.1f, 1000.0f, kHalfPi, 0.75f, TVec2(-0.25f, 0.75f), 1.0f / 3.0f, 3.0f},
        // At the very edge the offset would divide by zero; a fixed value is used.
        {0.1f, 1000.0f, kHalfPi, 0.75f, TVec2(1, -1), -10000.0f, -10000.0f},
        {0.1f, 1000.0f, kHalfPi, 0.75f, TVec2(-1, 1), -10000.0f, -10000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y);
        TMat4 m;
        m.SetPerspective(c.nearPlane, c.farPlane, c.fov, c.xFactor, c.centre);
        // t is the cotangent of half the field of view, about 1 for a quarter-pi half angle; so
        // the first row holds 0.75 when xFactor is 0.75.
        const float t = std::cos(c.fov / 2) / std::sin(c.fov / 2);
        const float expected[4][4] = {
            {t * c.xFactor, 0, 0, 0},
            {0, t, 0, 0},
            {c.m20, c.m21, c.farPlane / (c.farPlane - c.nearPlane), 1},
            {0, 0, -c.farPlane * c.nearPlane / (c.farPlane - c.nearPlane), 0},
        };
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_FLOAT_EQ(m.m[i][j], expected[i][j]) << i << "," << j;
    }

    // A point on the near plane maps to depth 0, one on the far plane to 1
    // (after the divide by w, which is z).
    TMat4 m;
    m.SetPerspective(1.0f, 11.0f, kHalfPi, 1.0f, TVec2(0, 0));
    for (float z : {1.0f, 11.0f}) {
        // With near 1 and far 11, m[2][2] = 1.1 and m[3][2] = -1.1, and w = z because m[2][3] = 1.
        // So z = 1 gives (1.1 - 1.1) / 1 = 0, and z = 11 gives (12.1 - 1.1) / 11 = 1.
        const float depth = (z * m.m[2][2] + m.m[3][2]) / (z * m.m[2][3]);
        EXPECT_NEAR(depth, z == 1.0f ? 0.0f : 1.0f, 1e-6f);
    }
}

TEST(TRectTest, UnionAndIntersect)
{
    struct Case {
        TRect a, b, unionRect, intersection;
    };
    // Every expected value matches an edge-by-edge rule. Union takes the smaller left and top and
    // the larger right and bottom; Intersect does the opposite. For the disjoint case that gives
    // (max 0,20; max 0,20; min 10,30; min 10,30) = (20, 20, 10, 10).
    const Case cases[] = {
        // Disjoint: the intersection comes out inverted and the caller sees it is empty.
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {20, 20, 10, 10}},
        {{0, 0, 10, 10}, {5, -5, 15, 5}, {0, -5, 15, 10}, {5, 0, 10, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}},
        // An inverted rectangle is taken as it stands.
        {{10, 10, 0, 0}, {2, 3, 4, 5}, {2, 3, 4, 5}, {10, 10, 0, 0}},
    };
    auto same = [](const TRect& x, const TRect& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
    };
    for (const Case& c : cases) {
        // Filled with 99s so that a result left over from the old contents would show.
        TRect r(99, 99, 99, 99);
        r.Union(c.a, c.b);
        EXPECT_TRUE(same(r, c.unionRect)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        r.Intersect(c.a, c.b);
        EXPECT_TRUE(same(r, c.intersection)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;

        // The rectangle itself may be one of the arguments.
        TRect self = c.a;
        self.Intersect(self, c.b);
        EXPECT_TRUE(same(self, c.intersection));
        self = c.a;
        self.Union(c.b, self);
        EXPECT_TRUE(same(self, c.unionRect));
    }
}

TEST(TColorTest, FloatColourFromBytes)
{
    // Each byte is divided by 255: 255 gives 1, and 128 gives about 0.502.
    const TColorF c(255u, 0u, 0u, 128u);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);

    // Only the inequality operator is used; one differing byte in any channel is enough to make it
    // true.
    EXPECT_FALSE(c != TColorF(255u, 0u, 0u, 128u));
    EXPECT_TRUE(c != TColorF(255u, 0u, 0u, 127u));
    EXPECT_TRUE(c != TColorF(255u, 1u, 0u, 128u));

    // Every byte survives the round trip through a float colour.
    for (unsigned v = 0; v < 256; ++v) {
        const TColor32 packed(TColorF(v, 0u, 255u - v, v));
        EXPECT_EQ(packed.GetRed(), v);
        EXPECT_EQ(packed.GetBlue(), 255u - v);
        EXPECT_EQ(packed.GetAlpha(), v);
    }
}

TEST(TColorTest, PackingTruncatesAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        TColorF colour;
        uint32_t packed;
    };
    // The packed layout is alpha, red, green, blue from the high byte down. In the third case,
    // 0.5·255 = 127.5 gives 0x7F, 0.999·255 = 254.7 gives 0xFE, 0.0039·255 = 0.99 gives 0, and
    // 0.004·255 = 1.02 gives 1.
    const Case cases[] = {
        {TColorF(1.0f, 0.5f, 0.0f, 1.0f), 0xFFFF7F00u},  // 0.5 x 255 truncates to 127
        {TColorF(0.0f, 0.0f, 0.0f, 0.0f), 0x00000000u},
        {TColorF(0.999f, 0.0039f, 0.004f, 0.5f), 0x7FFE0001u},
        // Out of range: each byte saturates on its own and never spills into its neighbour.
        {TColorF(1.5f, 0.0f, 2.0f, 0.0f), 0x00FF00FFu},
        {TColorF(-0.5f, 1.0f, -1.0f, 1.0f), 0xFF00FF00u},
        {TColorF(0.0f, 1e30f, 0.0f, -1e30f), 0x0000FF00u},
        {TColorF(nan, inf, -inf, nan), 0x0000FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.r << " " << c.colour.g << " " << c.colour.b << " "
                                        << c.colour.a);
        // In the last case NaN packs to 0, +inf to 0xFF and -inf to 0.
        EXPECT_EQ(TColor32(c.colour).GetValue(), c.packed);
    }
}

TEST(TColorTest, PackedBytes)
{
    TColor32 c(0x12, 0x34, 0x56, 0x78);
    // The constructor takes red, green, blue, alpha, but the value puts alpha in the top byte.
    EXPECT_EQ(c.GetValue(), 0x78123456u);
    EXPECT_EQ(c.GetAlpha(), 0x78);
    EXPECT_EQ(c.GetRed(), 0x12);
    EXPECT_EQ(c.GetGreen(), 0x34);
    EXPECT_EQ(c.GetBlue(), 0x56);
    EXPECT_EQ(TColor32().GetValue(), 0u);

    c.SetAlpha(0xFF);
    EXPECT_EQ(c.GetValue(), 0xFF123456u);
    c.SetRed(0x00);
    EXPECT_EQ(c.GetValue(), 0xFF003456u);
    c.SetGreen(0xAB);
    EXPECT_EQ(c.GetValue(), 0xFF00AB56u);
    c.SetBlue(0xCD);
    EXPECT_EQ(c.GetValue(), 0xFF00ABCDu);
    // In 0x01020304 the second byte from the top, 0x02, is red.
    c.SetValue(0x01020304u);
    EXPECT_EQ(c.GetRed(), 0x02);
}

}  // namespace
