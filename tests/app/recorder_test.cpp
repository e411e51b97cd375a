// The recorder against a real game: a small level in a real GL window,
// attempts driven by the manual clock, recordings written to real files and
// played back onto the real entities.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/recorder.h"
#include "app/replay_file.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "math/exception.h"
#include "platform/ticks.h"
#include "sound/sound.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Drives a live recorder through recording, saving, loading and playback, and checks that what was
// captured comes back on the game's entities, triggers and hero. Each test starts from a fixture
// that has already begun an attempt, so the recorder is recording before the test body runs. Time
// comes from a manual clock starting at the value below, and record times are measured from the
// start of the attempt, so tests subtract that start from the current ticks. A recording is
// stopped before it is played. Playback is driven either by a time passed to playFrame or by
// advancing the clock and calling frame.
const int START_TICKS = 100000;

// Gives the value a double has after being stored as a float and read back: 0.1 becomes about
// 0.10000000149. Numbers that a float holds exactly, such as 0.5, are unchanged.
double narrowed(double v) { return static_cast<double>(static_cast<float>(v)); }

// The order of the arguments matters: only the first is narrowed, so it must be the in-memory
// record and the second the one read from a file. Equality is exact, because a float widened to
// double loses nothing.
bool sameNarrowed(const CReplayEntity& full, const CReplayEntity& back)
{
    return narrowed(full.pos.x) == back.pos.x && narrowed(full.pos.y) == back.pos.y &&
           narrowed(full.pos.z) == back.pos.z && narrowed(full.speed.x) == back.speed.x &&
           narrowed(full.speed.y) == back.speed.y && narrowed(full.speed.z) == back.speed.z &&
           narrowed(full.orientation.w) == back.orientation.w && narrowed(full.orientation.x) == back.orientation.x &&
           narrowed(full.orientation.y) == back.orientation.y && narrowed(full.orientation.z) == back.orientation.z &&
           full.visible == back.visible;
}

// An entity carries exactly what a record gave it.
void expectCarries(const CEntity& e, const CReplayEntity& r, const std::string& what)
{
    // These checks are exact and do not narrow, since playback from memory copies doubles.
    // Visibility is left to the caller, because it is compared with the hidden flag that balls
    // carry.
    EXPECT_EQ(e.m_Pos, r.pos) << what;
    EXPECT_EQ(e.m_Speed, r.speed) << what;
    EXPECT_EQ(e.m_Orientation.w, r.orientation.w) << what;
    EXPECT_EQ(e.m_Orientation.x, r.orientation.x) << what;
    EXPECT_EQ(e.m_Orientation.y, r.orientation.y) << what;
    EXPECT_EQ(e.m_Orientation.z, r.orientation.z) << what;
}

