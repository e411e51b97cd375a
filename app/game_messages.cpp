#include "app/game_messages.h"

#include "app/game.h"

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
    index = payload[0];
    return index < GAME_TRIGGER_INDEX_LIMIT;
}
