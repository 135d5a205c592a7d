// The drawing device: render states, vertex transformation, clipping in clip
// space and primitive assembly; the pixels are made in raster_triangles.cpp,
// raster_lines.cpp and raster_spans.cpp.

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "platform/raster_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/raster_pipeline.h"

namespace platform {

using raster::ScreenPoint;

namespace {

// A vertex after world x view x projection.
struct ClipVertex {
    // Homogeneous clip-space position. The vertex is inside when w >= kMinW and, with clipping on,
    // when 0 <= z <= w.
    double x, y, z, w;
    double s, t;       // texture coordinates in texels
    double colour[4];  // a, r, g, b in 0..255
};

// Stored per vertex in Scratch::kind. Draw uses it to choose between drawing a primitive directly,
// clipping it, or dropping it.
enum VertexKind : uint8_t {
    kProjected = 0,  // in front of the near limits: ready in screen space
    kNeedsClip = 1,  // a lit vertex that clipping has to cut
    kInvalid = 2,    // a screen vertex with an unusable rhw or position
};

// Mixes every attribute linearly: f = 0 gives a and f = 1 gives b. Clipping passes f = da / (da -
// db). For example, distances 2 and -2 give f = 0.5, the midpoint where the edge crosses the
// plane.
ClipVertex LerpClip(const ClipVertex& a, const ClipVertex& b, double f)
{
    auto mix = [f](double u, double v) { return u + (v - u) * f; };
    ClipVertex r;
    r.x = mix(a.x, b.x);
    r.y = mix(a.y, b.y);
    r.z = mix(a.z, b.z);
    r.w = mix(a.w, b.w);
    r.s = mix(a.s, b.s);
    r.t = mix(a.t, b.t);
    for (int i = 0; i < 4; ++i)
        r.colour[i] = mix(a.colour[i], b.colour[i]);
    return r;
}

// Splits ARGB into a, r, g, b order. For example, 0x80FF0000 becomes 128, 255, 0, 0.
void UnpackColour(uint32_t argb, double* colour)
{
    colour[0] = static_cast<double>(argb >> 24);
    colour[1] = static_cast<double>((argb >> 16) & 0xFF);
    colour[2] = static_cast<double>((argb >> 8) & 0xFF);
    colour[3] = static_cast<double>(argb & 0xFF);
}

// Signed distance to the clip planes: w >= kMinW always; 0 <= z <= w with
// clipping on.
double PlaneDistance(const ClipVertex& v, int plane)
{
    // Positive means inside. Plane 0 is the near-w limit, plane 1 is z >= 0 and plane 2 is z <= w.
    // The clipping loops visit only plane 0 when clipping is off.
    switch (plane) {
    case 0:
        return v.w - raster::kMinW;
    case 1:
        return v.z;
    default:
        return v.w - v.z;
    }
}

// A 64-bit hash of a stream of words: each step is a bijection of the state,
// so two streams that differ meet only by chance (about 2^-64).
class Hasher {
public:
    // Folds one 64-bit word into the running state.
    void Word(uint64_t word) { state_ = Mix(state_, word); }
    void Bytes(const void* data, size_t count)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        // The length is mixed first. Because the tail is padded with zeros, three bytes and the
        // same three bytes followed by a zero byte would otherwise give the same words.
        Word(count);
        if (count >= 32) {
            // Four words at a time in four states of their own (the text of a
            // frame's glyph runs is long): four multiplications that do not
            // wait for one another.
            // Four variables rather than an array: the compiler would make
            // an array two vector lanes, whose 64-bit multiplications the
            // processor does not have (three multiplications and shifts each).
            uint64_t a = state_, b = state_ ^ 0x452821E638D01377ull, c = state_ ^ 0xBE5466CF34E90C6Cull,
                     d = state_ ^ 0xC0AC29B7C97C50DDull;
            for (; count >= 32; count -= 32, p += 32) {
                uint64_t words[4];
                std::memcpy(words, p, sizeof words);
                a = Mix(a, words[0]);
                b = Mix(b, words[1]);
                c = Mix(c, words[2]);
                d = Mix(d, words[3]);
            }
            // The four lane states are folded back in a fixed order, so the result depends on
            // which lane each word went through.
            Word(a);
            Word(b);
            Word(c);
            Word(d);
        }
        // Whatever the 32-byte loop left over, fewer than 32 bytes, is taken eight at a time.
        for (; count >= 8; count -= 8, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            Word(word);
        }
        // The last 0 to 7 bytes are zero-padded into one word. That word is mixed even when it is
        // empty, so every stream ends the same way.
        uint64_t tail = 0;
        if (count > 0)
            std::memcpy(&tail, p, count);
        Word(tail);
    }
    // Finalises a copy of the state, so Value can be called more than once and more words can
    // still be added afterwards.
    uint64_t Value() const
    {
        uint64_t h = state_;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

private:
    static uint64_t Mix(uint64_t state, uint64_t word)
    {
        // The multiplier is odd, so the multiplication is invertible modulo 2^64. The xor-shift is
        // invertible too, which makes each step a bijection of the state for a fixed word.
        state = (state ^ word) * 0x9E3779B97F4A7C15ull;
        return state ^ (state >> 29);
    }
    uint64_t state_ = 0x243F6A8885A308D3ull;
};

// What a draw may write: the pixels of [minX, maxX] x [minY, maxY] with a
// pixel's margin for lines and rounding, inside the clip.
Rect MarginBounds(double minX, double minY, double maxX, double maxY, const Rect& clip)
{
    // Also catches NaN and the untouched start values (HUGE_VAL against -HUGE_VAL) left when no
    // vertex was taken; both give an empty rectangle.
    if (!(minX <= maxX && minY <= maxY))
        return Rect{};
    // Clamped into the guard band before the cast, so an off-screen coordinate cannot overflow
    // int32_t.
    const auto edge = [](double v) {
        return static_cast<int32_t>(std::clamp(v, -raster::kGuardBand - 4.0, raster::kGuardBand + 4.0));
    };
    // The right and bottom edges are exclusive. For example, x from 10.3 to 20.2 gives the columns
    // 9 to 22 (left 9, right 23) before the clip.
    return Rect{edge(std::floor(minX)) - 1, edge(std::floor(minY)) - 1, edge(std::ceil(maxX)) + 2,
                edge(std::ceil(maxY)) + 2}
        .Intersect(clip);
}

}  // namespace

// Per-vertex buffers reused by every Draw. They are resized to the vertex count and never shrunk,
// so their allocations last for the life of the device.
struct RasterDevice::Scratch {
    std::vector<ClipVertex> clip;
    std::vector<ScreenPoint> screen;
    std::vector<uint8_t> kind;
};

Matrix4 Matrix4::Identity()
{
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// Rows times columns, with the sums kept in float. Vertices are row vectors, as in x * m[0][0] + y
// * m[1][0] + ..., so world * view * projection applies world first.
Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

RasterDevice::RasterDevice()
    : world_(Matrix4::Identity()), view_(Matrix4::Identity()), projection_(Matrix4::Identity()),
      scratch_(std::make_unique<Scratch>())
{
}

RasterDevice::~RasterDevice() = default;

// The viewport is reset to the whole new target, or to zeros without one, and any scissor is
// dropped. A previous viewport could lie outside the new surface.
void RasterDevice::SetRenderTarget(Surface* target)
{
    target_ = target;
    viewport_ = Viewport{};
    if (target_ != nullptr) {
        viewport_.width = target_->Width();
        viewport_.height = target_->Height();
    }
    hasScissor_ = false;
}

bool RasterDevice::SetViewport(const Viewport& vp)
{
    // A viewport is refused without a target, and when any field is negative.
    if (target_ == nullptr || vp.x < 0 || vp.y < 0 || vp.width < 0 || vp.height < 0)
        return false;
    // The sums are taken in 64 bits, so a large x plus width cannot overflow and pass the check.
    if (int64_t{vp.x} + vp.width > target_->Width() || int64_t{vp.y} + vp.height > target_->Height())
        return false;
    // A refused viewport leaves the previous one in place.
    if (!std::isfinite(vp.minZ) || !std::isfinite(vp.maxZ))
        return false;
    viewport_ = vp;
    return true;
}

void RasterDevice::SetScissor(const Rect& rect)
{
    // The scissor is not checked here. ClipRect intersects it with the target and the viewport.
    scissor_ = rect;
    hasScissor_ = true;
}

void RasterDevice::RemoveScissor()
{
    hasScissor_ = false;
}

void RasterDevice::SetTransform(TransformState state, const Matrix4& matrix)
{
    // Any state other than World or View selects the projection.
    Matrix4* slot = state == TransformState::World ? &world_ : state == TransformState::View ? &view_ : &projection_;
    // The renderer sets the same projection before every draw: only a change
    // makes the combined matrix be computed again.
    if (std::memcmp(slot, &matrix, sizeof(Matrix4)) == 0)
        return;
    *slot = matrix;
    // Consumed by Draw, which rebuilds combined_ on its next lit draw.
    transformDirty_ = true;
}

const Matrix4& RasterDevice::GetTransform(TransformState state) const
{
    switch (state) {
    case TransformState::World:
        return world_;
    case TransformState::View:
        return view_;
    case TransformState::Projection:
    default:
        return projection_;
    }
}

void RasterDevice::SetBlendFactors(BlendFactor source, BlendFactor dest)
{
    sourceBlend_ = source;
    destBlend_ = dest;
}

void RasterDevice::SetAlphaTest(bool enabled, uint8_t reference)
{
    alphaTest_ = enabled;
    alphaReference_ = reference;
}

void RasterDevice::SetTextureAddress(TextureAddress u, TextureAddress v)
{
    addressU_ = u;
    addressV_ = v;
}

// words_ keeps its allocation; only the count of used words goes back to zero. Clearing
// paletteKept_ makes the next span draw copy its palette again.
void DrawRecording::Clear()
{
    records_.clear();
    commands_.clear();
    states_.clear();
    wordCount_ = 0;
    paletteKept_ = false;
}

// Appends the bytes rounded up to whole 8-byte words and returns the index of the first word. For
// example, 20 bytes take 3 words. Zero bytes, including a null pointer with zero count, return the
// current index and copy nothing.
size_t DrawRecording::Keep(const void* bytes, size_t count)
{
    const size_t at = wordCount_;
    if (count == 0)
        return at;
    const size_t words = (count + 7) / 8;
    // The buffer doubles, or grows to just the needed size when doubling is not enough, so
    // repeated Keep calls cost amortised constant time.
    if (words_.size() - at < words)
        words_.resize(std::max(2 * words_.size(), at + words));
    // The last word's bytes past the count stay as they were: nothing reads them.
    std::memcpy(words_.data() + at, bytes, count);
    wordCount_ = at + words;
    return at;
}

void RasterDevice::StartRecording(DrawRecording* recording)
{
    recording_ = recording;
    recordTarget_ = target_;
    // A recording started without a recording or without a target is spoiled from the start, so
    // StopRecording reports it as not replayable.
    recordSpoiled_ = recording == nullptr || target_ == nullptr;
    // Replay keeps raw texture pointers, so a Surface release during the recording makes it not
    // replayable.
    releasesAtStart_ = Surface::Releases();
    if (recording != nullptr)
        recording->Clear();
}

bool RasterDevice::StopRecording()
{
    // A recording is replayable only when it was never spoiled, the target is still the one it
    // started on, and no surface has been released since.
    bool replayable = recording_ != nullptr && !recordSpoiled_ && target_ == recordTarget_ &&
                      Surface::Releases() == releasesAtStart_;
    if (replayable) {
        // Every texture read is still there: each one's pixels as they were.
        for (const DeviceStates& states : recording_->states_)
            if (states.texture != nullptr && states.texture->GetStamp() != states.textureStamp)
                replayable = false;
    }
    // Recording ends whatever the answer. Later draws render at once.
    recording_ = nullptr;
    recordTarget_ = nullptr;
    return replayable;
}

// A draw made to another target while recording renders directly to that target and spoils the
// recording. The flag stays set even if the original target comes back.
bool RasterDevice::Recording()
{
    if (recording_ == nullptr)
        return false;
    if (target_ == recordTarget_)
        return true;
    recordSpoiled_ = true;
    return false;
}

// records_ and commands_ grow together, so index i refers to the same draw in both. A state block
// is shared only with the command just before it, when their states compare equal.
DrawRecording::Command& RasterDevice::Record(DrawRecording::Kind kind, uint64_t fingerprint, const Rect& bounds)
{
    DrawRecording& r = *recording_;
    DeviceStates states = SaveStates();
    if (r.states_.empty() || !(r.states_.back() == states))
        r.states_.push_back(states);
    r.records_.push_back(DrawRecord{fingerprint, bounds});
    DrawRecording::Command& command = r.commands_.emplace_back();
    command.kind = kind;
    command.states = static_cast<uint32_t>(r.states_.size() - 1);
    return command;
}

DeviceStates RasterDevice::SaveStates() const
{
    DeviceStates s;
    s.viewport = viewport_;
    s.hasScissor = hasScissor_;
    // The scissor is zeroed when it is off, so two blocks that differ only in a stale scissor
    // still compare equal.
    s.scissor = hasScissor_ ? scissor_ : Rect{};
    s.world = world_;
    s.view = view_;
    s.projection = projection_;
    s.blendEnabled = blendEnabled_;
    s.sourceBlend = sourceBlend_;
    s.destBlend = destBlend_;
    s.alphaTest = alphaTest_;
    s.alphaReference = alphaReference_;
    s.texture = texture_;
    if (texture_ != nullptr)
        s.textureStamp = texture_->GetStamp();
    s.stage = stage_;
    s.textureFactor = textureFactor_;
    s.filter = filter_;
    s.addressU = addressU_;
    s.addressV = addressV_;
    s.cullMode = cullMode_;
    s.clipping = clipping_;
    s.fastPaths = fastPaths_;
    return s;
}

void RasterDevice::RestoreStates(const DeviceStates& s)
{
    viewport_ = s.viewport;
    hasScissor_ = s.hasScissor;
    scissor_ = s.scissor;
    // The transforms go through SetTransform, so combined_ is rebuilt only when a restored matrix
    // really differs.
    SetTransform(TransformState::World, s.world);
    SetTransform(TransformState::View, s.view);
    SetTransform(TransformState::Projection, s.projection);
    blendEnabled_ = s.blendEnabled;
    sourceBlend_ = s.sourceBlend;
    destBlend_ = s.destBlend;
    alphaTest_ = s.alphaTest;
    alphaReference_ = s.alphaReference;
    texture_ = s.texture;
    stage_ = s.stage;
    textureFactor_ = s.textureFactor;
    filter_ = s.filter;
    addressU_ = s.addressU;
    addressV_ = s.addressV;
    cullMode_ = s.cullMode;
    clipping_ = s.clipping;
    fastPaths_ = s.fastPaths;
}

// Reports the part of the area that command i makes wholly opaque. A clear covers its whole
// rectangle. Only four-vertex fans are probed, and every other command gives an empty rectangle.
// Device state is left changed; Replay restores it.
Rect RasterDevice::OpaqueArea(const DrawRecording& recording, size_t i, const Rect& area)
{
    const DrawRecording::Command& c = recording.commands_[i];
    if (c.kind == DrawRecording::Kind::Clear)
        return c.rect.Intersect(area);
    if (c.kind != DrawRecording::Kind::Draw || c.type != PrimitiveType::TriangleFan || c.indexCount != 4)
        return Rect{};
    RestoreStates(recording.states_[c.states]);
    SetScissor(hasScissor_ ? scissor_.Intersect(area) : area);
    Rect opaque;
    // With opaqueProbe_ set, Draw writes the opaque rectangle of the quad into opaque and draws no
    // pixels.
    opaqueProbe_ = &opaque;
    const auto* words = recording.words_.data();
    Draw(c.type, c.format, words + c.data, c.count,
         c.indexed ? reinterpret_cast<const uint16_t*>(words + c.extra) : nullptr, c.indexCount);
    opaqueProbe_ = nullptr;
    return opaque.Intersect(area);
}

namespace {

// What of `clip` a draw within `bounds` still shows once the later draws
// have made `opaque` whatever lay under it: `clip` cut down to a rectangle
// (a cut that would leave two pieces is not made), or empty when nothing
// shows.
Rect ShownPart(Rect clip, const Rect& bounds, const Rect& opaque)
{
    // Example: with drawn = [0,100) x [0,100) and opaque covering every column over rows 0 to 39,
    // clip.top becomes 40. A block in the middle would leave two pieces, so the clip is kept
    // whole.
    const Rect drawn = clip.Intersect(bounds);
    if (drawn.IsEmpty() || opaque.Intersect(drawn).IsEmpty())
        return clip;
    // The opaque rectangle covers the whole drawn part, so nothing of the earlier draw shows.
    if (opaque.left <= drawn.left && opaque.right >= drawn.right && opaque.top <= drawn.top &&
        opaque.bottom >= drawn.bottom)
        return Rect{};
    if (opaque.left <= drawn.left && opaque.right >= drawn.right) {
        if (opaque.top <= drawn.top)
            clip.top = opaque.bottom;
        else if (opaque.bottom >= drawn.bottom)
            clip.bottom = opaque.top;
    } else if (opaque.top <= drawn.top && opaque.bottom >= drawn.bottom) {
        if (opaque.left <= drawn.left)
            clip.left = opaque.right;
        else if (opaque.right >= drawn.right)
            clip.right = opaque.left;
    }
    return clip;
}

}  // namespace

void RasterDevice::Replay(const DrawRecording& recording, const std::vector<Rect>& areas)
{
    // Nothing is replayed while a recording is being made, so a replay cannot record into itself.
    if (target_ == nullptr || recording_ != nullptr)
        return;
    // The caller's states are saved here and put back at the end, after all the state changes the
    // replayed commands make.
    const DeviceStates kept = SaveStates();
    const auto* words = recording.words_.data();
    // Later draws that make large parts of an area whatever lay under them
    // (a picture over the whole screen, a band across it): what they cover
    // is not drawn before them. Only draws over an eighth of the area or
    // more are looked at, the last few of them (a screen of many opaque tiles
    // would cost more to look at than it saves); not with the fast paths off,
    // whose draws the tests compare.
    constexpr int64_t kOccluderPixels = 128 * 128;
    constexpr int kMostLooks = 8;
    struct Occluder {
        size_t command;
        Rect opaque;
    };
    std::vector<Occluder> occluders;
    for (const Rect& area : areas) {
        if (area.IsEmpty())
            continue;
        occluders.clear();
        // Example: a 1920 x 1080 area needs 1920 x 1080 / 8 = 259200 pixels. A small area still
        // needs at least 128 x 128.
        const int64_t least = std::max(kOccluderPixels, int64_t{area.Width()} * area.Height() / 8);
        int looks = 0;
        // Walks back from the last command. A command that reaches too little of the area does not
        // count toward the eight looks. With the fast paths off in the saved states, no occluders
        // are looked for.
        for (size_t i = recording.commands_.size(); kept.fastPaths && i-- > 0 && looks < kMostLooks;) {
            const Rect reach = recording.records_[i].bounds.Intersect(area);
            if (int64_t{reach.Width()} * reach.Height() < least)
                continue;
            ++looks;
            const Rect opaque = OpaqueArea(recording, i, area);
            if (int64_t{opaque.Width()} * opaque.Height() >= least)
                occluders.push_back({i, opaque});
        }
        for (size_t i = 0; i < recording.commands_.size(); ++i) {
            const Rect& bounds = recording.records_[i].bounds;
            Rect clip = area;
            // Only occluders drawn after command i cut its clip, so an occluder itself is still
            // drawn in full.
            for (const Occluder& o : occluders)
                if (o.command > i)
                    clip = ShownPart(clip, bounds, o.opaque);
            // A command is skipped when its recorded bounds fall wholly within what later opaque
            // draws cover, or outside the area.
            if (bounds.Intersect(clip).IsEmpty())
                continue;
            const DrawRecording::Command& c = recording.commands_[i];
            if (c.kind == DrawRecording::Kind::Clear) {
                // Clears need no device states: they fill their rectangle cut to the clip
                // directly.
                target_->Fill(c.rect.Intersect(clip), c.argb);
                continue;
            }
            RestoreStates(recording.states_[c.states]);
            // Intersected with the command's own scissor, so every replayed draw stays inside the
            // area and its uncovered part.
            SetScissor(hasScissor_ ? scissor_.Intersect(clip) : clip);
            if (c.kind == DrawRecording::Kind::Spans) {
                DrawSpans(reinterpret_cast<const PaletteSpan*>(words + c.data), c.count, c.originX, c.originY,
                          reinterpret_cast<const uint32_t*>(words + c.extra), c.extraCount);
            } else {
                Draw(c.type, c.format, words + c.data, c.count,
                     c.indexed ? reinterpret_cast<const uint16_t*>(words + c.extra) : nullptr, c.indexCount);
            }
        }
    }
    RestoreStates(kept);
}

// Packs the states a draw depends on into hashed words. Matrices are included only for lit draws,
// because screen vertices do not use them. The texture counts by its stamp, so a texture whose
// pixels change gives a new fingerprint.
uint64_t RasterDevice::StateFingerprint(bool lit) const
{
    Hasher h;
    // Two 32-bit fields are packed into one word, the first in the high half.
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(viewport_.x)) << 32 | static_cast<uint32_t>(viewport_.y));
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(viewport_.width)) << 32 |
           static_cast<uint32_t>(viewport_.height));
    h.Bytes(&viewport_.minZ, sizeof(float));
    h.Bytes(&viewport_.maxZ, sizeof(float));
    h.Word(hasScissor_);
    if (hasScissor_)
        h.Bytes(&scissor_, sizeof(Rect));
    h.Word(static_cast<uint64_t>(blendEnabled_) | static_cast<uint64_t>(sourceBlend_) << 8 |
           static_cast<uint64_t>(destBlend_) << 16 | static_cast<uint64_t>(alphaTest_) << 24 |
           static_cast<uint64_t>(alphaReference_) << 32 | static_cast<uint64_t>(filter_) << 40 |
           static_cast<uint64_t>(addressU_) << 44 | static_cast<uint64_t>(addressV_) << 48 |
           static_cast<uint64_t>(cullMode_) << 52 | static_cast<uint64_t>(clipping_) << 56);
    h.Word(static_cast<uint64_t>(stage_.colorArg1) | static_cast<uint64_t>(stage_.colorArg1AlphaReplicate) << 8 |
           static_cast<uint64_t>(stage_.colorOp) << 16 | static_cast<uint64_t>(stage_.alphaArg1) << 24 |
           static_cast<uint64_t>(stage_.alphaOp) << 32);
    h.Word(textureFactor_);
    if (texture_ != nullptr) {
        const Surface::Stamp stamp = texture_->GetStamp();
        h.Word(stamp.surface);
        h.Word(stamp.version);
    } else {
        h.Word(0);
    }
    if (lit) {
        h.Bytes(&world_, sizeof(Matrix4));
        h.Bytes(&view_, sizeof(Matrix4));
        h.Bytes(&projection_, sizeof(Matrix4));
    }
    return h.Value();
}

