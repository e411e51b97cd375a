// The entities in a real picture, on the one-pass, ATI bump and plain paths.

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "entities/player_colour.h"
#include "gfx/gl_caps.h"
#include "gfx/shader_choice.h"
#include "tests/entities/entity_fixture.h"

namespace {

// Each value picks a rendering path that SetUp forces through the capability flags, so every test
// below runs once per path. A value other than PATH_ATI or PATH_ONEPASS falls into the plain
// branch of SetUp and gets the name "Plain", so a new path needs its own case in both places.
enum EPath { PATH_ATI, PATH_PLAIN, PATH_ONEPASS };

// The base constructor has already opened the window and built the game when SetUp picks the path.
// The tests create their entities after that, with the overridden capabilities in force.
class EntityDrawTest : public EntityWorld, public ::testing::WithParamInterface<EPath> {
protected:
    void SetUp() override
    {
        // This is a working copy of the capabilities. Flags are switched off in it to steer the
        // choice, and nothing takes effect before overrideGLCaps. A skip returns earlier, so it
        // leaves the capabilities as they were.
        CGLCaps caps = glCaps();
        if (GetParam() == PATH_ATI) {
            if (!(caps.ATI_fragment_shader && caps.ARB_vertex_program && caps.ARB_multitexture))
                GTEST_SKIP() << "the driver offers no ATI bump path";
            // With the three shader-object flags still set, a driver that offers both paths could
            // be given the one-pass path instead of the ATI one.
            caps.ARB_shader_objects = caps.ARB_vertex_shader = caps.ARB_fragment_shader = false;
        } else if (GetParam() == PATH_ONEPASS) {
            if (!(caps.ARB_shader_objects && caps.ARB_vertex_shader && caps.ARB_fragment_shader &&
                  caps.ARB_vertex_program && caps.ARB_multitexture))
                GTEST_SKIP() << "the driver offers no one-pass path";
        } else {
            caps = CGLCaps();
        }
        // The NV flags are cleared for all three parameters, so that an NV path cannot be chosen
        // in place of the one under test.
        caps.NV_vertex_program = caps.NV_vertex_program1_1 = false;
        caps.NV_register_combiners = caps.NV_texture_shader = false;
        overrideGLCaps(caps);
        const EShaderPath expected = GetParam() == PATH_ATI       ? SHADER_PATH_ATI
                                     : GetParam() == PATH_ONEPASS ? SHADER_PATH_ONEPASS
                                                                  : SHADER_PATH_PLAIN;
        // Without this check a wrong choice would go unnoticed, because the picture tests could
        // pass on another path.
        ASSERT_EQ(bumpShaderPath(), expected);

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -2, 2);  // the window's 128 pixels span 2 units
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Maps the SetUp projection to window pixels: -0.5 gives 32, 0 gives 64 and 0.5 gives 96.
    // Coordinates must lie in [-1, 1), since 1 would give 128, one past the last pixel.
    static int pixelOf(double coordinate) { return static_cast<int>((coordinate + 1) * 64); }

    // Sums red, green and blue and ignores alpha: (10, 10, 10) is 30 and counts as dark, (11, 10,
    // 10) is 31 and counts as lit. It is right only under the SetUp projection, because pixelOf
    // assumes a span of 2 units.
    bool lit(double x, double y)
    {
        const std::vector<unsigned char> p = m_pWindow->readPixel(pixelOf(x), pixelOf(y));
        return p[0] + p[1] + p[2] > 30;
    }

