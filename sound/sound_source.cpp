#include "sound/sound.h"

#include <AL/al.h>

#include "math/exception.h"

namespace {

// Where the search for a free source starts: the one after the last taken.
int s_iSourceCounter = 0;

}  // namespace

bool CSound::isValidSource(int source) const
{
    return m_bEnabled && source >= 0 && source < m_iSourceCount;
}

int CSound::allocSource()
{
    if (!m_bEnabled)
        return 0;
    int chosen = -1;
    for (int i = 1; i <= m_iSourceCount && chosen < 0; ++i) {
        const int candidate = (s_iSourceCounter + i) % m_iSourceCount;
        if (m_iHolders[candidate] == 0)
            chosen = candidate;
    }
    if (chosen >= 0) {
        s_iSourceCounter = chosen;
    } else {
        // Every source is held: share the newest holder's, so that the owners
        // that came first (the game, the triggers, the hero) keep their own.
        chosen = 0;
        for (int i = 1; i < m_iSourceCount; ++i)
            if (m_iTaken[i] > m_iTaken[chosen])
                chosen = i;
    }
    ++m_iHolders[chosen];
    m_iTaken[chosen] = ++m_iTakeCount;
    return chosen;
}

void CSound::releaseSource(int source)
{
    if (!isValidSource(source))
        return;
    stop(source);
    if (m_iHolders[source] > 0)
        --m_iHolders[source];
}

void CSound::stop(int source)
{
    if (!isValidSource(source))
        return;
    m_bPausedHere[source] = false;  // a stopped sound stays stopped after a pause
    alSourceStop(m_Sources[source]);
}

void CSound::play(int source, int sound, int flags)
{
    if (!m_bEnabled || m_bMute || m_bPaused)
        return;
    // An index that allocSource or loadSound never returned would reach past
    // the tables: it is refused the way OpenAL refuses an unknown name.
    if (!isValidSource(source) || sound < 0 || sound >= m_iSoundCount)
        throw CException("CSound - cannot attach buffer (src %d, snd %d, err %x, v %x) !",
                         source, sound, static_cast<unsigned>(AL_INVALID_NAME), 0u);

    const bool interrupting = (flags & PLAY_INTERRUPT) != 0;
    const ALuint name = m_Sources[source];
    alGetError();
    ALint state = 0;
    alGetSourcei(name, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        // An interrupting sound is heard to its end unless another one cuts in.
        if (!interrupting && m_bPriority[source])
            return;
        alSourceStop(name);
    }

    m_bPriority[source] = interrupting;
    alSourcei(name, AL_BUFFER, static_cast<ALint>(m_Buffers[sound]));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        throw CException("CSound - cannot attach buffer (src %d, snd %d, err %x, v %x) !",
                         source, sound, static_cast<unsigned>(error), static_cast<unsigned>(state));

    alSourcei(name, AL_LOOPING, (flags & PLAY_LOOP) ? AL_TRUE : AL_FALSE);
    alSourcePlay(name);
    if (alGetError() != AL_NO_ERROR)
        throw CException("CSound - cannot play sound !");
}

void CSound::setGain(int source, double gain)
{
    if (!isValidSource(source))
        return;
    alSourcef(m_Sources[source], AL_GAIN, static_cast<ALfloat>(gain));
}

void CSound::setPitch(int source, double pitch)
{
    if (!isValidSource(source))
        return;
    alSourcef(m_Sources[source], AL_PITCH, static_cast<ALfloat>(pitch));
}

void CSound::setPosition(int source, const CVertex& position)
{
    if (!isValidSource(source))
        return;
    alSource3f(m_Sources[source], AL_POSITION, static_cast<ALfloat>(position.x),
               static_cast<ALfloat>(position.y), static_cast<ALfloat>(position.z));
}

void CSound::setVelocity(int source, const CVertex& velocity)
{
    if (!isValidSource(source))
        return;
    alSource3f(m_Sources[source], AL_VELOCITY, static_cast<ALfloat>(velocity.x),
               static_cast<ALfloat>(velocity.y), static_cast<ALfloat>(velocity.z));
}