// Gives the screen rectangle a draw may change, within the clip. When a lit vertex would be
// clipped, the whole clip is returned. When transparent texels change nothing, the rectangle is
// narrowed to the part the texture actually shows.
Rect RasterDevice::VertexBounds(VertexFormat format, const void* vertices, uint32_t vertexCount)
{
    const Rect clip = ClipRect();
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    // A few corners kept for TexelBounds: where on the screen, which texel,
    // and 1/w, all the same for a draw without perspective.
    struct Corner {
        double x, y, s, t, rhw;
    };
    // With more than eight vertices the extent is still exact, but the narrowing by texels is
    // skipped.
    constexpr uint32_t kMostCorners = 8;
    Corner corners[kMostCorners];
    uint32_t cornerCount = 0;
    const auto take = [&](double x, double y, double u, double v, double rhw) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (cornerCount < kMostCorners)
            corners[cornerCount] = Corner{x, y, u, v, rhw};
        ++cornerCount;
    };
    if (format == VertexFormat::Screen) {
        // A vertex the device cannot use takes no part in any primitive.
        const ScreenVertex* in = static_cast<const ScreenVertex*>(vertices);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const ScreenVertex& v = in[i];
            if (std::isfinite(v.rhw) && v.rhw > 0.0f && std::isfinite(v.x) && std::isfinite(v.y))
                take(v.x, v.y, v.u, v.v, v.rhw);
        }
    } else {
        const Matrix4 wvp = world_ * view_ * projection_;
        const LitVertex* in = static_cast<const LitVertex*>(vertices);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const LitVertex& v = in[i];
            const double x = v.x, y = v.y, z = v.z;
            // The same row-vector product that Draw applies to lit vertices, computed here from a
            // freshly multiplied matrix.
            const double cx = x * wvp.m[0][0] + y * wvp.m[1][0] + z * wvp.m[2][0] + wvp.m[3][0];
            const double cy = x * wvp.m[0][1] + y * wvp.m[1][1] + z * wvp.m[2][1] + wvp.m[3][1];
            const double cz = x * wvp.m[0][2] + y * wvp.m[1][2] + z * wvp.m[2][2] + wvp.m[3][2];
            const double cw = x * wvp.m[0][3] + y * wvp.m[1][3] + z * wvp.m[2][3] + wvp.m[3][3];
            // A vertex that clipping cuts: what is drawn is not bounded by the
            // projected corners.
            if (!(cw >= raster::kMinW) || (clipping_ && !(cz >= 0.0 && cz <= cw)) || !std::isfinite(cx) ||
                !std::isfinite(cy))
                return clip;
            // Clip x/w from -1 to 1 maps across the viewport, with y flipped. For example, with
            // width 640, x/w = 0 lands at viewport_.x + 320.
            take(viewport_.x + (1.0 + cx / cw) * viewport_.width * 0.5,
                 viewport_.y + (1.0 - cy / cw) * viewport_.height * 0.5, v.u, v.v, 1.0 / cw);
        }
    }
    Rect bounds = MarginBounds(minX, minY, maxX, maxY, clip);
    // Narrowing needs an affine triangle of corners, a kept set of corners, and a blend or alpha
    // test under which transparent texels change nothing.
    if (bounds.IsEmpty() || cornerCount < 3 || cornerCount > kMostCorners || !TransparentTexelsChangeNothing())
        return bounds;

    // Blended by its texels' alpha (or tested against it), the draw changes
    // nothing where they are wholly transparent: a picture mostly
    // transparent around what it shows (a frame of an animation on a large
    // sheet) changes only around what it shows. Worked out for the draws
    // without perspective whose texels map to the screen by one affine map.
    const Surface& texture = *texture_;
    // The corners' u and v are turned into texel units, the same as the s and t that Draw
    // computes.
    const double w = texture.Width(), h = texture.Height();
    for (uint32_t i = 0; i < cornerCount; ++i) {
        corners[i].s *= w;
        corners[i].t *= h;
        // Corners with different 1/w mean a perspective draw. No single affine map fits it, so the
        // full bounds stand.
        if (corners[i].rhw != corners[0].rhw)
            return bounds;
    }
    const Corner& a = corners[0];
    const Corner& b = corners[1];
    const Corner& c = corners[2];
    // Uses the first three corners. A texel triangle with almost no area cannot be solved, so the
    // full bounds stand.
    const double det = (b.s - a.s) * (c.t - a.t) - (c.s - a.s) * (b.t - a.t);
    if (!(std::fabs(det) > 1e-9))
        return bounds;
    // x = xs * s + xt * t + x0, the same for y.
    const double xs = ((b.x - a.x) * (c.t - a.t) - (c.x - a.x) * (b.t - a.t)) / det;
    const double xt = ((c.x - a.x) * (b.s - a.s) - (b.x - a.x) * (c.s - a.s)) / det;
    const double ys = ((b.y - a.y) * (c.t - a.t) - (c.y - a.y) * (b.t - a.t)) / det;
    const double yt = ((c.y - a.y) * (b.s - a.s) - (b.y - a.y) * (c.s - a.s)) / det;
    const double x0 = a.x - xs * a.s - xt * a.t;
    const double y0 = a.y - ys * a.s - yt * a.t;
    double sMin = HUGE_VAL, sMax = -HUGE_VAL, tMin = HUGE_VAL, tMax = -HUGE_VAL;
    for (uint32_t i = 0; i < cornerCount; ++i) {
        const Corner& k = corners[i];
        // Every corner must fit the map to within 0.01 pixel, otherwise the texture is not mapped
        // affinely across the draw.
        if (std::fabs(xs * k.s + xt * k.t + x0 - k.x) > 0.01 || std::fabs(ys * k.s + yt * k.t + y0 - k.y) > 0.01)
            return bounds;
        sMin = std::min(sMin, k.s);
        sMax = std::max(sMax, k.s);
        tMin = std::min(tMin, k.t);
        tMax = std::max(tMax, k.t);
    }
    // Texels outside the texture repeat it, unless clamped: not worked out.
    const bool clampS = addressU_ == TextureAddress::Clamp, clampT = addressV_ == TextureAddress::Clamp;
    // A texture that wraps must keep a texel of margin from its edges so filtering never reaches
    // the far side. For example, with a width of 256, s must stay within 1 to 255.
    if ((!clampS && (sMin < 1.0 || sMax > w - 1.0)) || (!clampT && (tMin < 1.0 || tMax > h - 1.0)))
        return bounds;
    // Keeps the extent within a range that the casts to int32_t below can hold.
    if (!(sMin > -1e6 && sMax < 1e6 && tMin > -1e6 && tMax < 1e6))
        return bounds;
    // The texels a filtered sample reads: one more on every side.
    const Rect reach = Rect{static_cast<int32_t>(std::floor(sMin)) - 1, static_cast<int32_t>(std::floor(tMin)) - 1,
                            static_cast<int32_t>(std::ceil(sMax)) + 1, static_cast<int32_t>(std::ceil(tMax)) + 1}
                           .Intersect(texture.Bounds());
    Rect shown;
    // When the texture has no alpha runs, the full bounds stand. When no texel inside the reach
    // shows, the draw changes nothing.
    if (!ShownTexels(texture, reach, shown))
        return bounds;
    if (shown.IsEmpty())
        return Rect{};
    // The texels shown, with the one each filtered sample reaches beyond,
    // inside the part of the texture the draw spans, on the screen.
    // A clamped texture's edge texels reach on past its edge.
    const double s0 = clampS && shown.left == 0 ? sMin : std::max<double>(shown.left - 1, sMin);
    const double s1 = clampS && shown.right == texture.Width() ? sMax : std::min<double>(shown.right + 1, sMax);
    const double t0 = clampT && shown.top == 0 ? tMin : std::max<double>(shown.top - 1, tMin);
    const double t1 = clampT && shown.bottom == texture.Height() ? tMax : std::min<double>(shown.bottom + 1, tMax);
    if (!(s0 <= s1 && t0 <= t1))
        return Rect{};
    double nx0 = HUGE_VAL, ny0 = HUGE_VAL, nx1 = -HUGE_VAL, ny1 = -HUGE_VAL;
    // The four corners of the texel rectangle are mapped to the screen. Their extent, with the
    // usual margin, is cut to the earlier bounds.
    for (const double s : {s0, s1})
        for (const double t : {t0, t1}) {
            const double x = xs * s + xt * t + x0, y = ys * s + yt * t + y0;
            nx0 = std::min(nx0, x);
            ny0 = std::min(ny0, y);
            nx1 = std::max(nx1, x);
            ny1 = std::max(ny1, y);
        }
    return MarginBounds(nx0, ny0, nx1, ny1, bounds);
}

