#ifndef VORBIX_ENTITIES_HERO_H
#define VORBIX_ENTITIES_HERO_H

#include <list>

#include "entities/entity.h"

class CBall;

// The player's sphere. Monsters kill it on contact unless it spends 50
// adrenaline points, which it earns by letting a monster come very close (with
// no wall in between) and escaping again.
class CHero : public CEntity {
public:
    enum { ADRENALINE_IDLE = 0, ADRENALINE_ARMED = 1, ADRENALINE_RUSH = 2 };
    enum { GHOST_TYPE = 1 };

    CHero(CGame* game, std::list<CBall*>* balls);
    ~CHero() override;

    void reset();
    void update() override;
    void draw() override;
    void setDiffuse(const CVertex& colour) override;

    std::list<CBall*>* m_pBalls;
    bool m_bFinished;
    bool m_bDead;
    bool m_bInDanger;
    int m_iKiller;
    double m_dNearestMonster;
    int m_iAdrenalineState;
    int m_iAdrenalineStart;
    CEntity* m_pAdrenalineMonster;
    int m_iAdrenaline;
    // Tick of the last save by adrenaline, -1 for none (after 2^31 ms of
    // uptime every real stamp is negative).
    int m_iSavedTime;
    int m_iVoiceSource;
    int m_iAlarmSource;
    int m_iKillSound;
    int m_iAdrenalineSound;
    int m_iAlarmSound;
    double m_dDanger;
    CVertex m_Colour;

private:
    bool isProtected(int now) const;
    void lowerNearest(double d2);
    // Spends 50 points to survive a contact.
    void saveByAdrenaline(int now);
    void playVoice(int sound);
    void updateAlarm(double d2, double r);
    void updateAdrenaline(CEntity* monster, double d2, double r, int now);

    unsigned int m_iTexture;
};

#endif
