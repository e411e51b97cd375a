// What other players cost a game: one game step and one frame of the real
// game (level0, in play) with 0, 4 and 16 remote players, each a replica hero
// and a replica monster that receive a state update every third frame
// (100 ms at 30 ms a frame) through the network layer's own handler.
//
// Run from the game directory with a display, on a build without sanitizers:
//   cd <build>/game && DISPLAY=:N ../tests/remote_players_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "entities/entity.h"
#include "entities/hero.h"
#include "gfx/gl.h"
#include "net/ghost_messages.h"
#include "platform/ticks.h"
#include "tests/support/audio_capture.h"
#include "tests/support/game_fixture.h"

namespace {

class CRemotePlayers {
public:
    CRemotePlayers(CGame& game, int players) : m_Game(game), m_iPlayers(players)
    {
        game.m_bSynced = true;
        game.m_iState = GAME_STATE_PLAYING;
        for (int p = 1; p <= players; ++p)
            for (int kind = 1; kind <= 2; ++kind)
                deliver(NG_MSG_NEW_GHOST, encodeNewGhost(id(p, kind), kind, p, record(p, kind, 0).data(), 44), p);
    }

    // Their masters go away: the replicas are killed and deleted.
    ~CRemotePlayers()
    {
        for (int p = 1; p <= m_iPlayers; ++p)
            for (int kind = 1; kind <= 2; ++kind)
                deliver(NG_MSG_KILL_GHOST, encodeInt(id(p, kind)), p);
    }

    // Every third frame each replica hears from its master.
    void tick(int frame)
    {
        if (frame % 3 != 0)
            return;
        for (int p = 1; p <= m_iPlayers; ++p)
            for (int kind = 1; kind <= 2; ++kind)
                deliver(NG_MSG_UPDATE_GHOST, encodeGhostUpdate(id(p, kind), record(p, kind, frame).data(), 44), p);
    }

private:
    static int id(int player, int kind) { return player * 1000 + kind; }

    // Masters circling round the arena, each on its own circle.
    std::vector<unsigned char> record(int player, int kind, int frame)
    {
        CEntity master(&m_Game);
        const double a = 0.01 * frame + player + 0.5 * kind;
        const double r = 0.5 + 0.1 * (player % 15);
        master.m_Pos = CVertex(r * std::cos(a), r * std::sin(a), 0);
        master.m_Speed = CVertex(-0.01 * r * std::sin(a), 0.01 * r * std::cos(a), 0);
        master.m_dRadius = kind == 1 ? 0.15 : 0.2;
        const unsigned char* bytes = static_cast<const unsigned char*>(master.packState());
        return std::vector<unsigned char>(bytes, bytes + CEntity::STATE_SIZE);
    }

    void deliver(uint32_t type, const CBytes& payload, int sender)
    {
        CNetMessage message;
        message.type = type;
        message.dest = NTWRK_DEST_OTHERS;
        message.sender = static_cast<uint8_t>(sender);
        message.payload = payload;
        m_Game.onMessage(message);
    }

    CGame& m_Game;
    int m_iPlayers;
};

// One game for the process (the game is a process-wide object).
CGameFixture* s_pFixture = nullptr;

void BM_StepWithRemotePlayers(benchmark::State& state)
{
    CGame& game = s_pFixture->game();
    CRemotePlayers remote(game, static_cast<int>(state.range(0)));
    s_iFrameMs = 30;
    int frame = 0;
    for (auto _ : state) {
        ticks::advance(30);
        remote.tick(++frame);
        game.m_pHero->m_bDead = false;
        game.update();
    }
    state.counters["replicas"] = 2 * state.range(0);
}

void BM_FrameWithRemotePlayers(benchmark::State& state)
{
    CGame& game = s_pFixture->game();
    CRemotePlayers remote(game, static_cast<int>(state.range(0)));
    s_iFrameMs = 30;
    int frame = 0;
    for (auto _ : state) {
        ticks::advance(30);
        remote.tick(++frame);
        game.m_pHero->m_bDead = false;
        game.update();
        game.draw();
        glFinish();
    }
    state.counters["replicas"] = 2 * state.range(0);
}

BENCHMARK(BM_StepWithRemotePlayers)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithRemotePlayers)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    useNullAudio();
    s_pFixture = new CGameFixture("level0", 640, 480);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
