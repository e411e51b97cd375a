#ifndef VORBIX_ENTITIES_ENTITY_H
#define VORBIX_ENTITIES_ENTITY_H

#include "entities/quaternion.h"
#include "math/vertex.h"
#include "net/network_object.h"

class CGame;
class CSphereMesh;
class IShader;
struct CContact;

// Base of every moving sphere: the physics step against the level's walls, the
// floor check, the rolling orientation, the sound source that follows the
// entity and the 44-byte state record the ghost layer sends.
class CEntity : public IGhost, public IGhostMaster {
public:
    enum { STATE_SIZE = 44 };
    enum { HIDDEN_MARK = 35 };  // '#'

    // A local entity; it waits at (0, 0, -1000) until its owner places it.
    explicit CEntity(CGame* game);
    // A replica built from a master's announcement: the record is applied, then
    // the replica waits below the floor until its first state update.
    CEntity(CGame* game, int ghostType, int ghostId, const void* data, int size);
    ~CEntity() override;

    // The per-frame entry: send-now mark, update, floor check, sound source.
    void step();

    virtual void draw() {}
    virtual void update();
    virtual void setLightPosition(const CVertex& position);
    virtual void setAmbient(const CVertex& colour);
    virtual void setDiffuse(const CVertex& colour);

    int stateSize() override { return STATE_SIZE; }
    // The record lives in one buffer shared by all entities: copy it at once.
    const void* packState() override;
    // Records shorter than 44 bytes are ignored.
    void unpackState(const void* data, int size) override;

    // The 16 doubles handed to glMultMatrixd for m_Orientation.
    void orientationMatrix(double m[16]) const;
    // The shared 10-subdivision mesh scaled by `scale`.
    void drawSphereMesh(double scale) const;

    CVertex m_Pos;
    CVertex m_Speed;
    CVertex m_Move;
    CQuaternion m_Orientation;
    CVertex m_Force;
    CVertex m_LastGoodPos;
    IShader* m_pShader;
    double m_dRadius;
    double m_dMass;
    bool m_bHidden;
    bool m_bCollided;
    CGame* m_pGame;
    CVertex m_LastMove;
    int m_iLastGhostSend;
    bool m_bSecretBlocksSolid;
    int m_iSoundSource;
    int m_iCollideSound;

protected:
    // After touching other spheres: the last sub-step's move is undone and
    // the summed push (when it has a direction) acts in the next physics step.
    void bounceOff(CVertex push, double strength);

    // The common drawing shape: translate, rotate, one mesh per shader pass.
    void drawShaded(const CSphereMesh& mesh, IShader* shader) const;

private:
    void initialise();
    // Largest fraction of m_Move that touches no wall, to within 0.0001;
    // `contact` ends as the answer of the last touching test.
    double freeFraction(CContact& contact) const;
    bool touchesWall(double fraction, CContact& contact) const;
};

#endif