bool RasterDevice::TransparentTexelsChangeNothing() const
{
    // Only a stage whose alpha comes from the texture lets a transparent texel give a zero source
    // alpha.
    if (texture_ == nullptr || texture_->IsEmpty() || stage_.alphaArg1 != StageArgument::Texture)
        return false;
    // The source's alpha is the texel's, or the texel's times the colour's:
    // zero for a transparent texel, which the blend or the test then leaves
    // out.
    const bool blendsByAlpha = blendEnabled_ && sourceBlend_ == BlendFactor::SourceAlpha &&
                               destBlend_ == BlendFactor::InverseSourceAlpha;
    return blendsByAlpha || (alphaTest_ && alphaReference_ >= 1);
}

// Finds the bounding rectangle of the texels within reach whose alpha runs show. It returns false
// when the texture has no runs or the reach is empty, because nothing can be concluded then.
// Answers are cached by texture stamp and reach.
bool RasterDevice::ShownTexels(const Surface& texture, const Rect& reach, Rect& shown)
{
    const Surface::Stamp stamp = texture.GetStamp();
    // A slot for each texture and rectangle, found by their hash; a later
    // answer takes the slot of an earlier one.
    constexpr size_t kSlots = 1024;
    // The cache has one slot per hash value. It is allocated on first use and never grows.
    if (shownCache_.empty())
        shownCache_.resize(kSlots);
    Hasher h;
    h.Word(stamp.surface);
    h.Word(stamp.version);
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(reach.left)) << 32 | static_cast<uint32_t>(reach.top));
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(reach.right)) << 32 | static_cast<uint32_t>(reach.bottom));
    ShownCache& slot = shownCache_[h.Value() % kSlots];
    // A hit requires an equal stamp and reach, so two keys that collide in a slot never return
    // each other's answer.
    if (slot.stamp == stamp && slot.reach == reach) {
        shown = slot.shown;
        return true;
    }
    const Surface::AlphaRuns* runs = texture.GetAlphaRuns();
    if (runs == nullptr || reach.IsEmpty())
        return false;
    // Starts inverted, so a reach with no shown run stays empty (left >= right) and gives Rect{}.
    int32_t left = reach.right, right = reach.left, top = reach.bottom, bottom = reach.top;
    for (int y = reach.top; y < reach.bottom; ++y) {
        // The runs of row y are the entries from start[y] up to start[y + 1].
        for (uint32_t r = runs->start[static_cast<size_t>(y)]; r < runs->start[static_cast<size_t>(y) + 1]; ++r) {
            const int32_t begin = std::max<int32_t>(runs->runs[r].begin, reach.left);
            const int32_t end = std::min<int32_t>(runs->runs[r].end, reach.right);
            if (begin >= end)
                continue;
            left = std::min(left, begin);
            right = std::max(right, end);
            top = std::min(top, y);
            // Rows are visited in increasing order, so the last row with a shown run gives the
            // bottom edge, which is exclusive.
            bottom = y + 1;
        }
    }
    shown = left < right ? Rect{left, top, right, bottom} : Rect{};
    slot = ShownCache{stamp, reach, shown};
    return true;
}