// A level of two monsters and three balls, saved into the test's own levels
// folder and loaded as the game loads a custom level; the attempt has begun.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final 0 keeps a value already set in the environment. This has to happen before the
        // sound device is opened, since OpenAL Soft reads the variable when it starts; the null
        // driver needs no audio hardware.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // Taken before the temporary folder is set up, because the link targets must still point
        // at the real game folder once relative paths resolve elsewhere.
        const fs::path gameDir = fs::current_path();
        dir = std::make_unique<CTempDir>(false);
        for (const char* d : {"texs", "sounds"})
            fs::create_directory_symlink(gameDir / d, d);
        fs::create_directory("levels");
        window = std::make_unique<CTestWindow>();

        // The clock is frozen before the game exists and is not advanced during setup, so the
        // attempt begins exactly at START_TICKS.
        ticks::setManual(START_TICKS);
        s_iLastFrameTicks = START_TICKS;
        s_iFrameMs = 20;
        game = new CGame();
        // The global and the fixture's pointer refer to the same object; TearDown deletes it once
        // and clears the global.
        g_pGame = game;
        game->loadResources();
        // A wide arena, so that the monsters need more than the longest
        // attempt here to reach the hero.
        game->m_Level.m_dSceneSize = 12;
        game->m_Level.m_PlayerStart = CVertex(0, -11, 0);
        // Each monster starts about 24.6 units from the hero: 11 across and 22 along, the square
        // root of 605.
        game->m_Level.m_MonstersStart = {CVertex(11, 11, 0), CVertex(-11, 11, 0)};
        game->m_Level.m_BallsStart = {CVertex(3, -5, 0), CVertex(-3, -5, 0), CVertex(0, -3, 0)};
        // Only start positions were edited so far. Saving and loading sends them through a level
        // file, and the restart puts entities in place. The name must stay "tiny", because the
        // replays written by these tests name that level and loading one loads it again.
        game->saveLevel("tiny");
        game->loadLevel("tiny", true);
        game->restartLevel();
        game->m_iState = GAME_STATE_PLAYING;
        game->beginAttempt();
        // Borrowed from the game, which owns it; it must not be used after TearDown deletes the
        // game.
        recorder = game->m_pRecorder;
    }

    void TearDown() override
    {
        // The game goes before the window, so that it is destroyed while the GL context its
        // resources were loaded in still exists. Returning to the automatic clock keeps the frozen
        // time from leaking into other tests.
        delete game;
        g_pGame = nullptr;
        window.reset();
        dir.reset();
        ticks::setAutomatic();
    }

    // Game steps of uneven lengths until `ms` have passed, the hero pushed
    // forward all the while.
    void play(int ms)
    {
        // One cycle of steps adds up to 150 ms. The mix includes steps shorter and longer than
        // both recording intervals, so records cannot simply fall on every frame.
        static const int steps[] = {7, 16, 33, 50, 12, 29, 3};
        int elapsed = 0;
        game->m_Keys[GAME_KEY_UP] = 1;
        while (elapsed < ms) {
            // The index lives in the fixture, so a second call carries on in the cycle where the
            // first stopped. Whole steps are taken, so the total may pass the request: a first
            // play(1000) makes six cycles and then 7, 16, 33 and 50, ending at 1006 ms.
            const int step = steps[m_iStep++ % 7];
            // The clock and both frame variables are set before the update, so the simulation and
            // the recorder see the same moment.
            ticks::advance(step);
            s_iFrameMs = step;
            s_iLastFrameTicks = ticks::now();
            game->update();
            elapsed += step;
        }
        game->m_Keys[GAME_KEY_UP] = 0;
    }

    // Moves every entity away from where any record puts it.
    void scatter()
    {
        for (CBall* ball : game->m_Balls) {
            ball->m_Pos = CVertex(9, 9, 9);
            // Playback has to hide a ball again if its record says it was not visible.
            ball->m_bHidden = false;
        }
        for (CMonster* monster : game->m_Monsters)
            monster->m_Pos = CVertex(-9, -9, -9);
        game->m_pHero->m_Pos = CVertex(7, 7, 7);
        // A nonzero distance, so that a test can see playback put it back to zero.
        game->m_pHero->m_dNearestMonster = 5;
    }

    // A replay of the tiny level whose snapshots hold these counts.
    void writeReplay(const char* file, size_t monsters, size_t balls, size_t triggers)
    {
        CReplaySnapshots snapshots;
        CReplayHeroTrack track;
        for (int i = 0; i < 4; ++i) {
            CReplaySnapshot s;
            // Snapshots fall at 0, 60, 120 and 180 ms and hero records at 0, 40, 80 and 120 ms, so
            // a playback time of 1000 lies past them all.
            s.time = 60 * i;
            for (size_t m = 0; m < monsters; ++m) {
                CReplayEntity e;
                e.pos = CVertex(0.5 * m, 1.5, 0.2);
                s.monsters.push_back(e);
            }
            for (size_t b = 0; b < balls; ++b) {
                CReplayEntity e;
                e.pos = CVertex(-0.5 * b, 0.25, 0.1);
                s.balls.push_back(e);
            }
            s.triggers.assign(triggers, 0);
            snapshots.push_back(s);
            CReplayHero h;
            h.time = 40 * i;
            track.push_back(h);
        }
        // A fatal assertion in a helper leaves only the helper; the calling test still goes on.
        ASSERT_TRUE(writeReplayFile(file, encodeReplay("tiny", snapshots, track, CReplayEvents())));
    }

    // Held by pointer because the folder and the window are created in SetUp, in a set order, and
    // released in TearDown in the reverse one.
    std::unique_ptr<CTempDir> dir;
    std::unique_ptr<CTestWindow> window;
    CGame* game = nullptr;
    CRecorder* recorder = nullptr;
    int m_iStep = 0;
};

