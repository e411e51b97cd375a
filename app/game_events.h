#ifndef VORBIX_APP_GAME_EVENTS_H
#define VORBIX_APP_GAME_EVENTS_H

// What a network game's server reports as it happens, for a program that
// shows it to its operator rather than on a screen. The game calls these
// from its message handlers (main thread); the names and scores are read
// from the game itself.
class IGameEvents {
public:
    virtual ~IGameEvents() {}
    virtual void onJoin(int client) = 0;
    virtual void onName(int client) = 0;
    // Called before the client's name and score are dropped.
    virtual void onLeave(int client) = 0;
    // `killer` is a client id, or no participant's (a hero that died alone).
    virtual void onKill(int killer, int victim) = 0;
    virtual void onMatchEnd(int winner) = 0;
    virtual void onMatchStart() = 0;
};

#endif
