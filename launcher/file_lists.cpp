/*
 * Turns folder listings into sorted name lists for levels and replays. levelNames and replayNames
 * only filter and sort the entries given to them; listLevelNames and listReplayNames read the
 * folders and pass the entries on.
 */
#include "launcher/file_lists.h"

#include <algorithm>

#include "level/level_name.h"
#include "platform/game_folders.h"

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
        // The size test comes first because the unsigned subtraction would wrap for a name shorter
        // than the suffix.
        if (!e.m_bDirectory && n.size() >= REPLAY_SUFFIX.size() &&
            n.compare(n.size() - REPLAY_SUFFIX.size(), REPLAY_SUFFIX.size(), REPLAY_SUFFIX) == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool listLevelNames(std::vector<std::string>& names)
{
    names.clear();
    bool found = false;
    for (const std::string& folder : levelFolders()) {
        std::vector<CDirEntry> entries;
        if (!listDirectory(folder, entries))
            continue;
        // A readable folder without levels still counts as found.
        found = true;
        for (std::string& n : levelNames(entries))
            names.push_back(std::move(n));
    }
    // std::unique drops only neighbouring repeats, so the joined lists are sorted first: {a, c}
    // and {a, b} become a, a, b, c and then a, b, c.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return found;
}

std::vector<std::string> listReplayNames()
{
    const std::string folder = playerFile(".");
    std::vector<CDirEntry> entries;
    listDirectory(folder, entries);
    return replayNames(entries);
}
