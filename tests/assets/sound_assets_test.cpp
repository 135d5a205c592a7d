// The voice-over clips and sound effects that the build makes from the lists
// in assets/source/: every clip the program asks for is listed, and every
// listed sound is staged, decodes with the program's own Ogg decoder, lasts a
// sensible time, is not silent and stays small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/sound/ogg_decoder.h"
#include "tests/framework/file_test_support.h"

namespace {

const std::string kStaged = TOLVA_ASSET_DIR;
const std::string kSources = std::string(TOLVA_TEST_DATA) + "/../../assets/source";

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The rows of a sound list ("field | field ...", "#" comments, empty lines
// skipped), each split into its trimmed fields.
std::vector<std::vector<std::string>> ReadList(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    for (std::string line : file_test::ReadLines(path)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '|');)
            fields.push_back(Trim(field));
        rows.push_back(fields);
    }
    return rows;
}

std::string ReadStaged(const std::string& path)
{
    return file_test::ReadBytes(kStaged + "/" + path);
}

// Decodes a staged sound and checks what every sound of the program must be:
// an Ogg Vorbis stream the mixer plays, under 150 KB, from 0.2 to `maxSeconds`
// long, and audible (its loudest sample and its mean level clear of silence).
void ExpectPlayableSound(const std::string& path, double maxSeconds)
{
    SCOPED_TRACE(path);
    const std::string bytes = ReadStaged(path);
    ASSERT_FALSE(bytes.empty()) << "missing or empty";
    EXPECT_LT(bytes.size(), 150u * 1000u);

    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(decoder) << "not a playable Ogg Vorbis stream";
    EXPECT_GE(decoder->GetDuration(), 0.2);
    EXPECT_LE(decoder->GetDuration(), maxSeconds);

    int64_t frames = 0;
    double peak = 0.0, sumOfSquares = 0.0;
    std::vector<int16_t> block(4096);
    for (;;) {
        const int read = decoder->Read(reinterpret_cast<uint8_t*>(block.data()), int(block.size() * 2));
        if (read <= 0)
            break;
        const int samples = read / 2;
        for (int i = 0; i < samples; ++i) {
            const double value = block[i] / 32768.0;
            peak = std::max(peak, std::fabs(value));
            sumOfSquares += value * value;
        }
        frames += samples / decoder->GetChannels();
    }
    const int64_t samples = frames * decoder->GetChannels();
    ASSERT_GT(samples, 0);
    // The decoded length agrees with the stream's stated duration.
    EXPECT_NEAR(double(frames) / decoder->GetRate(), decoder->GetDuration(), 0.01);
    EXPECT_GT(peak, 0.1) << "silent";
    EXPECT_GT(std::sqrt(sumOfSquares / double(samples)), 0.005) << "nearly silent";
}

// Every clip the program plays by name: the classroom's and the lesson
// screen's clips, the placement results, the speed test, and the spoken
// comments (after a lesson, and at the start of a dictation).
std::vector<std::string> ClipsTheProgramPlays()
{
    std::vector<std::string> names = {"005_menu",   "006_menu",   "007_lesson", "008_lesson",
                                      "009_lesson", "010_lesson", "011_lesson", "025_speedtest"};
    const int ranges[][2] = {{118, 127}, {142, 152}, {161, 163}, {166, 173}};
    for (const auto& range : ranges)
        for (int n = range[0]; n <= range[1]; ++n)
            names.push_back(std::to_string(n) + "_lessoncomments");
    return names;
}

TEST(SoundAssetsTest, ClipListHoldsEveryClipTheProgramPlaysOnceWithBothTexts)
{
    const auto rows = ReadList(kSources + "/voice/clips.txt");
    std::vector<std::string> listed;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u) << (row.empty() ? "" : row[0]);
        EXPECT_FALSE(row[1].empty() || row[2].empty()) << row[0];
        EXPECT_NE(row[1], row[2]) << row[0] << ": the Spanish text is the English one";
        EXPECT_EQ(std::count(listed.begin(), listed.end(), row[0]), 0) << row[0] << " listed twice";
        listed.push_back(row[0]);
    }
    for (const std::string& name : ClipsTheProgramPlays())
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is not listed";
}

TEST(SoundAssetsTest, EveryListedClipPlaysInBothLanguages)
{
    const auto rows = ReadList(kSources + "/voice/clips.txt");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        for (const char* language : {"en", "sp"})
            ExpectPlayableSound(std::string("vo/") + language + "/" + row[0] + ".ogg", 15.0);
        // The two languages are two recordings, not one copied.
        EXPECT_NE(ReadStaged("vo/en/" + row[0] + ".ogg"), ReadStaged("vo/sp/" + row[0] + ".ogg")) << row[0];
    }
}

TEST(SoundAssetsTest, EveryEffectTheProgramLoadsIsListedAndPlays)
{
    const auto rows = ReadList(kSources + "/sounds/effects.txt");
    std::vector<std::string> listed;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u) << (row.empty() ? "" : row[0]);
        listed.push_back(row[0]);
        // Effects answer a key press: short, so that they never pile up.
        ExpectPlayableSound(row[0], 1.0);
    }
    for (const char* path : {"sfx/error.ogg", "audio/sfx/sfx_typing_01.ogg", "audio/sfx/sfx_typing_02.ogg",
                             "audio/sfx/sfx_typing_03.ogg", "audio/sfx/sfx_typing_04.ogg"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), path), listed.end()) << path << " is not listed";
}

}  // namespace
