// Specialised spans of the software rasteriser: constant colours, rows of
// one texel per pixel, and textured loops with the stage and the blend fixed
// at compile time (SSE2 where it pays). Each computes exactly the bytes of the
// general loop in raster_spans.cpp; the tests compare the two.

// Floating-point expressions must not be fused into multiply-adds: the same
// source has to give the same bytes on every machine.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/raster_pipeline.h"

// SSE2 (every x86-64 processor) speeds up the commonest spans; the scalar
// code computes the same bytes. TOLVA_RASTER_NO_SIMD builds the scalar code
// only, to check exactly that.
#if defined(__SSE2__) && !defined(TOLVA_RASTER_NO_SIMD)
#include <emmintrin.h>
#include <immintrin.h>  // AVX2, where the processor has it
#define TOLVA_RASTER_SSE2 1
#else
#define TOLVA_RASTER_SSE2 0
#endif

namespace platform::raster {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

inline bool Passes(const PixelState& ps, uint32_t source)
{
    return PassesAlphaTest(ps, source);
}

#if TOLVA_RASTER_SSE2
// Four pixels at a time, each channel in a 16-bit lane: the same integer
// formulas as the scalar helpers in raster_pipeline.h, so the same bytes.

inline __m128i Div255Epi16(__m128i x)
{  // x <= 255 x 255 per lane, so t = x + 128 fits; (t + (t >> 8)) >> 8 is
   // the high half of t x 257
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i BroadcastAlpha(__m128i lanes)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// Source over destination for two pixels unpacked to 16-bit lanes.
inline __m128i BlendAlphaLanes(__m128i s, __m128i d)
{
    const __m128i a = BroadcastAlpha(s);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255Epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

inline __m128i BlendAlpha4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = BlendAlphaLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = BlendAlphaLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}

// BlendAlphaLanes for four pixels, where the processor has AVX2.
__attribute__((target("avx2"))) inline __m256i BlendAlphaLanesAvx2(__m256i s, __m256i d)
{
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia));
    return _mm256_mulhi_epu16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Eight pixels at a time where the processor has AVX2 (the same formulas
// as BlendAlpha4, so the same bytes): the pixels before the last whole
// eight are blended, their count returned.
__attribute__((target("avx2"))) int BlendAlphaRowAvx2(const uint32_t* src, uint32_t* dst, int n)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(sv, alphaMask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1)
            continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), sv);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i),
            _mm256_packus_epi16(BlendAlphaLanesAvx2(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero)),
                                BlendAlphaLanesAvx2(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero))));
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Rows of pixels blended over the destination. Transparent pixels (four or
// eight together) leave the destination as it is and opaque ones replace
// it, as the blend itself would.
inline void BlendAlphaRow(const uint32_t* src, uint32_t* dst, int n)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int i = n >= 8 && HasAvx2() ? BlendAlphaRowAvx2(src, dst, n) : 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(sv, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), BlendAlpha4(sv, dv));
    }
    for (; i < n; ++i)
        dst[i] = BlendAlpha(src[i], dst[i]);
}

// Rows of texels times one diffuse colour (a tint or a fade), blended over
// the destination: Modulate, then BlendAlpha. Four transparent texels stay
// transparent whatever the colour, and leave the destination as it is.
inline void ModulateBlendAlphaRow(const uint32_t* src, uint32_t* dst, int n, uint32_t diffuse)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(diffuse)), zero);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), zero)) == 0xFFFF)
            continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = Div255Epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), colour));
        const __m128i hi = Div255Epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), colour));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_packus_epi16(BlendAlphaLanes(lo, _mm_unpacklo_epi8(dv, zero)),
                                          BlendAlphaLanes(hi, _mm_unpackhi_epi8(dv, zero))));
    }
    for (; i < n; ++i)
        dst[i] = BlendAlpha(Modulate(src[i], diffuse), dst[i]);
}

// The weights of a pair of taps for Lerp, for each weight f of the second
// tap: 256 - f in lanes 0-3, f in lanes 4-7 (a table: cheaper than building
// them for every pixel).
struct alignas(16) PairWeightTable {
    uint16_t lanes[256][8];
};
constexpr PairWeightTable MakePairWeights()
{
    PairWeightTable table{};
    for (int f = 0; f < 256; ++f)
        for (int lane = 0; lane < 8; ++lane)
            table.lanes[f][lane] = static_cast<uint16_t>(lane < 4 ? 256 - f : f);
    return table;
}
constexpr PairWeightTable kPairWeights = MakePairWeights();

inline __m128i PairWeights(uint32_t f)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kPairWeights.lanes[f & 0xFF]));
}

// Sums the two halves of each of a and b, rounds and divides by 256: lanes
// 0-3 from a, lanes 4-7 from b. With a and b the weighted taps of
// PairWeights this is Lerp of each pair.
inline __m128i SumHalves(__m128i a, __m128i b)
{
    const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}
#endif

void ConstantRun(const PixelState& ps, uint32_t src, uint32_t* p, int n)
{
    if (!ps.blend) {
        std::fill_n(p, n, src);
    } else if (IsAlphaBlend(ps)) {
        const uint32_t a = src >> 24;
        if (a == 0)
            return;
        if (a == 255) {
            std::fill_n(p, n, src);
            return;
        }
        const uint32_t ia = 255 - a;
        const uint32_t srb = (src & 0x00FF00FFu) * a;
        const uint32_t sag = ((src >> 8) & 0x00FF00FFu) * a;
        int i = 0;
#if TOLVA_RASTER_SSE2
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i sv = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
            const __m128i sa = _mm_mullo_epi16(sv, _mm_set1_epi16(static_cast<short>(a)));
            const __m128i iav = _mm_set1_epi16(static_cast<short>(ia));
            for (; i + 4 <= n; i += 4) {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i lo = Div255Epi16(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), iav)));
                const __m128i hi = Div255Epi16(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iav)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
            }
        }
#endif
        for (; i < n; ++i) {
            const uint32_t d = p[i];
            p[i] = Div255Lanes(srb + (d & 0x00FF00FFu) * ia) | (Div255Lanes(sag + ((d >> 8) & 0x00FF00FFu) * ia) << 8);
        }
    } else if (IsAdditive(ps)) {
        const uint32_t add = AdditiveTerm(src);
        for (int i = 0; i < n; ++i)
            p[i] = AddSaturate(p[i], add);
    } else {
        for (int i = 0; i < n; ++i)
            p[i] = BlendPixel(ps, src, p[i]);
    }
}

void ConstantSpan(const Shading& sh, uint32_t* p, int n)
{
    if (!sh.hidden)
        ConstantRun(*sh.state, sh.source, p, n);
}

// Calls blend(i, count) for the parts of texels ix .. ix + n - 1 of texture
// row iy that hold texels with alpha (i counted from ix), or once for them
// all when the texture's index is not known. Blended by their alpha, the
// texels between change nothing.
template <typename Blend> inline void ForAlphaRuns(const PixelState& ps, int64_t iy, int64_t ix, int n, Blend&& blend)
{
    if (ps.alphaRuns == nullptr) {
        blend(0, n);
        return;
    }
    const Surface::AlphaRuns& index = *ps.alphaRuns;
    const Surface::AlphaRuns::Run* run = index.runs.data() + index.start[static_cast<size_t>(iy)];
    const Surface::AlphaRuns::Run* const end = index.runs.data() + index.start[static_cast<size_t>(iy) + 1];
    for (; run != end && run->begin < ix + n; ++run) {
        const int64_t from = std::max<int64_t>(run->begin, ix);
        const int64_t to = std::min<int64_t>(run->end, ix + n);
        if (from < to)
            blend(static_cast<int>(from - ix), static_cast<int>(to - from));
    }
}

