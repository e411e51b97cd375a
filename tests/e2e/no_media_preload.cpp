// Preloaded into the dedicated server by its test: the first call that would
// open a window, touch the X display, make an OpenGL or OpenAL object or
// start SDL's video or audio ends the process with exit code 97 and names the
// call on standard error. A server that needs none of them never notices.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

[[noreturn]] void forbidden(const char* name)
{
    const char* text = "no_media_preload: forbidden call ";
    ssize_t ignored = write(2, text, std::strlen(text));
    ignored = write(2, name, std::strlen(name));
    ignored = write(2, "\n", 1);
    (void)ignored;
    _exit(97);
}

// SDL 1.2's audio, video, CD-ROM and joystick flags (its header is not
// included: the stand-ins below do not have its signatures).
const uint32_t MEDIA_FLAGS = 0x10 | 0x20 | 0x100 | 0x200;

}  // namespace

extern "C" {

int SDL_Init(uint32_t flags)
{
    if (flags & MEDIA_FLAGS)
        forbidden("SDL_Init (video or audio)");
    using init_fn = int (*)(uint32_t);
    static init_fn real = reinterpret_cast<init_fn>(dlsym(RTLD_NEXT, "SDL_Init"));
    return real(flags);
}

int SDL_InitSubSystem(uint32_t flags)
{
    if (flags & MEDIA_FLAGS)
        forbidden("SDL_InitSubSystem (video or audio)");
    using init_fn = int (*)(uint32_t);
    static init_fn real = reinterpret_cast<init_fn>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    return real(flags);
}

#define VORBIX_FORBID(name) \
    void name() { forbidden(#name); }

VORBIX_FORBID(SDL_SetVideoMode)
VORBIX_FORBID(SDL_VideoInit)
VORBIX_FORBID(SDL_GL_SetAttribute)
VORBIX_FORBID(SDL_OpenAudio)
VORBIX_FORBID(XOpenDisplay)
VORBIX_FORBID(glewInit)
VORBIX_FORBID(glGetString)
VORBIX_FORBID(glGenTextures)
VORBIX_FORBID(glBindTexture)
VORBIX_FORBID(glTexImage2D)
VORBIX_FORBID(glTexParameteri)
VORBIX_FORBID(glDeleteTextures)
VORBIX_FORBID(glGenLists)
VORBIX_FORBID(glEnable)
VORBIX_FORBID(glClear)
VORBIX_FORBID(glBegin)
VORBIX_FORBID(gluBuild2DMipmaps)
VORBIX_FORBID(alcOpenDevice)
VORBIX_FORBID(alcCreateContext)
VORBIX_FORBID(alGenSources)
VORBIX_FORBID(alGenBuffers)
VORBIX_FORBID(alutLoadWAVFile)

}  // extern "C"
