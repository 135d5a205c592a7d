// The drawing device: blend modes, texture stage, alpha test, filtering,
// clipping, lines, primitive types, render targets, colour fill, pixel
// centres, 3D transformation, and bad input. Pictures are compared with
// golden images in tests/data/raster/ (TOLVA_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "platform/raster_device.h"
#include "tests/platform/raster_test_util.h"

namespace {

using platform::BlendFactor;
using platform::CullMode;
using platform::LitVertex;
using platform::Matrix4;
using platform::PrimitiveType;
using platform::RasterDevice;
using platform::Rect;
using platform::ScreenVertex;
using platform::Surface;
using platform::TextureAddress;
using platform::TextureFilter;
using platform::TransformState;
using platform::VertexFormat;
using platform::Viewport;
using raster_test::ApplyBlendMode;
using raster_test::Begin2d;
using raster_test::DrawQuad;
using raster_test::MakeQuad;
using raster_test::MatchesGolden;

// ---- Blend modes and the texture stage --------------------------------------

struct PixelCase {
  // The blend mode number given to ApplyBlendMode, 0 to 4 in these cases.
  const char* name;
  int mode;
  // Whether ApplyBlendMode sets up a mask target, where coverage is added into each colour channel
  // and alpha becomes 255: from a dest of 0x10 with texel alpha 0x80 the red channel becomes 0x90.
  bool mask;
  // Whether the 1 x 1 texture is bound; without it the cases behave as if the texel were opaque
  // white, so multiply leaves dest as it was.
  bool textured;
  uint32_t texel;
  // The vertex colour multiplies the texel channel by channel: in "opaque tinted", 0xFF x 0x80 /
  // 255 gives 0x80 and 0x40 x 0x80 / 255 gives 0x20.
  uint32_t diffuse;
  // The colour the whole target starts with, and that every pixel other than (1, 1) must keep.
  uint32_t dest;
  // The colour expected at pixel (1, 1), with alpha in the top byte and red, green and blue below
  // it.
  uint32_t expected;
};

// Worked by hand: each channel is round((s x F + d x G) / 255), saturated.
const PixelCase kPixelCases[] = {
    {"alpha blend", 0, false, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u, 0x60883028u},
    {"opaque", 1, false, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u, 0xFFFF4020u},
    {"opaque tinted", 1, false, true, 0x80FF4020u, 0xFF808080u, 0x40102030u, 0xFF802010u},
    {"additive", 2, false, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u, 0x80904040u},
    {"additive saturates", 2, false, true, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x40102030u, 0xFFFFFFFFu},
    {"darken", 3, false, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u, 0x2000182Au},
    {"multiply", 4, false, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u, 0x20100806u},
    {"half alpha vertex", 0, false, true, 0xFFFF0000u, 0x80FFFFFFu, 0xFF0000FFu, 0xBF80007Fu},
    {"untextured is white", 4, false, false, 0u, 0xFFFFFFFFu, 0x40102030u, 0x40102030u},
    {"untextured colour", 0, false, false, 0u, 0xFF00FF00u, 0x40102030u, 0xFF00FF00u},
    {"mask mode 0 adds coverage", 0, true, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u,
     0xFF90A0B0u},
    {"mask mode 3 replaces", 3, true, true, 0x80FF4020u, 0xFFFFFFFFu, 0x40102030u, 0xFF808080u},
    {"mask untextured uses diffuse alpha", 0, true, false, 0u, 0x40FF0000u, 0x40102030u,
     0xFF506070u},
};

// Alpha blend, red channel: source alpha 0x80 = 128, so (255 x 128 + 16 x 127) / 255 = 135.97,
// rounded to 136 = 0x88; alpha gives (128 x 128 + 64 x 127) / 255 = 96.1, so 0x60. Additive adds
// dest unscaled: 128 + 16 = 0x90. Multiply is dest x source / 255, and darken is dest x (255 -
// source) / 255: green gives 32 x 191 / 255 = 24 = 0x18.
TEST(RasterDeviceTest, BlendModesAndStageGiveTheWorkedValues) {
  for (const PixelCase& c : kPixelCases) {
    // SCOPED_TRACE adds the case name to any failure inside the loop.
    SCOPED_TRACE(c.name);
    // A 3 x 3 target gives the one drawn pixel a neighbour on every side to check.
    Surface target(3, 3);
    target.Fill(c.dest);
    // A 1 x 1 texture gives the same texel at any coordinate and with either filter.
    Surface texel(1, 1);
    texel.SetPixel(0, 0, c.texel);
    // A fresh device for each case, so no state from one case reaches the next.
    RasterDevice device;
    Begin2d(device, target);
    device.SetTexture(c.textured ? &texel : nullptr);
    ApplyBlendMode(device, c.mode, c.mask, c.textured);
    // A one-pixel quad at (1, 1).
    ASSERT_TRUE(DrawQuad(device, MakeQuad(1, 1, 1, 1, c.diffuse)));
    EXPECT_EQ(target.Pixel(1, 1), c.expected) << std::hex << target.Pixel(1, 1);
    // Only that pixel is drawn.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        if (x != 1 || y != 1) {
          EXPECT_EQ(target.Pixel(x, y), c.dest) << x << "," << y;
        }
  }
}

// Five panels 20 pixels apart, one for each mode from 0 to 4, compared with the stored golden
// picture.
TEST(RasterDeviceTest, BlendModesOverAKnownBackground) {
  const Surface texture = raster_test::MakeTestTexture(16);
  Surface target(5 * 20, 40);
  raster_test::FillBackground(target);
  RasterDevice device;
  Begin2d(device, target);
  device.SetTexture(&texture);
  for (int mode = 0; mode < 5; ++mode) {
    ApplyBlendMode(device, mode, false, true);
    // Unscaled on top, scaled down with a tint below.
    ASSERT_TRUE(DrawQuad(device, MakeQuad(2.0f + 20 * mode, 2, 16, 16, 0xFFFFFFFFu)));
    // The second quad starts at the fractional positions 2.5 and 21.25 and is 15 x 17 rather than
    // 16 x 16, so sampling and coverage at edges between pixels show in the golden picture.
    ASSERT_TRUE(DrawQuad(device, MakeQuad(2.5f + 20 * mode, 21.25f, 15, 17, 0xC0FF80FFu)));
  }
  EXPECT_TRUE(MatchesGolden(target, "blend_modes"));
}

