// The games' staged art and sounds: every name a game loads resolves
// through the program's loaders and meets what the game expects of it
// (sizes, frames, clear places over labels and the contrast of the white
// labels drawn there); every sound decodes with our decoder, lasts as its
// kind should, is not silent, keeps below full scale, and a loop's seam is
// no rougher than its inside.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/xml_node.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/ogg_decoder.h"
#include "render/texture.h"
#include "tests/assets/game_assets_table.h"
#include "tests/framework/file_test_support.h"
#include "tests/render/sprite_test_support.h"
#include "ui/animation_script_host.h"

namespace {

const std::string kStaged = TOLVA_ASSET_DIR;

using namespace game_assets;

// A staged PNG's pixels as 0xAARRGGBB words.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels)
{
    const std::string bytes = file_test::ReadBytes(kStaged + "/" + path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

double Luminance(uint32_t pixel)
{
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 0xFF) + 0.7152 * channel((pixel >> 8) & 0xFF) +
           0.0722 * channel(pixel & 0xFF);
}

TEST(GameAssets, PicturesLoadAndKeepTheirPlacesClear)
{
    sprite_test::PlatformRig rig(64, 64);
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.path);
        // A name with ".png" in it is the file's name.
        const std::string path = picture.path;
        const std::string file = path.find(".png") == std::string::npos ? path + ".png" : path;
        rig.files.Add(file, file_test::ReadBytes(kStaged + "/" + file));
        auto texture = TTexture::Get(picture.path);
        ASSERT_TRUE(texture) << "does not load";
        EXPECT_EQ(texture->GetWidth(), static_cast<uint32_t>(picture.width));
        EXPECT_EQ(texture->GetHeight(), static_cast<uint32_t>(picture.height));

        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(file, width, height, pixels));
        auto each = [&](const Rect& r, auto check) {
            for (int y = r.top; y < std::min(r.bottom, height); ++y)
                for (int x = r.left; x < std::min(r.right, width); ++x)
                    if (!check(pixels[static_cast<size_t>(y) * width + x]))
                        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ")";
            return ::testing::AssertionSuccess();
        };
        for (const Rect& r : picture.clear)
            EXPECT_TRUE(each(r, [](uint32_t p) { return (p >> 24) == 0; })) << "must be clear";
        for (const Rect& r : picture.whiteLabels)
            EXPECT_TRUE(each(r, [](uint32_t p) { return (p >> 24) == 255 && 1.05 / (Luminance(p) + 0.05) >= 4.5; }))
                << "white labels need a contrast of 4.5:1";
        for (const Rect& r : picture.blackLabels)
            EXPECT_TRUE(each(r, [](uint32_t p) { return (p >> 24) == 255 && (Luminance(p) + 0.05) / 0.05 >= 4.5; }))
                << "black labels need a contrast of 4.5:1";
    }
}

// Places of a picture over what the game draws beneath it, which must show
// through (at most `maxAlpha` opaque), and coloured labels with the ground
// they stand on.
struct SeeThrough {
    const char* path;
    Rect rect;
    int maxAlpha;
};
struct LabelGround {
    const char* path;
    Rect rect;
    uint32_t colour;  // 0xRRGGBB
};

const std::vector<SeeThrough>& SeeThroughs()
{
    static const std::vector<SeeThrough> places = {
        // The checkout's scanner glass, over the sweeping scan bar.
        {"games/checkout/counter", {500, 272, 740, 300}, 160},
    };
    return places;
}

const std::vector<LabelGround>& LabelGrounds()
{
    static const std::vector<LabelGround> grounds = {
        // The checkout's green word label on the till's display.
        {"games/checkout/foreground", {370, 43, 676, 82}, 0x00FF00},
        // The catering menu's course names, each in its colour.
        {"games/catering/background", {757, 115, 995, 140}, 0xFFFF49},
        {"games/catering/background", {757, 160, 995, 185}, 0xCF00FF},
        {"games/catering/background", {757, 205, 995, 230}, 0x43EB16},
        {"games/catering/background", {757, 250, 995, 275}, 0xFF0000},
        {"games/catering/background", {757, 295, 995, 320}, 0x00FFFF},
        // The creature chart's green part names round the chart.
        {"games/creature/background", {743, 619, 787, 637}, 0x00FF00},
        {"games/creature/background", {841, 598, 880, 612}, 0x00FF00},
        {"games/creature/background", {946, 661, 994, 679}, 0x00FF00},
        {"games/creature/background", {945, 700, 997, 745}, 0x00FF00},
        {"games/creature/background", {746, 708, 785, 744}, 0x00FF00},
        // The lab results' green title and the animals' names (round their
        // middles: the names are short), the front legs' at both places.
        {"games/creature/finishscreen", {20, 24, 300, 100}, 0x00FF00},
        {"games/creature/finishscreen", {114, 405, 214, 425}, 0x00FF00},
        {"games/creature/finishscreen", {354, 66, 454, 86}, 0x00FF00},
        {"games/creature/finishscreen", {798, 110, 898, 130}, 0x00FF00},
        {"games/creature/finishscreen", {781, 370, 881, 390}, 0x00FF00},
        {"games/creature/finishscreen", {588, 100, 688, 120}, 0x00FF00},
        {"games/creature/finishscreen", {569, 493, 669, 513}, 0x00FF00},
    };
    return grounds;
}

