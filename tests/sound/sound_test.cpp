/*
 * Drives the one CSound object on OpenAL's silent device and checks it from two sides: through its
 * own counts and indexes, and by asking OpenAL about the sources and buffers behind them. The
 * first CSound::get() starts the sound system and later calls return the same object, so the
 * device, the environment and any capture of the log must be set up before it. The expected
 * numbers hold for an object that is new in the case: sounds count from 0 and the first source
 * taken is 1. The last two groups do without the fixture, because they need a device that fails or
 * one that is short of sources.
 */
#include "sound/sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "math/exception.h"
#include "tests/support/audio_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The object under test runs on OpenAL's silent device, in a fresh folder
// holding the sounds each case writes.
class SoundTest : public ::testing::Test {
protected:
    // Runs before the test body, so the silent device is chosen before any case makes the object.
    void SetUp() override { useNullAudio(); }

    // An ASSERT cannot be used in a function that returns a value, so a null is reported here and
    // still returned to the caller.
    CSound* sound()
    {
        CSound* s = CSound::get();
        EXPECT_NE(s, nullptr);
        return s;
    }

    // Turns the exception into text, so that one comparison covers both outcomes. A load that
    // succeeds shows up as "(no error)" and leaves the sound loaded.
    std::string errorOf(const char* name)
    {
        try {
            sound()->loadSound(name);
        } catch (const CException& e) {
            return e.getMessage();
        }
        return "(no error)";
    }

    ALint state(int source) { return intOf(source, AL_SOURCE_STATE); }
    ALint buffer(int source) { return intOf(source, AL_BUFFER); }

    // CSound's index is translated to OpenAL's own name first; the two are different numbers. If
    // OpenAL refuses the query, v stays 0, which equals none of the source states.
    ALint intOf(int source, ALenum what)
    {
        ALint v = 0;
        alGetSourcei(sound()->sourceName(source), what, &v);
        return v;
    }

    CTempDir m_Dir;
};

TEST_F(SoundTest, StartsUpWithThirtyTwoSourcesAndReportsIt)
{
    // The capture has to enclose the first get(), as the start-up lines are written there and not
    // repeated.
    testing::internal::CaptureStderr();
    CSound* s = CSound::get();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Initializing sound [OpenAL] ... done.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(s->sourceCount(), 32);
    EXPECT_EQ(s->soundCount(), 0);
    EXPECT_FALSE(s->isMuted());
    EXPECT_EQ(CSound::get(), s);
}

TEST_F(SoundTest, SameNameLoadsOnceIntoOneBuffer)
{
    m_Dir.write("sounds/a.wav", toneWav(440, 0.1));
    m_Dir.write("sounds/b.wav", toneWav(660, 0.1));
    CSound* s = sound();
    const int a = s->loadSound("a.wav");
    EXPECT_EQ(s->soundCount(), 1);
    // A cached name never goes back to the disk.
    std::filesystem::remove(m_Dir.path() + "/sounds/a.wav");
    EXPECT_EQ(s->loadSound("a.wav"), a);
    EXPECT_EQ(s->soundCount(), 1);
    const int b = s->loadSound("b.wav");
    EXPECT_NE(b, a);
    EXPECT_EQ(s->soundCount(), 2);

    ALint size = 0;
    // 0.1 s at 22050 samples a second is 2205 samples of two bytes each: 4410 bytes. Asking OpenAL
    // shows that the whole tone reached the buffer.
    alGetBufferi(s->bufferName(a), AL_SIZE, &size);
    EXPECT_EQ(size, 2 * static_cast<int>(0.1 * 22050));
}

TEST_F(SoundTest, SeventeenthSoundFindsNoBuffer)
{
    // The "<=" writes one file more than there are buffers, s0 to s16, so the last load fails for
    // want of a buffer and not of a file.
    for (int i = 0; i <= CSound::MAX_BUFFERS; ++i)
        m_Dir.write("sounds/s" + std::to_string(i) + ".wav", toneWav(200 + 10 * i, 0.02));
    CSound* s = sound();
    for (int i = 0; i < CSound::MAX_BUFFERS; ++i)
        EXPECT_EQ(s->loadSound(("s" + std::to_string(i) + ".wav").c_str()), i);
    EXPECT_EQ(errorOf("s16.wav"), "CSound - not enough buffers !");
    EXPECT_EQ(s->soundCount(), CSound::MAX_BUFFERS);
    // A full table still answers for a name it already holds.
    EXPECT_EQ(s->loadSound("s3.wav"), 3);
}