bool RasterDevice::Clear(const Rect& rect, uint32_t argb)
{
    if (target_ == nullptr)
        return false;
    // The word 1 marks a clear, keeping its fingerprint apart from draws (2) and spans (3). The
    // rectangle is stored uncut, and Replay cuts it to each area's clip.
    if (Recording()) {
        Hasher h;
        h.Word(1);
        h.Bytes(&rect, sizeof(Rect));
        h.Word(argb);
        DrawRecording::Command& c = Record(DrawRecording::Kind::Clear, h.Value(), rect.Intersect(target_->Bounds()));
        c.rect = rect;
        c.argb = argb;
        return true;
    }
    // The clear ignores the viewport and the scissor and fills the given rectangle of the target.
    target_->Fill(rect, argb);
    return true;
}

bool RasterDevice::DrawPrimitive(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount)
{
    // Without indices, the vertex count serves as the count of primitive vertices.
    return Draw(type, format, vertices, vertexCount, nullptr, vertexCount);
}

bool RasterDevice::DrawIndexedPrimitive(PrimitiveType type, VertexFormat format, const void* vertices,
                                        uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    static const uint16_t kNoIndex = 0;
    if (indexCount == 0)
        indices = &kNoIndex;  // nothing to draw, but still an indexed call
    if (indices == nullptr)
        return false;
    // A single index out of range refuses the whole draw, and nothing is drawn.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return Draw(type, format, vertices, vertexCount, indices, indexCount);
}