// Rows drawn one texel per pixel, every texel inside the texture: no
// filtering or addressing is needed. Returns false when the span does not
// qualify (the general loop then draws it).
bool TexelRowSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1)
{
    const PixelState& ps = *sh.state;
    const Surface& tex = *ps.texture;
    int64_t s = sh.s.At(x0, y);
    int64_t t = sh.t.At(x0, y);
    if (ps.filter == TextureFilter::Linear) {
        // Linear filtering reads one texel exactly when both weights are zero.
        s -= kTexelOne / 2;
        t -= kTexelOne / 2;
        if (((s >> 24) & 0xFF) != 0 || ((t >> 24) & 0xFF) != 0)
            return false;
    }
    const int64_t ix = s >> kTexelBits;
    const int64_t iy = t >> kTexelBits;
    const int n = x1 - x0;
    if (ix < 0 || iy < 0 || iy >= tex.Height() || ix + n > tex.Width())
        return false;
    const uint32_t* texels = tex.Row(static_cast<int>(iy)) + ix;
    if (iy + 1 < tex.Height())
        PrefetchBytes(tex.Row(static_cast<int>(iy) + 1) + ix, int64_t{n} * 4);
    uint32_t* p = row + x0;
    const uint32_t diffuse = sh.flatColour;
    const TextureStage& stage = ps.stage;

    if (stage == TextureStage{} && diffuse == kWhite) {
        // Modulate by white: the source is the texel.
        if (!ps.blend) {
            if (!ps.alphaTest) {
                std::memcpy(p, texels, static_cast<size_t>(n) * sizeof(uint32_t));
            } else {
                for (int i = 0; i < n; ++i)
                    if (Passes(ps, texels[i]))
                        p[i] = texels[i];
            }
        } else if (IsAlphaBlend(ps)) {
#if TOLVA_RASTER_SSE2
            // Alpha 0 leaves the destination as it is, so a reference of 1 or less
            // changes nothing here.
            if (!ps.alphaTest || ps.alphaReference <= 1) {
                // The row's longest opaque run is copied (a short one is
                // not worth splitting the row for).
                int64_t copyFrom = ix, copyTo = ix;
                if (ps.alphaRuns != nullptr) {
                    const Surface::AlphaRuns::Run run = ps.alphaRuns->opaque[static_cast<size_t>(iy)];
                    copyFrom = std::max<int64_t>(run.begin, ix);
                    copyTo = std::min<int64_t>(run.end, ix + n);
                }
                if (copyTo - copyFrom >= 16) {
                    const int a = static_cast<int>(copyFrom - ix), b = static_cast<int>(copyTo - ix);
                    ForAlphaRuns(ps, iy, ix, a, [&](int i, int count) { BlendAlphaRow(texels + i, p + i, count); });
                    std::memcpy(p + a, texels + a, static_cast<size_t>(b - a) * sizeof(uint32_t));
                    ForAlphaRuns(ps, iy, ix + b, n - b,
                                 [&](int i, int count) { BlendAlphaRow(texels + b + i, p + b + i, count); });
                    return true;
                }
                ForAlphaRuns(ps, iy, ix, n, [&](int i, int count) { BlendAlphaRow(texels + i, p + i, count); });
                return true;
            }
#endif
            for (int i = 0; i < n; ++i)
                if (Passes(ps, texels[i]))
                    p[i] = BlendAlpha(texels[i], p[i]);
        } else {
            for (int i = 0; i < n; ++i)
                WritePixel(ps, texels[i], p[i]);
        }
        return true;
    }
#if TOLVA_RASTER_SSE2
    if (stage == TextureStage{} && ps.blend && IsAlphaBlend(ps) && (!ps.alphaTest || ps.alphaReference <= 1)) {
        // Tinted or faded: the texels times the diffuse colour, blended.
        ForAlphaRuns(ps, iy, ix, n,
                     [&](int i, int count) { ModulateBlendAlphaRow(texels + i, p + i, count, diffuse); });
        return true;
    }
#endif
    if (stage.colorArg1 == StageArgument::Texture && !stage.colorArg1AlphaReplicate &&
        stage.colorOp == StageOperation::Modulate && stage.alphaArg1 == StageArgument::TextureFactor &&
        stage.alphaOp == StageOperation::SelectArg1 && (diffuse & 0x00FFFFFFu) == 0x00FFFFFFu) {
        // Opaque copy: the texel's colour with the factor's alpha.
        const uint32_t alpha = ps.textureFactor & 0xFF000000u;
        if (!Passes(ps, alpha))
            return true;
        if (!ps.blend) {
            int i = 0;
#if TOLVA_RASTER_SSE2
            const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
            const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(alpha));
            for (; i + 4 <= n; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                                 _mm_or_si128(_mm_and_si128(v, colourMask), alphaBits));
            }
#endif
            for (; i < n; ++i)
                p[i] = (texels[i] & 0x00FFFFFFu) | alpha;
        } else {
            for (int i = 0; i < n; ++i)
                p[i] = BlendPixel(ps, (texels[i] & 0x00FFFFFFu) | alpha, p[i]);
        }
        return true;
    }
    for (int i = 0; i < n; ++i)
        WritePixel(ps, CombineStage(ps, texels[i], diffuse), p[i]);
    return true;
}

// ---- Specialised textured spans ---------------------------------------------
// The general loop with the stage and the blend fixed at compile time:
// the same arithmetic, without the per-pixel dispatch.

enum class CombineKind { Texel, Modulate, Opaque, Generic };
enum class BlendKind { Off, Alpha, Additive, Generic };

template <bool kLinear>
inline uint32_t FetchTexel(const PixelState& ps, const Surface& tex, bool clamp, int64_t s, int64_t t)
{
    if (!clamp)
        return SampleTexture(ps, s, t);
    const int64_t w = tex.Width(), h = tex.Height();
    if constexpr (!kLinear) {
        return tex.Row(static_cast<int>(ClampIndex(t >> kTexelBits, h)))[ClampIndex(s >> kTexelBits, w)];
    } else {
        s -= kTexelOne / 2;
        t -= kTexelOne / 2;
        const int64_t ix = s >> kTexelBits, iy = t >> kTexelBits;
        const uint32_t fx = static_cast<uint32_t>(s >> 24) & 0xFF;
        const uint32_t fy = static_cast<uint32_t>(t >> 24) & 0xFF;
        const int64_t xa = ClampIndex(ix, w), xb = ClampIndex(ix + 1, w);
        const uint32_t* ra = tex.Row(static_cast<int>(ClampIndex(iy, h)));
        const uint32_t* rb = tex.Row(static_cast<int>(ClampIndex(iy + 1, h)));
        return Lerp(Lerp(ra[xa], ra[xb], fx), Lerp(rb[xa], rb[xb], fx), fy);
    }
}

