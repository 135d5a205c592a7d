#pragma once
// Inside the software rasteriser: the pixel pipeline shared by the triangle,
// rectangle and line rasterisers. Only the raster_*.cpp files use it.
//
// Numbers: positions are snapped to 1/256 pixel (int64); texture coordinates
// are in texels with 32 fractional bits; colours 0..255 with 16 fractional
// bits. Attributes of a triangle are planes evaluated exactly in integers, so
// a pixel gets the same value whatever path or clipping reaches it.
//
// Every file that includes this header turns floating-point contraction off
// before its includes (see raster_spans.cpp), so that the inline arithmetic
// here is never fused into multiply-adds either.

#include <cstdint>

#include "platform/raster_device.h"
#include "platform/raster_surface.h"

namespace platform::raster {

inline constexpr int kSubPixelBits = 8;
inline constexpr int64_t kSubPixel = int64_t{1} << kSubPixelBits;
inline constexpr int kTexelBits = 32;
inline constexpr int64_t kTexelOne = int64_t{1} << kTexelBits;
inline constexpr int kColourBits = 16;
// Positions further out than this are clipped away before they are snapped,
// which keeps every edge function well inside 64 bits.
inline constexpr double kGuardBand = 16000.0;
// The smallest w (clip space) that is projected.
inline constexpr double kMinW = 1e-6;

// Asks for bytes [p, p + count) to be brought into the cache before they are
// read or written. Each row of a wide surface starts a page of its own, where
// the processor stops fetching ahead by itself: a row drawn after another
// would start cold. Asking for an address outside any surface does no harm.
inline void PrefetchBytes(const void* p, int64_t count)
{
    const char* bytes = static_cast<const char*>(p);
    for (int64_t b = 0; b < count; b += 64)
        __builtin_prefetch(bytes + b);
}

// A vertex in screen space; every field varies linearly across the screen
// (s and t only while rhw is the same at every vertex of a primitive).
struct ScreenPoint {
    double x, y;       // pixels
    double rhw;        // 1 / w
    double s, t;       // texture coordinates in texels
    double sq, tq;     // s * rhw, t * rhw
    double colour[4];  // a, r, g, b in 0..255
};

// The state of the pixel stage for one draw.
struct PixelState {
    const Surface* texture = nullptr;  // bound and read by the stage; null: opaque white
    TextureFilter filter = TextureFilter::Point;
    TextureAddress addressU = TextureAddress::Clamp;
    TextureAddress addressV = TextureAddress::Clamp;
    TextureStage stage;
    uint32_t textureFactor = 0xFFFFFFFFu;
    bool blend = false;
    BlendFactor sourceFactor = BlendFactor::One;
    BlendFactor destFactor = BlendFactor::Zero;
    bool alphaTest = false;
    uint32_t alphaReference = 0;
    bool fastPaths = true;
    // Where the texture's transparent texels lie (null: not known). Only the
    // fast spans read it, to pass over texels that cannot change a pixel.
    const Surface::AlphaRuns* alphaRuns = nullptr;
};

// value(x, y) = ref + dx * x + dy * y for pixel (x, y).
struct Plane {
    int64_t ref = 0, dx = 0, dy = 0;
    int64_t At(int64_t x, int64_t y) const { return ref + dx * x + dy * y; }
    bool operator==(const Plane&) const = default;
};
struct FloatPlane {
    double ref = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return ref + dx * x + dy * y; }
};

// What the span shader needs of one triangle or rectangle.
struct Shading {
    const PixelState* state = nullptr;
    bool flat = true;  // one diffuse colour
    uint32_t flatColour = 0;
    Plane colour[4];           // a, r, g, b when not flat
    bool perspective = false;  // rhw differs between the vertices
    Plane s, t;                // affine texture coordinates
    FloatPlane sq, tq, q;      // perspective: s*rhw, t*rhw, rhw
    // Derived for the fast spans.
    bool constantSource = false;  // the same source colour at every pixel
    bool hidden = false;          // that colour fails the alpha test
    uint32_t source = 0;
    bool unitStep = false;  // one texel per pixel along rows
};

// Rounded a / 255 for 0 <= a <= 2 x 255 x 255.
inline uint32_t Div255(uint32_t a)
{
    return (a + 127) / 255;
}

