/*
 * Steers, moves and bounces a ball, and ends it when it touches a monster. In update(), fear()
 * turns the shared heading m_Direction and returns a thrust for each thing to avoid; their sum
 * goes into m_Force, CEntity::update() runs, and contacts are then resolved at the resulting
 * position. m_bHidden marks a ball out of play: it is neither updated nor drawn, and other balls
 * pass through it.
 */
#include "entities/ball.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/game.h"
#include "entities/contact.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "entities/sphere_mesh.h"
#include "gfx/drawing_choice.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/texture.h"
#include "math/geometry.h"
#include "platform/game_folders.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

const double BASE_THRUST = 0.001;
const double REPULSOR_WEIGHT = 0.001;
const int TURN_PERIOD_MS = 3000;
const double SMALLEST_OFFSET2 = 1e-14;

IShader* makeBallShader()
{
    // Without drawing, no texture is loaded and no GL call is made here.
    if (!isDrawingOn())
        return nullShader();
    IShader* shader = nullptr;
    if (bumpShaderPath() != SHADER_PATH_PLAIN) {
        CTexture* texture = loadTexture(dataFile("texs/ball.tga").c_str());
        try {
            texture->loadAlphaMap(dataFile("texs/ball_alpha.tga").c_str());
        } catch (...) {
            delete texture;
            throw;
        }
        const unsigned int id = gltexUpload(*texture);
        delete texture;
        shader = createBumpShader(id, -25.0);
    } else {
        shader = new CSimpleShader(gltexLoad(dataFile("texs/ball.tga").c_str()));
    }
    shader->init();
    return shader;
}

}  // namespace

IShader* ballShader()
{
    // Built on the first call and shared by all balls, so with drawing on, that call needs a
    // current GL context. If building throws, the next call tries again.
    static IShader* const shader = makeBallShader();
    return shader;
}

CBall::CBall(CHero* hero, CGame* game, std::list<CBall*>* balls)
    : CEntity(game), m_pHero(hero), m_pBallList(balls)
{
    construct();
    m_iMasterType = GHOST_TYPE;
}

CBall::CBall(CHero* hero, CGame* game, std::list<CBall*>* balls, int ghostType, int ghostId, const void* data,
             int size)
    : CEntity(game, ghostType, ghostId, data, size), m_pHero(hero), m_pBallList(balls)
{
    construct();
    m_iMasterType = -1;
}

void CBall::construct()
{
    m_dMass = 1.0;
    m_bSecretBlocksSolid = true;
    m_iCollideSound = -1;
    m_pShader = ballShader();
    init();
}

// Clears m_bHidden, so running it again puts a killed ball back in play with a new heading; the
// position is left alone.
void CBall::init()
{
    m_dRadius = 0.15;
    m_dHeroFear = 0.002;
    m_dMonsterFear = 0.003;
    m_bHidden = false;
    pickDirection();
    m_iLastTurn = ticks::now();
    CSound* sound = CSound::get();
    m_iKillSound = sound->loadSound("kill_ball.wav");
    m_iBumpSound = sound->loadSound("collide.wav");
}

void CBall::pickDirection()
{
    // Any generator of the range 0..32767 serves; the game never seeds it.
    const int r1 = std::rand() % 32768;
    const int r2 = std::rand() % 32768;
    // Maps 0 to -1 and 32767 to 1. The vector is not normalized, and its length scales the thrust.
    m_Direction = CVertex(2 * (r1 / 32767.0 - 0.5), 2 * (r2 / 32767.0 - 0.5), 0);
}

// Turns the heading by an angle that grows with the target's sideways offset, then returns a
// thrust along it: negative when facing the target, so the ball backs off, positive when facing
// away. With a unit heading and the hero 0.5 straight ahead, the result is -1 * 0.002 * 0.5 =
// -0.001, which just cancels BASE_THRUST; any closer and the ball reverses.
double CBall::fear(const CVertex& target, double range, double weight, bool byRange)
{
    const CVertex delta(target.x - m_Pos.x, target.y - m_Pos.y, 0);
    const double l2 = delta.length2();
    // The lower bound keeps delta / l from dividing by zero.
    if (!(l2 > SMALLEST_OFFSET2 && l2 < range * range))
        return 0;
    const double l = std::sqrt(l2);
    const double s = m_Direction.cross(delta).z;
    m_Direction = quatRotate(quatFromAxisAngle(CVertex(0, 0, 1), s), m_Direction);
    const double falloff = byRange ? range - l : 1 - l;
    return -(m_Direction.dot(delta / l)) * weight * falloff;
}

