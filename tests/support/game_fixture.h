#ifndef VORBIX_TESTS_SUPPORT_GAME_FIXTURE_H
#define VORBIX_TESTS_SUPPORT_GAME_FIXTURE_H

#include <string>

#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

class CGame;

// The whole game in a real window, as the entry builds it: resources loaded,
// a level loaded and restarted, time on the manual clock. The working
// directory is a fresh folder linking the game's data, so files the game
// writes (save, replay, screenshots) land there.
class CGameFixture {
public:
    // levelName null: the progression / the built-in level "empty".
    explicit CGameFixture(const char* levelName = nullptr, int width = 320, int height = 240);
    ~CGameFixture();

    CGame& game() { return *m_pGame; }
    CTempDir& dir() { return m_Dir; }
    CTestWindow& window() { return m_Window; }

    // One main-loop pass of `ms` milliseconds: events, step, draw (no swap).
    void frame(int ms = 30);
    // Sends a key down (and up unless held) through SDL's event queue.
    // character: what the key types, as SDL's Unicode translation says.
    void press(int sdlKey, int modifiers = 0, int character = 0);
    void keyDown(int sdlKey, int modifiers = 0, int character = 0);
    void keyUp(int sdlKey);

private:
    CTempDir m_Dir;
    CTestWindow m_Window;
    CGame* m_pGame;
};

#endif