template <bool kLinear, CombineKind kCombine, BlendKind kBlend>
void TexturedSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1)
{
    const PixelState& ps = *sh.state;
    const Surface& tex = *ps.texture;
    const bool clamp = ps.addressU == TextureAddress::Clamp && ps.addressV == TextureAddress::Clamp;
    const bool flat = sh.flat;
    int64_t c[4] = {0, 0, 0, 0};
    if (!flat)
        for (int i = 0; i < 4; ++i)
            c[i] = sh.colour[i].At(x0, y);
    int64_t s = sh.s.At(x0, y), t = sh.t.At(x0, y);
    const int64_t ds = sh.s.dx, dt = sh.t.dx;
    const uint32_t factorAlpha = ps.textureFactor & 0xFF000000u;
    for (int x = x0; x < x1; ++x, s += ds, t += dt) {
        const uint32_t texel = FetchTexel<kLinear>(ps, tex, clamp, s, t);
        uint32_t diffuse = sh.flatColour;
        if (!flat) {
            diffuse = PackColour(c);
            for (int i = 0; i < 4; ++i)
                c[i] += sh.colour[i].dx;
        }
        uint32_t src;
        if constexpr (kCombine == CombineKind::Texel)
            src = texel;
        else if constexpr (kCombine == CombineKind::Modulate)
            src = Modulate(texel, diffuse);
        else if constexpr (kCombine == CombineKind::Opaque)
            src = (Modulate(texel, diffuse) & 0x00FFFFFFu) | factorAlpha;
        else
            src = CombineStage(ps, texel, diffuse);
        if (ps.alphaTest && (src >> 24) < ps.alphaReference)
            continue;
        uint32_t& d = row[x];
        if constexpr (kBlend == BlendKind::Off)
            d = src;
        else if constexpr (kBlend == BlendKind::Alpha)
            d = BlendAlpha(src, d);
        else if constexpr (kBlend == BlendKind::Additive)
            d = AddSaturate(d, AdditiveTerm(src));
        else
            d = BlendPixel(ps, src, d);
    }
}

#if TOLVA_RASTER_SSE2
// Filtered texels (clamped) blended over the destination, four pixels at a
// time: TexturedSpan<true, Texel, Alpha> without the alpha test, or with
// kModulate TexturedSpan<true, Modulate, Alpha> for a flat diffuse colour.
// Where all four taps of four pixels lie inside the texture they are read as
// two pairs of neighbours without clamping; four pixels whose taps are all
// transparent leave the destination alone, and all opaque taps filter to an
// opaque texel, which (unless a diffuse alpha fades it) replaces the
// destination.
template <bool kModulate, bool kStore = false>
void LinearTexelAlphaSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1)
{
    // Storing, row holds the sources of pixels x0 .. x1 - 1 from its start.
    const auto at = [row, x0](int x) { return kStore ? row + (x - x0) : row + x; };
    const PixelState& ps = *sh.state;
    const Surface& tex = *ps.texture;
    const int64_t w = tex.Width(), h = tex.Height();
    const uint32_t* texels = tex.Pixels();
    const int64_t pitch = tex.Pitch();
    int64_t s = sh.s.At(x0, y), t = sh.t.At(x0, y);
    const int64_t ds = sh.s.dx, dt = sh.t.dx;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const uint32_t diffuse = sh.flatColour;
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(diffuse)), zero);
    const bool fades = kModulate && (diffuse >> 24) != 255;
    // The texel as the stage gives it.
    const auto source = [diffuse](uint32_t texel) { return kModulate ? Modulate(texel, diffuse) : texel; };
    // Both taps of both rows inside the texture (s and t already moved to the
    // texel corner).
    auto inside = [w, h](int64_t ss, int64_t tt) {
        const int64_t ix = ss >> kTexelBits, iy = tt >> kTexelBits;
        return ix >= 0 && ix < w - 1 && iy >= 0 && iy < h - 1;
    };
    int x = x0;
    for (; x + 4 <= x1; x += 4, s += 4 * ds, t += 4 * dt) {
        uint32_t* d = at(x);
        const int64_t ss = s - kTexelOne / 2, tt = t - kTexelOne / 2;
        // s and t are linear along the row: when the first and the last pixel
        // read inside, every pixel between them does.
        if (!inside(ss, tt) || !inside(ss + 3 * ds, tt + 3 * dt)) {
            for (int k = 0; k < 4; ++k) {
                const uint32_t src = source(FetchTexel<true>(ps, tex, true, s + k * ds, t + k * dt));
                d[k] = kStore ? src : BlendAlpha(src, d[k]);
            }
            continue;
        }
        const uint32_t* tap[4];
        uint32_t fx[4], fy[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const int64_t sk = ss + k * ds, tk = tt + k * dt;
            tap[k] = texels + (tk >> kTexelBits) * pitch + (sk >> kTexelBits);
            fx[k] = static_cast<uint32_t>(sk >> 24) & 0xFF;
            fy[k] = static_cast<uint32_t>(tk >> 24) & 0xFF;
        }
        // Each load holds a tap and its right-hand neighbour (the upper half of
        // the register is zero).
        __m128i top[4], bottom[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tap[k]));
            bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tap[k] + pitch));
        }
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(top[0], top[1]), _mm_or_si128(top[2], top[3])),
            _mm_or_si128(_mm_or_si128(bottom[0], bottom[1]), _mm_or_si128(bottom[2], bottom[3])));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alphaMask), zero)) == 0xFFFF) {
            // Transparent sources, whatever their colour, leave a pixel as it is.
            if constexpr (kStore)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), zero);
            continue;
        }
        const __m128i all = _mm_and_si128(
            _mm_and_si128(_mm_and_si128(top[0], top[1]), _mm_and_si128(top[2], top[3])),
            _mm_and_si128(_mm_and_si128(bottom[0], bottom[1]), _mm_and_si128(bottom[2], bottom[3])));
        // Four equal taps filter to that texel whatever the weights (a
        // magnified picture's flat colours): four pixels of one colour. The
        // taps are all equal where their OR is their AND, in both texels of
        // the pairs, and those two are equal.
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(any, all), _mm_cmpeq_epi32(any, _mm_shuffle_epi32(any, 0)));
        if ((_mm_movemask_epi8(same) & 0xFF) == 0xFF) {
            const uint32_t src = source(static_cast<uint32_t>(_mm_cvtsi128_si32(any)));
            if (kStore || (src >> 24) == 255) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_set1_epi32(static_cast<int>(src)));
            } else {
                for (int k = 0; k < 4; ++k)
                    d[k] = BlendAlpha(src, d[k]);
            }
            continue;
        }
        const bool opaque = (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphaMask), alphaMask)) & 0xFF) ==
                            0xFF;
        __m128i rows[4];  // per pixel: the top-row lerp x (256 - fy), the bottom-row lerp x fy
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const __m128i wx = PairWeights(fx[k]);
            const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(top[k], zero), wx);
            const __m128i b = _mm_mullo_epi16(_mm_unpacklo_epi8(bottom[k], zero), wx);
            rows[k] = _mm_mullo_epi16(SumHalves(a, b), PairWeights(fy[k]));
        }
        __m128i lo = SumHalves(rows[0], rows[1]);
        __m128i hi = SumHalves(rows[2], rows[3]);
        if constexpr (kModulate) {
            lo = Div255Epi16(_mm_mullo_epi16(lo, colour));
            hi = Div255Epi16(_mm_mullo_epi16(hi, colour));
        }
        if (kStore || (opaque && !fades)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_packus_epi16(BlendAlphaLanes(lo, _mm_unpacklo_epi8(dv, zero)),
                                          BlendAlphaLanes(hi, _mm_unpackhi_epi8(dv, zero))));
    }
    for (; x < x1; ++x, s += ds, t += dt) {
        const uint32_t src = source(FetchTexel<true>(ps, tex, true, s, t));
        *at(x) = kStore ? src : BlendAlpha(src, *at(x));
    }
}
#endif

#if TOLVA_RASTER_SSE2
// (a x (256 - f) + b x f + 128) / 256 in each 16-bit lane: Lerp, with the
// weights given as lanes.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i g, __m128i f)
{
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), _mm_set1_epi16(128)), 8);
}

// LerpLanes for eight 16-bit lanes in each half, where the processor has
// AVX2.
__attribute__((target("avx2"))) inline __m256i LerpLanesAvx2(__m256i a, __m256i b, __m256i g, __m256i f)
{
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), _mm256_set1_epi16(128)),
        8);
}

