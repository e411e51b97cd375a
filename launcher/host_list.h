#ifndef VORBIX_LAUNCHER_HOST_LIST_H
#define VORBIX_LAUNCHER_HOST_LIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/discovery_datagram.h"

struct CFoundHost {
    CGuid m_instance;
    std::uint32_t m_uAddress;  // IPv4, host byte order
    std::string m_sName;       // empty when the host advertises none
};

// The hosts found by one search: each hosted session once (by its instance
// id), the newest first. Bounded, so that a network full of answers cannot
// grow it without end.
class CHostList {
public:
    enum { HOST_LIST_MAX = 256 };

    // False (and nothing changes) when the instance is already listed or the
    // list is full.
    bool add(const CFoundHost& host);
    void clear() { m_hosts.clear(); }
    const std::vector<CFoundHost>& hosts() const { return m_hosts; }

    // The lines of the "Detected hosts" list, in the list's sorted order.
    std::vector<std::string> lines() const;

private:
    std::vector<CFoundHost> m_hosts;
};

std::string dottedAddress(std::uint32_t address);
// "a.b.c.d - name", or "a.b.c.d - <unnamed>".
std::string hostLine(const CFoundHost& host);
// Reads "a.b.c.d" strictly (four numbers 0..255). False otherwise.
bool parseDottedAddress(const std::string& text, std::uint32_t& address);

#endif