TEST_F(SoundTest, UnreadableFilesGiveTheLoadError)
{
    std::string riffGarbage = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00";
    riffGarbage += std::string(6, '\xff');
    std::string truncated = toneWav(440, 0.1);
    // Forty bytes end inside the 44-byte wave header, just before the length of the data.
    truncated.resize(40);
    std::string zeroChannels = toneWav(440, 0.1);
    // Byte 22 is the low byte of the channel count; a mono file has 1 there and 0 in the byte
    // after it.
    zeroChannels[22] = 0;
    const struct {
        const char* name;
        std::string content;
        bool write;
        int code;
    } cases[] = {
        {"missing.wav", "", false, ALUT_ERROR_IO_ERROR},
        {"text.wav", "this is not a sound\n", true, ALUT_ERROR_UNSUPPORTED_FILE_TYPE},
        {"empty.wav", "", true, ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA},
        {"garbage.wav", riffGarbage, true, ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA},
        {"truncated.wav", truncated, true, ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA},
        {"nochannels.wav", zeroChannels, true, ALUT_ERROR_UNSUPPORTED_FILE_SUBTYPE},
    };
    for (const auto& c : cases) {
        if (c.write)
            m_Dir.write(std::string("sounds/") + c.name, c.content);
        char expected[256];
        std::snprintf(expected, sizeof(expected), "alutLoadWAVFile ./sounds/%s : %d", c.name, c.code);
        EXPECT_EQ(errorOf(c.name), expected) << c.name;
    }
    // None of the failed loads may use up a slot: the count is still 0, and the next good file
    // gets index 0.
    EXPECT_EQ(sound()->soundCount(), 0);
    m_Dir.write("sounds/good.wav", toneWav(440, 0.1));
    EXPECT_EQ(sound()->loadSound("good.wav"), 0);
}

TEST_F(SoundTest, SourcesAreHandedOutInTurnAndHeldUntilReleased)
{
    CSound* s = sound();
    ASSERT_EQ(s->sourceCount(), 32);
    // The search starts one past the last source taken, so a new object gives 1 first. Source 0
    // comes at the end of the round, as 32 % 32.
    const int first = s->allocSource();
    EXPECT_EQ(first, 1);
    for (int i = 2; i <= 32; ++i)
        EXPECT_EQ(s->allocSource(), i % 32);

    // All 32 are held: newcomers share the newest holder's source (0, taken
    // last), never the first owners'.
    EXPECT_EQ(s->allocSource(), 0);
    EXPECT_EQ(s->allocSource(), 0);

    // A released source is the next one handed out, whoever held it.
    s->releaseSource(7);
    EXPECT_EQ(s->allocSource(), 7);
    s->releaseSource(12);
    s->releaseSource(3);
    // The last source taken was 7, so the search runs upwards from 8, meets 12 and wraps round to
    // 3 only on the next call. The order of the two releases plays no part.
    EXPECT_EQ(s->allocSource(), 12) << "the search goes on from the last source taken";
    EXPECT_EQ(s->allocSource(), 3);
    EXPECT_EQ(s->allocSource(), 3) << "full again: the newest holder's source is shared";

    // Source 0 has three holders (its own and the two that shared it): it is
    // free again only when all of them let go.
    s->releaseSource(0);
    s->releaseSource(0);
    // Two of three releases leave 0 with one holder. Nothing is free, so this call shares 3 once
    // more, as the newest holder's source; the third release then makes 0 available.
    EXPECT_EQ(s->allocSource(), 3) << "0 is still held";
    s->releaseSource(0);
    EXPECT_EQ(s->allocSource(), 0);
}

TEST_F(SoundTest, InterruptingSoundIsOnlyCutByAnother)
{
    // Three seconds is far longer than a row takes, so a sound found stopped or replaced did not
    // simply run out.
    m_Dir.write("sounds/long_a.wav", toneWav(440, 3.0));
    m_Dir.write("sounds/long_b.wav", toneWav(660, 3.0));
    CSound* s = sound();
    const int a = s->loadSound("long_a.wav");
    const int b = s->loadSound("long_b.wav");
    const ALint bufA = static_cast<ALint>(s->bufferName(a));
    const ALint bufB = static_cast<ALint>(s->bufferName(b));
    const int P = CSound::PLAY_INTERRUPT;
    // The second sound is turned away only while an interrupting one is playing and the newcomer
    // does not interrupt. Row one keeps A; row two, with P on both sides, goes over to B.
    const struct {
        int firstFlags;
        bool stopFirst;
        int secondFlags;
        ALint expectBuffer;
    } cases[] = {
        {P, false, 0, bufA},                        // the interrupting sound keeps playing
        {P, false, P, bufB},
        {0, false, 0, bufB},
        {0, false, P, bufB},
        {P, true, 0, bufB},                         // once it stopped, anything may play
        {P | CSound::PLAY_LOOP, false, 0, bufA},
    };
    for (const auto& c : cases) {
        // A new source for each row keeps the sound left playing by the row before out of the
        // result.
        const int src = s->allocSource();
        s->play(src, a, c.firstFlags);
        ASSERT_EQ(state(src), AL_PLAYING);
        if (c.stopFirst)
            s->stop(src);
        s->play(src, b, c.secondFlags);
        EXPECT_EQ(buffer(src), c.expectBuffer) << c.firstFlags << " then " << c.secondFlags;
        EXPECT_EQ(state(src), AL_PLAYING);
        // The loop setting must belong to whichever sound holds the source. PLAY_LOOP is the
        // lowest flag bit, so "& 1" gives OpenAL's 0 or 1: in the last row A stays and 1 is
        // expected, although the refused call had no loop flag.
        EXPECT_EQ(intOf(src, AL_LOOPING), (c.expectBuffer == bufA ? c.firstFlags : c.secondFlags) & 1);
    }
}

