// The pixel stage of the software rasteriser: texture sampling, the texture
// stage, the alpha test and blending, for one span of pixels at a time; and
// the set-up of a triangle's shading planes. This is the general path; the
// specialised spans in raster_fast_spans.cpp give the same bytes faster.

// Floating-point expressions must not be fused into multiply-adds: the same
// source has to give the same bytes on every machine.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/raster_pipeline.h"

namespace platform::raster {
namespace {

// Every channel at 255: the texel handed to the texture stage when no texture is bound, so a stage
// argument of Texture reads full white.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Maps a texel index into 0 .. size - 1. The % operator keeps the sign of i, so a negative
// remainder is moved up by one period: with size 4, Wrap turns -1 into 3, and Mirror (period 8)
// turns 5 into 8 - 1 - 5 = 2 and -1 into 7 and then 0. Wrap and Mirror need a size above zero.
inline int64_t AddressTexel(int64_t i, int64_t size, TextureAddress mode) {
  switch (mode) {
    case TextureAddress::Wrap: {
      int64_t m = i % size;
      return m < 0 ? m + size : m;
    }
    case TextureAddress::Mirror: {
      const int64_t period = 2 * size;
      int64_t m = i % period;
      if (m < 0) m += period;
      return m < size ? m : period - 1 - m;
    }
    case TextureAddress::Clamp:
    default:
      return i < 0 ? 0 : (i >= size ? size - 1 : i);
  }
}

// Any argument other than Texture or Diffuse reads the texture factor.
inline uint32_t StageArgumentValue(StageArgument arg, uint32_t texel, uint32_t diffuse,
                                   uint32_t factor) {
  switch (arg) {
    case StageArgument::Texture: return texel;
    case StageArgument::Diffuse: return diffuse;
    case StageArgument::TextureFactor:
    default: return factor;
  }
}

// Blend weights on a 0 .. 255 scale, matching the division by 255 in BlendPixel; an unknown factor
// weighs as InverseSourceAlpha.
inline uint32_t BlendFactorValue(BlendFactor factor, uint32_t sourceChannel, uint32_t sourceAlpha) {
  switch (factor) {
    case BlendFactor::Zero: return 0;
    case BlendFactor::One: return 255;
    case BlendFactor::SourceColor: return sourceChannel;
    case BlendFactor::InverseSourceColor: return 255 - sourceChannel;
    case BlendFactor::SourceAlpha: return sourceAlpha;
    case BlendFactor::InverseSourceAlpha:
    default: return 255 - sourceAlpha;
  }
}

// ---- Spans -----------------------------------------------------------------

template <bool kFlat, bool kTextured>
void AffineSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1) {
  const PixelState& ps = *sh.state;
  // Colours and texture coordinates are evaluated once at (x0, y) and then stepped by their dx per
  // pixel, so each pixel costs additions only; in the flat case these arrays stay zero and are not
  // read.
  int64_t c[4] = {0, 0, 0, 0};
  int64_t dc[4] = {0, 0, 0, 0};
  if constexpr (!kFlat) {
    for (int i = 0; i < 4; ++i) {
      c[i] = sh.colour[i].At(x0, y);
      dc[i] = sh.colour[i].dx;
    }
  }
  int64_t s = 0, t = 0;
  const int64_t ds = sh.s.dx, dt = sh.t.dx;
  if constexpr (kTextured) {
    s = sh.s.At(x0, y);
    t = sh.t.At(x0, y);
  }
  for (int x = x0; x < x1; ++x) {
    uint32_t diffuse;
    if constexpr (kFlat) {
      diffuse = sh.flatColour;
    } else {
      // The colour is packed before the step, so pixel x0 gets the plane's value at x0 itself.
      diffuse = PackColour(c);
      for (int i = 0; i < 4; ++i) c[i] += dc[i];
    }
    uint32_t texel = kWhite;
    if constexpr (kTextured) {
      texel = SampleTexture(ps, s, t);
      s += ds;
      t += dt;
    }
    WritePixel(ps, CombineStage(ps, texel, diffuse), row[x]);
  }
}

// For textured shadings whose vertices differ in rhw: q and the two texture planes are evaluated
// at every pixel rather than stepped, and s and t come from the division, so the texels follow the
// perspective.
void PerspectiveSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1) {
  const PixelState& ps = *sh.state;
  int64_t c[4] = {0, 0, 0, 0};
  if (!sh.flat)
    for (int i = 0; i < 4; ++i) c[i] = sh.colour[i].At(x0, y);
  for (int x = x0; x < x1; ++x) {
    const uint32_t diffuse = sh.flat ? sh.flatColour : PackColour(c);
    if (!sh.flat)
      for (int i = 0; i < 4; ++i) c[i] += sh.colour[i].dx;
    uint32_t texel = kWhite;
    if (ps.texture != nullptr) {
      const double q = sh.q.At(x, y);
      int64_t s = 0, t = 0;
      // Where q is not positive or is NaN, s and t stay 0 and the sample is taken at coordinate
      // (0, 0) instead of dividing by it.
      if (q > 0.0) {
        s = TexelToFixed(sh.sq.At(x, y) / q);
        t = TexelToFixed(sh.tq.At(x, y) / q);
      }
      texel = SampleTexture(ps, s, t);
    }
    WritePixel(ps, CombineStage(ps, texel, diffuse), row[x]);
  }
}

