// One 1024 x 768 frame: a full-screen opaque background, 100 alpha-blended
// 64 x 64 sprites, 2,000 one-pixel-high text spans and 10 scaled, rotated
// quads; drawn by our rasteriser (as the renderer drives it), by SDL2's own
// software renderer (SDL_RenderGeometry into a surface), and a memcpy of the
// frame as the floor. Run on one core; times are per frame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/raster_device.h"
#include "platform/raster_surface.h"

namespace {

using platform::BlendFactor;
using platform::LitVertex;
using platform::Matrix4;
using platform::PrimitiveType;
using platform::RasterDevice;
using platform::Surface;
using platform::TextureStage;
using platform::VertexFormat;

constexpr int kWidth = 1024, kHeight = 768;

// A linear congruential step that updates `state` in place and returns its top 24 bits, because
// the low bits of a power-of-two-modulus generator repeat with short periods; a fixed seed gives
// the same scene on every run.
uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

struct Point {
  float x, y;
};

// The scene, fixed once.
struct Scene {
  Surface background{1024, 1024};  // power-of-two surface, 1024 x 768 image
  Surface sprite{64, 64};
  struct Sprite {
    float x, y;
  };
  struct Span {
    float x, y, w;
    uint32_t colour;
  };
  struct Rotated {
    Point corners[4];
  };
  std::vector<Sprite> sprites;
  std::vector<Span> spans;
  std::vector<Rotated> rotated;

  // Background pixels: red is x / 4, green is y / 3 and blue is (x + y) & 0xFF, so x = 1023 and y
  // = 767 give 255 in red and green; rows 768 to 1023 of the surface are never written.
  Scene() {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        background.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>((x / 4) << 16 | (y / 3) << 8 | ((x + y) & 0xFF)));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Distance from the sprite's centre at (31.5, 31.5): fully opaque within radius 24, fading
        // linearly to clear at 32. For example, d = 28 gives a = 0.5 and alpha 127, and the
        // corners (d of about 44.5) stay transparent.
        const float dx = x - 31.5f, dy = y - 31.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = d < 24.0f ? 1.0f : (d < 32.0f ? (32.0f - d) / 8.0f : 0.0f);
        const uint32_t alpha = static_cast<uint32_t>(a * 255.0f);
        // x * 4 and y * 4 reach at most 252, so each fits its 8-bit channel.
        sprite.SetPixel(x, y, alpha << 24 | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x80);
      }
    uint32_t rng = 12345;
    for (int i = 0; i < 100; ++i)
      sprites.push_back({static_cast<float>(Next(rng) % (kWidth - 64)), static_cast<float>(Next(rng) % (kHeight - 64))});
    for (int i = 0; i < 2000; ++i) {
      // About one span in four is blended, with alpha 128 to 255; the rest are opaque. The extra
      // Next call is made only on the blended branch, so every later value depends on these
      // choices.
      const uint32_t alpha = (Next(rng) % 4 == 0) ? 128 + Next(rng) % 128 : 255;
      // The mask keeps each channel below 64 (dark text). x stays below 992 and widths run from 1
      // to 24, so a span ends by x 1015.
      spans.push_back({static_cast<float>(Next(rng) % (kWidth - 32)), static_cast<float>(Next(rng) % kHeight),
                       static_cast<float>(1 + Next(rng) % 24), alpha << 24 | (Next(rng) & 0x3F3F3F)});
    }
    for (int i = 0; i < 10; ++i) {
      const float cx = static_cast<float>(100 + Next(rng) % (kWidth - 200));
      const float cy = static_cast<float>(100 + Next(rng) % (kHeight - 200));
      const float scale = 1.5f + static_cast<float>(Next(rng) % 100) / 66.0f;  // 1.5 .. 3
      // Angles from 0 to 6.27 radians, just short of a full turn, in steps of 0.01.
      const float angle = static_cast<float>(Next(rng) % 628) / 100.0f;
      const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
      Rotated r;
      const Point local[4] = {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};
      for (int k = 0; k < 4; ++k)
        r.corners[k] = {cx + local[k].x * c - local[k].y * s, cy + local[k].x * s + local[k].y * c};
      rotated.push_back(r);
    }
  }
};

