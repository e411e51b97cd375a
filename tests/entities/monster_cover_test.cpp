// The monster's two shells in the picture: the body turns with the rolling
// orientation, the cover around it stays as it is.

#include <vector>

#include "entities/monster.h"
#include "entities/sphere_mesh.h"
#include "tests/entities/entity_fixture.h"

namespace {

class MonsterCoverTest : public EntityWorld {
protected:
    MonsterCoverTest()
    {
        m_pMonster = new CMonster(&game());
        game().m_Monsters.push_back(m_pMonster);
        m_pMonster->m_Pos = CVertex(0, 0, 0);
        m_pMonster->setLightPosition(CVertex(0.3, 0.5, 10));
        m_pMonster->setAmbient(CVertex(0.3, 0.3, 0.3));
        m_pMonster->setDiffuse(CVertex(1, 1, 1));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.25, 0.25, -0.25, 0.25, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The whole window after drawing the chosen shells with an orientation.
    std::vector<unsigned char> picture(const CQuaternion& q, bool body, bool cover)
    {
        m_pMonster->m_Orientation = q;
        double m[16];
        m_pMonster->orientationMatrix(m);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawMonsterShape(*m_pMonster, m, body ? m_pMonster->m_pShader : nullptr,
                         cover ? m_pMonster->m_pCoverShader : nullptr, monsterSphereMesh(), monsterSphereMesh());
        std::vector<unsigned char> pixels(128 * 128 * 4);
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static int litPixels(const std::vector<unsigned char>& p)
    {
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            n += p[i] + p[i + 1] + p[i + 2] > 30;
        return n;
    }

    CMonster* m_pMonster;
};

TEST_F(MonsterCoverTest, BodyTurnsWithTheOrientationAndTheCoverDoesNot)
{
    const CQuaternion still;
    const CQuaternion rolled = quatFromAxisAngle(CVertex(0.3, 1, 0.2), 1.1);

    const std::vector<unsigned char> coverStill = picture(still, false, true);
    ASSERT_GT(litPixels(coverStill), 500) << "the cover is drawn";
    EXPECT_EQ(picture(rolled, false, true), coverStill);

    // The same turn does change the body: the picture can tell.
    const std::vector<unsigned char> bodyStill = picture(still, true, false);
    ASSERT_GT(litPixels(bodyStill), 500);
    EXPECT_NE(picture(rolled, true, false), bodyStill);
}

}  // namespace
