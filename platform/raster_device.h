#pragma once
// The drawing device: a deterministic software rasteriser with the render
// states, factors, formats and matrices of a fixed-function Direct3D 7 device,
// as far as the renderer uses them.
//
// Conventions:
// - Matrices are row-major 4x4 floats used with row vectors: p' = p x M.
//   Lit vertices go through world x view x projection, then the viewport:
//   X = vp.x + (1 + x/w) * vp.width / 2, Y = vp.y + (1 - y/w) * vp.height / 2.
// - Pixel (x, y) is covered when the point (x, y) lies inside a triangle (pixel
//   centres at integer coordinates); points on an edge belong to the triangle
//   only when the edge is a top or a left edge, so triangles that share an edge
//   draw every pixel along it exactly once. Positions are snapped to 1/256 of
//   a pixel and the edge functions are exact integers.
// - Texel i of a texture of size W covers texture coordinates [i/W, (i+1)/W);
//   its centre is at (i + 0.5) / W. Coordinates are relative to the bound
//   surface's own size.
// - Colours are ARGB words; 8-bit products are rounded: a x b / 255 to the
//   nearest integer.
// Every draw is clipped to the render target, the viewport and the scissor
// rectangle. The result depends only on the inputs: the same calls give the
// same bytes on every machine.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster_surface.h"

namespace platform {

struct Matrix4 {
    float m[4][4];

    static Matrix4 Identity();
    // This x other.
    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4&) const = default;
};

// Untransformed vertex with colours (32 bytes): positions go through the
// world, view and projection transforms and the viewport.
struct LitVertex {
    float x, y, z;
    float reserved;
    uint32_t diffuse;   // ARGB
    uint32_t specular;  // ARGB; not used by the rasteriser
    float u, v;
};
static_assert(sizeof(LitVertex) == 32);

// Transformed vertex (32 bytes): x and y are screen pixels, rhw is 1/w.
struct ScreenVertex {
    float x, y, z;
    float rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 32);

// A run of pixels in one colour (8 bytes), the run records of glyphs:
// pixels x0 .. x1 - 1 of row y, relative to the origin of the draw, in the
// palette's colour number `colour`. x1 <= x0 is an empty run.
struct PaletteSpan {
    int16_t x0, x1, y;
    uint16_t colour;
};
static_assert(sizeof(PaletteSpan) == 8);

// What a recording takes of a span list besides its bytes: a hash of its
// spans and the extent of the pixels they light, relative to the origin
// (minX > maxX: none). A caller that draws one list many times (a glyph's
// runs) keeps its digest, so that a recorded frame neither hashes nor
// measures the list again.
struct SpanDigest {
    uint64_t hash = 0;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
};
SpanDigest DigestSpans(const PaletteSpan* spans, uint32_t count);
// The hash of a palette's first `size` entries, as a recording takes it.
uint64_t DigestPalette(const uint32_t* palette, uint32_t size);

enum class VertexFormat { Lit, Screen };

