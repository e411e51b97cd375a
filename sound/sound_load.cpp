#include "sound/sound.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "math/exception.h"
#include "platform/game_folders.h"
#include "platform/regular_file.h"

namespace {

// ALUT reports a file it cannot read through its own error state, not
// OpenAL's; either code tells the reader what went wrong.
int loadErrorCode(ALenum alError)
{
    if (alError != AL_NO_ERROR)
        return alError;
    return alutGetError();
}

uint32_t readLittle32(const char* bytes)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// ALUT allocates what a chunk header claims before it reads the chunk (up to
// 4 GB for a few bytes of file). The chunks of a RIFF file up to its samples
// are walked here first, as ALUT walks them (word-aligned), and one that runs
// past the end of the file is refused before any allocation, with the error
// ALUT gives a truncated file. Every other file is left for ALUT to judge.
void checkWavChunks(const char* path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return;
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    char header[12];
    if (!in.read(header, sizeof(header)) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return;
    for (uint64_t at = sizeof(header); at + 8 <= size;) {
        char chunk[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(chunk, sizeof(chunk)))
            return;
        const uint64_t length = readLittle32(chunk + 4);
        if (length > size - at - 8)
            throw CException("alutLoadWAVFile %s : %d", path, ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA);
        if (std::memcmp(chunk, "data", 4) == 0)
            return;
        at += 8 + length + (length & 1);
    }
}

}  // namespace

void loadWavIntoBuffer(const char* path, unsigned int buffer)
{
    // ALUT and the chunk walk open the file themselves and would wait on a
    // FIFO for good: only a regular file is handed to them.
    std::string refusal;
    std::FILE* probe = openRegularFile(path, refusal);
    if (probe)
        std::fclose(probe);
    else if (refusal == NOT_A_REGULAR_FILE)
        throw CException("alutLoadWAVFile %s : %s", path, refusal.c_str());
    checkWavChunks(path);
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
    alutLoadWAVFile(reinterpret_cast<ALbyte*>(const_cast<char*>(path)), &format, &data, &size, &frequency, &loop);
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
        throw CException("alutLoadWAVFile %s : %d", path, code);
    }

    alBufferData(buffer, format, data, size, frequency);
    const ALenum bufferError = alGetError();
    // The sample memory goes back to ALUT whether or not OpenAL took a copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    alutUnloadWAV(format, data, size, frequency);
#pragma GCC diagnostic pop
    const ALenum unloadError = alGetError();
    if (bufferError != AL_NO_ERROR || unloadError != AL_NO_ERROR)
        throw CException("alutLoadWAVFile %s : %d", path,
                         bufferError != AL_NO_ERROR ? bufferError : unloadError);
}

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

    loadWavIntoBuffer(path.data(), m_Buffers[m_iSoundCount]);
    const int index = m_iSoundCount;
    m_SoundIndex[name] = index;
    ++m_iSoundCount;
    return index;
}