// LinearRowSpan's pixels k .. last - 1 eight at a time where the processor
// has AVX2 (the same formulas, the same bytes): returns the first pixel
// left for the four-pixel loop.
__attribute__((target("avx2"))) int64_t LinearRowAvx2(const uint32_t* ra, const uint32_t* rb, int64_t ix, int64_t k,
                                                      int64_t last, uint32_t* p, uint32_t fx, uint32_t fy,
                                                      uint32_t diffuse)
{
    const bool modulate = diffuse != kWhite;
    const bool fades = (diffuse >> 24) != 255;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(diffuse)), zero);
    const __m256i wx = _mm256_set1_epi16(static_cast<short>(fx)), gx = _mm256_set1_epi16(static_cast<short>(256 - fx));
    const __m256i wy = _mm256_set1_epi16(static_cast<short>(fy)), gy = _mm256_set1_epi16(static_cast<short>(256 - fy));
    const __m256i half = _mm256_set1_epi16(128), by257 = _mm256_set1_epi16(257);
    for (; k + 8 <= last; k += 8) {
        const int64_t i = ix + k;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ra + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ra + i + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb + i + 1));
        const __m256i any = _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)), alphaMask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(any, zero)) == -1)
            continue;
        const __m256i all = _mm256_and_si256(_mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, d)),
                                             alphaMask);
        // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 of the eight.
        __m256i lo = LerpLanesAvx2(LerpLanesAvx2(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), gx, wx),
                                   LerpLanesAvx2(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero), gx, wx),
                                   gy, wy);
        __m256i hi = LerpLanesAvx2(LerpLanesAvx2(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), gx, wx),
                                   LerpLanesAvx2(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero), gx, wx),
                                   gy, wy);
        if (modulate) {
            lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(lo, colour), half), by257);
            hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(hi, colour), half), by257);
        }
        if (!fades && _mm256_movemask_epi8(_mm256_cmpeq_epi32(all, alphaMask)) == -1) {
            // Opaque taps filter to opaque texels, which replace the destination.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + k), _mm256_packus_epi16(lo, hi));
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + k),
                            _mm256_packus_epi16(BlendAlphaLanesAvx2(lo, _mm256_unpacklo_epi8(dv, zero)),
                                                BlendAlphaLanesAvx2(hi, _mm256_unpackhi_epi8(dv, zero))));
    }
    return k;
}

// Rows one texel per pixel, filtered between texel centres (a picture placed
// off the pixel grid, at its own size): every pixel of the span weighs its
// four taps alike, so four pixels are four neighbouring taps of two rows
// read at once. The texels, or the texels times a flat diffuse colour, are
// blended over the destination: TexturedSpan<true, Texel or Modulate,
// Alpha>. False, drawing nothing, when the span does not qualify.
bool LinearRowSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1)
{
    const PixelState& ps = *sh.state;
    if (ps.filter != TextureFilter::Linear || ps.addressU != TextureAddress::Clamp ||
        ps.addressV != TextureAddress::Clamp || !ps.blend || !IsAlphaBlend(ps) ||
        (ps.alphaTest && ps.alphaReference > 1) || !(ps.stage == TextureStage{}))
        return false;
    const Surface& tex = *ps.texture;
    const int64_t w = tex.Width(), h = tex.Height();
    const int64_t s = sh.s.At(x0, y), t = sh.t.At(x0, y);
    const int64_t ss = s - kTexelOne / 2, tt = t - kTexelOne / 2;
    const int64_t ix = ss >> kTexelBits, iy = tt >> kTexelBits;
    const uint32_t fx = static_cast<uint32_t>(ss >> 24) & 0xFF;
    const uint32_t fy = static_cast<uint32_t>(tt >> 24) & 0xFF;
    const uint32_t diffuse = sh.flatColour;
    const bool modulate = diffuse != kWhite;
    const bool fades = (diffuse >> 24) != 255;
    const int n = x1 - x0;
    uint32_t* p = row + x0;
    // Pixels k in [first, last) read both taps of a row inside the texture;
    // the others go through the clamped fetch.
    int64_t begin = 0, end = n;
    if (ps.alphaRuns != nullptr) {
        // Only the pixels whose taps reach texels with alpha can change.
        const Surface::AlphaRuns& index = *ps.alphaRuns;
        int64_t lo = w, hi = -1;
        for (const int64_t r : {ClampIndex(iy, h), ClampIndex(iy + 1, h)}) {
            if (index.Empty(static_cast<int>(r)))
                continue;
            lo = std::min<int64_t>(lo, index.First(static_cast<int>(r)));
            hi = std::max<int64_t>(hi, index.Last(static_cast<int>(r)));
        }
        if (hi < 0)
            return true;
        // Pixel k reads texels clamp(ix + k) and clamp(ix + k + 1).
        if (lo > 0)
            begin = std::clamp<int64_t>(lo - 1 - ix, 0, n);
        if (hi < w - 1)
            end = std::clamp<int64_t>(hi - ix + 1, begin, n);
    }
    const int64_t first = std::clamp<int64_t>(-ix, begin, end);
    const int64_t last = std::clamp<int64_t>(w - 1 - ix, first, end);
    const auto single = [&](int64_t k) {
        const uint32_t texel = FetchTexel<true>(ps, tex, true, s + k * kTexelOne, t);
        p[k] = BlendAlpha(modulate ? Modulate(texel, diffuse) : texel, p[k]);
    };
    for (int64_t k = begin; k < first; ++k)
        single(k);
    const uint32_t* ra = tex.Row(static_cast<int>(ClampIndex(iy, h)));
    const uint32_t* rb = tex.Row(static_cast<int>(ClampIndex(iy + 1, h)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(diffuse)), zero);
    const __m128i wx = _mm_set1_epi16(static_cast<short>(fx)), gx = _mm_set1_epi16(static_cast<short>(256 - fx));
    const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), gy = _mm_set1_epi16(static_cast<short>(256 - fy));
    // Two pixels' worth of taps in 16-bit lanes, filtered (and coloured).
    const auto filter = [&](__m128i a, __m128i b, __m128i c, __m128i d) {
        const __m128i top = LerpLanes(a, b, gx, wx);
        const __m128i bottom = LerpLanes(c, d, gx, wx);
        const __m128i out = LerpLanes(top, bottom, gy, wy);
        return modulate ? Div255Epi16(_mm_mullo_epi16(out, colour)) : out;
    };
    int64_t k = first;
    if (last - first >= 8 && HasAvx2())
        k = LinearRowAvx2(ra, rb, ix, k, last, p, fx, fy, diffuse);
    for (; k + 4 <= last; k += 4) {
        const int64_t i = ix + k;  // inside the row, as are the three texels after
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + i + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + i + 1));
        const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF)
            continue;
        const __m128i all = _mm_and_si128(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d)), alphaMask);
        const __m128i lo = filter(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero),
                                  _mm_unpacklo_epi8(d, zero));
        const __m128i hi = filter(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero),
                                  _mm_unpackhi_epi8(d, zero));
        if (!fades && _mm_movemask_epi8(_mm_cmpeq_epi32(all, alphaMask)) == 0xFFFF) {
            // Opaque taps filter to opaque texels, which replace the destination.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), _mm_packus_epi16(lo, hi));
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k),
                         _mm_packus_epi16(BlendAlphaLanes(lo, _mm_unpacklo_epi8(dv, zero)),
                                          BlendAlphaLanes(hi, _mm_unpackhi_epi8(dv, zero))));
    }
    for (; k < end; ++k)
        single(k);
    return true;
}
#endif

using SpanFunction = void (*)(const Shading&, uint32_t*, int, int, int);

