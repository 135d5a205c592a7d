// Lines of the software rasteriser. A line from a to b lights one pixel per
// pixel column (or row, when it is steeper than 45 degrees) whose centre lies
// in [a, b) along the major axis, in the row (column) nearest to the line at
// that centre; the end point is not drawn, so joined lines draw their shared
// point once.

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/raster_pipeline.h"

namespace platform::raster {
namespace {

double Mix(double u, double v, double f) { return u + (v - u) * f; }

ScreenPoint LerpPoint(const ScreenPoint& a, const ScreenPoint& b, double f) {
  ScreenPoint r;
  r.x = Mix(a.x, b.x, f);
  r.y = Mix(a.y, b.y, f);
  r.rhw = Mix(a.rhw, b.rhw, f);
  r.s = Mix(a.s, b.s, f);
  r.t = Mix(a.t, b.t, f);
  r.sq = Mix(a.sq, b.sq, f);
  r.tq = Mix(a.tq, b.tq, f);
  for (int i = 0; i < 4; ++i) r.colour[i] = Mix(a.colour[i], b.colour[i], f);
  return r;
}

// Cuts the segment to the guard band, one side at a time; false when nothing
// is left. A crossing is worked out from the end inside that side and put on
// the side itself: from an end far outside, rounding could leave it far off
// the band.
bool ClipToGuardBand(ScreenPoint& a, ScreenPoint& b) {
  for (int side = 0; side < 4; ++side) {
    const bool alongX = side < 2;
    const double sign = side % 2 == 0 ? 1.0 : -1.0;
    const auto value = [&](const ScreenPoint& p) { return sign * (alongX ? p.x : p.y); };
    const double va = value(a), vb = value(b);
    const bool ina = va <= kGuardBand, inb = vb <= kGuardBand;
    if (!ina && !inb) return false;
    if (ina == inb) continue;
    const ScreenPoint& inside = ina ? a : b;
    ScreenPoint& outside = ina ? b : a;
    const double vin = ina ? va : vb, vout = ina ? vb : va;
    outside = LerpPoint(inside, outside, (kGuardBand - vin) / (vout - vin));
    (alongX ? outside.x : outside.y) = sign * kGuardBand;
  }
  return true;
}

void ShadeLinePixel(const PixelState& ps, const ScreenPoint& a, const ScreenPoint& b,
                    bool perspective, double f, uint32_t& dest) {
  const uint32_t diffuse =
      (RoundChannel(Mix(a.colour[0], b.colour[0], f)) << 24) |
      (RoundChannel(Mix(a.colour[1], b.colour[1], f)) << 16) |
      (RoundChannel(Mix(a.colour[2], b.colour[2], f)) << 8) | RoundChannel(Mix(a.colour[3], b.colour[3], f));
  uint32_t texel = 0xFFFFFFFFu;
  if (ps.texture != nullptr) {
    double s = 0.0, t = 0.0;
    if (perspective) {
      const double q = Mix(a.rhw, b.rhw, f);
      if (q > 0.0) {
        s = Mix(a.sq, b.sq, f) / q;
        t = Mix(a.tq, b.tq, f) / q;
      }
    } else {
      s = Mix(a.s, b.s, f);
      t = Mix(a.t, b.t, f);
    }
    texel = SampleTexture(ps, TexelToFixed(s), TexelToFixed(t));
  }
  WritePixel(ps, CombineStage(ps, texel, diffuse), dest);
}

}  // namespace

void DrawLine(const PixelState& ps, const ScreenPoint& from, const ScreenPoint& to, Surface& target,
              const Rect& clip) {
  if (clip.IsEmpty()) return;
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y))
    return;
  ScreenPoint a = from, b = to;
  if (!ClipToGuardBand(a, b) || !HoldToGuardBand(a) || !HoldToGuardBand(b)) return;
  const int64_t X0 = SnapToSubPixel(a.x), Y0 = SnapToSubPixel(a.y);
  const int64_t X1 = SnapToSubPixel(b.x), Y1 = SnapToSubPixel(b.y);
  const int64_t dx = X1 - X0, dy = Y1 - Y0;
  if (dx == 0 && dy == 0) return;
  const bool perspective = a.rhw != b.rhw;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Major axis: M0 + (m - M0) / dM along it; minor coordinate rounded to the
  // nearest pixel centre (halves go to the larger coordinate).
  const int64_t M0 = xMajor ? X0 : Y0, M1 = xMajor ? X1 : Y1;
  const int64_t N0 = xMajor ? Y0 : X0;
  const int64_t dM = xMajor ? dx : dy, dN = xMajor ? dy : dx;
  int64_t first, last;  // pixel centres m * 256 in [M0, M1) or (M1, M0]
  if (dM > 0) {
    first = CeilDiv(M0, kSubPixel);
    last = CeilDiv(M1, kSubPixel) - 1;
  } else {
    first = FloorDiv(M1, kSubPixel) + 1;
    last = FloorDiv(M0, kSubPixel);
  }
  const int64_t lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
  first = std::max(first, lo);
  last = std::min(last, hi);
  if (first > last) return;
  // Horizontal untextured lines of one colour (the runs of glyphs): one row,
  // one source colour, written as a run with the same bytes as below.
  if (ps.fastPaths && xMajor && dN == 0 && ps.texture == nullptr && std::equal(a.colour, a.colour + 4, b.colour)) {
    const int64_t py = FloorDiv(N0 + kSubPixel / 2, kSubPixel);
    if (py < clip.top || py >= clip.bottom) return;
    const uint32_t diffuse = (RoundChannel(a.colour[0]) << 24) | (RoundChannel(a.colour[1]) << 16) |
                             (RoundChannel(a.colour[2]) << 8) | RoundChannel(a.colour[3]);
    FillConstantRun(ps, CombineStage(ps, 0xFFFFFFFFu, diffuse), target.Row(static_cast<int>(py)) + first,
                    static_cast<int>(last - first + 1));
    return;
  }
  for (int64_t m = first; m <= last; ++m) {
    const int64_t along = m * kSubPixel - M0;
    const int64_t n = FloorDiv((N0 + kSubPixel / 2) * dM + along * dN, kSubPixel * dM);
    const int64_t px = xMajor ? m : n, py = xMajor ? n : m;
    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
    const double f = static_cast<double>(along) / static_cast<double>(dM);
    ShadeLinePixel(ps, a, b, perspective, f, target.Row(static_cast<int>(py))[px]);
  }
}