TEST(RasterDeviceTest, MaskTargetWritesCoverageIntoColour) {
  const Surface texture = raster_test::MakeTestTexture(16);
  Surface target(60, 20);
  target.Fill(0);  // a mask target starts at zero
  RasterDevice device;
  Begin2d(device, target);
  device.SetTexture(&texture);
  // Mode 0 on a mask target adds the texel's alpha as coverage.
  ApplyBlendMode(device, 0, true, true);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(2, 2, 16, 16, 0xFFFFFFFFu)));
  ASSERT_TRUE(DrawQuad(device, MakeQuad(10, 6, 16, 8, 0xFFFFFFFFu)));  // overlaps: adds
  // Mode 3 on a mask target replaces the coverage instead of adding to it.
  ApplyBlendMode(device, 3, true, true);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(30, 2, 16, 16, 0xFFFFFFFFu)));
  device.SetTexture(nullptr);
  // Untextured, mode 0 takes its coverage from the vertex colour's alpha, here 0x60.
  ApplyBlendMode(device, 0, true, false);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(48, 2, 10, 16, 0x60000000u)));
  // Colour channels carry the same coverage value; alpha is 255 wherever drawn.
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) {
      const uint32_t p = target.Pixel(x, y);
      const uint32_t r = (p >> 16) & 0xFF;
      EXPECT_EQ((p >> 8) & 0xFF, r);
      EXPECT_EQ(p & 0xFF, r);
    }
  // Pixel (50, 5) lies only inside the last quad (x 48 to 57, y 2 to 17), so its coverage is 0x60
  // added to zero, with alpha 255.
  EXPECT_EQ(target.Pixel(50, 5), 0xFF606060u);
  // Pixel (0, 0) is outside every quad and keeps the 0 it started with.
  EXPECT_EQ(target.Pixel(0, 0), 0u);
  EXPECT_TRUE(MatchesGolden(target, "mask_target"));
}

TEST(RasterDeviceTest, AlphaTestKeepsTransparentTexelsOutOfModes3And4) {
  // Texel (1, 1) is transparent black, (2, 2) transparent white.
  const Surface texture = raster_test::MakeTestTexture(16);
  // The background is kept untouched, so each pixel of the target can be compared with what lay
  // under it.
  Surface background(80, 20);
  raster_test::FillBackground(background);
  Surface target = background;
  RasterDevice device;
  Begin2d(device, target);
  device.SetTexture(&texture);
  // Point filtering maps each pixel onto one texel, so texel (1, 1) lands on exactly one pixel.
  device.SetTextureFilter(TextureFilter::Point);
  struct Panel {
    int mode;
    bool test;
  } panels[] = {{3, true}, {4, true}, {3, false}, {4, false}};
  for (int i = 0; i < 4; ++i) {
    ApplyBlendMode(device, panels[i].mode, false, true);
    // A reference of 1 rejects only texels whose alpha is 0, since the test passes alpha equal to
    // the reference.
    device.SetAlphaTest(panels[i].test, 1);
    ASSERT_TRUE(DrawQuad(device, MakeQuad(2.0f + 20 * i, 2, 16, 16, 0xFFFFFFFFu)));
  }
  for (int i = 0; i < 4; ++i) {
    const int x = 2 + 20 * i;
    // Each quad's top left is (x, 2), so texel (1, 1) lands on (x + 1, 3) and texel (2, 2) on (x +
    // 2, 4).
    const uint32_t underBlack = background.Pixel(x + 1, 3);
    const uint32_t underWhite = background.Pixel(x + 2, 4);
    // Column 0 of the texture has alpha 0 everywhere, too.
    if (panels[i].test) {
      EXPECT_EQ(target.Pixel(x + 1, 3), underBlack) << i;
      EXPECT_EQ(target.Pixel(x + 2, 4), underWhite) << i;
      // Pixel (x, 10) lies under column 0 of the texture.
      EXPECT_EQ(target.Pixel(x, 10), background.Pixel(x, 10)) << i;
    } else if (panels[i].mode == 4) {
      // With the test off, multiply scales every channel, alpha too, by the texel's zeros.
      EXPECT_EQ(target.Pixel(x + 1, 3), 0u) << "multiply by transparent black clears";
    } else {
      // Darken scales the colour by 255 less the white texel's 255, giving 0, and the alpha by 255
      // less the texel's 0, so the alpha is kept.
      EXPECT_EQ(target.Pixel(x + 2, 4), underWhite & 0xFF000000u)
          << "darken by transparent white leaves only alpha";
    }
  }
  EXPECT_TRUE(MatchesGolden(target, "alpha_test"));
}

TEST(RasterDeviceTest, AlphaTestReferenceIsInclusive) {
  Surface target(3, 1);
  RasterDevice device;
  Begin2d(device, target);
  ApplyBlendMode(device, 1, false, false);  // alpha forced to the factor's
  // The reference is 0x80, and the test passes alpha that equals it.
  device.SetAlphaTest(true, 0x80);
  // 0x7F is one below the reference and is rejected, so the cleared pixel stays 0; 0x80 equals it
  // and passes, giving alpha 0x80 over the vertex colour's 102030.
  for (uint32_t factorAlpha : {0x7Fu, 0x80u}) {
    // The target is cleared each time so a pass from the earlier value cannot remain.
    target.Fill(0);
    device.SetTextureFactor(factorAlpha << 24);
    ASSERT_TRUE(DrawQuad(device, MakeQuad(1, 0, 1, 1, 0xFF102030u)));
    EXPECT_EQ(target.Pixel(1, 0), factorAlpha >= 0x80 ? 0x80102030u : 0u);
  }
}

// ---- Filtering and pixel centres ---------------------------------------------

Surface Checker4() {
  Surface tex(4, 4);
  // Index 3 is white with alpha 0x80, so a quarter of the texels are half transparent.
  const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex.SetPixel(x, y, colours[(x + 2 * y) % 4] ^ (x * 0x00101010u));
  return tex;
}

