/*
 * Rasterises vector glyph programs into cached run lists and draws them either as renderer spans
 * or straight into a locked texture's pixels. On a cache miss DrawGlyph sends the program through
 * BuildEdges (commands to transformed quarter-pixel edges), then Scan, which walks quarter rows,
 * accumulates coverage deltas with Emit and turns each finished pixel row into coloured runs with
 * TurnIntoRuns, Output and Record. Hits and fresh glyphs alike are drawn by Replay, which hands
 * block-sized chunks of records to OutputRuns. The colour palette, the run blocks and the pen are
 * state shared by all of these, and Begin must choose the pen and target before DrawGlyph, with
 * Flush releasing a locked target. A registry of live drawers lets ForgetCachedGlyphs empty every
 * cache at once.
 */
#include "render/bk_mini_vec_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/platform.h"
#include "render/texture.h"
#include "render/vec_font.h"

namespace {

// Quarter pixels of the coverage row on either side of the glyph's column,
// and the same reach for rows: what lies further from the glyph is clipped.
constexpr int kReach = TBkMiniVecDraw::kCoverageOrigin * 4;
// Far enough for any pen position on a texture or the screen, near enough
// that positions stay exact in floats to a quarter pixel.
constexpr float kPenLimit = 1000000.0f;

// Registry of live drawers: each constructor adds itself and the destructor removes it, so
// ForgetCachedGlyphs reaches every drawer; the function-local static exists from first use.
std::vector<TBkMiniVecDraw*>& Drawers()
{
    static std::vector<TBkMiniVecDraw*> drawers;
    return drawers;
}

// Rounds toward negative infinity, where plain division truncates toward zero: -1 gives -((1 + 3)
// / 4) = -1, -4 gives -1 and -5 gives -2. Scan uses it to map quarter rows to pixel rows.
int FloorDiv4(int value)
{
    return value >= 0 ? value / 4 : -((-value + 3) / 4);
}

float ClampPen(float value)
{
    // NaN is the only value unequal to itself, so NaN becomes 0; infinities are clamped to plus or
    // minus kPenLimit.
    if (!(value == value))
        return 0.0f;
    return std::clamp(value, -kPenLimit, kPenLimit);
}

int16_t ReadInt16(const uint8_t* p)
{
    // Little-endian signed 16 bits: bytes 0x00, 0x80 give -32768.
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// Only x, y and colour change per vertex in PushVertexPair, so depth and rhw are set once here for
// the whole batch.
TBkMiniVecDraw::TBkMiniVecDraw()
{
    // Ramp slots: outline strokes (255, 254), colour 0 and every index
    // without a slot of its own, the fill (1).
    m_slotOf.fill(2);
    m_slotOf[255] = 0;
    m_slotOf[254] = 1;
    m_slotOf[1] = 3;
    for (TScreenVertex& v : m_vertices) {
        v.z = 0.1f;
        v.rhw = 0.5f;
    }
    m_edges.reserve(512);
    Drawers().push_back(this);
}

TBkMiniVecDraw::~TBkMiniVecDraw()
{
    auto& drawers = Drawers();
    drawers.erase(std::remove(drawers.begin(), drawers.end(), this), drawers.end());
    // A target still locked (no Flush since Begin) is unlocked here so the texture is not left
    // locked.
    if (m_target && m_pixels != nullptr)
        m_target->Unlock();
}

void TBkMiniVecDraw::ForgetCachedGlyphs()
{
    for (TBkMiniVecDraw* drawer : Drawers())
        drawer->ClearCache();
}

// Empties every bucket together with the blocks, so no key is left pointing at freed records;
// recording restarts at block 0, index 0.
void TBkMiniVecDraw::ClearCache()
{
    for (std::vector<CacheKey>& bucket : m_cache)
        bucket.clear();
    m_blocks.clear();
    m_block = 0;
    m_index = 0;
    m_cachedGlyphs = 0;
}

// ---- Colours -------------------------------------------------------------------

void TBkMiniVecDraw::SetColor(int index, const TColorF& colour, float alphaFactor)
{
    // Indices outside 0-255 are ignored.
    if (index < 0 || index > 255)
        return;
    const TColor32 packed(colour);
    // The alpha byte times the factor; a factor above 1 saturates rather than
    // wrapping round to a faint colour.
    const float scaled = static_cast<float>(packed.GetAlpha()) * alphaFactor;
    // Example: alpha 200 with factor 1.5 gives 300, saturated to 255; a zero, negative or NaN
    // factor fails the > 0 test and gives 0.
    const uint32_t alpha = scaled > 0.0f ? static_cast<uint32_t>(std::min(scaled, 255.0f)) : 0u;
    const uint32_t rgb = packed.GetValue() & 0x00FFFFFFu;
    // Four small levels per index: with alpha 255 they come to 16, 39, 72 and 127 after the shift;
    // the calibration lines take entry 3 of index 0.
    static const uint32_t kSmallLevels[4] = {17, 40, 73, 128};
    for (int i = 0; i < 4; ++i)
        m_smallRamps[static_cast<size_t>(index)][static_cast<size_t>(i)] = rgb |
                                                                           (((kSmallLevels[i] * alpha) >> 8) << 24);
    // Indices that share a slot share these 32 entries, so the last SetColor among them decides
    // the ramp.
    uint32_t* ramp = m_palette.data() + m_slotOf[static_cast<size_t>(index)] * kPaletteSlot;
    for (uint32_t k = 0; k < kRampSize; ++k) {
        // Entry k stands for k + 1 of the 16 samples of a pixel: k = 0 gives level 16 and k = 15
        // gives 256, full alpha; entries past 15 are reached only by the clamp in TurnIntoRuns.
        const uint32_t level = k <= 15 ? 16 * (k + 1) : 255;
        const uint32_t value = rgb | (((level * alpha) >> 8) << 24);
        if (ramp[k] != value) {
            ramp[k] = value;
            // A new generation; after a wrap no digest may pass for current.
            if (++m_paletteGeneration == 0) {
                m_paletteDigestGeneration.fill(0);
                m_paletteGeneration = 1;
            }
        }
    }
}

// One digest per prefix length 0 to 128, remade only when the palette has changed since it was
// made; longer prefixes give null.
const uint64_t* TBkMiniVecDraw::PaletteDigest(uint32_t colours)
{
    if (colours >= m_paletteDigests.size())
        return nullptr;
    if (m_paletteDigestGeneration[colours] != m_paletteGeneration) {
        m_paletteDigests[colours] = platform::DigestPalette(m_palette.data(), colours);
        m_paletteDigestGeneration[colours] = m_paletteGeneration;
    }
    return &m_paletteDigests[colours];
}

// ---- Begin, glyphs, flush --------------------------------------------------------

bool TBkMiniVecDraw::Begin(float x, float y, const std::shared_ptr<TTexture>& target)
{
    // Without a target the runs become untextured spans, so the renderer's texture is cleared.
    if (!target)
        TRenderer::GetInstance()->SetTexture(nullptr);
    x = ClampPen(x);
    y = ClampPen(y);
    // Whole pixels and a quarter-pixel phase: x = 10.6 gives pen 10 and 4x = 42.4, truncated to
    // 42, phase 2.
    m_penX = static_cast<int>(x);
    m_penY = static_cast<int>(y);
    m_penPhaseX = static_cast<int>(4.0f * x) % 4;
    m_penPhaseY = static_cast<int>(4.0f * y) % 4;
    // A new target first flushes (and unlocks) the old one; Begin with the same texture keeps the
    // existing lock, so several Begin calls write through one lock.
    if (target != m_target) {
        Flush();
        m_target = target;
        if (m_target) {
            int pitch = 0;
            if (m_target->Lock(m_pixels, pitch)) {
                m_targetWidth = static_cast<int>(m_target->GetWidth());
                m_targetHeight = static_cast<int>(m_target->GetHeight());
                m_targetPitch = pitch;
            } else {
                // m_target stays set, so Flush still releases it, but OutputRuns writes nothing
                // while m_pixels is null.
                m_pixels = nullptr;  // runs for this target are dropped
            }
        }
    }
    return true;
}

bool TBkMiniVecDraw::SameKey(const CacheKey& key, const uint8_t* program, int phaseX, int phaseY) const
{
    // Floats are compared exactly: any change of scale, outline, slant or rotation makes a new
    // cache entry.
    return key.program == program && key.phaseX == phaseX && key.phaseY == phaseY && key.scaleX == m_scaleX &&
           key.scaleY == m_scaleY && key.outline0 == m_outline[0] && key.outline1 == m_outline[1] &&
           key.oblique == m_oblique && key.cos == m_cos && key.sin == m_sin;
}

void TBkMiniVecDraw::DrawGlyph(const uint8_t* program, int x, int y)
{
    if (program == nullptr)
        return;
    // Quarter-pixel position including the pen's phase; the clamp keeps the sum within int.
    // Example: x = 9 with pen phase 2 gives 11, so glyph column 2 and phase 3.
    const int64_t qx = std::clamp<int64_t>(int64_t{x} + m_penPhaseX, INT_MIN / 2, INT_MAX / 2);
    const int64_t qy = std::clamp<int64_t>(int64_t{y} + m_penPhaseY, INT_MIN / 2, INT_MAX / 2);
    m_glyphX = static_cast<int>(qx >> 2);
    m_glyphRow = static_cast<int>(qy >> 2);
    const int phaseX = static_cast<int>(qx & 3);
    const int phaseY = static_cast<int>(qy & 3);

    // Buckets are chosen by the program's address, which is why destroyed fonts must clear the
    // caches.
    std::vector<CacheKey>& bucket = m_cache[reinterpret_cast<uintptr_t>(program) % kCacheBuckets];
    for (CacheKey& key : bucket) {
        if (SameKey(key, program, phaseX, phaseY)) {
            // Hits are replayed through the current palette, so colours set since rasterising
            // apply.
            Replay(key);
            return;
        }
    }
    // m_block and m_index always point at the next free record; the first block is made on first
    // use.
    if (m_blocks.empty())
        m_blocks.push_back(std::make_unique<RunRecord[]>(kRunsPerBlock));
    // The key remembers where this glyph's records will start; if the current block is full that
    // index equals kRunsPerBlock, which Replay steps over.
    CacheKey key{program,
                 static_cast<uint8_t>(phaseX),
                 static_cast<uint8_t>(phaseY),
                 m_scaleX,
                 m_scaleY,
                 m_outline[0],
                 m_outline[1],
                 m_oblique,
                 m_cos,
                 m_sin,
                 m_block,
                 m_index,
                 0,
                 0,
                 false,
                 {}};
    // New keys go to the front, so the newest match is found first and bucket.front() below is
    // this key.
    bucket.insert(bucket.begin(), key);
    ++m_cachedGlyphs;
    ++m_rasterised;
    m_recordedRuns = 0;
    m_recordedColours = 0;
    BuildEdges(program);
    if (!m_dropGlyph)
        Scan(phaseX, phaseY);
    // The end marker is written through Record directly, not Output, so it counts neither in count
    // nor in colours; a dropped glyph stores just the marker and count 0.
    Record(RunRecord{0, 0, 0, kEndOfGlyph});
    // Drawn from its records, as every later draw of it is.
    bucket.front().count = m_recordedRuns;
    bucket.front().colours = m_recordedColours;
    Replay(bucket.front());
}

void TBkMiniVecDraw::Replay(CacheKey& key)
{
    // Records are relative to the glyph's pixel column and row, so the origin adds the glyph's
    // offset to the pen.
    const int originX = m_glyphX + m_penX;
    const int originY = m_glyphRow + m_penY;
    uint32_t block = key.block;
    uint32_t index = key.index;
    uint32_t left = key.count;
    while (left > 0) {
        // Step into the next block when a glyph's records started at, or crossed, a block's end.
        if (index == kRunsPerBlock) {
            ++block;
            index = 0;
        }
        const uint32_t count = std::min<uint32_t>(left, kRunsPerBlock - index);
        // A key is passed only when the whole glyph lies in one chunk, so only such glyphs get a
        // stored digest.
        OutputRuns(m_blocks[block].get() + index, count, originX, originY, key.colours,
                   count == key.count ? &key : nullptr);
        index += count;
        left -= count;
    }
}

void TBkMiniVecDraw::Record(const RunRecord& run)
{
    // Blocks are reused if they already exist and allocated only past the end of m_blocks.
    if (m_index == kRunsPerBlock) {
        ++m_block;
        m_index = 0;
        if (m_block == m_blocks.size())
            m_blocks.push_back(std::make_unique<RunRecord[]>(kRunsPerBlock));
    }
    m_blocks[m_block][m_index++] = run;
}

void TBkMiniVecDraw::BeginInk()
{
    m_inkOn = true;
    // The fresh digest counts as no ink yet (minX > maxX), as EndInk tests.
    m_ink = platform::SpanDigest();
}

TRect TBkMiniVecDraw::EndInk()
{
    m_inkOn = false;
    TRect ink;
    // Right and bottom are exclusive: minX 3, maxX 7 give left 3, right 8; with no ink the rect
    // stays default-constructed.
    if (m_ink.minX <= m_ink.maxX) {
        ink.left = m_ink.minX;
        ink.top = m_ink.minY;
        ink.right = m_ink.maxX + 1;
        ink.bottom = m_ink.maxY + 1;
    }
    return ink;
}

void TBkMiniVecDraw::Flush()
{
    // Pending calibration lines are drawn first, whether or not a target is set.
    FlushBatch();
    if (!m_target)
        return;
    if (m_pixels != nullptr) {
        m_target->Unlock();
        m_pixels = nullptr;
        // The texture's pixels changed behind the renderer, so the window manager is asked to
        // redraw.
        if (TPlatform* platform = TPlatform::Get())
            if (TWindowManagerBase* manager = platform->GetWindowManager())
                manager->Invalidate();
    }
    // Dropping the target makes the next Begin with the same texture lock it again.
    m_target.reset();
}

// ---- Building edges -------------------------------------------------------------

void TBkMiniVecDraw::BuildEdges(const uint8_t* program)
{
    // Index 0 (ramp slot 2, which every index without its own slot shares) starts each glyph
    // transparent.
    SetColor(0, TColorF(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    // Contours before a group command go on layer 2, after it on layer 3; layers 0 and 1 are
    // outline strokes. Higher layers win in the scan.
    m_layer = 2;
    m_colourCount = 0;
    m_colourBase = 0;
    m_leftStyle = 0;
    m_rightStyle = 0;
    m_edges.clear();
    m_dropGlyph = false;
    bool grouped = false;
    float penX = 0.0f, penY = 0.0f;
    // Operands are signed 16-bit values in 128ths: 256 gives 2.0.
    const auto coordinate = [](const uint8_t* p) { return ReadInt16(p) / 128.0f; };
    for (const uint8_t* p = program;;) {
        const uint8_t command = *p;
        const int operands = GetVecCommandOperandSize(command);
        // A negative operand size or command 8 ends the program.
        if (operands < 0 || command == 8)
            break;  // the end, or a byte that is not a command
        const uint8_t* op = p + 1;
        // The pointer moves past the operands before the command runs, so unknown commands are
        // skipped by their size.
        p += 1 + operands;
        switch (command) {
        case 1:
            // One further group; a program has at most one.
            if (!grouped) {
                grouped = true;
                m_layer = 3;
                // Styles in the group count from the colours defined after it: with 2 colours
                // before the group, style 1 inside it names colour 3.
                m_colourBase = m_colourCount;
                m_leftStyle = m_rightStyle = 0;
            }
            break;
        case 2:
        case 3: {
            // Style 0 means none; a style past 255 is ignored and the previous one kept.
            const int style = op[0] == 0 ? 0 : m_colourBase + op[0];
            if (style <= 255)
                (command == 2 ? m_leftStyle : m_rightStyle) = style;
            break;
        }
        case 4:
            penX = coordinate(op);
            penY = coordinate(op + 2);
            break;
        case 5: {
            const float x = coordinate(op), y = coordinate(op + 2);
            AddSegment(penX, penY, x, y);
            penX = x;
            penY = y;
            break;
        }
        case 6: {
            // Three chords of B(t) = P0 + 2t(C - P0) + t^2 (P0 - 2C + P2).
            const float cx = coordinate(op), cy = coordinate(op + 2);
            const float ex = coordinate(op + 4), ey = coordinate(op + 6);
            const float x0 = penX, y0 = penY;
            // The curve is split at t = 1/3 and 2/3; the third chord ends exactly on the end point
            // rather than an evaluated one.
            for (int k = 1; k <= 3; ++k) {
                const float t = static_cast<float>(k) / 3.0f;
                float x = ex, y = ey;
                if (k < 3) {
                    x = x0 + 2.0f * t * (cx - x0) + t * t * (x0 - 2.0f * cx + ex);
                    y = y0 + 2.0f * t * (cy - y0) + t * t * (y0 - 2.0f * cy + ey);
                }
                AddSegment(penX, penY, x, y);
                penX = x;
                penY = y;
            }
            break;
        }
        case 7:
            // Colours beyond 255 are ignored; each defined colour is opaque RGB.
            if (m_colourCount < 255) {
                ++m_colourCount;
                SetColor(m_colourCount, TColorF(op[0] / 255.0f, op[1] / 255.0f, op[2] / 255.0f, 1.0f), 1.0f);
            }
            break;
        default:
            break;
        }
    }
}

void TBkMiniVecDraw::AddSegment(float x0, float y0, float x1, float y1)
{
    // Strokes go around each segment in order of the widths, stopping at the first width of 0.
    const float length = std::hypot(x1 - x0, y1 - y0);
    for (int i = 0; i < 2; ++i) {
        const float w = m_outline[i];
        if (w == 0.0f)
            break;
        if (!(length > 0.0f))
            continue;  // a point has no outline
        // Width w pixels is 4w quarter pixels, divided by the scale because AddEdge multiplies by
        // it again; (c, -d) is perpendicular to the segment and (-d, -c) runs back along it.
        const float d = (4.0f * w / m_scaleX) * (x1 - x0) / length;
        const float c = (4.0f * w / m_scaleY) * (y1 - y0) / length;
        // A hexagon: the two sides of each end plus a point beyond each end, so joints of a stroke
        // overlap.
        const float ring[6][2] = {{x0 + c, y0 - d}, {x0 - d, y0 - c}, {x0 - c, y0 + d},
                                  {x1 - c, y1 + d}, {x1 + d, y1 + c}, {x1 + c, y1 - d}};
        for (int k = 0; k < 6; ++k) {
            const float* a = ring[k];
            const float* b = ring[(k + 1) % 6];
            AddEdge(a[0], a[1], b[0], b[1], 1, static_cast<uint8_t>(i));
        }
    }
    // The fill edge takes the left style, else the right one.
    const int style = m_leftStyle != 0 ? m_leftStyle : m_rightStyle;
    AddEdge(x0, y0, x1, y1, static_cast<uint8_t>(style), static_cast<uint8_t>(m_layer));
}

void TBkMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, uint8_t style, uint8_t layer)
{
    // Order: slant in font units, scale to quarter pixels, then rotate; rotation runs only when
    // the sine is non-zero.
    if (m_oblique) {
        x0 -= y0 / 3.0f;
        x1 -= y1 / 3.0f;
    }
    x0 *= m_scaleX;
    x1 *= m_scaleX;
    y0 *= m_scaleY;
    y1 *= m_scaleY;
    if (m_sin != 0.0f) {
        const float ax = x0 * m_cos - y0 * m_sin, ay = x0 * m_sin + y0 * m_cos;
        const float bx = x1 * m_cos - y1 * m_sin, by = x1 * m_sin + y1 * m_cos;
        x0 = ax;
        y0 = ay;
        x1 = bx;
        y1 = by;
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        // One non-finite coordinate drops the whole glyph: Scan is skipped.
        m_dropGlyph = true;
        return;
    }
    bool up = false;
    // Edges are kept pointing down; up remembers the original direction for the stroke winding.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        up = true;
    }
    if (layer < 2)
        style = up ? 1 : 0;
    // The quarter rows whose centres (row + 0.5) the edge crosses, with a
    // start in (y0, y1]; rows far outside the reach are the same as its
    // border for the scan.
    const auto row = [](float y) {
        // Row f samples y = f + 0.5; the clamp keeps the cast in range. Example: y0 = 1.2, y1 =
        // 3.5 give r0 = floor(0.7) + 1 = 1 and r1 = floor(3.0) = 3, rows 1 to 3.
        return static_cast<int32_t>(std::floor(std::clamp(y - 0.5f, -4.0f * kReach, 4.0f * kReach)));
    };
    const int32_t r0 = row(y0) + 1, r1 = row(y1);
    // An edge that crosses no row centre, horizontal ones included, is dropped, so the slope below
    // never divides by zero.
    if (r0 > r1)
        return;
    Edge e{};
    e.x0 = x0;
    e.y0 = y0;
    e.x1 = x1;
    e.y1 = y1;
    e.slope = (x1 - x0) / (y1 - y0);
    e.row0 = r0;
    e.row1 = r1;
    e.style = style;
    e.layer = layer;
    e.up = up;
    m_edges.push_back(e);
}

// ---- Scanning ---------------------------------------------------------------------

void TBkMiniVecDraw::Scan(int phaseX, int phaseY)
{
    if (m_edges.empty())
        return;
    // The rows to scan: those of the edges, within the reach of the coverage.
    int32_t first = INT32_MAX, last = INT32_MIN;
    for (const Edge& e : m_edges) {
        first = std::min(first, e.row0);
        last = std::max(last, e.row1);
    }
    // Rows are limited so f + phaseY stays within the reach of the coverage row.
    first = std::max(first, -kReach - phaseY);
    last = std::min(last, kReach - 1 - phaseY);
    m_order.resize(m_edges.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int>(i);
    // Stable sort by first row, so edges enter the active list in order of their starts.
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        return m_edges[static_cast<size_t>(a)].row0 < m_edges[static_cast<size_t>(b)].row0;
    });
    m_active.clear();
    size_t next = 0;
    // Equal sentinels: nothing is pending yet.
    int start = -999, end = -999;
    int colour = 0;
    m_slot = m_slotOf[0];
    int group = INT_MIN;
    for (int32_t f = first; f <= last; ++f) {
        if (m_active.empty() && next < m_order.size()) {
            const int32_t nextRow = m_edges[static_cast<size_t>(m_order[next])].row0;
            if (nextRow > f)
                f = nextRow;  // nothing to scan in between
            if (f > last)
                break;
        }
        // Pixel row of this quarter row: with phaseY 3, f = 0 is row 0 and f = 1 is row 1. A new
        // pixel row first turns the previous one's coverage into runs.
        const int g = FloorDiv4(f + phaseY);
        if (g != group) {
            if (group != INT_MIN)
                TurnIntoRuns(group);
            group = g;
        }
        // Each quarter row is sampled at its centre.
        const float fy = static_cast<float>(f) + 0.5f;
        // a. Edges that ended leave; the others move to this row.
        size_t kept = 0;
        for (int index : m_active) {
            Edge& e = m_edges[static_cast<size_t>(index)];
            if (f > e.row1)
                continue;
            // The crossing is recomputed from the edge's start in double rather than stepped, so
            // no error builds up; phaseX moves it by the glyph's quarter-pixel phase.
            e.x = static_cast<float>(e.x0 + static_cast<double>(e.slope) * (fy - e.y0)) + phaseX;
            m_active[kept++] = index;
        }
        m_active.resize(kept);
        // c. Edges that start here (or above the scanned rows) enter.
        while (next < m_order.size() && m_edges[static_cast<size_t>(m_order[next])].row0 <= f) {
            const int index = m_order[next++];
            Edge& e = m_edges[static_cast<size_t>(index)];
            if (f > e.row1)
                continue;
            e.x = static_cast<float>(e.x0 + static_cast<double>(e.slope) * (fy - e.y0)) + phaseX;
            m_active.push_back(index);
        }
        // b. In x order (insertion sort: the order changes little from row to row).
        for (size_t i = 1; i < m_active.size(); ++i) {
            const int index = m_active[i];
            const float x = m_edges[static_cast<size_t>(index)].x;
            size_t j = i;
            while (j > 0 && m_edges[static_cast<size_t>(m_active[j - 1])].x > x) {
                m_active[j] = m_active[j - 1];
                --j;
            }
            m_active[j] = index;
        }
        // d, e. The walk: the highest layer with a colour wins.
        int state[4] = {0, 0, 0, 0};
        int winding[2] = {0, 0};
        for (int index : m_active) {
            const Edge& e = m_edges[static_cast<size_t>(index)];
            // The winner is taken before this edge changes the state, so it colours the span from
            // the previous crossing to this one.
            const int winner = state[3] != 0   ? state[3]
                               : state[2] != 0 ? state[2]
                               : state[1] != 0 ? state[1]
                                               : state[0];
            // Crossings far outside the coverage row (or undefined, from a
            // near-horizontal edge of a huge glyph) are clipped to its border.
            const float clamped = e.x == e.x ? std::clamp(e.x, -2.0f * kReach, 2.0f * kReach) : 0.0f;
            // Crossings are rounded to a sample boundary in quarter pixels.
            const int x = static_cast<int>(std::round(clamped));
            if (winner != 0) {
                // A colour change closes the pending run and the next starts at its end, so
                // adjacent colours abut; a gap closes it and restarts at x.
                if (winner != colour) {
                    if (end != start)
                        Emit(start, end);
                    start = end;
                    colour = winner;
                    m_slot = m_slotOf[static_cast<size_t>(winner)];
                }
                end = x;
            } else {
                if (end != start)
                    Emit(start, end);
                start = end = x;
            }
            if (e.layer < 2) {
                winding[e.layer] += e.up ? 1 : -1;
                state[e.layer] = winding[e.layer] != 0 ? 255 - e.layer : 0;
            } else {
                state[e.layer] = state[e.layer] == e.style ? 0 : e.style;
            }
        }
        // f.
        if (end != start)
            Emit(start, end);
        start = end;
    }
    if (group != INT_MIN)
        TurnIntoRuns(group);
}

void TBkMiniVecDraw::Emit(int a, int b)
{
    // Quarter-pixel samples a to b - 1 (centred on a + 0.5 ...), relative to
    // the glyph's column; the coverage row keeps kReach quarter pixels either
    // side. Four changes of the running sum per run: the whole cells between
    // add 4 for each quarter row.
    if (a >= kReach || b <= -kReach)
        return;
    a = std::max(a, -kReach);
    b = std::min(b, kReach);
    // Example: a = 1, b = 6 add 3 at cell 1600, 1 - 2 at 1601 and -2 at 1602: running sums 3 and
    // 2, the samples 1-3 and 4-5 in the two cells.
    const int c0 = (a + kReach) >> 2;
    const int c1 = (b + kReach) >> 2;
    std::array<int16_t, kCoverageCells + 2>& row = m_coverage[static_cast<size_t>(m_slot)];
    const auto add = [&row](int cell, int value) {
        row[static_cast<size_t>(cell)] = static_cast<int16_t>(row[static_cast<size_t>(cell)] + value);
    };
    add(c0, 4 - (a & 3));
    add(c0 + 1, a & 3);
    add(c1, (b & 3) - 4);
    add(c1 + 1, -(b & 3));
    // The touched range, shared by all slots, bounds the walk in TurnIntoRuns.
    m_touchedLow = std::min(m_touchedLow, c0);
    m_touchedHigh = std::max(m_touchedHigh, c1 + 1);
    m_dirty[static_cast<size_t>(m_slot)] = true;
}

void TBkMiniVecDraw::TurnIntoRuns(int row)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!m_dirty[static_cast<size_t>(slot)])
            continue;
        m_dirty[static_cast<size_t>(slot)] = false;
        std::array<int16_t, kCoverageCells + 2>& cells = m_coverage[static_cast<size_t>(slot)];
        // Starting at -1 makes the level the sample count less one, and cells with no samples (sum
        // -1) emit nothing. Example: deltas 3, -1, -2 give runs of level 2 and level 1.
        int sum = -1;
        int runStart = 0;
        for (int j = m_touchedLow; j <= m_touchedHigh; ++j) {
            const int d = cells[static_cast<size_t>(j)];
            if (d == 0)
                continue;
            if (sum >= 0)
                Output(runStart, j, row, std::min(sum, kRampSize - 1), slot);
            runStart = j;
            sum += d;
            // Cells are zeroed as they are read, so outside the touched range the rows are always
            // zero.
            cells[static_cast<size_t>(j)] = 0;
        }
    }
    m_touchedLow = kCoverageCells + 1;
    m_touchedHigh = 0;
}