bool RasterDevice::Draw(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount,
                        const uint16_t* indices, uint32_t indexCount)
{
    if (target_ == nullptr)
        return false;
    if (type != PrimitiveType::LineList && type != PrimitiveType::TriangleList &&
        type != PrimitiveType::TriangleStrip && type != PrimitiveType::TriangleFan)
        return false;
    if (format != VertexFormat::Lit && format != VertexFormat::Screen)
        return false;
    // A null vertex pointer is accepted only with no vertices.
    if ((vertices == nullptr && vertexCount > 0) || vertexCount > kMaxVertices)
        return false;
    // Without indices, primitives take the vertices in order (indexCount is
    // then the vertex count).
    const uint32_t count = indexCount;

    if (Recording()) {
        const size_t vertexBytes = static_cast<size_t>(vertexCount) * sizeof(LitVertex);
        const size_t indexBytes = indices != nullptr ? static_cast<size_t>(indexCount) * sizeof(uint16_t) : 0;
        Hasher h;
        h.Word(2);
        h.Word(static_cast<uint64_t>(type) | static_cast<uint64_t>(format) << 8 | uint64_t{indices != nullptr} << 16);
        // The state fingerprint is mixed in, so the same vertices drawn under other states give
        // another fingerprint.
        h.Word(StateFingerprint(format == VertexFormat::Lit));
        h.Bytes(vertices, vertexBytes);
        if (indices != nullptr)
            h.Bytes(indices, indexBytes);
        // The bounds are computed from the live states before Record saves them, so both describe
        // the same draw.
        const Rect bounds = VertexBounds(format, vertices, vertexCount);
        DrawRecording::Command& c = Record(DrawRecording::Kind::Draw, h.Value(), bounds);
        c.type = type;
        c.format = format;
        c.count = vertexCount;
        c.indexCount = indexCount;
        c.indexed = indices != nullptr;
        c.data = recording_->Keep(vertices, vertexBytes);
        // A non-indexed draw keeps nothing for its indices; extra is then just the current word
        // index.
        c.extra = recording_->Keep(indices, indexBytes);
        return true;
    }

    // The pixel stage.
    raster::PixelState ps;
    MakePixelState(ps);
    const Rect clip = ClipRect();
    // An empty clip or no vertices draws nothing but still succeeds.
    if (clip.IsEmpty() || count == 0)
        return true;
    // Only a rectangle is probed for the pixels it covers opaquely.
    if (opaqueProbe_ != nullptr && (type != PrimitiveType::TriangleFan || count != 4 || !fastPaths_))
        return true;

    // Glyph runs: lists of horizontal untextured lines, each of one colour, as
    // screen vertices, go straight to their rows (the bytes of the general
    // path, without projecting every vertex); a line that is not such a run
    // takes the general path on its own.
    if (type == PrimitiveType::LineList && format == VertexFormat::Screen && indices == nullptr && fastPaths_ &&
        ps.texture == nullptr) {
        const ScreenVertex* in = static_cast<const ScreenVertex*>(vertices);
        const auto usable = [](const ScreenVertex& v) {
            return std::isfinite(v.rhw) && v.rhw > 0.0f && std::fabs(v.x) <= raster::kGuardBand &&
                   std::fabs(v.y) <= raster::kGuardBand;
        };
        // Without a texture the default stage gives the diffuse colour itself;
        // other stages are worked out once per colour.
        const bool plainStage = ps.stage == TextureStage{};
        struct Entry {
            uint32_t diffuse, source;
            bool valid;
        } table[64] = {};
        // Vertices are taken in pairs; an odd last vertex is ignored, as in the general line path.
        for (uint32_t i = 0; i + 1 < count; i += 2) {
            const ScreenVertex& a = in[i];
            const ScreenVertex& b = in[i + 1];
            if (a.y == b.y && a.diffuse == b.diffuse && usable(a) && usable(b)) {
                uint32_t source = a.diffuse;
                if (!plainStage) {
                    Entry& e = table[(a.diffuse >> 24 ^ a.diffuse >> 2) & 63];
                    if (!e.valid || e.diffuse != a.diffuse)
                        e = Entry{a.diffuse, raster::CombineStage(ps, 0xFFFFFFFFu, a.diffuse), true};
                    source = e.source;
                }
                raster::DrawHorizontalRun(ps, a.x, b.x, a.y, source, *target_, clip);
                continue;
            }
            // A line that is not a run, or has a coordinate outside the guard band, takes the
            // general line rasteriser, provided both rhw values are usable.
            if (!(std::isfinite(a.rhw) && a.rhw > 0.0f && std::isfinite(b.rhw) && b.rhw > 0.0f))
                continue;
            ScreenPoint points[2];
            for (int k = 0; k < 2; ++k) {
                const ScreenVertex& v = in[i + static_cast<uint32_t>(k)];
                ScreenPoint& p = points[k];
                p = ScreenPoint{};
                p.x = v.x;
                p.y = v.y;
                p.rhw = v.rhw;
                UnpackColour(v.diffuse, p.colour);
            }
            raster::DrawLine(ps, points[0], points[1], *target_, clip);
        }
        return true;
    }

    // Transform and project every vertex.
    Scratch& sc = *scratch_;
    // Sized by the vertex count, not the index count, because indices address vertices.
    sc.clip.resize(vertexCount);
    sc.screen.resize(vertexCount);
    sc.kind.resize(vertexCount);
    const double texWidth = ps.texture != nullptr ? ps.texture->Width() : 0.0;
    const double texHeight = ps.texture != nullptr ? ps.texture->Height() : 0.0;
    const double vpX = viewport_.x, vpY = viewport_.y;
    const double halfWidth = viewport_.width * 0.5, halfHeight = viewport_.height * 0.5;
    auto project = [&](const ClipVertex& c) {
        ScreenPoint p;
        // For w == 1, rhw is set exactly, so 2D draws avoid rounding from the division.
        p.rhw = c.w == 1.0 ? 1.0 : 1.0 / c.w;  // 2D draws: w is exactly 1
        p.x = vpX + (1.0 + c.x * p.rhw) * halfWidth;
        p.y = vpY + (1.0 - c.y * p.rhw) * halfHeight;
        p.s = c.s;
        p.t = c.t;
        p.sq = c.s * p.rhw;
        p.tq = c.t * p.rhw;
        for (int i = 0; i < 4; ++i)
            p.colour[i] = c.colour[i];
        return p;
    };
    if (format == VertexFormat::Lit) {
        // The product is rebuilt only after a transform changed, and kept in double for the
        // projection below.
        if (transformDirty_) {
            const Matrix4 wvp = world_ * view_ * projection_;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    combined_[i][j] = wvp.m[i][j];
            transformDirty_ = false;
        }
        const double(&m)[4][4] = combined_;
        const LitVertex* in = static_cast<const LitVertex*>(vertices);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const LitVertex& v = in[i];
            // Built in a local: projecting it straight from the array would read
            // back the stores just made, which the processor cannot forward.
            ClipVertex c;
            const double x = v.x, y = v.y, z = v.z;
            c.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
            c.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
            c.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
            c.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
            c.s = static_cast<double>(v.u) * texWidth;
            c.t = static_cast<double>(v.v) * texHeight;
            UnpackColour(v.diffuse, c.colour);
            // Only vertices inside the near limits, and inside the depth range with clipping on,
            // are projected now. The others wait for the clipper.
            const bool inside = c.w >= raster::kMinW && (!clipping_ || (c.z >= 0.0 && c.z <= c.w));
            sc.kind[i] = inside ? kProjected : kNeedsClip;
            if (inside)
                sc.screen[i] = project(c);
            // The clip-space copy is kept for every vertex, because a triangle with some vertices
            // outside clips from these values.
            sc.clip[i] = c;
        }
    } else {
        const ScreenVertex* in = static_cast<const ScreenVertex*>(vertices);
        for (uint32_t i = 0; i < vertexCount; ++i) {
            const ScreenVertex& v = in[i];
            ScreenPoint& p = sc.screen[i];
            p.x = v.x;
            p.y = v.y;
            p.rhw = v.rhw;
            p.s = static_cast<double>(v.u) * texWidth;
            p.t = static_cast<double>(v.v) * texHeight;
            p.sq = p.s * p.rhw;
            p.tq = p.t * p.rhw;
            UnpackColour(v.diffuse, p.colour);
            // Screen vertices are never clipped: a bad rhw makes the vertex unusable, and any
            // primitive that uses it is dropped.
            const bool usable = std::isfinite(p.rhw) && p.rhw > 0.0;
            sc.kind[i] = usable ? kProjected : kInvalid;
        }
    }

    auto vertexAt = [&](uint32_t i) -> uint32_t { return indices != nullptr ? indices[i] : i; };
    Surface& target = *target_;

    auto triangle = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
        const uint8_t k0 = sc.kind[i0], k1 = sc.kind[i1], k2 = sc.kind[i2];
        if (k0 == kProjected && k1 == kProjected && k2 == kProjected) {
            raster::DrawTriangle(ps, sc.screen[i0], sc.screen[i1], sc.screen[i2], cullMode_, target, clip);
            return;
        }
        // An unusable screen vertex drops the whole triangle. Lit vertices never have this kind.
        if (k0 == kInvalid || k1 == kInvalid || k2 == kInvalid)
            return;
        // Cut the triangle by the planes of clip space, then draw it as a fan.
        ClipVertex bufferA[8], bufferB[8];
        bufferA[0] = sc.clip[i0];
        bufferA[1] = sc.clip[i1];
        bufferA[2] = sc.clip[i2];
        int n = 3;
        ClipVertex* in = bufferA;
        ClipVertex* out = bufferB;
        // Without clipping only the near-w plane is cut. That plane is always needed, because the
        // projection divides by w.
        for (int plane = 0; plane < (clipping_ ? 3 : 1) && n > 0; ++plane) {
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const ClipVertex& a = in[i];
                const ClipVertex& b = in[(i + 1) % n];
                const double da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
                if (da >= 0.0)
                    out[m++] = a;
                if ((da >= 0.0) != (db >= 0.0))
                    out[m++] = LerpClip(a, b, da / (da - db));
            }
            n = m;
            std::swap(in, out);
        }
        if (n < 3)
            return;
        ScreenPoint points[8];
        for (int i = 0; i < n; ++i)
            points[i] = project(in[i]);
        // The clipped polygon is convex, so a fan from its first vertex covers it with n - 2
        // triangles.
        for (int i = 1; i + 1 < n; ++i)
            raster::DrawTriangle(ps, points[0], points[i], points[i + 1], cullMode_, target, clip);
    };

    auto line = [&](uint32_t i0, uint32_t i1) {
        const uint8_t k0 = sc.kind[i0], k1 = sc.kind[i1];
        if (k0 == kProjected && k1 == kProjected) {
            raster::DrawLine(ps, sc.screen[i0], sc.screen[i1], target, clip);
            return;
        }
        if (k0 == kInvalid || k1 == kInvalid)
            return;
        ClipVertex a = sc.clip[i0], b = sc.clip[i1];
        for (int plane = 0; plane < (clipping_ ? 3 : 1); ++plane) {
            const double da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
            // A segment wholly outside any plane draws nothing.
            if (da < 0.0 && db < 0.0)
                return;
            if (da < 0.0)
                a = LerpClip(a, b, da / (da - db));
            else if (db < 0.0)
                b = LerpClip(a, b, da / (da - db));
        }
        raster::DrawLine(ps, project(a), project(b), target, clip);
    };

    switch (type) {
    case PrimitiveType::LineList:
        // An odd last vertex is ignored.
        for (uint32_t i = 0; i + 1 < count; i += 2)
            line(vertexAt(i), vertexAt(i + 1));
        break;
    case PrimitiveType::TriangleList:
        for (uint32_t i = 0; i + 2 < count; i += 3)
            triangle(vertexAt(i), vertexAt(i + 1), vertexAt(i + 2));
        break;
    case PrimitiveType::TriangleStrip:
        for (uint32_t i = 0; i + 2 < count; ++i) {
            // Every second triangle swaps its first two vertices, so all triangles in the strip
            // have the same winding for culling. For example, i = 1 draws (2, 1, 3).
            if (i % 2 == 0)
                triangle(vertexAt(i), vertexAt(i + 1), vertexAt(i + 2));
            else
                triangle(vertexAt(i + 1), vertexAt(i), vertexAt(i + 2));
        }
        break;
    case PrimitiveType::TriangleFan: {
        // A projected four-vertex fan is tried as a rectangle or as a turned quad first. When
        // neither takes it, it is drawn as two triangles.
        if (count == 4 && ps.fastPaths) {
            const uint32_t q[4] = {vertexAt(0), vertexAt(1), vertexAt(2), vertexAt(3)};
            if (sc.kind[q[0]] == kProjected && sc.kind[q[1]] == kProjected && sc.kind[q[2]] == kProjected &&
                sc.kind[q[3]] == kProjected) {
                const ScreenPoint* const quad[4] = {&sc.screen[q[0]], &sc.screen[q[1]], &sc.screen[q[2]],
                                                    &sc.screen[q[3]]};
                if (opaqueProbe_ != nullptr) {
                    *opaqueProbe_ = raster::OpaqueRectangle(ps, quad, cullMode_, target, clip);
                    return true;
                }
                if (raster::DrawRectangle(ps, quad, cullMode_, target, clip) ||
                    raster::DrawTurnedQuad(ps, quad, cullMode_, target, clip))
                    break;
            }
        }
        // A probe of a quad that needs clipping, or that runs with the fast paths off, leaves the
        // rectangle empty.
        if (opaqueProbe_ != nullptr)
            return true;
        for (uint32_t i = 1; i + 1 < count; ++i)
            triangle(vertexAt(0), vertexAt(i), vertexAt(i + 1));
        break;
    }
    }
    return true;
}

