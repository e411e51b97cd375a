// Frames per second at 1024 x 768 on the game's shader path (the one the
// driver's extensions choose, or VORBIX_SHADER_PATH=onepass|nv|ati|plain): the
// built-in level "empty" with all three scene lights on, beside an empty
// frame (clear and swap) in the same run, then the parts of the level frame
// one by one to show where the time goes. Every figure is real (wall-clock)
// time: the renderer's own threads do most of the work. Run it in the game
// directory (it reads texs/), on a display:
//   cd build/game && ../tests/frame_rate_bench [--benchmark_repetitions=5]
// Prints both frame rates and their ratio (goal: level >= 0.5 x empty).

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/game.h"
#include "entities/hero.h"
#include "gfx/gl.h"
#include "gfx/shader_choice.h"
#include "tests/support/gl_window.h"

namespace {

CGame* s_pGame = nullptr;

void clearFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

void BM_EmptyFrame(benchmark::State& state)
{
    for (auto _ : state) {
        clearFrame();
        SDL_GL_SwapBuffers();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LevelFrame(benchmark::State& state)
{
    for (auto _ : state) {
        // The alarm light stays on: three lighting passes.
        s_pGame->m_pHero->m_bInDanger = true;
        s_pGame->draw();
        SDL_GL_SwapBuffers();
    }
    state.SetItemsProcessed(state.iterations());
}

// One part of the level frame after a clear, finished with glFinish.
void BM_Part(benchmark::State& state)
{
    CGame& g = *s_pGame;
    const int part = int(state.range(0));
    static const char* const NAMES[] = {"clear only", "lit scene (walls, entities)", "floor with reflection",
                                        "corner towers", "HUD and compass"};
    state.SetLabel(NAMES[part]);
    for (auto _ : state) {
        g.m_pHero->m_bInDanger = true;
        g.setSceneLights();
        clearFrame();
        g.setProjection();
        g.applyCameraView();
        switch (part) {
        case 1: g.drawScene(false); break;
        case 2: g.drawLevelFloor(); break;
        case 3: g.drawCornerTowersLit(); break;
        case 4:
            g.drawHud();
            g.drawMonsterCompass();
            break;
        default: break;
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Part)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

class CFpsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !m_Seconds.count(name + "#median"))) {
                m_Seconds[name] = run.GetAdjustedRealTime() / 1000.0;
                if (median)
                    m_Seconds[name + "#median"] = 1;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_Seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    CTestWindow window(1024, 768);
    const EShaderPath path = bumpShaderPath();

    s_pGame = new CGame();
    g_pGame = s_pGame;
    s_pGame->m_iScreenWidth = window.width();
    s_pGame->m_iScreenHeight = window.height();
    s_pGame->loadResources();
    s_pGame->buildEmptyLevel();
    s_pGame->restartLevel();
    s_pGame->m_iState = GAME_STATE_PLAYING;
    s_pGame->m_CameraTarget = s_pGame->m_pHero->m_Pos;

    benchmark::Initialize(&argc, argv);
    CFpsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double empty = reporter.m_Seconds["BM_EmptyFrame"];
    const double level = reporter.m_Seconds["BM_LevelFrame"];
    if (empty > 0 && level > 0)
        std::printf("empty frame %.1f fps, level frame (3 lights, %s path) %.1f fps, ratio %.2f (goal >= 0.50)\n",
                    1 / empty, shaderPathName(path), 1 / level, empty / level);
    return 0;
}