void TBkMiniVecDraw::Output(int startCell, int endCell, int row, int level, int slot)
{
    // Example: level 15 in slot 3 gives colour 111.
    const auto colour = static_cast<uint16_t>(level + slot * kPaletteSlot);
    Record(RunRecord{static_cast<int16_t>(startCell - kCoverageOrigin), static_cast<int16_t>(endCell - kCoverageOrigin),
                     static_cast<int16_t>(row), colour});
    ++m_recordedRuns;
    // Colours counts the palette entries the runs read, the highest plus one.
    m_recordedColours = std::max<uint32_t>(m_recordedColours, colour + 1u);
}

// ---- Output -------------------------------------------------------------------------

void TBkMiniVecDraw::OutputRuns(const RunRecord* runs, uint32_t count, int originX, int originY, uint32_t colours,
                                CacheKey* whole)
{
    // The renderer's spans light exactly a run's pixels: what the calibrated
    // pen offsets make the device's lines do (the offsets still place the
    // calibration's own test lines).
    static_assert(kRunsPerBlock <= platform::RasterDevice::kMaxSpans, "a block's runs fit one draw");
    if (m_target) {
        // With a target whose lock failed, the runs are dropped.
        if (m_pixels != nullptr)
            WriteRunsIntoTarget(runs, count, originX, originY);
    } else {
        // Only the palette's entries up to the last colour the runs use: a
        // recorded frame keeps and fingerprints the palette of every glyph.
        // A cached glyph's runs never change: their digest is made once.
        if (whole != nullptr && !whole->digested) {
            whole->digest = platform::DigestSpans(runs, count);
            whole->digested = true;
        }
        if (m_inkOn) {
            // Chunks of a glyph that spans blocks have no stored digest, so theirs is made again
            // on each draw.
            const platform::SpanDigest extent = whole != nullptr ? whole->digest : platform::DigestSpans(runs, count);
            if (extent.minX <= extent.maxX) {
                m_ink.minX = std::min(m_ink.minX, extent.minX + originX);
                m_ink.maxX = std::max(m_ink.maxX, extent.maxX + originX);
                m_ink.minY = std::min(m_ink.minY, extent.minY + originY);
                m_ink.maxY = std::max(m_ink.maxY, extent.maxY + originY);
            }
        }
        TRenderer::GetInstance()->DrawSpans(runs, static_cast<int32_t>(count), originX, originY, m_palette.data(),
                                            static_cast<int32_t>(colours), whole != nullptr ? &whole->digest : nullptr,
                                            PaletteDigest(colours));
    }
}

