/*
 * Moves a sphere through one frame, keeps it on the level's floor and converts it to and from its
 * network record. step() drives the frame: it runs update() or, in playback, the base motion, then
 * accepts or rejects the new position and passes it to the sound source. The base update() turns
 * m_Force into m_Speed and m_Speed into m_Move in two sub-steps. Sphere contacts belong after it,
 * because bounceOff() takes back the m_Move it left behind.
 */
#include "entities/entity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/frame_clock.h"
#include "app/game.h"
#include "entities/contact.h"
#include "entities/sphere_mesh.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "math/geometry.h"
#include "net/net_wire.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

const double PI = 3.14159265358979323846;
const double SPEED_LIMIT = 0.1;
const double BISECTION_STEP = 0.0001;
const double BELOW_FLOOR = -1000;

unsigned char s_StateRecord[CEntity::STATE_SIZE];

}  // namespace

CEntity::CEntity(CGame* game) : m_pGame(game) { initialise(); }

CEntity::CEntity(CGame* game, int ghostType, int ghostId, const void* data, int size)
    : IGhost(ghostType, ghostId, data, size), m_pGame(game)
{
    // Defaults come first because unpackState() leaves the fields alone when the record is too
    // short. The position it reads is then replaced, while speed, orientation, mass, radius and
    // hidden flag stay.
    initialise();
    unpackState(data, size);
    m_Pos = CVertex(0, 0, BELOW_FLOOR);
}

void CEntity::initialise()
{
    m_pShader = nullptr;
    m_dRadius = 0;
    m_dMass = 1.0;
    m_bHidden = false;
    m_bCollided = false;
    m_iLastGhostSend = 0;
    m_bSecretBlocksSolid = false;
    m_iCollideSound = -1;
    m_iSoundSource = CSound::get()->allocSource();
    m_Pos = CVertex(0, 0, BELOW_FLOOR);
    m_iMasterType = 0;
    m_iTransport = m_pGame && m_pGame->m_bTcpOnly ? TRANSPORT_TCP : TRANSPORT_UDP;
}

CEntity::~CEntity() { CSound::get()->releaseSource(m_iSoundSource); }

void CEntity::step()
{
    const int now = ticks::now();
    if (ticks::elapsed(m_iLastGhostSend, now) > 100 && m_iMasterId >= 0) {
        m_iLastGhostSend = now;
        m_bSendNow = true;
    }
    if (m_pGame->isPlayingBack()) {
        // The replay drives the positions; only the base motion runs between records.
        CEntity::update();
        m_Pos.z = m_dRadius;
    } else {
        update();
    }
    // Only a position on the floor and free of wall contact becomes the fallback. Leaving the
    // floor returns the sphere to it and stops it, so the old speed doesn't carry it over the edge
    // again.
    if (m_pGame->isOnGround(this)) {
        if (!m_bCollided)
            m_LastGoodPos = m_Pos;
    } else {
        m_Pos = m_LastGoodPos;
        m_Speed = CVertex();
    }
    CSound* sound = CSound::get();
    sound->setPosition(m_iSoundSource, m_Pos);
    sound->setVelocity(m_iSoundSource, m_Speed);
}

bool CEntity::touchesWall(double fraction, CContact& contact) const
{
    const CSegment path(flatten(m_Pos), flatten(m_Pos + m_Move * fraction));
    return m_pGame->findWallContact(path, m_dRadius, m_bSecretBlocksSolid, contact);
}

double CEntity::freeFraction(CContact& contact) const
{
    // hi starts as a touching fraction, since update() has already tested 1.0, and each round
    // halves the gap. Fourteen rounds bring it from 1 to 1/16384, about 0.00006, which is below
    // BISECTION_STEP.
    double lo = 0, hi = 1;
    CContact probe;
    while (hi - lo >= BISECTION_STEP) {
        const double mid = (lo + hi) / 2;
        if (touchesWall(mid, probe)) {
            contact = probe;
            hi = mid;
        } else {
            lo = mid;
        }
    }
    // lo may still be 0, which the loop never tests. If the sphere already touches there, the
    // answer is hi, about 0.00006 of the move, rather than a fraction known to be free.
    if (!touchesWall(lo, probe))
        return lo;
    contact = probe;
    return hi;
}

