/*
 * Drives one attempt from random seed to result on the bot's manual clock. Each pass of the play
 * loop takes a snapshot with lookAt, lets the steering choose keys, passes them to the game and
 * then runs one frame, so a choice acts on the state left by the frame before. The end of the hero
 * is tested at the top of the next pass, ahead of the time limit.
 */
#include "tools/levelbot/attempt.h"

#include <cstdio>
#include <cstdlib>

#include "app/game.h"
#include "entities/hero.h"
#include "platform/ticks.h"
#include "tools/levelbot/arena_view.h"
#include "tools/levelbot/bot_game.h"
#include "tools/levelbot/screen_marks.h"
#include "tools/levelbot/steering.h"

namespace {

// Farther than this from its start, or faster than this per frame, the hero
// has been moved: a hero at rest moves by rounding only.
const double DISPLACED_DISTANCE = 1e-6;
const double DISPLACED_SPEED = 1e-6;

// Compares squares to spare the roots, and looks at x and y only, so height does not count.
// Without a hero the answer is false.
bool displaced(const CGame& game)
{
    const CHero* hero = game.m_pHero;
    if (!hero)
        return false;
    const CVertex& start = game.m_Level.m_PlayerStart;
    const double dx = hero->m_Pos.x - start.x, dy = hero->m_Pos.y - start.y;
    const CVertex& v = hero->m_Speed;
    return dx * dx + dy * dy > DISPLACED_DISTANCE * DISPLACED_DISTANCE ||
           v.x * v.x + v.y * v.y > DISPLACED_SPEED * DISPLACED_SPEED;
}

}  // namespace

CAttemptResult playAttempt(CBotGame& bot, const std::string& level, unsigned int seed,
                           const CAttemptOptions& options)
{
    CGame& game = bot.game();
    // Seeded before the level starts, so whatever start-up and play draw from std::rand follows
    // from the seed.
    std::srand(seed);
    bot.startLevel(level);
    const int ballsAtStart = game.ballsLeft();
    CAttemptResult result;

    // The countdown: no key held, as a player waits for GO.
    bot.frame(options.m_iFrameMs, options.m_bFullDraw);
    result.m_bDisplacedAtStart = displaced(game);
    const int countdownLimit = 20000;
    // Starts at one frame because one has already run. If the countdown outlasts the limit, the
    // state is still not playing, the loop below is skipped and the result keeps its default,
    // ATTEMPT_STUCK.
    for (int t = options.m_iFrameMs; game.m_iState == GAME_STATE_COUNTDOWN && t < countdownLimit; t += options.m_iFrameMs)
        bot.frame(options.m_iFrameMs, options.m_bFullDraw);
    result.m_iBallsBeforeGo = ballsAtStart - game.ballsLeft();
    result.m_bMovedBeforeGo = displaced(game);

    // The unsigned product wraps, so large seeds are fine; seed 0 gives 1 and seed 1 gives
    // 2654435762.
    CSteering steering(game.m_Level, seed * 2654435761u + 1);
    const int go = ticks::now();
    bool shot = false;
    bot.setKey(GAME_KEY_LCTRL, true);
    while (game.m_iState == GAME_STATE_PLAYING && game.m_pHero) {
        const int elapsed = ticks::now() - go;
        if (game.m_pHero->m_bFinished || game.m_pHero->m_bDead) {
            result.m_End = game.m_pHero->m_bFinished ? ATTEMPT_WON : ATTEMPT_DIED;
            break;
        }
        if (elapsed > options.m_iLimitMs) {
            result.m_End = ATTEMPT_STUCK;
            break;
        }
        const CArenaView view = lookAt(game);
        const CKeyChoice keys = steering.decide(view, game.m_Level);
        // With 30 ms frames this prints at 0, 300, 600 ms and so on.
        if (options.m_bTrace && (elapsed / options.m_iFrameMs) % 10 == 0) {
            std::fprintf(stderr, "%6.2f %-6s hero (%5.2f %5.2f) v %.3f balls %zu", elapsed / 1000.0, steering.mode(),
                         view.m_Hero.x, view.m_Hero.y, view.m_HeroSpeed.length(), view.m_Balls.size());
            for (const CVertex& m : view.m_Monsters)
                std::fprintf(stderr, " m (%5.2f %5.2f)", m.x, m.y);
            for (const CVertex& b : view.m_Balls)
                std::fprintf(stderr, " b (%5.2f %5.2f)", b.x, b.y);
            std::fprintf(stderr, "\n");
        }
        bot.setKey(GAME_KEY_UP, keys.m_bUp);
        bot.setKey(GAME_KEY_DOWN, keys.m_bDown);
        bot.setKey(GAME_KEY_LEFT, keys.m_bLeft);
        bot.setKey(GAME_KEY_RIGHT, keys.m_bRight);
        // Fires once, on the first frame at or past the requested time: 100 ms with 30 ms frames
        // means 120.
        const bool shootNow = !shot && options.m_iShotAtMs >= 0 && elapsed >= options.m_iShotAtMs;
        // Pressed before the frame, since frame() writes pending screenshots in that same pass,
        // and only when drawing in full.
        if (shootNow)
            game.onKeyDown(GAME_KEY_F12, 0);
        bot.frame(options.m_iFrameMs, options.m_bFullDraw);
        if (shootNow) {
            // Beside the screenshot, where the entities are in it.
            writeScreenMarks(game, "scrshot_marks.txt");
            shot = true;
        }
    }
    if (options.m_bStatsShot) {
        // Space on the finished attempt opens the statistics; the shot is
        // taken once they are drawn.
        for (int key : {GAME_KEY_UP, GAME_KEY_DOWN, GAME_KEY_LEFT, GAME_KEY_RIGHT, GAME_KEY_LCTRL})
            bot.setKey(key, false);
        // Forty frames, 1200 ms at the default step, pass with no key held before Space is
        // pressed.
        for (int k = 0; k < 40; ++k)
            bot.frame(options.m_iFrameMs, options.m_bFullDraw);
        game.onKeyDown(GAME_KEY_SPACE, 0);
        game.onKeyUp(GAME_KEY_SPACE);
        bot.frame(options.m_iFrameMs, options.m_bFullDraw);
        game.onKeyDown(GAME_KEY_F12, 0);
        bot.frame(options.m_iFrameMs, options.m_bFullDraw);
    }
    result.m_iPlayMs = ticks::now() - go;
    result.m_iBallsLeft = game.ballsLeft();
    return result;
}
