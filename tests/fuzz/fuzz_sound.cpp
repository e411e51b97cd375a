// A sound file as the game reads its sounds (the WAV reader and the upload
// into an OpenAL buffer, on openal-soft's null device), then played and
// stopped on a source. A file that loads fills the buffer with whole sample
// frames.

#include <AL/al.h>

#include <cstdint>

#include "math/exception.h"
#include "sound/sound.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

ALuint g_uBuffer = 0;
ALuint g_uSource = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    fuzz::enterScratchFolder();
    fuzz::check(CSound::get()->isEnabled(), "no sound device: the loader would never run");
    alGenBuffers(1, &g_uBuffer);
    alGenSources(1, &g_uSource);
    fuzz::check(alGetError() == AL_NO_ERROR, "no OpenAL buffer or source");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeFile("in.wav", data, size);
    try {
        loadWavIntoBuffer("./in.wav", g_uBuffer);
    } catch (const CException&) {
        return 0;
    }
    ALint bytes = -1, bits = 0, channels = 0;
    alGetBufferi(g_uBuffer, AL_SIZE, &bytes);
    alGetBufferi(g_uBuffer, AL_BITS, &bits);
    alGetBufferi(g_uBuffer, AL_CHANNELS, &channels);
    fuzz::check(bytes >= 0 && bits > 0 && channels > 0 && bytes % (bits / 8 * channels) == 0,
                "a loaded sound holds a part of a sample frame");
    alSourcei(g_uSource, AL_BUFFER, static_cast<ALint>(g_uBuffer));
    alSourcePlay(g_uSource);
    alSourceStop(g_uSource);
    alSourcei(g_uSource, AL_BUFFER, 0);
    alGetError();
    return 0;
}
