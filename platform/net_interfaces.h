#ifndef VORBIX_PLATFORM_NET_INTERFACES_H
#define VORBIX_PLATFORM_NET_INTERFACES_H

#include <cstdint>
#include <vector>

// The IPv4 broadcast address of every interface that is up and can
// broadcast (host byte order, each once); empty when there is none.
std::vector<std::uint32_t> listBroadcastAddresses();

#endif
