#ifndef VORBIX_NET_NET_ADDRESS_H
#define VORBIX_NET_NET_ADDRESS_H

// Reading SDL_net's addresses, which hold host and port in network byte
// order: byte i of the host (first byte first, as an address is written)
// and the port as a number.

#include <SDL/SDL_net.h>

#include <cstdint>

inline int addressByte(const IPaddress& address, int i)
{
    return reinterpret_cast<const unsigned char*>(&address.host)[i];
}

inline uint16_t readPort(const IPaddress& address)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&address.port);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline bool sameAddress(const IPaddress& a, const IPaddress& b) { return a.host == b.host && a.port == b.port; }

#endif
