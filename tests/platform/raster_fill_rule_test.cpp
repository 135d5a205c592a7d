// Fill rules: meshes that tile the whole target must draw every pixel exactly
// once. Each triangle adds 1 to every channel it covers (blend one + one), so
// a count of 0 is a missed pixel and 2 a pixel drawn twice.

#include <gtest/gtest.h>

#include <vector>

#include "platform/raster_device.h"
#include "tests/platform/raster_test_util.h"

namespace {

using platform::BlendFactor;
using platform::CullMode;
using platform::LitVertex;
using platform::PrimitiveType;
using platform::RasterDevice;
using platform::ScreenVertex;
using platform::Surface;
using platform::VertexFormat;
using raster_test::Lcg;

constexpr uint32_t kOne = 0x01010101u;

void SetUpCounting(RasterDevice& device, Surface& target) {
  device.SetRenderTarget(&target);
  device.SetCullMode(CullMode::None);
  device.SetClipping(false);
  device.SetBlendEnabled(true);
  device.SetBlendFactors(BlendFactor::One, BlendFactor::One);
}

// Every pixel of the target was drawn exactly once.
::testing::AssertionResult EveryPixelOnce(const Surface& target) {
  int missed = 0, twice = 0;
  int fx = -1, fy = -1;
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) {
      const uint32_t p = target.Pixel(x, y);
      if (p == kOne) continue;
      if (fx < 0) { fx = x; fy = y; }
      (p == 0 ? missed : twice)++;
    }
  if (missed == 0 && twice == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << missed << " missed, " << twice << " drawn more than once; first at ("
                                       << fx << ", " << fy << ")";
}

ScreenVertex At(float x, float y) { return ScreenVertex{x, y, 0.5f, 1.0f, kOne, 0, 0, 0}; }

// A grid over the whole target [0, W] x [0, H] in screen space whose inner
// vertices are moved by `jitter` (less than half a cell); cells are split along a random diagonal and
// their triangles given in a random winding.
std::vector<ScreenVertex> GridMesh(int width, int height, int cells, float (*jitter)(Lcg&), uint32_t seed) {
  Lcg rng(seed);
  const int n = cells + 1;
  std::vector<float> xs(n * n), ys(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float x = static_cast<float>(width) * i / cells, y = static_cast<float>(height) * j / cells;
      if (i > 0 && i < cells) x += jitter(rng);
      if (j > 0 && j < cells) y += jitter(rng);
      xs[j * n + i] = x;
      ys[j * n + i] = y;
    }
  std::vector<ScreenVertex> tris;
  auto add = [&](int a, int b, int c) {
    if (rng.Next() & 1) std::swap(b, c);
    tris.push_back(At(xs[a], ys[a]));
    tris.push_back(At(xs[b], ys[b]));
    tris.push_back(At(xs[c], ys[c]));
  };
  // Doubled signed area of a triangle of grid vertices.
  auto area = [&](int a, int b, int c) {
    return (xs[b] - xs[a]) * (ys[c] - ys[a]) - (xs[c] - xs[a]) * (ys[b] - ys[a]);
  };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
      // A jittered cell may be concave: only the diagonal inside it splits it
      // into two triangles that do not overlap.
      const bool acInside = area(a, b, c) > 0 && area(a, c, d) > 0;
      const bool bdInside = area(a, b, d) > 0 && area(b, c, d) > 0;
      if (acInside && (!bdInside || (rng.Next() & 1))) {
        add(a, b, c);
        add(a, c, d);
      } else {
        add(a, b, d);
        add(b, c, d);
      }
    }
  return tris;
}

float NoJitter(Lcg&) { return 0.0f; }
float SubPixelJitter(Lcg& rng) { return rng.Uniform(-1.7f, 1.7f); }
// Onto pixel centres and the halves between them: ties on every edge.
float GridJitter(Lcg& rng) { return static_cast<float>(rng.Int(-3, 4)) * 0.5f; }
// Multiples of 1/256 pixel: exact positions at the snapping resolution.
float FineJitter(Lcg& rng) { return static_cast<float>(rng.Int(-400, 401)) / 256.0f; }

TEST(RasterFillRuleTest, GridMeshesDrawEveryPixelOnce) {
  struct Case {
    const char* name;
    int width, height, cells;
    float (*jitter)(Lcg&);
  } cases[] = {
      {"regular", 48, 40, 8, NoJitter},
      {"regular odd", 37, 23, 7, NoJitter},
      {"sub-pixel", 64, 48, 12, SubPixelJitter},
      {"on centres", 40, 40, 10, GridJitter},
      {"fine", 51, 33, 9, FineJitter},
  };
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      Surface target(c.width, c.height);
      RasterDevice device;
      SetUpCounting(device, target);
      const auto tris = GridMesh(c.width, c.height, c.cells, c.jitter, seed);
      ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Screen, tris.data(),
                                       static_cast<uint32_t>(tris.size())));
      EXPECT_TRUE(EveryPixelOnce(target));
    }
  }
}

