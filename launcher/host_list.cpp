/*
 * Collects the hosts of a search and converts IPv4 addresses between numbers and dotted text. The
 * stored order is newest first, while lines() builds a separately sorted text list.
 */
#include "launcher/host_list.h"

#include <algorithm>
#include <cctype>

bool CHostList::add(const CFoundHost& host)
{
    // The first answer of an instance wins: a later one with another name or address changes
    // nothing.
    for (const CFoundHost& h : m_hosts)
        if (h.m_instance == host.m_instance)
            return false;
    if (m_hosts.size() >= HOST_LIST_MAX)
        return false;
    m_hosts.insert(m_hosts.begin(), host);
    return true;
}

std::vector<std::string> CHostList::lines() const
{
    std::vector<std::string> out;
    for (const CFoundHost& h : m_hosts)
        out.push_back(hostLine(h));
    std::sort(out.begin(), out.end());
    return out;
}

std::string dottedAddress(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
           std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

std::string hostLine(const CFoundHost& host)
{
    return dottedAddress(host.m_uAddress) + " - " + (host.m_sName.empty() ? "<unnamed>" : host.m_sName);
}

bool parseDottedAddress(const std::string& text, std::uint32_t& address)
{
    std::uint32_t result = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        unsigned value = 0;
        size_t digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            // Three digits at most keep `value` below 1000, so it cannot overflow before the range
            // test.
            if (++digits > 3)
                return false;
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        if (digits == 0 || value > 255)
            return false;
        result = (result << 8) | value;
    }
    if (pos != text.size())
        return false;
    address = result;
    return true;
}