TEST(GameAssets, LabelsAndWhatLiesBeneathShowThrough)
{
    auto pixelsOf = [](const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
        return ReadPng(std::string(path) + ".png", width, height, pixels);
    };
    for (const SeeThrough& place : SeeThroughs()) {
        SCOPED_TRACE(place.path);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(pixelsOf(place.path, width, height, pixels));
        int opaque = 0;
        for (int y = place.rect.top; y < std::min(place.rect.bottom, height); ++y)
            for (int x = place.rect.left; x < std::min(place.rect.right, width); ++x)
                opaque += static_cast<int>(pixels[static_cast<size_t>(y) * width + x] >> 24) > place.maxAlpha;
        EXPECT_EQ(opaque, 0) << "pixels too opaque to see through";
    }
    for (const LabelGround& ground : LabelGrounds()) {
        SCOPED_TRACE(ground.path);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(pixelsOf(ground.path, width, height, pixels));
        const double label = Luminance(0xFF000000u | ground.colour);
        int faint = 0;
        for (int y = ground.rect.top; y < std::min(ground.rect.bottom, height); ++y)
            for (int x = ground.rect.left; x < std::min(ground.rect.right, width); ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                const double l = Luminance(p);
                faint += (p >> 24) != 255 || (std::max(l, label) + 0.05) / (std::min(l, label) + 0.05) < 4.5;
            }
        EXPECT_EQ(faint, 0) << "the label needs a contrast of 4.5:1";
    }
}

// A staged animation and its atlas put in the rig's files: the atlas's path
// (empty when the file names none).
std::string AddStagedAnimation(sprite_test::PlatformRig& rig, const std::string& path)
{
    const std::string xml = file_test::ReadBytes(kStaged + "/" + path);
    rig.files.Add(path, xml);
    const size_t name = xml.find("<img name=\"");
    if (name == std::string::npos)
        return std::string();
    const std::string atlas = path.substr(0, path.rfind('/') + 1) +
                              xml.substr(name + 11, xml.find('"', name + 11) - name - 11);
    rig.files.Add(atlas, file_test::ReadBytes(kStaged + "/" + atlas));
    return atlas;
}

TEST(GameAssets, AnimationsLoadAndRestOnTheirLastFrame)
{
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const Animation& animation : Animations()) {
        SCOPED_TRACE(animation.path);
        const std::string atlas = AddStagedAnimation(rig, animation.path);
        ASSERT_FALSE(atlas.empty());
        EXPECT_FALSE(file_test::ReadBytes(kStaged + "/" + atlas).empty()) << atlas;
        EXPECT_NE(atlas.substr(0, atlas.size() - 4) + ".xml", std::string(animation.path));

        auto texture = TAnimatedTexture::Get(animation.path, "", "");
        ASSERT_TRUE(texture) << "does not load";
        const int count = texture->GetFrameCount();
        EXPECT_GE(count, animation.frames);
        for (int f = 0; f < count; ++f) {
            int32_t w = 0, h = 0, x = 0, y = 0;
            texture->GetFrameSize(f, w, h);
            texture->GetFrameRegistration(f, x, y);
            if (animation.cropped) {
                // At the sprite's place (0, 0) the part lies inside the frame.
                EXPECT_TRUE(x <= 0 && y <= 0 && w - x <= animation.width && h - y <= animation.height)
                    << "frame " << f << ": " << w << " x " << h << " at (" << -x << ", " << -y << ")";
            } else {
                EXPECT_EQ(w, animation.width) << f;
                EXPECT_EQ(h, animation.height) << f;
            }
            if (animation.regX != kAnyPoint) {
                EXPECT_EQ(x, animation.regX) << f;
                EXPECT_EQ(y, animation.regY) << f;
            }
            for (const char* point : animation.points)
                EXPECT_TRUE(texture->GetFramePoint(f, point, x, y)) << point << " on frame " << f;
        }
        int atlasWidth = 0, atlasHeight = 0;
        std::vector<uint32_t> atlasPixels;
        ASSERT_TRUE(ReadPng(atlas, atlasWidth, atlasHeight, atlasPixels));
        const std::vector<TAnimationFrame>& frames = texture->GetAnimation().frames;
        auto framePixels = [&](const TAnimationFrame& frame) {
            std::vector<uint32_t> pixels;
            for (int y = frame.y; y < std::min(frame.y + frame.h, atlasHeight); ++y)
                for (int x = frame.x; x < std::min(frame.x + frame.w, atlasWidth); ++x)
                    pixels.push_back(atlasPixels[static_cast<size_t>(y) * atlasWidth + x]);
            return pixels;
        };
        if (animation.emptyLast) {
            const std::vector<uint32_t> last = framePixels(frames.back());
            EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint32_t p) { return (p >> 24) == 0; }))
                << "the last frame is empty";
        }
        if (animation.distinct) {
            for (int f = 0; f < animation.frames && f < count; ++f)
                for (int g = f + 1; g < animation.frames && g < count; ++g)
                    EXPECT_NE(framePixels(frames[static_cast<size_t>(f)]), framePixels(frames[static_cast<size_t>(g)]))
                        << "frames " << f << " and " << g << " look the same";
        }

        // DoAnim shows every frame once and stays on the last.
        auto sprite = TAnimatedSprite::Create(0);
        sprite->SetTexture(texture);
        sprite->Play("DoAnim");
        std::vector<int> shown(static_cast<size_t>(count), 0);
        // (Looping animations run for a whole race.)
        for (int ms = 0; ms < 240000 && sprite->IsPlaying(0); ++ms) {
            ++shown[static_cast<size_t>(sprite->GetCurrentFrame())];
            rig.Advance(1);
        }
        EXPECT_FALSE(sprite->IsPlaying(0));
        EXPECT_EQ(sprite->GetCurrentFrame(), count - 1) << "rests on the last frame";
        for (int f = 0; f < count; ++f) {
            if (f == animation.unplayed)
                EXPECT_EQ(shown[static_cast<size_t>(f)], 0) << "frame " << f << " is the game's to show";
            else
                EXPECT_GT(shown[static_cast<size_t>(f)], 0) << "frame " << f << " never shown";
        }
        if (animation.heldFrame >= 0) {
            EXPECT_GE(shown[static_cast<size_t>(animation.heldFrame)], animation.heldMs);
        }
        // The last frame rests; every other one shows its time.
        for (int f = 0; animation.frameMs > 0 && f + 1 < count; ++f)
            EXPECT_EQ(shown[static_cast<size_t>(f)], animation.frameMs) << "frame " << f;
        sprite->Die();
    }
    SetAnimationScriptFactory(nullptr);
}