void TBkMiniVecDraw::PushVertexPair(float x0, float x1, float y, uint32_t argb)
{
    // The capacity may be the small one after a failed calibration pass.
    if (m_vertexCount + 2 > m_batchCapacity)
        FlushBatch();
    TScreenVertex& a = m_vertices[static_cast<size_t>(m_vertexCount)];
    TScreenVertex& b = m_vertices[static_cast<size_t>(m_vertexCount + 1)];
    a.x = x0;
    b.x = x1;
    a.y = b.y = y;
    a.diffuse.SetValue(argb);
    b.diffuse.SetValue(argb);
    m_vertexCount += 2;
}

void TBkMiniVecDraw::FlushBatch()
{
    // The calibration's test lines: runs are written or drawn at once.
    if (m_vertexCount == 0)
        return;
    TVertexArray array;
    array.MakeKind3(m_vertices.data(), m_vertexCount);
    TRenderer::GetInstance()->DrawVertices(kPrimitiveLineList, array);
    m_vertexCount = 0;
}

void TBkMiniVecDraw::WriteRunsIntoTarget(const RunRecord* runs, uint32_t count, int originX, int originY)
{
    for (uint32_t i = 0; i < count; ++i) {
        const RunRecord& run = runs[i];
        const int row = run.y + originY;
        int start = run.x0 + originX;
        int end = run.x1 + originX;
        // Rows outside and runs that start right of the texture are skipped; others are clipped to
        // its width.
        if (row < 0 || row >= m_targetHeight || start >= m_targetWidth)
            continue;
        start = std::max(start, 0);
        end = std::min(end, m_targetWidth);
        const uint32_t colour = m_palette[run.colour];
        const uint32_t alpha = colour >> 24;
        uint32_t* pixels = m_pixels + static_cast<size_t>(row) * static_cast<size_t>(m_targetPitch);
        // Accumulate adds the alphas (saturating at 255) and weights each channel by both: alphas
        // 100 and 50 give 150 and (100s + 50t) / 150.
        if (m_accumulate) {
            if (alpha == 0)
                continue;  // adds nothing
            for (int x = start; x < end; ++x) {
                const uint32_t d = pixels[x];
                const uint32_t u = d >> 24;
                uint32_t out = std::min<uint32_t>(255, alpha + u) << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (colour >> shift) & 0xFF;
                    const uint32_t t = (d >> shift) & 0xFF;
                    out |= ((s * alpha + t * u) / (alpha + u)) << shift;
                }
                pixels[x] = out;
            }
        } else if (m_replace) {
            // The max keeps the range empty when a run lies wholly left of the texture.
            std::fill(pixels + std::max(start, 0), pixels + std::max(end, start), colour);
        } else {
            // Blend: source over destination with the palette alpha; the destination's alpha is
            // kept.
            for (int x = start; x < end; ++x) {
                const uint32_t d = pixels[x];
                uint32_t out = d & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (colour >> shift) & 0xFF;
                    const uint32_t t = (d >> shift) & 0xFF;
                    out |= ((s * alpha + t * (255 - alpha)) / 255) << shift;
                }
                pixels[x] = out;
            }
        }
    }
}

