#ifndef VORBIX_APP_GAME_STATE_H
#define VORBIX_APP_GAME_STATE_H

enum {
    GAME_STATE_TEXT_INPUT = 0,
    GAME_STATE_PLAYING = 1,
    GAME_STATE_INTRO = 2,
    GAME_STATE_TITLE = 3,
    GAME_STATE_COUNTDOWN = 4,
    GAME_STATE_EDITOR = 5,
    GAME_STATE_LEVEL_STATS = 6,
};

// The game's own network messages.
enum {
    GAME_NG_LOAD_LEVEL = 384,
    GAME_NG_PLAYER_NAME = 385,
    GAME_NG_REQUEST_PLAYER_NAME = 386,
    GAME_NG_END_MATCH = 387,
    GAME_NG_PLAYER_INFO = 388,
    GAME_NG_SEND_PLAYER_INFO = 389,
    GAME_NG_KILLER = 390,
    GAME_NG_CONTINUE = 391,
    GAME_NG_TRIGGER_ON = 392,
    GAME_NG_TRIGGER_OFF = 393,
    GAME_NG_TRIGGER_HIT = 394,
    GAME_NG_RESPAWN = 395,
    // The server's "-tcp" to a joiner, and a joiner's to the server: one byte.
    GAME_NG_MODE = 396,
};

// SDL 1.2 key symbols the game names.
enum {
    GAME_KEY_BACKSPACE = 8,
    GAME_KEY_TAB = 9,
    GAME_KEY_RETURN = 13,
    GAME_KEY_ESCAPE = 27,
    GAME_KEY_SPACE = 32,
    GAME_KEY_UP = 273,
    GAME_KEY_DOWN = 274,
    GAME_KEY_RIGHT = 275,
    GAME_KEY_LEFT = 276,
    GAME_KEY_F1 = 282,
    GAME_KEY_F12 = 293,
    GAME_KEY_RCTRL = 305,
    GAME_KEY_LCTRL = 306,
};

#endif
