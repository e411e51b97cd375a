// The replay recorder: world snapshots every 50 ms or so, hero records every
// 31 ms or so and the events between them; playback copies them back onto the
// entities and triggers as their times fall due.

#include "app/recorder.h"

#include <cstdio>
#include <utility>

#include "app/game.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "math/exception.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

// Running estimate of what the records cost in memory.
const int SNAPSHOT_COST = 44;
const int ENTITY_COST = 88;
const int TRIGGER_COST = 1;
// 12 + 88 = 100 for each hero record.
const int HERO_COST = 12 + ENTITY_COST;
const int EVENT_COST = 12;

// Snapshots are taken when more than this has passed, hero records when at
// least this has passed.
const int SNAPSHOT_INTERVAL = 50;
// Compared with >=, the snapshot interval with >: at 20 ms a frame, a hero record comes every 40
// ms and a snapshot every 60 ms.
const int HERO_INTERVAL = 31;
// A "saved" flash lasts this long after the hero spent adrenaline.
const int SAVED_DURATION = 2000;

// Copies the entity's state by value, so the record stays as it was while the entity moves on. The
// hidden flag is stored inverted, as visible.
CReplayEntity recordOf(const CEntity& e)
{
    CReplayEntity r;
    r.pos = e.m_Pos;
    r.speed = e.m_Speed;
    r.orientation = e.m_Orientation;
    r.visible = !e.m_bHidden;
    return r;
}

// Leaves visibility alone; playFrame() sets it separately for the balls.
void applyMotion(const CReplayEntity& r, CEntity& e)
{
    e.m_Pos = r.pos;
    e.m_Speed = r.speed;
    e.m_Orientation = r.orientation;
}

// With 3 monsters, 5 balls and 4 triggers: 44 + 88 * 8 + 4 = 752. Both recordFrame() and load()
// count with it, so a loaded recording is measured like a fresh one.
int snapshotCost(const CReplaySnapshot& s)
{
    return SNAPSHOT_COST + ENTITY_COST * static_cast<int>(s.monsters.size() + s.balls.size()) +
           TRIGGER_COST * static_cast<int>(s.triggers.size());
}

}  // namespace

// The three cursors point into the record containers and must be set again whenever those are
// cleared or replaced.
CRecorder::CRecorder(CGame* game) : m_pGame(game)
{
    m_NextSnapshot = m_Snapshots.begin();
    m_NextHero = m_HeroTrack.begin();
    m_NextEvent = m_Events.begin();
}

CRecorder::~CRecorder() = default;

// Recording begins from empty containers; playing keeps the records and only rewinds the cursors,
// so the same recording can be played again.
void CRecorder::start(int mode)
{
    const int now = ticks::now();
    if (mode == RECORDER_RECORDING) {
        std::fprintf(stderr, "Recorder: start recording !\n");
        reset();
        // So that the first frame records at once.
        m_iLastSnapshotTicks = ticks::later(now, -100);
        m_iLastHeroTicks = ticks::later(now, -60);
    } else if (mode == RECORDER_PLAYING) {
        std::fprintf(stderr, "Recorder: start playing !\n");
        m_NextSnapshot = m_Snapshots.begin();
        m_NextHero = m_HeroTrack.begin();
        m_NextEvent = m_Events.begin();
        // Muted for as long as playback lasts; stop() and reset() turn the sound back on.
        CSound::get()->setMute(true);
        if (m_pGame->m_pHero)
            m_pGame->m_pHero->m_iAdrenalineState = CHero::ADRENALINE_IDLE;
    }
    // Set after the branches, because reset() puts the mode back to idle.
    m_iMode = mode;
    // Time zero for the record times and for playback's t alike.
    m_iStartTicks = now;
}

// Ends recording or playback but keeps the records, so they can still be saved or played.
void CRecorder::stop()
{
    if (m_iMode == RECORDER_IDLE)
        return;
    std::fprintf(stderr, "Recorder: stop\n");
    std::fprintf(stderr, "Recorder: memory used         %d Ko\n\n", m_iMemoryUsed / 1024);
    m_iMode = RECORDER_IDLE;
    // Recorded events may have left the hero in a rush whose end was not reached, so the state is
    // set to idle below.
    CSound::get()->setMute(false);
    if (m_pGame->m_pHero)
        m_pGame->m_pHero->m_iAdrenalineState = CHero::ADRENALINE_IDLE;
}