TEST_F(RecorderTest, AnAttemptIsRecordedAtItsRatesAndSurvivesTheFile)
{
    ASSERT_EQ(recorder->m_iMode, RECORDER_RECORDING);
    const int seconds = 3;
    play(seconds * 1000);
    ASSERT_EQ(recorder->m_iMode, RECORDER_RECORDING) << "the attempt ended early";

    // These are references into the live recorder, not copies, so they lose their contents when it
    // is emptied. That is why separate copies are taken before the load further down.
    const CReplaySnapshots& snapshots = recorder->m_Snapshots;
    const CReplayHeroTrack& track = recorder->m_HeroTrack;
    // The bounds come from the minimum gaps: at most 20 snapshots and 32 hero records a second,
    // plus one for the record taken at the very start.
    EXPECT_LT(snapshots.size(), size_t(seconds * 20 + 1));
    EXPECT_LE(track.size(), size_t(seconds * 32 + 1));
    // Steps are at most 50 ms: no gap can reach 101 (snapshots) or 81 ms (hero).
    EXPECT_GE(snapshots.size(), size_t(seconds * 10));
    EXPECT_GE(track.size(), size_t(seconds * 1000 / 81));
    ASSERT_FALSE(snapshots.empty());
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(snapshots.front().time, 7) << "the first snapshot is taken in the first step";
    EXPECT_EQ(track.front().time, 7) << "the first hero record is taken in the first step";
    // A snapshot needs more than 50 ms since the last one, while a hero record needs only 31. With
    // steps of up to 50 ms the longest gaps are therefore 50 + 50 = 100 and 30 + 50 = 80 ms.
    for (auto a = snapshots.begin(), b = std::next(a); b != snapshots.end(); ++a, ++b)
        EXPECT_GT(b->time - a->time, 50);
    for (auto a = track.begin(), b = std::next(a); b != track.end(); ++a, ++b)
        EXPECT_GE(b->time - a->time, 31);
    for (const CReplaySnapshot& s : snapshots) {
        EXPECT_EQ(s.monsters.size(), 2u);
        EXPECT_EQ(s.balls.size(), 3u);
        EXPECT_EQ(s.triggers.size(), 16u);
    }
    EXPECT_NE(track.front().entity.pos, track.back().entity.pos) << "the hero was pushed forward";
    EXPECT_EQ(recorder->lastHeroTime(), track.back().time);

    // The count uses fixed sizes: a snapshot with two monsters, three balls and 16 triggers is 44
    // + 440 + 16 = 500 bytes, a hero record 100 and an event 12. Changing what a record is charged
    // means changing these numbers too.
    const int expectedMemory = static_cast<int>(snapshots.size()) * (44 + 5 * 88 + 16) +
                               static_cast<int>(track.size()) * (12 + 88) +
                               static_cast<int>(recorder->m_Events.size()) * 12;
    EXPECT_EQ(recorder->m_iMemoryUsed, expectedMemory);
    testing::internal::CaptureStderr();
    recorder->stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Recorder: stop\nRecorder: memory used         " +
                                                          std::to_string(expectedMemory / 1024) + " Ko\n\n");
    EXPECT_EQ(recorder->m_iMode, RECORDER_IDLE);
    EXPECT_EQ(recorder->m_Snapshots.size(), snapshots.size()) << "the recording stays after stop";
    recorder->save("replay.vorbix");

    // The game's own restart (inside load) empties its recorder: keep a copy.
    const CReplaySnapshots wantSnapshots = snapshots;
    const CReplayHeroTrack wantTrack = track;
    const CReplayEvents wantEvents = recorder->m_Events;
    // A wrong name is planted so that the check after loading can only pass if the replay's own
    // level name was applied.
    game->m_LevelName = "elsewhere";
    // A second recorder on the same game: the restart during loading empties the game's own
    // recorder, not this one, so the loaded records stay here.
    CRecorder fresh(game);
    fresh.load("replay.vorbix");
    EXPECT_EQ(game->m_LevelName, "tiny") << "the replay's level is loaded";
    EXPECT_TRUE(game->m_bCustomLevel);
    EXPECT_EQ(fresh.m_iMemoryUsed, expectedMemory);

    ASSERT_EQ(fresh.m_Snapshots.size(), wantSnapshots.size());
    auto s = fresh.m_Snapshots.begin();
    for (const CReplaySnapshot& want : wantSnapshots) {
        EXPECT_EQ(s->time, want.time);
        ASSERT_EQ(s->monsters.size(), want.monsters.size());
        ASSERT_EQ(s->balls.size(), want.balls.size());
        for (size_t i = 0; i < want.monsters.size(); ++i)
            EXPECT_TRUE(sameNarrowed(want.monsters[i], s->monsters[i])) << want.time << " monster " << i;
        for (size_t i = 0; i < want.balls.size(); ++i)
            EXPECT_TRUE(sameNarrowed(want.balls[i], s->balls[i])) << want.time << " ball " << i;
        EXPECT_EQ(s->triggers, want.triggers);
        ++s;
    }
    ASSERT_EQ(fresh.m_HeroTrack.size(), wantTrack.size());
    auto h = fresh.m_HeroTrack.begin();
    for (const CReplayHero& want : wantTrack) {
        EXPECT_EQ(h->time, want.time);
        EXPECT_TRUE(sameNarrowed(want.entity, h->entity)) << want.time;
        EXPECT_EQ(h->saved, want.saved);
        EXPECT_EQ(h->danger, want.danger);
        ++h;
    }
    ASSERT_EQ(fresh.m_Events.size(), wantEvents.size());

    // What was read is written again byte for byte.
    const std::string first = dir->read("replay.vorbix");
    fresh.save("again.vorbix");
    // This can hold exactly because the loaded doubles came from floats, and narrowing them a
    // second time changes nothing.
    EXPECT_EQ(dir->read("again.vorbix"), first);
}

