// TBkMiniVecDraw: the glyph rasteriser. It scan-converts glyph programs of a
// TVecFont with 4 x 4 sub-pixel coverage (each group of contours filled
// even-odd, groups drawn over one another, optionally over one or two outline
// strokes), turns the coverage into horizontal runs of constant level,
// coloured from 32-step ramps, and draws the runs through TRenderer (as
// spans, each lighting what a line over the run would) or blends them into
// the pixels of a locked texture.
//
// Rasterised glyphs are cached as run lists, keyed by the program's address,
// the quarter-pixel phase and the whole transform; a glyph drawn again with
// the same key is replayed in the colours then in force. The cache lives
// until the drawer goes, or until a font is destroyed (program addresses may
// then be reused).
//
// Calling order: the transform and write modes, SetColor for the colours in
// use (1 the fill, 255 and 254 the outline strokes of layers 0 and 1), Begin,
// DrawGlyph for each glyph, Flush. Everything runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "platform/raster_device.h"
#include "render/renderer.h"

class TTexture;

class TBkMiniVecDraw {
public:
    static constexpr int kBatchVertices = 256;
    static constexpr int kSmallBatchVertices = 64;
    static constexpr int kCacheBuckets = 2039;
    static constexpr int kRunsPerBlock = 8192;
    // Pixel columns of a coverage row; the glyph's own column is the middle.
    static constexpr int kCoverageCells = 3200;
    static constexpr int kCoverageOrigin = 1600;
    // Pen offsets of an uncalibrated drawer: a line from x - 0.75 to
    // x' - 0.75 on row y + 0.25 lights columns x .. x' - 1 of row y.
    static constexpr float kDefaultStartOffset = -0.75f;
    static constexpr float kDefaultEndOffset = -0.75f;
    static constexpr float kDefaultRowOffset = 0.25f;

    TBkMiniVecDraw();
    virtual ~TBkMiniVecDraw();
    TBkMiniVecDraw(const TBkMiniVecDraw&) = delete;
    TBkMiniVecDraw& operator=(const TBkMiniVecDraw&) = delete;

    // --- Transform and write modes (set by the text engine) ---
    // Font units / 128 to quarter pixels.
    void SetScale(float x, float y)
    {
        m_scaleX = x;
        m_scaleY = y;
    }
    void SetRotation(float cosine, float sine)
    {
        m_cos = cosine;
        m_sin = sine;
    }
    // Outline stroke widths of layers 0 and 1, in pixels; a 0 ends the list.
    void SetOutlineWidths(float first, float second)
    {
        m_outline[0] = first;
        m_outline[1] = second;
    }
    // Slanted glyphs (x moves left by a third of y).
    void SetOblique(bool oblique) { m_oblique = oblique; }
    // Writing into a target texture: replace, accumulate (wins over
    // replace), or neither: blend.
    void SetWriteModes(bool replace, bool accumulate)
    {
        m_replace = replace;
        m_accumulate = accumulate;
    }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // --- Drawing ---
    // Colour index 0-255 (indices share ramps: 255, 254, 0 and 1 have one
    // each, every other index shares 0's); alpha is multiplied by the factor.
    void SetColor(int index, const TColorF& colour, float alphaFactor);
    // Places the pen at (x, y) pixels and chooses the target: a texture, or
    // the renderer's current drawing (runs become untextured spans). Always
    // true.
    bool Begin(float x, float y, const std::shared_ptr<TTexture>& target = nullptr);
    // Draws a glyph program at (x, y) quarter pixels from the pen.
    void DrawGlyph(const uint8_t* program, int x, int y);
    // Draws what is waiting; unlocks and lets go of a target texture.
    void Flush();
    // From BeginInk on, the pixels every glyph drawn to the screen lights
    // (the renderer's pixels, whatever the clip) are gathered; EndInk gives
    // the rectangle that bounds them (empty when none lit) and stops.
    void BeginInk();
    TRect EndInk();

    // Finds the pen offsets with which the renderer's lines light exactly the
    // pixels of a run (run once, after the display is up).
    void CalibrateBlending();
    float GetStartOffset() const { return m_startOffset; }
    float GetEndOffset() const { return m_endOffset; }
    float GetRowOffset() const { return m_rowOffset; }
    bool IsCalibrated() const { return m_calibrated; }
    int GetBatchCapacity() const { return m_batchCapacity; }