TEST_F(SoundTest, MuteStopsEverythingAndRefusesPlay)
{
    m_Dir.write("sounds/loop.wav", toneWav(440, 0.5));
    CSound* s = sound();
    const int snd = s->loadSound("loop.wav");
    const int first = s->allocSource();
    const int second = s->allocSource();
    // Looped sounds never end by themselves, so a stopped state below can only come from the mute.
    // One of them is interrupting, which must not shield it.
    s->play(first, snd, CSound::PLAY_LOOP);
    s->play(second, snd, CSound::PLAY_LOOP | CSound::PLAY_INTERRUPT);
    ASSERT_EQ(state(first), AL_PLAYING);
    ASSERT_EQ(state(second), AL_PLAYING);

    s->setMute(true);
    EXPECT_TRUE(s->isMuted());
    EXPECT_EQ(state(first), AL_STOPPED);
    EXPECT_EQ(state(second), AL_STOPPED);
    const int fresh = s->allocSource();
    s->play(fresh, snd, CSound::PLAY_INTERRUPT);
    s->play(first, snd, 0);
    // AL_INITIAL means the source was never started: the refused play did not begin and then stop
    // it.
    EXPECT_EQ(state(fresh), AL_INITIAL);
    EXPECT_EQ(state(first), AL_STOPPED);

    s->setMute(false);
    EXPECT_EQ(state(first), AL_STOPPED);  // lifting the mute restarts nothing by itself
    s->play(fresh, snd, 0);
    EXPECT_EQ(state(fresh), AL_PLAYING);
}

TEST_F(SoundTest, SourceSettingsReachOpenAL)
{
    CSound* s = sound();
    const int src = s->allocSource();
    s->setGain(src, 0.25);
    s->setPitch(src, 1.5);
    s->setPosition(src, CVertex(1.0, -2.0, 0.5));
    s->setVelocity(src, CVertex(0.0, 3.0, -4.0));
    const ALuint name = s->sourceName(src);
    ALfloat gain = 0, pitch = 0, p[3] = {}, v[3] = {};
    alGetSourcef(name, AL_GAIN, &gain);
    alGetSourcef(name, AL_PITCH, &pitch);
    alGetSourcefv(name, AL_POSITION, p);
    alGetSourcefv(name, AL_VELOCITY, v);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    EXPECT_FLOAT_EQ(pitch, 1.5f);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], -2.0f);
    EXPECT_FLOAT_EQ(p[2], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 3.0f);
    EXPECT_FLOAT_EQ(v[2], -4.0f);
    // The listener stays at the origin, looking down -z with y up.
    ALfloat lp[3] = {1, 1, 1}, lo[6] = {};
    alGetListenerfv(AL_POSITION, lp);
    alGetListenerfv(AL_ORIENTATION, lo);
    EXPECT_EQ(lp[0], 0.0f);
    EXPECT_EQ(lp[1], 0.0f);
    EXPECT_EQ(lp[2], 0.0f);
    EXPECT_EQ(lo[2], -1.0f);
    EXPECT_EQ(lo[4], 1.0f);
}