// Letters drawn in black on an animation's frames: the box (from the
// registration point) where the game centres them is opaque and light enough
// for a contrast of 4.5:1 on every frame the letter is shown with; the frame
// shown without a letter (`bare`) has no such ground there, and frames from
// `lettered` on (the game hides the letter) are not looked at.
struct LetterBox {
    const char* path;
    Rect box;  // from the registration point, inset to where glyphs fall
    int bare = -1;
    int lettered = 1000;
};

TEST(GameAssets, BlackLettersStandOnCalmGround)
{
    // An ant's letter: a 73 x 82 box whose top-left corner is the
    // registration point (centred 36.5, 41 from it), inset 6 px.
    const LetterBox boxes[] = {
        {"games/chameleon/ant.xml", {6, 6, 67, 76}, 5},
        // A bubble's 50 x 50 letter box round its middle, on frame 0 (its
        // pop hides the letter).
        {"games/bubble/blue.xml", {-22, -22, 22, 22}, -1, 1},
        {"games/bubble/green.xml", {-22, -22, 22, 22}, -1, 1},
        {"games/bubble/red.xml", {-22, -22, 22, 22}, -1, 1},
        {"games/bubble/yellow.xml", {-22, -22, 22, 22}, -1, 1},
    };
    sprite_test::PlatformRig rig(64, 64);
    for (const LetterBox& row : boxes) {
        SCOPED_TRACE(row.path);
        const std::string atlas = AddStagedAnimation(rig, row.path);
        auto texture = TAnimatedTexture::Get(row.path, "", "");
        ASSERT_TRUE(texture);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(atlas, width, height, pixels));
        for (int f = 0; f < std::min(texture->GetFrameCount(), row.lettered); ++f) {
            const TAnimationFrame& frame = texture->GetAnimation().frames[static_cast<size_t>(f)];
            int32_t regX = 0, regY = 0;
            texture->GetFrameRegistration(f, regX, regY);
            int calm = 0, total = 0;
            for (int y = regY + row.box.top; y < regY + row.box.bottom; ++y)
                for (int x = regX + row.box.left; x < regX + row.box.right; ++x) {
                    ASSERT_TRUE(x >= 0 && y >= 0 && x < frame.w && y < frame.h) << "the box leaves frame " << f;
                    const uint32_t p = pixels[static_cast<size_t>(frame.y + y) * width + frame.x + x];
                    ++total;
                    calm += (p >> 24) == 255 && (Luminance(p) + 0.05) / 0.05 >= 4.5;
                }
            if (f == row.bare)
                EXPECT_LT(calm, total / 2) << "frame " << f << " is shown without a letter";
            else
                EXPECT_EQ(calm, total) << "frame " << f << ": black letters need a light, opaque ground";
        }
    }
}