TEST_F(RecorderTest, PlaybackWaitsOutsidePlayAndCopiesTheRecordsWhenDue)
{
    play(1000);
    CBall* second = *std::next(game->m_Balls.begin());
    second->m_bHidden = true;  // as a ball is when a monster has taken it
    play(1000);
    recorder->stop();
    ASSERT_GE(recorder->m_Snapshots.size(), 20u);

    // The last snapshot taken while the second ball was gone.
    const CReplaySnapshot& due = *std::prev(recorder->m_Snapshots.end(), 3);
    ASSERT_FALSE(due.balls[1].visible);
    ASSERT_TRUE(due.balls[0].visible);
    // A record is due once its time is less than the playback time, so one millisecond more is
    // enough. The next snapshot is at least 51 ms later and stays out.
    const int t = due.time + 1;
    const CReplayHero* hero = nullptr;
    // Hero records have their own rate, so the one due is searched for separately: the last with a
    // time below t.
    for (const CReplayHero& h : recorder->m_HeroTrack)
        if (h.time < t)
            hero = &h;
    ASSERT_NE(hero, nullptr);

    recorder->start(RECORDER_PLAYING);
    scatter();
    game->m_iState = GAME_STATE_LEVEL_STATS;
    recorder->playFrame(t);
    EXPECT_EQ(game->m_pHero->m_Pos, CVertex(7, 7, 7)) << "nothing plays behind the statistics screen";
    EXPECT_EQ(game->m_Balls.front()->m_Pos, CVertex(9, 9, 9));
    EXPECT_FALSE(second->m_bHidden);
    EXPECT_EQ(recorder->m_iMode, RECORDER_PLAYING);

    game->m_iState = GAME_STATE_PLAYING;
    // The same time is played again and now takes effect, so the call made behind the statistics
    // screen did not use up the records.
    recorder->playFrame(t);
    size_t i = 0;
    for (CBall* ball : game->m_Balls) {
        expectCarries(*ball, due.balls[i], "ball " + std::to_string(i));
        EXPECT_EQ(ball->m_bHidden, !due.balls[i].visible) << "ball " << i;
        ++i;
    }
    for (size_t m = 0; m < game->m_Monsters.size(); ++m)
        expectCarries(*game->m_Monsters[m], due.monsters[m], "monster " + std::to_string(m));
    expectCarries(*game->m_pHero, hero->entity, "hero");
    EXPECT_EQ(game->m_pHero->m_dNearestMonster, 0);
    EXPECT_EQ(game->m_pHero->m_bInDanger, hero->danger);
}

