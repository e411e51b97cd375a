/*
 * Turns game events into one timestamped text line each. The handlers build a message, naming
 * players through who(), and pass it to line(), which stamps, writes and flushes it. Names, scores
 * and addresses are looked up at the moment of the event, so the text depends on what the game and
 * network tables hold then.
 */
#include "app/server_console.h"

#include <ctime>

#include "app/game.h"
#include "net/net_address.h"
#include "net/network.h"

CServerConsole::CServerConsole(const CGame& game, const CNetwork& network, std::FILE* out)
    : m_Game(game), m_Network(network), m_pOut(out)
{
}

std::string utcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    char text[32] = "(no clock)";
    // gmtime can return null; the placeholder text then stays in place.
    if (const std::tm* utc = std::gmtime(&now))
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", utc);
    return text;
}

void CServerConsole::line(const std::string& text)
{
    std::fprintf(m_pOut, "%s UTC  %s\n", utcTimestamp().c_str(), text.c_str());
    std::fflush(m_pOut);
}

namespace {

// A name is whatever a peer sent: a control character in it (a line end
// above all) must not start a line of its own in the server's account.
std::string printable(const std::string& name)
{
    std::string text = name;
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would count as
    // below 0x20 and the letters of UTF-8 names would become question marks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text;
}

}  // namespace

std::string CServerConsole::who(int client) const
{
    const auto name = m_Game.m_PlayerNames.find(client);
    if (name == m_Game.m_PlayerNames.end())
        return "client " + std::to_string(client);
    return "\"" + printable(name->second) + "\" (" + std::to_string(client) + ")";
}

void CServerConsole::onJoin(int client)
{
    std::string from;
    const auto entry = m_Network.clients().find(client);
    if (entry != m_Network.clients().end()) {
        const IPaddress& a = entry->second.address;
        from = " from " + std::to_string(addressByte(a, 0)) + "." + std::to_string(addressByte(a, 1)) + "." +
               std::to_string(addressByte(a, 2)) + "." + std::to_string(addressByte(a, 3));
    }
    line("join       client " + std::to_string(client) + from);
}

void CServerConsole::onName(int client) { line("name       client " + std::to_string(client) + " is " + who(client)); }

void CServerConsole::onLeave(int client) { line("leave      " + who(client)); }

void CServerConsole::onKill(int killer, int victim)
{
    // A killer that is not a connected client, or is the victim, counts as no killer: onKill(3, 3)
    // reports that player 3 died without one.
    if (m_Network.clients().count(killer) && killer != victim)
        line("kill       " + who(killer) + " killed " + who(victim));
    else
        line("kill       " + who(victim) + " died without a killer");
}

void CServerConsole::onMatchEnd(int winner)
{
    std::string scores;
    for (const auto& player : m_Game.m_PlayerNames) {
        const auto score = m_Game.m_PlayerScores.find(player.first);
        // A named player without a score entry is still listed, with the values of a default
        // CPlayerScore.
        const CPlayerScore s = score == m_Game.m_PlayerScores.end() ? CPlayerScore() : score->second;
        scores += (scores.empty() ? "" : ", ") + who(player.first) + " " + std::to_string(s.kills) + "/" +
                  std::to_string(s.deaths) + "/" + std::to_string(s.suicides);
    }
    line("match end  " + who(winner) + " wins; kills/deaths/suicides: " + scores);
}

void CServerConsole::onMatchStart() { line("match      a new match begins"); }