void CBall::kill()
{
    CSound* sound = CSound::get();
    // An earlier bump may have left this source at a low gain.
    sound->setGain(m_iSoundSource, 1.0);
    sound->play(m_iSoundSource, m_iKillSound, CSound::PLAY_INTERRUPT);
    m_bHidden = true;
}

void CBall::update()
{
    if (m_bHidden)
        return;
    // Replicas only take their master's records.
    if (m_pGame->isNetworkGame() && m_iMasterId < 0)
        return;
    const double s = m_pGame->m_Level.m_dSceneSize;
    if (m_Pos.x > s || m_Pos.x < -s || m_Pos.y > s || m_Pos.y < -s) {
        m_bHidden = true;
        return;
    }

    // The order of these calls matters: each one starts from the heading the previous one left,
    // and the summed thrust acts along the final heading.
    double h = 0, m = 0, p = 0;
    if (m_pHero)
        h = fear(m_pHero->m_Pos, 1, m_dHeroFear, false);
    for (const CMonster* monster : m_pGame->m_Monsters)
        m += fear(monster->m_Pos, 1, m_dMonsterFear, false);
    // A repulsor's z is its range, not a height; its push fades to zero at that distance.
    for (const CVertex& repulsor : m_pGame->m_Level.m_Repuls)
        p += fear(repulsor, repulsor.z, REPULSOR_WEIGHT, true);

    // While m_bCollided is set the ball gets no thrust and the periodic change of heading waits.
    if (!m_bCollided) {
        m_Force += m_Direction * (p + m + h + BASE_THRUST);
        const int now = ticks::now();
        if (ticks::elapsed(m_iLastTurn, now) > TURN_PERIOD_MS) {
            pickDirection();
            m_iLastTurn = now;
        }
    }

    CEntity::update();
    // Taken before the bounce, which changes the direction of travel but keeps this speed.
    const double speed = m_Speed.length();

    CVertex normals;
    bool touched = false;
    auto bump = [&](const CVertex& other, double reach) {
        CVertex n;
        if (spheresTouch(m_Pos, other, reach, n)) {
            normals += n;
            touched = true;
        }
    };
    if (m_pBallList) {
        for (const CBall* other : *m_pBallList)
            if (other != this && !other->m_bHidden)
                bump(other->m_Pos, 2 * m_dRadius);
    }
    if (m_pHero)
        bump(m_pHero->m_Pos, m_pHero->m_dRadius + m_dRadius);
    // Ghosts that have had no first update are left out of the contact tests.
    for (const auto& entry : m_pGame->m_GhostHeroes)
        if (entry.second->hasFirstUpdate())
            bump(entry.second->m_Pos, entry.second->m_dRadius + m_dRadius);

    if (touched) {
        CSound* sound = CSound::get();
        const double n2 = normals.length2();
        // Louder for a longer summed normal: length 0.05 gives gain 0.25, and 0.1 or more gives
        // full gain.
        sound->setGain(m_iSoundSource, std::min(1.0, n2 * 100));
        sound->play(m_iSoundSource, m_iBumpSound, 0);
        m_Pos -= m_Move;
        m_Move = CVertex();
        // Normals from opposite sides can cancel out; there is then no direction to bounce in, and
        // m_Speed stays as it is.
        if (n2 > SMALLEST_OFFSET2) {
            normals.normalize();
            m_Speed = normals * speed;
        }
    }

    const std::vector<CMonster*>& monsters = m_pGame->m_Monsters;
    for (size_t i = 0; i < monsters.size(); ++i) {
        const double reach = monsters[i]->m_dRadius + m_dRadius;
        if (planarDistance2(m_Pos, monsters[i]->m_Pos) < reach * reach) {
            // The index into m_Monsters identifies the killer. Returning at once keeps one ball
            // from being reported for two monsters.
            m_pGame->onBallKilled(static_cast<int>(i));
            kill();
            return;
        }
    }
    // Touching a ghost monster also kills the ball, but onBallKilled is not called for it.
    for (const auto& entry : m_pGame->m_GhostMonsters) {
        if (!entry.second->hasFirstUpdate())
            continue;
        const double reach = entry.second->m_dRadius + m_dRadius;
        if (planarDistance2(m_Pos, entry.second->m_Pos) < reach * reach) {
            kill();
            return;
        }
    }
    // Keeps the centre one radius above z = 0, whatever the movement did to the height.
    m_Pos.z = m_dRadius;
}

void CBall::draw()
{
    if (!m_bHidden)
        drawShaded(ballSphereMesh(), m_pShader);
}