// The eye's looks: frames 0 to 4 are five different pictures.
TEST(GameAssets, TheChameleonsEyeHasFiveLooks)
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPng("games/chameleon/cham_eye_frames.png", width, height, pixels));
    ASSERT_GE(width, 5 * 40);
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            bool same = true;
            for (int y = 0; y < 40 && same; ++y)
                for (int x = 0; x < 40 && same; ++x)
                    same = pixels[static_cast<size_t>(y) * width + a * 40 + x] ==
                           pixels[static_cast<size_t>(y) * width + b * 40 + x];
            EXPECT_FALSE(same) << "looks " << a << " and " << b;
        }
}

// A dial: its face, the needle turned over it. The needle stands upright
// with its pivot 3 px below its middle, placed on the face's middle: the
// face is drawn round its middle, with the hub there, and the needle is
// widest at its pivot (its hub).
struct Dial {
    const char* face;
    const char* needle;
};

const std::vector<Dial>& Dials()
{
    static const std::vector<Dial> dials = {
        {"games/wave/dialacc", "games/wave/needle"},         {"games/wave/dialwpm", "games/wave/needle"},
        {"games/wave/dialwpm_es", "games/wave/needle"},      {"games/roadrace/dialacc", "games/roadrace/needle"},
        {"games/roadrace/dialwpm", "games/roadrace/needle"}, {"games/roadrace/dialwpm_es", "games/roadrace/needle"},
    };
    return dials;
}

TEST(GameAssets, DialHubsLieUnderTheNeedlesPivots)
{
    for (const Dial& dial : Dials()) {
        SCOPED_TRACE(dial.face);
        int width = 0, height = 0;
        std::vector<uint32_t> face;
        ASSERT_TRUE(ReadPng(std::string(dial.face) + ".png", width, height, face));
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((face[static_cast<size_t>(y) * width + x] >> 24) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_NEAR((left + right + 1) / 2.0, width / 2.0, 1.0) << "the face is centred";
        EXPECT_NEAR((top + bottom + 1) / 2.0, height / 2.0, 1.0);
        EXPECT_LT(Luminance(face[static_cast<size_t>(height / 2) * width + width / 2]), 0.05) << "a dark hub";

        int needleWidth = 0, needleHeight = 0;
        std::vector<uint32_t> needle;
        ASSERT_TRUE(ReadPng(std::string(dial.needle) + ".png", needleWidth, needleHeight, needle));
        // The rows where the needle is widest, and the middle of those.
        int widest = 0;
        double sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < needleHeight; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < needleWidth; ++x)
                if ((needle[static_cast<size_t>(y) * needleWidth + x] >> 24) >= 128) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            const int span = first < 0 ? 0 : last - first + 1;
            if (span > widest) {
                widest = span;
                sumX = sumY = count = 0;
            }
            if (span == widest && span > 0) {
                sumX += (first + last + 1) / 2.0;
                sumY += y + 0.5;
                ++count;
            }
        }
        ASSERT_GT(count, 0);
        EXPECT_NEAR(sumX / count, needleWidth / 2.0, 1.0) << "the pivot on the needle's axis";
        EXPECT_NEAR(sumY / count, needleHeight / 2.0 + 3, 1.0) << "the pivot 3 px below the needle's middle";
    }
}

// The decoded samples of a staged sound, mono or the first channel.
std::vector<double> Decode(const std::string& path, double& seconds)
{
    const std::string bytes = file_test::ReadBytes(kStaged + "/" + path);
    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<double> samples;
    if (!decoder)
        return samples;
    seconds = decoder->GetDuration();
    const int channels = decoder->GetChannels();
    std::vector<int16_t> block(4096);
    for (int read; (read = decoder->Read(reinterpret_cast<uint8_t*>(block.data()), int(block.size() * 2))) > 0;)
        for (int i = 0; i + channels <= read / 2; i += channels)
            samples.push_back(block[i] / 32768.0);
    return samples;
}

// The loudness of a sound: the largest RMS level of a 50 ms window (half a
// window apart), in dB below full scale.
double Loudness(const std::vector<double>& samples)
{
    constexpr size_t kWindow = 2205;
    double loudest = 0;
    for (size_t start = 0; start < samples.size(); start += kWindow / 2) {
        const size_t end = std::min(samples.size(), start + kWindow);
        double sum = 0;
        for (size_t i = start; i < end; ++i)
            sum += samples[i] * samples[i];
        loudest = std::max(loudest, sum / kWindow);
    }
    return 10 * std::log10(std::max(loudest, 1e-12));
}

