/*
 * Filters the list from getifaddrs() in one pass, then frees it; if the call fails the result is
 * empty.
 */
#include "platform/net_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

std::vector<std::uint32_t> listBroadcastAddresses()
{
    std::vector<std::uint32_t> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // Entries may lack an address, so the pointer is tested before the family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_broadaddr)
            continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
        // Interfaces on the same subnet share a broadcast address.
        if (address != 0 && std::find(result.begin(), result.end(), address) == result.end())
            result.push_back(address);
    }
    freeifaddrs(list);
    return result;
}