TEST(RasterDeviceTest, UnscaledTexturesCopyTexelsWithEitherFilter) {
  const Surface tex = raster_test::MakeTestTexture(16);
  for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
    Surface target(20, 20);
    RasterDevice device;
    Begin2d(device, target);
    device.SetTexture(&tex);
    device.SetTextureFilter(filter);
    ApplyBlendMode(device, 1, false, true);
    device.SetAlphaTest(false, 0);
    device.SetTextureStage(platform::TextureStage{});  // keep the texel alpha
    ASSERT_TRUE(DrawQuad(device, MakeQuad(3, 2, 16, 16, 0xFFFFFFFFu)));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(target.Pixel(x + 3, y + 2), tex.Pixel(x, y)) << x << "," << y;
    // The pixels just left, right and below the quad keep the zeros a new surface starts with, so
    // the quad covers exactly 16 x 16.
    EXPECT_EQ(target.Pixel(2, 2), 0u);
    EXPECT_EQ(target.Pixel(19, 2), 0u);
    EXPECT_EQ(target.Pixel(3, 18), 0u);
  }
}

TEST(RasterDeviceTest, ScaledTexturesPointAndLinear) {
  // The 4 x 4 texture on 24 x 24 quads is a scale of 6.
  const Surface tex = Checker4();
  Surface target(80, 30);
  // A grey background lets the half-transparent texels show their blending in the golden picture.
  target.Fill(0xFF202020u);
  RasterDevice device;
  Begin2d(device, target);
  device.SetTexture(&tex);
  ApplyBlendMode(device, 0, false, true);
  device.SetTextureFilter(TextureFilter::Point);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(1, 1, 24, 24, 0xFFFFFFFFu)));
  device.SetTextureFilter(TextureFilter::Linear);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(27, 1, 24, 24, 0xFFFFFFFFu)));
  // A part of the texture (the middle 2 x 2 texels), scaled and clamped at its border.
  ASSERT_TRUE(DrawQuad(device, MakeQuad(53, 1, 24, 24, 0xFFFFFFFFu, 0.25f, 0.25f, 0.75f, 0.75f)));
  // Point sampling gives 6 x 6 blocks of one texel each.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // With point sampling, pixel x of the quad reads texel x / 6: pixels 0 to 5 read texel 0, 6
      // to 11 texel 1.
      const uint32_t t = tex.Pixel(x / 6, y / 6);
      const uint32_t a = t >> 24;
      // Only opaque texels are checked exactly; those with alpha 0x80 blend with the grey in mode
      // 0.
      if (a == 255) {
        ASSERT_EQ(target.Pixel(1 + x, 1 + y), t) << x << "," << y;
      }
    }
  EXPECT_TRUE(MatchesGolden(target, "filtering"));
}

TEST(RasterDeviceTest, WrapAndMirrorAddressing) {
  const Surface tex = Checker4();
  Surface target(40, 20);
  RasterDevice device;
  Begin2d(device, target);
  device.SetTexture(&tex);
  ApplyBlendMode(device, 1, false, true);
  device.SetTextureFilter(TextureFilter::Point);
  device.SetTextureAddress(TextureAddress::Wrap, TextureAddress::Wrap);
  // Coordinates from -1 to 3 over 16 pixels give one repeat of the four texels every 4 pixels, and
  // -1 wraps to the same texel as 0, so pixel x reads texel x % 4.
  ASSERT_TRUE(DrawQuad(device, MakeQuad(0, 0, 16, 16, 0xFFFFFFFFu, -1.0f, 0.0f, 3.0f, 4.0f)));
  device.SetTextureAddress(TextureAddress::Mirror, TextureAddress::Mirror);
  // Mirror runs every second repeat backwards: pixel 5 falls in the second repeat and reads texel
  // 3 - 1 = 2.
  ASSERT_TRUE(DrawQuad(device, MakeQuad(20, 0, 16, 16, 0xFFFFFFFFu, 0.0f, 0.0f, 4.0f, 4.0f)));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Mode 1 forces alpha to 255, hence the OR with 0xFF000000 on the expected texel.
      EXPECT_EQ(target.Pixel(x, y), tex.Pixel(x % 4, y % 4) | 0xFF000000u);
      const int mx = (x / 4) % 2 ? 3 - x % 4 : x % 4, my = (y / 4) % 2 ? 3 - y % 4 : y % 4;
      EXPECT_EQ(target.Pixel(20 + x, y), tex.Pixel(mx, my) | 0xFF000000u);
    }
}

// The display's texel test: a 16 x 16 white texture with black corner texels
// drawn with point filtering at offsets -0.5, -0.4, ... must match first at
// -0.5, where the texture lands exactly on the pixels.
TEST(RasterDeviceTest, TexelCalibrationFindsMinusOneHalf) {
  Surface small(16, 16);
  small.Fill(0xFFFFFFFFu);
  small.SetPixel(0, 0, 0xFF000000u);
  small.SetPixel(15, 15, 0xFF000000u);
  // The red left half shows any pixel the white quads do not cover.
  Surface big(1024, 512);
  big.Fill(Rect{0, 0, 512, 512}, 0xFFFF0000u);
  RasterDevice device;
  Begin2d(device, big);
  device.SetTexture(&small);
  device.SetTextureFilter(TextureFilter::Point);
  ApplyBlendMode(device, 0, false, true);
  // Ten quads side by side, each drawn with the projection shifted by -0.5 + 0.1 i.
  for (int i = 0; i < 10; ++i) {
    // Worked in double and then converted, so i = 0 gives exactly -0.5.
    const float offset = static_cast<float>(i * 0.1 - 0.5);
    device.SetTransform(TransformState::Projection, raster_test::Ortho2d(1024, 512, offset));
    ASSERT_TRUE(DrawQuad(device, MakeQuad(16.0f * i, 0, 16, 16, 0xFFFFFFFFu)));
  }
  int found = -1;
  for (int i = 0; i < 10 && found < 0; ++i) {
    auto black = [&](int x, int y) { return (big.Pixel(x, y) & 0x00FFFFFFu) == 0; };
    // The first i at which both black corner texels land on the quad's own corner pixels.
    if (black(16 * i, 0) && black(16 * i + 15, 15)) found = i;
  }
  EXPECT_EQ(found, 0);
  // At -0.5 the block is an exact copy of the texture.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(big.Pixel(x, y), small.Pixel(x, y));
  // Offsets that move the quad by half a pixel or more miss a corner.
  for (float offset : {0.5f, -1.0f}) {
    Surface probe(20, 20);
    probe.Fill(0xFFFF0000u);
    // Begin2d's third argument is the projection offset tried.
    Begin2d(device, probe, offset);
    device.SetTexture(&small);
    device.SetTextureFilter(TextureFilter::Point);
    ASSERT_TRUE(DrawQuad(device, MakeQuad(0, 0, 16, 16, 0xFFFFFFFFu)));
    // The mask 0xFFFFFF leaves alpha out of the test for black.
    const bool both = (probe.Pixel(0, 0) & 0xFFFFFF) == 0 && (probe.Pixel(15, 15) & 0xFFFFFF) == 0;
    EXPECT_FALSE(both) << offset;
  }
}

