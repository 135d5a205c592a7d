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
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/ogg_decoder.h"
#include "render/texture.h"
#include "tests/framework/file_test_support.h"
#include "tests/render/sprite_test_support.h"
#include "ui/animation_script_host.h"

namespace {

const std::string kStaged = TOLVA_ASSET_DIR;

struct Rect {
    int left, top, right, bottom;
};

// A picture a game loads: its size, where it must be clear (nothing drawn
// over what the game puts there), and where white labels stand on it.
struct Picture {
    const char* path;
    int width, height;
    std::vector<Rect> clear;
    std::vector<Rect> whiteLabels;
};

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        // The pirate race: ships, waves, and the foreground drawn over the
        // ticker and labels (words per minute, countdown).
        {"games/pirate/pirateship", 180, 160, {}, {}},
        {"games/pirate/treasureship", 180, 160, {}, {}},
        {"games/pirate/vikingship", 180, 160, {}, {}},
        {"games/pirate/wave2", 1024, 768, {{0, 0, 1024, 340}}, {{42, 645, 186, 689}, {910, 670, 1024, 742}}},
        {"games/pirate/wave3", 1024, 768, {{0, 0, 1024, 290}}, {}},
        {"games/pirate/foreground", 1024, 768, {{0, 0, 1024, 120}, {42, 645, 186, 689}, {910, 670, 1024, 742}}, {}},
        {"games/pirate/foreground_es", 1024, 768, {{0, 0, 1024, 120}, {42, 645, 186, 689}, {910, 670, 1024, 742}}, {}},
        {"games/pirate/background", 1024, 768, {}, {{0, 0, 1024, 110}}},
        {"games/pirate/preview", 240, 180, {}, {}},
        // The gumball lab.
        {"games/gumball/vials", 300, 220, {}, {}},
        {"games/gumball/redgumball", 90, 90, {}, {}},
        {"games/gumball/holes", 1024, 768, {}, {}},
        {"games/gumball/win", 1024, 768, {}, {}},
        {"games/gumball/lose", 1024, 768, {}, {}},
        {"games/gumball/tubefkg", 640, 600, {}, {}},
        {"games/gumball/tubebkg", 640, 600, {}, {}},
        {"games/gumball/tubehalfball", 120, 64, {}, {}},
        {"games/gumball/background", 1024, 768, {}, {}},
        {"games/gumball/preview", 240, 180, {}, {}},
        // The shark race: the cockpit clear over the radar band and the
        // window, the ticker on its dark screen; the radar's dark well
        // under the countdown (centred at 515, 20) and the words a minute.
        {"games/shark/foreground", 1024, 768, {{0, 0, 1024, 102}, {560, 330, 960, 600}}, {{265, 658, 735, 716}}},
        {"games/shark/radar", 1024, 108, {}, {{454, 0, 576, 40}, {482, 61, 535, 103}}},
        {"games/shark/radarsharkside", 64, 28, {}, {}},
        {"games/shark/radarsharkfront", 200, 160, {}, {}},
        {"games/shark/shrimp", 120, 104, {}, {}},
        {"games/shark/seahorsesplat", 120, 110, {}, {}},
        {"games/shark/seahorse", 96, 140, {}, {}},
        {"games/shark/shark01", 200, 372, {}, {}},
        {"games/shark/shark02", 200, 372, {}, {}},
        {"games/shark/shark03", 200, 372, {}, {}},
        {"games/shark/shark04", 200, 372, {}, {}},
        {"games/shark/shark05", 200, 372, {}, {}},
        {"games/shark/SharkAttack_lose_01", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_02", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_03", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_04", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_05", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_06", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_01", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_02", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_03", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_04", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_05", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_06", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_07", 1024, 768, {}, {}},
        {"games/shark/wateranimation01", 800, 448, {}, {}},
        {"games/shark/wateranimation02", 800, 448, {}, {}},
        {"games/shark/wateranimation03", 800, 448, {}, {}},
        {"games/shark/wateranimation04", 800, 448, {}, {}},
        {"games/shark/background", 1024, 768, {}, {}},
        {"games/shark/preview", 540, 270, {}, {}},
    };
    return pictures;
}

// An animation a game loads: at least `frames` frames of one size, the
// registration point when given (`anyPoint` otherwise), the frame held
// longest (`heldFrame` shown `heldMs` or more), a last frame left empty.
constexpr int kAnyPoint = -100000;
struct Animation {
    const char* path;
    int frames, width, height;
    int regX = kAnyPoint, regY = kAnyPoint;
    int heldFrame = -1, heldMs = 0;
    bool emptyLast = false;
};

const std::vector<Animation>& Animations()
{
    static const std::vector<Animation> animations = {
        // The gumball lab: a gumball's letter box is centred 5 px up and
        // left of its registration point; the puff, placed at the screen's
        // origin, falls over the vials and ends empty.
        {"games/gumball/gumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/redgumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/bluegumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/yellowgumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/ball1.xml", 6, 64, 64, kAnyPoint, kAnyPoint, 5, 40},
        {"games/gumball/ball2.xml", 6, 64, 64, kAnyPoint, kAnyPoint, 5, 40},
        {"games/gumball/ball3.xml", 1, 64, 64},
        {"games/gumball/paint.xml", 1, 160, 160},
        {"games/gumball/redbubbles.xml", 1, 60, 120},
        {"games/gumball/bluebubbles.xml", 1, 60, 120},
        {"games/gumball/yellowbubbles.xml", 1, 60, 120},
        {"games/gumball/puff.xml", 2, 300, 220, -7, -402, -1, 0, true},
        // The shark race's swimmers: any number of frames, resting on the
        // last.
        {"games/shark/ray.xml", 1, 210, 150},
        {"games/shark/whale.xml", 1, 350, 224},
        {"games/shark/school.xml", 1, 280, 160},
    };
    return animations;
}

