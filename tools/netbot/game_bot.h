#ifndef VORBIX_TOOLS_NETBOT_GAME_BOT_H
#define VORBIX_TOOLS_NETBOT_GAME_BOT_H

// A bot that plays the network game as far as the protocol goes: it joins
// through the replication layer, announces a hero and a monster, sends their
// state records as a player's game does (at most every 100 ms), holds the
// replicas of everybody else, and answers the name and score requests. It
// needs no window: its objects are state records only.

#include <memory>
#include <string>

#include "net/network_game.h"

// A 44-byte state record in the game's layout: position, velocity,
// orientation, mass, radius, hidden mark.
class CBotObject : public IGhostMaster {
public:
    CBotObject(int type, double radius);
    int stateSize() override { return 44; }
    const void* packState() override;
    void unpackState(const void* /*data*/, int /*size*/) override {}

    double m_dX = 0, m_dY = 0, m_dSpeedX = 0, m_dSpeedY = 0;
    double m_dRadius;
    unsigned char m_Record[44];
};

// Somebody else's object, as the bot holds it.
class CBotReplica : public IGhost {
public:
    CBotReplica(int type, int id, const void* data, int size);
    int stateSize() override { return 44; }
    const void* packState() override { return m_Record; }
    void unpackState(const void* data, int size) override;
    int m_iUpdates = 0;
    // The last record it was given (the announcement's at first).
    unsigned char m_Record[44];
};

class CGameBot : public INetworkGame {
public:
    CGameBot(CNetwork& network, const std::string& name);
    ~CGameBot() override;

    IGhost* createGhost(int owner, int type, int id, const void* data, int size) override;
    void onGhostKilled(IGhost* ghost) override { delete ghost; }
    void onMessage(const CNetMessage& message) override;

    // Once ids are granted: the hero and the monster come into being and
    // the name goes to everybody.
    void enterGame();
    // One step of `ms` milliseconds at `now`: both circle round their own
    // centre; their records go out at most every 100 ms.
    void step(int now, double ms);
    bool inGame() const { return m_pHero != nullptr; }

    std::string m_Name;
    std::unique_ptr<CBotObject> m_pHero, m_pMonster;
    double m_dAngle;
    int m_iLastSend = 0;
    int m_iAnswers = 0;
    // "-deaths N": a second after it enters the game and after every next
    // match, the bot reports N deaths of its hero to the server's monster,
    // as a player caught N times would (the server then ends the match).
    int m_iDeathsPerMatch = 0;
    bool m_bDeathsPending = false;
    int m_iPendingSince = -1;
};

// `bots` game bots join `host` (UDP ports port, port+1, ...) and play for
// `seconds`, their updates over TCP when `tcpOnly` (as a game started with
// -tcp); prints one JSON line of what they saw. 0 on success.
int runGameBots(const char* host, int bots, int port, double seconds, bool tcpOnly, int deaths = 0);

#endif