TEST(RasterDeviceTest, ScreenVerticesUsePixelCentresAtIntegers) {
  // A screen-space rectangle from (2, 1) to (6, 3) covers the pixels whose
  // centres lie inside: left and top edges in, right and bottom edges out.
  Surface target(8, 5);
  RasterDevice device;
  device.SetRenderTarget(&target);
  device.SetCullMode(CullMode::None);
  // The four corners in order make a fan of two triangles, covering the 4 x 2 pixels whose centres
  // lie inside.
  const ScreenVertex v[4] = {{2, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                             {6, 1, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                             {6, 3, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                             {2, 3, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Screen, v, 4));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(target.Pixel(x, y), (x >= 2 && x < 6 && y >= 1 && y < 3) ? 0xFFFFFFFFu : 0u)
          << x << "," << y;
}

TEST(RasterDeviceTest, GouraudColoursInterpolate) {
  Surface target(40, 24);
  const Surface tex = Checker4();
  RasterDevice device;
  Begin2d(device, target);
  ApplyBlendMode(device, 1, false, false);
  // Corner colours red, green, blue and white, in fan order.
  const LitVertex quad[4] = {raster_test::Lit(1, 1, 0xFFFF0000u), raster_test::Lit(19, 1, 0xFF00FF00u),
                             raster_test::Lit(19, 23, 0xFF0000FFu), raster_test::Lit(1, 23, 0xFFFFFFFFu)};
  // Mode 1 without a texture draws the interpolated vertex colours alone.
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, quad, 4));
  device.SetTexture(&tex);
  ApplyBlendMode(device, 0, false, true);
  const LitVertex tri[3] = {raster_test::Lit(21, 1, 0xFFFFFFFFu, 0, 0),
                            raster_test::Lit(39, 12, 0x80FF0000u, 1, 0.5f),
                            raster_test::Lit(21, 23, 0xFF0000FFu, 0, 1)};
  // The textured triangle has a half-transparent red vertex in mode 0, so texture and blending
  // both show in the golden picture.
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, tri, 3));
  // The corner pixel (its centre half a pixel inside) is nearly the corner's red.
  const uint32_t corner = target.Pixel(1, 1);
  // Pixel (1, 1) has its centre at (1.5, 1.5), half a pixel in from the red corner at (1, 1), so
  // it moves only a little towards the other colours: red stays at 240 or more, green and blue at
  // 16 or less.
  EXPECT_GE((corner >> 16) & 0xFF, 240u);
  EXPECT_LE((corner >> 8) & 0xFF, 16u);
  EXPECT_LE(corner & 0xFF, 16u);
  EXPECT_TRUE(MatchesGolden(target, "gouraud"));
}

// ---- Clipping ----------------------------------------------------------------

TEST(RasterDeviceTest, ViewportAndScissorClip) {
  // expected is the drawn area as left, top, right, bottom, with right and bottom left out: the
  // viewport at (5, 4) of size 20 x 15 gives 5 to 25 and 4 to 19; "both" intersects the scissor
  // (10, -5, 60, 8) with that to (10, 4, 25, 8); a scissor off the target draws nothing.
  struct Case {
    const char* name;
    Viewport viewport;
    bool scissor;
    Rect scissorRect;
    Rect expected;
  } cases[] = {
      {"viewport", {5, 4, 20, 15, 0, 1}, false, {}, {5, 4, 25, 19}},
      {"scissor", {0, 0, 40, 30, 0, 1}, true, {8, 6, 33, 12}, {8, 6, 33, 12}},
      {"both", {5, 4, 20, 15, 0, 1}, true, {10, -5, 60, 8}, {10, 4, 25, 8}},
      {"scissor outside", {0, 0, 40, 30, 0, 1}, true, {50, 50, 60, 60}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface target(40, 30);
    RasterDevice device;
    Begin2d(device, target);
    ASSERT_TRUE(device.SetViewport(c.viewport));
    // The scissor is set only in the cases that have one.
    if (c.scissor) device.SetScissor(c.scissorRect);
    // The projection is sized to the viewport, so one unit is one pixel measured from the
    // viewport's corner.
    device.SetTransform(TransformState::Projection,
                        raster_test::Ortho2d(c.viewport.width, c.viewport.height));
    ApplyBlendMode(device, 1, false, false);
    // Far larger than the target, relative to the viewport's corner.
    ASSERT_TRUE(DrawQuad(device, MakeQuad(-100, -100, 300, 300, 0xFF00FF00u)));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= c.expected.left && x < c.expected.right && y >= c.expected.top &&
                            y < c.expected.bottom;
        ASSERT_EQ(target.Pixel(x, y), inside ? 0xFF00FF00u : 0u) << x << "," << y;
      }
  }
}

TEST(RasterDeviceTest, VerticesAreRelativeToTheViewport) {
  Surface target(30, 20);
  RasterDevice device;
  Begin2d(device, target);
  ASSERT_TRUE(device.SetViewport(Viewport{10, 5, 15, 10, 0, 1}));
  device.SetTransform(TransformState::Projection, raster_test::Ortho2d(15, 10));
  ApplyBlendMode(device, 1, false, false);
  // The quad at (1, 2) of size 3 x 2, measured from the viewport's corner (10, 5), lands on x 11
  // to 13 and y 7 to 8: six pixels.
  ASSERT_TRUE(DrawQuad(device, MakeQuad(1, 2, 3, 2, 0xFFFFFFFFu)));
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      if (target.Pixel(x, y) != 0) {
        ++drawn;
        EXPECT_TRUE(x >= 11 && x < 14 && y >= 7 && y < 9) << x << "," << y;
      }
  EXPECT_EQ(drawn, 6);
}