TEST_F(RecorderTest, ReplayedEventsRestartTheFlashAndTheRush)
{
    play(300);
    game->onBallKilled(1);
    // The clock stands still between play calls, so this is exactly the time stored with the
    // event. The three events fall at 300, 506 and 706 ms.
    const int killedAt = ticks::now() - START_TICKS;
    play(200);
    // The rush is reported straight to the recorder, so the test needs no game situation that
    // would cause one.
    recorder->eventAdrenalineStart();
    const int rushAt = ticks::now() - START_TICKS;
    play(200);
    recorder->eventAdrenalineEnd();
    const int calmAt = ticks::now() - START_TICKS;
    play(300);
    recorder->stop();
    ASSERT_EQ(recorder->m_Events.size(), 3u);
    EXPECT_EQ(recorder->m_Events.front().type, REPLAY_EVENT_BALL_KILLED);
    EXPECT_EQ(recorder->m_Events.front().argument, 1);
    EXPECT_EQ(recorder->m_Events.front().time, killedAt);

    recorder->start(RECORDER_PLAYING);
    // The live kill may have left the flash on, so it is cleared; otherwise the later check could
    // pass without any replayed event.
    game->m_bBallFlash = false;
    game->m_iFlashMonster = 0;
    recorder->playFrame(killedAt);
    EXPECT_FALSE(game->m_bBallFlash) << "an event falls due only once its time is passed";
    recorder->playFrame(killedAt + 1);
    EXPECT_TRUE(game->m_bBallFlash);
    EXPECT_EQ(game->m_iFlashMonster, 1);
    EXPECT_EQ(game->m_pHero->m_iAdrenalineState, CHero::ADRENALINE_IDLE);
    recorder->playFrame(rushAt + 1);
    EXPECT_EQ(game->m_pHero->m_iAdrenalineState, CHero::ADRENALINE_RUSH);
    recorder->playFrame(calmAt + 1);
    EXPECT_EQ(game->m_pHero->m_iAdrenalineState, CHero::ADRENALINE_IDLE);
    EXPECT_EQ(recorder->m_Events.size(), 3u) << "playing back records nothing";
}

