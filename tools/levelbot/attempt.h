#ifndef VORBIX_TOOLS_LEVELBOT_ATTEMPT_H
#define VORBIX_TOOLS_LEVELBOT_ATTEMPT_H

// One attempt at a level: start it, wait through the countdown, steer until
// the level is won, the hero dies, or the time limit passes.

#include <string>

class CBotGame;

enum EAttemptEnd { ATTEMPT_WON, ATTEMPT_DIED, ATTEMPT_STUCK };

struct CAttemptResult {
    EAttemptEnd m_End = ATTEMPT_STUCK;
    int m_iPlayMs = 0;            // from GO to the end
    int m_iBallsBeforeGo = 0;     // balls lost during the countdown
    int m_iBallsLeft = 0;
    // The hero was not at rest at its start when the countdown's first frame
    // had run: something of an earlier attempt moved it.
    bool m_bDisplacedAtStart = false;
    // The hero at GO was not at rest at its start: a ball bumped into it
    // during the countdown (or it started displaced).
    bool m_bMovedBeforeGo = false;
};

struct CAttemptOptions {
    int m_iFrameMs = 30;
    int m_iLimitMs = 300000;
    bool m_bFullDraw = false;
    // Prints what the bot sees and does every tenth frame on standard error.
    bool m_bTrace = false;
    // Screenshots (F12) this many milliseconds after GO; negative: none.
    int m_iShotAtMs = -1;
    // After the attempt, Space for the statistics screen and a screenshot of it.
    bool m_bStatsShot = false;
};

// `seed` seeds the balls' wandering (the game draws it from std::rand) and
// the bot's own nudges.
CAttemptResult playAttempt(CBotGame& bot, const std::string& level, unsigned int seed,
                           const CAttemptOptions& options);

#endif
