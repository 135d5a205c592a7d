// Feeds arbitrary bytes to both image decoders and to the texture store's
// loader (decode, pad, upload), as a PNG and as a JPEG file, and through the
// loader's picture-with-mask path: the bytes as picture and mask at once, as
// the mask of a good picture, as a picture with a good mask and with a mask
// that is missing. A decoded image must have a consistent size and a buffer
// of side x side pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "render/dx_texture_data.h"
#include "render/image_decoder.h"
#include "tests/render/image_test_support.h"

namespace {

void CheckImage(const TDecodedImage& image, uint32_t maxSide)
{
    if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide ||
        image.side != PowerOfTwoAtLeast(image.width > image.height ? image.width : image.height) ||
        image.pixels.size() != static_cast<size_t>(image.side) * image.side)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kEmpty = 0;
    if (data == nullptr)
        data = &kEmpty;
    if (size > 0x7FFFFFFF)
        return 0;
    const int length = static_cast<int>(size);
    RegisterMemoryFile("fuzz/image.png", data, length);
    RegisterMemoryFile("fuzz/image.jpg", data, length);

    TDecodedImage image;
    if (DecodePng("fuzz/image.png", image))
        CheckImage(image, kMaxImageSide);
    if (DecodeJpeg("fuzz/image.jpg", image))
        CheckImage(image, kMaxImageSide);

    TDxTextureData png;
    png.SetFlags(kTextureAlphaFromFile);
    png.Load("fuzz/image.png");
    TDxTextureData jpeg;
    jpeg.Load("fuzz/image.jpg?alpha");

    static const std::string good = image_test::WriteRgbaPng(16, 8, std::vector<uint32_t>(16 * 8, 0x80FF8040u));
    RegisterMemoryFile("fuzz/good.png", good.data(), static_cast<int>(good.size()));
    for (const char* picture : {"fuzz/image.png", "fuzz/image.jpg", "fuzz/good.png"}) {
        for (const char* mask : {"fuzz/image.png", "fuzz/image.jpg", "fuzz/good.png", "fuzz/none"}) {
            TDxTextureData masked;
            masked.SetFlags(kTextureAlpha);
            masked.Load(picture, mask);
        }
    }

    RegisterMemoryFile("fuzz/image.png", nullptr, 0);
    RegisterMemoryFile("fuzz/image.jpg", nullptr, 0);
    return 0;
}
