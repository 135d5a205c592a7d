// Feeds arbitrary bytes to both readers of animation files, then loads them
// as an animated texture (over a small atlas) and draws every frame, plain,
// flipped and inside a source rectangle, on a headless screen. Counts must
// stay within the bytes given and drawing must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "render/animated_texture.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "tests/render/image_test_support.h"

namespace {

void CheckCounts(const TAnimationData& data, size_t size)
{
    size_t points = 0;
    for (const TAnimationFrame& frame : data.frames)
        points += frame.points.size();
    if (data.frames.size() > size || points > size)
        std::abort();
}

void DrawFrames(const std::shared_ptr<TAnimatedTexture>& texture)
{
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginDraw())
        return;
    renderer->Begin2d();
    const int32_t count = texture->GetFrameCount();
    for (int32_t frame = -1; frame < count && frame < 64; ++frame) {
        texture->SetFrame(frame);
        texture->GetWidth();
        int32_t x = 0, y = 0;
        texture->GetPoint("hand", x, y);
        for (int32_t flags : {0, 1, 2, 3}) {
            TDrawParams params(TVec2(20.0f, 12.0f), 0.75f, 1.5f, flags);
            texture->Draw(params);
        }
        TDrawParams part(TVec2(8.0f, 8.0f), 1.0f, 1.0f, TDrawParams::kUseSourceRect);
        part.sourceRect = TRect(1, 1, 5, 4);
        texture->Draw(part);
    }
    renderer->End2d();
    renderer->EndFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<TAssetManager> manager;
    static std::string atlas;
    if (!manager) {
        manager = std::make_unique<TAssetManager>();
        TRenderer* renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(40, 24));
        renderer->PushClipRect(TRect(0, 0, 40, 24));
        std::vector<uint32_t> pixels(16 * 8);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010203u);
        atlas = image_test::WriteRgbaPng(16, 8, pixels);
        RegisterMemoryFile("fuzzatlas.png", atlas.data(), static_cast<int>(atlas.size()));
    }

    TAnimationData binary;
    ReadAnimationBinary(data, size, binary);
    CheckCounts(binary, size);
    TAnimationData xml;
    ReadAnimationXml(reinterpret_cast<const char*>(data), size, xml);

    // The same bytes as files of both forms, their image replaced by the atlas.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"fuzz.anm", "fuzz.xml"}) {
        RegisterMemoryFile(name, bytes.data(), static_cast<int>(bytes.size()));
        if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "fuzzatlas.png", ""))
            DrawFrames(texture);
        RegisterMemoryFile(name, nullptr, 0);
    }
    return 0;
}