TEST(GameAssets, SoundsPlayAsTheirKindShould)
{
    std::vector<double> effectLevels;
    for (const Sound& sound : Sounds()) {
        SCOPED_TRACE(sound.path);
        double seconds = 0;
        const std::vector<double> samples = Decode(sound.path, seconds);
        ASSERT_FALSE(samples.empty()) << "missing or not Ogg Vorbis";
        double peak = 0;
        for (const double s : samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1) << "silent";
        EXPECT_LT(peak, 0.999) << "at full scale";
        switch (sound.kind) {
        case Kind::kEffect:
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 4.0);
            break;
        case Kind::kLoop: {
            EXPECT_GE(seconds, 10.0);
            EXPECT_LE(seconds, 120.0);
            // Played twice over, the step across the seam is no larger than
            // the largest step inside the loop.
            double inside = 0;
            for (size_t i = 1; i < samples.size(); ++i)
                inside = std::max(inside, std::fabs(samples[i] - samples[i - 1]));
            EXPECT_LE(std::fabs(samples.front() - samples.back()), inside);
            break;
        }
        case Kind::kTheme:
        case Kind::kJingle: {
            if (sound.kind == Kind::kTheme) {
                EXPECT_NEAR(seconds, sound.seconds, 1.0);
            } else {
                EXPECT_GE(seconds, 0.5);
                EXPECT_LT(seconds, 2.0);
            }
            const size_t tail = std::min<size_t>(samples.size(), 4410);
            EXPECT_LT(Loudness(std::vector<double>(samples.end() - tail, samples.end())), -50.0)
                << "does not end in silence";
            break;
        }
        }
        if (sound.kind == Kind::kEffect)
            effectLevels.push_back(Loudness(samples));
    }
    // Effects within 3 dB of each other.
    ASSERT_FALSE(effectLevels.empty());
    const auto [low, high] = std::minmax_element(effectLevels.begin(), effectLevels.end());
    EXPECT_LE(*high - *low, 3.0);
}

// The fundamental of a sound in Hz, by the cumulative mean normalised
// difference of 2048 samples from 50 ms in (the first dip below 0.15,
// refined between its neighbours); 0 when none is found.
double Pitch(const std::vector<double>& samples)
{
    constexpr size_t kStart = 2205, kWindow = 2048, kLongest = 1100;  // down to 40 Hz
    if (samples.size() < kStart + kWindow + kLongest + 2)
        return 0;
    std::vector<double> cmnd(kLongest + 2, 1.0);
    double sum = 0;
    for (size_t tau = 1; tau < cmnd.size(); ++tau) {
        double d = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double step = samples[kStart + i] - samples[kStart + i + tau];
            d += step * step;
        }
        sum += d;
        cmnd[tau] = sum > 0 ? d * static_cast<double>(tau) / sum : 1.0;
    }
    for (size_t tau = 2; tau + 1 < cmnd.size(); ++tau) {
        if (cmnd[tau] >= 0.15)
            continue;
        while (tau + 2 < cmnd.size() && cmnd[tau + 1] < cmnd[tau])
            ++tau;
        const double a = cmnd[tau - 1], b = cmnd[tau], c = cmnd[tau + 1];
        const double bend = a - 2 * b + c;
        const double best = static_cast<double>(tau) + (bend > 0 ? (a - c) / (2 * bend) : 0.0);
        return 44100.0 / best;
    }
    return 0;
}

// An element and everything in it as canonical XML without blanks between
// elements: what "xmllint --noblanks --c14n" prints of the same document.
std::string Canonical(const TXmlNode& node, const std::string& name)
{
    std::string text;
    for (const char c : std::string(node.GetText().CStr()))
        text += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    std::string out = "<" + name + ">" + text;
    TXmlNode& walk = const_cast<TXmlNode&>(node);
    walk.ResetChildIterator();
    TSharedString childName;
    TXmlNode* child = nullptr;
    while (walk.NextChild(childName, child))
        out += Canonical(*child, childName.CStr());
    return out + "</" + name + ">";
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, read);
        if (pclose(pipe) != 0)
            out = "failed: " + command;
    }
    return out;
}