// A sound a game loads: an effect, a looping track or a theme played once
// (which lasts as long as the game's race, `seconds`, and ends in silence).
enum class Kind { kEffect, kLoop, kTheme };
struct Sound {
    const char* path;
    Kind kind;
    double seconds = 0;
};

const std::vector<Sound>& Sounds()
{
    static const std::vector<Sound> sounds = {
        {"games/pirate/sfx/losing 1.ogg", Kind::kEffect},        {"games/pirate/sfx/start the race.ogg", Kind::kEffect},
        {"games/pirate/sfx/you lose.ogg", Kind::kEffect},        {"games/pirate/sfx/you win.ogg", Kind::kEffect},
        {"games/pirate/sfx/error.ogg", Kind::kEffect},           {"games/pirate/sfx/keystroke.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 1.ogg", Kind::kEffect},       {"games/pirate/sfx/ambient 2.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 3.ogg", Kind::kEffect},       {"games/pirate/sfx/winning 1.ogg", Kind::kEffect},
        {"games/pirate/sfx/winning 2.ogg", Kind::kEffect},       {"games/pirate/sfx/winning 3.ogg", Kind::kEffect},
        {"games/pirate/sfx/Pirate_music_loop.ogg", Kind::kLoop}, {"games/gumball/sfx/error.ogg", Kind::kEffect},
        {"games/gumball/sfx/start whistle.ogg", Kind::kEffect},  {"games/gumball/sfx/Spray.ogg", Kind::kEffect},
        {"games/gumball/sfx/lab_spin.ogg", Kind::kEffect},       {"games/gumball/sfx/Gumballtheme.ogg", Kind::kLoop},
        // The shark race.
        {"games/shark/sfx/splat.ogg", Kind::kEffect},
        {"games/shark/sfx/Shark Lose.ogg", Kind::kEffect},
        {"games/shark/sfx/Shark swim by.ogg", Kind::kEffect},
        {"games/shark/sfx/fish swim by.ogg", Kind::kEffect},
        {"games/shark/sfx/Shark win.ogg", Kind::kEffect},
        {"games/shark/sfx/shark theme.ogg", Kind::kTheme, 150},
    };
    return sounds;
}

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
        const std::string file = std::string(picture.path) + ".png";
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
    }
}

TEST(GameAssets, AnimationsLoadAndRestOnTheirLastFrame)
{
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const Animation& animation : Animations()) {
        SCOPED_TRACE(animation.path);
        const std::string xml = file_test::ReadBytes(kStaged + "/" + animation.path);
        rig.files.Add(animation.path, xml);
        const size_t name = xml.find("<img name=\"");
        ASSERT_NE(name, std::string::npos);
        const std::string atlas = xml.substr(name + 11, xml.find('"', name + 11) - name - 11);
        const std::string folder = std::string(animation.path).substr(0, std::string(animation.path).rfind('/') + 1);
        EXPECT_FALSE(file_test::ReadBytes(kStaged + "/" + folder + atlas).empty()) << atlas;
        EXPECT_NE(folder + atlas.substr(0, atlas.size() - 4) + ".xml", std::string(animation.path));
        rig.files.Add(folder + atlas, file_test::ReadBytes(kStaged + "/" + folder + atlas));

        auto texture = TAnimatedTexture::Get(animation.path, "", "");
        ASSERT_TRUE(texture) << "does not load";
        const int count = texture->GetFrameCount();
        EXPECT_GE(count, animation.frames);
        for (int f = 0; f < count; ++f) {
            int32_t w = 0, h = 0, x = 0, y = 0;
            texture->GetFrameSize(f, w, h);
            EXPECT_EQ(w, animation.width) << f;
            EXPECT_EQ(h, animation.height) << f;
            texture->GetFrameRegistration(f, x, y);
            if (animation.regX != kAnyPoint) {
                EXPECT_EQ(x, animation.regX) << f;
                EXPECT_EQ(y, animation.regY) << f;
            }
        }
        if (animation.emptyLast) {
            int width = 0, height = 0;
            std::vector<uint32_t> pixels;
            ASSERT_TRUE(ReadPng(folder + atlas, width, height, pixels));
            const TAnimationFrame& last = texture->GetAnimation().frames.back();
            bool empty = true;
            for (int y = last.y; y < last.y + last.h; ++y)
                for (int x = last.x; x < last.x + last.w; ++x)
                    empty = empty && (pixels[static_cast<size_t>(y) * width + x] >> 24) == 0;
            EXPECT_TRUE(empty) << "the last frame is empty";
        }

        // DoAnim shows every frame once and stays on the last.
        auto sprite = TAnimatedSprite::Create(0);
        sprite->SetTexture(texture);
        sprite->Play("DoAnim");
        std::vector<int> shown(static_cast<size_t>(count), 0);
        for (int ms = 0; ms < 20000 && sprite->IsPlaying(0); ++ms) {
            ++shown[static_cast<size_t>(sprite->GetCurrentFrame())];
            rig.Advance(1);
        }
        EXPECT_FALSE(sprite->IsPlaying(0));
        EXPECT_EQ(sprite->GetCurrentFrame(), count - 1) << "rests on the last frame";
        for (int f = 0; f < count; ++f)
            EXPECT_GT(shown[static_cast<size_t>(f)], 0) << "frame " << f << " never shown";
        if (animation.heldFrame >= 0) {
            EXPECT_GE(shown[static_cast<size_t>(animation.heldFrame)], animation.heldMs);
        }
        sprite->Die();
    }
    SetAnimationScriptFactory(nullptr);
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
        case Kind::kTheme: {
            EXPECT_NEAR(seconds, sound.seconds, 1.0);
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

}  // namespace