// ---- Set-up ----------------------------------------------------------------

struct PlaneValues {
  double ref, dx, dy;
};

// Clamps each value to its limit before scaling so that llround, which rounds halves away from
// zero, gets a result that fits in 64 bits; the reference value and the gradients have separate
// limits.
Plane ToFixed(const PlaneValues& v, double scale, double refLimit, double gradientLimit) {
  auto clamp = [](double x, double limit) { return x < -limit ? -limit : (x > limit ? limit : x); };
  Plane p;
  p.ref = std::llround(clamp(v.ref, refLimit) * scale);
  p.dx = std::llround(clamp(v.dx, gradientLimit) * scale);
  p.dy = std::llround(clamp(v.dy, gradientLimit) * scale);
  return p;
}

}  // namespace

// !(v > 0) sends negatives and NaN to 0; 127.5 becomes 128 and 127.49 becomes 127.
uint32_t RoundChannel(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint32_t>(v + 0.5);  // positive: truncation is the floor
}

int64_t TexelToFixed(double v) {
  constexpr double kLimit = 67108864.0;  // 2^26 texels
  // Clamped to 2^26 texels either way so the scaled value fits in 64 bits.
  if (!(v > -kLimit)) v = -kLimit;       // also catches NaN
  if (v > kLimit) v = kLimit;
  return std::llround(v * static_cast<double>(kTexelOne));
}

uint32_t SampleTexture(const PixelState& ps, int64_t s, int64_t t) {
  const Surface& tex = *ps.texture;
  const int64_t w = tex.Width(), h = tex.Height();
  if (ps.filter == TextureFilter::Point) {
    // The arithmetic shift floors, so a coordinate just below zero names texel -1, which the
    // addressing mode then maps.
    const int64_t x = AddressTexel(s >> kTexelBits, w, ps.addressU);
    const int64_t y = AddressTexel(t >> kTexelBits, h, ps.addressV);
    return tex.Row(static_cast<int>(y))[x];
  }
  // Moving back half a texel puts texel centres on whole coordinates, so a sample at a centre
  // weighs that texel fully. Bits 24 .. 31 then give an 8-bit weight toward the next texel, and
  // each of the four neighbours is addressed on its own so wrap, mirror and clamp apply across the
  // edges.
  s -= kTexelOne / 2;
  t -= kTexelOne / 2;
  const int64_t ix = s >> kTexelBits, iy = t >> kTexelBits;
  const uint32_t fx = static_cast<uint32_t>(s >> 24) & 0xFF;
  const uint32_t fy = static_cast<uint32_t>(t >> 24) & 0xFF;
  const int64_t xa = AddressTexel(ix, w, ps.addressU), xb = AddressTexel(ix + 1, w, ps.addressU);
  const uint32_t* ra = tex.Row(static_cast<int>(AddressTexel(iy, h, ps.addressV)));
  const uint32_t* rb = tex.Row(static_cast<int>(AddressTexel(iy + 1, h, ps.addressV)));
  return Lerp(Lerp(ra[xa], ra[xb], fx), Lerp(rb[xa], rb[xb], fx), fy);
}