// The undersea song file: xmllint and our reader see the same document; a
// melody per singer, in order, with the number of names its tune has (the
// notes and one more for the key that completes the song); every name a
// note whose sound is in tune, short, and about as loud as the others.
TEST(GameAssets, UnderseaSongReadsAlikeAndSingsInTune)
{
    const std::string path = "games/undersea/sfx/21001.xml";
    const std::string staged = kStaged + "/" + path;
    ASSERT_EQ(std::system(("xmllint --noout '" + staged + "'").c_str()), 0) << "xmllint (libxml2-utils)";

    sprite_test::PlatformRig rig(64, 64);
    rig.files.Add(path, file_test::ReadBytes(staged));
    TXmlNode root;
    root.ParseFile(path.c_str());
    const TXmlNode* music = root.FindChild("music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Canonical(*music, "music"), RunCommand("xmllint --noblanks --c14n '" + staged + "'"));

    const struct {
        const char* singer;
        int names;
    } melodies[] = {{"tug", 28}, {"sealion", 43}, {"shark", 33}, {"starfish", 31}};
    ASSERT_EQ(music->GetChildCount(), 4);
    TXmlNode& walk = const_cast<TXmlNode&>(*music);
    walk.ResetChildIterator();
    TSharedString name;
    TXmlNode* melody = nullptr;
    std::vector<double> levels;
    for (const auto& expected : melodies) {
        SCOPED_TRACE(expected.singer);
        ASSERT_TRUE(walk.NextChild(name, melody));
        ASSERT_EQ(std::string(name.CStr()), "melody");
        const TXmlNode* complete = melody->FindChild("complete");
        const TXmlNode* notes = melody->FindChild("notes");
        const TXmlNode* sequence = melody->FindChild("sequence");
        ASSERT_TRUE(complete && notes && sequence && melody->FindChild("title"));
        EXPECT_EQ(std::string(complete->GetText().CStr()), std::string(expected.singer) + "_done");

        // Single blanks, none at the ends, every name a note.
        const std::string names = sequence->GetText().CStr();
        EXPECT_EQ(names.find("  "), std::string::npos);
        ASSERT_FALSE(names.empty());
        EXPECT_NE(names.front(), ' ');
        EXPECT_NE(names.back(), ' ');
        std::istringstream words(names);
        int count = 0;
        for (std::string word; words >> word; ++count)
            EXPECT_NE(notes->FindChild(word.c_str()), nullptr) << word << " has no note";
        EXPECT_EQ(count, expected.names);

        TXmlNode& noteWalk = const_cast<TXmlNode&>(*notes);
        noteWalk.ResetChildIterator();
        TXmlNode* note = nullptr;
        while (noteWalk.NextChild(name, note)) {
            const std::string clip = std::string("games/undersea/sfx/") + note->GetText().CStr() + ".ogg";
            SCOPED_TRACE(clip);
            EXPECT_EQ(std::string(note->GetText().CStr()).rfind(std::string(expected.singer) + "_", 0), 0u);
            double seconds = 0;
            const std::vector<double> samples = Decode(clip, seconds);
            ASSERT_FALSE(samples.empty()) << "missing or not Ogg Vorbis";
            EXPECT_GE(seconds, 0.15);
            EXPECT_LT(seconds, 0.5);
            levels.push_back(Loudness(samples));
            // The note's name: a letter, "s" (sharp) or "b" (flat), an octave.
            const std::string noteName = name.CStr();
            const int steps[] = {9, 11, 0, 2, 4, 5, 7};
            ASSERT_TRUE(noteName.size() >= 2 && noteName[0] >= 'A' && noteName[0] <= 'G') << noteName;
            int semitones = steps[noteName[0] - 'A'] + 12 * (noteName.back() - '0' + 1) - 69;
            if (noteName.size() == 3)
                semitones += noteName[1] == 's' ? 1 : -1;
            const double wanted = 440.0 * std::pow(2.0, semitones / 12.0);
            const double heard = Pitch(samples);
            ASSERT_GT(heard, 0) << "no pitch found";
            EXPECT_LE(std::fabs(1200.0 * std::log2(heard / wanted)), 30.0)
                << noteName << ": " << heard << " Hz, not " << wanted;
        }
    }
    EXPECT_FALSE(walk.NextChild(name, melody)) << "more than four melodies";
    // The notes within 3 dB of each other: no singer shouts.
    ASSERT_FALSE(levels.empty());
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*high - *low, 3.0) << "quietest " << *low << " dB, loudest " << *high << " dB";
}

// Animations a game swaps on one sprite mid-way: the same frames, so the
// frame shown goes on in the other.
TEST(GameAssets, SwappedAnimationsKeepInStep)
{
    const struct {
        const char* first;
        const char* second;
    } pairs[] = {
        {"games/faroff/blimp.xml", "games/faroff/sputter.xml"},
    };
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first);
        AddStagedAnimation(rig, pair.first);
        AddStagedAnimation(rig, pair.second);
        auto first = TAnimatedTexture::Get(pair.first, "", "");
        auto second = TAnimatedTexture::Get(pair.second, "", "");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetFrameCount(), second->GetFrameCount());
    }
    SetAnimationScriptFactory(nullptr);
}