template <bool kLinear, CombineKind kCombine> SpanFunction PickBlend(BlendKind blend)
{
    switch (blend) {
    case BlendKind::Off:
        return TexturedSpan<kLinear, kCombine, BlendKind::Off>;
    case BlendKind::Alpha:
        return TexturedSpan<kLinear, kCombine, BlendKind::Alpha>;
    case BlendKind::Additive:
        return TexturedSpan<kLinear, kCombine, BlendKind::Additive>;
    default:
        return TexturedSpan<kLinear, kCombine, BlendKind::Generic>;
    }
}

template <bool kLinear> SpanFunction PickCombine(CombineKind combine, BlendKind blend)
{
    switch (combine) {
    case CombineKind::Texel:
        return PickBlend<kLinear, CombineKind::Texel>(blend);
    case CombineKind::Modulate:
        return PickBlend<kLinear, CombineKind::Modulate>(blend);
    case CombineKind::Opaque:
        return PickBlend<kLinear, CombineKind::Opaque>(blend);
    default:
        return PickBlend<kLinear, CombineKind::Generic>(blend);
    }
}

// The specialised loop for an affine textured shading.
SpanFunction PickTexturedSpan(const Shading& sh)
{
    const PixelState& ps = *sh.state;
    const TextureStage& stage = ps.stage;
    CombineKind combine = CombineKind::Generic;
    const bool colourModulatesTexture = stage.colorArg1 == StageArgument::Texture && !stage.colorArg1AlphaReplicate &&
                                        stage.colorOp == StageOperation::Modulate;
    if (colourModulatesTexture && stage.alphaArg1 == StageArgument::Texture &&
        stage.alphaOp == StageOperation::Modulate)
        combine = sh.flat && sh.flatColour == kWhite ? CombineKind::Texel : CombineKind::Modulate;
    else if (colourModulatesTexture && stage.alphaArg1 == StageArgument::TextureFactor &&
             stage.alphaOp == StageOperation::SelectArg1)
        combine = CombineKind::Opaque;
    BlendKind blend = BlendKind::Generic;
    if (!ps.blend)
        blend = BlendKind::Off;
    else if (IsAlphaBlend(ps))
        blend = BlendKind::Alpha;
    else if (IsAdditive(ps))
        blend = BlendKind::Additive;
#if TOLVA_RASTER_SSE2
    if (ps.filter == TextureFilter::Linear && blend == BlendKind::Alpha && ps.addressU == TextureAddress::Clamp &&
        ps.addressV == TextureAddress::Clamp && (!ps.alphaTest || ps.alphaReference <= 1)) {
        if (combine == CombineKind::Texel)
            return LinearTexelAlphaSpan<false>;
        if (combine == CombineKind::Modulate && sh.flat)
            return LinearTexelAlphaSpan<true>;
    }
#endif
    return ps.filter == TextureFilter::Linear ? PickCombine<true>(combine, blend) : PickCombine<false>(combine, blend);
}

// Filtered texels blended by their alpha over the destination: the draws
// whose sources a filtered picture can keep (LinearTexelAlphaSpan's, whatever
// the processor).
bool KeepsFilteredSources(const Shading& sh)
{
    const PixelState& ps = *sh.state;
    if (ps.texture == nullptr || sh.perspective || !sh.flat || sh.unitStep || ps.filter != TextureFilter::Linear ||
        ps.addressU != TextureAddress::Clamp || ps.addressV != TextureAddress::Clamp || !ps.blend ||
        !IsAlphaBlend(ps) || (ps.alphaTest && ps.alphaReference > 1))
        return false;
    const TextureStage& stage = ps.stage;
    return stage.colorArg1 == StageArgument::Texture && !stage.colorArg1AlphaReplicate &&
           stage.colorOp == StageOperation::Modulate && stage.alphaArg1 == StageArgument::Texture &&
           stage.alphaOp == StageOperation::Modulate;
}

// The sources of pixels x0 .. x1 - 1 of row y, from `out` on: what the
// filtered spans blend.
void FilterSpan(const Shading& sh, uint32_t* out, int y, int x0, int x1)
{
#if TOLVA_RASTER_SSE2
    if (sh.flatColour == kWhite)
        LinearTexelAlphaSpan<false, true>(sh, out, y, x0, x1);
    else
        LinearTexelAlphaSpan<true, true>(sh, out, y, x0, x1);
#else
    const uint32_t diffuse = sh.flatColour;
    const PixelState& ps = *sh.state;
    const Surface& tex = *ps.texture;
    int64_t s = sh.s.At(x0, y), t = sh.t.At(x0, y);
    for (int x = x0; x < x1; ++x, s += sh.s.dx, t += sh.t.dx) {
        const uint32_t texel = FetchTexel<true>(ps, tex, true, s, t);
        out[x - x0] = diffuse == kWhite ? texel : Modulate(texel, diffuse);
    }
#endif
}

// The sources of an upright picture's area into `picture` (its size), as
// DrawUprightFiltered would blend them; false, writing nothing, for a draw
// that is not upright.
bool FilterUpright(const Shading& sh, const Rect& area, Surface& picture);

// The draw's sources, pixel by pixel, each part's rows with its own shading
// (no parts: every row of the area with `sh`). Pixels the draw does not
// cover (outside its triangles' rows) are transparent.
std::unique_ptr<Surface> FilterSources(const Shading& sh, const Rect& area, const CoverParts& parts)
{
    // Every pixel is written once: the sources, and transparent black where
    // the draw does not reach.
    auto picture = std::make_unique<Surface>(area.Width(), area.Height(), Surface::Contents::Unset);
    if (picture->IsEmpty())
        return nullptr;  // no memory for it: drawn as it comes
    // An upright picture's rows share their columns' taps and weights.
    const bool upright = parts.count == 0 && FilterUpright(sh, area, *picture);
    for (int y = area.top; y < area.bottom && !upright; ++y) {
        uint32_t* row = picture->Row(y - area.top);
        if (parts.count == 0) {
            FilterSpan(sh, row, y, area.left, area.right);
            continue;
        }
        // The parts' spans in this row, left to right (the triangles of a
        // quad lie on either side of their shared edge and never overlap).
        struct Piece {
            RowSpan span;
            const Shading* shading;
        } pieces[CoverParts::kMaxParts];
        int count = 0;
        for (int p = 0; p < parts.count; ++p) {
            const RowSpan span = parts.rows[p][y - area.top];
            if (span.x0 < span.x1)
                pieces[count++] = Piece{span, parts.shading[p]};
        }
        if (count == 2 && pieces[1].span.x0 < pieces[0].span.x0)
            std::swap(pieces[0], pieces[1]);
        int x = area.left;
        for (int k = 0; k < count; ++k) {
            const RowSpan& span = pieces[k].span;
            std::fill(row + (x - area.left), row + (span.x0 - area.left), 0u);
            FilterSpan(*pieces[k].shading, row + (span.x0 - area.left), y, span.x0, span.x1);
            x = span.x1;
        }
        std::fill(row + (x - area.left), row + area.Width(), 0u);
    }
    // The index of its transparent texels is made the second time it is
    // asked for: at once, for the first draw from the picture.
    picture->GetAlphaRuns();
    picture->GetAlphaRuns();
    return picture;
}

#if TOLVA_RASTER_SSE2
// Horizontal filtering of one texture row for every column of an upright
// rectangle: column k reads texels colA[k] and colB[k], the next one but
// at the picture's edges, where clamping makes them one (`pair` tells the
// two cases apart), weighted by fx[k]. Two columns a register, four 16-bit
// lanes each: the Lerp of a row of taps in LinearTexelAlphaSpan.
struct UprightColumns {
    std::vector<int32_t> colA, colB;
    std::vector<uint8_t> fx, pair;
    std::vector<uint8_t> pairs;  // per four columns: all four are pairs
    int count = 0;               // a multiple of four
};