TEST_F(SoundTest, IndexesNeverHandedOutAreRefused)
{
    m_Dir.write("sounds/a.wav", toneWav(440, 0.2));
    CSound* s = sound();
    const int snd = s->loadSound("a.wav");
    const int src = s->allocSource();
    // With one sound loaded, snd + 1 is a slot inside the table that was never filled; the others
    // lie just outside the range of sounds or sources, on either side.
    const struct {
        int source;
        int sound;
    } bad[] = {{src, snd + 1}, {src, -1}, {src, CSound::MAX_BUFFERS}, {-1, snd}, {s->sourceCount(), snd}};
    for (const auto& c : bad) {
        char expected[128];
        // The error is printed in hexadecimal, so AL_INVALID_NAME appears as a001.
        std::snprintf(expected, sizeof(expected), "CSound - cannot attach buffer (src %d, snd %d, err %x, v 0) !",
                      c.source, c.sound, AL_INVALID_NAME);
        try {
            s->play(c.source, c.sound, 0);
            ADD_FAILURE() << "played " << c.source << ", " << c.sound;
        } catch (const CException& e) {
            EXPECT_STREQ(e.getMessage(), expected);
        }
        // Setters and stops on a bad source are harmless no-ops.
        s->setGain(c.source, 0.5);
        s->setPitch(c.source, 0.5);
        s->setPosition(c.source, CVertex(1, 1, 1));
        s->setVelocity(c.source, CVertex(1, 1, 1));
        s->stop(c.source);
        s->releaseSource(c.source);
    }
    // Three of the rows name the good source, so the stop above did reach it. Stopping a source
    // that never played leaves it in its initial state.
    EXPECT_EQ(state(src), AL_INITIAL);
}

// A plain TEST, since the fixture would choose the silent device, and that one does open.
TEST(SoundStartup, WithoutADeviceTheGameIsWarnedAndEveryCallIsANoOp)
{
    // An OpenAL backend list naming no backend there is: no device opens.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    CTempDir dir(true);
    dir.write("sounds/tone.wav", toneWav(440, 0.2));
    testing::internal::CaptureStderr();
    CSound* s = CSound::get();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(log.find("Initializing sound [OpenAL] ... \nWARNING: Failed to Initialize Open AL - no usable "
                       "sound device, Vorbix plays without sound\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("done."), std::string::npos) << log;
    EXPECT_FALSE(s->isEnabled());
    EXPECT_EQ(s, CSound::get()) << "one object, made once";

    // Every operation the game uses does nothing, including with the indexes
    // a silent object hands out.
    EXPECT_EQ(s->loadSound("tone.wav"), 0);
    EXPECT_EQ(s->loadSound("missing.wav"), 0) << "not even a missing file is an error";
    EXPECT_EQ(s->soundCount(), 0);
    const int src = s->allocSource();
    EXPECT_EQ(src, 0);
    s->play(src, 0, CSound::PLAY_LOOP | CSound::PLAY_INTERRUPT);
    // With a working device these indexes would throw; here they must be ignored.
    s->play(5, 9, 0);
    s->setGain(src, 0.5);
    s->setPitch(src, 0.8);
    s->setPosition(src, CVertex(1, 2, 3));
    s->setVelocity(src, CVertex(1, 2, 3));
    s->stop(src);
    s->setMute(true);
    s->setMute(false);
    s->releaseSource(src);
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "no OpenAL context was made";
}

// A device with fewer sources than the game asks for: the count halves until
// it fits, the player is warned and the game goes on.
class SoundSourceLimit : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SoundSourceLimit, WarnsAndRotatesOverWhatWasCreated)
{
    const int limit = GetParam().first;
    const int expected = GetParam().second;
    CTempDir dir;
    dir.write("alsoft.conf", "[general]\nsources=" + std::to_string(limit) + "\n");
    // The configuration must be on disk and named in the environment before get() opens the
    // device, or the limit has no effect.
    setenv("ALSOFT_CONF", (dir.path() + "/alsoft.conf").c_str(), 1);
    useNullAudio();

    testing::internal::CaptureStderr();
    CSound* s = CSound::get();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(s->sourceCount(), expected);
    const std::string warning = "\nWARNING: only " + std::to_string(expected)
                                + " sound sources were created.\n         you may experience sound problems\n";
    EXPECT_NE(log.find("Initializing sound [OpenAL] ... " + warning + "done.\n"), std::string::npos) << log;

    const int first = s->allocSource();
    // With a single source the step from 0 to 1 wraps back to 0, hence the remainder.
    EXPECT_EQ(first, 1 % expected);
    int last = first;
    // Takes the sources that are left. For four the order is 1, 2, 3, 0, and the next call shares
    // 0; for one the loop does not run and last stays first.
    for (int i = 1; i < expected; ++i)
        last = s->allocSource();
    EXPECT_EQ(s->allocSource(), last) << "all held: the newest holder's source is shared";
}

// Halving goes 32, 16, 8, 4, 2, 1 and stops at the first count that fits: a limit of 20 gives 16,
// and 5 gives 4.
INSTANTIATE_TEST_SUITE_P(Limits, SoundSourceLimit,
                         ::testing::Values(std::make_pair(16, 16), std::make_pair(20, 16), std::make_pair(5, 4),
                                           std::make_pair(1, 1)));

}  // namespace