TEST_F(RecorderTest, RecordsThatDoNotFitTheLevelStopThePlayback)
{
    const struct {
        // Fewer monsters or balls than the level holds are accepted, more are refused, and the
        // trigger count must be exactly 16.
        size_t monsters, balls, triggers;
        bool fits;
    } cases[] = {
        {2, 3, 16, true}, {1, 0, 16, true}, {3, 3, 16, false}, {2, 4, 16, false}, {2, 3, 15, false}, {2, 3, 17, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.monsters) + " monsters, " + std::to_string(c.balls) + " balls, " +
                     std::to_string(c.triggers) + " triggers");
        writeReplay("odd.vorbix", c.monsters, c.balls, c.triggers);
        recorder->load("odd.vorbix");
        ASSERT_EQ(game->m_Monsters.size(), 2u);
        recorder->start(RECORDER_PLAYING);
        scatter();
        try {
            // Reaching the next line means nothing was thrown, so a case that should be refused
            // fails there, and one that should fit fails in the handler.
            recorder->playFrame(1000);
            EXPECT_TRUE(c.fits) << "accepted";
        } catch (const CException& e) {
            EXPECT_FALSE(c.fits) << e.getMessage();
            EXPECT_STREQ(e.getMessage(), "CRecorder - data does not match !!");
        }
        // Only the case with a single monster record leaves the level's second monster without
        // one, so it must still be where scatter put it.
        if (c.fits && c.monsters == 1) {
            EXPECT_EQ(game->m_Monsters[1]->m_Pos, CVertex(-9, -9, -9)) << "an entity without records is left alone";
        }
        // Playback is ended even after a refusal, so the next case loads its file into an idle
        // recorder.
        recorder->stop();
    }
}

TEST_F(RecorderTest, SoundIsMutedExactlyWhilePlayingBack)
{
    play(500);
    CSound* sound = CSound::get();
    EXPECT_FALSE(sound->isMuted()) << "recording is not muted";
    recorder->stop();

    testing::internal::CaptureStderr();
    recorder->start(RECORDER_PLAYING);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Recorder: start playing !\n");
    EXPECT_TRUE(sound->isMuted());
    recorder->stop();
    EXPECT_FALSE(sound->isMuted());

    recorder->start(RECORDER_PLAYING);
    recorder->reset();
    EXPECT_FALSE(sound->isMuted()) << "a level restart ends the playback";
    EXPECT_EQ(recorder->m_iMode, RECORDER_IDLE);
    // Zero is the answer for an empty hero track, so this also shows that the reset dropped the
    // recording.
    EXPECT_EQ(recorder->lastHeroTime(), 0);

    // A playback that runs out of hero records stops by itself.
    testing::internal::CaptureStderr();
    recorder->start(RECORDER_RECORDING);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Recorder: start recording !\n");
    play(400);
    recorder->stop();
    recorder->start(RECORDER_PLAYING);
    const int end = recorder->lastHeroTime();
    // Playback started at the current tick, so this puts it one millisecond past the last hero
    // record. The first frame applies that record and the second finds none left and stops.
    ticks::advance(end + 1);
    recorder->frame();
    EXPECT_EQ(recorder->m_iMode, RECORDER_PLAYING) << "the last record was only now applied";
    testing::internal::CaptureStderr();
    recorder->frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder->m_iMode, RECORDER_IDLE);
    // Searching backwards from position 0 tests for a prefix; the memory report that follows the
    // stop line is not compared.
    EXPECT_EQ(err.rfind("Recorder: stop\n", 0), 0u) << err;
    EXPECT_FALSE(sound->isMuted());
}

TEST_F(RecorderTest, RecordingAgainDropsTheLastRecording)
{
    play(400);
    recorder->stop();
    ASSERT_FALSE(recorder->m_Snapshots.empty());
    const int before = ticks::now();
    recorder->start(RECORDER_RECORDING);
    EXPECT_TRUE(recorder->m_Snapshots.empty());
    EXPECT_EQ(recorder->m_iMemoryUsed, 0);
    recorder->frame();
    ASSERT_EQ(recorder->m_Snapshots.size(), 1u) << "the first frame records at once";
    ASSERT_EQ(recorder->m_HeroTrack.size(), 1u);
    // The clock has not moved since recording restarted, so the time is 0: a first record does not
    // wait for an interval to pass.
    EXPECT_EQ(recorder->m_Snapshots.front().time, ticks::now() - before);
    recorder->eventBallKilled(0);
    recorder->stop();
    recorder->eventBallKilled(0);
    EXPECT_EQ(recorder->m_Events.size(), 1u) << "events count only while recording";
}

