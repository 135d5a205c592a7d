// The twelve built-in music tracks the build renders from the scores of
// assets/source/music/: each is staged under the name the settings screen
// asks for, decodes with the program's own Ogg decoder as 44.1 kHz stereo,
// lasts 40 to 90 seconds, stays under 1.5 MB, is music rather than silence,
// keeps clear of full scale, and loops without a click: the step from its
// last sample back to its first is no larger than the steps inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/sound/ogg_decoder.h"
#include "tests/framework/file_test_support.h"

namespace {

const std::string kStaged = TOLVA_ASSET_DIR;

// The tracks as the settings screen names them.
const char* const kTracks[] = {
    "music/01blues_01.ogg",     "music/02classical_01.ogg", "music/03country_01.ogg", "music/04easy_01.ogg",
    "music/05Jazz_01.ogg",      "music/06reggae_01.ogg",    "music/07rock_01.ogg",    "music/08hiphop_01.ogg",
    "music/09worldbeat_01.ogg", "music/10dance_01.ogg",     "music/11latin_01.ogg",   "music/12kids_01.ogg",
};

class MusicTracks : public testing::TestWithParam<const char*> { };

TEST_P(MusicTracks, IsAPlayableLoop)
{
    const char* track = GetParam();
    const std::string bytes = file_test::ReadBytes(kStaged + "/" + track);
    ASSERT_FALSE(bytes.empty()) << "missing or empty";
    EXPECT_LT(bytes.size(), 1500u * 1000u);

    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(decoder) << "not a playable Ogg Vorbis stream";
    EXPECT_EQ(decoder->GetRate(), 44100);
    ASSERT_EQ(decoder->GetChannels(), 2);
    EXPECT_GE(decoder->GetDuration(), 40.0);
    EXPECT_LE(decoder->GetDuration(), 90.0);

    std::vector<int16_t> samples;
    std::vector<int16_t> block(8192);
    for (;;) {
        const int read = decoder->Read(reinterpret_cast<uint8_t*>(block.data()), int(block.size() * 2));
        if (read <= 0)
            break;
        samples.insert(samples.end(), block.begin(), block.begin() + read / 2);
    }
    ASSERT_GT(samples.size(), 4u);

    double sumOfSquares = 0.0;
    int peak = 0;
    for (int16_t sample : samples) {
        sumOfSquares += double(sample) * sample;
        peak = std::max(peak, std::abs(int(sample)));
    }
    const double rms = std::sqrt(sumOfSquares / double(samples.size())) / 32768.0;
    EXPECT_GT(rms, 0.03) << "too quiet for music";
    EXPECT_LT(peak, 32767) << "reaches full scale";

    // The largest step between neighbouring frames inside the track, per
    // channel, against the step from the last frame to the first.
    const size_t frames = samples.size() / 2;
    for (size_t channel = 0; channel < 2; ++channel) {
        int inside = 0;
        for (size_t i = 1; i < frames; ++i)
            inside = std::max(inside, std::abs(samples[2 * i + channel] - samples[2 * (i - 1) + channel]));
        const int seam = std::abs(samples[channel] - samples[2 * (frames - 1) + channel]);
        EXPECT_LE(seam, inside) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Staged, MusicTracks, testing::ValuesIn(kTracks), [](const auto& info) {
    std::string name = info.param;
    name = name.substr(6, name.size() - 6 - 7);  // "music/" ... "_01.ogg"
    return "track" + name;
});

}  // namespace
