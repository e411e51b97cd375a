// levelcheck FILE... — tells whether level files are playable. Prints one
// line per fault ("error") or doubt ("warning") naming the file and the
// element, and "FILE: ok" for a file without faults. Exit status 0 when every
// file is ok, 1 when one has a fault, 2 for a wrong command line.

#include <cstdio>
#include <cstring>

#include "level/level.h"
#include "tools/levelcheck/level_check.h"

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: levelcheck FILE...\n");
        return 2;
    }
    disableTriggerSound();
    bool faults = false;
    for (int i = 1; i < argc; ++i) {
        bool fileFaults = false;
        for (const CFinding& f : checkLevelFile(argv[i])) {
            std::printf("%s: %s: %s\n", argv[i], f.m_bError ? "error" : "warning", f.m_Text.c_str());
            fileFaults = fileFaults || f.m_bError;
        }
        if (!fileFaults)
            std::printf("%s: ok\n", argv[i]);
        faults = faults || fileFaults;
    }
    return faults ? 1 : 0;
}