// Builds the colour and the alpha of the stage separately and joins them: the colour's low 24 bits
// with the alpha byte above.
uint32_t CombineStage(const PixelState& ps, uint32_t texel, uint32_t diffuse) {
  const TextureStage& stage = ps.stage;
  uint32_t colour = StageArgumentValue(stage.colorArg1, texel, diffuse, ps.textureFactor);
  // Copies the alpha byte into the three colour bytes: an alpha of 0x80 gives 0x00808080.
  if (stage.colorArg1AlphaReplicate) colour = (colour >> 24) * 0x00010101u;
  if (stage.colorOp == StageOperation::Modulate) colour = Modulate(colour, diffuse);
  uint32_t alpha = StageArgumentValue(stage.alphaArg1, texel, diffuse, ps.textureFactor) >> 24;
  if (stage.alphaOp == StageOperation::Modulate) alpha = Div255(alpha * (diffuse >> 24));
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

uint32_t BlendPixel(const PixelState& ps, uint32_t source, uint32_t dest) {
  const uint32_t sourceAlpha = source >> 24;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t s = (source >> shift) & 0xFF;
    const uint32_t d = (dest >> shift) & 0xFF;
    const uint32_t v = Div255(s * BlendFactorValue(ps.sourceFactor, s, sourceAlpha) +
                              d * BlendFactorValue(ps.destFactor, s, sourceAlpha));
    // Two weights can sum past 255: One with One, s = 200 and d = 100, gives 300 x 255 before
    // Div255, so each channel is capped at 255.
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}

// Channel 0 lands in the top byte, as in SetupShading's flat colour. Adding half a unit before the
// shift rounds to nearest; the arithmetic shift floors negatives, which the clamp then holds at 0.
uint32_t PackColour(const int64_t channels[4]) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    int64_t v = (channels[i] + (int64_t{1} << (kColourBits - 1))) >> kColourBits;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    out |= static_cast<uint32_t>(v) << (24 - 8 * i);
  }
  return out;
}

void SetupShading(const PixelState& ps, const ScreenPoint& a, const ScreenPoint& b,
                  const ScreenPoint& c, const int64_t X[3], const int64_t Y[3], int64_t det,
                  Shading& out) {
  // Only the fields that the shading's kind uses are set (this runs twice for
  // every quad, so the large record is not cleared first).
  out.state = &ps;
  // FinishShading and ShadeSpan read these flags whatever the kind, so they are reset on every
  // call.
  out.perspective = false;
  out.constantSource = false;
  out.hidden = false;
  out.source = 0;
  out.unitStep = false;
  const double dX1 = static_cast<double>(X[1] - X[0]), dY1 = static_cast<double>(Y[1] - Y[0]);
  const double dX2 = static_cast<double>(X[2] - X[0]), dY2 = static_cast<double>(Y[2] - Y[0]);
  const double area = static_cast<double>(det);
  const double sub = static_cast<double>(kSubPixel);
  const double x0 = static_cast<double>(X[0]), y0 = static_cast<double>(Y[0]);
  // The plane through the three values, per pixel, referred to pixel (0, 0).
  auto plane = [&](double a0, double a1, double a2) {
    const double da1 = a1 - a0, da2 = a2 - a0;
    PlaneValues v;
    // Solves for the gradient with the two edge vectors and det. X and Y are in sub-pixel units,
    // so the change per sub-pixel is multiplied by sub to give the change per pixel, and ref
    // carries vertex 0's value back to pixel (0, 0) with x0 and y0 turned back into pixels.
    v.dx = (da1 * dY2 - da2 * dY1) / area * sub;
    v.dy = (da2 * dX1 - da1 * dX2) / area * sub;
    v.ref = a0 - (v.dx * x0 + v.dy * y0) / sub;
    return v;
  };

  // Flat only when all four channels are exactly equal at the three vertices; otherwise each
  // channel gets a fixed-point plane.
  out.flat = true;
  for (int i = 0; i < 4; ++i)
    if (a.colour[i] != b.colour[i] || a.colour[i] != c.colour[i]) out.flat = false;
  if (out.flat) {
    out.flatColour = (RoundChannel(a.colour[0]) << 24) | (RoundChannel(a.colour[1]) << 16) |
                     (RoundChannel(a.colour[2]) << 8) | RoundChannel(a.colour[3]);
  } else {
    for (int i = 0; i < 4; ++i)
      out.colour[i] = ToFixed(plane(a.colour[i], b.colour[i], c.colour[i]),
                              static_cast<double>(int64_t{1} << kColourBits), 2147483648.0, 131072.0);
  }
  // Without a texture, perspective stays false and s, t and the float planes are left as they
  // were.
  if (ps.texture == nullptr) return;
  // Equal rhw at the three vertices means s and t vary linearly across the screen, so fixed-point
  // stepping serves; otherwise the sq, tq and rhw planes stay in doubles for the division at each
  // pixel.
  out.perspective = !(a.rhw == b.rhw && a.rhw == c.rhw);
  if (out.perspective) {
    const PlaneValues sq = plane(a.sq, b.sq, c.sq), tq = plane(a.tq, b.tq, c.tq),
                      q = plane(a.rhw, b.rhw, c.rhw);
    out.sq = FloatPlane{sq.ref, sq.dx, sq.dy};
    out.tq = FloatPlane{tq.ref, tq.dx, tq.dy};
    out.q = FloatPlane{q.ref, q.dx, q.dy};
  } else {
    const double scale = static_cast<double>(kTexelOne);
    out.s = ToFixed(plane(a.s, b.s, c.s), scale, 67108864.0, 4096.0);
    out.t = ToFixed(plane(a.t, b.t, c.t), scale, 67108864.0, 4096.0);
  }
}

