#include "sound/sound.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <string>
#include <vector>

#include "gfx/texture.h"
#include "math/exception.h"
#include "platform/game_folders.h"

namespace {

// ALUT reports a file it cannot read through its own error state, not
// OpenAL's; either code tells the reader what went wrong.
int loadErrorCode(ALenum alError)
{
    if (alError != AL_NO_ERROR)
        return alError;
    return alutGetError();
}

}  // namespace

int CSound::loadSound(const char* name)
{
    if (!m_bEnabled)
        return 0;

    const auto cached = m_SoundIndex.find(name);
    if (cached != m_SoundIndex.end())
        return cached->second;

    const std::string file = dataFile(std::string("./sounds/") + name);
    std::vector<char> path(file.begin(), file.end());
    path.push_back('\0');
    OSAdapter::convertPathInPlace(path.data());

    if (m_iSoundCount >= MAX_BUFFERS)
        throw CException("CSound - not enough buffers !");

    ALenum format = 0;
    ALvoid* data = nullptr;
    ALsizei size = 0;
    ALsizei frequency = 0;
    ALboolean loop = AL_FALSE;
    alGetError();
    alutGetError();
    // The old ALUT entry points read a WAV without alutInit, which would try to
    // open a second device of its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    alutLoadWAVFile(reinterpret_cast<ALbyte*>(path.data()), &format, &data, &size, &frequency, &loop);
#pragma GCC diagnostic pop
    const ALenum loadError = alGetError();
    if (!data || loadError != AL_NO_ERROR) {
        const int code = loadErrorCode(loadError);
        if (data) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            alutUnloadWAV(format, data, size, frequency);
#pragma GCC diagnostic pop
        }
        throw CException("alutLoadWAVFile %s : %d", path.data(), code);
    }

    const unsigned int buffer = m_Buffers[m_iSoundCount];
    alBufferData(buffer, format, data, size, frequency);
    const ALenum bufferError = alGetError();
    // The sample memory goes back to ALUT whether or not OpenAL took a copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    alutUnloadWAV(format, data, size, frequency);
#pragma GCC diagnostic pop
    const ALenum unloadError = alGetError();
    if (bufferError != AL_NO_ERROR || unloadError != AL_NO_ERROR)
        throw CException("alutLoadWAVFile %s : %d", path.data(),
                         bufferError != AL_NO_ERROR ? bufferError : unloadError);

    const int index = m_iSoundCount;
    m_SoundIndex[name] = index;
    ++m_iSoundCount;
    return index;
}
