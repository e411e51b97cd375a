/*
 * Runs the player's sphere: contact with monsters, balls and other heroes, the adrenaline that can
 * pay for a monster contact, and the alarm that grows with danger. update() lets the base physics
 * move the sphere first, then gathers a push and a strength from the contacts it finds and passes
 * the sums to a single bounceOff(). Own monsters are tested before the replicas, and a save made
 * against one ends the tests against the rest. reset() prepares a new attempt and is also the
 * constructor's last step.
 */
#include "entities/hero.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/contact.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/monster.h"
#include "entities/sphere_mesh.h"
#include "gfx/gl.h"
#include "gfx/shader.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/texture.h"
#include "math/geometry.h"
#include "platform/game_folders.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

const int PROTECTION_MS = 2000;
// Counted from the save like PROTECTION_MS, so for about two seconds after the protection ends a
// close monster can't arm a new reward.
const int REARM_DELAY_MS = 4001;
const int RUSH_MS = 1000;
const int SAVE_COST = 50;
const int ADRENALINE_MAX = 100;
const double ALARM_RANGE = 0.7;
const double ARM_RANGE = 0.2;

}  // namespace

CHero::CHero(CGame* game, std::list<CBall*>* balls)
    : CEntity(game), m_pBalls(balls), m_bFinished(false), m_bDead(false), m_bInDanger(false), m_iKiller(-1),
      m_dNearestMonster(-1), m_iAdrenalineState(ADRENALINE_IDLE), m_iAdrenalineStart(0),
      m_pAdrenalineMonster(nullptr), m_iAdrenaline(0), m_iSavedTime(-1), m_iVoiceSource(-1), m_iAlarmSource(-1),
      m_iKillSound(0), m_iAdrenalineSound(0), m_iAlarmSound(0), m_dDanger(0), m_Colour(1, 1, 1), m_iTexture(0)
{
    m_dRadius = 0.15;
    m_iMasterType = GHOST_TYPE;
    m_bSecretBlocksSolid = false;

    IShader* shader = nullptr;
    if (bumpShaderPath() != SHADER_PATH_PLAIN) {
        CTexture* texture = loadTexture(dataFile("texs/hero.tga").c_str());
        try {
            texture->loadAlphaMap(dataFile("texs/hero_alpha.tga").c_str());
        } catch (...) {
            delete texture;
            throw;
        }
        // Kept in a member because the hero owns both texture and shader and deletes them itself,
        // unlike the replicas with their shared shader.
        m_iTexture = gltexUpload(*texture);
        delete texture;
        shader = createBumpShader(m_iTexture, 8.0);
    } else {
        m_iTexture = gltexLoad(dataFile("texs/hero.tga").c_str());
        shader = new CSimpleShader(m_iTexture);
    }
    shader->init();
    m_pShader = shader;
    reset();
}

CHero::~CHero()
{
    CSound* sound = CSound::get();
    sound->releaseSource(m_iVoiceSource);
    sound->releaseSource(m_iAlarmSource);
    delete m_pShader;
    glDeleteTextures(1, &m_iTexture);
}

// Drops the adrenaline and its timers, but leaves m_bDead, m_bFinished and the position as they
// are.
void CHero::reset()
{
    m_dNearestMonster = -1;
    m_iAdrenalineState = ADRENALINE_IDLE;
    m_iAdrenalineStart = 0;
    m_iAdrenaline = 0;
    m_iSavedTime = -1;
    m_bInDanger = false;
    // Every attempt starts at rest: the force and move pending from the last
    // frame of the previous attempt (a push-off in the death frame) would
    // turn into speed in the first countdown frame.
    m_Speed = CVertex();
    m_Force = CVertex();
    m_Move = CVertex();
    m_LastMove = CVertex();

    CSound* sound = CSound::get();
    // The alarm loops for the hero's whole life: the loop of the previous
    // attempt must not go on beside the new one.
    if (m_iAlarmSource >= 0) {
        sound->releaseSource(m_iVoiceSource);
        sound->releaseSource(m_iAlarmSource);
    }
    m_iVoiceSource = sound->allocSource();
    m_iAlarmSource = sound->allocSource();
    m_iCollideSound = sound->loadSound("metal_collide.wav");
    m_iKillSound = sound->loadSound("kill_hero.wav");
    m_iAdrenalineSound = sound->loadSound("Pulsar.wav");
    m_iAlarmSound = sound->loadSound("emergency.wav");
    sound->setGain(m_iAlarmSource, 0);
    sound->play(m_iAlarmSource, m_iAlarmSound, CSound::PLAY_LOOP);
}