    // The light stands at z = 10, on the viewer's side of the view plane, so the halves of the
    // spheres that face the window receive it.
    static void light(CEntity& e)
    {
        e.setLightPosition(CVertex(0, 0, 10));
        e.setAmbient(CVertex(0.3, 0.3, 0.3));
        e.setDiffuse(CVertex(1, 1, 1));
    }
};

TEST_P(EntityDrawTest, HeroBallAndMonsterAppearWhereTheyAre)
{
    CHero* hero = new CHero(&game(), &game().m_Balls);
    game().m_pHero = hero;
    hero->m_Pos = CVertex(-0.5, 0.5, 0);
    CBall* ball = new CBall(hero, &game(), &game().m_Balls);
    ball->m_Pos = CVertex(0.5, 0.5, 0);
    game().m_Balls.push_back(ball);
    CMonster* monster = new CMonster(&game());
    monster->m_Pos = CVertex(0, -0.5, 0);
    game().m_Monsters.push_back(monster);
    for (CEntity* e : std::vector<CEntity*>{hero, ball, monster}) {
        light(*e);
        e->draw();
    }
    // GL keeps an error until it is asked for, so one call after the loop covers all three draws.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(lit(-0.5, 0.5)) << "hero";
    EXPECT_TRUE(lit(0.5, 0.5)) << "ball";
    EXPECT_TRUE(lit(0, -0.5)) << "monster";
    EXPECT_FALSE(lit(0.5, -0.5)) << "nothing there";
    EXPECT_FALSE(lit(-0.5, -0.5)) << "nothing there";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling comes back after the cover";
    // Alpha testing left on would affect whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// The entities stand where the previous test finds them lit, so a dark spot here comes from the
// flag and not from the position.
TEST_P(EntityDrawTest, HiddenAndDeadEntitiesAreNotDrawnButMonstersAre)
{
    CHero* hero = new CHero(&game(), &game().m_Balls);
    game().m_pHero = hero;
    hero->m_Pos = CVertex(-0.5, 0.5, 0);
    hero->m_bDead = true;
    CBall* ball = new CBall(hero, &game(), &game().m_Balls);
    ball->m_Pos = CVertex(0.5, 0.5, 0);
    ball->m_bHidden = true;
    game().m_Balls.push_back(ball);
    CMonster* monster = new CMonster(&game());
    monster->m_Pos = CVertex(0, -0.5, 0);
    monster->m_bHidden = true;
    game().m_Monsters.push_back(monster);
    for (CEntity* e : std::vector<CEntity*>{hero, ball, monster}) {
        light(*e);
        e->draw();
    }
    EXPECT_FALSE(lit(-0.5, 0.5)) << "dead hero";
    EXPECT_FALSE(lit(0.5, 0.5)) << "hidden ball";
    EXPECT_TRUE(lit(0, -0.5)) << "monsters are drawn even when hidden";
}

TEST_P(EntityDrawTest, ReplicasAppearAfterTheirFirstUpdateOnly)
{
    // The master is never drawn; it only supplies the 44-byte state record for the replica.
    CHero master(&game(), &game().m_Balls);
    master.m_Pos = CVertex(-0.5, 0, 0);
    std::vector<unsigned char> record(44);
    std::memcpy(record.data(), master.packState(), 44);
    CGhostHero hero(&game(), 1, 3, record.data(), 44);
    CMonster monsterMaster(&game());
    monsterMaster.m_Pos = CVertex(0.5, 0, 0);
    std::vector<unsigned char> monsterRecord(44);
    std::memcpy(monsterRecord.data(), monsterMaster.packState(), 44);
    CGhostMonster monster(&game(), 2, 4, monsterRecord.data(), 44);
    EXPECT_EQ(monster.m_dRadius, 0.15) << "until the first update brings 0.2";

    // Below the floor: outside the view volume.
    light(hero);
    light(monster);
    hero.draw();
    monster.draw();
    EXPECT_FALSE(lit(-0.5, 0));
    EXPECT_FALSE(lit(0.5, 0));

    // These are the same bytes the constructors received, which alone left both replicas out of
    // the picture.
    hero.onUpdate(record.data(), 44);
    monster.onUpdate(monsterRecord.data(), 44);
    // Put the spheres' centres in the view plane.
    hero.m_Pos.z = 0;
    monster.m_Pos.z = 0;
    hero.draw();
    monster.draw();
    EXPECT_TRUE(lit(-0.5, 0)) << "ghost hero";
    EXPECT_TRUE(lit(0.5, 0)) << "ghost monster";
    EXPECT_NEAR(monster.m_dRadius, 0.2, 1e-7);

    // Without the clear, the hero drawn above would still be in the window and the check for
    // "away" would read its pixels.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hero.m_bAway = true;
    hero.draw();
    EXPECT_FALSE(lit(-0.5, 0)) << "away";
}

// The frame draws all replicas of a kind with one begin of their shared
// shader, nearest first and each in its player's colour; the picture is the
// one their own draw() calls make, away and hidden heroes left out, the
// monsters' covers unturned and a little larger.
TEST_P(EntityDrawTest, AllReplicasAtOnceLookAsEachDrawnAlone)
{
    // The vectors own the replicas and the maps hold plain pointers to them, so an element must
    // not be released while its map is still to be drawn.
    std::vector<std::unique_ptr<CGhostHero>> heroes;
    std::vector<std::unique_ptr<CGhostMonster>> monsters;
    std::map<int, CGhostHero*> heroMap;
    std::map<int, CGhostMonster*> monsterMap;
    for (int i = 0; i < 4; ++i) {
        CHero master(&game(), &game().m_Balls);
        // The four columns stand at x = -0.6, -0.2, 0.2 and 0.6, heroes at y = 0.5 and monsters at
        // y = -0.5.
        master.m_Pos = CVertex(-0.6 + 0.4 * i, 0.5, 0);
        master.m_Speed = CVertex(0.02 * i, 0.01, 0);
        std::vector<unsigned char> record(44);
        std::memcpy(record.data(), master.packState(), 44);
        heroes.emplace_back(new CGhostHero(&game(), 1, 10 + i, record.data(), 44));
        heroes.back()->onUpdate(record.data(), 44);
        heroes.back()->m_Pos.z = 0;
        heroes.back()->m_Colour = playerColour(i);
        heroMap[10 + i] = heroes.back().get();

        CMonster monsterMaster(&game());
        monsterMaster.m_Pos = CVertex(-0.6 + 0.4 * i, -0.5, 0);
        monsterMaster.m_Speed = CVertex(0.01, 0.03 * i, 0);
        std::memcpy(record.data(), monsterMaster.packState(), 44);
        monsters.emplace_back(new CGhostMonster(&game(), 2, 20 + i, record.data(), 44));
        monsters.back()->onUpdate(record.data(), 44);
        monsters.back()->m_Pos.z = 0;
        // Monster i takes colour i + 1 where hero i takes colour i, so a replica drawn in its
        // neighbour's colour can show up in the comparison.
        monsters.back()->m_Colour = playerColour(i + 1);
        monsterMap[20 + i] = monsters.back().get();
    }
    // Index 1 is the hero at x = -0.2 and index 2 the one at x = 0.2, the two spots expected dark
    // below.
    heroes[1]->m_bAway = true;
    heroes[2]->m_bHidden = true;
    for (auto& h : heroes)
        light(*h);
    for (auto& m : monsters)
        light(*m);

    std::vector<unsigned char> alone(128 * 128 * 4), together(128 * 128 * 4);
    // Rows are packed without padding: 128 rows of 512 bytes fill each buffer of 65536 bytes
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (auto& h : heroes)
        h->draw();
    for (auto& m : monsters)
        m->draw();
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, alone.data());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CGhostHero::drawAll(heroMap);
    CGhostMonster::drawAll(monsterMap);
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, together.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(lit(-0.6, 0.5)) << "a ghost hero";
    EXPECT_FALSE(lit(-0.2, 0.5)) << "away";
    EXPECT_FALSE(lit(0.2, 0.5)) << "hidden";
    EXPECT_TRUE(lit(0.2, -0.5)) << "a ghost monster";
    // The comparison is byte for byte with no tolerance, so drawAll has to reproduce even the
    // rounding of the separate draws.
    EXPECT_TRUE(alone == together);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "culling comes back after the covers";
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));

    // Close up (covers some 40 pixels across, drawn face by face), two
    // monsters in view and two outside it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view is 0.7 units wide and centred on y = -0.5. The monsters at x = -0.2 and 0.2 are in
    // it; those at -0.6 and 0.6, with radius 0.2, reach only to 0.4 from the middle, beyond the
    // edge at 0.35. From here on lit() would read the wrong pixels.
    glOrtho(-0.35, 0.35, -0.85, -0.15, -2, 2);
    // Matrix calls made while drawing must not land on the projection just set.
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (auto& m : monsters)
        m->draw();
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, alone.data());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CGhostMonster::drawAll(monsterMap);
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, together.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(alone == together) << "close up";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

INSTANTIATE_TEST_SUITE_P(Paths, EntityDrawTest, ::testing::Values(PATH_ATI, PATH_PLAIN, PATH_ONEPASS),
                         [](const ::testing::TestParamInfo<EPath>& info) {
                             // The name becomes the last part of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return info.param == PATH_ATI ? "ATI" : info.param == PATH_ONEPASS ? "OnePass" : "Plain";
                         });

}  // namespace