// Values as the device's primitive-type codes.
enum class PrimitiveType : int32_t {
    LineList = 2,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class TransformState { World, View, Projection };

// Blend factors; the factor for the alpha channel is the alpha-channel value
// of the same expression (source colour -> source alpha).
enum class BlendFactor {
    Zero = 1,
    One = 2,
    SourceColor = 3,
    InverseSourceColor = 4,
    SourceAlpha = 5,
    InverseSourceAlpha = 6,
};

enum class TextureFilter { Point, Linear };

// Addressing outside [0, 1).
enum class TextureAddress { Wrap = 1, Mirror = 2, Clamp = 3 };

// Which winding is removed, as seen on the screen (y downwards).
enum class CullMode { None = 1, Clockwise = 2, CounterClockwise = 3 };

// Arguments of the texture stage. The second argument of both operations is
// always the interpolated diffuse colour.
enum class StageArgument { Texture, Diffuse, TextureFactor };
enum class StageOperation { Modulate, SelectArg1 };

// The single texture stage: colour = colorArg1 (op) diffuse,
// alpha = alphaArg1 (op) diffuse alpha. With colorArg1AlphaReplicate the
// colour argument's alpha is copied into its red, green and blue. An unbound
// texture reads as opaque white.
struct TextureStage {
    StageArgument colorArg1 = StageArgument::Texture;
    bool colorArg1AlphaReplicate = false;
    StageOperation colorOp = StageOperation::Modulate;
    StageArgument alphaArg1 = StageArgument::Texture;
    StageOperation alphaOp = StageOperation::Modulate;
    bool operator==(const TextureStage&) const = default;
};

struct Viewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

namespace raster {
struct PixelState;
}  // namespace raster

// One draw as a recording sees it: a fingerprint of everything the pixels it
// writes depend on, apart from the pixels under it (the call, its vertices or
// spans, every state it reads, the stamp of its texture), and the rectangle
// of the target it may write, inside its clip (empty: it writes nothing). Two
// draws with one fingerprint over the same pixels write the same bytes.
struct DrawRecord {
    uint64_t fingerprint = 0;
    Rect bounds;
    bool operator==(const DrawRecord&) const = default;
};

// Every state a draw reads.
struct DeviceStates {
    Viewport viewport;
    bool hasScissor = false;
    Rect scissor;
    Matrix4 world, view, projection;
    bool blendEnabled = false;
    BlendFactor sourceBlend = BlendFactor::One;
    BlendFactor destBlend = BlendFactor::Zero;
    bool alphaTest = false;
    uint8_t alphaReference = 0;
    const Surface* texture = nullptr;
    Surface::Stamp textureStamp;
    TextureStage stage;
    uint32_t textureFactor = 0xFFFFFFFFu;
    TextureFilter filter = TextureFilter::Point;
    TextureAddress addressU = TextureAddress::Wrap;
    TextureAddress addressV = TextureAddress::Wrap;
    CullMode cullMode = CullMode::CounterClockwise;
    bool clipping = true;
    bool fastPaths = true;
    bool operator==(const DeviceStates&) const = default;
};

// The draws into one surface, recorded to be made later (RasterDevice::
// StartRecording, Replay), each with its record.
class DrawRecording {
public:
    const std::vector<DrawRecord>& Records() const { return records_; }
    void Clear();

private:
    friend class RasterDevice;
    enum class Kind : uint8_t { Clear, Draw, Spans };
    struct Command {
        Kind kind = Kind::Draw;
        uint32_t states = 0;  // index into states_
        PrimitiveType type = PrimitiveType::TriangleList;
        VertexFormat format = VertexFormat::Screen;
        bool indexed = false;
        uint32_t count = 0;  // vertices or spans
        uint32_t indexCount = 0;
        size_t data = 0;          // words into words_: vertices or spans
        size_t extra = 0;         // words into words_: indices or the palette
        uint32_t extraCount = 0;  // palette entries
        int32_t originX = 0, originY = 0;
        Rect rect;  // cleared rectangle
        uint32_t argb = 0;
    };
    // Copies the bytes into words_; returns where they start.
    size_t Keep(const void* bytes, size_t count);
    std::vector<DrawRecord> records_;  // one per command
    std::vector<Command> commands_;
    std::vector<DeviceStates> states_;
    // The kept bytes, in words: the first wordCount_ are in use. The store
    // only grows (cleared when it grows, never when a frame starts again):
    // Keep copies over every word it hands out, and a frame keeps its glyph
    // runs' and vertices' bytes anew.
    std::vector<uint64_t> words_;
    size_t wordCount_ = 0;
    // The palette kept last (glyphs of one text share theirs): a palette
    // with the same digest and size is kept once.
    bool paletteKept_ = false;
    uint64_t paletteDigest_ = 0;
    uint32_t paletteSize_ = 0;
    size_t paletteAt_ = 0;
};

class RasterDevice {
public:
    RasterDevice();
    ~RasterDevice();
    RasterDevice(const RasterDevice&) = delete;
    RasterDevice& operator=(const RasterDevice&) = delete;

