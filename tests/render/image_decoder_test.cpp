/*
 * Tests the PNG and JPEG decoders by writing images with libpng and libjpeg into memory,
 * registering them by name as memory files, and decoding them by that name. Each decoded image is
 * a square buffer of 0xAARRGGBB words. Every pixel is compared with values computed from the
 * written samples, with libjpeg's own decode, or with the RGBA bytes stored beside another
 * encoder's PNGs. Further cases cover the power-of-two side, gamma correction, the size limits
 * checked at the header, and the decoders that write into rows the caller supplies through a
 * TPixelTarget callback. They also check that missing, foreign, damaged and corpus files are
 * refused with the output left empty.
 */
#include "render/image_decoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/file_system.h"
#include "tests/render/image_test_support.h"

namespace {

using image_test::MemoryFiles;
using image_test::PngSpec;

// Resetting the file system before and after each test means no test sees names another test
// registered.
class ImageDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFileSystem(); }
    void TearDown() override { ResetFileSystem(); }
    // Each test registers its files here. Add under a name already present first unregisters the
    // old bytes, so loops that reuse one name (s.png, gamma.png, bad.jpg, corpus/file) decode only
    // the newest content.
    MemoryFiles files;
};

// Every pixel of the buffer outside the image is transparent black.
void ExpectZeroPadding(const TDecodedImage& image)
{
    // The buffer holds side × side words, not width × height, so a 13 × 7 image occupies 256 words
    // with 165 of them padding.
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.side) * image.side);
    int wrong = 0;
    for (uint32_t y = 0; y < image.side; ++y)
        for (uint32_t x = 0; x < image.side; ++x)
            if ((x >= image.width || y >= image.height) && image.Pixel(x, y) != 0)
                ++wrong;
    // Padding must be 0, i.e. alpha 0 as well as black, not merely some colour the image never
    // uses.
    EXPECT_EQ(wrong, 0) << "padding pixels that are not transparent black";
}

