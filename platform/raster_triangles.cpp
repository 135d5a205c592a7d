// Triangle coverage of the software rasteriser: exact integer edge functions
// on positions snapped to 1/256 pixel, pixel centres at integer coordinates
// and the top-left rule; plus the rectangle path for axis-aligned quads.

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/raster_pipeline.h"

namespace platform::raster {
namespace {

bool IsFinite(const ScreenPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool InsideGuardBand(const ScreenPoint& p)
{
    return p.x >= -kGuardBand && p.x <= kGuardBand && p.y >= -kGuardBand && p.y <= kGuardBand;
}

ScreenPoint LerpPoint(const ScreenPoint& a, const ScreenPoint& b, double t)
{
    auto mix = [t](double u, double v) { return u + (v - u) * t; };
    ScreenPoint r;
    r.x = mix(a.x, b.x);
    r.y = mix(a.y, b.y);
    r.rhw = mix(a.rhw, b.rhw);
    r.s = mix(a.s, b.s);
    r.t = mix(a.t, b.t);
    r.sq = mix(a.sq, b.sq);
    r.tq = mix(a.tq, b.tq);
    for (int i = 0; i < 4; ++i)
        r.colour[i] = mix(a.colour[i], b.colour[i]);
    return r;
}

// Keeps the part of the polygon where sign x (coordinate axis) <= limit. An
// edge's crossing is worked out from its inside end and put on the limit
// itself: from an end far outside, rounding could leave it far off the band.
int ClipPolygon(const ScreenPoint* in, int count, ScreenPoint* out, int axis, double sign, double limit)
{
    auto value = [axis, sign](const ScreenPoint& p) { return sign * (axis == 0 ? p.x : p.y); };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const ScreenPoint& a = in[i];
        const ScreenPoint& b = in[(i + 1) % count];
        const double va = value(a), vb = value(b);
        const bool ina = va <= limit, inb = vb <= limit;
        if (ina)
            out[n++] = a;
        if (ina != inb) {
            ScreenPoint& p = out[n++];
            p = ina ? LerpPoint(a, b, (limit - va) / (vb - va)) : LerpPoint(b, a, (limit - vb) / (va - vb));
            (axis == 0 ? p.x : p.y) = sign * limit;
        }
    }
    return n;
}

// A snapped triangle oriented so that its doubled area is positive: its
// edges and the extent of its corners.
struct OrientedTriangle {
    // Edge a -> b: E(P) = (Xb - Xa)(Py - Ya) - (Yb - Ya)(Px - Xa), positive
    // inside. A point on the edge is inside only for a top edge (horizontal,
    // running right) or a left edge (running up).
    struct Edge {
        int64_t dx, dy, xa, ya, need;
    } edges[3];
    int64_t minX, minY, maxX, maxY;

    // Swaps corners 1 and 2 of X, Y when det < 0.
    OrientedTriangle(int64_t X[3], int64_t Y[3], int64_t det)
    {
        if (det < 0) {
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
        }
        minY = std::min({Y[0], Y[1], Y[2]});
        maxY = std::max({Y[0], Y[1], Y[2]});
        minX = std::min({X[0], X[1], X[2]});
        maxX = std::max({X[0], X[1], X[2]});
        for (int i = 0; i < 3; ++i) {
            const int a = i, b = (i + 1) % 3;
            Edge& e = edges[i];
            e.dx = X[b] - X[a];
            e.dy = Y[b] - Y[a];
            e.xa = X[a];
            e.ya = Y[a];
            const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
            e.need = topLeft ? 0 : 1;
        }
    }
};

// Pixel rows and columns from corner extents (1/256 pixel), within a rectangle.
struct PixelBounds {
    int64_t left, top, right, bottom;
    PixelBounds(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, const Rect& within)
        : left(std::max<int64_t>(within.left, CeilDiv(minX, kSubPixel))),
          top(std::max<int64_t>(within.top, CeilDiv(minY, kSubPixel))),
          right(std::min<int64_t>(within.right, FloorDiv(maxX, kSubPixel) + 1)),
          bottom(std::min<int64_t>(within.bottom, FloorDiv(maxY, kSubPixel) + 1))
    {
    }
    bool Empty() const { return top >= bottom || left >= right; }
    Rect AsRect() const
    {
        return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                    static_cast<int32_t>(bottom)};
    }
};

// The covered pixels of a triangle's rows, one row after another: for each
// edge, E >= need  <=>  A * px >= R with A = -dy * 256, which bounds px by
// R / A rounded. From one row to the next R changes by -dx * 256, so each
// bound is a quotient whose remainder is carried from row to row: the
// bounds of dividing at every row, without the divisions.
struct RowWalk {
    struct Bound {
        // floor(N / M) and N - q * M, N = -R; for a level edge, R itself
        // (the row lies outside the edge where R > 0).
        int64_t q = 0, r = 0;
        int64_t dq = 0, dr = 0;  // the same for the step from row to row
        int64_t m = 0;           // |A|, 0 for a level edge
        bool low = false;        // A > 0: the first column is -q; else the end is q + 1
    };
    Bound bounds[3];