    // The surface drawn into (borrowed; it must outlive its use here). Setting a
    // target resets the viewport to the whole target and removes the scissor.
    void SetRenderTarget(Surface* target);
    Surface* GetRenderTarget() const { return target_; }

    // Refused (false, nothing changes) without a target, with a negative size or
    // when the rectangle does not lie inside the target.
    bool SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return viewport_; }

    // An extra clip rectangle in target pixels, applied with the viewport.
    void SetScissor(const Rect& rect);
    void RemoveScissor();

    void SetTransform(TransformState state, const Matrix4& matrix);
    const Matrix4& GetTransform(TransformState state) const;

    // Blending: out = source x sourceFactor + destination x destFactor, per
    // channel, alpha included, saturated at 255. Off: out = source.
    void SetBlendEnabled(bool enabled) { blendEnabled_ = enabled; }
    void SetBlendFactors(BlendFactor source, BlendFactor dest);

    // When enabled, a pixel whose alpha is below the reference is not written.
    void SetAlphaTest(bool enabled, uint8_t reference);

    // The texture of the stage (borrowed; none: opaque white).
    void SetTexture(const Surface* texture) { texture_ = texture; }
    const Surface* GetTexture() const { return texture_; }
    void SetTextureStage(const TextureStage& stage) { stage_ = stage; }
    const TextureStage& GetTextureStage() const { return stage_; }
    void SetTextureFactor(uint32_t argb) { textureFactor_ = argb; }
    void SetTextureFilter(TextureFilter filter) { filter_ = filter; }
    void SetTextureAddress(TextureAddress u, TextureAddress v);

    void SetCullMode(CullMode mode) { cullMode_ = mode; }
    // With clipping on, lit primitives are also clipped to 0 <= z <= w.
    void SetClipping(bool enabled) { clipping_ = enabled; }

    // Sets every pixel of the rectangle, clipped to the target (not to the
    // viewport), to the raw ARGB value. False without a target.
    bool Clear(const Rect& rect, uint32_t argb);

    // Most vertices one draw may use, as on the device being stood in for.
    static constexpr uint32_t kMaxVertices = 0xFFFF;

    // Draws vertexCount vertices of the format as primitives of the type
    // (incomplete trailing primitives are ignored). False, drawing nothing,
    // without a target, for an unknown type or format, a null vertex pointer
    // with a non-zero count, or more than kMaxVertices vertices.
    bool DrawPrimitive(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount);
    // The same through 16-bit indices into vertices[0 .. vertexCount); an index
    // out of that range refuses the whole call.
    bool DrawIndexedPrimitive(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount,
                              const uint16_t* indices, uint32_t indexCount);

    // Most spans one DrawSpans may take: two vertices each, as lines.
    static constexpr uint32_t kMaxSpans = kMaxVertices / 2;

    // Draws the spans in order, each exactly as the screen-vertex line from
    // (originX + x0 - 0.5, originY + y) to (originX + x1 - 0.5, originY + y) in
    // the colour palette[colour], texture coordinates 0, would be drawn: the
    // pixels through the texture stage, the alpha test and the blend. One call
    // stands for a line list without building and snapping its vertices. A span
    // whose colour lies outside the palette draws nothing. False, drawing
    // nothing, without a target, for a null pointer with a non-zero count, or
    // for more than kMaxSpans spans.
    // The digests, when given, must be those of DigestSpans and
    // DigestPalette for these spans and palette.
    bool DrawSpans(const PaletteSpan* spans, uint32_t count, int32_t originX, int32_t originY, const uint32_t* palette,
                   uint32_t paletteSize, const SpanDigest* spanDigest = nullptr,
                   const uint64_t* paletteDigest = nullptr);

