#ifndef VORBIX_TOOLS_LEVELBOT_BOT_GAME_H
#define VORBIX_TOOLS_LEVELBOT_BOT_GAME_H

// The whole game as the entry builds it, in a small real window, on the
// manual clock: each frame() is one main-loop pass of a fixed step, as fast
// as the machine goes. Keys reach the game through its own key handlers.

#include <string>

class CGame;

class CBotGame {
public:
    // Throws CException when no window or GL context can be made.
    CBotGame(int width, int height);
    ~CBotGame();

    CGame& game() { return *m_pGame; }

    // Loads the level from ./levels/ fresh and starts it as the title
    // screen's Space does: the long first countdown, then play.
    void startLevel(const std::string& name);

    // One pass of `ms`: step, then the frame. The frame is drawn in full
    // when `fullDraw` (screenshots need it); otherwise only the HUD is drawn,
    // which is where the countdown ends and a win is marked.
    void frame(int ms, bool fullDraw);

    // Holds or releases a key the way SDL's key events reach the game.
    void setKey(int key, bool held);

private:
    CGame* m_pGame;
};

#endif