bool CHero::isProtected(int now) const
{
    // -1 has to be ruled out first, since elapsed() would take it for a real tick.
    return m_iSavedTime != -1 && ticks::elapsed(m_iSavedTime, now) <= PROTECTION_MS;
}

void CHero::lowerNearest(double d2)
{
    // Holds squared centre distances; a negative value means none measured yet.
    if (m_dNearestMonster < 0 || d2 < m_dNearestMonster)
        m_dNearestMonster = d2;
}

// Callers check for SAVE_COST points first, so the balance can't go below zero; 100 points pay for
// two saves.
void CHero::saveByAdrenaline(int now)
{
    m_iSavedTime = now;
    m_iAdrenaline -= SAVE_COST;
    m_pGame->m_CurrentInfo.m_iAdrenalineUsed += 1;
}

void CHero::playVoice(int sound)
{
    CSound::get()->setGain(m_iVoiceSource, 1.0);
    CSound::get()->play(m_iVoiceSource, sound, CSound::PLAY_INTERRUPT);
}

void CHero::updateAlarm(double d2, double r)
{
    const double range = r + ALARM_RANGE;
    if (d2 < range * range) {
        m_bInDanger = true;
        // The largest danger of the frame wins. With radii adding up to 0.3 the range is 1.0, and
        // a distance of 0.25 gives 0.75.
        m_dDanger = std::max(m_dDanger, std::max(0.0, 1 - std::sqrt(d2) / range));
    }
}

// Tracks one monster at a time: the one that armed the state must leave the range to earn the
// points, and must be outside it once RUSH_MS has passed for the state to go idle again.
void CHero::updateAdrenaline(CEntity* monster, double d2, double r, int now)
{
    if (m_bFinished || m_bDead)
        return;
    const double range = r + ARM_RANGE;
    if (d2 < range * range) {
        if (m_iAdrenalineState != ADRENALINE_IDLE)
            return;
        CContact contact;
        // A line of zero width between the centres: a wall in between rules out arming.
        const CSegment line(flatten(m_Pos), flatten(monster->m_Pos));
        if (m_pGame->findWallContact(line, 0, false, contact))
            return;
        if (m_iSavedTime != -1 && ticks::elapsed(m_iSavedTime, now) < REARM_DELAY_MS)
            return;
        m_iAdrenalineState = ADRENALINE_ARMED;
        m_pAdrenalineMonster = monster;
    } else if (monster == m_pAdrenalineMonster) {
        if (m_iAdrenalineState == ADRENALINE_ARMED) {
            m_iAdrenalineState = ADRENALINE_RUSH;
            m_iAdrenalineStart = now;
            // A hero with 60 points ends at 100, not 110.
            m_iAdrenaline = std::min(m_iAdrenaline + SAVE_COST, ADRENALINE_MAX);
            m_pGame->m_CurrentInfo.m_iAdrenalineGained += 1;
            m_pGame->m_pRecorder->eventAdrenalineStart();
            playVoice(m_iAdrenalineSound);
        } else if (m_iAdrenalineState == ADRENALINE_RUSH && ticks::elapsed(m_iAdrenalineStart, now) > RUSH_MS) {
            m_pGame->m_pRecorder->eventAdrenalineEnd();
            m_iAdrenalineState = ADRENALINE_IDLE;
        }
    }
}

