// Triggers, switches, timers and gates. The game step updates every fence,
// then the 16 triggers; fences therefore follow a trigger change one frame
// later. In a network game the server decides the outputs.

#include <cstdio>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/recorder.h"
#include "entities/hero.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

enum {
    TRIGGER_TIMER = 0,
    TRIGGER_SWITCH = 1,
    TRIGGER_INVERTED_SWITCH = 2,
    TRIGGER_TOGGLE_ON_RESET = 3,
    TRIGGER_TOGGLE_OFF_RESET = 4,
};

// A toggle changes at most once per this many milliseconds.
const int TOGGLE_GUARD_MS = 1001;

// The trigger's stamps are unsigned tick counts; every difference goes
// through the wrap-safe tick arithmetic, and the level's own times (any int a
// file gives, negative ones included) are compared in 64 bits, so that no
// value can overflow.
int sinceTicks(int now, unsigned int mark) { return ticks::elapsed(static_cast<int>(mark), now); }

unsigned int ticksBefore(int now, int ms) { return static_cast<unsigned int>(now) - static_cast<unsigned int>(ms); }

// Did the hero's move of this frame pass within its radius (+ 0.02) of the line?
bool heroTouches(const CTrigger& t)
{
    const CHero* hero = t.hero;
    if (!hero)
        return false;
    const CSegment path(hero->m_Pos, hero->m_Pos + hero->m_Move);
    const CSegment line(t.a, t.b);
    const CContact c = distanceSegmentSegment(path, line);
    const double r = hero->m_dRadius + 0.02;
    return r * r > c.dist2;
}

}  // namespace

void CGame::updateTrigger(CTrigger& t)
{
    if (isPlayingBack())
        return;
    const bool previous = t.remoteState;
    const bool network = isNetworkGame();

    bool touch = false;
    if (t.type >= TRIGGER_SWITCH && t.type <= TRIGGER_TOGGLE_OFF_RESET && heroTouches(t)) {
        touch = true;
        if (!t.touching) {
            t.touching = true;
            if (g_iTriggerSource >= 0 && g_iTriggerSound >= 0)
                CSound::get()->play(g_iTriggerSource, g_iTriggerSound, 0);
            const unsigned char index = static_cast<unsigned char>(t.index);
            m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_SERVER, GAME_NG_TRIGGER_HIT, &index, 1);
        }
    }
    if (!touch)
        t.touching = false;
    const bool hit = touch || t.hitPending;
    t.hitPending = false;

    if (network && !m_pNetwork->isServer())
        return;

    const bool heroOver = m_pHero && (m_pHero->m_bDead || m_pHero->m_bFinished);
    if (!network && (m_iState != GAME_STATE_PLAYING || heroOver)) {
        resetTrigger(t);
    } else {
        const int now = ticks::now();
        if (t.type == TRIGGER_TOGGLE_ON_RESET || t.type == TRIGGER_TOGGLE_OFF_RESET) {
            if (hit && sinceTicks(now, t.cycleStart) >= TOGGLE_GUARD_MS) {
                t.state = !t.state;
                t.cycleStart = static_cast<unsigned int>(now);
            }
        } else {
            bool cycle = true;
            if (t.type == TRIGGER_SWITCH || t.type == TRIGGER_INVERTED_SWITCH) {
                if (hit)
                    t.cycleStart = static_cast<unsigned int>(now);
            } else if (t.type == TRIGGER_TIMER && sinceTicks(now, t.resetTime) < t.delay) {
                // The cycle waits for the delay to pass.
                t.state = false;
                t.cycleStart = static_cast<unsigned int>(now);
                cycle = false;
            }
            if (cycle && (t.type == TRIGGER_TIMER || t.type == TRIGGER_SWITCH || t.type == TRIGGER_INVERTED_SWITCH)) {
                const int elapsed = sinceTicks(now, t.cycleStart);
                if (elapsed < t.onTime) {
                    t.state = true;
                } else {
                    t.state = false;
                    if (t.type == TRIGGER_TIMER &&
                        static_cast<long long>(elapsed) - t.onTime >= static_cast<long long>(t.offTime))
                        t.cycleStart = static_cast<unsigned int>(now);
                }
            }
        }
    }

    if (network && t.state != previous) {
        t.remoteState = t.state;
        const unsigned char index = static_cast<unsigned char>(t.index);
        m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, t.state ? GAME_NG_TRIGGER_ON : GAME_NG_TRIGGER_OFF,
                         &index, 1);
    }
}

void CGame::resetTrigger(CTrigger& t)
{
    const int now = ticks::now();
    t.resetTime = static_cast<unsigned int>(now);
    switch (t.type) {
    case TRIGGER_SWITCH:
    case TRIGGER_INVERTED_SWITCH:
        t.cycleStart = ticksBefore(now, t.onTime);
        break;
    case TRIGGER_TOGGLE_ON_RESET:
        t.state = true;
        break;
    case TRIGGER_TOGGLE_OFF_RESET:
        t.state = false;
        break;
    default:
        t.state = false;
        t.cycleStart = static_cast<unsigned int>(now);
        break;
    }
}

bool CGame::triggerOutput(const CTrigger& t) const
{
    bool s = t.state;
    bool rs = t.remoteState;
    const bool replay = isPlayingBack();
    if (t.type == TRIGGER_INVERTED_SWITCH && !replay) {
        s = !s;
        rs = !rs;
    }
    if (replay)
        return s;
    return isNetworkGame() ? rs : s;
}

void CGame::setTriggerState(CTrigger& t, bool on) { t.state = on; }

void CGame::setTriggerRemoteState(CTrigger& t, bool on) { t.remoteState = on; }

void CGame::markTriggerHit(int index)
{
    std::fprintf(stderr, "GAME_NG_TRIGGER_HIT %d\n", index);
    if (index >= 0 && index < CLevel::TRIGGER_COUNT)
        m_Level.m_Triggers[index].hitPending = true;
}

void CGame::updateFence(CFence& f)
{
    // A fence naming a trigger outside the 16 never moves.
    if (!f.triggers || f.trigger < 0 || f.trigger >= CLevel::TRIGGER_COUNT)
        return;
    const bool open = triggerOutput(f.triggers[f.trigger]);
    const double k = frameFactor();
    if (open) {
        if (f.angle < 90)
            f.angle += 1.5 * k;
        if (f.angle > 90)
            f.angle = 90;
    } else {
        if (f.angle > 0)
            f.angle -= 1.5 * k;
        if (f.angle < 0)
            f.angle = 0;
    }
}
