// Textures and their store: keys and sharing, the name search, options, the
// power-of-two allocation and the size limit, the mask merge, Lock, blank
// textures, release and restore, Blit, drawing through the renderer, and the
// asset loaders.
#include "render/texture.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/asset_manager.h"
#include "framework/asset_map.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform_timer.h"
#include "render/dx_texture_data.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "tests/framework/file_test_support.h"
#include "tests/render/image_test_support.h"

namespace {

using image_test::MemoryFiles;

// A picture whose every pixel differs: 0xAARRGGBB from its position.
std::vector<uint32_t> Pattern(uint32_t width, uint32_t height, uint32_t alpha = 0xFF)
{
    // Pixels are pushed row by row, so pixel (x, y) sits at index y * width + x; each channel
    // wraps modulo 256, so wide images repeat their colours. For example, Pattern(2, 2)[3] is (1,
    // 1): red 1 * 3 + 1 = 4, green 1 * 5 + 2 = 7, blue 1 + 7 = 8, giving 0xFF040708.
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(alpha << 24 | (x * 3 + 1) % 256 << 16 | (y * 5 + 2) % 256 << 8 | (x + y * 7) % 256);
    return pixels;
}

// Copies exactly Length() characters from CStr(), so EXPECT_EQ compares text contents and not
// pointers.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// A headless display whose frame is shown scaled.
class ScaledBackEnd : public THeadlessBackEnd {
public:
    // The display scale is fixed at construction; BlitToAScaledScreen uses 2.0 to check that
    // screen blits are scaled by it.
    ScaledBackEnd(int32_t width, int32_t height, float scale) : THeadlessBackEnd(width, height), m_scale(scale) { }
    // Always reports success with the stored scale, so any caller that asks for the scale gets
    // m_scale.
    bool GetDisplayScale(float& scale) override
    {
        scale = m_scale;
        return true;
    }

private:
    float m_scale;
};

// Each test gets a log file in a fresh temporary folder, a clock it controls through `now`, an
// empty asset manager, and a renderer drawing to a 64 by 32 headless display whose back buffer the
// tests read.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is opened in the temporary folder, so LogText can later read logfile.txt from
        // the same path.
        ASSERT_FALSE(m_folder.empty());
        OpenLogFile(m_folder.c_str());
        // The platform timer reads the fixture's `now`, so tests step time by adding to it;
        // RestoreFailures relies on this for its 250 ms window.
        SetPlatformTimerSource([this] { return now; });
        ResetFileSystem();
        manager = std::make_unique<TAssetManager>();
        renderer = TRenderer::GetInstance();
        StartDisplay(std::make_unique<THeadlessBackEnd>(64, 32));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order: the renderer goes first, then the manager and the file
        // system, and the timer source and log are cleared last.
        TRenderer::DestroyInstance();
        manager.reset();
        ResetFileSystem();
        SetPlatformTimerSource({});
        OpenLogFile(nullptr);
    }

    // Used by SetUp and again by BlitToAScaledScreen after the renderer is recreated with another
    // back end.
    void StartDisplay(std::unique_ptr<THeadlessBackEnd> backEnd)
    {
        // The raw pointer must be taken before std::move, because the unique_ptr is empty
        // afterwards; the renderer then owns the back end, and `headless` stays usable only while
        // it does.
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        // The clip covers the whole back buffer, so later draws are limited only by the screen's
        // edges.
        renderer->PushClipRect(TRect(0, 0, headless->GetBackBuffer()->Width(), headless->GetBackBuffer()->Height()));
    }

    // The values are 0xAARRGGBB, one per pixel in row order; the encoded file replaces any earlier
    // file of that name in the in-memory files.
    void AddPng(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
    {
        files.Add(name, image_test::WriteRgbaPng(width, height, argb));
    }
    void AddRgbPng(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb)
    {
        files.Add(name, image_test::WriteRgbPng(width, height, rgb));
    }
    // Writes a one-channel JPEG of width * height bytes, all the same grey.
    void AddJpeg(const std::string& name, uint32_t width, uint32_t height, uint8_t grey = 128)
    {
        files.Add(name, image_test::WriteJpeg(std::vector<uint8_t>(width * height, grey), width, height, 1));
    }

    // Reads the whole log written since SetUp, so a test can search it with find for a message.
    std::string LogText() const
    {
        std::ifstream file(m_folder + "/logfile.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Reads the texture's store surface and not the screen, so padding pixels beyond the image can
    // be checked, such as (300, 0) of a 300-wide image.
    static uint32_t Pixel(const std::shared_ptr<TTexture>& texture, int x, int y)
    {
        return texture->GetData()->GetSurface()->Pixel(x, y);
    }

    // Draws inside a frame and 2D mode.
    template <typename F> void InFrame(F draw)
    {
        // An ASSERT failing here returns from InFrame only, so `draw` is skipped rather than run
        // outside a frame.
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        draw();
        // Closed in reverse order: 2D mode ends before the frame does.
        renderer->End2d();
        renderer->EndFrame();
    }

    // Read by the timer source set in SetUp.
    uint32_t now = 1000;
    MemoryFiles files;
    std::unique_ptr<TAssetManager> manager;
    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;

private:
    // Declared before m_folder because members are initialised in declaration order, so the folder
    // exists before the reference to its path is bound.
    const file_test::TempFolder m_temp;
    const std::string& m_folder = m_temp.Path();
};

// --- Identity and keys -----------------------------------------------------------

TEST_F(TextureTest, ClassIdentity)
{
    // A default-constructed texture, with no file, is enough to check its runtime type: its class
    // name and that it counts as both TTexture and its base TAsset.
    TTexture texture;
    EXPECT_STREQ(texture.GetClassName(), "TTexture");
    EXPECT_TRUE(texture.IsKindOf(TTexture::ClassId()));
    EXPECT_TRUE(texture.IsKindOf(TAsset::ClassId()));
    EXPECT_NE(TTexture::ClassId(), TAsset::ClassId());
}

// MakeKey and MakeSystemMemoryKey turn backslashes into slashes, but MakeMaskKey keeps them;
// kForceAlpha adds ":a", kMipmap adds ":m", kForceNoAlpha adds nothing, and a true last argument
// to MakeMaskKey adds ":m".
TEST_F(TextureTest, Keys)
{
    const struct {
        TSharedString key;
        const char* expected;
    } cases[] = {
        {TTexture::MakeKey("a\\b\\c.png?slow", 0), "a/b/c.png?slow:tex"},
        {TTexture::MakeKey("c.png", TTexture::kForceAlpha | TTexture::kMipmap), "c.png:a:m:tex"},
        {TTexture::MakeKey("c.png", TTexture::kForceNoAlpha), "c.png:tex"},
        {TTexture::MakeSystemMemoryKey("cur\\arrow.png"), "cur/arrow.png:s:tex"},
        {TTexture::MakeMaskKey("a\\b.jpg", "m.png", true), "a\\b.jpg:m.png:m:tex"},
        {TTexture::MakeMaskKey("a.jpg", "m", false), "a.jpg:m:tex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(c.key), c.expected);
}

TEST_F(TextureTest, SharingByKey)
{
    AddPng("pics/a.png", 4, 4, Pattern(4, 4, 0x80));
    // "pics\\a.png" normalises to the same key, "pics/a.png:tex", so both requests return one
    // shared texture.
    auto forward = TTexture::Get("pics/a.png");
    ASSERT_TRUE(forward);
    EXPECT_EQ(TTexture::Get("pics\\a.png"), forward);
    EXPECT_EQ(manager->Find("pics/a.png:tex"), forward);

    // The options stay in the key, so "?alpha" names a separate texture.
    auto withOption = TTexture::Get("pics/a.png?alpha");
    ASSERT_TRUE(withOption);
    EXPECT_NE(withOption, forward);

    // Flags 0 and 4 share one key: the first request decides.
    auto noAlpha = TTexture::Get("pics/a.png", TTexture::kForceNoAlpha);
    // The texture was loaded with the file's own alpha (0x80 here), so the later kForceNoAlpha
    // request gets a texture with alpha.
    EXPECT_EQ(noAlpha, forward);
    EXPECT_TRUE(noAlpha->HasAlpha());

    // A key lives only as long as its texture; the next request loads again.
    const TTexture* address = forward.get();
    // Dropping both owners frees the texture, and its manager entry goes with it.
    forward.reset();
    noAlpha.reset();
    EXPECT_EQ(manager->Find("pics/a.png:tex"), nullptr);
    // This load is a new one, so kForceNoAlpha now takes effect.
    auto again = TTexture::Get("pics/a.png", TTexture::kForceNoAlpha);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->HasAlpha());
    (void)address;
}

// --- Names and options ------------------------------------------------------------

TEST_F(TextureTest, NameSearch)
{
    // A name without an extension is tried with ".png" and then with ".jpg".
    AddJpeg("pics/photo.jpg", 8, 4);
    AddPng("pics/both.png", 2, 2, Pattern(2, 2));
    AddJpeg("pics/both.jpg", 2, 2);
    AddPng("pics/missing.png.png", 2, 2, Pattern(2, 2));
    files.Add("pics/readme.txt", "text");

    // GetFileName joins the image name and the mask name with "."; without a mask this leaves a
    // trailing dot, as in "pics/photo.jpg.".
    auto photo = TTexture::Get("pics/photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(Str(photo->GetFileName()), "pics/photo.jpg.");
    EXPECT_EQ(Str(TTexture::Get("pics/both")->GetFileName()), "pics/both.png.") << ".png is tried first";
    // "pics/missing.png" already has an extension, so "pics/missing.png.png" is never tried,
    // although it exists.
    EXPECT_FALSE(TTexture::Get("pics/missing.png")) << "a name with an extension is not searched";
    EXPECT_FALSE(TTexture::Get("pics/nothing"));
    // The file exists, but its extension is neither PNG nor JPEG, so no texture is made.
    EXPECT_FALSE(TTexture::Get("pics/readme.txt")) << "neither PNG nor JPEG";

    // Options travel with the retried names: the flags are already set.
    auto slow = TTexture::Get("pics/photo?slow");
    ASSERT_TRUE(slow);
    EXPECT_TRUE(slow->IsSystemMemory());
    // After an extension search the stored image name is the file found, without its options,
    // while the flags from "?slow" remain set.
    EXPECT_EQ(Str(slow->GetData()->GetImageName()), "pics/photo.jpg");
}

// Only the text after the last "?" is options: a "?" before it is part of
// the file name, which is looked up once with each extension, however many
// "?" the name holds.
TEST_F(TextureTest, QuestionMarksBeforeTheOptionsBelongToTheName)
{
    AddPng("pics/a.png", 2, 2, Pattern(2, 2));
    AddPng("pics/odd?name.png", 2, 2, Pattern(2, 2));
    AddRgbPng("pics/m.png", 2, 2, std::vector<uint32_t>(4, 0x330000));

    // The options are "alpha", after the last "?"; the file name "pics/odd?name" is then searched,
    // which finds "pics/odd?name.png".
    auto odd = TTexture::Get("pics/odd?name?alpha");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->HasAlpha());
    EXPECT_EQ(Str(odd->GetData()->GetImageName()), "pics/odd?name.png");
    // The name "pics/a?x" is searched as "pics/a?x.png" and "pics/a?x.jpg", and neither exists.
    EXPECT_FALSE(TTexture::Get("pics/a?x?alpha")) << "pics/a?x is not pics/a";

    // Sixty-four "?slow" suffixes: only the last counts as options, and the long remaining name
    // matches no file.
    std::string many = "pics/a";
    for (int i = 0; i < 64; ++i)
        many += "?slow";
    EXPECT_FALSE(TTexture::Get(many.c_str()));
    EXPECT_FALSE(TTexture::GetWithMask(many.c_str(), "pics/m", false));
}

// Extensions are recognised in any case: a file found by the case-blind
// file system also decodes.
TEST_F(TextureTest, ExtensionsWithoutCase)
{
    // The files are stored in lower case, and the requests below use other cases.
    AddPng("pics/upper.png", 2, 2, Pattern(2, 2));
    AddJpeg("pics/shout.jpg", 2, 2);
    // ".PNG" is recognised, so the name is opened directly, and its pixel (1, 1) decodes as
    // 0xFF040708.
    auto png = TTexture::Get("pics/UPPER.PNG");
    ASSERT_TRUE(png);
    EXPECT_EQ(Pixel(png, 1, 1), Pattern(2, 2)[3]);
    EXPECT_TRUE(TTexture::Get("pics/Shout.JPG"));
    // ".PNG" counts as an extension, so no ".png" or ".jpg" is appended, and the missing file
    // gives no texture.
    EXPECT_FALSE(TTexture::Get("pics/gone.PNG")) << "an upper-case extension still stops the search";
}

TEST_F(TextureTest, Options)
{
    // The cases show options matched as substrings: "xalphax,slowish" still sets the alpha and
    // slow flags, while "ALPHA" in capitals sets nothing; "slow" adds both system memory and no
    // size limit, and "simple" adds only system memory.
    AddJpeg("o.jpg", 4, 4);
    AddRgbPng("rgb.png", 4, 4, std::vector<uint32_t>(16, 0x102030));
    const struct {
        const char* name;
        uint8_t flags;  // store flags expected besides kTextureAlphaFromFile
    } cases[] = {
        {"o.jpg", 0},
        {"o.jpg?slow", kTextureSystemMemory | kTextureNoSizeLimit},
        {"o.jpg?simple", kTextureSystemMemory},
        {"o.jpg?alpha", kTextureAlpha},
        {"o.jpg?mipmap", kTextureMipmap},
        {"o.jpg?mipmap&alpha", kTextureAlpha | kTextureMipmap},
        {"o.jpg?xalphax,slowish", kTextureAlpha | kTextureSystemMemory | kTextureNoSizeLimit},
        {"o.jpg?ALPHA", 0},
        {"rgb.png?alpha", kTextureAlpha},
    };
    for (const auto& c : cases) {
        auto texture = TTexture::Get(c.name);
        ASSERT_TRUE(texture) << c.name;
        // kTextureAlphaFromFile is masked out because it depends on the file and not on the
        // options.
        EXPECT_EQ(texture->GetData()->GetFlags() & ~kTextureAlphaFromFile, c.flags) << c.name;
        EXPECT_EQ(texture->HasAlpha(), (c.flags & kTextureAlpha) != 0) << c.name;
        // Without an extension search the image name keeps its options, unlike NameSearch.
        EXPECT_EQ(Str(texture->GetData()->GetImageName()), c.name) << "kept with its options";
    }
    // Options start at the last "?": the file name is everything before it.
    EXPECT_FALSE(TTexture::Get("o.jpg?alpha?mipmap"));
}

TEST_F(TextureTest, AlphaDecision)
{
    AddPng("rgba.png", 2, 2, Pattern(2, 2, 0x40));
    AddRgbPng("rgb.png", 2, 2, std::vector<uint32_t>(4, 0x112233));
    // A grey PNG with a transparency chunk marking grey 10: the first sample is transparent, and
    // the second (200) is opaque.
    image_test::PngSpec grey;
    grey.width = 2;
    grey.height = 1;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.samples = {10, 200};
    grey.hasTransparentColor = true;
    grey.transparentColor.gray = 10;
    files.Add("grey-trns.png", image_test::WritePng(grey));
    AddJpeg("photo.jpg", 2, 2);

    const struct {
        const char* name;
        unsigned flags;
        bool alpha;
    } cases[] = {
        {"rgba.png", 0, true},
        {"rgba.png", TTexture::kForceNoAlpha, false},
        {"rgb.png", 0, false},
        {"rgb.png", TTexture::kForceAlpha, true},
        {"grey-trns.png", 0, true},
        {"photo.jpg", 0, false},
        {"photo.jpg", TTexture::kForceAlpha, true},
    };
    for (const auto& c : cases) {
        // The load flags are passed separately from the name, so the key is the plain file name in
        // every case.
        auto texture = TTexture::Get(c.name, c.flags);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->HasAlpha(), c.alpha) << c.name << " flags " << c.flags;
        // Indexed as it loads: the first frames that draw it do not.
        EXPECT_NE(texture->GetData()->GetSurface()->GetAlphaRuns(), nullptr) << c.name;
    }
    // A grey PNG with a transparency chunk is transparent where it says so.
    auto grey2 = TTexture::Get("grey-trns.png");
    // Grey 10 keeps its colour, 0x0A in each channel, with alpha 0; grey 200 is 0xC8 with full
    // alpha.
    EXPECT_EQ(Pixel(grey2, 0, 0), 0x000A0A0Au);
    EXPECT_EQ(Pixel(grey2, 1, 0), 0xFFC8C8C8u);
    // Without an alpha channel every pixel is opaque.
    EXPECT_EQ(Pixel(TTexture::Get("rgba.png", TTexture::kForceNoAlpha), 0, 0), 0xFF000000u | Pattern(2, 2)[0]);
}

// --- Power-of-two allocation and the limit ----------------------------------------

TEST_F(TextureTest, PowerOfTwoAllocation)
{
    // 300 by 100 rounds up to a 512 by 128 surface; 5 by 1 rounds to 8 by 1, as 1 is already a
    // power of two.
    AddPng("wide.png", 300, 100, Pattern(300, 100));
    AddPng("line.png", 5, 1, Pattern(5, 1));
    auto wide = TTexture::Get("wide.png");
    ASSERT_TRUE(wide);
    const TTextureData& data = *wide->GetData();
    EXPECT_EQ(wide->GetWidth(), 300u);
    EXPECT_EQ(wide->GetHeight(), 100u);
    EXPECT_EQ(data.GetSurfaceWidth(), 512u);
    EXPECT_EQ(data.GetSurfaceHeight(), 128u);
    // The borders are half of the padding in each direction: (512 - 300) / 2 = 106 and (128 - 100)
    // / 2 = 14.
    EXPECT_EQ(data.GetBorderX(), 106);
    EXPECT_EQ(data.GetBorderY(), 14);
    int width = 0;
    int height = 0;
    // The padded size reports the surface's power-of-two size, not the image size.
    wide->GetPaddedSize(width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 128);
    // The image at the top left, the padding transparent black.
    EXPECT_EQ(Pixel(wide, 299, 99), Pattern(300, 100)[99 * 300 + 299]);
    EXPECT_EQ(Pixel(wide, 300, 0), 0u);
    EXPECT_EQ(Pixel(wide, 0, 100), 0u);

    auto line = TTexture::Get("line.png");
    EXPECT_EQ(line->GetData()->GetSurfaceWidth(), 8u);
    EXPECT_EQ(line->GetData()->GetSurfaceHeight(), 1u);

    // A device that needs square textures gets the side in both directions;
    // system-memory images never do.
    line.reset();
    // Both earlier textures are released so that the next Get loads anew under the square-only
    // setting, instead of returning the cached one.
    wide.reset();
    // With square textures only, both sides take the larger power of two, 512, while the
    // system-memory image keeps 128.
    headless->GetState().squareTexturesOnly = true;
    auto square = TTexture::Get("wide.png");
    EXPECT_EQ(square->GetData()->GetSurfaceHeight(), 512u);
    square->GetPaddedSize(width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
    EXPECT_EQ(TTexture::GetSystemMemoryImage("wide.png")->GetData()->GetSurfaceHeight(), 128u);
    // Under the square-only setting a blank 30 by 10 texture also becomes 32 by 32, although
    // BlankTextures shows blanks are otherwise not rounded; GetWidth still reports 30.
    auto blank = TTexture::Create(30, 10, true);
    EXPECT_EQ(blank->GetData()->GetSurfaceWidth(), 32u);
    EXPECT_EQ(blank->GetData()->GetSurfaceHeight(), 32u);
    EXPECT_EQ(blank->GetWidth(), 30u);
}

TEST_F(TextureTest, SizeLimit)
{
    // 1024 is accepted and 1025 is refused in either direction; "?simple" keeps the limit, while
    // "?slow" lifts it.
    AddPng("1024.png", 1024, 2, Pattern(1024, 2));
    AddPng("1025.png", 1025, 2, Pattern(1025, 2));
    AddPng("tall.png", 2, 1025, Pattern(2, 1025));
    AddJpeg("4097.jpg", 4097, 1);
    EXPECT_TRUE(TTexture::Get("1024.png"));
    EXPECT_FALSE(TTexture::Get("1025.png"));
    EXPECT_FALSE(TTexture::Get("tall.png"));
    EXPECT_FALSE(TTexture::Get("1025.png?simple"));
    // 1025 rounds up to 2048 once "?slow" removes the limit; the height of 2 is unchanged.
    auto slow = TTexture::Get("1025.png?slow");
    ASSERT_TRUE(slow);
    EXPECT_TRUE(slow->IsSystemMemory());
    EXPECT_EQ(slow->GetData()->GetSurfaceWidth(), 2048u);
    EXPECT_EQ(slow->GetData()->GetSurfaceHeight(), 2u);
    // Even with "?slow", a 4097-wide image is refused.
    EXPECT_FALSE(TTexture::Get("4097.jpg?slow")) << "images without the limit are capped too";
}

// --- Masks ---------------------------------------------------------------------------

TEST_F(TextureTest, MaskMerge)
{
    AddRgbPng("img.png", 4, 3, std::vector<uint32_t>(12, 0x405060));
    std::vector<uint32_t> maskPixels;
    // The mask's red channel of i * 20 becomes pixel i's alpha; the largest, 11 * 20 = 220, still
    // fits in a byte.
    for (uint32_t i = 0; i < 12; ++i)
        maskPixels.push_back(i * 20 << 16 | 0x0000FF);  // red carries the alpha, blue is ignored
    AddRgbPng("mask.png", 4, 3, maskPixels);
    AddRgbPng("big-mask.png", 8, 8, std::vector<uint32_t>(64, 0));

    // The masked texture is stored under "img.png:mask.png:tex", and its file name joins the two
    // names with ".".
    auto masked = TTexture::GetWithMask("img.png", "mask.png", false);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->HasAlpha());
    EXPECT_EQ(manager->Find("img.png:mask.png:tex"), masked);
    EXPECT_EQ(Str(masked->GetFileName()), "img.png.mask.png");
    EXPECT_NE(masked->GetData()->GetSurface()->GetAlphaRuns(), nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(masked, x, y), static_cast<uint32_t>(y * 4 + x) * 20 << 24 | 0x405060);

    // A mask of another side leaves the image's own alpha.
    auto other = TTexture::GetWithMask("img.png", "big-mask.png", false);
    ASSERT_TRUE(other);
    // The 8 by 8 mask does not match the 4 by 3 image, so the image keeps the opaque alpha of an
    // RGB PNG.
    EXPECT_EQ(Pixel(other, 1, 1), 0xFF405060u);
}

TEST_F(TextureTest, MaskSearch)
{
    // Masks named without an extension are searched with ".jpg" first, then ".png": m1 exists only
    // as PNG, and m2 exists as both.
    AddRgbPng("img.png", 2, 2, std::vector<uint32_t>(4, 0x405060));
    AddRgbPng("m1.png", 2, 2, std::vector<uint32_t>(4, 0x110000));
    AddRgbPng("m2.png", 2, 2, std::vector<uint32_t>(4, 0x220000));
    files.Add("m2.jpg", image_test::WriteJpeg(std::vector<uint8_t>(4, 0x80), 2, 2, 1));
    files.Add("broken.png", "not a png");

    auto first = TTexture::GetWithMask("img.png", "m1", false);
    ASSERT_TRUE(first);
    EXPECT_EQ(Str(first->GetData()->GetMaskName()), "m1.png");
    // The mask's red 0x11 becomes the alpha.
    EXPECT_EQ(Pixel(first, 0, 0) >> 24, 0x11u);
    // The grey JPEG's 0x80 becomes the alpha, and the "?mipmap" is dropped from the stored image
    // name when the name is retried.
    auto jpegFirst = TTexture::GetWithMask("img.png?mipmap", "m2", true);
    ASSERT_TRUE(jpegFirst);
    EXPECT_EQ(Str(jpegFirst->GetData()->GetMaskName()), "m2.jpg") << ".jpg is tried before .png for masks";
    EXPECT_EQ(Pixel(jpegFirst, 0, 0) >> 24, 0x80u);
    EXPECT_EQ(Str(jpegFirst->GetData()->GetImageName()), "img.png") << "options cut off for the retry";

    // "m3.png" has an extension, so it is not searched; "m3" finds nothing, and "broken.png"
    // exists but does not decode.
    EXPECT_FALSE(TTexture::GetWithMask("img.png", "m3.png", false)) << "a mask with an extension is not searched";
    EXPECT_FALSE(TTexture::GetWithMask("img.png", "m3", false));
    EXPECT_FALSE(TTexture::GetWithMask("img.png", "broken.png", false));
}

// --- Pixels ----------------------------------------------------------------------------

TEST_F(TextureTest, LockHandsOutTheSurfaceInPlace)
{
    // A 3 by 2 image whose surface width rounds up to 4, so each row in memory is 4 pixels long.
    AddPng("a.png", 3, 2, {0x80102030, 0xFF405060, 0x00708090, 0x01020304, 0x05060708, 0x090A0B0C});
    auto texture = TTexture::Get("a.png");
    ASSERT_TRUE(texture);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(texture->Lock(pixels, pitch));
    EXPECT_EQ(pixels, texture->GetData()->GetSurface()->Pixels());
    // The pitch is counted in pixels and equals the surface width, so pixels[pitch + 2] is (2, 1),
    // the sixth value listed above.
    EXPECT_EQ(pitch, 4);
    // Bytes in memory: blue, green, red, alpha.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
    // The first pixel, 0x80102030, is stored as the bytes 30, 20, 10, 80.
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x10);
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(pixels[pitch + 2], 0x090A0B0Cu);
    // The pointer is the surface's own memory, so the write is visible before Unlock.
    pixels[pitch + 1] = 0x11223344;
    EXPECT_EQ(Pixel(texture, 1, 1), 0x11223344u) << "writes reach the surface at once";
    texture->Unlock();
    EXPECT_EQ(Pixel(texture, 1, 1), 0x11223344u);

    // Pixels written while locked reach the index of transparent pixels that
    // the drawing skips, even when it was made during the lock.
    const platform::Surface& surface = *texture->GetData()->GetSurface();
    ASSERT_TRUE(texture->Lock(pixels, pitch));
    // This call builds the transparency index while still locked; Last(0) gives 1 while (2, 0) has
    // alpha 0.
    surface.GetAlphaRuns();
    ASSERT_NE(surface.GetAlphaRuns(), nullptr);
    EXPECT_EQ(surface.GetAlphaRuns()->Last(0), 1) << "(2, 0) is transparent";
    pixels[2] = 0xFF708090;
    texture->Unlock();
    // After Unlock the index reflects the opaque pixel now at (2, 0), so Last(0) becomes 2.
    surface.GetAlphaRuns();
    ASSERT_NE(surface.GetAlphaRuns(), nullptr);
    EXPECT_EQ(surface.GetAlphaRuns()->Last(0), 2);

    // Without an alpha channel the pixels come back opaque at Unlock.
    auto opaque = TTexture::Create(4, 4, false);
    // A blank texture without alpha starts as opaque black.
    ASSERT_TRUE(opaque->Lock(pixels, pitch));
    EXPECT_EQ(pixels[0], 0xFF000000u) << "cleared to opaque black";
    pixels[5] = 0x00ABCDEF;
    // Unlock forces the alpha to 0xFF, so 0x00ABCDEF reads back as 0xFFABCDEF.
    opaque->Unlock();
    EXPECT_EQ(Pixel(opaque, 1, 1), 0xFFABCDEFu);

    // No surface, no pixels.
    texture->ReleaseDeviceData();
    // After ReleaseDeviceData there is no surface, so Lock fails.
    EXPECT_FALSE(texture->Lock(pixels, pitch));
}

TEST_F(TextureTest, BlankTextures)
{
    // Each Create makes a new texture even for equal sizes, and blanks are not rounded to powers
    // of two.
    auto a = TTexture::Create(301, 7, true);
    auto b = TTexture::Create(301, 7, true);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetWidth(), 301u);
    EXPECT_EQ(a->GetData()->GetSurfaceWidth(), 301u);
    int width = 0;
    int height = 0;
    // For a 301 by 7 surface the padded size is reported as 302 by 8.
    a->GetPaddedSize(width, height);
    EXPECT_EQ(width, 302);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(Pixel(a, 300, 6), 0u);
    EXPECT_EQ(Str(a->GetFileName()), ".");

    char key[64];
    // A blank texture's key is its address in hex followed by ":tex:r", so every blank has its own
    // entry.
    std::snprintf(key, sizeof key, "%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(a.get()));
    EXPECT_EQ(manager->Find(key), a);
    const size_t entries = manager->GetEntryCount();
    a.reset();
    EXPECT_EQ(manager->Find(key), nullptr);
    // Releasing the only owner removes exactly one manager entry.
    EXPECT_EQ(manager->GetEntryCount(), entries - 1) << "the key goes with the texture";

    // A zero or negative side gives no texture.
    EXPECT_FALSE(TTexture::Create(0, 5, true));
    EXPECT_FALSE(TTexture::Create(5, -1, true));
}

// --- Release and restore ------------------------------------------------------------

TEST_F(TextureTest, ReleaseAndRestore)
{
    // The cases cover a plain file with options, a masked texture, and a blank texture with a
    // pixel written through Lock.
    AddPng("pic.png", 3, 3, Pattern(3, 3, 0x90));
    AddRgbPng("img.png", 2, 2, std::vector<uint32_t>(4, 0x405060));
    AddRgbPng("mask.png", 2, 2, std::vector<uint32_t>(4, 0x330000));
    auto pic = TTexture::Get("pic.png?alpha");
    auto masked = TTexture::GetWithMask("img.png", "mask", false);
    auto blank = TTexture::Create(5, 5, true);
    ASSERT_TRUE(pic && masked && blank);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(blank->Lock(pixels, pitch));
    pixels[0] = 0xFFFFFFFF;
    blank->Unlock();

    // ReleaseAll drops every surface but keeps sizes and names, so RestoreAll can rebuild each
    // texture.
    manager->ReleaseAll();
    EXPECT_EQ(pic->GetData()->GetSurface(), nullptr);
    EXPECT_EQ(blank->GetData()->GetSurface(), nullptr);
    EXPECT_EQ(pic->GetWidth(), 3u) << "sizes and names stay";

    manager->RestoreAll();
    ASSERT_NE(pic->GetData()->GetSurface(), nullptr);
    EXPECT_EQ(Pixel(pic, 2, 2), Pattern(3, 3, 0x90)[8]);
    EXPECT_TRUE(pic->HasAlpha());
    // The mask is merged again on restore: red 0x33 becomes the alpha.
    EXPECT_EQ(Pixel(masked, 1, 1), 0x33405060u);
    ASSERT_NE(blank->GetData()->GetSurface(), nullptr);
    // The white pixel written before the release is lost, because blanks are restored cleared.
    EXPECT_EQ(Pixel(blank, 0, 0), 0u) << "a blank texture comes back cleared";
    EXPECT_EQ(blank->GetData()->GetSurfaceWidth(), 5u);
    EXPECT_TRUE(headless->IsDeviceReady());
    EXPECT_EQ(LogText().find("Restore"), std::string::npos);
}

TEST_F(TextureTest, RestoreFailures)
{
    AddPng("pic.png", 2, 2, Pattern(2, 2));
    AddRgbPng("img.png", 2, 2, std::vector<uint32_t>(4, 0));
    AddRgbPng("mask.png", 2, 2, std::vector<uint32_t>(4, 0));
    auto pic = TTexture::Get("pic.png");
    auto masked = TTexture::GetWithMask("img.png", "mask.png", false);
    ASSERT_TRUE(pic && masked);
    TTextureData& picData = *pic->GetData();
    TTextureData& maskedData = *masked->GetData();

    // A deleted file: false, logged, and the device is not marked lost.
    files.Remove("pic.png");
    // The file is removed before the release, so Restore finds no file; this is only logged and
    // does not mark the device lost.
    picData.Release();
    EXPECT_FALSE(picData.Restore());
    EXPECT_NE(LogText().find("TDxTextureData::Restore: Failed to restore from file pic.png."), std::string::npos);
    EXPECT_TRUE(headless->IsDeviceReady());

    files.Remove("mask.png");
    maskedData.Release();
    EXPECT_FALSE(maskedData.Restore());
    EXPECT_NE(LogText().find("TDxTextureData::Restore: Failed to restore from file img.png and mask.png."),
              std::string::npos);
    EXPECT_TRUE(headless->IsDeviceReady());

    // The file is there but cannot be loaded now: the device is marked lost
    // so that the restore pass runs again, at most once per 250 ms.
    now += 10000;  // well after any earlier mark
    // The file is present again but does not decode, which marks the device lost so that the
    // restore pass is repeated.
    files.Add("pic.png", "damaged");
    EXPECT_FALSE(picData.Restore());
    EXPECT_FALSE(headless->IsDeviceReady());
    // Marks the device ready again, so the next check sees only a new mark.
    headless->Restore();
    // 100 ms after the mark, inside the 250 ms window, so this failure does not mark the device
    // lost.
    now += 100;
    EXPECT_FALSE(picData.Restore());
    EXPECT_TRUE(headless->IsDeviceReady()) << "not again within 250 ms";
    // 250 ms after the first mark in all, so this failure marks the device lost again.
    now += 150;
    EXPECT_FALSE(picData.Restore());
    EXPECT_FALSE(headless->IsDeviceReady());
    headless->Restore();

    // Replaces the damaged content, so the same store now restores.
    AddPng("pic.png", 2, 2, Pattern(2, 2));
    EXPECT_TRUE(picData.Restore());
    EXPECT_EQ(Pixel(pic, 1, 0), Pattern(2, 2)[1]);
}

// A file that breaks after its header, when the image was already going into
// a new surface: no texture, and a store being restored is left without a
// surface, at its old size and alpha, and loads again once the file is whole.
TEST_F(TextureTest, FilesBrokenAfterTheHeader)
{
    // For each format: a small whole file, a larger file that is cut short, and the larger file
    // whole; the whole PNG has no alpha.
    const struct {
        const char* name;
        std::string small, broken, whole;
    } cases[] = {
        {"pic.png", image_test::WriteRgbPng(3, 2, std::vector<uint32_t>(6, 0x102030)),
         image_test::WriteRgbaPng(40, 30, Pattern(40, 30, 0x80)), image_test::WriteRgbPng(40, 30, Pattern(40, 30))},
        {"pic.jpg", image_test::WriteJpeg(std::vector<uint8_t>(3 * 2, 90), 3, 2, 1),
         image_test::WriteJpeg(std::vector<uint8_t>(40 * 30, 90), 40, 30, 1),
         image_test::WriteJpeg(std::vector<uint8_t>(40 * 30, 90), 40, 30, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps two thirds of the bytes, so the header is readable but the image data ends early.
        const std::string broken = c.broken.substr(0, c.broken.size() * 2 / 3);
        files.Add(c.name, broken);
        EXPECT_FALSE(TTexture::Get(c.name));

        files.Add(c.name, c.small);
        auto pic = TTexture::Get(c.name);
        ASSERT_TRUE(pic);
        TTextureData& data = *pic->GetData();
        // The store is loaded from the small 3 by 2 file and then released, before the file is
        // replaced by the broken one.
        data.Release();
        files.Add(c.name, broken);
        // Moves the clock past the 250 ms window, so on the second case too the failed restore
        // marks the device lost; headless->Restore() below clears it.
        now += 1000;
        EXPECT_FALSE(data.Restore());
        // After the failed restore, the store keeps the size and alpha of the small file and not
        // the broken file's 40 by 30.
        EXPECT_EQ(data.GetSurface(), nullptr);
        EXPECT_EQ(pic->GetWidth(), 3u);
        EXPECT_EQ(pic->GetHeight(), 2u);
        EXPECT_FALSE(pic->HasAlpha());
        headless->Restore();

        files.Add(c.name, c.whole);
        EXPECT_TRUE(data.Restore());
        EXPECT_EQ(pic->GetWidth(), 40u);
        EXPECT_EQ(Pixel(pic, 39, 29) >> 24, 0xFFu);
        // 40 rounds up to a 64-wide surface, so (40, 29) is padding, opaque black because this
        // image has no alpha.
        EXPECT_EQ(Pixel(pic, 40, 29), 0xFF000000u) << "the padding of a picture without alpha is opaque black";
    }
}

// --- Blit --------------------------------------------------------------------------------

TEST_F(TextureTest, BlitCopiesTheImagePartOfTheRectangle)
{
    // A 3 by 2 image with alpha 0x80 in a 4 by 2 surface.
    AddPng("src.png", 3, 2, Pattern(3, 2, 0x80));
    auto source = TTexture::Get("src.png");
    auto dest = TTexture::Create(8, 8, true);
    ASSERT_TRUE(source && dest);

    // A rectangle larger than the image: only the image (not its padding)
    // is copied.
    const TRect large(-2, -1, 10, 10);
    // Placed at (1, 2), the copy covers x 1 to 3 and y 2 to 3, taking pixel (x - 1, y - 2); for
    // example, dest (3, 3) gets source index 5. The rest stays 0.
    source->Blit(1, 2, &large, dest);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
            const uint32_t expected = inside ? Pattern(3, 2, 0x80)[(y - 2) * 3 + (x - 1)] : 0u;
            EXPECT_EQ(Pixel(dest, x, y), expected) << x << ", " << y;
        }

    // Into a texture without alpha the copy is opaque.
    auto opaque = TTexture::Create(4, 4, false);
    // A null rectangle copies the whole image; the destination has no alpha, so Pattern(3, 2,
    // 0x80)[0] arrives with alpha 0xFF.
    source->Blit(0, 0, nullptr, opaque);
    EXPECT_EQ(Pixel(opaque, 0, 0), 0xFF000000u | Pattern(3, 2)[0]);

    // Within one texture, overlapping: the source as it was.
    auto self = TTexture::Create(4, 1, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(self->Lock(pixels, pitch));
    for (int i = 0; i < 4; ++i)
        pixels[i] = 0xFF000000u + static_cast<uint32_t>(i);
    self->Unlock();
    const TRect firstThree(0, 0, 3, 1);
    // Copying [0, 3) one pixel right yields 0, 1, 2 at x 1 to 3, the values before the copy,
    // rather than 0 repeated.
    self->Blit(1, 0, &firstThree, self);
    EXPECT_EQ(Pixel(self, 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(self, 2, 0), 0xFF000001u);
    EXPECT_EQ(Pixel(self, 3, 0), 0xFF000002u);

    // To the screen's back buffer, but never while a frame is drawn.
    platform::Surface& back = *headless->GetBackBuffer();
    // The back buffer is cleared, so any pixel the blit writes shows.
    back.Fill(0);
    // The blit inside this frame leaves the back buffer untouched.
    ASSERT_TRUE(renderer->BeginDraw());
    source->Blit(10, 10);
    renderer->EndFrame();
    EXPECT_EQ(back.Pixel(10, 10), 0u);
    // Without a destination the blit goes to the back buffer; the image spans x 10 to 12, so (13,
    // 10) stays 0.
    source->Blit(10, 10);
    EXPECT_EQ(back.Pixel(10, 10), Pattern(3, 2, 0x80)[0]);
    EXPECT_EQ(back.Pixel(12, 11), Pattern(3, 2, 0x80)[5]);
    EXPECT_EQ(back.Pixel(13, 10), 0u);
}

TEST_F(TextureTest, BlitToAScaledScreen)
{
    // The renderer is recreated so that StartDisplay can install a back end whose display scale is
    // 2.
    TRenderer::DestroyInstance();
    renderer = TRenderer::GetInstance();
    StartDisplay(std::make_unique<ScaledBackEnd>(32, 32, 2.0f));
    AddPng("src.png", 2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    auto source = TTexture::Get("src.png");
    ASSERT_TRUE(source);
    // Each source pixel covers 2 by 2 screen pixels: (9, 5) maps to source (1, 1), the fourth
    // value; (7, 3) maps to (0, 0).
    source->Blit(3, 1);
    // The rectangle placed at (3, 1), every edge doubled: (6, 2) to (10, 6).
    const platform::Surface& back = *headless->GetBackBuffer();
    EXPECT_EQ(back.Pixel(6, 2), 0xFF000001u);
    EXPECT_EQ(back.Pixel(7, 3), 0xFF000001u);
    EXPECT_EQ(back.Pixel(8, 2), 0xFF000002u);
    EXPECT_EQ(back.Pixel(9, 5), 0xFF000004u);
    EXPECT_EQ(back.Pixel(10, 5), 0u);
    EXPECT_EQ(back.Pixel(5, 2), 0u);
}

// --- Drawing ------------------------------------------------------------------------------

// A 4 x 3 image lives in a 4 x 4 surface: the quad covers the image only,
// and its texels land on the pixels unchanged. Images without alpha have
// opaque black padding, so drawing the padding would show.
TEST_F(TextureTest, DrawUsesTheImageSizeAndThePaddedSurface)
{
    // Both images are RGB PNGs, so their padding is opaque black.
    const std::vector<uint32_t> image = Pattern(4, 3);
    const std::vector<uint32_t> turn = Pattern(4, 2);
    AddRgbPng("pic.png", 4, 3, image);
    AddRgbPng("turn.png", 4, 2, turn);
    auto texture = TTexture::Get("pic.png");
    auto turned = TTexture::Get("turn.png");
    ASSERT_TRUE(texture && turned);
    ASSERT_FALSE(texture->HasAlpha());
    ASSERT_EQ(texture->GetData()->GetSurfaceHeight(), 4u);
    platform::Surface& back = *headless->GetBackBuffer();
    const uint32_t background = 0xFF336699u;
    back.Fill(background);

    // Both calls come outside a frame and 2D mode, so the background stays.
    texture->Draw(TDrawParams(TVec2(5.0f, 5.0f), 1.0f, 1.0f, 0));  // outside 2D: nothing
    texture->DrawAt(5.0f, 5.0f, 1.0f, 1.0f, 0.0f, 0);
    EXPECT_EQ(back.Pixel(5, 5), background);

    InFrame([&] {
        // The checks below expect exact texel values, with the filter set to 0.
        renderer->SetTextureFilter(0);
        // With kUseCentre and position (10, 5), the checks expect the image's top left at (10, 5).
        texture->Draw(TDrawParams(TVec2(10.0f, 5.0f), 1.0f, 1.0f, TDrawParams::kUseCentre));
        // Centred on (30, 20), half a turn: image (x, y) lands on (31 - x, 20 - y).
        turned->DrawAt(30.0f, 20.0f, 1.0f, 1.0f, std::numbers::pi_v<float>, 0);
    });
    // Counts mismatched pixels, so one assertion reports them all.
    int wrong = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            wrong += back.Pixel(10 + x, 5 + y) != image[y * 4 + x];
    EXPECT_EQ(wrong, 0);
    // (14, 5) is just right of the 4-wide image, and (10, 8) is the surface's fourth row, padding
    // only.
    EXPECT_EQ(back.Pixel(14, 5), background);
    EXPECT_EQ(back.Pixel(10, 8), background) << "the padding row is not drawn";
    // For example, (0, 0) lands on (31, 20), and (3, 1) lands on (28, 19).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back.Pixel(31 - x, 20 - y), turn[y * 4 + x]) << x << ", " << y;

    // A system-memory image is never drawn.
    auto simple = TTexture::Get("pic.png?simple");
    ASSERT_TRUE(simple);
    back.Fill(background);
    // Drawn inside a frame, a "?simple" texture still leaves the background.
    InFrame([&] { simple->Draw(TDrawParams(TVec2(10.0f, 5.0f), 1.0f, 1.0f, TDrawParams::kUseCentre)); });
    EXPECT_EQ(back.Pixel(10, 5), background);
}

// A texture class that reports another size than its store (as an animated
// texture reports one frame) still draws the store's whole image by default.
TEST_F(TextureTest, DrawTakesTheDefaultRectangleFromTheStore)
{
    // Reports 2 by 1 regardless of the loaded image.
    class OneFrame : public TTexture {
    public:
        uint32_t GetWidth() const override { return 2; }
        uint32_t GetHeight() const override { return 1; }
    };
    const std::vector<uint32_t> image = Pattern(4, 3);
    AddRgbPng("strip.png", 4, 3, image);
    auto texture = std::make_shared<OneFrame>();
    // The store is loaded directly, without a key or the manager.
    ASSERT_TRUE(texture->GetData()->Load("strip.png"));
    platform::Surface& back = *headless->GetBackBuffer();
    const uint32_t background = 0xFF336699u;
    back.Fill(background);
    InFrame([&] {
        renderer->SetTextureFilter(0);
        texture->Draw(TDrawParams(TVec2(10.0f, 5.0f), 1.0f, 1.0f, TDrawParams::kUseCentre));
    });
    int wrong = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            wrong += back.Pixel(10 + x, 5 + y) != image[y * 4 + x];
    // All 4 by 3 texels are drawn although GetWidth and GetHeight report 2 by 1.
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(back.Pixel(14, 5), background);
}

// --- Textures as assets -------------------------------------------------------------------

TEST_F(TextureTest, LoadersForTheAssetMap)
{
    // After RegisterLoaders, the asset map can create textures from names.
    TTexture::RegisterLoaders(*manager);
    AddJpeg("art/photo.jpg", 4, 4);
    AddPng("art/icon.png", 2, 2, Pattern(2, 2, 0x10));
    TAssetMap map;
    // A backslash and a missing extension are handled as by Get, giving "art/photo.jpg".
    auto photo = map.AddAsset("art\\photo");
    ASSERT_TRUE(photo);
    EXPECT_TRUE(photo->IsKindOf(TTexture::ClassId()));
    // "?mipmap" sets kTextureMipmap, and the PNG's own alpha remains.
    auto icon = map.AddAsset("art/icon.png?mipmap");
    ASSERT_TRUE(icon);
    auto texture = std::static_pointer_cast<TTexture>(icon);
    EXPECT_TRUE(texture->HasAlpha());
    EXPECT_TRUE(texture->GetData()->HasFlag(kTextureMipmap));
    // The map's texture and Get share one key, so they are the same object.
    EXPECT_EQ(TTexture::Get("art/icon.png?mipmap"), texture);
    // A name that matches no file gives no asset.
    EXPECT_FALSE(map.AddAsset("art/none"));
}

}  // namespace