void CHero::update()
{
    if (m_bDead)
        return;
    CEntity::update();

    // One tick serves the whole frame. A save stores it, so isProtected() sees an elapsed time of
    // 0 and the remaining monsters are skipped.
    const int now = ticks::now();
    const bool network = m_pGame->isNetworkGame();
    m_bInDanger = false;
    m_dDanger = 0;
    m_dNearestMonster = -1;
    CVertex push;
    double strength = 0;
    bool touched = false;

    const std::vector<CMonster*>& monsters = m_pGame->m_Monsters;
    for (size_t i = 0; i < monsters.size(); ++i) {
        // A save protects for its whole period, also against the other
        // monsters of the frame in which it happened.
        if (isProtected(now))
            break;
        CMonster* monster = monsters[i];
        const double r = monster->m_dRadius + m_dRadius;
        const double d2 = planarDistance2(m_Pos, monster->m_Pos);
        lowerNearest(d2);
        const bool contact = d2 < r * r && !m_bFinished;
        if (network) {
            // The own monster only pushes.
            if (contact) {
                push += contactNormal(m_Pos, monster->m_Pos);
                strength += 0.04;
                touched = true;
            }
            continue;
        }
        if (contact) {
            touched = true;
            // Touching forfeits the approach, so backing off afterwards earns nothing.
            m_iAdrenalineState = ADRENALINE_IDLE;
            if (m_iAdrenaline >= SAVE_COST) {
                push += contactNormal(m_Pos, monster->m_Pos);
                strength += 0.02;
                saveByAdrenaline(now);
                continue;
            }
            m_iKiller = -1;
            // The loop goes on after a death, so a second monster touching in the same frame must
            // not report it again.
            if (!m_bDead) {
                playVoice(m_iKillSound);
                m_pGame->onDeathFlash(static_cast<int>(i));
                m_pGame->onHeroKilled();
            }
            m_bDead = true;
        }
        updateAlarm(d2, r);
        updateAdrenaline(monster, d2, r, now);
    }

    if (!isProtected(now)) {
        for (auto& entry : m_pGame->m_GhostMonsters) {
            CGhostMonster* monster = entry.second;
            // A replica without a record waits at (0, 0, -1000), and contacts ignore z, so it
            // would otherwise act as a monster at the origin.
            if (!monster->hasFirstUpdate())
                continue;
            const double r = monster->m_dRadius + m_dRadius;
            const double d2 = planarDistance2(m_Pos, monster->m_Pos);
            lowerNearest(d2);
            updateAlarm(d2, r);
            if (d2 < r * r && !m_bFinished) {
                touched = true;
                if (m_iAdrenaline >= SAVE_COST) {
                    push += contactNormal(m_Pos, monster->m_Pos);
                    strength += 0.02;
                    saveByAdrenaline(now);
                    break;
                }
                // A replica is recorded by its map key, an own monster by -1.
                m_iKiller = entry.first;
                if (!m_bDead) {
                    playVoice(m_iKillSound);
                    m_pGame->onHeroKilled();
                }
                m_bDead = true;
            }
        }
    }

    m_Pos.z = m_dRadius;

    if (m_pBalls) {
        for (const CBall* ball : *m_pBalls) {
            if (ball->m_bHidden)
                continue;
            CVertex n;
            // Uses the hero's radius for the ball as well: 0.15 twice gives a reach of 0.3.
            if (spheresTouch(m_Pos, ball->m_Pos, 2 * m_dRadius, n)) {
                push += n;
                strength += 0.01;
                touched = true;
            }
        }
    }
    for (auto& entry : m_pGame->m_GhostHeroes) {
        const CGhostHero* other = entry.second;
        if (!other->hasFirstUpdate())
            continue;
        CVertex n;
        if (spheresTouch(m_Pos, other->m_Pos, other->m_dRadius + m_dRadius, n)) {
            push += n;
            strength += 0.02;
            touched = true;
        }
    }

    // bounceOff() normalises the summed direction, so strength alone sets the force: a ball and
    // another hero together give 0.03.
    if (touched)
        bounceOff(push, strength);

    CSound* sound = CSound::get();
    sound->setPosition(m_iVoiceSource, m_Pos);
    sound->setVelocity(m_iVoiceSource, m_Speed);
    sound->setPosition(m_iAlarmSource, m_Pos);
    sound->setVelocity(m_iAlarmSource, m_Speed);
    // A dead hero returns early from later updates, so the death frame has to silence the loop
    // here.
    sound->setGain(m_iAlarmSource, m_bInDanger && !m_bDead && !m_bFinished ? m_dDanger : 0.0);
}

void CHero::draw()
{
    if (m_bDead && !m_pGame->isPlayingBack())
        return;
    // Blinks while protected, 100 ms shown and 100 ms hidden: tick 1250 gives 12 and draws, 1350
    // gives 13 and doesn't. The unsigned cast keeps the remainder from turning negative once ticks
    // do.
    if (m_iSavedTime != -1 && ticks::since(m_iSavedTime) <= PROTECTION_MS &&
        (static_cast<unsigned int>(ticks::now()) / 100) % 2 == 1)
        return;
    if (m_bHidden)
        return;
    glColor3d(1, 1, 1);
    drawShaded(heroSphereMesh(), m_pShader);
}

void CHero::setDiffuse(const CVertex& colour)
{
    const CVertex c(colour.x * m_Colour.x, colour.y * m_Colour.y, colour.z * m_Colour.z);
    m_pShader->setDiffuse(c);
    if (IBumpShader* bump = dynamic_cast<IBumpShader*>(m_pShader))
        bump->setSpecular(c);
}
