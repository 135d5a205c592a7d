// TRenderer: the one drawing interface of the program. Windows, textures,
// sprites, fonts and games open a 2D (or 3D) drawing state, bind a texture,
// choose a blend mode and hand the renderer arrays of ready-made vertices,
// most often the four corners of a textured quad built by BuildQuadVertices.
// The renderer keeps the drawing state machine (frame begun, 2D, 3D, drawing
// into a texture), the viewport and clip-rectangle stacks, the frame-time ring
// and the frames-per-second overlay, and maps blend modes and texture-stage
// rules onto the drawing device of its display back end (TRenderBackEnd).
//
// 2D drawing uses pixels relative to the viewport's top-left corner, y
// downwards, whatever part of the viewport the clip rectangle leaves visible.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "render/draw_params.h"

namespace platform {
class DrawRecording;
class RasterDevice;
class Surface;
struct PaletteSpan;
struct SpanDigest;
struct Rect;
}  // namespace platform

class TRenderBackEnd;
class TTextLayout;

// One vertex of the lit kind (vertex kinds 1 and 2): a position that goes
// through the world, view and projection transforms, colours and texture
// coordinates. 32 bytes.
struct TLitVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float reserved = 0.0f;
    TColor32 diffuse;   // ARGB
    TColor32 specular;  // ARGB; not used in drawing
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(TLitVertex) == 32);

// One vertex of the screen kind (vertex kind 3): x and y are screen pixels,
// rhw is 1/w. 32 bytes.
struct TScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    TColor32 diffuse;
    TColor32 specular;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(TScreenVertex) == 32);

// Describes a caller-owned vertex buffer for one draw call: the vertex kind,
// the first vertex (not owned) and the count. Kinds 1 and 2 are lit vertices
// (projected by the 2D projection inside Begin2d), kind 3 screen vertices.
class TVertexArray {
public:
    TVertexArray() = default;

    void MakeKind1(const TLitVertex* vertices, int32_t count) { Set(1, vertices, count); }
    void MakeKind2(const TLitVertex* vertices, int32_t count) { Set(2, vertices, count); }
    void MakeKind3(const TScreenVertex* vertices, int32_t count) { Set(3, vertices, count); }
    void SetCount(int32_t count) { m_count = count; }

    int32_t GetKind() const { return m_kind; }
    const void* GetVertices() const { return m_vertices; }
    int32_t GetCount() const { return m_count; }

private:
    void Set(int32_t kind, const void* vertices, int32_t count)
    {
        m_kind = kind;
        m_vertices = vertices;
        m_count = count;
    }

    int32_t m_kind = 0;
    const void* m_vertices = nullptr;
    int32_t m_count = 0;
};

// Primitive-type codes of the draw calls.
enum : int32_t {
    kPrimitiveLineList = 2,
    kPrimitiveTriangleList = 4,
    kPrimitiveTriangleStrip = 5,
    kPrimitiveTriangleFan = 6,
};

// What a texture gives the renderer, to be drawn from or drawn into.
struct TRenderSurfaceInfo {
    // The device surface with the pixels: the image at its top left, the
    // surface possibly larger (power-of-two sides). Texture coordinates are
    // relative to the surface's size. Null while the texture has none.
    platform::Surface* surface = nullptr;
    // The image size in pixels.
    int32_t width = 0;
    int32_t height = 0;
    // A system-memory image: never bound, never drawn into.
    bool systemMemory = false;
    // The image has an alpha channel.
    bool alpha = false;
};

// The renderer's view of a texture. The texture class derives from it, so a
// std::shared_ptr<TTexture> converts to std::shared_ptr<TRenderTexture>.
class TRenderTexture {
public:
    virtual ~TRenderTexture() = default;
    virtual TRenderSurfaceInfo GetRenderSurface() = 0;
};

// Fills four quad vertices. Each corner (top-left, top-right, bottom-right,
// bottom-left) is transformed by `transform` as a row vector and written back
// into `corners`; the vertex position is the corner plus `offset`, at depth
// 0.1. The diffuse colour has alpha trunc(alpha x 255) clamped to 0..255 and
// red, green and blue the low 8 bits of trunc(tint x 255) (not clamped); the
// specular colour is 0xFF000000. Texture coordinates: corner 0 (left u, top
// v), 1 (right u, top v), 2 (right u, bottom v), 3 (left u, bottom v), taken
// from `uvTopLeft` and `uvBottomRight`.
void BuildQuadVertices(const TVec2& offset, TLitVertex out[4], TVec2 corners[4], const TVec2& uvTopLeft,
                       const TVec2& uvBottomRight, const TMat3& transform, float alpha, const TColorF& tint);

class TRenderer {
public:
    // The renderer, created on first use.
    static TRenderer* GetInstance();
    // Deletes the renderer: its textures, its clip stack, then the back end.
    static void DestroyInstance();

    ~TRenderer();
    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;

    // The display back end (owned). Without one nothing is drawn, frames do
    // not begin and the viewport is empty.
    void SetBackEnd(std::unique_ptr<TRenderBackEnd> backEnd);
    TRenderBackEnd* GetBackEnd() const { return m_backEnd.get(); }

