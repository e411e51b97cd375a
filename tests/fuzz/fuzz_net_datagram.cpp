// UDP datagrams as a joined client sends them to a real server game over the
// loopback. The input's first byte holds flags (bit 0: the client's own id
// is written into each datagram's sender byte, as an honest client does),
// the rest is a series of datagrams, each a 2-byte big-endian length (at
// most 1025: one byte more than the transport takes) and its bytes. Before
// them the client announces its monster (id 1000) and hero (id 1001) over
// TCP, as a joining client does, so that updates find their replicas. The
// server steps and draws with what the datagrams changed; then the client
// leaves.
// Every datagram also goes through the wire round trips.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_net_server.h"
#include "tests/fuzz/net_checks.h"

namespace {

fuzz::CFuzzPeer g_Peer;
fuzz::CNamedLevels g_Levels;

std::vector<std::vector<unsigned char>> splitDatagrams(const uint8_t* data, size_t size)
{
    std::vector<std::vector<unsigned char>> out;
    size_t at = 0;
    while (at + 2 <= size && out.size() < 256) {
        size_t n = (size_t(data[at]) << 8) | data[at + 1];
        n = std::min<size_t>({n, NTWRK_UDP_LIMIT + 1, size - at - 2});
        out.emplace_back(data + at + 2, data + at + 2 + n);
        at += 2 + n;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startServerGame();
    fuzz::check(g_Peer.openUdp(fuzz::PEER_UDP_PORT), "no UDP socket for the peer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<std::vector<unsigned char>> datagrams = splitDatagrams(data + 1, size - 1);
    std::vector<CNetMessage> messages;
    for (const std::vector<unsigned char>& d : datagrams) {
        CNetMessage m;
        if (d.size() <= NTWRK_UDP_LIMIT && decodeMessage(d.data(), d.size(), m))
            messages.push_back(m);
        if (d.size() <= NTWRK_UDP_LIMIT)
            checkMessage(d.data(), d.size());
    }
    if (!g_Levels.provide(messages))
        return 0;
    const int id = fuzz::joinServer(g_Peer);
    CNetwork* network = CNetwork::get();
    fuzz::announceEntities(g_Peer, id);
    const uint64_t before = network->bytesReceived();
    uint64_t sent = 0;
    for (std::vector<unsigned char>& d : datagrams) {
        if ((data[0] & 1) && d.size() >= NTWRK_HEADER_SIZE)
            d[8] = static_cast<unsigned char>(id);
        g_Peer.sendDatagram(NTWRK_TCP_PORT, d.data(), d.size());
        sent += d.size();
    }
    // A datagram can be dropped when the queue is full: the wait is bounded.
    fuzz::pumpUntil([&] { return network->bytesReceived() >= before + sent; }, 1000, &g_Peer);
    fuzz::stepAndLeave(g_Peer, id);
    g_Levels.removeAll();
    return 0;
}
