// A TCP byte stream as a client sends it after its join and the
// announcement of its monster and hero, to a real server game over the
// loopback: the transport cuts it into frames (the input's
// first byte sets the piece size, so that frames arrive split), handles its
// own messages and hands the others to the game, which steps and draws with
// the replicas they built; then the client leaves. Every frame a reader cuts
// from the stream also goes through the wire round trips.

#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_net_server.h"
#include "tests/fuzz/net_checks.h"

namespace {

fuzz::CFuzzPeer g_Peer;
fuzz::CNamedLevels g_Levels;

void checkFrames(const uint8_t* data, size_t size)
{
    CNetFrameReader reader(4096);
    std::vector<std::vector<unsigned char>> frames;
    const bool good = reader.feed(data, size, frames);
    fuzz::check(good == !reader.isBad(), "feed and isBad disagree");
    fuzz::check(reader.pending() <= 4 + 4096, "the reader holds more than one frame");
    for (const std::vector<unsigned char>& frame : frames) {
        fuzz::check(!frame.empty() && frame.size() <= 4096, "a frame outside the limit");
        std::vector<unsigned char> framed;
        encodeFrame(frame.data(), frame.size(), framed);
        CNetFrameReader again(4096);
        std::vector<std::vector<unsigned char>> back;
        fuzz::check(again.feed(framed.data(), framed.size(), back) && back.size() == 1 && back[0] == frame,
                    "a frame changed on a round trip");
        isVersionTag(frame.data(), frame.size());
        checkMessage(frame.data(), frame.size());
    }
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
    checkFrames(data + 1, size - 1);
    std::vector<CNetMessage> messages;
    fuzz::messagesOfStream(data + 1, size - 1, messages);
    if (!g_Levels.provide(messages))
        return 0;
    const int id = fuzz::joinServer(g_Peer);
    fuzz::announceEntities(g_Peer, id);
    CNetwork* network = CNetwork::get();
    const uint64_t before = network->bytesReceived();
    const size_t piece = 1 + data[0] % 64;
    size_t sent = 0;
    for (size_t at = 1; at < size && !g_Peer.closedByGame(); at += piece) {
        const size_t n = at + piece <= size ? piece : size - at;
        if (g_Peer.sendBytes(data + at, n))
            sent += n;
        fuzz::pumpGame();
    }
    fuzz::pumpUntil([&] { return g_Peer.closedByGame() || network->bytesReceived() >= before + sent; }, 5000,
                    &g_Peer);
    fuzz::stepAndLeave(g_Peer, id);
    g_Levels.removeAll();
    return 0;
}
