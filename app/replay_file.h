#ifndef VORBIX_APP_REPLAY_FILE_H
#define VORBIX_APP_REPLAY_FILE_H

// The records of a replay and their binary file form: no header, 32-bit
// little-endian integers and floats, flags as the characters '1' and '0'.

#include <list>
#include <string>
#include <vector>

#include "entities/quaternion.h"
#include "math/vertex.h"

// One entity at one moment.
struct CReplayEntity {
    CVertex pos;
    CVertex speed;
    CQuaternion orientation;  // (1, 0, 0, 0) until set
    bool visible = true;
};

// The world every 50 ms or so: monsters, balls and the 16 trigger outputs.
struct CReplaySnapshot {
    int time = 0;
    std::vector<CReplayEntity> monsters;
    std::vector<CReplayEntity> balls;
    std::vector<unsigned char> triggers;  // 0 or 1 each
};

struct CReplayHero {
    int time = 0;
    CReplayEntity entity;
    bool saved = false;
    bool danger = false;
};

enum { REPLAY_EVENT_BALL_KILLED = 0, REPLAY_EVENT_ADRENALINE_START = 1, REPLAY_EVENT_ADRENALINE_END = 2 };

struct CReplayEvent {
    int time = 0;
    int type = 0;
    int argument = 0;
};

typedef std::list<CReplaySnapshot> CReplaySnapshots;
typedef std::list<CReplayHero> CReplayHeroTrack;
typedef std::list<CReplayEvent> CReplayEvents;

// A whole replay as it travels through a file.
struct CReplayData {
    std::string levelName;
    CReplaySnapshots snapshots;
    CReplayHeroTrack heroTrack;
    CReplayEvents events;
};

enum {
    REPLAY_ENTITY_BYTES = 41,
    REPLAY_NAME_MAX = 255,                     // bytes of the name field, zero included
    REPLAY_FILE_MAX = 256 * 1024 * 1024        // larger files are refused unread
};

// The file bytes of a replay.
std::string encodeReplay(const std::string& levelName, const CReplaySnapshots& snapshots,
                         const CReplayHeroTrack& heroTrack, const CReplayEvents& events);

// Parses file bytes; `file` only names the file in messages. Throws
// CException "Recorder: corrupt replay file %s !" on a short or inconsistent
// file (nothing is read past the end, no count is trusted beyond what the
// remaining bytes can hold) and "Recorder: invalid level name in replay file
// %s !" when the name breaks the level-name rule (level/level_name.h).
void decodeReplay(const std::string& bytes, const char* file, CReplayData& out);

// Reads a whole file (at most REPLAY_FILE_MAX bytes) into `bytes`; throws
// CException "Recorder: cannot open file %s !" when it cannot be opened or
// is not a regular file, and
// the corrupt-file error when it is too large or cannot be read.
void readReplayFile(const char* file, std::string& bytes);

// Replaces `file` with `bytes` in one step (platform/file_sync.h), so an
// interrupted write never leaves a truncated replay. Returns false (the old
// file untouched) when anything fails, with the reason in `error`.
bool writeReplayFile(const char* file, const std::string& bytes, std::string& error);
bool writeReplayFile(const char* file, const std::string& bytes);

#endif