void CEntity::update()
{
    const CVertex start = m_Pos;
    const double dt = frameFactor();
    m_bCollided = false;
    for (int k = 0; k < 2; ++k) {
        m_Speed += m_Force / m_dMass * dt;
        const double speed2 = m_Speed.length2();
        if (speed2 > SPEED_LIMIT * SPEED_LIMIT)
            m_Speed *= SPEED_LIMIT / std::sqrt(speed2);
        m_Move = m_Speed * dt;
        m_LastMove = m_Move;
        // The frame's force acts in the first sub-step only; a push-off force
        // added there acts in the second.
        m_Force = CVertex();

        CContact contact;
        if (touchesWall(1.0, contact)) {
            m_bCollided = true;
            // A contact in the second sub-step only sets m_bCollided; its move stays whole, and
            // step() then doesn't store the position as good.
            if (k == 0) {
                m_Move *= freeFraction(contact);
                const CVertex& n = contact.normal;
                const double s = m_Speed.length2();
                // s is a squared speed, so the limits lie near 0.071 and 0.032; a speed of 0.05
                // gives 0.0025 and a push of 0.004.
                const double push = s > 0.005 ? 0.01 : (s > 0.001 ? 0.004 : 0.002);
                m_Force += n * push;
                const CVertex removed = n * n.dot(m_Speed);
                m_Speed -= removed;
                const double impact2 = removed.length2();
                if (impact2 > 0.0001 && m_iCollideSound != -1) {
                    CSound* sound = CSound::get();
                    // Impacts up to a normal speed of 0.01 are silent. At the speed limit of 0.1
                    // the gain is (0.01 - 0.0001) * 100 = 0.99.
                    sound->setGain(m_iSoundSource, std::min(1.0, (impact2 - 0.0001) * 100));
                    sound->play(m_iSoundSource, m_iCollideSound, 0);
                }
            }
        }
        m_Pos += m_Move;
    }

    // Roll about the horizontal axis across the motion.
    const CVertex delta(m_Pos.x - start.x, m_Pos.y - start.y, 0);
    const double d = delta.length();
    if (d > VERTEX_EPSILON && m_dRadius > VERTEX_EPSILON) {
        // Motion along +x gives the axis (0, -1, 0), and a path of one radius turns the sphere by
        // about 0.5 radians.
        const CVertex axis(delta.y / d, -delta.x / d, 0);
        if (axis.length() > VERTEX_EPSILON)
            m_Orientation = quatMultiply(m_Orientation, quatFromAxisAngle(axis, 2 * PI * 0.08 * d / m_dRadius));
    }
}

void CEntity::setLightPosition(const CVertex& position)
{
    if (m_pShader)
        m_pShader->setLightPosition(position);
}

void CEntity::setAmbient(const CVertex& colour)
{
    if (m_pShader)
        m_pShader->setAmbient(colour);
}

void CEntity::setDiffuse(const CVertex& colour)
{
    if (m_pShader)
        m_pShader->setDiffuse(colour);
}

const void* CEntity::packState()
{
    unsigned char* r = s_StateRecord;
    // z isn't sent, because the receiver sets it from the radius. The quaternion travels as x, y,
    // z, w, though the constructor in unpackState() takes w first.
    writeWireFloat(r + 0, m_Pos.x);
    writeWireFloat(r + 4, m_Pos.y);
    writeWireFloat(r + 8, m_Speed.x);
    writeWireFloat(r + 12, m_Speed.y);
    writeWireFloat(r + 16, m_Orientation.x);
    writeWireFloat(r + 20, m_Orientation.y);
    writeWireFloat(r + 24, m_Orientation.z);
    writeWireFloat(r + 28, m_Orientation.w);
    writeWireFloat(r + 32, m_dMass);
    writeWireFloat(r + 36, m_dRadius);
    r[40] = m_bHidden ? HIDDEN_MARK : 0;
    r[41] = r[42] = r[43] = 0;
    return r;
}

void CEntity::unpackState(const void* data, int size)
{
    // A short record (a damaged or foreign message) would be read past its end.
    if (!data || size < STATE_SIZE)
        return;
    const unsigned char* r = static_cast<const unsigned char*>(data);
    m_Pos = CVertex(readWireFloat(r + 0), readWireFloat(r + 4), 0);
    m_Speed = CVertex(readWireFloat(r + 8), readWireFloat(r + 12), 0);
    m_Orientation = CQuaternion(readWireFloat(r + 28), readWireFloat(r + 16), readWireFloat(r + 20), readWireFloat(r + 24));
    m_dMass = readWireFloat(r + 32);
    m_dRadius = readWireFloat(r + 36);
    m_bHidden = r[40] != 0;
    m_Pos.z = m_dRadius;
}

void CEntity::orientationMatrix(double m[16]) const
{
    const double w = m_Orientation.w, x = m_Orientation.x, y = m_Orientation.y, z = m_Orientation.z;
    // Written row by row, while OpenGL reads columns, so the scene gets the transposed, opposite
    // turn. The roll axis in update() is reversed to match; change both together.
    const double values[16] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0,
                               2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0,
                               2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0,
                               0, 0, 0, 1};
    std::memcpy(m, values, sizeof(values));
}

void CEntity::drawSphereMesh(double scale) const { ballSphereMesh().draw(scale); }

void CEntity::drawShaded(const CSphereMesh& mesh, IShader* shader) const
{
    if (!shader)
        return;
    glPushAttrib(GL_ENABLE_BIT);
    glPushMatrix();
    glTranslated(m_Pos.x, m_Pos.y, m_Pos.z);
    double m[16];
    orientationMatrix(m);
    glMultMatrixd(m);
    shader->begin();
    for (int pass = 0; pass < shader->passCount(); ++pass) {
        shader->setPass(pass);
        mesh.draw(m_dRadius);
    }
    shader->end();
    glPopMatrix();
    glPopAttrib();
}

void CEntity::bounceOff(CVertex push, double strength)
{
    // m_Move holds the second sub-step only. Clearing it keeps another call in the same frame from
    // stepping back twice.
    m_Pos -= m_Move;
    m_Move = CVertex();
    if (push.length() > VERTEX_EPSILON) {
        push.normalize();
        m_Force += push * strength;
    }
}
