// The hero's contacts beyond one local monster: several monsters, other
// players' monsters and heroes, the network game's own monster, and what the
// kill voice does to later sounds on its source.

#include <AL/al.h>

#include <cstring>
#include <vector>

#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "net/network.h"
#include "tests/entities/entity_fixture.h"

// The transport of this build cannot start a network game; the hero's rules
// for one are reached by raising the transport's server flag directly. An
// explicit instantiation may name a private member: that is the only access.
namespace {

struct CServerFlag {
    typedef bool CNetwork::*type;
    friend type serverFlag(CServerFlag);
};

template <typename Tag, typename Tag::type Member>
struct CMemberAccess {
    friend typename Tag::type serverFlag(Tag) { return Member; }
};

}  // namespace

template struct CMemberAccess<CServerFlag, &CNetwork::m_bServer>;

namespace {

class HeroContactsTest : public EntityWorld {
protected:
    HeroContactsTest()
    {
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        hero().m_Pos = CVertex(0, 0, 0.15);
    }

    ~HeroContactsTest() override
    {
        CNetwork::get()->*serverFlag(CServerFlag()) = false;
        game().m_GhostMonsters.clear();
        game().m_GhostHeroes.clear();
    }

    CHero& hero() { return *game().m_pHero; }

    CMonster& addMonster(double x, double y)
    {
        CMonster* monster = new CMonster(&game());
        monster->m_Pos = CVertex(x, y, 0.2);
        monster->m_pHero = game().m_pHero;
        game().m_Monsters.push_back(monster);
        return *monster;
    }

    // Another player's monster at (x, y), filed under the player's id.
    CGhostMonster& addRemoteMonster(int player, double x, double y)
    {
        std::unique_ptr<CGhostMonster> remote(new CGhostMonster(&game(), 2, 100 + player, record(x, y, 0.2), 44));
        remote->onUpdate(record(x, y, 0.2), 44);
        CGhostMonster& r = *remote;
        m_Remotes.push_back(std::move(remote));
        game().m_GhostMonsters[player] = &r;
        return r;
    }

    CGhostHero& addRemoteHero(int player, double x, double y)
    {
        std::unique_ptr<CGhostHero> remote(new CGhostHero(&game(), 1, 200 + player, record(x, y, 0.15), 44));
        remote->onUpdate(record(x, y, 0.15), 44);
        CGhostHero& r = *remote;
        m_RemoteHeroes.push_back(std::move(remote));
        game().m_GhostHeroes[player] = &r;
        return r;
    }

    const void* record(double x, double y, double radius)
    {
        CEntity master(&game());
        master.m_Pos = CVertex(x, y, radius);
        master.m_dRadius = radius;
        std::memcpy(m_Record, master.packState(), 44);
        return m_Record;
    }

    static unsigned int bufferOn(int source)
    {
        ALint buffer = 0;
        alGetSourcei(CSound::get()->sourceName(source), AL_BUFFER, &buffer);
        return static_cast<unsigned int>(buffer);
    }