    // --- State ---
    bool IsIn2d() const { return m_in2d; }
    bool IsIn3d() const { return m_in3d; }
    // A frame is begun or a texture is being drawn into.
    bool IsDrawing() const { return m_drawing; }
    bool IsDrawingIntoTexture() const { return m_drawingIntoTexture; }
    bool IsSquareTexturesOnly() const;
    // True while frames are drawn scaled (the program is embedded in a
    // parent window), with the factor in `scale` (1 otherwise).
    bool GetDisplayScale(float& scale) const;
    // Alt+F1: shows or hides the frames-per-second overlay.
    void ToggleDebugOverlay() { m_overlayOn = !m_overlayOn; }
    bool IsDebugOverlayOn() const { return m_overlayOn; }
    // Frames per second over the last 15 frames; 0 before the 15th frame.
    float GetFramesPerSecond() const { return m_framesPerSecond; }

    // --- Frames ---
    // Begins a frame on the device; false: skip this frame.
    bool BeginDraw();
    // Ends the frame (frame-time ring, overlay) and presents it.
    void EndFrame();
    // The frame being drawn changes the back buffer only inside the
    // rectangle (screen pixels): its present looks only there (only in the
    // rectangles the last recorded frame drew, when this is theirs). Not
    // while the overlay is on, which draws over every frame.
    void LimitPresent(const TRect& changed);

    // --- Frames drawn by their difference ---
    // Between BeginRecordedFrame and EndRecordedFrame the frame's draws into
    // the back buffer are recorded instead of made. EndRecordedFrame then
    // draws only where they differ from the last recorded frame's draws, and
    // gives the rectangle it drew in (empty: the frame changed nothing); it
    // draws everything on the first recorded frame, after
    // ForgetRecordedFrame, and when the back buffer changed in between.
    // False from Begin: frames are not recorded here (outside a frame, into
    // a texture, on a scaled display, while draws are watched). False from
    // End: the frame could not be recorded (it drew into a texture, or a
    // texture it drew went away or changed after): nothing was drawn, and
    // the frame is to be drawn again as usual.
    bool BeginRecordedFrame();
    bool EndRecordedFrame(TRect& changed);
    void ForgetRecordedFrame() { m_recordedValid = false; }
    // A frame drawn straight into the back buffer, only inside a rectangle
    // (the caller clips every draw to it), between recorded frames: begun
    // only while the back buffer holds the last frame drawn (recorded, or
    // drawn in part since), so that what lies outside the rectangle is still
    // that frame. EndPartialFrame limits the present to the rectangle and
    // keeps it for the next recorded frame, which draws there too (the back
    // buffer no longer shows the last recording there). False from Begin:
    // the frame is to be recorded (or drawn whole).
    bool BeginPartialFrame();
    void EndPartialFrame(const TRect& drawn);
    // The rectangle the last recorded frame drew in, and the rectangles
    // apart that it drew (none when nothing changed).
    const TRect& GetRecordedChange() const { return m_recordedChange; }
    const std::vector<TRect>& GetRecordedAreas() const { return m_recordedAreas; }

    // --- Drawing modes; 2D and 3D exclude each other ---
    bool Begin2d();
    void End2d();
    bool Begin3d();
    void End3d();

    // --- Draw calls (need 2D or 3D); true when the device drew ---
    bool DrawVertices(int32_t primitiveType, const TVertexArray& vertices);
    // Sees every vertex array that DrawVertices is about to draw (benchmarks
    // capture a frame's vertices with it); empty: none.
    using DrawObserver = std::function<void(int32_t primitiveType, const TVertexArray& vertices)>;
    void SetDrawObserver(DrawObserver observer) { m_drawObserver = std::move(observer); }
    bool DrawIndexedVertices(int32_t primitiveType, const TVertexArray& vertices, const uint16_t* indices,
                             int32_t indexCount);
    // Runs of pixels in one colour each (the glyph rasteriser's output): span
    // i covers pixels originX + x0 .. originX + x1 - 1 of screen row originY +
    // y in palette[colour], drawn exactly as the screen-vertex line from
    // (originX + x0 - 0.5, originY + y) to (originX + x1 - 0.5, originY + y)
    // in that colour would be, without a line list to build. The digests,
    // when given, are the spans' and the palette's (platform::DigestSpans,
    // DigestPalette), kept by a caller that draws them again and again.
    bool DrawSpans(const platform::PaletteSpan* spans, int32_t count, int32_t originX, int32_t originY,
                   const uint32_t* palette, int32_t paletteSize, const platform::SpanDigest* spanDigest = nullptr,
                   const uint64_t* paletteDigest = nullptr);
    // Sees every span list that DrawSpans is about to draw, with its origin
    // and palette (benchmarks capture a frame's glyph runs with it); empty:
    // none.
    using SpanObserver = std::function<void(const platform::PaletteSpan* spans, int32_t count, int32_t originX,
                                            int32_t originY, const uint32_t* palette, int32_t paletteSize)>;
    void SetSpanObserver(SpanObserver observer) { m_spanObserver = std::move(observer); }
    // Draws a texture as a quad under the parameters (inside 2D only; never a
    // system-memory image): the source rectangle (flag 4) or the whole image,
    // centred on the transform's origin or placed by the centre (flag 8),
    // flipped (flags 1 and 2), tinted. A blend mode in the parameters is used
    // for this draw only; the previous mode is set again afterwards.
    void DrawTexture(const std::shared_ptr<TRenderTexture>& texture, const TDrawParams& params);
    // Fills a rectangle with a colour: on the current target (viewport-relative)
    // or into `target`. Inside a frame it draws a quad in blend mode 0 (the
    // colour's alpha counts only while a mask target is active); otherwise it
    // writes the colour, alpha included, into the surface.
    void FillRect(const TRect& rect, const TColorF& colour, const std::shared_ptr<TRenderTexture>& target = nullptr);

