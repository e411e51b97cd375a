// The game step: camera keys, entities, steering, gates and triggers, the
// recorder, and the end of an attempt.

#include <cmath>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"

namespace {

const double TURN_PER_STEP = 0.10471975511966666;  // 6 degrees per 30 ms
const double ZOOM_PER_STEP = 0.2;                   // camera distance per 30 ms
const double PITCH_MIN = 0.196349540849375;
const double PITCH_MAX = 1.570796326795;
const double HALF_PI = 1.570796326795;
const double STEER_FORCE = 0.002;

}  // namespace

double clampCameraPitch(double pitch)
{
    if (pitch < PITCH_MIN)
        return PITCH_MIN;
    if (pitch > PITCH_MAX)
        return PITCH_MAX;
    return pitch;
}

// The steering force of the keys (zero while the hero cannot be steered).
static CVertex steeringForce(const CGame& game)
{
    const int* keys = game.m_Keys;
    const double yaw = game.m_dCameraYaw;
    const CVertex d(-std::sin(yaw), std::cos(yaw), 0);
    const CVertex s(-std::sin(yaw + HALF_PI), std::cos(yaw + HALF_PI), 0);
    const bool control = keys[GAME_KEY_LCTRL] || keys[GAME_KEY_RCTRL];
    const bool up = keys[GAME_KEY_UP], down = keys[GAME_KEY_DOWN];
    const bool left = keys[GAME_KEY_LEFT], right = keys[GAME_KEY_RIGHT];
    const bool dead = game.m_pHero->m_bDead;
    CVertex f;
    if (up && !dead)
        f = d * STEER_FORCE;
    if (down && !dead)
        f = f - d * STEER_FORCE;
    if (control && left)
        f = f + s * STEER_FORCE;
    if (control && right)
        f = f - s * STEER_FORCE;
    if (!up && !down && !(left && control)) {
        // Braking; holding Control with Right alone does not suppress it.
        const double k = keys[GAME_KEY_SPACE] ? 0.1 : 0.02;
        const CVertex& v = game.m_pHero->m_Speed;
        f.x -= k * v.x;
        f.y -= k * v.y;
        f.z = -k * v.z;
    }
    return f;
}

// Turns the hero's velocity towards the view (towards its opposite when
// moving backwards): a rotation about z by -2t, not scaled by frame time.
static void turnVelocityTowardsView(CGame& game)
{
    CVertex& v = game.m_pHero->m_Speed;
    const CVertex d(-std::sin(game.m_dCameraYaw), std::cos(game.m_dCameraYaw), 0);
    const CVertex a = d.dot(v) > 0 ? d.cross(v) : d.cross(-v);
    const double t = a.z * 6.28318530718 * 0.5;
    const double c = std::cos(2 * t), s = std::sin(2 * t);
    v = CVertex(c * v.x + s * v.y, -s * v.x + c * v.y, v.z);
}

void CGame::update()
{
    sendGhostUpdates();

    const double k = frameFactor();
    const bool control = m_Keys[GAME_KEY_LCTRL] || m_Keys[GAME_KEY_RCTRL];
    if (m_Keys[GAME_KEY_LEFT] && !control)
        m_dCameraYaw += k * TURN_PER_STEP;
    if (m_Keys[GAME_KEY_RIGHT] && !control)
        m_dCameraYaw -= k * TURN_PER_STEP;
    if (isPlayingBack()) {
        if (m_Keys[GAME_KEY_UP] && !control)
            m_dCameraPitch += k * TURN_PER_STEP;
        if (m_Keys[GAME_KEY_DOWN] && !control)
            m_dCameraPitch -= k * TURN_PER_STEP;
        m_dCameraPitch = clampCameraPitch(m_dCameraPitch);
    }
    if (m_iState != GAME_STATE_TEXT_INPUT) {
        // 0.2 per 30 ms step, whatever the frame rate. P pauses a game:
        // outside the editor the camera comes closer with I.
        const int closer = m_iState == GAME_STATE_EDITOR ? SDLK_p : SDLK_i;
        if (m_Keys[SDLK_o])
            m_dCameraDistance += k * ZOOM_PER_STEP;
        else if (m_Keys[closer])
            m_dCameraDistance -= k * ZOOM_PER_STEP;
    }

    // A replay file watched to its end stays there: no live attempt follows
    // it (its hero would die or win for real and count in the statistics).
    if (replayFileOver())
        return;

    if ((m_iState == GAME_STATE_PLAYING || m_iState == GAME_STATE_COUNTDOWN) && m_pHero) {
        const bool heroWon = !isNetworkGame() && m_pHero->m_bFinished;
        for (CMonster* monster : m_Monsters) {
            if (m_iState == GAME_STATE_PLAYING) {
                if (!heroWon)
                    monster->step();
            } else {
                monster->m_Pos.z = monster->m_dRadius;
            }
        }
        for (CBall* ball : m_Balls)
            ball->step();
        for (auto& entry : m_GhostHeroes)
            entry.second->step();
        for (auto& entry : m_GhostMonsters)
            entry.second->step();

        // A dead hero takes no force (it would be pending at the restart);
        // a played-back one follows its track, never the keys.
        const bool steerable = !isPlayingBack() && !m_pHero->m_bDead;
        CVertex force;
        if (m_iState == GAME_STATE_PLAYING && steerable)
            force = steeringForce(*this);
        force = force * 0.7;
        if (!control && steerable)
            turnVelocityTowardsView(*this);
        m_pHero->m_Force += force;
        m_pHero->step();
    }

    for (CFence& fence : m_Level.m_Fences)
        updateFence(fence);
    for (CTrigger& trigger : m_Level.m_Triggers)
        updateTrigger(trigger);

    if (!isNetworkGame())
        m_pRecorder->frame();

    if (m_bLevelRunning && m_pHero && (m_pHero->m_bFinished || m_pHero->m_bDead)) {
        endAttempt();
        m_bLevelRunning = false;
    }
}