// Runs after SetupShading on the same record. An untextured flat triangle has one source colour
// for all its pixels, so the stage and the alpha test run once here, and hidden marks a triangle
// that the test rejects whole.
void FinishShading(Shading& sh) {
  const PixelState& ps = *sh.state;
  sh.constantSource = ps.texture == nullptr && sh.flat;
  if (sh.constantSource) {
    sh.source = CombineStage(ps, kWhite, sh.flatColour);
    sh.hidden = !PassesAlphaTest(ps, sh.source);
  }
  // The conditions short-circuit before s.dx and t.dx are read, so those are read only when
  // SetupShading has set them.
  sh.unitStep = ps.texture != nullptr && sh.flat && !sh.perspective && sh.s.dx == kTexelOne &&
                sh.t.dx == 0;
}

void ShadeSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1) {
  if (x1 <= x0) return;
  const PixelState& ps = *sh.state;
  // A fast span that returns false declines the case and the general spans below draw it;
  // perspective is set only for textured shadings.
  if (ps.fastPaths && ShadeFastSpan(sh, row, y, x0, x1)) return;
  if (sh.perspective) {
    PerspectiveSpan(sh, row, y, x0, x1);
  } else if (ps.texture != nullptr) {
    if (sh.flat) AffineSpan<true, true>(sh, row, y, x0, x1);
    else AffineSpan<false, true>(sh, row, y, x0, x1);
  } else {
    if (sh.flat) AffineSpan<true, false>(sh, row, y, x0, x1);
    else AffineSpan<false, false>(sh, row, y, x0, x1);
  }
}

int64_t SnapToSubPixel(double v) {
  // floor(v x 256 + 0.5); callers keep |v| within the guard band
  // (HoldToGuardBand).
  const double t = v * static_cast<double>(kSubPixel) + 0.5;
  int64_t i = static_cast<int64_t>(t);
  // The cast truncates toward zero, one above the floor for a negative value: v = -0.3 gives t =
  // -76.3, the cast -76, and the step down -77.
  if (static_cast<double>(i) > t) --i;
  return i;
}

// Returns false for a point that is not finite or lies beyond the guard band by more than 1/1024;
// a point just outside that margin is clamped onto the band.
bool HoldToGuardBand(ScreenPoint& p) {
  constexpr double kRounding = 1.0 / 1024;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kGuardBand + kRounding ||
      std::fabs(p.y) > kGuardBand + kRounding)
    return false;
  p.x = std::clamp(p.x, -kGuardBand, kGuardBand);
  p.y = std::clamp(p.y, -kGuardBand, kGuardBand);
  return true;
}

}  // namespace platform::raster