// A function-local static: the scene is built on the first call and shared by every benchmark, so
// its construction is never timed.
const Scene& GetScene() {
  static const Scene scene;
  return scene;
}

// ---- Our rasteriser, driven as the renderer drives it -----------------------

Matrix4 Ortho2d() {
  // Maps pixel x from 0.5 to 1024.5 onto -1 to 1, and y from 0.5 (top, +1) to 768.5 (bottom, -1),
  // with the translation stored in row 3. Worked check: x = 0.5 gives 2 * 0.5 / 1024 - 1025 / 1024
  // = -1.
  const float l = 0.5f, r = kWidth + 0.5f, t = 0.5f, b = kHeight + 0.5f;
  Matrix4 m{};
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = 1.0f;
  m.m[3][3] = 1.0f;
  m.m[3][0] = (l + r) / (l - r);
  m.m[3][1] = (t + b) / (b - t);
  return m;
}

// Mode 1 draws opaque: blending is off and alpha is taken from the texture factor, which
// SetUpDevice sets to opaque white. Any other mode blends by source alpha over the frame.
void SetMode(RasterDevice& device, int mode) {
  TextureStage stage;
  if (mode == 1) {
    device.SetBlendEnabled(false);
    stage.alphaArg1 = platform::StageArgument::TextureFactor;
    stage.alphaOp = platform::StageOperation::SelectArg1;
  } else {
    device.SetBlendEnabled(true);
    device.SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha);
  }
  device.SetTextureStage(stage);
}

// Texture coordinates follow the corners, (u0, v0) at c[0] round to (u0, v1) at c[3], so callers
// must list the corners in order around the quad for the fan to cover it.
void DrawQuad(RasterDevice& device, const Matrix4& projection, const Point c[4], float u0, float v0,
              float u1, float v1, uint32_t diffuse) {
  // The renderer sets the projection before every 2D draw.
  device.SetTransform(platform::TransformState::Projection, projection);
  const LitVertex v[4] = {{c[0].x, c[0].y, 0.1f, 0.5f, diffuse, 0xFF000000u, u0, v0},
                          {c[1].x, c[1].y, 0.1f, 0.5f, diffuse, 0xFF000000u, u1, v0},
                          {c[2].x, c[2].y, 0.1f, 0.5f, diffuse, 0xFF000000u, u1, v1},
                          {c[3].x, c[3].y, 0.1f, 0.5f, diffuse, 0xFF000000u, u0, v1}};
  // A four-vertex fan gives the triangles (0, 1, 2) and (0, 2, 3), the same split that SdlQuad
  // spells out with indices.
  device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Lit, v, 4);
}

// The parts of the frame, drawn in this order.
enum Part : int { kBackground = 1, kSprites = 2, kSpans = 4, kRotated = 8, kAllParts = 15 };