void DrawHorizontalRun(const PixelState& ps, float x0, float x1, float y, uint32_t source, Surface& target,
                       const Rect& clip) {
  // Within the guard band v x 256 + 0.5 is exact in floats, so the snapped
  // positions are SnapToSubPixel's, computed without doubles.
  const auto snap = [](float v) {
    const float t = v * static_cast<float>(kSubPixel) + 0.5f;
    int32_t i = static_cast<int32_t>(t);
    if (static_cast<float>(i) > t) --i;
    return i;
  };
  const int32_t X0 = snap(x0), X1 = snap(x1);
  if (X0 == X1) return;
  // Pixel centres in [X0, X1) or (X1, X0].
  int32_t first, last;
  if (X1 > X0) {
    first = -((-X0) >> kSubPixelBits);
    last = -((-X1) >> kSubPixelBits) - 1;
  } else {
    first = (X1 >> kSubPixelBits) + 1;
    last = X0 >> kSubPixelBits;
  }
  first = std::max(first, clip.left);
  last = std::min(last, clip.right - 1);
  if (first > last) return;
  const int32_t py = (snap(y) + static_cast<int32_t>(kSubPixel / 2)) >> kSubPixelBits;
  if (py < clip.top || py >= clip.bottom) return;
  FillConstantRun(ps, source, target.Row(py) + first, last - first + 1);
}

void DrawSpanAsLine(const PixelState& ps, const SpanList& list, uint32_t i, Surface& target, const Rect& clip)
{
    const PaletteSpan& span = list.spans[i];
    if (span.x1 <= span.x0 || span.colour >= list.paletteSize)
        return;
    const uint32_t diffuse = list.palette[span.colour];
    ScreenPoint points[2] = {};
    for (ScreenPoint& p : points) {
        p.y = static_cast<double>(int64_t{list.originY} + span.y);
        p.rhw = 1.0;
        p.colour[0] = static_cast<double>(diffuse >> 24);
        p.colour[1] = static_cast<double>((diffuse >> 16) & 0xFF);
        p.colour[2] = static_cast<double>((diffuse >> 8) & 0xFF);
        p.colour[3] = static_cast<double>(diffuse & 0xFF);
    }
    points[0].x = static_cast<double>(int64_t{list.originX} + span.x0) - 0.5;
    points[1].x = static_cast<double>(int64_t{list.originX} + span.x1) - 0.5;
    DrawLine(ps, points[0], points[1], target, clip);
}

}  // namespace platform::raster