// Trigger outputs and the hero's saved flag go into the file and come back
// out of it onto the game: each snapshot's 16 trigger bytes, each hero
// record's "saved" as a protection that starts at the moment it is played.
TEST_F(RecorderTest, PlaybackSetsTheRecordedTriggersAndTheSavedTime)
{
    CReplaySnapshots snapshots;
    CReplayHeroTrack track;
    // Gives each snapshot its own mix. Snapshot 0 switches on triggers 0, 3, 5, 8, 10, 13 and 15,
    // as trigger 3 gives 21 % 5 = 1; snapshot 1 switches on 1, 4, 6 and so on.
    auto pattern = [](int k, int i) { return static_cast<unsigned char>((i * 7 + k * 3) % 5 < 2 ? 1 : 0); };
    for (int k = 0; k < 4; ++k) {
        CReplaySnapshot s;
        s.time = 100 * k;
        s.monsters.resize(2);
        s.balls.resize(3);
        for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i)
            s.triggers.push_back(pattern(k, i));
        snapshots.push_back(s);
        CReplayHero h;
        h.time = 100 * k;
        h.saved = k % 2 == 1;
        track.push_back(h);
    }
    ASSERT_TRUE(writeReplayFile("triggers.vorbix", encodeReplay("tiny", snapshots, track, CReplayEvents())));
    // Ends the recording begun in SetUp before the file is loaded in its place.
    recorder->stop();
    recorder->load("triggers.vorbix");
    recorder->start(RECORDER_PLAYING);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("snapshot " + std::to_string(k));
        for (CTrigger& t : game->m_Level.m_Triggers)
            t.state = !t.state;  // whatever the simulation would have left
        // The clock moves independently of the playback time, so a save stamped with the record's
        // time instead of the current tick would be noticed.
        ticks::advance(7);
        // A value that is neither -1 nor a tick the clock can show here, so playback must write
        // the field in both cases.
        game->m_pHero->m_iSavedTime = 12345;
        recorder->playFrame(100 * k + 1);
        int differing = 0;
        for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
            const CTrigger& t = game->m_Level.m_Triggers[i];
            EXPECT_EQ(t.state, pattern(k, i) == 1) << "trigger " << i;
            EXPECT_EQ(game->triggerOutput(t), pattern(k, i) == 1) << "trigger " << i;
            differing += pattern(k, i) != pattern(0, i);
        }
        // Snapshot 0 is compared with itself and always gives zero, so only later ones are
        // checked.
        if (k > 0) {
            EXPECT_GT(differing, 0) << "the snapshots differ";
        }
        EXPECT_EQ(game->m_pHero->m_iSavedTime, k % 2 == 1 ? ticks::now() : -1);
    }
}

// The saved flag of a hero record: protected less than 2000 ms ago.
TEST_F(RecorderTest, HeroRecordsSayWhetherASaveProtectsTheHero)
{
    // Starting again empties what SetUp's attempt recorded and makes the current tick the new
    // zero.
    recorder->start(RECORDER_RECORDING);
    const struct {
        // A value of -1 means no save at all. The pair 1999 and 2000 pins the edge: the first
        // still protects, the second no longer does.
        int savedAgo;
        bool saved;
    } cases[] = {{1999, true}, {2000, false}, {0, true}, {-1, false}};
    for (const auto& c : cases) {
        // 40 ms is above the 31 ms hero interval, so each case adds a new record and back() is the
        // one just made; the time check confirms it.
        ticks::advance(40);
        game->m_pHero->m_iSavedTime = c.savedAgo < 0 ? -1 : ticks::now() - c.savedAgo;
        // Called directly rather than through a game update, so the simulation cannot change the
        // saved time set just above.
        recorder->recordFrame();
        ASSERT_FALSE(recorder->m_HeroTrack.empty());
        EXPECT_EQ(recorder->m_HeroTrack.back().saved, c.saved) << c.savedAgo;
        EXPECT_EQ(recorder->m_HeroTrack.back().time, ticks::now() - recorder->m_iStartTicks);
    }
}

}  // namespace
