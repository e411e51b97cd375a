/*
 * Unpacks the bytes of a peer's messages into names, scores, ids and trigger indexes, and judges
 * replica records before CGame acts on them. The functions share no state. The score, killer and
 * trigger readers test pointer and length before writing, so a wrong length leaves the caller's
 * variables as they were. replicaRecordFault answers with a reason instead, which CGame logs when
 * it refuses the replica.
 */
#include "app/game_messages.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/game.h"
#include "entities/entity.h"
#include "level/level_limits.h"
#include "net/net_wire.h"

namespace {

// The radius each ghost type's real object has; its mass is always 1.
double realRadius(int type)
{
    switch (type) {
    case 1:
        return 0.15;
    case 2:
        return 0.2;
    case 3:
        return 0.15;
    default:
        return -1;
    }
}

}  // namespace

const char* replicaRecordFault(int type, const unsigned char* record, size_t size, double sceneSize)
{
    if (!record || size != CEntity::STATE_SIZE)
        return "not a 44-byte record";
    // Ten floats fill bytes 0 to 39: position, speed, four for the orientation, mass, radius. The
    // four bytes after them are not judged here.
    double f[10];
    for (int i = 0; i < 10; ++i) {
        f[i] = readWireFloat(record + 4 * i);
        // This must come before the range tests: every comparison with a NaN is false, so a NaN
        // norm would pass the test for 0.5 to 1.5.
        if (!std::isfinite(f[i]))
            return "a number that is not finite";
    }
    if (const char* fault = levelCoordinateFault(sceneSize, CVertex(f[0], f[1], 0)))
        return fault;
    if (levelCoordinateFault(sceneSize, CVertex(f[2], f[3], 0)))
        return "a speed no object reaches";
    const double norm = std::sqrt(f[4] * f[4] + f[5] * f[5] + f[6] * f[6] + f[7] * f[7]);
    if (norm < 0.5 || norm > 1.5)
        return "an orientation that is not a rotation";
    if (std::fabs(f[8] - 1.0) > 1e-3)
        return "a mass no object of the game has";
    const double radius = realRadius(type);
    // An unknown type has radius -1 and is refused here.
    if (radius < 0 || std::fabs(f[9] - radius) > 1e-3)
        return "a radius no object of that kind has";
    return nullptr;
}

std::string readPayloadText(const unsigned char* payload, size_t size, size_t limit)
{
    std::string text;
    for (size_t i = 0; payload && i < size && payload[i] != 0 && text.size() < limit; ++i)
        text.push_back(static_cast<char>(payload[i]));
    return text;
}

bool readPlayerScore(const unsigned char* payload, size_t size, CPlayerScore& score)
{
    if (!payload || size != 3)
        return false;
    score.deaths = payload[0];
    score.kills = payload[1];
    score.suicides = payload[2];
    return true;
}

bool readKiller(const unsigned char* payload, size_t size, int& killer, int& victim)
{
    if (!payload || size < 2)
        return false;
    killer = payload[0];
    victim = payload[1];
    return true;
}

bool readTriggerIndex(const unsigned char* payload, size_t size, int& index)
{
    if (!payload || size < 1)
        return false;
    // The index is written even when it is out of range, so it may be used only after a true
    // result.
    index = payload[0];
    return index < GAME_TRIGGER_INDEX_LIMIT;
}
