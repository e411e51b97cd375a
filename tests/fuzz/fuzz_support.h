#ifndef VORBIX_TESTS_FUZZ_FUZZ_SUPPORT_H
#define VORBIX_TESTS_FUZZ_FUZZ_SUPPORT_H

// Shared by the fuzz targets: a private working folder (the loaders read
// files), writing an input into it, and a check that counts a wrong result
// like a crash.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz {

inline std::string& scratchFolder()
{
    static std::string path;
    return path;
}

// Makes a fresh folder under /dev/shm (or /tmp) the working directory; it
// goes when the run ends in order (a finding's input is kept elsewhere).
inline void enterScratchFolder()
{
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/vorbix-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) && chdir(pattern.c_str()) == 0) {
            scratchFolder() = pattern;
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(scratchFolder(), ec);
            });
            return;
        }
    }
    std::abort();
}

inline void writeFile(const char* name, const unsigned char* data, size_t size)
{
    std::FILE* f = std::fopen(name, "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

inline std::string readFile(const char* name)
{
    std::string text;
    if (std::FILE* f = std::fopen(name, "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
            text.append(chunk, n);
        std::fclose(f);
    }
    return text;
}

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

}  // namespace fuzz

#endif
