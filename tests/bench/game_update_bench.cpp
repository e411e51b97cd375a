// One game step in play: balls, monsters and the hero against a level of
// walls. The cost should grow with (entities x walls): every move is tested
// against every wall until the first touch.
//
// Run from the game directory (the entities load texs/ and sounds/) with a
// display: cd <build>/game && DISPLAY=:N ../tests/game_update_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "platform/ticks.h"
#include "tests/support/audio_capture.h"
#include "tests/support/gl_window.h"

namespace {

const int MONSTERS = 5;

struct SSaved {
    CEntity* entity;
    CVertex pos, speed;
};

// Uniform in [lo, hi) from the C generator (seeded, so every run is the same level).
double uniform(double lo, double hi) { return lo + (hi - lo) * (std::rand() / (RAND_MAX + 1.0)); }

class CBenchWorld {
public:
    CBenchWorld(int balls, int walls)
    {
        std::srand(42);
        m_Game.reset(new CGame());
        CLevel& level = m_Game->m_Level;
        level.m_BlocksPos.clear();
        level.m_Holes.clear();
        level.m_Repuls.clear();
        level.m_Fences.clear();
        level.m_dSceneSize = 2.5;
        level.m_bAutoBorders = true;
        level.rebuildBorders();
        // Short walls scattered over the arena, as posts and wall pieces are.
        for (int i = 0; i < walls; ++i) {
            const CVertex a(uniform(-2.3, 2.3), uniform(-2.3, 2.3), 0);
            const CVertex b = a + CVertex(uniform(-0.15, 0.15), uniform(-0.15, 0.15), 0);
            level.m_BlocksPos.push_back(CBlock(a, b));
        }
        level.m_Repuls.push_back(CVertex(1.5, 1.5, 0.5));

        CGame& g = *m_Game;
        g.m_pHero = new CHero(&g, &g.m_Balls);
        place(g.m_pHero);
        for (int i = 0; i < MONSTERS; ++i) {
            CMonster* monster = new CMonster(&g);
            monster->m_pHero = g.m_pHero;
            place(monster);
            g.m_Monsters.push_back(monster);
        }
        for (int i = 0; i < balls; ++i) {
            CBall* ball = new CBall(g.m_pHero, &g, &g.m_Balls);
            place(ball);
            g.m_Balls.push_back(ball);
        }
        g.m_iState = GAME_STATE_PLAYING;
        g.m_Keys[GAME_KEY_UP] = 1;
        restore();
    }

    // Back to the first state, so that every step sees the same crowd.
    void restore()
    {
        for (SSaved& s : m_Saved) {
            s.entity->m_Pos = s.pos;
            s.entity->m_Speed = s.speed;
            s.entity->m_bHidden = false;
        }
        // A hero that a monster reaches is saved by adrenaline instead of
        // killed, so the timed loop never dies and never prints the game's
        // death message.
        CHero& hero = *m_Game->m_pHero;
        hero.m_bDead = false;
        hero.m_iAdrenaline = 1 << 20;
        hero.m_iSavedTime = -1;
    }

    CGame& game() { return *m_Game; }

private:
    // A free spot: no wall within reach of the sphere.
    void place(CEntity* e)
    {
        CContact contact;
        for (int tries = 0; tries < 1000; ++tries) {
            e->m_Pos = CVertex(uniform(-2.2, 2.2), uniform(-2.2, 2.2), e->m_dRadius);
            const CSegment still(CVertex(e->m_Pos.x, e->m_Pos.y, 0), CVertex(e->m_Pos.x + 1e-6, e->m_Pos.y, 0));
            if (!m_Game->findWallContact(still, e->m_dRadius + 0.05, true, contact))
                break;
        }
        e->m_Speed = CVertex(uniform(-0.05, 0.05), uniform(-0.05, 0.05), 0);
        m_Saved.push_back({e, e->m_Pos, e->m_Speed});
    }

    std::unique_ptr<CGame> m_Game;
    std::vector<SSaved> m_Saved;
};

void BM_GameUpdate(benchmark::State& state)
{
    const int balls = static_cast<int>(state.range(0));
    const int walls = static_cast<int>(state.range(1));
    CBenchWorld world(balls, walls);
    ticks::setManual(100000);
    s_iFrameMs = 30;
    s_iLastFrameTicks = 100000;
    int frame = 0;
    for (auto _ : state) {
        // The crowd drifts, monsters eat balls and heroes die: start again
        // every 8 frames so that every measured step is a full one.
        if ((++frame & 7) == 0)
            world.restore();
        ticks::advance(30);
        world.game().update();
    }
    state.counters["entities"] = balls + MONSTERS + 1;
    state.counters["walls"] = walls + 8;
    state.counters["ns_per_entity_wall"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * (balls + MONSTERS + 1) * (walls + 8),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(static_cast<int64_t>(balls + MONSTERS + 1) * (walls + 8));
}

BENCHMARK(BM_GameUpdate)
    ->ArgsProduct({{20, 40, 80}, {0, 200, 400, 800}})
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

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
