#ifndef VORBIX_TESTS_SUPPORT_AUDIO_CAPTURE_H
#define VORBIX_TESTS_SUPPORT_AUDIO_CAPTURE_H

#include <string>

// Sends everything OpenAL mixes into a WAV file (openal-soft's wave writer),
// so that a test can tell whether the game was heard. OpenAL reads its
// settings once, at its first use: make the capture before the first
// CSound::get(). The writer runs in real time, so give it time with wait().
class CAudioCapture {
public:
    CAudioCapture();
    ~CAudioCapture();
    CAudioCapture(const CAudioCapture&) = delete;
    CAudioCapture& operator=(const CAudioCapture&) = delete;

    const std::string& path() const { return m_Path; }
    // Later measures look only at audio written after this point.
    void mark();
    void wait(int ms) const;
    // Largest sample magnitude / root mean square since the mark, full scale = 1.
    double peakSinceMark() const;
    double rmsSinceMark() const;
    // Frames (one sample per channel) written since the mark.
    long framesSinceMark() const;

private:
    struct SSamples;
    SSamples readSinceMark() const;

    std::string m_Dir;
    std::string m_Path;
    long m_iMarkBytes;
};

// Routes OpenAL to its silent null device, for tests that only inspect state.
// Like the capture, it must come before the first CSound::get().
void useNullAudio();

// A mono 16-bit PCM WAV file (as bytes) holding a sine tone.
std::string toneWav(double hz, double seconds, double amplitude = 0.5, int rate = 22050);

#endif