void CRecorder::reset()
{
    m_Snapshots.clear();
    m_HeroTrack.clear();
    m_Events.clear();
    // Clearing invalidates the cursors, so they are taken anew.
    m_NextSnapshot = m_Snapshots.begin();
    m_NextHero = m_HeroTrack.begin();
    m_NextEvent = m_Events.begin();
    // Tested before the mode is overwritten: only playback has muted the sound.
    if (m_iMode == RECORDER_PLAYING)
        CSound::get()->setMute(false);
    m_iMode = RECORDER_IDLE;
    m_iMemoryUsed = 0;
}

void CRecorder::frame()
{
    if (m_iMode == RECORDER_RECORDING)
        recordFrame();
    else if (m_iMode == RECORDER_PLAYING)
        playFrame(ticks::since(m_iStartTicks));
}

// Snapshots and hero records run on separate timers, each restarted from the moment a record is
// taken. A slow frame therefore yields one record of each kind, not several to catch up.
void CRecorder::recordFrame()
{
    if (m_pGame->isNetworkGame())
        return;
    const int now = ticks::now();
    if (ticks::elapsed(m_iLastSnapshotTicks, now) > SNAPSHOT_INTERVAL) {
        CReplaySnapshot s;
        s.time = ticks::elapsed(m_iStartTicks, now);
        s.monsters.reserve(m_pGame->m_Monsters.size());
        for (const CMonster* monster : m_pGame->m_Monsters)
            s.monsters.push_back(recordOf(*monster));
        s.balls.reserve(m_pGame->m_Balls.size());
        for (const CBall* ball : m_pGame->m_Balls)
            s.balls.push_back(recordOf(*ball));
        s.triggers.reserve(CLevel::TRIGGER_COUNT);
        for (const CTrigger& trigger : m_pGame->m_Level.m_Triggers)
            s.triggers.push_back(m_pGame->triggerOutput(trigger) ? 1 : 0);
        // Counted before the move below, which empties the vectors of s.
        m_iMemoryUsed += snapshotCost(s);
        m_Snapshots.push_back(std::move(s));
        m_iLastSnapshotTicks = now;
    }
    const CHero* hero = m_pGame->m_pHero;
    if (hero && ticks::elapsed(m_iLastHeroTicks, now) >= HERO_INTERVAL) {
        CReplayHero h;
        h.time = ticks::elapsed(m_iStartTicks, now);
        h.entity = recordOf(*hero);
        // Stored as a flag instead of a time: a save 1500 ms ago gives true, one 2000 ms ago or a
        // time of -1 gives false.
        h.saved = hero->m_iSavedTime != -1 && ticks::elapsed(hero->m_iSavedTime, now) < SAVED_DURATION;
        h.danger = hero->m_bInDanger;
        m_HeroTrack.push_back(h);
        m_iMemoryUsed += HERO_COST;
        m_iLastHeroTicks = now;
    }
}

// Applies what is due before t, in the order snapshots, hero, events. Each cursor moves forward
// only, so a record is applied once per playback.
void CRecorder::playFrame(int t)
{
    CHero* hero = m_pGame->m_pHero;
    // Playback waits while anything but play is shown (statistics, text entry).
    if (m_Snapshots.empty() || m_HeroTrack.empty() || m_pGame->m_iState != GAME_STATE_PLAYING || !hero)
        return;

    // Strictly before t: with records at 0, 60 and 120 and t = 120, the first two are applied and
    // the third waits. After a slow frame several are applied in turn and the last one's positions
    // remain.
    for (; m_NextSnapshot != m_Snapshots.end() && m_NextSnapshot->time < t; ++m_NextSnapshot) {
        const CReplaySnapshot& s = *m_NextSnapshot;
        // Checked before anything is copied, since the loops below index the live entities by the
        // snapshot's counts. Fewer recorded balls or monsters are accepted and the surplus live
        // ones stay untouched; the trigger count must match exactly.
        if (s.balls.size() > m_pGame->m_Balls.size() || s.monsters.size() > m_pGame->m_Monsters.size() ||
            s.triggers.size() != size_t(CLevel::TRIGGER_COUNT))
            throw CException("CRecorder - data does not match !!");
        auto ball = m_pGame->m_Balls.begin();
        for (const CReplayEntity& r : s.balls) {
            applyMotion(r, **ball);
            (*ball)->m_bHidden = !r.visible;
            ++ball;
        }
        for (size_t i = 0; i < s.monsters.size(); ++i)
            applyMotion(s.monsters[i], *m_pGame->m_Monsters[i]);
        // Matched by index, the order in which recordFrame() stored them.
        for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i)
            m_pGame->setTriggerState(m_pGame->m_Level.m_Triggers[i], s.triggers[i] != 0);
    }

    // Tested before the loop, so the frame that applies the last hero record still plays its due
    // events; a later frame then stops. Events not played by then are dropped.
    if (m_NextHero == m_HeroTrack.end()) {
        stop();
        return;
    }
    const int now = ticks::now();
    for (; m_NextHero != m_HeroTrack.end() && m_NextHero->time < t; ++m_NextHero) {
        applyMotion(m_NextHero->entity, *hero);
        // The recording keeps no save time, so a set flag counts as a save at this moment and a
        // cleared one as none.
        hero->m_iSavedTime = m_NextHero->saved ? now : -1;
        hero->m_bInDanger = m_NextHero->danger;
        hero->m_dNearestMonster = 0;
    }

    // A rush that starts and ends within one slow frame finishes idle, because both events are
    // applied in order.
    for (; m_NextEvent != m_Events.end() && m_NextEvent->time < t; ++m_NextEvent) {
        switch (m_NextEvent->type) {
        case REPLAY_EVENT_BALL_KILLED:
            m_pGame->onBallKilled(m_NextEvent->argument);
            break;
        case REPLAY_EVENT_ADRENALINE_START:
            hero->m_iAdrenalineState = CHero::ADRENALINE_RUSH;
            break;
        case REPLAY_EVENT_ADRENALINE_END:
            hero->m_iAdrenalineState = CHero::ADRENALINE_IDLE;
            break;
        // Unknown event types are skipped, and the cursor still moves past them.
        default:
            break;
        }
    }
}

