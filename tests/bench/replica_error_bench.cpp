// How far a replica is from its master when the records arrive late and some
// never arrive: a hero steered round and round in an empty arena sends its
// records as a network game does (at most every 100 ms); a replica hero gets
// each one `delay` ms later, `loss` % of them not at all (a seeded draw), and
// moves on with the last velocity in between. Both are the game's own
// entities on the manual clock. The counters are the mean and the largest
// planar distance over the run and the master's mean speed (units: the arena
// is 5 wide, a hero 0.3 across).
//
// Run from the game directory with a display:
//   cd <build>/game && DISPLAY=:N ../tests/replica_error_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "entities/contact.h"
#include "entities/ghost_hero.h"
#include "entities/hero.h"
#include "platform/ticks.h"
#include "tests/support/audio_capture.h"
#include "tests/support/gl_window.h"

namespace {

struct SRecord {
    int due;
    std::vector<unsigned char> bytes;
};

void BM_ReplicaError(benchmark::State& state)
{
    const int delayMs = static_cast<int>(state.range(0));
    const int lossPercent = static_cast<int>(state.range(1));
    const int frames = 3000;  // 90 s of play at 30 ms a frame
    double sum = 0, worst = 0, travelled = 0;
    long samples = 0;
    for (auto _ : state) {
        CGame game;
        CLevel& level = game.m_Level;
        level.m_BlocksPos.clear();
        level.m_Holes.clear();
        level.m_Fences.clear();
        level.m_dSceneSize = 2.5;
        level.m_bAutoBorders = true;
        level.rebuildBorders();
        ticks::setManual(100000);
        s_iFrameMs = 30;
        s_iLastFrameTicks = 100000;

        CHero master(&game, nullptr);
        master.m_Pos = CVertex(1, 0, master.m_dRadius);
        master.m_iMasterId = 1;  // a master: its step raises the send flag
        const unsigned char* first = static_cast<const unsigned char*>(master.packState());
        const std::vector<unsigned char> creation(first, first + CEntity::STATE_SIZE);
        CGhostHero replica(&game, 1, 1, creation.data(), CEntity::STATE_SIZE);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> percent(0, 99);
        std::deque<SRecord> inFlight;

        for (int f = 0; f < frames; ++f) {
            ticks::advance(30);
            const int now = ticks::now();
            // Steering: always ahead and to the left, so it circles and
            // now and then meets a border.
            const CVertex ahead = master.m_Speed.length2() > 1e-12 ? master.m_Speed : CVertex(0, 1, 0);
            CVertex left(-ahead.y, ahead.x, 0);
            left.normalize();
            master.m_Force += left * 0.0015 + CVertex(0, 0.0005, 0);
            const CVertex before = master.m_Pos;
            master.step();
            travelled += std::sqrt(planarDistance2(before, master.m_Pos));
            if (master.m_bSendNow) {
                master.m_bSendNow = false;
                if (percent(random) >= lossPercent) {
                    const unsigned char* r = static_cast<const unsigned char*>(master.packState());
                    inFlight.push_back({now + delayMs, std::vector<unsigned char>(r, r + CEntity::STATE_SIZE)});
                }
            }
            while (!inFlight.empty() && inFlight.front().due <= now) {
                replica.onUpdate(inFlight.front().bytes.data(), CEntity::STATE_SIZE);
                inFlight.pop_front();
            }
            replica.step();
            if (replica.hasFirstUpdate()) {
                const double d = std::sqrt(planarDistance2(master.m_Pos, replica.m_Pos));
                sum += d;
                worst = std::max(worst, d);
                ++samples;
            }
        }
        master.m_iMasterId = -1;
    }
    state.counters["mean_distance"] = samples ? sum / samples : 0;
    state.counters["max_distance"] = worst;
    state.counters["master_speed_per_30ms"] = travelled / (static_cast<double>(frames) * state.iterations());
}

BENCHMARK(BM_ReplicaError)->Args({0, 0})->Args({50, 0})->Args({50, 2})->Args({150, 5})->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    useNullAudio();
    CTestWindow window(64, 64);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