// The same for two 16-bit lanes (bits 0-15 and 16-31) each at most 255 x 255;
// the result has each quotient in the low byte of its lane.
inline uint32_t Div255Lanes(uint32_t lanes)
{
    const uint32_t t = lanes + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// ---- Pixel arithmetic shared by the general and the specialised spans ------

// a + (b - a) x f / 256 per channel, rounded; f in 0..255.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t g = 256 - f;
    const uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    const uint32_t ag = ((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// Channel-wise rounded a x b / 255.
inline uint32_t Modulate(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Div255(((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) << shift;
    return out;
}

// Source over destination with (source alpha, inverse source alpha).
inline uint32_t BlendAlpha(uint32_t s, uint32_t d)
{
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    if (a == 255)
        return s;
    const uint32_t ia = 255 - a;
    const uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia;
    const uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia;
    return Div255Lanes(rb) | (Div255Lanes(ag) << 8);
}

// Destination plus a precomputed term, saturated per channel.
inline uint32_t AddSaturate(uint32_t d, uint32_t add)
{
    uint32_t rb = (d & 0x00FF00FFu) + (add & 0x00FF00FFu);
    uint32_t ag = ((d >> 8) & 0x00FF00FFu) + ((add >> 8) & 0x00FF00FFu);
    rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
    ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// The (source alpha, one) term: source x source alpha / 255 per channel.
inline uint32_t AdditiveTerm(uint32_t s)
{
    const uint32_t a = s >> 24;
    return Div255Lanes((s & 0x00FF00FFu) * a) | (Div255Lanes(((s >> 8) & 0x00FF00FFu) * a) << 8);
}

inline bool IsAlphaBlend(const PixelState& ps)
{
    return ps.sourceFactor == BlendFactor::SourceAlpha && ps.destFactor == BlendFactor::InverseSourceAlpha;
}
inline bool IsAdditive(const PixelState& ps)
{
    return ps.sourceFactor == BlendFactor::SourceAlpha && ps.destFactor == BlendFactor::One;
}

inline int64_t ClampIndex(int64_t i, int64_t size)
{
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

uint32_t SampleTexture(const PixelState& state, int64_t s, int64_t t);
uint32_t CombineStage(const PixelState& state, uint32_t texel, uint32_t diffuse);
uint32_t BlendPixel(const PixelState& state, uint32_t source, uint32_t dest);
uint32_t PackColour(const int64_t channels[4]);
// A colour channel 0..255 from a real value, rounded.
uint32_t RoundChannel(double v);
// Texels to the fixed-point form, clamped to +-2^26 texels.
int64_t TexelToFixed(double texels);

inline bool PassesAlphaTest(const PixelState& state, uint32_t source)
{
    return !state.alphaTest || (source >> 24) >= state.alphaReference;
}
// The alpha test, then the blend (or a plain write).
inline void WritePixel(const PixelState& state, uint32_t source, uint32_t& dest)
{
    if (!PassesAlphaTest(state, source))
        return;
    dest = state.blend ? BlendPixel(state, source, dest) : source;
}

// Computes the shading planes of the triangle a, b, c (positions snapped to
// X, Y in 1/256 pixel; det is the doubled signed area in those units).
void SetupShading(const PixelState& state, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c,
                  const int64_t X[3], const int64_t Y[3], int64_t det, Shading& out);
// Fills the derived fields of a shading.
void FinishShading(Shading& shading);

// Shades pixels x0 .. x1-1 of row y (row points at x = 0 of that row).
void ShadeSpan(const Shading& shading, uint32_t* row, int y, int x0, int x1);
// The same through a specialised loop when one fits the span (the bytes are
// those of the general loop); false, drawing nothing, otherwise.
bool ShadeFastSpan(const Shading& shading, uint32_t* row, int y, int x0, int x1);

// The covered pixels of one row of a draw: x0 .. x1 - 1 (none when x1 <= x0).
struct RowSpan {
    int32_t x0, x1;
};

// The parts of a draw of triangles (one, or the two of a quad), each with its
// shading and the span of each of its rows from the covered area's top.
struct CoverParts {
    static constexpr int kMaxParts = 2;
    int count = 0;
    const Shading* shading[kMaxParts] = {};
    const RowSpan* rows[kMaxParts] = {};
};

// A draw's covered area within the target and its parts, worked out when
// asked for: false when it covers no pixel.
class TriangleCover {
public:
    virtual bool Cover(Rect& area, CoverParts& parts) = 0;

protected:
    ~TriangleCover() = default;
};

// Draws the pixels that lie inside `clip` of a filtered picture blended by
// its alpha, from the sources its texture keeps for a draw that recurs
// unchanged (a magnified, shrunk or turned picture at rest), with the bytes
// of the spans. The picture kept is the whole draw's within the target,
// whatever the clip: a draw at rest clipped differently from frame to frame
// (a frame drawn where it changed) is still the same picture. A rectangle
// covers `area`, its rectangle within the target; triangles lie within
// `area` and are told apart by the `identity` words, up to kMaxIdentity (a
// triangle's snapped corners, x, y three times; a quad's four corners and
// its second triangle's texel gradients), and `cover` gives their rows when
// their picture is to be kept (a draw from a kept picture needs no rows).
// False, drawing nothing, when the draw does not qualify or has not been
// seen often enough yet: the spans then draw it.
// Whether a draw of that shading into the target, covering about `pixels`
// pixels, could be drawn from kept texels: the cheap test before a triangle's
// rows are worked out for DrawFilteredFromCache.
bool MayDrawFilteredFromCache(const Shading& shading, const Surface& target, int64_t pixels);
constexpr int kMaxIdentity = 14;
bool DrawFilteredFromCache(const Shading& shading, Surface& target, const Rect& area, const Rect& clip,
                           const int64_t* identity = nullptr, int identityCount = 0, TriangleCover* cover = nullptr);

// Draws rows top .. bottom - 1, columns left .. right - 1, of an upright
// (scaled or mirrored, not turned) filtered picture blended by its alpha,
// with the bytes of the spans; false, drawing nothing, for any other draw.
bool DrawUprightFiltered(const Shading& shading, Surface& target, int left, int top, int right, int bottom);

// Writes one source colour (the stage's output) over `count` pixels: the
// alpha test, then the blend; the bytes of the general loop.
void FillConstantRun(const PixelState& state, uint32_t source, uint32_t* pixels, int count);

int64_t SnapToSubPixel(double v);
// A point that clipping left on the guard band but for rounding is put on
// it; false for a point further out or not finite, which must not be
// snapped.
bool HoldToGuardBand(ScreenPoint& p);
// Division rounded towards minus infinity (b != 0). Inline, so that the
// common division by kSubPixel becomes a shift.
inline int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

void DrawTriangle(const PixelState& state, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c,
                  CullMode cull, Surface& target, const Rect& clip);
// Draws a four-vertex fan that forms an axis-aligned rectangle whose two
// triangles share their shading planes, exactly as the two triangles would
// draw. Returns false, drawing nothing, for any other quad.
bool DrawRectangle(const PixelState& state, const ScreenPoint* const v[4], CullMode cull, Surface& target,
                   const Rect& clip);

// The pixels of such a rectangle that it would make whatever lay under them
// (opaque sources that replace the destination): all of its pixels within
// the clip, the longest band of its rows within the clip that are (a picture
// opaque but for its corners), or none (an empty rectangle) when that is not
// certain, as for any other quad or a picture whose texel index is not made.
Rect OpaqueRectangle(const PixelState& state, const ScreenPoint* const v[4], CullMode cull, const Surface& target,
                     const Rect& clip);

// Draws a quad of two triangles, 0 1 2 and 0 2 3, facing one way, that is
// not an upright rectangle (a turned picture): from one kept picture of both
// when it is at rest, else as its two triangles. False, drawing nothing, for
// triangles that face opposite ways or corners outside the guard band (the
// triangles then draw it on their own).
bool DrawTurnedQuad(const PixelState& state, const ScreenPoint* const corners[4], CullMode cull, Surface& target,
                    const Rect& clip);

void DrawLine(const PixelState& state, const ScreenPoint& a, const ScreenPoint& b, Surface& target, const Rect& clip);
// A horizontal line of one colour from (x0, y) to (x1, y), drawn as DrawLine
// draws it, given its source colour (the stage's output for its diffuse
// colour). The points lie within the guard band.
void DrawHorizontalRun(const PixelState& state, float x0, float x1, float y, uint32_t source, Surface& target,
                       const Rect& clip);

// The spans of one RasterDevice::DrawSpans.
struct SpanList {
    const PaletteSpan* spans;
    uint32_t count;
    int32_t originX, originY;
    const uint32_t* palette;
    uint32_t paletteSize;
};
// Span i of the list drawn as its line through DrawLine: the general path.
void DrawSpanAsLine(const PixelState& state, const SpanList& list, uint32_t i, Surface& target, const Rect& clip);
// The spans in order, with the bytes of DrawSpanAsLine for each.
void DrawSpans(const PixelState& state, const SpanList& list, Surface& target, const Rect& clip);

}  // namespace platform::raster
