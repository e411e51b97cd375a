#ifndef VORBIX_SOUND_SOUND_H
#define VORBIX_SOUND_SOUND_H

#include <map>
#include <string>

#include "math/vertex.h"

// The game's one sound object over OpenAL: 16 buffers, up to 32 sources, WAV
// files from "./sounds/" loaded once each. A machine without a usable sound
// device gets a warning and a silent object: every call is then a no-op.
//
// Sources are held, not merely handed out: allocSource gives a source nobody
// holds (in rotation) and releaseSource gives it back, so an owner that lives
// through any number of level restarts keeps a source of its own. Only when
// every source is held do new holders share, all of them the source of the
// newest holder, never one of the long-lived owners that came first.
class CSound {
public:
    enum { MAX_BUFFERS = 16, MAX_SOURCES = 32 };
    enum { PLAY_LOOP = 1, PLAY_INTERRUPT = 2 };

    // Created on first use; never fails (without a device it is silent).
    static CSound* get();
    // Before the first get(): the object is silent and touches no audio
    // device at all (a program that plays nothing on this machine).
    static void chooseSilent();

    int loadSound(const char* name);
    int allocSource();
    void releaseSource(int source);
    void stop(int source);
    void play(int source, int sound, int flags);
    void setGain(int source, double gain);
    void setPitch(int source, double pitch);
    void setPosition(int source, const CVertex& position);
    void setVelocity(int source, const CVertex& velocity);
    void setMute(bool mute);
    bool isMuted() const { return m_bMute; }
    // A paused game is silent: what plays stops where it is (a loop too) and
    // goes on from there when the pause ends; nothing new starts meanwhile.
    void setPaused(bool paused);
    bool isPaused() const { return m_bPaused; }
    // Start-up found a device and made the sources: sounds are heard.
    bool isEnabled() const { return m_bEnabled; }
    int sourceCount() const { return m_iSourceCount; }
    int soundCount() const { return m_iSoundCount; }
    // The OpenAL names behind the indexes, for code that inspects the mixer.
    unsigned int sourceName(int source) const { return m_Sources[source]; }
    unsigned int bufferName(int sound) const { return m_Buffers[sound]; }

private:
    CSound();
    // Start-up proper; false (with the reason written) leaves the object silent.
    bool open();
    void releaseDevice();
    // At exit: sources, buffers, context and device go back to OpenAL.
    static void closeAtExit();
    bool isValidSource(int source) const;

    void* m_Device;
    void* m_Context;
    unsigned int m_Buffers[MAX_BUFFERS];
    unsigned int m_Sources[MAX_SOURCES];
    bool m_bPriority[MAX_SOURCES];
    int m_iSoundCount;
    bool m_bMute;
    bool m_bPaused = false;
    bool m_bPausedHere[MAX_SOURCES] = {};  // playing when the pause began
    bool m_bEnabled;
    int m_iSourceCount;
    int m_iHolders[MAX_SOURCES];           // owners holding each source
    unsigned long m_iTaken[MAX_SOURCES];   // when each source was last taken
    unsigned long m_iTakeCount;
    std::map<std::string, int> m_SoundIndex;
};

// Reads the WAV file at `path` into the OpenAL buffer `buffer`, as loadSound
// reads every sound of the game; throws CException naming the file and the
// error code when it cannot.
void loadWavIntoBuffer(const char* path, unsigned int buffer);

#endif
