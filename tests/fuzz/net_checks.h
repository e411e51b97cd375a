#ifndef VORBIX_TESTS_FUZZ_NET_CHECKS_H
#define VORBIX_TESTS_FUZZ_NET_CHECKS_H

// The decoding of one received message and of the transport's payloads,
// with the round trip each has.

#include <vector>

#include "net/ghost_messages.h"
#include "net/net_wire.h"
#include "tests/fuzz/fuzz_support.h"

// The round trips of one message as the wire carries it and of the
// transport payloads it may hold.
inline void checkMessage(const unsigned char* data, size_t size)
{
    CNetMessage message;
    if (!decodeMessage(data, size, message))
        return;
    std::vector<unsigned char> bytes;
    encodeMessage(message, bytes);
    fuzz::check(bytes == std::vector<unsigned char>(data, data + size), "a message changed on a round trip");
    if (message.type == NG_MSG_NEW_GHOST) {
        CNewGhost announcement;
        decodeNewGhost(message.payload.data(), message.payload.size(), announcement);
    }
    stampSender(message, 7);

    const unsigned char* payload = data + NTWRK_HEADER_SIZE;
    const size_t length = size - NTWRK_HEADER_SIZE;
    std::vector<unsigned char> out;
    uint8_t id = 0;
    uint16_t port = 0;
    if (decodeWelcome(payload, length, id)) {
        encodeWelcome(id, out);
        fuzz::check(out == std::vector<unsigned char>(payload, payload + length), "welcome round trip");
    }
    // Padding bytes are not kept: these round trips compare the values.
    if (decodeUdpPort(payload, length, port, id)) {
        out.clear();
        encodeUdpPort(port, id, out);
        uint16_t port2 = 0;
        uint8_t id2 = 0;
        fuzz::check(decodeUdpPort(out.data(), out.size(), port2, id2) && port2 == port && id2 == id,
                    "UDP port round trip");
    }
    std::vector<CNetClientRecord> records;
    if (decodeClientList(payload, length, records)) {
        out.clear();
        for (const CNetClientRecord& r : records)
            encodeClientRecord(r, out);
        std::vector<CNetClientRecord> again;
        bool same = decodeClientList(out.data(), out.size(), again) && again.size() == records.size();
        for (size_t i = 0; same && i < records.size(); ++i)
            same = again[i].host == records[i].host && again[i].port == records[i].port && again[i].id == records[i].id;
        fuzz::check(same, "client list round trip");
    }
    CNetMessage inner;
    if (decodeRelay(payload, length, inner)) {
        out.clear();
        encodeMessage(inner, out);
        fuzz::check(out == std::vector<unsigned char>(payload, payload + length), "relay round trip");
    }
}

#endif