void RasterDevice::MakePixelState(raster::PixelState& ps) const
{
    const bool readsTexture = stage_.colorArg1 == StageArgument::Texture || stage_.alphaArg1 == StageArgument::Texture;
    // The texture is bound only when the stage reads it and it has pixels; otherwise the pixel
    // stage sees no texture.
    ps.texture = readsTexture && texture_ != nullptr && !texture_->IsEmpty() ? texture_ : nullptr;
    ps.filter = filter_;
    ps.addressU = addressU_;
    ps.addressV = addressV_;
    ps.stage = stage_;
    ps.textureFactor = textureFactor_;
    ps.blend = blendEnabled_;
    ps.sourceFactor = sourceBlend_;
    ps.destFactor = destBlend_;
    ps.alphaTest = alphaTest_;
    ps.alphaReference = alphaReference_;
    ps.fastPaths = fastPaths_;
    // Blended by its alpha, a picture's transparent texels change nothing:
    // the fast spans skip them. (A probe asks for nothing: a picture that
    // changes between frames is not indexed for it.)
    if (ps.texture != nullptr && fastPaths_ && ps.blend && raster::IsAlphaBlend(ps))
        ps.alphaRuns = opaqueProbe_ != nullptr ? ps.texture->IndexedAlphaRuns() : ps.texture->GetAlphaRuns();
}