    // --- Render state ---
    // 0 alpha blend, 1 opaque, 2 additive, 3 darken by the inverse source
    // colour, 4 multiply. Other values change no blend state but are stored.
    void SetBlendMode(int32_t mode);
    int32_t GetBlendMode() const;
    // 1 none, 2 clockwise, 3 counter-clockwise; anything else none.
    void SetCullMode(int32_t mode);
    // 0 point, 1 linear; anything else is ignored.
    void SetTextureFilter(int32_t mode);
    // Binds a texture (empty: none). A system-memory image binds none.
    void SetTexture(std::shared_ptr<TRenderTexture> texture);
    std::shared_ptr<TRenderTexture> GetTexture() const { return m_texture; }

    // --- Viewport and clipping (screen pixels, right and bottom exclusive) ---
    TRect GetViewport() const;
    void PushViewport(const TRect& viewport);
    void PopViewport();
    // The clip rectangle replaces the current one (it is not intersected).
    void PushClipRect(const TRect& clip);
    // Removes the top only while there are at least two entries.
    void PopClipRect();
    // The top, or (0, 0, 0, 0) when the stack is empty.
    TRect GetClipRect() const;

    // --- The frame's own pixels ---
    // The surface that 2D draws land on, the part of it they can reach (the
    // viewport cut by the display and the clip rectangle; possibly empty)
    // and where the viewport's origin lies on it. False where those pixels
    // are not simply the draws' own: outside a frame, outside 2D, while a
    // texture is drawn into, on a scaled display, or while draws are watched.
    bool GetFramePixels(platform::Surface*& surface, platform::Rect& reach, int32_t& originX, int32_t& originY) const;

    // --- Drawing into textures (between frames) ---
    bool BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode);
    void EndRenderTarget();

private:
    static constexpr int kFrameRing = 15;

    TRenderer() = default;

    platform::RasterDevice* GetDevice() const;
    bool IsMaskTargetActive() const;
    void ApplyStageStates();
    void SetTextureAddress(int32_t code);
    bool Draw(const char* name, int32_t primitiveType, const TVertexArray& vertices, const uint16_t* indices,
              int32_t indexCount);
    bool Set2dProjection(platform::RasterDevice& device);
    void BindCurrentSurface(platform::RasterDevice& device);
    void ApplyClipRect(const TRect& clip);
    void DrawOverlayText();

    std::unique_ptr<TRenderBackEnd> m_backEnd;
    uint32_t m_frameIndex = 0;
    float m_framesPerSecond = 0.0f;
    uint32_t m_frameTimes[kFrameRing] = {};
    bool m_overlayOn = false;
    // The overlay's text of the last overlay frame, and its layout (made
    // on the first overlay frame).
    TSharedString m_overlayText;
    std::unique_ptr<TTextLayout> m_overlayLayout;
    std::shared_ptr<TRenderTexture> m_texture;
    std::vector<TRect> m_clipStack;
    DrawObserver m_drawObserver;
    SpanObserver m_spanObserver;
    bool m_in2d = false;
    bool m_in3d = false;
    bool m_drawing = false;
    bool m_drawingIntoTexture = false;
    // The frame being recorded and the last one drawn from its recording;
    // the back buffer's stamp after that one was drawn.
    std::shared_ptr<platform::DrawRecording> m_recording;
    std::shared_ptr<platform::DrawRecording> m_lastRecording;
    bool m_recordingFrame = false;
    bool m_recordedValid = false;
    uint64_t m_recordedSurface = 0;
    uint64_t m_recordedVersion = 0;
    TRect m_recordedChange;
    std::vector<TRect> m_recordedAreas;
    bool m_areasThisFrame = false;  // the frame being drawn recorded them
    // Where frames drawn in part since the last recorded frame drew, apart.
    std::vector<TRect> m_drawnInPart;
};

// Opens 2D drawing for a block of code and closes it at the end of the block
// when this scope opened it.
class TDraw2dScope {
public:
    TDraw2dScope();
    ~TDraw2dScope();
    TDraw2dScope(const TDraw2dScope&) = delete;
    TDraw2dScope& operator=(const TDraw2dScope&) = delete;

    bool Began() const { return m_began; }

private:
    bool m_began;
};