    // The walk's bounds at row `first`.
    RowWalk(const OrientedTriangle& tri, int64_t first)
    {
        for (int i = 0; i < 3; ++i) {
            const OrientedTriangle::Edge& e = tri.edges[i];
            Bound& b = bounds[i];
            const int64_t A = -e.dy * kSubPixel;
            const int64_t R = e.need - e.dx * (first * kSubPixel - e.ya) - e.dy * e.xa;
            if (A == 0) {
                b.q = R;
                b.dq = -e.dx * kSubPixel;
                continue;
            }
            // ceil(R / A) = -floor(-R / A) for A > 0; floor(R / A) =
            // floor(-R / -A) for A < 0.
            b.m = A > 0 ? A : -A;
            b.low = A > 0;
            b.q = FloorDiv(-R, b.m);
            b.r = -R - b.q * b.m;
            const int64_t step = e.dx * kSubPixel;
            b.dq = FloorDiv(step, b.m);
            b.dr = step - b.dq * b.m;
        }
    }
    RowSpan Span(int64_t left, int64_t right) const
    {
        int64_t x0 = left, x1 = right;
        for (const Bound& b : bounds) {
            if (b.m == 0) {
                if (b.q > 0)
                    x1 = x0;
            } else if (b.low) {
                x0 = std::max(x0, -b.q);
            } else {
                x1 = std::min(x1, b.q + 1);
            }
        }
        return RowSpan{static_cast<int32_t>(x0), static_cast<int32_t>(x1)};
    }
    void Next()
    {
        for (Bound& b : bounds) {
            b.q += b.dq;
            b.r += b.dr;
            if (b.m != 0 && b.r >= b.m) {
                b.r -= b.m;
                ++b.q;
            }
        }
    }
};

// The rows of triangles (one, or the two of a quad) over the whole of their
// extent within the target, worked out once, when a picture of them is to be
// kept or they are to be drawn by their spans: each triangle's span of every
// row, and the pixels they cover together.
struct WholeRows final : TriangleCover {
    struct Part {
        const OrientedTriangle* triangle;
        const Shading* shading;
    };
    Part parts[CoverParts::kMaxParts];
    int count;
    PixelBounds whole;
    bool worked = false, covers = false;
    Rect area;
    WholeRows(const Part* p, int n, const PixelBounds& w) : count(n), whole(w) { std::copy(p, p + n, parts); }
    static std::vector<RowSpan>& Spans(int part)
    {
        thread_local std::vector<RowSpan> spans[CoverParts::kMaxParts];
        return spans[part];
    }
    bool Cover(Rect& covered, CoverParts& out) override
    {
        if (!worked) {
            worked = true;
            int64_t coveredLeft = whole.right, coveredRight = whole.left, firstRow = whole.bottom, lastRow = whole.top;
            for (int p = 0; p < count; ++p) {
                std::vector<RowSpan>& spans = Spans(p);
                spans.resize(static_cast<size_t>(whole.bottom - whole.top));
                RowWalk walk(*parts[p].triangle, whole.top);
                for (int64_t py = whole.top; py < whole.bottom; ++py, walk.Next()) {
                    const RowSpan span = walk.Span(whole.left, whole.right);
                    spans[static_cast<size_t>(py - whole.top)] = span;
                    if (span.x0 < span.x1) {
                        coveredLeft = std::min<int64_t>(coveredLeft, span.x0);
                        coveredRight = std::max<int64_t>(coveredRight, span.x1);
                        firstRow = std::min(firstRow, py);
                        lastRow = std::max(lastRow, py);
                    }
                }
            }
            covers = firstRow <= lastRow;
            area = Rect{static_cast<int32_t>(coveredLeft), static_cast<int32_t>(firstRow),
                        static_cast<int32_t>(coveredRight), static_cast<int32_t>(lastRow + 1)};
        }
        covered = area;
        out.count = covers ? count : 0;
        for (int p = 0; p < out.count; ++p) {
            out.shading[p] = parts[p].shading;
            out.rows[p] = Spans(p).data() + (area.top - whole.top);
        }
        return covers;
    }
};

// Walks the rows of the oriented triangle within the clip, shading the
// covered span of each.
void ShadeRows(const Shading& sh, const OrientedTriangle& tri, const PixelBounds& drawn, Surface& target)
{
    RowWalk walk(tri, drawn.top);
    for (int64_t py = drawn.top; py < drawn.bottom; ++py, walk.Next()) {
        const RowSpan span = walk.Span(drawn.left, drawn.right);
        if (span.x0 < span.x1)
            ShadeSpan(sh, target.Row(static_cast<int>(py)), static_cast<int>(py), span.x0, span.x1);
    }
}

// Orients the snapped triangle so that its doubled area is positive and
// walks its rows, shading the covered span of each; a turned picture at rest
// comes from its kept picture, unless `mayKeep` is false (a quad's triangle,
// kept with the quad).
void Rasterise(const Shading& sh, int64_t X[3], int64_t Y[3], int64_t det, Surface& target, const Rect& clip,
               bool mayKeep = true)
{
    const OrientedTriangle tri(X, Y, det);
    const PixelBounds drawn(tri.minX, tri.minY, tri.maxX, tri.maxY, clip);
    if (drawn.Empty())
        return;
    // The same within the target alone: what a kept picture holds.
    const PixelBounds whole(tri.minX, tri.minY, tri.maxX, tri.maxY, target.Bounds());
    if (!mayKeep || !sh.state->fastPaths ||
        !MayDrawFilteredFromCache(sh, target, (whole.right - whole.left) * (whole.bottom - whole.top))) {
        ShadeRows(sh, tri, drawn, target);
        return;
    }
    // A turned picture at rest is drawn from the filtered texels its texture
    // keeps for its rows within the target, whatever part of them the clip
    // leaves: the covered span of every such row, worked out once, and only
    // where the picture is not kept yet.
    const WholeRows::Part part{&tri, &sh};
    WholeRows rows(&part, 1, whole);
    const int64_t corners[6] = {X[0], Y[0], X[1], Y[1], X[2], Y[2]};
    if (DrawFilteredFromCache(sh, target, whole.AsRect(), clip, corners, 6, &rows))
        return;
    Rect covered;
    CoverParts parts;
    if (!rows.Cover(covered, parts))
        return;
    const RowSpan* spans = parts.rows[0];
    for (int64_t py = std::max<int64_t>(covered.top, drawn.top); py < std::min<int64_t>(covered.bottom, drawn.bottom);
         ++py) {
        const RowSpan span = spans[py - covered.top];
        const int32_t x0 = std::max<int32_t>(span.x0, static_cast<int32_t>(drawn.left));
        const int32_t x1 = std::min<int32_t>(span.x1, static_cast<int32_t>(drawn.right));
        if (x0 < x1)
            ShadeSpan(sh, target.Row(static_cast<int>(py)), static_cast<int>(py), x0, x1);
    }
}

bool Culled(int64_t det, CullMode cull)
{
    // det > 0 is clockwise on the screen (y downwards).
    return (cull == CullMode::Clockwise && det > 0) || (cull == CullMode::CounterClockwise && det < 0);
}

void Snap(const ScreenPoint* const v[], int count, int64_t* X, int64_t* Y)
{
    for (int i = 0; i < count; ++i) {
        X[i] = SnapToSubPixel(v[i]->x);
        Y[i] = SnapToSubPixel(v[i]->y);
    }
}

int64_t DoubledArea(const int64_t X[3], const int64_t Y[3])
{
    return (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
}

void DrawSnapped(const PixelState& ps, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, CullMode cull,
                 Surface& target, const Rect& clip)
{
    const ScreenPoint* v[3] = {&a, &b, &c};
    int64_t X[3], Y[3];
    Snap(v, 3, X, Y);
    const int64_t det = DoubledArea(X, Y);
    if (det == 0 || Culled(det, cull))
        return;
    Shading sh;
    SetupShading(ps, a, b, c, X, Y, det, sh);
    FinishShading(sh);
    Rasterise(sh, X, Y, det, target, clip);
}

bool SameShading(const PixelState& ps, const Shading& a, const Shading& b)
{
    if (a.flat != b.flat || a.perspective || b.perspective)
        return false;
    if (a.flat) {
        if (a.flatColour != b.flatColour)
            return false;
    } else {
        for (int i = 0; i < 4; ++i)
            if (!(a.colour[i] == b.colour[i]))
                return false;
    }
    if (ps.texture != nullptr && !(a.s == b.s && a.t == b.t))
        return false;
    return true;
}

}  // namespace

void DrawTriangle(const PixelState& ps, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, CullMode cull,
                  Surface& target, const Rect& clip)
{
    if (clip.IsEmpty() || !IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return;
    if (InsideGuardBand(a) && InsideGuardBand(b) && InsideGuardBand(c)) {
        DrawSnapped(ps, a, b, c, cull, target, clip);
        return;
    }
    // Cut the triangle down to the guard band; clipping keeps the winding.
    ScreenPoint bufferA[8], bufferB[8];
    bufferA[0] = a;
    bufferA[1] = b;
    bufferA[2] = c;
    int n = 3;
    n = ClipPolygon(bufferA, n, bufferB, 0, 1.0, kGuardBand);
    n = ClipPolygon(bufferB, n, bufferA, 0, -1.0, kGuardBand);
    n = ClipPolygon(bufferA, n, bufferB, 1, 1.0, kGuardBand);
    n = ClipPolygon(bufferB, n, bufferA, 1, -1.0, kGuardBand);
    for (int i = 0; i < n; ++i)
        if (!HoldToGuardBand(bufferA[i]))
            return;
    for (int i = 1; i + 1 < n; ++i)
        DrawSnapped(ps, bufferA[0], bufferA[i], bufferA[i + 1], cull, target, clip);
}

namespace {

// A four-vertex fan that forms an axis-aligned rectangle whose two triangles
// share their shading planes: the shading, the pixels within the clip (left
// and top edges inside, right and bottom edges outside: the union of the two
// triangles under the top-left rule) and within the target alone.
struct RectangleDraw {
    Shading shading;
    bool culled = false;  // both halves face away
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    Rect whole;
};

bool MakeRectangleDraw(const PixelState& ps, const ScreenPoint* const v[4], CullMode cull, const Surface& target,
                       const Rect& clip, RectangleDraw& out)
{
    for (int i = 0; i < 4; ++i)
        if (!IsFinite(*v[i]) || !InsideGuardBand(*v[i]))
            return false;
    int64_t X[4], Y[4];
    Snap(v, 4, X, Y);
    const bool horizontalFirst = Y[0] == Y[1] && X[1] == X[2] && Y[2] == Y[3] && X[3] == X[0];
    const bool verticalFirst = X[0] == X[1] && Y[1] == Y[2] && X[2] == X[3] && Y[3] == Y[0];
    if (!horizontalFirst && !verticalFirst)
        return false;
    int64_t XA[3] = {X[0], X[1], X[2]}, YA[3] = {Y[0], Y[1], Y[2]};
    int64_t XB[3] = {X[0], X[2], X[3]}, YB[3] = {Y[0], Y[2], Y[3]};
    const int64_t detA = DoubledArea(XA, YA), detB = DoubledArea(XB, YB);
    if (detA == 0 || detB == 0)
        return false;
    if (Culled(detA, cull)) {
        out.culled = true;
        return true;
    }
    Shading& a = out.shading;
    Shading b;
    SetupShading(ps, *v[0], *v[1], *v[2], XA, YA, detA, a);
    SetupShading(ps, *v[0], *v[2], *v[3], XB, YB, detB, b);
    if (!SameShading(ps, a, b))
        return false;
    FinishShading(a);
    const int64_t minX = std::min(X[0], X[2]), maxX = std::max(X[0], X[2]);
    const int64_t minY = std::min(Y[0], Y[2]), maxY = std::max(Y[0], Y[2]);
    out.left = std::max<int64_t>(clip.left, CeilDiv(minX, kSubPixel));
    out.right = std::min<int64_t>(clip.right, CeilDiv(maxX, kSubPixel));
    out.top = std::max<int64_t>(clip.top, CeilDiv(minY, kSubPixel));
    out.bottom = std::min<int64_t>(clip.bottom, CeilDiv(maxY, kSubPixel));
    const Rect bounds = target.Bounds();
    out.whole = Rect{static_cast<int32_t>(std::max<int64_t>(bounds.left, CeilDiv(minX, kSubPixel))),
                     static_cast<int32_t>(std::max<int64_t>(bounds.top, CeilDiv(minY, kSubPixel))),
                     static_cast<int32_t>(std::min<int64_t>(bounds.right, CeilDiv(maxX, kSubPixel))),
                     static_cast<int32_t>(std::min<int64_t>(bounds.bottom, CeilDiv(maxY, kSubPixel)))};
    return true;
}

}  // namespace

bool DrawRectangle(const PixelState& ps, const ScreenPoint* const v[4], CullMode cull, Surface& target,
                   const Rect& clip)
{
    RectangleDraw r;
    if (!MakeRectangleDraw(ps, v, cull, target, clip, r))
        return false;
    if (r.culled)
        return true;
    const Shading& a = r.shading;
    const int64_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    // A kept picture holds the rectangle within the target, whatever part
    // of it the clip leaves.
    if (ps.fastPaths && left < right && top < bottom &&
        DrawFilteredFromCache(a, target, r.whole,
                              Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                                   static_cast<int32_t>(bottom)}))
        return true;
    if (ps.fastPaths && DrawUprightFiltered(a, target, static_cast<int>(left), static_cast<int>(top),
                                            static_cast<int>(right), static_cast<int>(bottom)))
        return true;
    for (int64_t y = top; y < bottom; ++y)
        ShadeSpan(a, target.Row(static_cast<int>(y)), static_cast<int>(y), static_cast<int>(left),
                  static_cast<int>(right));
    return true;
}

Rect OpaqueRectangle(const PixelState& ps, const ScreenPoint* const v[4], CullMode cull, const Surface& target,
                     const Rect& clip)
{
    RectangleDraw r;
    if (!MakeRectangleDraw(ps, v, cull, target, clip, r) || r.culled || r.left >= r.right || r.top >= r.bottom)
        return Rect{};
    const Rect pixels{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
                      static_cast<int32_t>(r.bottom)};
    // Every pixel's source must be opaque and pass the alpha test, and the
    // blend, if any, source over destination: each pixel then becomes its
    // source, whatever lay under it.
    if ((ps.blend && !IsAlphaBlend(ps)) || (ps.alphaTest && ps.alphaReference > 255))
        return Rect{};
    const Shading& sh = r.shading;
    if (sh.constantSource)
        return !sh.hidden && (sh.source >> 24) == 255 ? pixels : Rect{};
    if (ps.texture == nullptr || sh.perspective || !sh.flat || ps.addressU != TextureAddress::Clamp ||
        ps.addressV != TextureAddress::Clamp)
        return Rect{};
    const TextureStage& stage = ps.stage;
    if (stage.colorArg1 != StageArgument::Texture || stage.colorArg1AlphaReplicate ||
        stage.colorOp != StageOperation::Modulate)
        return Rect{};
    if (stage.alphaArg1 == StageArgument::TextureFactor && stage.alphaOp == StageOperation::SelectArg1)
        return (ps.textureFactor >> 24) == 255 ? pixels : Rect{};
    if (stage.alphaArg1 != StageArgument::Texture || stage.alphaOp != StageOperation::Modulate ||
        (sh.flatColour >> 24) != 255)
        return Rect{};
    // Texture alpha times an opaque diffuse alpha: opaque where every texel
    // the pixels read is (a filtered pixel reads the texels about it). The
    // longest band of whole rows that are: a picture with rounded or ragged
    // corners is opaque between them.
    const Surface::AlphaRuns* runs = ps.texture->IndexedAlphaRuns();
    if (runs == nullptr)
        return Rect{};
    // Filtered, a pixel reads the texel after its own too, unless it
    // weighs that one 0: as the last pixels do of a picture drawn at its size.
    const bool linear = ps.filter == TextureFilter::Linear;
    const int64_t shift = linear ? kTexelOne / 2 : 0;
    const auto next = [linear](int64_t c) { return linear && ((c >> 24) & 0xFF) != 0 ? 1 : 0; };
    // The texels between coordinates a and b (either way round) of a side
    // of `size` texels.
    const auto texelsRead = [&](int64_t a, int64_t b, int64_t size, int32_t& first, int32_t& end) {
        const int64_t low = std::min(a, b) - shift, high = std::max(a, b) - shift;
        first = static_cast<int32_t>(ClampIndex(low >> kTexelBits, size));
        end = static_cast<int32_t>(ClampIndex((high >> kTexelBits) + next(high), size) + 1);
    };
    const int64_t w = ps.texture->Width(), h = ps.texture->Height();
    int64_t bandTop = r.top, bandBottom = r.top, runTop = r.top;
    for (int64_t y = r.top; y < r.bottom; ++y) {
        // Along a row each coordinate is at its least and its most at the ends.
        Rect texels;
        texelsRead(sh.s.At(r.left, y), sh.s.At(r.right - 1, y), w, texels.left, texels.right);
        texelsRead(sh.t.At(r.left, y), sh.t.At(r.right - 1, y), h, texels.top, texels.bottom);
        if (!runs->Opaque(texels)) {
            runTop = y + 1;
        } else if (y + 1 - runTop > bandBottom - bandTop) {
            bandTop = runTop;
            bandBottom = y + 1;
        }
    }
    if (bandTop == bandBottom)
        return Rect{};
    return Rect{pixels.left, static_cast<int32_t>(bandTop), pixels.right, static_cast<int32_t>(bandBottom)};
}

bool DrawTurnedQuad(const PixelState& ps, const ScreenPoint* const v[4], CullMode cull, Surface& target,
                    const Rect& clip)
{
    if (!ps.fastPaths || clip.IsEmpty())
        return false;
    for (int i = 0; i < 4; ++i)
        if (!IsFinite(*v[i]) || !InsideGuardBand(*v[i]))
            return false;
    int64_t X[4], Y[4];
    Snap(v, 4, X, Y);
    int64_t XA[3] = {X[0], X[1], X[2]}, YA[3] = {Y[0], Y[1], Y[2]};
    int64_t XB[3] = {X[0], X[2], X[3]}, YB[3] = {Y[0], Y[2], Y[3]};
    const int64_t detA = DoubledArea(XA, YA), detB = DoubledArea(XB, YB);
    // Facing one way, the triangles lie on either side of their shared edge.
    if (detA == 0 || detB == 0 || (detA > 0) != (detB > 0))
        return false;
    if (Culled(detA, cull))
        return true;
    Shading a, b;
    SetupShading(ps, *v[0], *v[1], *v[2], XA, YA, detA, a);
    SetupShading(ps, *v[0], *v[2], *v[3], XB, YB, detB, b);
    FinishShading(a);
    FinishShading(b);
    const int64_t minX = std::min({X[0], X[1], X[2], X[3]}), maxX = std::max({X[0], X[1], X[2], X[3]});
    const int64_t minY = std::min({Y[0], Y[1], Y[2], Y[3]}), maxY = std::max({Y[0], Y[1], Y[2], Y[3]});
    const PixelBounds whole(minX, minY, maxX, maxY, target.Bounds());
    if (PixelBounds(minX, minY, maxX, maxY, clip).Empty())
        return true;
    const int64_t pixels = (whole.right - whole.left) * (whole.bottom - whole.top);
    if (!MayDrawFilteredFromCache(a, target, pixels) || !MayDrawFilteredFromCache(b, target, pixels) ||
        a.flatColour != b.flatColour) {
        // Not one picture: each triangle as it comes, from the shading set
        // up already (kept apart if it is at rest on its own).
        Rasterise(a, XA, YA, detA, target, clip);
        Rasterise(b, XB, YB, detB, target, clip);
        return true;
    }
    // Kept as one picture: the corners tell its coverage, and the second
    // triangle's texel gradients its shading where they differ from the
    // first's.
    const int64_t identity[kMaxIdentity] = {X[0], Y[0],    X[1],   Y[1],   X[2],    Y[2],   X[3],
                                            Y[3], b.s.ref, b.s.dx, b.s.dy, b.t.ref, b.t.dx, b.t.dy};
    const OrientedTriangle first(XA, YA, detA), second(XB, YB, detB);
    const WholeRows::Part parts[2] = {{&first, &a}, {&second, &b}};
    WholeRows rows(parts, 2, whole);
    if (DrawFilteredFromCache(a, target, whole.AsRect(), clip, identity, kMaxIdentity, &rows))
        return true;
    // Not kept (yet): each triangle by its spans.
    const PixelBounds drawnA(first.minX, first.minY, first.maxX, first.maxY, clip);
    if (!drawnA.Empty())
        ShadeRows(a, first, drawnA, target);
    const PixelBounds drawnB(second.minX, second.minY, second.maxX, second.maxY, clip);
    if (!drawnB.Empty())
        ShadeRows(b, second, drawnB, target);
    return true;
}

}  // namespace platform::raster
