// levelbot [-attempts N] [-seed S] [-limit SECONDS] [-draw] [-shot MS] [-stats] [-trace] LEVEL...
// — plays each level N times from ./levels/ (run it in the game directory)
// and prints, per level, the win rate, the median time to win, the share of
// attempts lost in the first 5 s after GO, the attempts that neither won nor
// died within the limit, the balls lost before GO, the attempts whose hero was
// not at rest at its start when the countdown began, and those whose hero a
// ball had bumped off its start by GO.
//
// Run it with ALSOFT_DRIVERS=null (no sound is needed) under a display
// (Xvfb is enough). Every attempt writes replay.vorbix in the working
// directory, as the game does.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "math/exception.h"
#include "tools/levelbot/attempt.h"
#include "tools/levelbot/bot_game.h"

namespace {

const int EARLY_DEATH_MS = 5000;

int usage()
{
    std::fprintf(stderr, "usage: levelbot [-attempts N] [-seed S] [-limit SECONDS] [-draw] [-shot MS] [-stats] [-trace] LEVEL...\n");
    return 2;
}

bool readInt(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int attempts = 20, seed = 1, limit = 300, shotAt = -1;
    bool draw = false, trace = false, stats = false;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-attempts" && hasValue) {
            if (!readInt(argv[++i], 1, 100000, attempts))
                return usage();
        } else if (a == "-seed" && hasValue) {
            if (!readInt(argv[++i], 0, 1000000000, seed))
                return usage();
        } else if (a == "-limit" && hasValue) {
            if (!readInt(argv[++i], 1, 3600, limit))
                return usage();
        } else if (a == "-shot" && hasValue) {
            if (!readInt(argv[++i], 0, 3600000, shotAt))
                return usage();
            draw = true;
        } else if (a == "-stats") {
            stats = true;
            draw = true;
        } else if (a == "-trace") {
            trace = true;
        } else if (a == "-draw") {
            draw = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            levels.push_back(a);
        }
    }
    if (levels.empty())
        return usage();

    try {
        CBotGame bot(draw ? 640 : 64, draw ? 480 : 48);
        CAttemptOptions options;
        options.m_iLimitMs = limit * 1000;
        options.m_bFullDraw = draw;
        options.m_bTrace = trace;
        std::string table;
        char line[256];
        std::snprintf(line, sizeof line, "%-8s %8s %5s %9s %11s %11s %10s %14s %18s %15s\n", "level", "attempts",
                      "won", "win rate", "median win", "early death", "soft-locks", "lost before GO",
                      "displaced at start", "moved before GO");
        table += line;
        for (const std::string& level : levels) {
            int won = 0, early = 0, stuck = 0, lostBeforeGo = 0, displaced = 0, moved = 0;
            std::vector<int> winTimes;
            for (int k = 0; k < attempts; ++k) {
                options.m_iShotAtMs = k == 0 ? shotAt : -1;
                options.m_bStatsShot = k == 0 && stats;
                const CAttemptResult r = playAttempt(bot, level, static_cast<unsigned int>(seed + k), options);
                lostBeforeGo += r.m_iBallsBeforeGo;
                if (r.m_bDisplacedAtStart) {
                    ++displaced;
                    std::fprintf(stderr, "%s: seed %d: the hero was not at rest at its start\n", level.c_str(),
                                 seed + k);
                }
                if (r.m_bMovedBeforeGo)
                    ++moved;
                static const char* const ENDS[] = {"won", "died", "soft-lock"};
                std::fprintf(stderr, "attempt %s seed %d: %s after %d ms\n", level.c_str(), seed + k, ENDS[r.m_End],
                             r.m_iPlayMs);
                if (r.m_End == ATTEMPT_WON) {
                    ++won;
                    winTimes.push_back(r.m_iPlayMs);
                } else if (r.m_End == ATTEMPT_DIED) {
                    if (r.m_iPlayMs < EARLY_DEATH_MS)
                        ++early;
                } else {
                    ++stuck;
                    std::fprintf(stderr, "%s: seed %d: soft-lock, %d balls left after %d s\n", level.c_str(),
                                 seed + k, r.m_iBallsLeft, r.m_iPlayMs / 1000);
                }
            }
            std::sort(winTimes.begin(), winTimes.end());
            char median[32] = "-";
            if (!winTimes.empty())
                std::snprintf(median, sizeof median, "%.1f s", winTimes[winTimes.size() / 2] / 1000.0);
            std::snprintf(line, sizeof line, "%-8s %8d %5d %8.0f%% %11s %10.0f%% %10d %14d %18d %15d\n",
                          level.c_str(), attempts, won, 100.0 * won / attempts, median, 100.0 * early / attempts,
                          stuck, lostBeforeGo, displaced, moved);
            table += line;
        }
        // The game talks on standard output; the table comes after it all.
        std::printf("\n%s", table.c_str());
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
    return 0;
}
