#ifndef VORBIX_APP_SERVER_CONSOLE_H
#define VORBIX_APP_SERVER_CONSOLE_H

// The dedicated server's account of its game: one line on standard output
// per join, name, leave, kill, match end and match start, each beginning with
// the UTC date and time, flushed at once (a service journal or a pipe sees
// it as it happens).

#include <cstdio>
#include <string>

#include "app/game_events.h"

class CGame;
class CNetwork;

class CServerConsole : public IGameEvents {
public:
    CServerConsole(const CGame& game, const CNetwork& network, std::FILE* out);

    void onJoin(int client) override;
    void onName(int client) override;
    void onLeave(int client) override;
    void onKill(int killer, int victim) override;
    void onMatchEnd(int winner) override;
    void onMatchStart() override;

    // A line of the server's own (start, stop).
    void line(const std::string& text);

private:
    // "name (id)", or "client id" while the name is not known.
    std::string who(int client) const;

    const CGame& m_Game;
    const CNetwork& m_Network;
    std::FILE* m_pOut;
};

// The UTC date and time as "YYYY-MM-DD HH:MM:SS".
std::string utcTimestamp();

#endif