// Column c's two taps in texture row `texels`, in the low half.
inline __m128i ColumnTaps(const UprightColumns& columns, const uint32_t* texels, size_t c)
{
    if (columns.pair[c])
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + columns.colA[c]));
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(texels[columns.colA[c]])),
                              _mm_cvtsi32_si128(static_cast<int>(texels[columns.colB[c]])));
}

// Columns c and c + 1 filtered from their taps.
inline __m128i FilterColumns(const UprightColumns& columns, size_t c, __m128i taps, __m128i nextTaps)
{
    const __m128i zero = _mm_setzero_si128();
    return SumHalves(_mm_mullo_epi16(_mm_unpacklo_epi8(taps, zero), PairWeights(columns.fx[c])),
                     _mm_mullo_epi16(_mm_unpacklo_epi8(nextTaps, zero), PairWeights(columns.fx[c + 1])));
}

void FilterTextureRow(const UprightColumns& columns, const uint32_t* texels, uint16_t* out)
{
    for (size_t c = 0; c < static_cast<size_t>(columns.count); c += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c),
                         FilterColumns(columns, c, ColumnTaps(columns, texels, c), ColumnTaps(columns, texels, c + 1)));
}
#endif

}  // namespace

#if TOLVA_RASTER_SSE2
// Upright filtered pictures (scaled or mirrored, not turned): along a row
// only s changes and down a column only t, so every row reads its taps in
// the same columns with the same weights, and the rows of a magnified
// picture that read the same two texture rows share their horizontal
// filtering. Each texture row is filtered once for the rectangle's columns;
// a pixel then filters two such rows vertically and is blended: the bytes of
// LinearTexelAlphaSpan.
namespace {

// Rows top .. bottom - 1, columns left .. right - 1, of an upright filtered
// picture into `out` (row y at out + (y - top) x pitch): blended over what
// is there, or, storing, the sources themselves (transparent black where
// every tap is transparent).
template <bool kStore>
bool UprightFiltered(const Shading& sh, int left, int top, int right, int bottom, uint32_t* out, int64_t pitch)
{
    if (left >= right || top >= bottom || sh.unitStep || sh.s.dy != 0 || sh.t.dx != 0 || !KeepsFilteredSources(sh))
        return false;
    const Surface& tex = *sh.state->texture;
    const int64_t w = tex.Width(), h = tex.Height();
    const int n = right - left;
    thread_local UprightColumns columns;
    columns.count = (n + 3) & ~3;
    const auto size = static_cast<size_t>(columns.count);
    columns.colA.resize(size);
    columns.colB.resize(size);
    columns.fx.resize(size);
    columns.pair.resize(size);
    // The columns past the rectangle's last (up to a multiple of four) are
    // filtered too, clamped, and never drawn.
    int64_t s = sh.s.At(left, top) - kTexelOne / 2;
    for (size_t k = 0; k < size; ++k, s += sh.s.dx) {
        const int64_t ix = s >> kTexelBits;
        columns.colA[k] = static_cast<int32_t>(ClampIndex(ix, w));
        columns.colB[k] = static_cast<int32_t>(ClampIndex(ix + 1, w));
        columns.fx[k] = static_cast<uint8_t>((s >> 24) & 0xFF);
        columns.pair[k] = ix >= 0 && ix < w - 1;
    }
    columns.pairs.resize(size / 4);
    for (size_t g = 0; g < size / 4; ++g)
        columns.pairs[g] = columns.pair[4 * g] && columns.pair[4 * g + 1] && columns.pair[4 * g + 2] &&
                           columns.pair[4 * g + 3];
    const uint32_t diffuse = sh.flatColour;
    const bool modulate = diffuse != kWhite;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(diffuse)), zero);
    // Pixels k .. k + 3 of row d from the filtered upper (a) and lower (b)
    // rows of their columns, two columns a register.
    const auto blend = [&](uint32_t* d, int k, __m128i a0, __m128i a1, __m128i b0, __m128i b1, __m128i gy, __m128i wy) {
        __m128i lo = LerpLanes(a0, b0, gy, wy);
        __m128i hi = LerpLanes(a1, b1, gy, wy);
        if (modulate) {
            lo = Div255Epi16(_mm_mullo_epi16(lo, colour));
            hi = Div255Epi16(_mm_mullo_epi16(hi, colour));
        }
        const int count = std::min(4, n - k);
        const __m128i src = _mm_packus_epi16(lo, hi);
        if (count < 4) {
            alignas(16) uint32_t sources[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(sources), src);
            for (int j = 0; j < count; ++j)
                d[k + j] = kStore ? sources[j] : BlendAlpha(sources[j], d[k + j]);
            return;
        }
        if constexpr (kStore) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), src);
            return;
        }
        // Opaque sources replace the destination.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alphaMask), alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), src);
            return;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                         _mm_packus_epi16(BlendAlphaLanes(lo, _mm_unpacklo_epi8(dv, zero)),
                                          BlendAlphaLanes(hi, _mm_unpackhi_epi8(dv, zero))));
    };
    const auto rowsOf = [&](int y, int64_t& ra, int64_t& rb, __m128i& gy, __m128i& wy) {
        const int64_t t = sh.t.At(left, y) - kTexelOne / 2;
        const int64_t iy = t >> kTexelBits;
        const uint32_t fy = static_cast<uint32_t>(t >> 24) & 0xFF;
        ra = ClampIndex(iy, h);
        rb = ClampIndex(iy + 1, h);
        wy = _mm_set1_epi16(static_cast<short>(fy));
        gy = _mm_set1_epi16(static_cast<short>(256 - fy));
    };

    if (std::abs(sh.t.dy) >= kTexelOne + kTexelOne / 2) {
        // Drawn much smaller down the rows: each row reads texture rows of
        // its own. Four columns' taps in both are read at once, and filtered
        // unless they are all transparent, which leaves the destination as
        // it is.
        const int32_t firstColumn = std::min(columns.colA.front(), columns.colA.back());
        const int64_t columnBytes = (std::max(columns.colB.front(), columns.colB.back()) - firstColumn + 1) * 4;
        for (int y = top; y < bottom; ++y) {
            int64_t ra, rb;
            __m128i gy, wy;
            rowsOf(y, ra, rb, gy, wy);
            const uint32_t* upper = tex.Row(static_cast<int>(ra));
            const uint32_t* lower = tex.Row(static_cast<int>(rb));
            if (y + 1 < bottom) {
                int64_t na, nb;
                __m128i ignored[2];
                rowsOf(y + 1, na, nb, ignored[0], ignored[1]);
                PrefetchBytes(tex.Row(static_cast<int>(na)) + firstColumn, columnBytes);
                PrefetchBytes(tex.Row(static_cast<int>(nb)) + firstColumn, columnBytes);
            }
            uint32_t* d = out + (y - top) * pitch;
            for (int k = 0; k < n; k += 4) {
                const auto c = static_cast<size_t>(k);
                __m128i a[4], b[4];
                if (columns.pairs[c / 4]) {
                    // Inside the texture: each column's two taps side by side.
#pragma GCC unroll 4
                    for (size_t j = 0; j < 4; ++j) {
                        a[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + columns.colA[c + j]));
                        b[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + columns.colA[c + j]));
                    }
                } else {
#pragma GCC unroll 4
                    for (size_t j = 0; j < 4; ++j) {
                        a[j] = ColumnTaps(columns, upper, c + j);
                        b[j] = ColumnTaps(columns, lower, c + j);
                    }
                }
                const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(a[0], a[1]), _mm_or_si128(a[2], a[3])),
                                                 _mm_or_si128(_mm_or_si128(b[0], b[1]), _mm_or_si128(b[2], b[3])));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alphaMask), zero)) == 0xFFFF) {
                    if constexpr (kStore)
                        std::fill_n(d + k, std::min(4, n - k), 0u);
                    continue;
                }
                blend(d, k, FilterColumns(columns, c, a[0], a[1]), FilterColumns(columns, c + 2, a[2], a[3]),
                      FilterColumns(columns, c, b[0], b[1]), FilterColumns(columns, c + 2, b[2], b[3]), gy, wy);
            }
        }
        return true;
    }

    // Two filtered texture rows, kept while the rows drawn read them.
    thread_local std::vector<uint16_t> filtered[2];
    int64_t held[2] = {-1, -1};
    for (std::vector<uint16_t>& f : filtered)
        f.resize(4 * size);
    const auto rowOf = [&](int64_t r) -> const uint16_t* {
        for (int i = 0; i < 2; ++i)
            if (held[i] == r)
                return filtered[i].data();
        return nullptr;
    };
    for (int y = top; y < bottom; ++y) {
        int64_t ra, rb;
        __m128i gy, wy;
        rowsOf(y, ra, rb, gy, wy);
        for (const int64_t r : {ra, rb}) {
            if (rowOf(r) != nullptr)
                continue;
            // Filter it into the slot that holds neither row this one needs.
            const int slot = held[0] == ra || held[0] == rb ? 1 : 0;
            FilterTextureRow(columns, tex.Row(static_cast<int>(r)), filtered[slot].data());
            held[slot] = r;
        }
        const uint16_t* upper = rowOf(ra);
        const uint16_t* lower = rowOf(rb);
        uint32_t* d = out + (y - top) * pitch;
        for (int k = 0; k < n; k += 4) {
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * k));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * k + 8));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * k));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * k + 8));
            // Filtered rows transparent there filter to transparent
            // sources, which leave the destination as it is.
            const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(b0, b1)), alphaLanes);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, zero)) == 0xFFFF) {
                if constexpr (kStore)
                    std::fill_n(d + k, std::min(4, n - k), 0u);
                continue;
            }
            blend(d, k, a0, a1, b0, b1, gy, wy);
        }
    }
    return true;
}

