/*
 * Works out broadcast addresses from the system's table of IPv4 addresses and masks, fetched by
 * one call for its size and a second for its content.
 */
#include "platform/net_interfaces.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <algorithm>
#include <vector>

std::vector<std::uint32_t> listBroadcastAddresses()
{
    std::vector<std::uint32_t> result;
    ULONG size = 0;
    if (GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER)
        return result;
    std::vector<unsigned char> buffer(size);
    MIB_IPADDRTABLE* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
    if (GetIpAddrTable(table, &size, FALSE) != NO_ERROR)
        return result;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const std::uint32_t address = ntohl(table->table[i].dwAddr);
        const std::uint32_t mask = ntohl(table->table[i].dwMask);
        // Leaves out loopback, unset addresses and single-host masks.
        if ((address >> 24) == 127 || address == 0 || mask == 0xffffffffu)
            continue;
        // Sets all host bits: 0x0A000105 with mask 0xFFFFFF00 gives 0x0A0001FF.
        const std::uint32_t broadcast = address | ~mask;
        if (std::find(result.begin(), result.end(), broadcast) == result.end())
            result.push_back(broadcast);
    }
    return result;
}
