#ifndef VORBIX_APP_FRAME_STATS_H
#define VORBIX_APP_FRAME_STATS_H

// How fast the real game runs, measured where it runs: with the environment
// variable VORBIX_FRAME_STATS naming a file, the main loop times every frame
// played and the program writes the figures to that file when it ends (by
// std::exit or the end of main, SIGTERM included, which SDL turns into a quit
// event; a process killed outright writes nothing). Without the
// variable every call below returns at once and nothing is written.
//
// Only frames in play count (GAME_STATE_PLAYING: not the intro, the title,
// the name entry, the countdown or a statistics screen; a network game's
// dead hero waiting for Space is still in play), so that a timed run
// measures the game and not its menus. The renderer, then four durations,
// each as count, mean, median, p99 and largest, in microseconds:
//   step      CGame::update()
//   messages  CNetwork::processMessages() of every main-loop pass of a frame
//   draw      drawFrame(): the picture, pending screenshots, the buffer swap
//   frame     from the start of one game step to the start of the next (the
//             frame rate's reciprocal: events, messages, step, draw, and the
//             passes that were too early to step)

#include <cstdint>
#include <string>

#include "app/duration_histogram.h"

class CFrameStats {
public:
    typedef uint64_t (*ClockNs)();

    // Off until start(); `clock` is the time source (the monotonic clock).
    explicit CFrameStats(ClockNs clock);

    void start() { m_bOn = true; }
    bool isOn() const { return m_bOn; }

    // Around one processMessages(): beginMessages() returns the stamp to hand
    // to endMessages().
    uint64_t beginMessages() const { return m_bOn ? m_pClock() : 0; }
    void endMessages(uint64_t start);
    // Around one game step and the drawing of its frame; `inPlay`: the game
    // is in play as the step begins.
    void beginStep(bool inPlay);
    void endStep();
    void endDraw();

    // The figures as one JSON object on one line.
    std::string json() const;

    CDurationHistogram m_Step, m_Messages, m_Draw, m_Frame;
    // What drew the frames (the OpenGL renderer and version): the figures
    // mean little without it.
    std::string m_Renderer;

private:
    ClockNs m_pClock;
    bool m_bOn;
    bool m_bInPlay;            // the current frame counts
    bool m_bHasFrameStart;     // m_uFrameStart is the step start of a counted frame
    uint64_t m_uFrameStart;
    uint64_t m_uStepEnd;
    uint64_t m_uPendingMessagesNs;  // the messages of the frame under way
};

// The game's one set of figures.
CFrameStats& frameStats();

// Reads VORBIX_FRAME_STATS: when it names a file, the figures are turned on
// and written there at exit, with `renderer` named.
void startFrameStatsFromEnvironment(const std::string& renderer);

#endif