TEST(RasterDeviceTest, ViewportMustLieInsideTheTarget) {
  Surface target(37, 23);
  RasterDevice device;
  // Without a target every viewport is refused.
  EXPECT_FALSE(device.SetViewport(Viewport{0, 0, 1, 1, 0, 1})) << "no target";
  device.SetRenderTarget(&target);
  // Setting a target resets the viewport to the whole target, with depth from 0 to 1.
  EXPECT_EQ(device.GetViewport(), (Viewport{0, 0, 37, 23, 0, 1}));
  // A viewport may end exactly at the target's edge: 36 + 1 = 37.
  EXPECT_TRUE(device.SetViewport(Viewport{36, 22, 1, 1, 0, 1}));
  // 36 + 2 = 38 runs past the width of 37, so it is refused.
  EXPECT_FALSE(device.SetViewport(Viewport{36, 22, 2, 1, 0, 1}));
  // Negative positions and sizes are refused.
  EXPECT_FALSE(device.SetViewport(Viewport{-1, 0, 2, 1, 0, 1}));
  EXPECT_FALSE(device.SetViewport(Viewport{0, 0, -1, 1, 0, 1}));
  EXPECT_TRUE(device.SetViewport(Viewport{5, 5, 0, 0, 0, 1})) << "empty viewports draw nothing";
  // The empty viewport was stored.
  EXPECT_EQ(device.GetViewport().x, 5);
}

TEST(RasterDeviceTest, HugeAndInvalidCoordinatesAreSafe) {
  Surface target(16, 16);
  RasterDevice device;
  device.SetRenderTarget(&target);
  device.SetCullMode(CullMode::None);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A triangle reaching far past every edge of the 16 x 16 target must still cover all of it.
  const ScreenVertex huge[3] = {{-1e9f, -1e9f, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                {1e9f, -1e9f, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                {0, 1e9f, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Screen, huge, 3));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(target.Pixel(x, y), 0xFFFFFFFFu) << "covers everything";
  target.Fill(0);
  // Each of the two triangles holds bad vertices: a NaN x, a fourth value of 0, an infinite x, a
  // fourth value of -1.
  const ScreenVertex bad[6] = {{nan, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                               {8, 8, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {0, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0},
                               {inf, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {8, 8, 0, -1, 0xFFFFFFFFu, 0, 0, 0}};
  // Both calls succeed yet draw nothing, as the count of drawn pixels at the end shows.
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Screen, bad, 6));
  // Read as lines, the six vertices make three lines, each with one bad vertex.
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Screen, bad, 6));
  const ScreenVertex longLine[2] = {{-1e9f, 3, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                    {1e9f, 3, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Screen, longLine, 2));
  for (int x = 0; x < 16; ++x) EXPECT_EQ(target.Pixel(x, 3), 0xFFFFFFFFu);
  int drawn = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) drawn += target.Pixel(x, y) != 0;
  // 16 pixels: the long line's row, and nothing from the bad vertices.
  EXPECT_EQ(drawn, 16) << "only the long line";
}

TEST(RasterDeviceTest, VerticesNearTheFloatLimitAreClippedBeforeTheyAreSnapped) {
  // Clipped to the guard band, such vertices keep their shapes: a crossing
  // worked out from a vertex this far off would land far from the band.
  constexpr float kFar = 3e38f;
  struct Case {
    const char* name;
    PrimitiveType type;
    std::vector<std::pair<float, float>> points;
    // Whether pixel (x, y) should be drawn in this case.
    bool (*covered)(int x, int y);
  };
  const Case cases[] = {
      {"a triangle over everything", PrimitiveType::TriangleList, {{-kFar, -kFar}, {kFar, -kFar}, {0, kFar}},
       [](int, int) { return true; }},
      {"a triangle off to the right", PrimitiveType::TriangleList, {{100, -kFar}, {kFar, 0}, {100, kFar}},
       [](int, int) { return false; }},
      {"a triangle over the left half", PrimitiveType::TriangleList, {{-kFar, -kFar}, {8, -kFar}, {8, kFar}},
       [](int x, int) { return x < 8; }},
      {"a line along row 3", PrimitiveType::LineList, {{-kFar, 3}, {kFar, 3}}, [](int, int y) { return y == 3; }},
      {"a line down column 5", PrimitiveType::LineList, {{5, kFar}, {5, -kFar}}, [](int x, int) { return x == 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface target(16, 16);
    RasterDevice device;
    device.SetRenderTarget(&target);
    device.SetCullMode(CullMode::None);
    std::vector<ScreenVertex> vertices;
    for (const auto& [x, y] : c.points) vertices.push_back({x, y, 0, 1, 0xFFFFFFFFu, 0, 0, 0});
    ASSERT_TRUE(device.DrawPrimitive(c.type, VertexFormat::Screen, vertices.data(),
                                     static_cast<uint32_t>(vertices.size())));
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) wrong += target.Pixel(x, y) != (c.covered(x, y) ? 0xFFFFFFFFu : 0u);
    EXPECT_EQ(wrong, 0) << "pixels drawn where they should not be, or not drawn";
  }
}

TEST(RasterDeviceTest, RefusedCalls) {
  Surface target(8, 8);
  RasterDevice device;
  const LitVertex v[3] = {raster_test::Lit(0, 0, 0xFFFFFFFFu), raster_test::Lit(8, 0, 0xFFFFFFFFu),
                          raster_test::Lit(0, 8, 0xFFFFFFFFu)};
  // Without a target, drawing, clearing and spans are all refused.
  EXPECT_FALSE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v, 3)) << "no target";
  EXPECT_FALSE(device.Clear(Rect{0, 0, 1, 1}, 0));
  EXPECT_FALSE(device.DrawSpans(nullptr, 0, 0, 0, nullptr, 0)) << "no target";
  device.SetRenderTarget(&target);
  const uint16_t badIndex[3] = {0, 1, 3};
  // Primitive type values 1 and 3 and vertex format value 7 are refused.
  EXPECT_FALSE(device.DrawPrimitive(static_cast<PrimitiveType>(1), VertexFormat::Lit, v, 3));
  EXPECT_FALSE(device.DrawPrimitive(static_cast<PrimitiveType>(3), VertexFormat::Lit, v, 3));
  EXPECT_FALSE(device.DrawPrimitive(PrimitiveType::TriangleList, static_cast<VertexFormat>(7), v, 3));
  // Null vertices with a count of 3 are refused.
  EXPECT_FALSE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, nullptr, 3));
  // A count past the limit is refused before anything is read or allocated.
  EXPECT_FALSE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v, 0xFFFFFFFFu));
  // A vertex count one above kMaxVertices is refused, even with no indices to draw.
  EXPECT_FALSE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v,
                                           RasterDevice::kMaxVertices + 1, badIndex, 0));
  // Index 3 points past the three vertices given.
  EXPECT_FALSE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v, 3, badIndex, 3));
  EXPECT_FALSE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v, 3, nullptr, 3));
  // No indices and a count of 0 succeeds and draws nothing.
  EXPECT_TRUE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v, 3, nullptr, 0));
  EXPECT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, v, 2)) << "no whole triangle";
  // Null vertices with a count of 0 succeed too.
  EXPECT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, nullptr, 0));
  // Spans: the same limits, and a palette to read from.
  const platform::PaletteSpan span{0, 8, 2, 0};
  const uint32_t palette[1] = {0xFFFFFFFFu};
  // Spans are refused for null spans, a null palette, or a count one past kMaxSpans.
  EXPECT_FALSE(device.DrawSpans(nullptr, 1, 0, 0, palette, 1));
  EXPECT_FALSE(device.DrawSpans(&span, 1, 0, 0, nullptr, 1));
  EXPECT_FALSE(device.DrawSpans(&span, RasterDevice::kMaxSpans + 1, 0, 0, palette, 1));
  EXPECT_TRUE(device.DrawSpans(nullptr, 0, 0, 0, nullptr, 0));
  EXPECT_TRUE(device.DrawSpans(&span, 1, 0, 0, palette, 0)) << "a colour outside the palette draws nothing";
  // None of the accepted calls drew anything: the target is still all zeros.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(target.Pixel(x, y), 0u);
}

