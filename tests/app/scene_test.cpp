// Scene presentation on both graphics paths: the camera's view and projection,
// the scene lights, the flash colours, the monster compass and the intro.

#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_clock.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "gfx/camera_matrix.h"
#include "platform/ticks.h"
#include "tests/level/scene_fixture.h"

using namespace scene_fixture;

namespace {

const double HALF_PI = 1.570796326795;

// Column-major 4x4 helpers, independent of GL.
struct CMatrix {
    // Element (row, col) sits at m[col * 4 + row], so a translation fills m[12] to m[14].
    // glGetDoublev returns matrices in the same order, which lets the tests compare element by
    // element.
    double m[16];
    static CMatrix identity()
    {
        CMatrix r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    static CMatrix translation(double x, double y, double z)
    {
        CMatrix r = identity();
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    // Right-handed rotation by `angle` radians about x or z.
    static CMatrix rotationX(double angle)
    {
        CMatrix r = identity();
        // Column 1 is the image of the y axis: a quarter turn takes +y to +z.
        r.m[5] = std::cos(angle);
        r.m[6] = std::sin(angle);
        r.m[9] = -std::sin(angle);
        r.m[10] = std::cos(angle);
        return r;
    }
    static CMatrix rotationZ(double angle)
    {
        CMatrix r = identity();
        // Column 0 is the image of the x axis: a quarter turn takes +x to +y.
        r.m[0] = std::cos(angle);
        r.m[1] = std::sin(angle);
        r.m[4] = -std::sin(angle);
        r.m[5] = std::cos(angle);
        return r;
    }
    // With column vectors, a * b applies b first, so a chain of products reads from right to left.
    CMatrix operator*(const CMatrix& b) const
    {
        // The sums below are built up with +=, so the result has to start at zero, not as
        // identity.
        CMatrix r{};
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                for (int k = 0; k < 4; ++k)
                    r.m[col * 4 + row] += m[k * 4 + row] * b.m[col * 4 + k];
        return r;
    }
};

// `actual` must hold 16 doubles. The tolerance leaves room for a GL that keeps its matrices in
// single precision. In a failure message, index / 4 is the column and index % 4 the row: element
// 13 is the y translation.
void expectMatrixNear(const CMatrix& expected, const double* actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual[i], 1e-5) << "element " << i;
}

// The default tolerance suits values computed in double on both sides; expected values typed in
// with six decimals need about 1e-6.
void expectVertexNear(const CVertex& expected, const CVertex& actual, double tol = 1e-9)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

class SceneTest : public CSceneTest {
protected:
    // Replaces the game's hero pointer without deleting the old hero, so a test that calls this
    // repeatedly deletes the previous one first.
    CHero* addHero(const CVertex& position)
    {
        game().m_pHero = new CHero(&game(), &game().m_Balls);
        game().m_pHero->m_Pos = position;
        return game().m_pHero;
    }
    // The list holds raw pointers: clearing it frees nothing, so tests that empty it delete the
    // monsters beforehand.
    CMonster* addMonster(const CVertex& position)
    {
        CMonster* monster = new CMonster(&game());
        monster->m_Pos = position;
        game().m_Monsters.push_back(monster);
        return monster;
    }
};

}  // namespace

TEST_P(SceneTest, CameraViewIsDistanceThenPitchThenYawThenTarget)
{
    struct CCase {
        double pitch, yaw, distance;
        CVertex target;
    };
    // A pitch of HALF_PI puts world z upright on the screen, a level view. The yaw of 10.0 is more
    // than a full turn, and the last target is off the origin on all three axes.
    const CCase cases[] = {
        {1.0471975511966667, 0, 3, CVertex(0, 0, 0)},
        {0.196349540849375, 2.5, 4.2, CVertex(1, -2, 0.15)},
        {HALF_PI, -0.7, 1.5, CVertex(-2.2, 0.4, 0)},
        {0.5, 10.0, 3, CVertex(0.3, 0.3, 0.3)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.yaw);
        lookAt(c.target, c.yaw, c.pitch, c.distance);
        game().applyCameraView();
        // Read from the right: the target moves to the origin, yaw and pitch are undone, and the
        // scene is pushed back along -z. The target itself therefore lands at (0, 0, -distance),
        // in the first case (0, 0, -3).
        const CMatrix expected = CMatrix::translation(0, 0, -c.distance) * CMatrix::rotationX(-c.pitch) *
                                 CMatrix::rotationZ(-c.yaw) *
                                 CMatrix::translation(-c.target.x, -c.target.y, -c.target.z);
        double view[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, view);
        expectMatrixNear(expected, view);

        if (GetParam().usesProgramMatrix()) {
            // The vertex programs take the light into eye space through program matrix 0.
            double program[16];
            // GL_CURRENT_MATRIX_ARB reads whichever matrix the current mode selects, so the mode
            // has to change before the query.
            glMatrixMode(GL_MATRIX0_ARB);
            glGetDoublev(GL_CURRENT_MATRIX_ARB, program);
            glMatrixMode(GL_MODELVIEW);
            expectMatrixNear(expected, program);
        }
        // The fixed-function shader takes it through the same camera.
        expectMatrixNear(expected, cameraMatrix());
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_MODELVIEW, mode);
    }
    // GL keeps an error flag until it is read, so one check after the loop covers all the cases.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_P(SceneTest, ProjectionIsSeventyDegreesSquareWhateverTheWindow)
{
    // A clearly non-square size: if the aspect ratio entered the projection, p[0] and p[5] would
    // differ.
    game().m_iScreenWidth = 1024;
    game().m_iScreenHeight = 600;
    game().setProjection();
    double p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // The cotangent of half the 70 degree angle, about 1.428.
    const double f = 1 / std::tan(35 * 3.14159265358979 / 180);
    EXPECT_NEAR(f, p[0], 1e-5);
    EXPECT_NEAR(f, p[5], 1e-5);
    // The depth term for a near plane at 0.1 and a far plane at 1000, about -1.0002. The -1 in
    // p[11] makes w the distance in front of the eye.
    EXPECT_NEAR((1000 + 0.1) / (0.1 - 1000), p[10], 1e-5);
    EXPECT_NEAR(-1, p[11], 1e-6);
}

TEST_P(SceneTest, MainAndAlarmLightsFollowTheHero)
{
    ticks::setManual(50000);
    const CVertex h(0.5, -1, 0.15);
    CHero* hero = addHero(h);
    const CMonster* monster = addMonster(CVertex(-1.5, 0, 0.2));
    // The distance between centres at which the two surfaces touch.
    const double contact = hero->m_dRadius + monster->m_dRadius;

    struct CCase {
        const char* name;
        bool inDanger, finished;
        // Squared distance between centres, or -1 when nothing was measured. It is set by hand
        // here, not derived from the monster's position. The expected red falls in a straight line
        // with the gap between surfaces: 1 at contact, 0.5 at 0.35, 0 at 0.7.
        double nearest;
        bool on;
        CVertex colour;
    };
    const CCase cases[] = {
        {"safe", false, false, 2.0, false, CVertex()},
        {"in danger, surfaces 0.35 apart", true, false, (contact + 0.35) * (contact + 0.35), true,
         CVertex(0.5, 0, 0)},
        {"in danger, surfaces a full 0.7 apart", true, false, (contact + 0.7) * (contact + 0.7), true,
         CVertex(0, 0, 0)},
        {"in danger at contact", true, false, contact * contact, true, CVertex(1, 0, 0)},
        {"in danger, nothing measured", true, false, -1, true, CVertex(0, 0, 0)},
        {"won", false, true, -1, true, CVertex(0, 1, 0)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        hero->m_bInDanger = c.inDanger;
        hero->m_bFinished = c.finished;
        hero->m_dNearestMonster = c.nearest;
        game().setSceneLights();
        const CSceneLight& main = game().m_Lights[0];
        EXPECT_TRUE(main.on);
        expectVertexNear(h + CVertex(0, 0, 0.5), main.position);
        expectVertexNear(CVertex(0.5, 0.5, 0.5), main.colour1);
        expectVertexNear(CVertex(0.5, 0.4, 0.05), main.colour2);

        const CSceneLight& alarm = game().m_Lights[1];
        EXPECT_EQ(c.on, alarm.on);
        // While the alarm is off, its colour and position are left unchecked.
        if (c.on) {
            expectVertexNear(c.colour, alarm.colour1, 1e-6);
            // Once round the hero in about 942 ms.
            const double t = 50000;
            expectVertexNear(h + CVertex(0.5 * std::cos(t / 150), 0.5 * std::sin(t / 150), 0.15), alarm.position);
            expectVertexNear(CVertex(), alarm.colour2);
        }
    }
}

TEST_P(SceneTest, KillLightPulsesInTheFlashColourAboveTheMonster)
{
    ticks::setManual(20000);
    addHero(CVertex(1, 1, 0.15));
    const CVertex m(-1.5, 0.5, 0.2);
    addMonster(m);
    game().m_iState = GAME_STATE_PLAYING;
    // The state began 200 ms before the manual clock's 20000, well inside the 1000 ms flash.
    game().m_iStateTicks = 19800;

    // Before either flash flag is set, the light rests 5 units above the monster in a dim,
    // slightly blue white.
    game().setSceneLights();
    expectVertexNear(m + CVertex(0, 0, 5), game().m_Lights[2].position);
    expectVertexNear(CVertex(0.5, 0.5, 0.55), game().m_Lights[2].colour1);

    struct CCase {
        const char* name;
        bool ball, death, deathColour;
    };
    for (const CCase& c : {CCase{"ball kill", true, false, false}, CCase{"death", false, true, true},
                           CCase{"both: the ball colour", true, true, false}}) {
        SCOPED_TRACE(c.name);
        // Both flags are written in each round, so no case inherits the one before.
        game().m_bBallFlash = c.ball;
        game().m_bDeathFlash = c.death;
        game().setSceneLights();
        const CSceneLight& light = game().m_Lights[2];
        EXPECT_TRUE(light.on);
        // FlashColourPulses checks the colour values themselves; this checks that the light uses
        // the right start tick, duration and colour set.
        expectVertexNear(game().flashColour(19800, 1000, c.deathColour), light.colour1);
        // A flicker just above the monster.
        EXPECT_GE(light.position.x, m.x - 1e-9);
        // The exact flicker is not predicted, only its box: up to 0.2 along each axis, starting 2
        // units above the monster. The 1e-9 absorbs rounding.
        EXPECT_LE(light.position.x, m.x + 0.2 + 1e-9);
        EXPECT_GE(light.position.y, m.y - 1e-9);
        EXPECT_LE(light.position.y, m.y + 0.2 + 1e-9);
        EXPECT_GE(light.position.z, m.z + 2 - 1e-9);
        EXPECT_LE(light.position.z, m.z + 2.2 + 1e-9);
        EXPECT_EQ(c.ball, game().m_bBallFlash) << "still within the light flash";
    }

    // The light flash of a ball kill ends after m_iFlashDuration; a death flash stays.
    game().m_bBallFlash = true;
    game().m_bDeathFlash = false;
    // One millisecond past the 1000 ms duration, so setSceneLights itself has to clear the flag.
    ticks::setManual(19800 + 1001);
    game().setSceneLights();
    EXPECT_FALSE(game().m_bBallFlash);
    game().m_bDeathFlash = true;
    ticks::setManual(19800 + 60000);
    game().setSceneLights();
    EXPECT_TRUE(game().m_bDeathFlash);
    expectVertexNear(game().flashColour(19800, 1000, true), game().m_Lights[2].colour1);

    // Outside play the flash does not colour the light.
    game().m_iState = GAME_STATE_LEVEL_STATS;
    // The death flash flag is still set from above, so the state alone must bring back the resting
    // light.
    game().setSceneLights();
    expectVertexNear(CVertex(0.5, 0.5, 0.55), game().m_Lights[2].colour1);
    expectVertexNear(m + CVertex(0, 0, 5), game().m_Lights[2].position);

    // Without monsters the light stands above the hero.
    for (CMonster* monster : game().m_Monsters)
        delete monster;
    // The pointers were just deleted, so the list must be emptied before setSceneLights looks for
    // a monster again.
    game().m_Monsters.clear();
    game().setSceneLights();
    expectVertexNear(CVertex(1, 1, 5.15), game().m_Lights[2].position);
}

TEST_P(SceneTest, FlashColourPulses)
{
    struct CCase {
        int elapsed;
        // Ball flashes are (b, b, a), death flashes (a, b, 1 - b). At 100 ms, cos(pi / 2) is 0, so
        // a = 0.5; |cos(1.3 pi)| is 0.587785, so b = 1.587785 / 2 * 0.5 = 0.396946.
        CVertex ball;
        CVertex death;
    };
    // a = (|cos(5 pi e / T)| + 1) / 2, b = (|cos(13 pi e / T)| + 1) / 2 * a, with T = 1000.
    const CCase cases[] = {
        {0, CVertex(1, 1, 1), CVertex(1, 1, 0)},
        {100, CVertex(0.396946, 0.396946, 0.5), CVertex(0.5, 0.396946, 0.603054)},
        {200, CVertex(0.654508, 0.654508, 1), CVertex(1, 0.654508, 0.345492)},
        {50, CVertex(0.620529, 0.620529, 0.853553), CVertex(0.853553, 0.620529, 0.379471)},
        {1000, CVertex(1, 1, 1), CVertex(1, 1, 0)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // The 7000 is an arbitrary start; the colour has to follow the time elapsed since then.
        ticks::setManual(7000 + c.elapsed);
        expectVertexNear(c.ball, game().flashColour(7000, 1000, false), 1e-6);
        expectVertexNear(c.death, game().flashColour(7000, 1000, true), 1e-6);
    }
}

TEST_P(SceneTest, CompassDotShowsTheMonsterBearingRelativeToTheView)
{
    const double yaw = 0.3;
    struct CCase {
        const char* name;
        double bearing;  // of the monster from the hero, relative to the view
        int screenWidth; // the HUD space is as wide as the window's aspect
        // In the 256 wide cases the dot runs on an ellipse around (0.4, 0.1), with x = 0.4 + 0.1
        // cos(bearing) and y = 0.1 - 0.04 sin(bearing).
        double x, y;     // expected dot centre in HUD units (y down)
    };
    const CCase cases[] = {
        {"straight ahead: 0.04 above the centre", HALF_PI, 256, 0.4, 0.06},
        {"behind: below the centre", -HALF_PI, 256, 0.4, 0.14},
        {"to the left: the left end", 3.14159265359, 256, 0.3, 0.1},
        {"ahead in a wider window", HALF_PI, 341, 0.4 * 341 / 256, 0.06},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHero* hero = addHero(CVertex(0.5, 0.5, 0.15));
        // Adding the yaw turns the bearing into a world angle. The distance of 1.5 does not affect
        // the colour, since m_dNearestMonster keeps the value the hero was constructed with.
        addMonster(hero->m_Pos + CVertex(1.5 * std::cos(yaw + c.bearing), 1.5 * std::sin(yaw + c.bearing), 0));
        game().m_dCameraYaw = yaw;
        game().m_iScreenWidth = c.screenWidth;
        // On a black background the colour counts below pick up just what the compass draws.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        game().drawMonsterCompass();

        // No monster within 3 units: a green dot on the white dial.
        double sx = 0, sy = 0;
        int green = 0, white = 0;
        for (int y = 0; y < m_Window.height(); ++y)
            for (int x = 0; x < m_Window.width(); ++x) {
                const CPixel p = pixel(x, y);
                if (p.g > 150 && p.r < 60 && p.b < 60) {
                    // Summing pixel centres, hence the 0.5, gives the dot's centroid after
                    // division by the count.
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++green;
                }
                if (p.r > 150 && p.g > 150 && p.b > 150)
                    ++white;
            }
        // An assertion that stops the test, because the averages below divide by this count.
        ASSERT_GT(green, 20);
        EXPECT_GT(white, 20) << "the dial";
        EXPECT_NEAR(c.x * m_Window.width(), sx / green, 1.5);
        // HUD y runs down while pixel rows count from the bottom, hence 1 - y.
        EXPECT_NEAR((1 - c.y) * m_Window.height(), sy / green, 1.5);

        // The next round adds a new hero and monster, so this pair is removed to leave one of
        // each.
        delete game().m_pHero;
        game().m_pHero = nullptr;
        for (CMonster* monster : game().m_Monsters)
            delete monster;
        game().m_Monsters.clear();
    }
}

TEST_P(SceneTest, CompassTurnsRedAsAMonsterComesClose)
{
    CHero* hero = addHero(CVertex(0, 0, 0.15));
    // With a yaw of 0, +y is straight ahead, which puts the dot at the top of the dial.
    addMonster(CVertex(0, 1.5, 0.2));
    // The field holds a square: 1.5 * 1.5 = 2.25. Then f = 1.5 / 3 = 0.5, and red and green both
    // come out near 128.
    hero->m_dNearestMonster = 2.25;  // 1.5 units: halfway to red
    game().m_dCameraYaw = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    game().drawMonsterCompass();
    // The centre of the dot (0.4, 0.06 in HUD units) in the colour (1 - f, f, 0).
    const CPixel p = pixel(int(0.4 * 256), int(0.94 * 256));
    EXPECT_NEAR(128, p.r, 12);
    EXPECT_NEAR(128, p.g, 12);
    EXPECT_NEAR(0, p.b, 12);
}

TEST_P(SceneTest, IntroNamesTheGraphicsPathInItsLastTwoSecondsThenFreesItsRelief)
{
    ticks::setManual(40000);
    game().m_iStateTicks = 40000;
    // Pure white pixels in the top band, where the line of text goes.
    auto whiteInTopBand = [&](int elapsed) {
        ticks::setManual(40000 + elapsed);
        game().drawIntro();
        int n = 0;
        // Rows count from the bottom, so these are the top 16.
        for (int y = m_Window.height() - 16; y < m_Window.height(); ++y)
            for (int x = 0; x < m_Window.width(); ++x) {
                const CPixel p = pixel(x, y);
                if (p.r == 255 && p.g == 255 && p.b == 255)
                    ++n;
            }
        return n;
    };
    // The two samples lie on either side of 10000 ms, two seconds before the end. Taking the
    // difference discounts white that the picture already had in the band.
    const int before = whiteInTopBand(9990);
    const int after = whiteInTopBand(10010);
    EXPECT_GT(after - before, 40);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // Kept now because the field is reset to 0 when the intro ends, and the last check needs the
    // old name.
    const unsigned int relief = game().m_iIntroTexture;
    // The material has to exist here, or finding it null later would not show that the intro's end
    // cleared it.
    ASSERT_NE(nullptr, game().m_Materials[4]);
    ticks::setManual(40000 + 12000);
    game().drawIntro();
    EXPECT_EQ(0, game().m_iIntroDone) << "12000 ms exactly is still the intro";
    ticks::setManual(40000 + 12001);
    game().drawIntro();
    EXPECT_EQ(1, game().m_iIntroDone);
    EXPECT_EQ(nullptr, game().m_Materials[4]);
    EXPECT_EQ(0u, game().m_iIntroTexture);
    // A zeroed field alone would not prove that GL deleted the texture.
    EXPECT_FALSE(glIsTexture(relief));
}

TEST_P(SceneTest, CameraTargetEasesTowardsTheHeroOnceTheAttemptIsOver)
{
    CHero* hero = addHero(CVertex(1, 2, 0.15));
    game().m_CameraTarget = CVertex(0, 0, 0);
    // With the hero alive and the attempt running, the target jumps to the hero in a single
    // update.
    game().updateCamera();
    expectVertexNear(hero->m_Pos, game().m_CameraTarget);

    s_iFrameMs = 30;
    game().m_CameraTarget = CVertex(0, 0, 0);
    hero->m_bDead = true;
    game().updateCamera();
    // One 30 ms frame covers a hundredth of the way. Starting from the origin, that is (0.01,
    // 0.02, 0.0015).
    expectVertexNear(hero->m_Pos * 0.01, game().m_CameraTarget);
}

// Runs each TEST_P above once for every entry of PATHS, with pathName supplying the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Paths, SceneTest, ::testing::ValuesIn(PATHS), pathName);
