/*
 * Plays a generated tone through CSound and measures what OpenAL really mixes, so that playing,
 * muting and pausing are judged by the captured audio. Each test marks a point in the capture,
 * acts, waits in real time and then reads peak, RMS or frame count since the mark. Silence is
 * paired with a frame count, because a writer that had stalled would give a zero peak too.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include "sound/sound.h"
#include "tests/support/audio_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// What reaches the speakers, through OpenAL's wave writer.
class SoundAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir.write("sounds/tone.wav", toneWav(440, 0.3, 0.5));
        m_pSound = CSound::get();
        m_iTone = m_pSound->loadSound("tone.wav");
        m_iSource = m_pSound->allocSource();
        // Let the writer pass its start-up before anything is measured.
        m_Capture.wait(100);
    }

    // Must stay a member built before SetUp() runs, since SetUp() makes the first CSound::get()
    // call and OpenAL reads its settings only once.
    CAudioCapture m_Capture;
    CTempDir m_Dir;
    CSound* m_pSound = nullptr;
    int m_iTone = 0;
    int m_iSource = 0;
};

TEST_F(SoundAudioTest, PlayedSoundIsHeard)
{
    m_Capture.mark();
    m_Capture.wait(150);
    EXPECT_EQ(m_Capture.peakSinceMark(), 0.0);
    // 2205 frames are 50 ms at 44100 Hz, a third of the wait, which leaves room for a late writer.
    EXPECT_GT(m_Capture.framesSinceMark(), 44100 / 20);

    m_Capture.mark();
    m_pSound->play(m_iSource, m_iTone, 0);
    // Longer than the 0.3 s tone, so it has ended before the next mark.
    m_Capture.wait(500);
    EXPECT_GT(m_Capture.peakSinceMark(), 0.1);
    EXPECT_GT(m_Capture.rmsSinceMark(), 0.02);

    // A short sound plays once: afterwards the device is quiet again.
    m_Capture.mark();
    m_Capture.wait(200);
    EXPECT_EQ(m_Capture.peakSinceMark(), 0.0);
}

TEST_F(SoundAudioTest, MuteSilencesPlayingAndNewSounds)
{
    m_pSound->play(m_iSource, m_iTone, CSound::PLAY_LOOP);
    m_Capture.wait(300);
    m_pSound->setMute(true);
    // What was mixed before the stop may still be on its way to the file.
    m_Capture.wait(150);
    m_Capture.mark();
    m_pSound->play(m_iSource, m_iTone, CSound::PLAY_INTERRUPT);
    m_pSound->play(m_pSound->allocSource(), m_iTone, 0);
    m_Capture.wait(400);
    EXPECT_GT(m_Capture.framesSinceMark(), 44100 / 4);
    EXPECT_EQ(m_Capture.peakSinceMark(), 0.0);

    m_pSound->setMute(false);
    m_Capture.mark();
    m_pSound->play(m_iSource, m_iTone, 0);
    m_Capture.wait(400);
    EXPECT_GT(m_Capture.peakSinceMark(), 0.1);
}

TEST_F(SoundAudioTest, APauseSilencesALoopThatGoesOnAfterItAndStartsNothing)
{
    const int other = m_pSound->allocSource();
    m_pSound->play(m_iSource, m_iTone, CSound::PLAY_LOOP);
    m_pSound->play(other, m_iTone, CSound::PLAY_LOOP);
    m_Capture.wait(300);
    m_pSound->setPaused(true);
    m_pSound->stop(other);  // stopped during the pause: stays stopped
    m_Capture.wait(150);
    m_Capture.mark();
    m_pSound->play(m_pSound->allocSource(), m_iTone, 0);
    m_Capture.wait(400);
    EXPECT_GT(m_Capture.framesSinceMark(), 44100 / 4);
    EXPECT_EQ(m_Capture.peakSinceMark(), 0.0);

    m_pSound->setPaused(false);
    m_Capture.mark();
    m_Capture.wait(400);
    EXPECT_GT(m_Capture.peakSinceMark(), 0.1) << "the loop goes on";
    ALint state = 0;
    // The capture holds the mix of all sources and cannot tell which loop is heard, so the stopped
    // one is asked for its state.
    alGetSourcei(m_pSound->sourceName(other), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
    m_pSound->stop(m_iSource);
}

}  // namespace