// ---- Lines ---------------------------------------------------------------------

TEST(RasterDeviceTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
  } cases[] = {
      {"right", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"left", 6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {"down", 1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}}},
      {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {"point", 3, 3, 3, 3, {}},
  };
  // Half-open lines: "shallow" has slope 1/3, so y = round(x / 3) gives 0, 0, 1, 1, 1, 2 for x
  // from 0 to 5, and the end point at x = 6 is left out. "left" draws from 6, so there 6 is drawn
  // and 2 is left out; a zero-length line draws nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Surface target(8, 8);
    RasterDevice device;
    Begin2d(device, target);
    ApplyBlendMode(device, 1, false, false);
    // 2D coordinates: pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1).
    const LitVertex v[2] = {raster_test::Lit(c.x0 + 0.5f, c.y0 + 0.5f, 0xFFFFFFFFu),
                            raster_test::Lit(c.x1 + 0.5f, c.y1 + 0.5f, 0xFFFFFFFFu)};
    ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Lit, v, 2));
    Surface expected(8, 8);
    for (auto [x, y] : c.pixels) expected.SetPixel(x, y, 0xFFFFFFFFu);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(target.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
  }
}

TEST(RasterDeviceTest, LineListStar) {
  Surface target(41, 41);
  // Opaque black, so each blended line shows against it.
  target.Fill(0xFF000000u);
  RasterDevice device;
  Begin2d(device, target);
  ApplyBlendMode(device, 0, false, false);
  std::vector<LitVertex> lines;
  // End points around the border of a square (plain arithmetic, so the
  // picture does not depend on the maths library).
  for (int i = 0; i < 24; ++i) {
    // side, from 0 to 3, picks the border side; step, from 0 to 5, the position along it.
    const int side = i / 6, step = i % 6;
    // along runs from -19 in steps of 38 / 6, about 6.33: step 3 gives 0, the middle of the side.
    const float along = -19.0f + 38.0f * static_cast<float>(step) / 6.0f;
    // The four offset pairs turn the along position round the square: side 0 is the right edge at
    // +19 in x, side 1 the bottom at +19 in y, then left and top.
    const float offsets[4][2] = {{19.0f, along}, {-along, 19.0f}, {-19.0f, -along}, {along, -19.0f}};
    // 20.5 plus or minus 19 puts the end points on the centres of pixel columns and rows 1 and 39.
    const float ex = 20.5f + offsets[side][0], ey = 20.5f + offsets[side][1];
    // Alpha 0xC0, red i x 10 (0 to 230, within one byte), green 0xFF, blue 0x80, so each line
    // differs in red.
    const uint32_t colour = 0xC0000000u | (static_cast<uint32_t>(i * 10) << 16) | 0x00FF80u;
    lines.push_back(raster_test::Lit(20.5f, 20.5f, colour));
    // The end is opaque white, so colour and alpha change along each line.
    lines.push_back(raster_test::Lit(ex, ey, 0xFFFFFFFFu));
  }
  lines.push_back(raster_test::Lit(0.5f, 40.5f, 0xFFFF0000u));  // an odd vertex is ignored
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Lit, lines.data(),
                                   static_cast<uint32_t>(lines.size())));
  // Pixel (0, 40), where the odd vertex lies, keeps its black.
  EXPECT_EQ(target.Pixel(0, 40), 0xFF000000u);
  EXPECT_TRUE(MatchesGolden(target, "lines"));
}

// ---- Primitive types -----------------------------------------------------------