// The target, cut to the viewport and then to the scissor. Callers must have a target.
Rect RasterDevice::ClipRect() const
{
    Rect clip = target_->Bounds().Intersect(
        Rect{viewport_.x, viewport_.y, viewport_.x + viewport_.width, viewport_.y + viewport_.height});
    if (hasScissor_)
        clip = clip.Intersect(scissor_);
    return clip;
}

SpanDigest DigestSpans(const PaletteSpan* spans, uint32_t count)
{
    SpanDigest digest;
    Hasher h;
    // The hash covers every span's bytes, empty spans included. The extent counts only spans that
    // cover at least one pixel.
    h.Bytes(spans, static_cast<size_t>(count) * sizeof(PaletteSpan));
    digest.hash = h.Value();
    for (uint32_t i = 0; i < count; ++i) {
        const PaletteSpan& span = spans[i];
        if (span.x1 <= span.x0)
            continue;
        digest.minX = std::min<int32_t>(digest.minX, span.x0);
        // x1 is exclusive, so the last pixel is x1 - 1. When no span counts, minX stays above
        // maxX, and DrawSpans reads that as no extent.
        digest.maxX = std::max<int32_t>(digest.maxX, span.x1 - 1);
        digest.minY = std::min<int32_t>(digest.minY, span.y);
        digest.maxY = std::max<int32_t>(digest.maxY, span.y);
    }
    return digest;
}