// The far-off climb indicator: its needle turns about its own middle, which
// stands 50 px left of the face's middle on the face's dark pivot; turned
// 0.3 rad up or down or not at all, its tip stands on the light scale.
TEST(GameAssets, TheClimbNeedleTurnsAboutItsPivot)
{
    int width = 0, height = 0, needleWidth = 0, needleHeight = 0;
    std::vector<uint32_t> face, needle;
    ASSERT_TRUE(ReadPng("games/faroff/dial2bkg.png", width, height, face));
    ASSERT_TRUE(ReadPng("games/faroff/dial2needle.png", needleWidth, needleHeight, needle));
    auto faceAt = [&](double x, double y) { return face[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; };
    auto needleAt = [&](int x, int y) { return needle[static_cast<size_t>(y) * needleWidth + x]; };
    const double pivotX = width / 2.0 - 50, pivotY = height / 2.0;
    EXPECT_LT(Luminance(faceAt(pivotX, pivotY)), 0.05) << "a dark pivot";
    EXPECT_LT(Luminance(needleAt(needleWidth / 2, needleHeight / 2)), 0.05) << "the hub in the needle's middle";
    int tip = 0;
    for (int x = needleWidth / 2; x < needleWidth; ++x)
        if ((needleAt(x, needleHeight / 2) >> 24) >= 128)
            tip = x - needleWidth / 2;
    EXPECT_GT(tip, 30) << "the needle points right from its middle";
    for (int x = 0; x < needleWidth / 2 - 10; ++x)
        for (int y = 0; y < needleHeight; ++y)
            ASSERT_EQ(needleAt(x, y) >> 24, 0u) << "drawn left of the hub at (" << x << ", " << y << ")";
    for (const double angle : {-0.3, 0.0, 0.3}) {
        const uint32_t p = faceAt(pivotX + (tip - 3) * std::cos(angle), pivotY + (tip - 3) * std::sin(angle));
        EXPECT_EQ(p >> 24, 255u) << angle;
        EXPECT_GT(Luminance(p), 0.2) << "the tip at " << angle << " rad is off the scale";
    }
}

// Animations a game plays one after another, each for its frames at a
// fixed time a frame: the chain fits the time the game gives it.
TEST(GameAssets, ChainedAnimationsFitTheirTime)
{
    const struct {
        std::vector<const char*> paths;
        int msAFrame;
        int mostMs;
    } chains[] = {
        {{"games/penguin/fail1.xml", "games/penguin/fail2.xml", "games/penguin/fail3.xml", "games/penguin/fail4.xml",
          "games/penguin/fail5.xml", "games/penguin/fail6.xml", "games/penguin/fail7.xml", "games/penguin/fail8.xml"},
         60,
         5000},
    };
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const auto& chain : chains) {
        int ms = 0;
        for (const char* path : chain.paths) {
            AddStagedAnimation(rig, path);
            auto texture = TAnimatedTexture::Get(path, "", "");
            ASSERT_TRUE(texture) << path;
            ms += chain.msAFrame * texture->GetFrameCount();
        }
        EXPECT_LT(ms, chain.mostMs) << chain.paths.front();
    }
    SetAnimationScriptFactory(nullptr);
}

// Pictures the game tints: white wherever they are drawn (the tint is
// multiplied into their colour), none of them empty, all of one size so
// that, drawn at one place, they fit together.
TEST(GameAssets, TintedPicturesAreWhite)
{
    const std::vector<const char*> pictures = {"games/creature/charthead.png", "games/creature/chartbody.png",
                                               "games/creature/charttail.png", "games/creature/chartflegs.png",
                                               "games/creature/chartblegs.png"};
    int firstWidth = 0, firstHeight = 0;
    for (const char* path : pictures) {
        SCOPED_TRACE(path);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(path, width, height, pixels));
        if (firstWidth == 0) {
            firstWidth = width;
            firstHeight = height;
        }
        EXPECT_EQ(width, firstWidth);
        EXPECT_EQ(height, firstHeight);
        int drawn = 0, coloured = 0;
        for (const uint32_t p : pixels) {
            drawn += (p >> 24) != 0;
            // (Edges, stored unpremultiplied, may round a shade off white.)
            coloured += (p >> 24) != 0 && (((p >> 16) & 0xFF) < 240 || ((p >> 8) & 0xFF) < 240 || (p & 0xFF) < 240);
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(coloured, 0);
    }
}

