#ifndef VORBIX_APP_RECORDER_H
#define VORBIX_APP_RECORDER_H

// The replay recorder: records a single-player attempt and plays it back by
// driving the hero, the monsters, the balls and the triggers from the records.

#include "app/replay_file.h"

class CGame;

enum { RECORDER_IDLE = 0, RECORDER_RECORDING = 1, RECORDER_PLAYING = 2 };

class CRecorder {
public:
    explicit CRecorder(CGame* game);
    ~CRecorder();

    void start(int mode);
    void stop();
    void reset();
    // Once per game step of a single-player game.
    void frame();
    void save(const char* file);
    void load(const char* file);

    void eventBallKilled(int monsterIndex);
    void eventAdrenalineStart();
    void eventAdrenalineEnd();

    // Time of the last hero record, 0 when there is none (the replay clock).
    int lastHeroTime() const;

    void recordFrame();
    void playFrame(int t);

    CReplaySnapshots m_Snapshots;
    CReplayHeroTrack m_HeroTrack;
    CReplayEvents m_Events;
    CGame* m_pGame;
    int m_iMode = RECORDER_IDLE;
    int m_iLastSnapshotTicks = 0;
    int m_iLastHeroTicks = 0;
    int m_iStartTicks = 0;
    int m_iMemoryUsed = 0;
    CReplaySnapshots::iterator m_NextSnapshot;
    CReplayHeroTrack::iterator m_NextHero;
    CReplayEvents::iterator m_NextEvent;

    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

private:
    void addEvent(int type, int argument);
};

#endif