// The arguments are expected to be 0–255; a larger value would spill into the neighbouring
// channel's byte.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The side is the smallest power of two not below n, and 0 still gets side 1: e.g. 300 lies
// between 256 and 512, so the side is 512.
TEST(PowerOfTwo, SmallestNotBelow)
{
    const struct {
        uint32_t n, side;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {16, 16}, {17, 32}, {300, 512}, {1024, 1024}, {1025, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(PowerOfTwoAtLeast(c.n), c.side) << c.n;
}

// --- PNG: every colour type and bit depth, plain and interlaced, with and
// without a transparency chunk, compared pixel for pixel -------------------

struct PngCase {
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparency;
};

// Builds gtest names such as Grey2InterlacedTrns or Rgba16 from the parameter.
std::string CaseName(const ::testing::TestParamInfo<PngCase>& info)
{
    const char* type = "";
    switch (info.param.colorType) {
    case PNG_COLOR_TYPE_GRAY: type = "Grey"; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: type = "GreyAlpha"; break;
    case PNG_COLOR_TYPE_RGB: type = "Rgb"; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: type = "Rgba"; break;
    case PNG_COLOR_TYPE_PALETTE: type = "Palette"; break;
    }
    return std::string(type) + std::to_string(info.param.bitDepth) + (info.param.interlaced ? "Interlaced" : "") +
           (info.param.transparency ? "Trns" : "");
}

// Produces 52 cases: grey 5 depths × 2 × 2 = 20, grey-alpha 4, RGB 8, RGBA 4, palette 16.
std::vector<PngCase> AllPngCases()
{
    const struct {
        int type;
        std::vector<int> depths;
        bool canHaveTrns;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
    };
    std::vector<PngCase> cases;
    for (const auto& kind : kinds)
        for (int depth : kind.depths)
            for (bool interlaced : {false, true})
                for (bool trns : {false, true})
                    if (!trns || kind.canHaveTrns)
                        cases.push_back({kind.type, depth, interlaced, trns});
    return cases;
}

class PngDecodeTest : public ImageDecoderTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngDecodeTest, MatchesSamples)
{
    const PngCase& param = GetParam();
    PngSpec spec;
    // 13 × 7 rounds up to a 16-wide side, which exercises both the odd row length and the padding.
    spec.width = 13;  // odd sizes: the image is padded to 16 x 16
    spec.height = 7;
    spec.colorType = param.colorType;
    spec.bitDepth = param.bitDepth;
    spec.interlaced = param.interlaced;
    const int channels = image_test::ChannelCount(param.colorType);
    const bool palette = param.colorType == PNG_COLOR_TYPE_PALETTE;
    const uint32_t maxSample = palette ? (1u << param.bitDepth) - 1 : (1u << param.bitDepth) - 1;
    for (uint32_t y = 0; y < spec.height; ++y)
        for (uint32_t x = 0; x < spec.width; ++x)
            for (int c = 0; c < channels; ++c) {
                // At 16 bits the prime multipliers spread values over the whole 0–65535 range, so
                // both bytes of each sample vary.
                const uint32_t spread = x * 7919u + y * 104729u + static_cast<uint32_t>(c) * 31337u;
                // Below 16 bits the sample wraps into the depth, e.g. 2 bits at (1, 1), channel 0:
                // (3 + 5) % 4 = 0.
                spec.samples.push_back(static_cast<uint16_t>(param.bitDepth == 16 ? spread & 0xFFFF
                                                                                   : (x * 3 + y * 5 + c) % (maxSample + 1)));
            }
    if (palette) {
        // Gives every index the depth can hold a colour, e.g. 16 entries at 4 bits, so any sample
        // is a valid index.
        for (uint32_t i = 0; i <= maxSample; ++i)
            spec.palette.push_back(png_color{static_cast<png_byte>(i * 37 + 1), static_cast<png_byte>(i * 91 + 2),
                                             static_cast<png_byte>(255 - i * 13)});
    }
    // The transparent value: the first pixel's, so that some pixels match.
    if (param.transparency) {
        if (palette) {
            // Index 0 becomes fully transparent and index 1 half transparent. Higher indices get
            // no alpha entry and count as opaque (see the palette branch below).
            spec.paletteAlpha = {0, 128};
        } else {
            spec.hasTransparentColor = true;
            if (param.colorType == PNG_COLOR_TYPE_GRAY) {
                // Taking pixel (0, 0)'s own samples guarantees at least one pixel equals the
                // transparent colour and must come out with alpha 0.
                spec.transparentColor.gray = spec.samples[0];
            } else {
                spec.transparentColor.red = spec.samples[0];
                spec.transparentColor.green = spec.samples[1];
                spec.transparentColor.blue = spec.samples[2];
            }
        }
    }
    const std::string file = image_test::WritePng(spec);
    // An empty string means libpng refused the spec, so there is nothing to decode.
    ASSERT_FALSE(file.empty());
    files.Add("images/case.png", file);

    TDecodedImage image;
    ASSERT_TRUE(DecodePng("images/case.png", image));
    EXPECT_EQ(image.width, 13u);
    EXPECT_EQ(image.height, 7u);
    EXPECT_EQ(image.side, 16u);
    EXPECT_EQ(image.channels, 4);
    // The decoder reports alpha when the colour type has an alpha channel or a tRNS chunk was
    // written, and only then.
    const bool expectAlpha = (param.colorType & PNG_COLOR_MASK_ALPHA) != 0 || param.transparency;
    EXPECT_EQ(image.hasAlpha, expectAlpha);

    // Low depths are widened by repeating their bits. With 2 bits, maxSample is 3 and the factor
    // 85, so sample 2 becomes 170 (0b10101010). At 16 bits the high byte is kept.
    auto to8 = [&](uint32_t sample) -> uint32_t {
        switch (param.bitDepth) {
        case 16: return sample >> 8;
        case 8: return sample;
        default: return sample * (255 / maxSample);  // 1, 2 and 4 bits: the bits repeated
        }
    };
    int wrong = 0;
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (uint32_t x = 0; x < spec.width; ++x) {
            const uint16_t* s = &spec.samples[(static_cast<size_t>(y) * spec.width + x) * channels];
            uint32_t expected = 0;
            switch (param.colorType) {
            case PNG_COLOR_TYPE_GRAY: {
                // A grey pixel is transparent only when its sample equals the tRNS grey value
                // exactly. It keeps its grey value and gets alpha 0.
                const bool clear = param.transparency && s[0] == spec.transparentColor.gray;
                expected = Argb(clear ? 0 : 255, to8(s[0]), to8(s[0]), to8(s[0]));
                break;
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                expected = Argb(to8(s[1]), to8(s[0]), to8(s[0]), to8(s[0]));
                break;
            case PNG_COLOR_TYPE_RGB: {
                // An RGB pixel is transparent only when all three samples equal the tRNS colour.
                const bool clear = param.transparency && s[0] == spec.transparentColor.red &&
                                   s[1] == spec.transparentColor.green && s[2] == spec.transparentColor.blue;
                expected = Argb(clear ? 0 : 255, to8(s[0]), to8(s[1]), to8(s[2]));
                break;
            }
            case PNG_COLOR_TYPE_RGB_ALPHA:
                expected = Argb(to8(s[3]), to8(s[0]), to8(s[1]), to8(s[2]));
                break;
            case PNG_COLOR_TYPE_PALETTE: {
                // Palette entries are already 8-bit, so they bypass to8. Indices beyond
                // paletteAlpha's length are opaque.
                const png_color& c = spec.palette[s[0]];
                const uint32_t alpha = s[0] < spec.paletteAlpha.size() ? spec.paletteAlpha[s[0]] : 255;
                expected = Argb(alpha, c.red, c.green, c.blue);
                break;
            }
            }
            // Every mismatch is counted, but only the first three are reported, which keeps a
            // badly broken case readable.
            if (image.Pixel(x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << image.Pixel(x, y) << " instead of "
                              << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    ExpectZeroPadding(image);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PngDecodeTest, ::testing::ValuesIn(AllPngCases()), CaseName);

// Files of a second encoder: every colour type and bit depth, with and without
// a transparency chunk, three of them interlaced, as ImageMagick writes them
// (with its gAMA 0.45455 and cHRM chunks). Each <name>.png has beside it
// <name>.rgba, ImageMagick's own reading of the file as 8-bit RGBA bytes. They
// were made from 13 x 7 pictures whose values every depth holds exactly, e.g.
//   convert grey.pam -define png:color-type=0 -define png:bit-depth=2 grey2.png
//   convert pal.pam -alpha off -type Palette -define png:bit-depth=1 PNG8:palette1.png
//   convert grey1.png -depth 8 RGBA:grey1.rgba
TEST_F(ImageDecoderTest, PngFilesOfAnotherEncoder)
{
    // The fixtures lie under the test-data folder named by TOLVA_TEST_DATA, in image/png.
    const std::filesystem::path folder = std::filesystem::path(TOLVA_TEST_DATA) / "image" / "png";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::ifstream png(entry.path(), std::ios::binary);
        // Each file is entered under the same name, so each loop pass replaces the previous
        // fixture.
        files.Add("fixture.png", std::string((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>()));
        std::ifstream rgbaFile(folder / (name + ".rgba"), std::ios::binary);
        const std::string rgba((std::istreambuf_iterator<char>(rgbaFile)), std::istreambuf_iterator<char>());
        // The companion .rgba must hold exactly 13 × 7 pixels of 4 bytes, or the comparison below
        // would read out of range.
        ASSERT_EQ(rgba.size(), 13u * 7u * 4u);

        TDecodedImage image;
        ASSERT_TRUE(DecodePng("fixture.png", image));
        EXPECT_EQ(image.width, 13u);
        EXPECT_EQ(image.height, 7u);
        EXPECT_EQ(image.side, 16u);
        // Whether a fixture carries transparency is read from its file name, so the fixtures'
        // names must contain alpha, rgba or trns for this to hold.
        const bool transparency = name.find("alpha") != std::string::npos || name.find("rgba") != std::string::npos ||
                                  name.find("trns") != std::string::npos;
        EXPECT_EQ(image.hasAlpha, transparency);
        int wrong = 0;
        for (uint32_t y = 0; y < 7; ++y) {
            for (uint32_t x = 0; x < 13; ++x) {
                // The reference bytes are in R, G, B, A order and are reordered into an ARGB word.
                const auto* p = reinterpret_cast<const unsigned char*>(rgba.data()) + (y * 13 + x) * 4;
                const uint32_t expected = Argb(p[3], p[0], p[1], p[2]);
                if (image.Pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << image.Pixel(x, y)
                                  << " instead of " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        ExpectZeroPadding(image);
        ++count;
    }
    // The directory must contain exactly 25 PNGs. This catches fixtures that were lost or added
    // without updating the count.
    EXPECT_EQ(count, 25);
}

TEST_F(ImageDecoderTest, PngSizesGiveTheirSide)
{
    const struct {
        uint32_t width, height, side;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {16, 16, 16}, {17, 3, 32}, {3, 300, 512}, {1024, 1, 1024}};
    for (const auto& c : cases) {
        // An RGB file with no alpha must decode opaque, so 0x123456 reads back as 0xFF123456. The
        // bottom-right pixel checks that the last row and column survive the padding.
        files.Add("s.png", image_test::WriteRgbPng(c.width, c.height, std::vector<uint32_t>(c.width * c.height, 0x123456)));
        TDecodedImage image;
        ASSERT_TRUE(DecodePng("s.png", image)) << c.width << "x" << c.height;
        EXPECT_EQ(image.side, c.side);
        EXPECT_EQ(image.Pixel(c.width - 1, c.height - 1), 0xFF123456u);
    }
}

TEST_F(ImageDecoderTest, PngGammaIsCorrectedForTheScreen)
{
    // A linear file (gamma 1.0) on a 2.2 screen: mid grey gets lighter, the
    // ends stay. A file made for such a screen (gamma 1/2.2, what most
    // encoders write) keeps its values.
    const struct {
        double gamma;
        int middle;
    } cases[] = {{1.0, 186}, {1.0 / 2.2, 128}, {0.45455, 128}};
    for (const auto& c : cases) {
        PngSpec spec;
        spec.width = 3;
        spec.colorType = PNG_COLOR_TYPE_GRAY;
        spec.samples = {0, 128, 255};
        spec.gamma = c.gamma;
        files.Add("gamma.png", image_test::WritePng(spec));
        TDecodedImage image;
        ASSERT_TRUE(DecodePng("gamma.png", image)) << c.gamma;
        EXPECT_EQ(image.Pixel(0, 0), 0xFF000000u) << c.gamma;
        // The two 1/2.2 cases must match exactly; the corrected value may differ by one for
        // rounding.
        EXPECT_NEAR(static_cast<int>(image.Pixel(1, 0) & 0xFF), c.middle, c.middle == 128 ? 0 : 1) << c.gamma;
        EXPECT_EQ(image.Pixel(2, 0), 0xFFFFFFFFu) << c.gamma;
    }
}

// The size is checked right after the header: a long thin image is refused
// although its buffer would be small to decode row by row, and the limit
// without the size limit ("slow") still holds.
TEST_F(ImageDecoderTest, SizeLimitsAreCheckedAtTheHeader)
{
    // 40000 rounds up to a side of 65536, so the square buffer would be huge even though the rows
    // themselves are small.
    PngSpec wide;
    wide.width = 40000;
    wide.height = 10;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.samples.assign(400000, 7);
    files.Add("wide.png", image_test::WritePng(wide));
    // Width 1025 means side 2048. The default limit refuses it, the slow limit admits it, and a
    // 4097-wide JPEG is refused even under the slow limit.
    files.Add("edge.png", image_test::WriteRgbPng(1025, 1, std::vector<uint32_t>(1025, 0xABCDEF)));
    files.Add("edge.jpg", image_test::WriteJpeg(std::vector<uint8_t>(1025 * 2 * 3, 90), 1025, 2, 3));
    files.Add("big.jpg", image_test::WriteJpeg(std::vector<uint8_t>(4097 * 1, 90), 4097, 1, 1));

    TDecodedImage image;
    EXPECT_FALSE(DecodePng("wide.png", image));
    EXPECT_FALSE(DecodePng("wide.png", image, kMaxSlowImageSide));
    // A decode refused at the header must leave the output with no pixels.
    EXPECT_TRUE(image.pixels.empty());

    EXPECT_FALSE(DecodePng("edge.png", image));
    EXPECT_TRUE(DecodePng("edge.png", image, kMaxSlowImageSide));
    EXPECT_EQ(image.side, 2048u);
    EXPECT_FALSE(DecodeJpeg("edge.jpg", image));
    EXPECT_TRUE(DecodeJpeg("edge.jpg", image, kMaxSlowImageSide));
    EXPECT_EQ(image.width, 1025u);
    EXPECT_FALSE(DecodeJpeg("big.jpg", image, kMaxSlowImageSide));
}

TEST_F(ImageDecoderTest, MissingOrForeignFilesAreRefused)
{
    files.Add("a.png", image_test::WriteRgbPng(2, 2, std::vector<uint32_t>(4, 0)));
    files.Add("a.jpg", image_test::WriteJpeg(std::vector<uint8_t>(12, 0), 2, 2, 3));
    TDecodedImage image;
    EXPECT_FALSE(DecodePng("missing.png", image));
    EXPECT_FALSE(DecodeJpeg("missing.jpg", image));
    // Each decoder must reject the other format's bytes rather than misread them.
    EXPECT_FALSE(DecodePng("a.jpg", image));
    EXPECT_FALSE(DecodeJpeg("a.png", image));
    EXPECT_TRUE(image.pixels.empty());
}

// The decoders that write into the caller's memory: the image's rows at the
// pitch given, nothing beside them; a target that refuses the image, or gives
// rows narrower than the image, makes the decoder refuse it.
TEST_F(ImageDecoderTest, DecodersWriteIntoTheCallersRows)
{
    // The first pixel 0x010203 gains opaque alpha. The flat grey JPEG of 200 is expected back as
    // 0xC8 in each channel.
    files.Add("p.png", image_test::WriteRgbPng(3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}));
    files.Add("p.jpg", image_test::WriteJpeg(std::vector<uint8_t>(3 * 2, 200), 3, 2, 1));
    using Decoder = bool (*)(const TSharedString&, const TPixelTarget&, uint32_t);
    const struct {
        const char* name;
        Decoder decode;
        uint32_t first;
    } cases[] = {{"p.png", DecodePngTo, 0xFF010203u}, {"p.jpg", DecodeJpegTo, 0xFFC8C8C8u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr uint32_t kUntouched = 0x5A5A5A5Au;
        // Five words per row against an image 3 wide. The sentinel in columns 3 and 4 shows
        // whether the decoder wrote past the row.
        std::vector<uint32_t> rows(5 * 2, kUntouched);
        TImageHeader seen;
        EXPECT_TRUE(c.decode(
            c.name,
            [&](const TImageHeader& header, size_t& pitch) {
                seen = header;
                pitch = 5;
                return rows.data();
            },
            kMaxImageSide));
        EXPECT_EQ(seen.width, 3u);
        EXPECT_EQ(seen.height, 2u);
        EXPECT_FALSE(seen.hasAlpha);
        EXPECT_EQ(rows[0], c.first);
        for (size_t y = 0; y < 2; ++y)
            for (size_t x = 3; x < 5; ++x)
                EXPECT_EQ(rows[y * 5 + x], kUntouched) << "beyond the row at (" << x << ", " << y << ")";

        // A null target must make the decode fail instead of writing.
        const TPixelTarget refuses = [](const TImageHeader&, size_t&) -> uint32_t* { return nullptr; };
        EXPECT_FALSE(c.decode(c.name, refuses, kMaxImageSide));
        // A pitch of 2, narrower than the 3-pixel rows, must be rejected before any row is
        // written.
        const TPixelTarget narrow = [&](const TImageHeader&, size_t& pitch) {
            pitch = 2;
            return rows.data();
        };
        EXPECT_FALSE(c.decode(c.name, narrow, kMaxImageSide));
        // An exception thrown from the target must come back as a failed decode and not escape the
        // decoder.
        const TPixelTarget throws = [](const TImageHeader&, size_t&) -> uint32_t* { throw std::bad_alloc(); };
        EXPECT_FALSE(c.decode(c.name, throws, kMaxImageSide));
    }
}

// --- JPEG ----------------------------------------------------------------------

struct JpegCase {
    const char* name;
    int components;
    bool progressive;
};

class JpegDecodeTest : public ImageDecoderTest, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegDecodeTest, MatchesLibjpegReference)
{
    const JpegCase& param = GetParam();
    // 20 × 11 rounds up to a side of 32.
    const uint32_t width = 20;
    const uint32_t height = 11;
    std::vector<uint8_t> samples;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < param.components; ++c)
                samples.push_back(static_cast<uint8_t>(x * 12 + y * 20 + c * 60));
    const std::string file = image_test::WriteJpeg(samples, width, height, param.components, 90, param.progressive);
    files.Add("photo.jpg", file);

    TDecodedImage image;
    ASSERT_TRUE(DecodeJpeg("photo.jpg", image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.side, 32u);

    uint32_t refWidth = 0;
    uint32_t refHeight = 0;
    const bool grey = param.components == 1;
    // libjpeg decodes the same bytes for reference. Equality is exact, so the decoder must
    // reproduce libjpeg's output bit for bit, progressive files included.
    const std::vector<uint8_t> ref = image_test::ReferenceJpeg(file, grey ? JCS_GRAYSCALE : JCS_RGB, refWidth, refHeight);
    ASSERT_EQ(refWidth, width);
    int wrong = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = (static_cast<size_t>(y) * width + x) * (grey ? 1 : 3);
            const uint32_t expected =
                grey ? Argb(255, ref[at], ref[at], ref[at]) : Argb(255, ref[at], ref[at + 1], ref[at + 2]);
            if (image.Pixel(x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << image.Pixel(x, y) << " instead of "
                              << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    ExpectZeroPadding(image);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecodeTest,
                         ::testing::Values(JpegCase{"Rgb", 3, false}, JpegCase{"RgbProgressive", 3, true},
                                           JpegCase{"Grey", 1, false}, JpegCase{"GreyProgressive", 1, true}),
                         [](const ::testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// Errors inside libjpeg come back as a failed decode; the program goes on.
TEST_F(ImageDecoderTest, DamagedJpegsAreRefused)
{
    std::vector<uint8_t> samples(16 * 16 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    const std::string good = image_test::WriteJpeg(samples, 16, 16, 3);
    // Locates the baseline start-of-frame marker. The two length bytes follow it, then the
    // sample-precision byte at offset 4.
    const size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    std::string precision = good;
    // Changing the precision from 8 to 12 makes the file claim 12-bit samples.
    precision[sof + 4] = 12;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"12-bit samples", precision},
        {"cut in the scan", good.substr(0, good.size() - 40)},
        {"only the header", good.substr(0, sof + 19)},
        {"CMYK", image_test::WriteJpeg(std::vector<uint8_t>(8 * 8 * 4, 100), 8, 8, 4)},
    };
    for (const auto& c : cases) {
        files.Add("bad.jpg", c.bytes);
        TDecodedImage image;
        EXPECT_FALSE(DecodeJpeg("bad.jpg", image)) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    files.Add("good.jpg", good);
    TDecodedImage image;
    // A decode after the failures must still succeed, so a failure must not leave state behind
    // that breaks later calls.
    EXPECT_TRUE(DecodeJpeg("good.jpg", image)) << "the decoder works after the failures";
}

// --- The corpus of broken and hostile files ----------------------------------

TEST_F(ImageDecoderTest, BrokenCorpusIsRefused)
{
    const std::filesystem::path folder = std::filesystem::path(TOLVA_TEST_DATA) / "fuzz" / "image";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Subdirectories are skipped. The seeds folder among them is tested separately below.
        if (!entry.is_regular_file())
            continue;  // the fuzzer's valid seeds
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.Add("corpus/file", bytes);
        TDecodedImage image;
        // Each corpus file is offered to both decoders and must be refused by both.
        EXPECT_FALSE(DecodePng("corpus/file", image)) << entry.path().filename();
        EXPECT_FALSE(DecodeJpeg("corpus/file", image)) << entry.path().filename();
        EXPECT_TRUE(image.pixels.empty());
        ++count;
    }
    // At least 15 files must have been tried, so an empty or missing folder fails the test.
    EXPECT_GE(count, 15);

    // The fuzzer's seeds beside the corpus are valid files.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "seeds")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files.Add("corpus/file", bytes);
        TDecodedImage image;
        const bool png = entry.path().extension() == ".png";
        EXPECT_TRUE(png ? DecodePng("corpus/file", image) : DecodeJpeg("corpus/file", image)) << entry.path().filename();
    }
}

}  // namespace