// The creature's parts in every one of the 5^5 mixes of animals, each part
// centred where the creature places it: every part overlaps the body, so
// the creature holds together, and nothing leaves the lab results' dark
// screen, where the creature stands 256 px left and 192 px up of its
// middle. Five mixes are drawn on the screen, side by side, into
// game_sheets/creature_mixes.png of the build folder for review.
TEST(GameAssets, EveryCreatureMixHoldsTogether)
{
    const char* animals[] = {"rabbit", "bear", "fish", "parrot", "cham"};
    const struct {
        const char* part;
        int x, y;
    } kinds[] = {{"body", 310, 192}, {"head", 393, 125}, {"tail", 128, 192}, {"flegs", 257, 162}, {"blegs", 253, 243}};
    struct Part {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint32_t> pixels;
        bool Solid(int x, int y) const
        {
            x -= left;
            y -= top;
            return x >= 0 && y >= 0 && x < width && y < height &&
                   (pixels[static_cast<size_t>(y) * width + x] >> 24) >= 128;
        }
    };
    int screenWidth = 0, screenHeight = 0;
    std::vector<uint32_t> screen;
    ASSERT_TRUE(ReadPng("games/creature/finishscreen.png", screenWidth, screenHeight, screen));
    const int toScreenX = screenWidth / 2 - 256, toScreenY = screenHeight / 2 - 192;
    const int inset = 16;  // the screen's rim

    Part parts[5][5];  // [kind][animal], in the creature's own space
    for (int k = 0; k < 5; ++k)
        for (int a = 0; a < 5; ++a) {
            Part& part = parts[k][a];
            const std::string path = std::string("games/creature/") + animals[a] + kinds[k].part + ".png";
            SCOPED_TRACE(path);
            ASSERT_TRUE(ReadPng(path, part.width, part.height, part.pixels));
            part.left = kinds[k].x - part.width / 2;
            part.top = kinds[k].y - part.height / 2;
            for (int y = part.top; y < part.top + part.height; ++y)
                for (int x = part.left; x < part.left + part.width; ++x)
                    if (part.Solid(x, y)) {
                        const int sx = x + toScreenX, sy = y + toScreenY;
                        ASSERT_TRUE(sx >= inset && sy >= inset && sx < screenWidth - inset && sy < screenHeight - inset)
                            << "off the results screen at (" << x << ", " << y << ")";
                    }
        }
    // touches[k][a][b]: part k of animal a overlaps the body of animal b.
    bool touches[5][5][5] = {};
    for (int k = 1; k < 5; ++k)
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b) {
                const Part& part = parts[k][a];
                for (int y = part.top; y < part.top + part.height && !touches[k][a][b]; ++y)
                    for (int x = part.left; x < part.left + part.width && !touches[k][a][b]; ++x)
                        touches[k][a][b] = part.Solid(x, y) && parts[0][b].Solid(x, y);
            }
    int mixes = 0, loose = 0;
    for (int mix = 0; mix < 5 * 5 * 5 * 5 * 5; ++mix) {
        int animal[5];
        for (int k = 0, rest = mix; k < 5; ++k, rest /= 5)
            animal[k] = rest % 5;
        ++mixes;
        for (int k = 1; k < 5; ++k)
            if (!touches[k][animal[k]][animal[0]]) {
                if (++loose == 1)
                    ADD_FAILURE() << animals[animal[k]] << kinds[k].part << " does not reach " << animals[animal[0]]
                                  << "body";
            }
    }
    EXPECT_EQ(mixes, 3125);
    EXPECT_EQ(loose, 0);

    // The review strip: five mixes, each on its own copy of the screen.
    const int picks[5][5] = {{0, 1, 2, 3, 4}, {1, 2, 3, 4, 0}, {2, 3, 4, 0, 1}, {3, 4, 0, 1, 2}, {4, 0, 1, 2, 3}};
    std::vector<uint32_t> strip(static_cast<size_t>(screenWidth) * 5 * screenHeight);
    const int order[5] = {2, 4, 0, 3, 1};  // tail, back legs, body, front legs, head: back to front
    for (int m = 0; m < 5; ++m) {
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                strip[static_cast<size_t>(y) * screenWidth * 5 + m * screenWidth + x] =
                    screen[static_cast<size_t>(y) * screenWidth + x];
        for (const int k : order) {
            const Part& part = parts[k][picks[m][k]];
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) {
                    const uint32_t p = part.pixels[static_cast<size_t>(y) * part.width + x];
                    const uint32_t alpha = p >> 24;
                    uint32_t& q = strip[static_cast<size_t>(y + part.top + toScreenY) * screenWidth * 5 +
                                        m * screenWidth + x + part.left + toScreenX];
                    uint32_t out = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t c = (((p >> shift) & 0xFF) * alpha + ((q >> shift) & 0xFF) * (255 - alpha)) /
                                           255;
                        out |= c << shift;
                    }
                    q = out;
                }
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screenWidth * 5);
    image.height = static_cast<png_uint_32>(screenHeight);
    image.format = PNG_FORMAT_BGRA;
    const std::string review = kStaged + "/../game_sheets/creature_mixes.png";
    EXPECT_TRUE(png_image_write_to_file(&image, review.c_str(), 0, strip.data(), 0, nullptr)) << review;
}

// One tune played at several tempos: each track lasts the same beats.
TEST(GameAssets, TunesAtSeveralTemposKeepTheirBeats)
{
    const struct {
        const char* path;
        double beatsPerMinute;
    } tracks[] = {
        {"games/faroff/sfx/beginner music.ogg", 96},
        {"games/faroff/sfx/intermediate music.ogg", 120},
        {"games/faroff/sfx/advanced music.ogg", 144},
    };
    double beats = 0;
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.path);
        double seconds = 0;
        ASSERT_FALSE(Decode(track.path, seconds).empty());
        const double heard = seconds * track.beatsPerMinute / 60;
        if (beats == 0)
            beats = heard;
        EXPECT_NEAR(heard, beats, 0.05);
    }
}

}  // namespace