TEST(RasterDeviceTest, ListsStripsFansAndIndicesDrawTheSameShape) {
  // A pentagon-ish strip of triangles with per-vertex colours.
  const LitVertex p[5] = {raster_test::Lit(2.3f, 3.1f, 0xFFFF0000u), raster_test::Lit(20.7f, 1.6f, 0xFF00FF00u),
                          raster_test::Lit(25.2f, 14.4f, 0xFF0000FFu), raster_test::Lit(12.1f, 22.9f, 0xFFFFFF00u),
                          raster_test::Lit(1.4f, 15.5f, 0xFF00FFFFu)};
  // Each draw gets its own 28 x 25 target and device and returns the finished picture.
  auto draw = [&](auto&& call) {
    Surface target(28, 25);
    RasterDevice device;
    Begin2d(device, target);
    ApplyBlendMode(device, 2, false, false);  // additive: overlap would show
    call(device);
    return target;
  };
  // An ASSERT inside the lambda returns only from the lambda.
  const Surface fan = draw([&](RasterDevice& d) {
    ASSERT_TRUE(d.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, p, 5));
  });
  const Surface list = draw([&](RasterDevice& d) {
    // The fan's triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4) written out as a list.
    const LitVertex l[9] = {p[0], p[1], p[2], p[0], p[2], p[3], p[0], p[3], p[4]};
    ASSERT_TRUE(d.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, l, 9));
  });
  const Surface strip = draw([&](RasterDevice& d) {
    // 1 0 2 4 3: triangles (1,0,2), (2,0,4) [odd: order flipped], (2,4,3)
    const LitVertex s[5] = {p[1], p[0], p[2], p[4], p[3]};
    ASSERT_TRUE(d.DrawPrimitive(PrimitiveType::TriangleStrip, VertexFormat::Lit, s, 5));
  });
  // The index arrays repeat the same vertex orders, so indexed drawing must match direct drawing.
  const uint16_t fanIndex[5] = {0, 1, 2, 3, 4}, listIndex[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4},
                 stripIndex[5] = {1, 0, 2, 4, 3};
  const Surface indexedFan = draw([&](RasterDevice& d) {
    ASSERT_TRUE(d.DrawIndexedPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, p, 5, fanIndex, 5));
  });
  const Surface indexedList = draw([&](RasterDevice& d) {
    ASSERT_TRUE(d.DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, p, 5, listIndex, 9));
  });
  const Surface indexedStrip = draw([&](RasterDevice& d) {
    ASSERT_TRUE(d.DrawIndexedPrimitive(PrimitiveType::TriangleStrip, VertexFormat::Lit, p, 5, stripIndex, 5));
  });
  // Exact equality of every pixel.
  auto same = [](const Surface& a, const Surface& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  // Coverage is the same; colours may differ only where a triangle's plane differs,
  // so compare coverage for the strip (its triangles are split differently).
  EXPECT_TRUE(same(fan, list));
  EXPECT_TRUE(same(fan, indexedFan));
  EXPECT_TRUE(same(list, indexedList));
  EXPECT_TRUE(same(strip, indexedStrip));
  // The strip is compared by coverage only, drawn or not.
  for (int y = 0; y < fan.Height(); ++y)
    for (int x = 0; x < fan.Width(); ++x) EXPECT_EQ(fan.Pixel(x, y) != 0, strip.Pixel(x, y) != 0);
}

TEST(RasterDeviceTest, CullingRemovesOneWinding) {
  // (0,0) (8,0) (0,8) is clockwise on the screen.
  const ScreenVertex cw[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                              {0, 8, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
  // Swapping the last two vertices reverses the winding.
  const ScreenVertex ccw[3] = {cw[0], cw[2], cw[1]};
  struct Case {
    CullMode mode;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{CullMode::None, true, true}, {CullMode::Clockwise, false, true},
               {CullMode::CounterClockwise, true, false}};
  for (const auto& c : cases) {
    for (int winding = 0; winding < 2; ++winding) {
      // A fresh target and device for each mode and winding.
      Surface target(8, 8);
      RasterDevice device;
      device.SetRenderTarget(&target);
      device.SetCullMode(c.mode);
      ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Screen,
                                       winding == 0 ? cw : ccw, 3));
      // Pixel (1, 1) lies inside the triangle, so it is drawn unless culled.
      EXPECT_EQ(target.Pixel(1, 1) != 0, winding == 0 ? c.cwDrawn : c.ccwDrawn)
          << static_cast<int>(c.mode) << " " << winding;
    }
  }
}

// ---- Render targets and colour fill ------------------------------------------

TEST(RasterDeviceTest, OddSizedRenderTargets) {
  const Surface tex = raster_test::MakeTestTexture(16);
  Surface target(37, 23);
  raster_test::FillBackground(target);
  RasterDevice device;
  Begin2d(device, target);
  device.SetTexture(&tex);
  ApplyBlendMode(device, 0, false, true);
  // This quad runs past the right and bottom edges (to 44.5 and 30.25) and the next starts at (-7,
  // -5), so clipping is exercised on all four sides at odd sizes.
  ASSERT_TRUE(DrawQuad(device, MakeQuad(28.5f, 14.25f, 16, 16, 0xFFFFFFFFu)));  // hangs over
  ASSERT_TRUE(DrawQuad(device, MakeQuad(-7, -5, 16, 16, 0xFFFFFFFFu)));
  ASSERT_TRUE(DrawQuad(device, MakeQuad(10, 3, 17, 13, 0xFF8080FFu)));
  // A second target with a pitch wider than its width draws the same.
  Surface padded;
  // A pitch of 41 for a width of 37 leaves four padding pixels at the end of every row.
  ASSERT_TRUE(padded.Reset(37, 23, 41));
  raster_test::FillBackground(padded);
  Begin2d(device, padded);
  device.SetTexture(&tex);
  ApplyBlendMode(device, 0, false, true);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(28.5f, 14.25f, 16, 16, 0xFFFFFFFFu)));
  ASSERT_TRUE(DrawQuad(device, MakeQuad(-7, -5, 16, 16, 0xFFFFFFFFu)));
  ASSERT_TRUE(DrawQuad(device, MakeQuad(10, 3, 17, 13, 0xFF8080FFu)));
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(padded.Pixel(x, y), target.Pixel(x, y));
  for (int y = 0; y < 23; ++y)
    for (int x = 37; x < 41; ++x) ASSERT_EQ(padded.Row(y)[x], 0u) << "padding untouched";
  EXPECT_TRUE(MatchesGolden(target, "odd_target"));
}

