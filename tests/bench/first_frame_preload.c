/* Preloaded by first_frame.sh: at the program's first buffer swap, writes the
 * seconds since the process started to the file FIRST_FRAME_OUT and ends the
 * process, so that a run measures launch to first drawn frame and no more. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double process_age(void)
{
    /* Field 22 of /proc/self/stat: the start time in clock ticks since boot. */
    FILE* f = fopen("/proc/self/stat", "r");
    unsigned long long start = 0;
    if (f) {
        int c, field = 1;
        while (field < 22 && (c = fgetc(f)) != EOF) {
            if (c == ')')
                field = 2; /* the command name may hold spaces */
            else if (c == ' ' && field >= 2)
                ++field;
        }
        if (fscanf(f, "%llu", &start) != 1)
            start = 0;
        fclose(f);
    }
    struct timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - (double)start / sysconf(_SC_CLK_TCK);
}

static void first_swap(void)
{
    const char* out = getenv("FIRST_FRAME_OUT");
    FILE* f = out ? fopen(out, "w") : NULL;
    if (f) {
        fprintf(f, "%.4f\n", process_age());
        fclose(f);
    }
    _exit(0);
}

void SDL_GL_SwapBuffers(void)
{
    void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    if (real)
        real();
    first_swap();
}