    unsigned char m_Record[44];
    std::vector<std::unique_ptr<CGhostMonster>> m_Remotes;
    std::vector<std::unique_ptr<CGhostHero>> m_RemoteHeroes;
};

struct IdleCase {
    const char* name;
    int state;
    int points;
};

class HeroContactIdleTest : public HeroContactsTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(HeroContactIdleTest, MonsterContactSetsTheAdrenalineBackToIdle)
{
    const IdleCase c = GetParam();
    CMonster& monster = addMonster(0.3, 0);
    hero().m_iAdrenalineState = c.state;
    hero().m_pAdrenalineMonster = &monster;
    hero().m_iAdrenalineStart = TEST_START_TICKS;
    hero().m_iAdrenaline = c.points;
    hero().update();
    EXPECT_EQ(hero().m_bDead, c.points < 50);
    EXPECT_EQ(hero().m_iAdrenalineState, CHero::ADRENALINE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(States, HeroContactIdleTest,
                         ::testing::Values(IdleCase{"armedSaved", CHero::ADRENALINE_ARMED, 50},
                                           IdleCase{"rushSaved", CHero::ADRENALINE_RUSH, 100},
                                           IdleCase{"armedKilled", CHero::ADRENALINE_ARMED, 0}),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

// The alarm follows the nearest monster, whatever the order of the lists.
TEST_F(HeroContactsTest, DangerIsTheMaximumOverAllMonsters)
{
    struct Case {
        double first, second, remote;
        double nearest;
    } cases[] = {{0.5, 0.9, 3, 0.5}, {0.9, 0.5, 3, 0.5}, {0.9, 0.8, 0.6, 0.6}, {0.6, 0.8, 0.9, 0.6}};
    for (const Case& c : cases) {
        for (CMonster* m : game().m_Monsters)
            delete m;
        game().m_Monsters.clear();
        addMonster(c.first, 0);
        addMonster(0, c.second);
        addRemoteMonster(3, -c.remote, 0);
        hero().m_Pos = CVertex(0, 0, 0.15);
        hero().update();
        ASSERT_FALSE(hero().m_bDead);
        EXPECT_TRUE(hero().m_bInDanger);
        // Alarm range: the radii 0.35 plus 0.7; the remote monster has radius 0.2 too.
        EXPECT_NEAR(hero().m_dDanger, 1 - c.nearest / 1.05, 1e-6) << c.first << " " << c.second << " " << c.remote;
        EXPECT_NEAR(hero().m_dNearestMonster, c.nearest * c.nearest, 1e-7);
    }
}

TEST_F(HeroContactsTest, RemoteMonsterKillsWithItsOwnersIdAndNoFlash)
{
    addRemoteMonster(5, 0, 0.3);
    hero().update();
    EXPECT_TRUE(hero().m_bDead);
    EXPECT_EQ(hero().m_iKiller, 5);
    EXPECT_EQ(game().m_NetScore.deaths, 1);
    EXPECT_EQ(game().m_NetScore.suicides, 0);
    EXPECT_FALSE(game().m_bDeathFlash);
    EXPECT_TRUE(isPlaying(hero().m_iVoiceSource));
    EXPECT_EQ(bufferOn(hero().m_iVoiceSource), CSound::get()->bufferName(hero().m_iKillSound));
}

TEST_F(HeroContactsTest, OneSaveStopsTheScanOfRemoteMonsters)
{
    addRemoteMonster(3, 0.3, 0);
    addRemoteMonster(4, 0, 0.3);
    hero().m_iAdrenaline = 100;
    hero().update();
    EXPECT_FALSE(hero().m_bDead);
    EXPECT_EQ(hero().m_iAdrenaline, 50) << "one save for the frame";
    EXPECT_EQ(game().m_CurrentInfo.m_iAdrenalineUsed, 1);
    EXPECT_EQ(hero().m_iSavedTime, TEST_START_TICKS);
    // Pushed away from the first monster only.
    EXPECT_NEAR(hero().m_Force.x, -0.02, 1e-12);
    EXPECT_NEAR(hero().m_Force.y, 0, 1e-12);
}

TEST_F(HeroContactsTest, RemoteMonstersAreIgnoredWhileASaveProtects)
{
    addRemoteMonster(3, 0.3, 0);
    hero().m_iSavedTime = TEST_START_TICKS - 2000;
    hero().update();
    EXPECT_FALSE(hero().m_bDead);
    EXPECT_FALSE(hero().m_bInDanger);
    EXPECT_EQ(hero().m_dNearestMonster, -1.0);

    hero().m_iSavedTime = TEST_START_TICKS - 2001;
    hero().m_Pos = CVertex(0, 0, 0.15);
    hero().update();
    EXPECT_TRUE(hero().m_bDead);
    EXPECT_EQ(hero().m_iKiller, 3);
}

TEST_F(HeroContactsTest, RemoteHeroPushesTheHeroAndUndoesItsLastMove)
{
    addRemoteHero(2, 0, 0.25);
    hero().m_Speed = CVertex(0.01, 0, 0);
    hero().update();
    EXPECT_NEAR(hero().m_Pos.x, 0.01, 1e-12) << "the second sub-step is undone";
    EXPECT_EQ(hero().m_Move, CVertex());
    // Pushed along the normal from the other hero, taken where the physics left it (0.02, 0).
    const CVertex n = CVertex(0.02, -0.25, 0) / CVertex(0.02, -0.25, 0).length();
    EXPECT_NEAR(hero().m_Force.x, 0.02 * n.x, 1e-12);
    EXPECT_NEAR(hero().m_Force.y, 0.02 * n.y, 1e-12);
    EXPECT_FALSE(hero().m_bDead);
}

// In a network game each player's own monster hunts the others: it only
// pushes its own hero, harder than a ball, and never kills it.
TEST_F(HeroContactsTest, OwnMonsterNeverKillsInANetworkGame)
{
    CNetwork::get()->*serverFlag(CServerFlag()) = true;
    ASSERT_TRUE(game().isNetworkGame());
    addMonster(0.3, 0);
    hero().m_iAdrenaline = 0;
    hero().update();
    EXPECT_FALSE(hero().m_bDead);
    EXPECT_EQ(game().m_NetScore.suicides, 0);
    EXPECT_NEAR(hero().m_Force.x, -0.04, 1e-12);
    EXPECT_EQ(hero().m_iAdrenaline, 0);

    // Other players' monsters still kill.
    hero().m_Force = CVertex();
    addRemoteMonster(1, 0, -0.3);
    hero().update();
    EXPECT_TRUE(hero().m_bDead);
    EXPECT_EQ(hero().m_iKiller, 1);
}

// The kill voice is heard to its end: a later plain sound on its source does
// not cut it.
TEST_F(HeroContactsTest, KillVoiceIsNotCutByALaterSound)
{
    addMonster(0.3, 0);
    hero().update();
    ASSERT_TRUE(hero().m_bDead);
    const unsigned int kill = CSound::get()->bufferName(hero().m_iKillSound);
    ASSERT_EQ(bufferOn(hero().m_iVoiceSource), kill);
    CSound::get()->play(hero().m_iVoiceSource, hero().m_iAlarmSound, 0);
    EXPECT_EQ(bufferOn(hero().m_iVoiceSource), kill);
    EXPECT_TRUE(isPlaying(hero().m_iVoiceSource));
}

}  // namespace