// ---- Calibration ------------------------------------------------------------------

void TBkMiniVecDraw::CalibrateBlending()
{
    // The second pass runs with small batches, where CalibrateOnce always returns true, so there
    // are at most two passes.
    while (!CalibrateOnce()) {
        // Nearly nothing was drawn: once more with small batches.
        m_testRuns = false;
        m_batchCapacity = kSmallBatchVertices;
    }
}

bool TBkMiniVecDraw::CalibrateOnce()
{
    constexpr int kCells = 128;
    constexpr int kWidth = 800;
    TRenderer* renderer = TRenderer::GetInstance();
    m_testRuns = true;
    int misses = kCells;
    bool hit = false;
    float best[3] = {kDefaultStartOffset, kDefaultEndOffset, kDefaultRowOffset};
    std::shared_ptr<TTexture> texture = TTexture::Create(kWidth, 512, true);
    if (texture && renderer->BeginRenderTarget(texture, 0)) {
        // The strip the test lines go into starts opaque black.
        renderer->FillRect(TRect(0, 0, kWidth, 4), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
        const bool in2d = renderer->Begin2d();
        SetColor(0, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        Begin(0.0f, 0.0f, nullptr);
        const uint32_t colour = m_smallRamps[0][3];
        for (int k = 0; k < kCells; ++k) {
            // Each of the 128 cells tries one combination: start offsets -1 to -0.25, end offsets
            // -1 to 0.75 and row offsets 0 to 0.75 in quarters. Example: k = 37 gives -1, 0.25 and
            // 0.25.
            m_startOffset = static_cast<float>((k >> 3) & 3) / 4.0f - 1.0f;
            m_endOffset = static_cast<float>(k & 7) / 4.0f - 1.0f;
            m_rowOffset = static_cast<float>(k >> 5) / 4.0f;
            // Runs over pixel 1 + 4k of row 1 and pixel 2 + 4k of row 2.
            for (int r = 1; r <= 2; ++r) {
                const int p = r + 4 * k;
                PushVertexPair(m_startOffset + static_cast<float>(p), m_endOffset + static_cast<float>(p + 1),
                               m_rowOffset + static_cast<float>(r), colour);
            }
        }
        FlushBatch();
        if (in2d)
            renderer->End2d();
        renderer->EndRenderTarget();
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (texture->Lock(pixels, pitch)) {
            misses = 0;
            uint32_t bestSum = 0;
            const auto lit = [&](int x, int y) { return pixels[static_cast<size_t>(y) * pitch + x] & 0x00FFFFFFu; };
            for (int k = 0; k < kCells; ++k) {
                const int p = 1 + 4 * k;
                // Probes 1 and 5 are the two pixels the lines should light; the other six are
                // their neighbours.
                const uint32_t probes[8] = {lit(p - 1, 1), lit(p, 1),     lit(p + 1, 1), lit(p, 0),
                                            lit(p, 2),     lit(p + 1, 2), lit(p + 2, 2), lit(p + 1, 3)};
                int count = 0;
                for (uint32_t v : probes)
                    count += v != 0;
                if (count == 0) {
                    ++misses;
                    continue;
                }
                // A cell passes when exactly the two intended pixels are lit; among passing cells
                // the brightest sum wins, ties going to the later cell.
                if (count == 2 && probes[1] != 0 && probes[5] != 0) {
                    const uint32_t sum = probes[1] + probes[5];
                    if (!hit || sum >= bestSum) {
                        hit = true;
                        bestSum = sum;
                        best[0] = static_cast<float>((k >> 3) & 3) / 4.0f - 1.0f;
                        best[1] = static_cast<float>(k & 7) / 4.0f - 1.0f;
                        best[2] = static_cast<float>(k >> 5) / 4.0f;
                    }
                }
            }
            texture->Unlock();
        }
    }
    // Without a passing cell the defaults stay.
    m_startOffset = best[0];
    m_endOffset = best[1];
    m_rowOffset = best[2];
    m_calibrated = hit;
    m_testRuns = false;
    renderer->FillRect(TRect(0, 0, kWidth, 4), TColorF(0.0f, 0.0f, 0.0f, 0.0f));
    // A failed lock leaves all 128 cells missed; more than 75 misses on full batches asks for
    // another pass.
    return hit || misses <= 75 || m_batchCapacity == kSmallBatchVertices;
}