    // --- Glyph cache ---
    // Glyphs rasterised so far (replays not counted).
    uint64_t GetRasterisedCount() const { return m_rasterised; }
    size_t GetCachedGlyphCount() const { return m_cachedGlyphs; }
    void ClearCache();
    // Empties the cache of every drawer (a font is going away).
    static void ForgetCachedGlyphs();

private:
    struct Edge {
        float x0, y0, x1, y1;
        float slope;
        float x;
        int32_t row0, row1;
        uint8_t style;
        uint8_t layer;
        bool up;
    };
    // A run record: first and end column relative to the glyph's pixel x,
    // the row relative to the glyph's row, and the colour: coverage level +
    // 32 x ramp slot, its number in the palette of ramps. A colour of 255
    // (past the fourth slot's) ends a glyph's records. The device draws these
    // records as they are.
    using RunRecord = platform::PaletteSpan;
    struct CacheKey {
        const uint8_t* program;
        uint8_t phaseX, phaseY;
        float scaleX, scaleY, outline0, outline1;
        bool oblique;
        float cos, sin;
        uint32_t block, index;
        uint32_t count;    // records before the one that ends the glyph
        uint32_t colours;  // the palette entries its runs read: the highest colour number + 1
        // The runs' digest, made when they are first drawn through the
        // renderer, if they lie in one block.
        bool digested;
        platform::SpanDigest digest;
    };
    static constexpr int kSlots = 4;
    static constexpr int kRampSize = 32;
    // Palette entries per ramp slot: a run's colour number is level + 32 x slot.
    static constexpr int kPaletteSlot = kRampSize;
    static constexpr uint16_t kEndOfGlyph = 255;

    bool SameKey(const CacheKey& key, const uint8_t* program, int phaseX, int phaseY) const;
    void Replay(CacheKey& key);
    void BuildEdges(const uint8_t* program);
    void AddSegment(float x0, float y0, float x1, float y1);
    void AddEdge(float x0, float y0, float x1, float y1, uint8_t style, uint8_t layer);
    void Scan(int phaseX, int phaseY);
    void Emit(int a, int b);
    void TurnIntoRuns(int pixelRow);
    void Record(const RunRecord& run);
    void Output(int startCell, int endCell, int row, int level, int slot);
    void OutputRuns(const RunRecord* runs, uint32_t count, int originX, int originY, uint32_t colours,
                    CacheKey* whole = nullptr);
    // The digest of the palette's first `colours` entries (kept until a
    // colour changes).
    const uint64_t* PaletteDigest(uint32_t colours);
    void PushVertexPair(float x0, float x1, float y, uint32_t argb);
    void FlushBatch();
    void WriteRunsIntoTarget(const RunRecord* runs, uint32_t count, int originX, int originY);
    bool CalibrateOnce();

    // Line batch (screen vertices; two make one run) for the calibration's
    // test lines. A glyph's runs go to the renderer as spans.
    std::array<TScreenVertex, kBatchVertices> m_vertices{};
    int m_batchCapacity = kBatchVertices;
    int m_vertexCount = 0;

    // Colour ramps.
    std::array<uint8_t, 256> m_slotOf{};
    // The ramps of the 4 slots, 32 colours each, at kPaletteSlot apart: the
    // palette of run records.
    std::array<uint32_t, kSlots * kPaletteSlot> m_palette{};
    std::array<std::array<uint32_t, 4>, 256> m_smallRamps{};
    // Digests of the palette's first n entries, valid where their generation
    // is the palette's.
    std::array<uint64_t, kSlots * kPaletteSlot + 1> m_paletteDigests{};
    std::array<uint32_t, kSlots * kPaletteSlot + 1> m_paletteDigestGeneration{};
    uint32_t m_paletteGeneration = 1;

    // Edges of the glyph being built.
    std::vector<Edge> m_edges;
    std::vector<int> m_order;
    std::vector<int> m_active;
    bool m_dropGlyph = false;
    int m_layer = 2;
    int m_colourCount = 0;
    int m_colourBase = 0;
    int m_leftStyle = 0;
    int m_rightStyle = 0;

    // Pen.
    int m_penX = 0;
    int m_penY = 0;
    int m_penPhaseX = 0;
    int m_penPhaseY = 0;
    int m_glyphX = 0;

    // Transform.
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_cos = 1.0f;
    float m_sin = 0.0f;
    float m_outline[2] = {0.0f, 0.0f};
    bool m_oblique = false;

    // Coverage rows, two guard cells beyond the last column.
    std::array<std::array<int16_t, kCoverageCells + 2>, kSlots> m_coverage{};
    std::array<bool, kSlots> m_dirty{};
    int m_touchedLow = kCoverageCells + 1;
    int m_touchedHigh = 0;
    int m_slot = 2;

    // Glyph cache.
    std::array<std::vector<CacheKey>, kCacheBuckets> m_cache;
    std::vector<std::unique_ptr<RunRecord[]>> m_blocks;
    uint32_t m_block = 0;
    uint32_t m_index = 0;
    uint32_t m_recordedRuns = 0;
    uint32_t m_recordedColours = 0;
    int m_glyphRow = 0;
    uint64_t m_rasterised = 0;
    size_t m_cachedGlyphs = 0;

    // The ink gathered since BeginInk (minX > maxX: none yet).
    bool m_inkOn = false;
    platform::SpanDigest m_ink;

    // Target texture.
    bool m_replace = false;
    bool m_accumulate = false;
    std::shared_ptr<TTexture> m_target;
    uint32_t* m_pixels = nullptr;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_targetPitch = 0;  // pixels

    // Calibration.
    bool m_testRuns = false;
    bool m_calibrated = false;
    float m_startOffset = kDefaultStartOffset;
    float m_endOffset = kDefaultEndOffset;
    float m_rowOffset = kDefaultRowOffset;
};
