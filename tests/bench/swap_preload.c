/* Preloaded by the benchmarks into a game, ours or the peer we compare with,
 * to time its buffer swaps from outside, the same way for both. It stands in
 * for SDL 1.2's SDL_GL_SwapBuffers (Vorbix) and SDL 2's SDL_GL_SwapWindow
 * (Neverball 1.6), calls the real one, and then:
 *   FIRST_FRAME_OUT=FILE  at each of the first FIRST_FRAME_SWAPS swaps (1
 *                         unless given), writes the seconds since the process
 *                         started to FILE, a line each, and ends the process
 *                         at the last, so that a run measures launch to first
 *                         drawn frame (and to the next ones) and no more;
 *   SWAP_TIMES_OUT=FILE   writes the wall-clock time (seconds since the
 *                         epoch, the clock of bash's EPOCHREALTIME, so that a
 *                         script can mark a window) at the end of every swap,
 *                         one line each.
 * A write per frame costs a few microseconds against frames of milliseconds. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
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

static void first_swaps(const char* out)
{
    static int count;
    const char* wanted = getenv("FIRST_FRAME_SWAPS");
    const int last = wanted && atoi(wanted) > 0 ? atoi(wanted) : 1;
    FILE* f = fopen(out, count == 0 ? "w" : "a");
    if (f) {
        fprintf(f, "%.4f\n", process_age());
        fclose(f);
    }
    if (++count >= last)
        _exit(0);
}

static void record_swap(const char* out)
{
    static int fd = -2;
    if (fd == -2)
        fd = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char line[40];
    int n = snprintf(line, sizeof line, "%lld.%06ld\n", (long long)now.tv_sec, now.tv_nsec / 1000);
    if (write(fd, line, (size_t)n) != n) {
        close(fd);
        fd = -1; /* a full disk ends the record, not the game */
    }
}

/* Once per swap, after it: a guard keeps a swap that one SDL makes through
 * the other's entry point from counting twice. */
static __thread int s_inSwap;

static void after_swap(void)
{
    const char* first = getenv("FIRST_FRAME_OUT");
    if (first)
        first_swaps(first);
    const char* times = getenv("SWAP_TIMES_OUT");
    if (times)
        record_swap(times);
}

void SDL_GL_SwapBuffers(void)
{
    static void (*real)(void);
    if (!real)
        real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    ++s_inSwap;
    if (real)
        real();
    if (--s_inSwap == 0)
        after_swap();
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    if (!real)
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    ++s_inSwap;
    if (real)
        real(window);
    if (--s_inSwap == 0)
        after_swap();
}