bool FilterUpright(const Shading& sh, const Rect& area, Surface& picture)
{
    return UprightFiltered<true>(sh, area.left, area.top, area.right, area.bottom, picture.Row(0), picture.Pitch());
}

}  // namespace

bool DrawUprightFiltered(const Shading& sh, Surface& target, int left, int top, int right, int bottom)
{
    return sh.state->texture != &target &&
           UprightFiltered<false>(sh, left, top, right, bottom, target.Row(top) + left, target.Pitch());
}
#else
bool DrawUprightFiltered(const Shading&, Surface&, int, int, int, int)
{
    return false;
}

namespace {

bool FilterUpright(const Shading&, const Rect&, Surface&)
{
    return false;
}

}  // namespace
#endif

namespace {

// Small draws (a glyph, an icon) cost less than keeping them would; a
// picture larger than a third of a screen is not kept either: its fresh
// memory costs more to fill than the few draws at rest that such a picture
// (a sign coming nearer, a scene zooming) gets from it.
constexpr int64_t kMinKeptPixels = 1024;
constexpr int64_t kMaxKeptPixels = int64_t{1} << 18;

}  // namespace

bool MayDrawFilteredFromCache(const Shading& sh, const Surface& target, int64_t pixels)
{
    return pixels >= kMinKeptPixels && KeepsFilteredSources(sh) && sh.state->texture != &target;
}

bool DrawFilteredFromCache(const Shading& sh, Surface& target, const Rect& area, const Rect& clip,
                           const int64_t* identity, int identityCount, TriangleCover* cover)
{
    if (identityCount < 0 || identityCount > kMaxIdentity || (identityCount > 0 && identity == nullptr))
        return false;
    if (area.Intersect(clip).IsEmpty() || !KeepsFilteredSources(sh) || sh.state->texture == &target)
        return false;
    // Draws seen this often unchanged are a picture at rest.
    constexpr int kSeenBeforeKept = 8;
    const int64_t pixels = int64_t{area.Width()} * area.Height();
    if (pixels < kMinKeptPixels || pixels > kMaxKeptPixels)
        return false;
    // Everything that decides the pixels: the texel gradients, the colour,
    // the area and, for triangles, what decides their coverage within it
    // (and the shading of a quad's second triangle).
    Surface::Filtered::Key key = {
        sh.s.ref,  sh.s.dx,  sh.s.dy,    sh.t.ref,    sh.t.dx,      sh.t.dy, int64_t{sh.flatColour},
        area.left, area.top, area.right, area.bottom, identityCount};
    static_assert(std::tuple_size_v<Surface::Filtered::Key> == 12 + kMaxIdentity);
    if (identityCount > 0)
        std::copy(identity, identity + identityCount, key.begin() + 12);
    std::vector<Surface::Filtered>& cache = sh.state->texture->FilteredCache();
    // Uses are counted, not kept in order: a lookup moves nothing.
    thread_local uint64_t uses = 0;
    auto found = std::find_if(cache.begin(), cache.end(), [&key](const Surface::Filtered& f) { return f.key == key; });
    if (found == cache.end()) {
        if (cache.size() >= Surface::Filtered::kMaxEntries) {
            // The least recently used makes room.
            auto oldest = std::min_element(
                cache.begin(), cache.end(),
                [](const Surface::Filtered& a, const Surface::Filtered& b) { return a.used < b.used; });
            *oldest = Surface::Filtered(key);
            found = oldest;
        } else {
            found = cache.emplace(cache.end(), key);
        }
        found->seen = 1;
        found->used = ++uses;
        return false;
    }
    Surface::Filtered& entry = *found;
    entry.used = ++uses;
    if (entry.Picture() == nullptr) {
        // A picture at rest is filtered once, into room made by the texture's least recently used,
        // unless every surface together keeps as much as they may.
        if (++entry.seen < kSeenBeforeKept ||
            Surface::Filtered::PixelsKept() + pixels > Surface::Filtered::kMaxPixelsInAll)
            return false;
        int64_t kept = pixels;
        for (const Surface::Filtered& f : cache)
            if (const Surface* picture = f.Picture())
                kept += int64_t{picture->Width()} * picture->Height();
        while (kept > Surface::Filtered::kMaxPixels) {
            Surface::Filtered* oldest = nullptr;
            for (Surface::Filtered& f : cache)
                if (&f != &entry && f.Picture() != nullptr && (oldest == nullptr || f.used < oldest->used))
                    oldest = &f;
            if (oldest == nullptr)
                break;
            kept -= int64_t{oldest->Picture()->Width()} * oldest->Picture()->Height();
            oldest->Drop();
            oldest->seen = 0;
        }
        Rect covered = area;
        CoverParts parts;
        if (cover != nullptr && !cover->Cover(covered, parts))
            return false;
        std::unique_ptr<Surface> sources = FilterSources(sh, covered, parts);
        if (sources == nullptr)
            return false;
        entry.Keep(std::move(sources));
        entry.area = covered;
    }
    const Surface& picture = *entry.Picture();
    const Rect& placed = entry.area;
    const Rect drawn = placed.Intersect(clip);
    const Surface::AlphaRuns* runs = picture.GetAlphaRuns();
    const int from = drawn.left - placed.left, to = drawn.right - placed.left;
    for (int y = drawn.top; y < drawn.bottom; ++y) {
        const int row = y - placed.top;
        const uint32_t* src = picture.Row(row);
        uint32_t* dst = target.Row(y) + placed.left;
        for (uint32_t r = runs->start[static_cast<size_t>(row)]; r < runs->start[static_cast<size_t>(row) + 1]; ++r) {
            const Surface::AlphaRuns::Run run = runs->runs[r];
            const int begin = std::max<int>(run.begin, from), end = std::min<int>(run.end, to);
#if TOLVA_RASTER_SSE2
            if (begin < end)
                BlendAlphaRow(src + begin, dst + begin, end - begin);
#else
            for (int x = begin; x < end; ++x)
                dst[x] = BlendAlpha(src[x], dst[x]);
#endif
        }
    }
    return true;
}

