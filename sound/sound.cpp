/*
 * Starts the sound object, gives everything back at exit, and pauses or mutes all sources at once.
 * The first get() constructs the object, and open() builds it up in order: device, context,
 * listener, buffers, sources. A step that fails gives back what the earlier ones took and leaves
 * m_bEnabled false, which setPaused() and setMute() check before they touch OpenAL. Both of these
 * also share m_bPausedHere, the marks of the sources that the end of a pause starts again.
 */
#include "sound/sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>

#include "math/exception.h"

namespace {

// The Windows output device the game asks for; elsewhere the host's default
// device is the one to use.
const char* const PREFERRED_DEVICE = "DirectSound3D";

CSound* s_pInstance = nullptr;
// Chosen before the first get(): no device is ever opened.
bool s_bSilentChosen = false;

ALCdevice* openDevice()
{
    ALCdevice* device = alcOpenDevice(PREFERRED_DEVICE);
    if (!device) {
        std::fprintf(stderr, "CSound - no device \"%s\", using the default device\n", PREFERRED_DEVICE);
        device = alcOpenDevice(nullptr);
    }
    return device;
}

}  // namespace

CSound* CSound::get()
{
    if (!s_pInstance) {
        s_pInstance = new CSound();
        if (s_pInstance->m_bEnabled)
            std::atexit(closeAtExit);
    }
    return s_pInstance;
}

void CSound::chooseSilent() { s_bSilentChosen = true; }

CSound::CSound()
    : m_Device(nullptr), m_Context(nullptr), m_Buffers(), m_Sources(), m_bPriority(),
      m_iSoundCount(0), m_bMute(false), m_bEnabled(false), m_iSourceCount(0), m_iHolders(), m_iTaken(),
      m_iTakeCount(0)
{
    m_SoundIndex.clear();
    if (s_bSilentChosen || !open())
        return;
    for (bool& priority : m_bPriority)
        priority = false;
    m_bMute = false;
    std::fprintf(stderr, "done.\n");
    m_bEnabled = true;
}

namespace {

// Sound is not needed to play: a start-up failure is a warning, and the game
// goes on with a silent sound object.
bool warnSilent(const char* reason)
{
    std::fprintf(stderr, "\nWARNING: %s - no usable sound device, Vorbix plays without sound\n", reason);
    return false;
}

}  // namespace

bool CSound::open()
{
    ALCdevice* device = openDevice();
    std::fprintf(stderr, "Initializing sound [OpenAL] ... ");
    if (!device)
        return warnSilent("Failed to Initialize Open AL");
    m_Device = device;

    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // m_Context is not set yet, so releaseDevice() would pass this context over; it has to go
        // here, before its device closes.
        if (context)
            alcDestroyContext(context);
        releaseDevice();
        return warnSilent("Failed to Initialize Open AL");
    }
    m_Context = context;

    const ALfloat origin[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, origin);
    alListenerfv(AL_VELOCITY, origin);
    alListenerfv(AL_ORIENTATION, orientation);

    alGetError();
    alGenBuffers(MAX_BUFFERS, m_Buffers);
    if (alGetError() != AL_NO_ERROR) {
        releaseDevice();
        return warnSilent("CSound - cannot create buffers !");
    }

    // alGenSources makes all the names asked for or none, so the request is halved until it
    // succeeds. The start value is doubled because the loop halves first: 64 gives 32, then 16, 8,
    // 4, 2, 1, and 0 means that even a single source was refused.
    int count = 2 * MAX_SOURCES;
    do {
        count /= 2;
        if (count == 0)
            break;
        alGetError();
        alGenSources(count, m_Sources);
    } while (alGetError() != AL_NO_ERROR);
    if (count == 0) {
        // releaseDevice() handles only the context and the device, so the buffers are deleted
        // here, while the context is still current.
        alDeleteBuffers(MAX_BUFFERS, m_Buffers);
        releaseDevice();
        return warnSilent("CSound - cannot create sources !");
    }
    m_iSourceCount = count;
    if (count != MAX_SOURCES) {
        std::fprintf(stderr, "\nWARNING: only %d sound sources were created.\n"
                             "         you may experience sound problems\n", count);
    }
    return true;
}

void CSound::closeAtExit()
{
    CSound* sound = s_pInstance;
    if (!sound || !sound->m_bEnabled)
        return;
    // Cleared first, so that a call made later during the exit returns early instead of using
    // deleted names.
    sound->m_bEnabled = false;
    for (int i = 0; i < sound->m_iSourceCount; ++i)
        alSourceStop(sound->m_Sources[i]);
    // OpenAL refuses to delete a buffer that is still attached to a source, so the sources go
    // first.
    alDeleteSources(sound->m_iSourceCount, sound->m_Sources);
    alDeleteBuffers(MAX_BUFFERS, sound->m_Buffers);
    sound->releaseDevice();
}

// Undoes a half-finished start-up, so that a retry does not find the device
// still held by the attempt that failed.
void CSound::releaseDevice()
{
    if (m_Context) {
        // A context must not be current when it is destroyed, and a device does not close while it
        // still has one.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_Context));
        m_Context = nullptr;
    }
    if (m_Device) {
        alcCloseDevice(static_cast<ALCdevice*>(m_Device));
        m_Device = nullptr;
    }
}

void CSound::setPaused(bool paused)
{
    // A repeated pause must not reach the loop: it would find the sources AL_PAUSED instead of
    // AL_PLAYING, clear their marks, and leave them silent when the pause ends.
    if (!m_bEnabled || paused == m_bPaused)
        return;
    m_bPaused = paused;
    for (int i = 0; i < m_iSourceCount; ++i) {
        if (paused) {
            ALint state = 0;
            alGetSourcei(m_Sources[i], AL_SOURCE_STATE, &state);
            m_bPausedHere[i] = state == AL_PLAYING;
            if (m_bPausedHere[i])
                alSourcePause(m_Sources[i]);
        } else if (m_bPausedHere[i]) {
            m_bPausedHere[i] = false;
            alSourcePlay(m_Sources[i]);
        }
    }
}

void CSound::setMute(bool mute)
{
    if (!m_bEnabled)
        return;
    m_bMute = mute;
    if (mute) {
        for (int i = 0; i < m_iSourceCount; ++i) {
            // Without its mark, a source muted during a pause is not started again when the pause
            // ends.
            m_bPausedHere[i] = false;
            alSourceStop(m_Sources[i]);
        }
    }
}
