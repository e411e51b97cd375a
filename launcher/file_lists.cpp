#include "launcher/file_lists.h"

#include <algorithm>

#include "level/level_name.h"

const char* const LAUNCHER_LEVELS_FOLDER = "levels";

namespace {

const std::string REPLAY_SUFFIX = ".vorbix";

}  // namespace

std::vector<std::string> levelNames(const std::vector<CDirEntry>& entries)
{
    std::vector<std::string> names;
    for (const CDirEntry& e : entries)
        if (!e.m_bDirectory && isValidLevelName(e.m_sName))
            names.push_back(e.m_sName);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> replayNames(const std::vector<CDirEntry>& entries)
{
    std::vector<std::string> names;
    for (const CDirEntry& e : entries) {
        const std::string& n = e.m_sName;
        if (!e.m_bDirectory && n.size() >= REPLAY_SUFFIX.size() &&
            n.compare(n.size() - REPLAY_SUFFIX.size(), REPLAY_SUFFIX.size(), REPLAY_SUFFIX) == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}
