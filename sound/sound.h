#ifndef VORBIX_SOUND_SOUND_H
#define VORBIX_SOUND_SOUND_H

#include <map>
#include <string>

#include "math/vertex.h"

// The game's one sound object over OpenAL: 16 buffers, up to 32 sources handed
// out in rotation, WAV files from "./sounds/" loaded once each.
class CSound {
public:
    enum { MAX_BUFFERS = 16, MAX_SOURCES = 32 };
    enum { PLAY_LOOP = 1, PLAY_INTERRUPT = 2 };

    // Created on first use; a failed construction is retried at the next call.
    static CSound* get();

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
    int sourceCount() const { return m_iSourceCount; }
    int soundCount() const { return m_iSoundCount; }
    // The OpenAL names behind the indexes, for code that inspects the mixer.
    unsigned int sourceName(int source) const { return m_Sources[source]; }
    unsigned int bufferName(int sound) const { return m_Buffers[sound]; }

private:
    CSound();
    void releaseDevice();
    bool isValidSource(int source) const;

    void* m_Device;
    void* m_Context;
    unsigned int m_Buffers[MAX_BUFFERS];
    unsigned int m_Sources[MAX_SOURCES];
    bool m_bPriority[MAX_SOURCES];
    int m_iSoundCount;
    bool m_bMute;
    bool m_bEnabled;
    int m_iSourceCount;
    std::map<std::string, int> m_SoundIndex;
};

#endif
