#ifndef VORBIX_ENTITIES_MONSTER_H
#define VORBIX_ENTITIES_MONSTER_H

#include "entities/entity.h"

class CHero;
class CSphereMesh;

// The hunter: pulled towards its hero when closer than 4, pushed apart from
// other monsters, drawn as a rolling body inside a fixed translucent shell.
class CMonster : public CEntity {
public:
    enum { GHOST_TYPE = 2 };

    explicit CMonster(CGame* game);
    ~CMonster() override;

    void update() override;
    void draw() override;
    void setLightPosition(const CVertex& position) override;
    void setAmbient(const CVertex& colour) override;
    void setDiffuse(const CVertex& colour) override;

    CHero* m_pHero;
    IShader* m_pCoverShader;
    CVertex m_Colour;

private:
    unsigned int m_iBodyTexture;
    unsigned int m_iCoverTexture;
};

// The monster drawing shared with the replicas: the body turned by the
// orientation, the cover shell 1.1 times larger and not turned, drawn with
// alpha test > 0.2 and both faces; each with its mesh.
void drawMonsterShape(const CEntity& monster, const double orientation[16], IShader* body, IShader* cover,
                      const CSphereMesh& bodyMesh, const CSphereMesh& coverMesh);

// The diffuse colour of both monster shaders (specular too on the bump paths).
void setMonsterDiffuse(IShader* body, IShader* cover, const CVertex& colour);

#endif
