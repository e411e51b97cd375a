#ifndef VORBIX_LAUNCHER_DISCOVERY_SEARCH_H
#define VORBIX_LAUNCHER_DISCOVERY_SEARCH_H

#include <cstdint>
#include <vector>

#include "launcher/host_list.h"

struct CSearchTiming {
    int m_iQueries = 4;        // queries sent to every target
    int m_iIntervalMs = 250;   // between two rounds of queries
    int m_iLingerMs = 500;     // answers still taken after the last round
};

// One search: sends the query to every target address on `port`, collects
// the valid answers into `hosts` for a bounded time (the caller waits; the
// dialog does, as a search is short). False when no socket could be made
// (`error` is the system's code, `sent` false) or no query could be sent
// (`sent` false after a socket was made).
bool runSearch(const std::vector<std::uint32_t>& targets, std::uint16_t port, const CSearchTiming& timing,
               CHostList& hosts, int& error, bool& socketMade);

#endif