// Does nothing unless recording, so no event is appended while playFrame() walks the list.
void CRecorder::addEvent(int type, int argument)
{
    if (m_iMode != RECORDER_RECORDING)
        return;
    CReplayEvent e;
    e.time = ticks::since(m_iStartTicks);
    e.type = type;
    e.argument = argument;
    m_Events.push_back(e);
    m_iMemoryUsed += EVENT_COST;
}

void CRecorder::eventBallKilled(int monsterIndex) { addEvent(REPLAY_EVENT_BALL_KILLED, monsterIndex); }

void CRecorder::eventAdrenalineStart() { addEvent(REPLAY_EVENT_ADRENALINE_START, 0); }

void CRecorder::eventAdrenalineEnd() { addEvent(REPLAY_EVENT_ADRENALINE_END, 0); }

// The time after which playback runs out of hero records; 0 when there are none.
int CRecorder::lastHeroTime() const { return m_HeroTrack.empty() ? 0 : m_HeroTrack.back().time; }

// The whole recording is encoded in memory first. A failed write is only reported on stderr, so
// the caller is not told.
void CRecorder::save(const char* file)
{
    const std::string bytes = encodeReplay(m_pGame->m_LevelName, m_Snapshots, m_HeroTrack, m_Events);
    std::string error;
    if (!writeReplayFile(file, bytes, error))
        std::fprintf(stderr, "Recorder: cannot write %s (%s)\n", file ? file : "(no name)", error.c_str());
}

void CRecorder::load(const char* file)
{
    std::string bytes;
    readReplayFile(file, bytes);
    // The previous recording is dropped here, before decoding, so it is gone even when the new
    // data is rejected.
    reset();
    // Everything is parsed and checked before the level is touched, so a bad
    // file leaves neither a half-read recording nor a level loaded from an
    // unchecked name.
    CReplayData data;
    decodeReplay(bytes, file, data);
    bytes.clear();
    m_pGame->loadLevel(data.levelName.c_str(), true);
    m_pGame->restartLevel();  // resets the recorder once more

    // Moved in only after restartLevel(), whose reset would have cleared them.
    m_Snapshots = std::move(data.snapshots);
    m_HeroTrack = std::move(data.heroTrack);
    m_Events = std::move(data.events);
    m_iMemoryUsed = 0;
    for (const CReplaySnapshot& s : m_Snapshots)
        m_iMemoryUsed += snapshotCost(s);
    m_iMemoryUsed += HERO_COST * static_cast<int>(m_HeroTrack.size()) +
                     EVENT_COST * static_cast<int>(m_Events.size());
    // Set after the moves, as the earlier cursors belong to the replaced contents.
    m_NextSnapshot = m_Snapshots.begin();
    m_NextHero = m_HeroTrack.begin();
    m_NextEvent = m_Events.begin();
}