void FillConstantRun(const PixelState& state, uint32_t source, uint32_t* pixels, int count)
{
    if (PassesAlphaTest(state, source))
        ConstantRun(state, source, pixels, count);
}

namespace {

// Where the clip rectangle lies within this reach of the origin, a span's
// line is never cut by the guard band inside it: the span loops draw what
// the line would. Larger targets draw their spans as lines.
constexpr int32_t kSpanReach = 15000;

// Source over destination for a few pixels (glyph runs are mostly one pixel
// long: the set-up of the four-pixel loop would cost more than it saves).
// Opaque runs do not read the destination.
inline void BlendAlphaShortRun(uint32_t src, uint32_t* p, int n)
{
    const uint32_t a = src >> 24;
    if (a == 0)
        return;
    if (a == 255) {
        std::fill_n(p, n, src);
        return;
    }
#if TOLVA_RASTER_SSE2
    // One pixel in the low four 16-bit lanes: the formula of BlendAlphaLanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src)), zero);
    const __m128i alpha = _mm_shufflelo_epi16(s, 0xFF);
    const __m128i sa = _mm_mullo_epi16(s, alpha);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    int i = 0;
    do {
        const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[i])), zero);
        const __m128i out = Div255Epi16(_mm_add_epi16(sa, _mm_mullo_epi16(d, ia)));
        p[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
    } while (++i < n);
#else
    const uint32_t ia = 255 - a;
    const uint32_t srb = (src & 0x00FF00FFu) * a;
    const uint32_t sag = ((src >> 8) & 0x00FF00FFu) * a;
    for (int i = 0; i < n; ++i) {
        const uint32_t d = p[i];
        p[i] = Div255Lanes(srb + (d & 0x00FF00FFu) * ia) | (Div255Lanes(sag + ((d >> 8) & 0x00FF00FFu) * ia) << 8);
    }
#endif
}

enum class SpanBlend { Replace, Alpha, Other };

// The span loop for one blend: placing and clipping, the palette, the
// stage's source colour, the alpha test (when it can reject a colour that
// the blend would not leave alone anyway), then the pixels.
template <SpanBlend kBlend, bool kPlainStage, bool kAlphaTest>
void SpanLoop(const PixelState& ps, const SpanList& list, Surface& target, const Rect& clip)
{
    // The clip relative to the origin, so that a span's own numbers are
    // compared. Everything the loop needs is in locals: the pixel stores
    // could otherwise alias the list and force it to be read again.
    const int64_t left = int64_t{clip.left} - list.originX, right = int64_t{clip.right} - list.originX;
    const int64_t top = int64_t{clip.top} - list.originY;
    const uint32_t rows = static_cast<uint32_t>(clip.bottom - clip.top);
    const uint32_t* const palette = list.palette;
    const uint32_t paletteSize = list.paletteSize;
    const uint32_t reference = ps.alphaReference;
    // The offset of pixel (originX, clip.top): a span adds its row within
    // the clip and its column from the origin.
    const int64_t pitch = target.Pitch();
    const int64_t base = int64_t{clip.top} * pitch + list.originX;
    uint32_t* const pixels = target.Pixels();
    uint32_t lastDiffuse = 0, lastSource = CombineStage(ps, kWhite, 0);
    const PaletteSpan* const end = list.spans + list.count;
    for (const PaletteSpan* span = list.spans; span != end; ++span) {
        // Rows outside the clip wrap round to large numbers: one test.
        const uint32_t y = static_cast<uint32_t>(span->y - top);
        if (y >= rows || span->colour >= paletteSize)
            continue;
        const int64_t x0 = std::max<int64_t>(span->x0, left), x1 = std::min<int64_t>(span->x1, right);
        if (x0 >= x1)
            continue;
        uint32_t source = palette[span->colour];
        if constexpr (!kPlainStage) {
            if (source != lastDiffuse) {
                lastDiffuse = source;
                lastSource = CombineStage(ps, kWhite, source);
            }
            source = lastSource;
        }
        if constexpr (kAlphaTest) {
            if ((source >> 24) < reference)
                continue;
        }
        uint32_t* p = pixels + (base + int64_t{y} * pitch + x0);
        const int n = static_cast<int>(x1 - x0);
        if constexpr (kBlend == SpanBlend::Replace) {
            std::fill_n(p, n, source);
        } else if constexpr (kBlend == SpanBlend::Alpha) {
            if (n < 8)
                BlendAlphaShortRun(source, p, n);
            else
                ConstantRun(ps, source, p, n);
        } else {
            ConstantRun(ps, source, p, n);
        }
    }
}

template <SpanBlend kBlend, bool kPlainStage>
void SpanLoopFor(const PixelState& ps, const SpanList& list, Surface& target, const Rect& clip)
{
    // Source over destination leaves a pixel as it is for alpha 0: a test
    // against 1 or less changes nothing there.
    const bool test = ps.alphaTest && (kBlend != SpanBlend::Alpha || ps.alphaReference > 1);
    if (test)
        SpanLoop<kBlend, kPlainStage, true>(ps, list, target, clip);
    else
        SpanLoop<kBlend, kPlainStage, false>(ps, list, target, clip);
}

template <bool kPlainStage>
void SpanLoopFor(const PixelState& ps, const SpanList& list, Surface& target, const Rect& clip)
{
    if (!ps.blend)
        SpanLoopFor<SpanBlend::Replace, kPlainStage>(ps, list, target, clip);
    else if (IsAlphaBlend(ps))
        SpanLoopFor<SpanBlend::Alpha, kPlainStage>(ps, list, target, clip);
    else
        SpanLoopFor<SpanBlend::Other, kPlainStage>(ps, list, target, clip);
}

}  // namespace

void DrawSpans(const PixelState& ps, const SpanList& list, Surface& target, const Rect& clip)
{
    if (!ps.fastPaths || ps.texture != nullptr || clip.right > kSpanReach || clip.bottom > kSpanReach) {
        for (uint32_t i = 0; i < list.count; ++i)
            DrawSpanAsLine(ps, list, i, target, clip);
        return;
    }
    // Without a texture the default stage gives the diffuse colour itself.
    if (ps.stage == TextureStage{})
        SpanLoopFor<true>(ps, list, target, clip);
    else
        SpanLoopFor<false>(ps, list, target, clip);
}

bool ShadeFastSpan(const Shading& sh, uint32_t* row, int y, int x0, int x1)
{
    const PixelState& ps = *sh.state;
    if (sh.constantSource) {
        ConstantSpan(sh, row + x0, x1 - x0);
        return true;
    }
    if (sh.unitStep && TexelRowSpan(sh, row, y, x0, x1))
        return true;
#if TOLVA_RASTER_SSE2
    if (sh.unitStep && LinearRowSpan(sh, row, y, x0, x1))
        return true;
#endif
    if (ps.texture != nullptr && !sh.perspective) {
        PickTexturedSpan(sh)(sh, row, y, x0, x1);
        return true;
    }
    return false;
}

}  // namespace platform::raster
