#ifndef VORBIX_PLATFORM_DIR_LIST_H
#define VORBIX_PLATFORM_DIR_LIST_H

#include <string>
#include <vector>

struct CDirEntry {
    std::string m_sName;
    bool m_bDirectory;
};

// The entries of folder `path` ("." and ".." left out), in no particular
// order. False when the folder cannot be read; `entries` is then empty.
bool listDirectory(const std::string& path, std::vector<CDirEntry>& entries);

#endif
