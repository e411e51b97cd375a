#ifndef VORBIX_TOOLS_NETBOT_HOSTILE_BOT_H
#define VORBIX_TOOLS_NETBOT_HOSTILE_BOT_H

// A hostile participant: a game bot that joins as an honest one does, then
// sends legal messages of the protocol about things it does not own, or
// more than any player would. Each mode is one such attack; the honest
// participants' games must go on unchanged.
//
//   load_level    GAME_NG_LOAD_LEVEL "nosuchlevel" to everybody
//   end_match     GAME_NG_END_MATCH to everybody
//   continue      GAME_NG_CONTINUE to everybody and to the server mid-match
//   trigger       GAME_NG_TRIGGER_ON / OFF for every trigger to everybody
//   ids           a one-id NG_MSG_IDS range to everybody
//   move          updates of every replica it holds (UDP and TCP), placed
//                 on the first other hero
//   kill          NG_MSG_KILL_GHOST of every replica it holds
//   replace       announcements of heroes and monsters owned by others
//   giant         monsters of its own with a radius of 3 and of 1e19, 2.9 from
//                 the first other hero; its hero's mass made 0, its
//                 monster's NaN
//   ball          an announcement of a ball of its own
//   ask_and_leave name, score and replica requests, then gone at once
//   id_flood      2200 id requests
//   replica_flood 100 announcements of its own
//   text_flood    5000 texts
//   idle          20 connections that send the tag and never join

#include <string>

// Joins `host` (UDP port `port`), plays the attack `mode`, then keeps playing
// for `seconds`; prints one JSON line. 2 for an unknown mode.
int runHostileBot(const char* host, int port, const std::string& mode, double seconds);

#endif