uint64_t DigestPalette(const uint32_t* palette, uint32_t size)
{
    Hasher h;
    h.Bytes(palette, static_cast<size_t>(size) * sizeof(uint32_t));
    return h.Value();
}

bool RasterDevice::DrawSpans(const PaletteSpan* spans, uint32_t count, int32_t originX, int32_t originY,
                             const uint32_t* palette, uint32_t paletteSize, const SpanDigest* spanDigest,
                             const uint64_t* paletteDigest)
{
    // Null spans or a null palette are accepted only with zero spans.
    if (target_ == nullptr || ((spans == nullptr || palette == nullptr) && count > 0) || count > kMaxSpans)
        return false;
    const Rect clip = ClipRect();
    if (Recording()) {
        // Digests the caller already computed are used as they are and not computed again.
        const SpanDigest digest = spanDigest != nullptr ? *spanDigest : DigestSpans(spans, count);
        const uint64_t paletteHash = paletteDigest != nullptr ? *paletteDigest : DigestPalette(palette, paletteSize);
        Hasher h;
        h.Word(3);
        h.Word(static_cast<uint64_t>(static_cast<uint32_t>(originX)) << 32 | static_cast<uint32_t>(originY));
        h.Word(StateFingerprint(false));
        h.Word(count);
        h.Word(digest.hash);
        h.Word(paletteSize);
        h.Word(paletteHash);
        // The runs' extent, placed.
        const Rect bounds = digest.minX > digest.maxX ? Rect{}
                                                      : MarginBounds(static_cast<double>(originX) + digest.minX,
                                                                     static_cast<double>(originY) + digest.minY,
                                                                     static_cast<double>(originX) + digest.maxX,
                                                                     static_cast<double>(originY) + digest.maxY, clip);
        DrawRecording::Command& c = Record(DrawRecording::Kind::Spans, h.Value(), bounds);
        c.count = count;
        c.originX = originX;
        c.originY = originY;
        DrawRecording& r = *recording_;
        c.data = r.Keep(spans, static_cast<size_t>(count) * sizeof(PaletteSpan));
        // Consecutive span draws with the same palette, by digest and size, share one kept copy. A
        // different palette is copied again.
        if (!r.paletteKept_ || r.paletteDigest_ != paletteHash || r.paletteSize_ != paletteSize) {
            r.paletteAt_ = r.Keep(palette, static_cast<size_t>(paletteSize) * sizeof(uint32_t));
            r.paletteKept_ = true;
            r.paletteDigest_ = paletteHash;
            r.paletteSize_ = paletteSize;
        }
        c.extra = r.paletteAt_;
        c.extraCount = paletteSize;
        return true;
    }
    // Outside a recording, an empty clip or no spans draws nothing but still succeeds.
    if (clip.IsEmpty() || count == 0)
        return true;
    raster::PixelState ps;
    MakePixelState(ps);
    raster::DrawSpans(ps, raster::SpanList{spans, count, originX, originY, palette, paletteSize}, *target_, clip);
    return true;
}

}  // namespace platform