TEST(RasterFillRuleTest, FansAroundAPointDrawEveryPixelOnce) {
  // A fan from an inner point to a walk around the border of the target.
  const struct {
    float cx, cy;
  } centres[] = {{16.0f, 12.0f}, {16.5f, 12.5f}, {3.3f, 20.7f}, {0.0f, 0.0f}};
  for (const auto& centre : centres) {
    for (int step : {1, 3, 7}) {
      SCOPED_TRACE(std::to_string(centre.cx) + "," + std::to_string(centre.cy) + " step " + std::to_string(step));
      const int w = 32, h = 24;
      std::vector<ScreenVertex> fan{At(centre.cx, centre.cy)};
      for (int x = 0; x < w; x += step) fan.push_back(At(static_cast<float>(x), 0));
      for (int y = 0; y < h; y += step) fan.push_back(At(static_cast<float>(w), static_cast<float>(y)));
      for (int x = w; x > 0; x -= step) fan.push_back(At(static_cast<float>(x), static_cast<float>(h)));
      for (int y = h; y > 0; y -= step) fan.push_back(At(0, static_cast<float>(y)));
      fan.push_back(At(0, 0));
      Surface target(w, h);
      RasterDevice device;
      SetUpCounting(device, target);
      ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Screen, fan.data(),
                                       static_cast<uint32_t>(fan.size())));
      EXPECT_TRUE(EveryPixelOnce(target));
    }
  }
}

TEST(RasterFillRuleTest, StripsThroughTheProjectionDrawEveryPixelOnce) {
  // The renderer's path: 2D coordinates through the orthographic projection,
  // a strip of rows with wavy, fractional boundaries.
  const int w = 45, h = 31;
  Surface target(w, h);
  RasterDevice device;
  raster_test::Begin2d(device, target);
  device.SetAlphaTest(false, 0);
  device.SetBlendFactors(BlendFactor::One, BlendFactor::One);
  Lcg rng(7);
  const int rows = 5, columns = 9;
  std::vector<std::vector<float>> bound(rows + 1, std::vector<float>(columns + 1));
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i)
      bound[j][i] = (j == 0 || j == rows) ? static_cast<float>(h * j / rows)
                                          : static_cast<float>(h) * j / rows + rng.Uniform(-2.0f, 2.0f);
  for (int j = 0; j < rows; ++j) {
    std::vector<LitVertex> strip;
    for (int i = 0; i <= columns; ++i) {
      const float x = static_cast<float>(w) * i / columns;
      strip.push_back(raster_test::Lit(x, bound[j][i], kOne));
      strip.push_back(raster_test::Lit(x, bound[j + 1][i], kOne));
    }
    ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleStrip, VertexFormat::Lit, strip.data(),
                                     static_cast<uint32_t>(strip.size())));
  }
  EXPECT_TRUE(EveryPixelOnce(target));
}

TEST(RasterFillRuleTest, RectangleTilesDrawEveryPixelOnce) {
  // Axis-aligned quads with fractional edges: the rectangle path, and the
  // two triangles of the general path, both tile exactly.
  for (bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast paths" : "general path");
    const int w = 50, h = 36;
    Surface target(w, h);
    RasterDevice device;
    raster_test::Begin2d(device, target);
    device.SetFastPathsEnabled(fast);
    device.SetAlphaTest(false, 0);
    device.SetBlendFactors(BlendFactor::One, BlendFactor::One);
    Lcg rng(11);
    std::vector<float> xs{0.0f}, ys{0.0f};
    while (xs.back() < w - 3) xs.push_back(xs.back() + rng.Uniform(0.3f, 6.0f));
    xs.push_back(static_cast<float>(w));
    while (ys.back() < h - 3) ys.push_back(ys.back() + rng.Uniform(0.3f, 6.0f));
    ys.push_back(static_cast<float>(h));
    for (size_t j = 0; j + 1 < ys.size(); ++j)
      for (size_t i = 0; i + 1 < xs.size(); ++i)
        ASSERT_TRUE(raster_test::DrawQuad(
            device, raster_test::MakeQuad(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], kOne)));
    EXPECT_TRUE(EveryPixelOnce(target));
  }
}

}  // namespace
