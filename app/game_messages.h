#ifndef VORBIX_APP_GAME_MESSAGES_H
#define VORBIX_APP_GAME_MESSAGES_H

// The payloads of the game's own network messages, read from a peer's bytes.
// Each reader takes the payload and its length and says whether it may be
// used; nothing is read past the end.

#include <cstddef>
#include <string>

struct CPlayerScore;

// The longest player name kept from the network (the name box holds 31).
enum { GAME_NAME_MAX = 31 };
// Trigger messages name one of the level's 16 triggers.
enum { GAME_TRIGGER_INDEX_LIMIT = 16 };

// A zero-terminated text: read up to the first zero inside the payload (a
// payload without one ends the text at its end), at most `limit` characters.
std::string readPayloadText(const unsigned char* payload, size_t size, size_t limit);

// GAME_NG_PLAYER_INFO: exactly 3 bytes, deaths, kills, suicides.
bool readPlayerScore(const unsigned char* payload, size_t size, CPlayerScore& score);

// GAME_NG_KILLER: killer's id, victim's id, one byte each.
bool readKiller(const unsigned char* payload, size_t size, int& killer, int& victim);

// GAME_NG_TRIGGER_ON / OFF / HIT: one byte, an index below 16.
bool readTriggerIndex(const unsigned char* payload, size_t size, int& index);

// A replica's 44-byte state record (its creation bytes and every update) as
// a real object of ghost type `type` (1 hero, 2 monster, 3 ball) has it, in an
// arena of half-size `sceneSize`: null when it is one, else the fault. Every
// number finite; position and speed within the reach a level file's points
// have; an orientation near unit length; the radius and mass of the game's
// own objects of that type, so that no replica touches from farther away
// than a real one could.
const char* replicaRecordFault(int type, const unsigned char* record, size_t size, double sceneSize);

#endif