TEST(RasterDeviceTest, SwitchingTargetsDrawsIntoEach) {
  Surface screen(20, 10), texture(8, 8);
  RasterDevice device;
  Begin2d(device, texture);
  ApplyBlendMode(device, 1, false, false);
  // Fills the 8 x 8 surface with opaque 0x112233 while it is the target.
  ASSERT_TRUE(DrawQuad(device, MakeQuad(0, 0, 8, 8, 0xFF112233u)));
  Begin2d(device, screen);
  ApplyBlendMode(device, 1, false, false);
  // The surface just drawn into is now read as the texture.
  device.SetTexture(&texture);
  device.SetTextureStage(platform::TextureStage{});
  ASSERT_TRUE(DrawQuad(device, MakeQuad(4, 1, 8, 8, 0xFFFFFFFFu)));
  // The quad at (4, 1) of size 8 x 8 covers x 4 to 11 and y 1 to 8, so (11, 8) is its last pixel
  // and (12, 8) lies outside.
  EXPECT_EQ(screen.Pixel(4, 1), 0xFF112233u);
  EXPECT_EQ(screen.Pixel(11, 8), 0xFF112233u);
  EXPECT_EQ(screen.Pixel(12, 8), 0u);
}

TEST(RasterDeviceTest, ClearFillsTheRectangleClippedToTheTarget) {
  Surface target(9, 7);
  RasterDevice device;
  device.SetRenderTarget(&target);
  ASSERT_TRUE(device.SetViewport(Viewport{0, 0, 2, 2, 0, 1}));  // Clear ignores the viewport
  // The rectangle from (-3, 4) to (4, 20) clips to x 0 to 3 and y 4 to 6 on the 9 x 7 target, and
  // the colour, alpha 0x80 included, is stored as given.
  ASSERT_TRUE(device.Clear(Rect{-3, 4, 4, 20}, 0x80FF0000u));
  // Its right edge, 5, is left of its left edge, 6, so nothing is filled and the call still
  // succeeds.
  ASSERT_TRUE(device.Clear(Rect{6, 1, 5, 3}, 0xFFFFFFFFu));  // empty
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(target.Pixel(x, y), (x < 4 && y >= 4) ? 0x80FF0000u : 0u);
}

// ---- 3D ------------------------------------------------------------------------

// A left-handed perspective projection with a vertical field of view of 45
// degrees (cot 22.5 degrees written out, so that no maths library is involved).
Matrix4 PerspectiveLH(float aspect, float zn, float zf) {
  const float yScale = 2.41421356f;
  Matrix4 m{};
  m.m[0][0] = yScale / aspect;
  m.m[1][1] = yScale;
  // These two entries map depth zn to 0 and zf to 1 after the division by w: at z = zf, z' = zf
  // (zf - zn) / (zf - zn) = zf, and zf / zf = 1; at z = zn, z' = 0.
  m.m[2][2] = zf / (zf - zn);
  // Copies z into w, so the later division by w gives the perspective; translation sits in row 3,
  // as the world and view matrices below also use.
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * zf / (zf - zn);
  return m;
}

TEST(RasterDeviceTest, PerspectiveTexturedFloorWithNearClipping) {
  const Surface tex = Checker4();
  Surface target(64, 48);
  target.Fill(0xFF000040u);
  RasterDevice device;
  device.SetRenderTarget(&target);
  // Clipping is on so the part of the floor behind the eye, at z = -2 before the near plane at
  // 0.1, is cut at that plane.
  device.SetClipping(true);
  device.SetCullMode(CullMode::CounterClockwise);
  device.SetTexture(&tex);
  device.SetTextureFilter(TextureFilter::Linear);
  // The last two vertex values run 0 to 4 across and 0 to 8 along the floor, so the texture wraps
  // across and mirrors along.
  device.SetTextureAddress(TextureAddress::Wrap, TextureAddress::Mirror);
  device.SetTransform(TransformState::Projection, PerspectiveLH(64.0f / 48.0f, 0.1f, 1000.0f));
  Matrix4 world = Matrix4::Identity();
  world.m[3][1] = -1.0f;  // the floor below the eye
  device.SetTransform(TransformState::World, world);
  // A floor from behind the eye (z = -2) to z = 20: the near plane cuts it.
  const LitVertex floor[4] = {{-4, 0, -2, 0, 0xFFFFFFFFu, 0, 0, 0},
                              {-4, 0, 20, 0, 0xFFFFFFFFu, 0, 0, 8},
                              {4, 0, 20, 0, 0xFFFFFFFFu, 0, 4, 8},
                              {4, 0, -2, 0, 0xFFFFFFFFu, 0, 4, 0}};
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, floor, 4));
  EXPECT_NE(target.Pixel(32, 47), 0xFF000040u) << "the floor reaches the bottom edge";
  EXPECT_EQ(target.Pixel(32, 2), 0xFF000040u) << "nothing above the horizon";
  EXPECT_TRUE(MatchesGolden(target, "perspective"));
  // Seen from below (the other winding), the floor is culled.
  Surface culled(64, 48);
  device.SetRenderTarget(&culled);
  // The floor is now 1 above the eye, seen from below.
  world.m[3][1] = 1.0f;
  device.SetTransform(TransformState::World, world);
  const LitVertex reversed[4] = {floor[3], floor[2], floor[1], floor[0]};
  // Drawn in its first order from below, under CounterClockwise culling, nothing is drawn.
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, floor, 4));
  int drawn = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) drawn += culled.Pixel(x, y) != 0;
  EXPECT_EQ(drawn, 0);
  // In the reversed order the floor is drawn, up to row 2 near the top.
  ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, reversed, 4));
  EXPECT_NE(culled.Pixel(32, 2), 0u);
}

TEST(RasterDeviceTest, WorldViewProjectionOrder) {
  // World scales by 2, view moves by (3, 1): p' = (p x 2) + (3, 1).
  Surface target(16, 16);
  RasterDevice device;
  Begin2d(device, target);
  ApplyBlendMode(device, 1, false, false);
  Matrix4 world = Matrix4::Identity(), view = Matrix4::Identity();
  world.m[0][0] = world.m[1][1] = 2.0f;
  // Worked: the quad (1, 1) to (3, 2) scaled by 2 is (2, 2) to (6, 4), moved by (3, 1) is (5, 3)
  // to (9, 5), so pixels x 5 to 8 and y 3 to 4. The other order would give (8, 4) to (12, 6).
  view.m[3][0] = 3.0f;
  view.m[3][1] = 1.0f;
  device.SetTransform(TransformState::World, world);
  device.SetTransform(TransformState::View, view);
  ASSERT_TRUE(DrawQuad(device, MakeQuad(1, 1, 2, 1, 0xFFFFFFFFu)));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(target.Pixel(x, y) != 0, x >= 5 && x < 9 && y >= 3 && y < 5) << x << "," << y;
}

}  // namespace