    // Recording: every draw and clear into the current target is kept in
    // `recording` (emptied first) with its record, and leaves the pixels alone.
    // Draws into another target are made at once. StopRecording says whether
    // the recording can be replayed as the frame it stands for: not when the
    // target changed in between (draws into a texture and from it could be
    // made in the wrong order), when a surface was released (a texture that
    // recorded draws read may be gone) or when a texture read changed after
    // it was drawn.
    void StartRecording(DrawRecording* recording);
    bool StopRecording();
    bool IsRecording() const { return recording_ != nullptr; }
    // Makes the recorded draws that may write inside the areas, each area in
    // turn and clipped to it, with the states each had; the states as they
    // are are kept. The areas must not overlap (a blended pixel drawn twice
    // would not be what it was) and the recording's textures must still be as
    // they were recorded (StopRecording said so).
    void Replay(const DrawRecording& recording, const std::vector<Rect>& areas);

    // Turns the specialised spans and rectangle paths off (they give the same
    // bytes as the general path; tests compare the two).
    void SetFastPathsEnabled(bool enabled) { fastPaths_ = enabled; }

private:
    // indices null: vertices in order, indexCount == vertexCount.
    bool Draw(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount,
              const uint16_t* indices, uint32_t indexCount);

    Surface* target_ = nullptr;
    Viewport viewport_;
    bool hasScissor_ = false;
    Rect scissor_;
    Matrix4 world_, view_, projection_;
    bool transformDirty_ = true;
    double combined_[4][4] = {};  // world x view x projection
    bool blendEnabled_ = false;
    BlendFactor sourceBlend_ = BlendFactor::One;
    BlendFactor destBlend_ = BlendFactor::Zero;
    bool alphaTest_ = false;
    uint8_t alphaReference_ = 0;
    const Surface* texture_ = nullptr;
    TextureStage stage_;
    uint32_t textureFactor_ = 0xFFFFFFFFu;
    TextureFilter filter_ = TextureFilter::Point;
    TextureAddress addressU_ = TextureAddress::Wrap;
    TextureAddress addressV_ = TextureAddress::Wrap;
    CullMode cullMode_ = CullMode::CounterClockwise;
    bool clipping_ = true;
    bool fastPaths_ = true;
    // The recording, while there is one.
    DrawRecording* recording_ = nullptr;
    Surface* recordTarget_ = nullptr;
    bool recordSpoiled_ = false;
    uint64_t releasesAtStart_ = 0;
    // True when a draw or clear into the target goes into the recording;
    // notes a draw into another target.
    bool Recording();
    // Appends a command with the states as they are and its record.
    DrawRecording::Command& Record(DrawRecording::Kind kind, uint64_t fingerprint, const Rect& bounds);
    DeviceStates SaveStates() const;
    void RestoreStates(const DeviceStates& states);
    uint64_t StateFingerprint(bool lit) const;
    // A draw with the states as they are changes nothing where its texels
    // are wholly transparent.
    bool TransparentTexelsChangeNothing() const;
    // The texels of the texture's rectangle that are not wholly transparent,
    // as a rectangle (empty: none); false when the texture's index of them is
    // not made yet. The answers are kept, each in a slot of its own texture
    // and rectangle (a frame of many tiles asks again for each of them).
    bool ShownTexels(const Surface& texture, const Rect& reach, Rect& shown);
    struct ShownCache {
        Surface::Stamp stamp;
        Rect reach, shown;
    };
    std::vector<ShownCache> shownCache_;
    Rect VertexBounds(VertexFormat format, const void* vertices, uint32_t vertexCount);
    // Scratch space reused by every draw.
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;

    // While set, a draw draws nothing and puts here the pixels it would make
    // whatever lay under them (a rectangle of opaque sources; empty when
    // none or not certain).
    Rect* opaqueProbe_ = nullptr;
    // The pixels of recorded command `i` (a draw of one rectangle) drawn in
    // `area` that it makes whatever lay under them.
    Rect OpaqueArea(const DrawRecording& recording, size_t i, const Rect& area);

    // The pixel stage of the current states, and the clip rectangle of a
    // draw (target, viewport and scissor).
    void MakePixelState(raster::PixelState& ps) const;
    Rect ClipRect() const;
};

}  // namespace platform
