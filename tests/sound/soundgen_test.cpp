/*
 * Runs the sound generator and examines the game's wave files. The first test generates two sets
 * in a temporary folder and compares their bytes; the others read the files in "sounds", so they
 * depend on the working directory. A file goes through readAll and parseWav into an SWav, whose
 * samples stay empty when anything is wrong, and the tests assert on that before they measure. The
 * last test loads the same files through CSound on the silent device.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "tests/support/audio_capture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Lengths are in seconds, both limits included. The order counts too: the loading test expects
// each sound's index to be its place here, which puts tut.wav at 9.
const struct {
    const char* name;
    double minSeconds;
    double maxSeconds;
} GAME_SOUNDS[] = {
    {"collide.wav", 0.05, 0.5},       {"kill_ball.wav", 0.1, 1.0},  {"metal_collide.wav", 0.2, 1.5},
    {"kill_hero.wav", 0.5, 2.0},      {"Pulsar.wav", 0.5, 3.0},     {"emergency.wav", 0.5, 4.0},
    {"big_collide.wav", 0.2, 1.5},    {"slide.wav", 0.1, 1.0},      {"trigger.wav", 0.02, 0.3},
    {"tut.wav", 0.05, 0.3},           {"tuut.wav", 0.3, 1.2},       {"chainsaw.wav", 1.5, 2.5},
    {"intro.wav", 4.0, 8.0},
};

// The test programs run in the game directory, beside the tools' build folder.
std::string soundgenPath()
{
    return fs::absolute("../tools/soundgen/soundgen").string();
}

// A file that cannot be opened gives an empty string, which parseWav then rejects as too short.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SWav {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<int> samples;
};

// Reads a little-endian number from its highest byte down: the bytes 22 56 00 00 (hex) give
// 0x5622, or 22050. The cast keeps bytes above 127 from turning negative. The caller must make
// sure that all the bytes are there.
std::uint32_t le(const std::string& b, size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The generator's files have the plain 44-byte header.
SWav parseWav(const std::string& b)
{
    SWav w;
    // The size is tested first because the later checks read at fixed places up to byte 43. Both
    // stored lengths must fit the real size, and format 1 is plain PCM. A file with additional
    // chunks is refused as well.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data")
        || le(b, 4, 4) != b.size() - 8 || le(b, 40, 4) != b.size() - 44 || le(b, 20, 2) != 1)
        return w;
    w.channels = static_cast<int>(le(b, 22, 2));
    w.rate = static_cast<int>(le(b, 24, 4));
    w.bits = static_cast<int>(le(b, 34, 2));
    for (size_t at = 44; at + 2 <= b.size(); at += 2)
        w.samples.push_back(static_cast<std::int16_t>(le(b, at, 2)));
    return w;
}

int runSoundgen(const std::string& tool, const std::string& folder)
{
    const std::string command = "'" + tool + "' '" + folder + "' 2>/dev/null";
    return std::system(command.c_str());
}

TEST(Soundgen, WritesTheSameBytesEveryRun)
{
    // Made absolute before CTempDir moves the working directory, after which the relative path
    // would lead elsewhere.
    const std::string tool = soundgenPath();
    ASSERT_TRUE(fs::exists(tool)) << tool;
    CTempDir dir;
    fs::create_directories("one");
    fs::create_directories("two");
    ASSERT_EQ(runSoundgen(tool, dir.path() + "/one"), 0);
    ASSERT_EQ(runSoundgen(tool, dir.path() + "/two"), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator("one")) {
        ++files;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(readAll(entry.path()), readAll(fs::path("two") / name)) << name;
    }
    // The count keeps an empty folder from passing as two equal sets.
    EXPECT_EQ(files, 13);
    EXPECT_NE(runSoundgen(tool, dir.path() + "/no/such/folder"), 0);
}

TEST(Soundgen, GameSoundsAreShortCleanMonoPcm)
{
    for (const auto& s : GAME_SOUNDS) {
        const SWav w = parseWav(readAll(fs::path("sounds") / s.name));
        ASSERT_FALSE(w.samples.empty()) << s.name;
        EXPECT_EQ(w.channels, 1) << s.name;
        EXPECT_EQ(w.bits, 16) << s.name;
        EXPECT_EQ(w.rate, 22050) << s.name;
        const double length = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GE(length, s.minSeconds) << s.name;
        EXPECT_LE(length, s.maxSeconds) << s.name;
        int peak = 0;
        double sum = 0;
        for (const int v : w.samples) {
            peak = std::max(peak, std::abs(v));
            // Summed as double, since three squares near 32000 already exceed an int.
            sum += static_cast<double>(v) * v;
        }
        // Loud enough to hear, never at full scale.
        EXPECT_LT(peak, 32000) << s.name;
        EXPECT_GT(peak, 8000) << s.name;
        EXPECT_GT(std::sqrt(sum / w.samples.size()), 500.0) << s.name;
    }
}

TEST(Soundgen, AlarmLoopsWithoutAClick)
{
    const SWav w = parseWav(readAll("sounds/emergency.wav"));
    const std::vector<int>& s = w.samples;
    ASSERT_GT(s.size(), 100u);
    int maxStep = 0, maxBend = 0;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        maxStep = std::max(maxStep, std::abs(s[i + 1] - s[i]));
        // The bend is how much one step differs from the next: 10, 20, 25 gives 25 - 40 + 10 = -5,
        // so 5. A jump in slope can click even where the level itself is continuous.
        maxBend = std::max(maxBend, std::abs(s[i + 1] - 2 * s[i] + s[i - 1]));
    }
    const size_t n = s.size();
    EXPECT_LT(std::abs(s[0]), 100);
    // Across the loop's join the wave moves and bends no more than anywhere inside.
    EXPECT_LE(std::abs(s[0] - s[n - 1]), maxStep);
    // The join is treated as if the first sample followed the last. It takes two bends, one
    // centred on each of these samples.
    EXPECT_LE(std::abs(s[1] - 2 * s[0] + s[n - 1]), maxBend);
    EXPECT_LE(std::abs(s[0] - 2 * s[n - 1] + s[n - 2]), maxBend);
}

TEST(Soundgen, GameSoundsLoadThroughCSound)
{
    useNullAudio();
    CSound* sound = CSound::get();
    int expected = 0;
    for (const auto& s : GAME_SOUNDS) {
        EXPECT_EQ(sound->loadSound(s.name), expected) << s.name;
        ALint rate = 0, channels = 0;
        alGetBufferi(sound->bufferName(expected), AL_FREQUENCY, &rate);
        alGetBufferi(sound->bufferName(expected), AL_CHANNELS, &channels);
        EXPECT_EQ(rate, 22050) << s.name;
        EXPECT_EQ(channels, 1) << s.name;
        ++expected;
    }
    // The countdown loads its beep three times.
    EXPECT_EQ(sound->loadSound("tut.wav"), 9);
    EXPECT_EQ(sound->soundCount(), 13);
}

}  // namespace