// `parts` is a bitmask of Part values, for example kSpans alone (4) or kAllParts (15). Blending is
// switched on after the background whatever `parts` holds, so every later part blends.
void DrawFrame(RasterDevice& device, const Scene& scene, const Matrix4& projection, int parts = kAllParts) {
  if (parts & kBackground) {
    // Background, opaque.
    device.SetTexture(&scene.background);
    SetMode(device, 1);
    const Point full[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    // v1 is 0.75 because the image fills only 768 of the surface's 1024 rows.
    DrawQuad(device, projection, full, 0, 0, 1.0f, 0.75f, 0xFFFFFFFFu);
  }
  SetMode(device, 0);
  if (parts & kSprites) {
    device.SetTexture(&scene.sprite);
    for (const auto& s : scene.sprites) {
      const Point c[4] = {{s.x, s.y}, {s.x + 64, s.y}, {s.x + 64, s.y + 64}, {s.x, s.y + 64}};
      DrawQuad(device, projection, c, 0, 0, 1, 1, 0xFFFFFFFFu);
    }
  }
  if (parts & kSpans) {
    // Text spans: untextured.
    device.SetTexture(nullptr);
    for (const auto& s : scene.spans) {
      const Point c[4] = {{s.x, s.y}, {s.x + s.w, s.y}, {s.x + s.w, s.y + 1}, {s.x, s.y + 1}};
      DrawQuad(device, projection, c, 0, 0, 1, 1, s.colour);
    }
  }
  if (parts & kRotated) {
    // Scaled, rotated quads, filtered.
    device.SetTexture(&scene.sprite);
    for (const auto& r : scene.rotated) DrawQuad(device, projection, r.corners, 0, 0, 1, 1, 0xFFFFFFFFu);
  }
}

// State set once per benchmark. Clamped addressing keeps filtered edges from sampling the far side
// of a texture, and linear filtering applies to every textured draw, the background included.
void SetUpDevice(RasterDevice& device, Surface& frame) {
  device.SetRenderTarget(&frame);
  device.SetClipping(false);
  device.SetCullMode(platform::CullMode::None);
  device.SetTextureAddress(platform::TextureAddress::Clamp, platform::TextureAddress::Clamp);
  device.SetTextureFilter(platform::TextureFilter::Linear);
  device.SetAlphaTest(true, 1);
  device.SetTextureFactor(0xFFFFFFFFu);
}

void BM_RasterFrame(benchmark::State& state) {
  const Scene& scene = GetScene();
  Surface frame(kWidth, kHeight);
  RasterDevice device;
  SetUpDevice(device, frame);
  // range(0) is the "fast" argument: the two registrations below run the frame with fast paths on
  // (1) and off (0).
  device.SetFastPathsEnabled(state.range(0) != 0);
  const Matrix4 projection = Ortho2d();
  for (auto _ : state) {
    DrawFrame(device, scene, projection);
    // Marking the pixels as used and clobbering memory keeps the compiler from discarding the
    // drawing. The frame is not cleared between iterations; the opaque full-screen background
    // overwrites it.
    benchmark::DoNotOptimize(frame.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RasterFrame)->Arg(1)->ArgName("fast")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterFrame)->Arg(0)->ArgName("fast")->Unit(benchmark::kMillisecond);

// Each part of the frame alone (fast paths on), to see where the time goes.
void BM_RasterPart(benchmark::State& state) {
  const Scene& scene = GetScene();
  Surface frame(kWidth, kHeight);
  // A flat colour, so that parts drawn without the background blend over known pixels rather than
  // an uninitialised frame.
  frame.Fill(0xFF204060u);
  RasterDevice device;
  SetUpDevice(device, frame);
  const Matrix4 projection = Ortho2d();
  // One single-bit Part value per run, as registered below.
  const int part = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DrawFrame(device, scene, projection, part);
    benchmark::DoNotOptimize(frame.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RasterPart)
    ->ArgName("part")
    ->Arg(kBackground)
    ->Arg(kSprites)
    ->Arg(kSpans)
    ->Arg(kRotated)
    ->Unit(benchmark::kMicrosecond);

// A frame and a device that blend the sprite, filtered, over a flat colour.
struct SpriteTarget {
    Surface frame{kWidth, kHeight};
    RasterDevice device;
    Matrix4 projection = Ortho2d();
    // The device is left blending with the sprite bound, so the benchmarks that use this only need
    // DrawQuad.
    SpriteTarget()
    {
        frame.Fill(0xFF204060u);
        SetUpDevice(device, frame);
        SetMode(device, 0);
        device.SetTexture(&GetScene().sprite);
    }
};

// Twenty copies of the 64 x 64 sprite at `percent` of its size, turned by
// `angle`, filtered and blended, moving off the pixel grid from one
// iteration to the next (a picture at rest would be drawn from the filtered
// texels kept for it). Counter: ns_per_pixel, over the pixels of the
// sprite's squares.
void MovingSprites(benchmark::State& state, float angle)
{
    SpriteTarget target;
    RasterDevice& device = target.device;
    const Matrix4& projection = target.projection;
    // Side length in pixels: 45 percent gives 28.8 and 300 percent gives 192.
    const float size = 64.0f * static_cast<float>(state.range(0)) / 100.0f;
    // Half-side vectors rotated by `angle`. At angle 0, c is size / 2 and s is 0, so the corners
    // form an upright square centred on (x, y).
    const float c = std::cos(angle) * size / 2.0f, s = std::sin(angle) * size / 2.0f;
    double pixels = 0.0;
    int step = 0;
    for (auto _ : state) {
        // The shift steps by 0.023 px and wraps after 997 steps (at most about 22.9 px), so each
        // iteration places the copies at a new sub-pixel offset.
        const float shift = static_cast<float>(++step % 997) * 0.023f;
        for (int i = 0; i < 20; ++i) {
            // A 5 x 4 grid with non-integer spacing, so the copies sit at different sub-pixel
            // phases. At 300 percent (192 px) neighbouring copies overlap.
            const float x = 30.0f + static_cast<float>(i % 5) * 150.37f + shift + size / 2.0f;
            const float y = 20.0f + static_cast<float>(i / 5) * 150.71f + shift + size / 2.0f;
            const Point corners[4] = {
                {x - c + s, y - s - c}, {x + c + s, y + s - c}, {x + c - s, y + s + c}, {x - c - s, y - s + c}};
            DrawQuad(device, projection, corners, 0, 0, 1, 1, 0xFFFFFFFFu);
            // Counts the square's full area, size squared, per copy, whatever part of it is
            // transparent.
            pixels += static_cast<double>(size) * size;
        }
        benchmark::DoNotOptimize(target.frame.Pixels());
        benchmark::ClobberMemory();
    }
    // kIsRate divides by elapsed seconds and kInvert turns the result over, so the counter reads
    // seconds per 1e-9 pixels, that is, nanoseconds per pixel.
    state.counters["ns_per_pixel"] = benchmark::Counter(pixels * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Upright (scaled, not turned): shrunk, each row reads texture rows of its
// own; magnified, rows share theirs.
void BM_RasterUpright(benchmark::State& state)
{
    MovingSprites(state, 0.0f);
}
BENCHMARK(BM_RasterUpright)->ArgName("percent")->Arg(45)->Arg(90)->Arg(300)->Unit(benchmark::kMicrosecond);

// Turned a little (0.15 radians): the filtered spans of turned pictures.
void BM_RasterTurned(benchmark::State& state)
{
    MovingSprites(state, 0.15f);
}
BENCHMARK(BM_RasterTurned)->ArgName("percent")->Arg(45)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// A pile of pictures at rest, turned: 48 copies of the sprite, each turned
// its own way, drawn again and again under a small scissor (a frame that
// changed near them): what each draw costs besides its pixels.
void BM_RasterPile(benchmark::State& state)
{
    SpriteTarget target;
    RasterDevice& device = target.device;
    const Matrix4& projection = target.projection;
    struct Piece {
        Point corners[4];
    };
    std::vector<Piece> pile;
    uint32_t rng = 99;
    for (int i = 0; i < 48; ++i) {
        // Centres lie in a 200 x 200 area; with half-side 40, each piece is an 80 x 80 square, so
        // the pieces overlap heavily.
        const float cx = 200.0f + static_cast<float>(Next(rng) % 200),
                    cy = 300.0f + static_cast<float>(Next(rng) % 200);
        const float angle = static_cast<float>(Next(rng) % 628) / 100.0f;
        const float c = std::cos(angle) * 40.0f, s = std::sin(angle) * 40.0f;
        pile.push_back(
            {{{cx - c + s, cy - s - c}, {cx + c + s, cy + s - c}, {cx + c - s, cy + s + c}, {cx - c - s, cy - s + c}}});
    }
    // The scissor stays set for every draw in the loop below.
    device.SetScissor(platform::Rect{280, 380, 320, 420});
    for (auto _ : state) {
        for (const Piece& p : pile)
            DrawQuad(device, projection, p.corners, 0, 0, 1, 1, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(target.frame.Pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RasterPile)->Unit(benchmark::kMicrosecond);

// ---- SDL2's software renderer ------------------------------------------------

SDL_Texture* MakeTexture(SDL_Renderer* renderer, const Surface& s, int w, int h, SDL_BlendMode blend,
                         SDL_ScaleMode scale) {
  // Static ARGB8888 textures, filled once from the Surface's packed alpha-red-green-blue pixels.
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (t == nullptr) return nullptr;
  // The pitch is in bytes, so Pitch() counts pixels. The background texture is 1024 x 768, so only
  // the surface's first 768 rows are copied.
  SDL_UpdateTexture(t, nullptr, s.Pixels(), s.Pitch() * 4);
  SDL_SetTextureBlendMode(t, blend);
  SDL_SetTextureScaleMode(t, scale);
  return t;
}

void SdlQuad(SDL_Renderer* renderer, SDL_Texture* texture, const Point c[4], float u0, float v0, float u1,
             float v1, uint32_t argb) {
  // SDL_Color is ordered red, green, blue, alpha, so 0x80102030 becomes r 0x10, g 0x20, b 0x30, a
  // 0x80.
  const SDL_Color colour{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                         static_cast<Uint8>(argb >> 24)};
  const SDL_Vertex v[4] = {{{c[0].x, c[0].y}, colour, {u0, v0}},
                           {{c[1].x, c[1].y}, colour, {u1, v0}},
                           {{c[2].x, c[2].y}, colour, {u1, v1}},
                           {{c[3].x, c[3].y}, colour, {u0, v1}}};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer, texture, v, 4, kIndices, 6);
}

void BM_SdlSoftwareFrame(benchmark::State& state) {
  const Scene& scene = GetScene();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  // The renderer is made only when the surface exists; on failure the run is skipped with SDL's
  // message, and whatever was made is freed.
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return;
  }
  // Unlike the rasteriser, this background texture holds exactly 768 rows, so its quad uses v1 =
  // 1.
  SDL_Texture* background = MakeTexture(renderer, scene.background, kWidth, kHeight, SDL_BLENDMODE_NONE,
                                        SDL_ScaleModeNearest);
  SDL_Texture* sprite = MakeTexture(renderer, scene.sprite, 64, 64, SDL_BLENDMODE_BLEND, SDL_ScaleModeNearest);
  // The rotated quads get their own linearly scaled copy of the sprite; the upright sprites use
  // nearest sampling.
  SDL_Texture* filtered = MakeTexture(renderer, scene.sprite, 64, 64, SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    const Point full[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    SdlQuad(renderer, background, full, 0, 0, 1, 1, 0xFFFFFFFFu);
    for (const auto& s : scene.sprites) {
      const Point c[4] = {{s.x, s.y}, {s.x + 64, s.y}, {s.x + 64, s.y + 64}, {s.x, s.y + 64}};
      SdlQuad(renderer, sprite, c, 0, 0, 1, 1, 0xFFFFFFFFu);
    }
    for (const auto& s : scene.spans) {
      const Point c[4] = {{s.x, s.y}, {s.x + s.w, s.y}, {s.x + s.w, s.y + 1}, {s.x, s.y + 1}};
      SdlQuad(renderer, nullptr, c, 0, 0, 1, 1, s.colour);
    }
    for (const auto& r : scene.rotated) SdlQuad(renderer, filtered, r.corners, 0, 0, 1, 1, 0xFFFFFFFFu);
    // Flushing makes the renderer carry out its batched commands, so the drawing happens inside
    // the timed iteration.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(surface->pixels);
    benchmark::ClobberMemory();
  }
  // Textures are released before their renderer, and the renderer before the surface it draws
  // into.
  SDL_DestroyTexture(filtered);
  SDL_DestroyTexture(sprite);
  SDL_DestroyTexture(background);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlSoftwareFrame)->Unit(benchmark::kMillisecond);

// ---- The floor: copying the frame once ------------------------------------------

void BM_MemcpyFrame(benchmark::State& state) {
  // One frame's worth of pixels, 1024 x 768 x 4 = 3,145,728 bytes, copied once per iteration.
  std::vector<uint32_t> from(kWidth * kHeight, 0x12345678u), to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
