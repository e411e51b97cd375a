#ifndef VORBIX_TESTS_NET_NET_ROUTES_H
#define VORBIX_TESTS_NET_NET_ROUTES_H

// The routing table of the transport, run over loopback and between test
// hosts alike: participant 0 is the server, 1 and 2 its clients.

#include <set>
#include <string>

#include "tests/net/net_test_support.h"

// One row per routing rule: who sends, over what, to whom; who receives it,
// with which sender id, through which callback.
struct CRoute {
    int from;  // 0 the server, 1 and 2 the clients
    int transport;
    int dest;
    std::set<int> receivers;
    bool serverCallback;  // onServerMessage instead of onMessage
};

// Sends one message per row from participants[from] and checks that exactly
// the row's receivers get it once, with the sender's id and the right callback.
inline void expectEveryRoute(const std::vector<CNetwork*>& participants, const std::vector<CTestUser*>& users)
{
    const CRoute routes[] = {
        {0, NTWRK_TCP, NTWRK_DEST_SERVER, {0}, true},
        {0, NTWRK_TCP, NTWRK_DEST_OTHERS, {1, 2}, false},
        {0, NTWRK_TCP, NTWRK_DEST_ALL, {0, 1, 2}, false},
        {0, NTWRK_TCP, 0, {0}, false},
        {0, NTWRK_TCP, 1, {1}, false},
        {0, NTWRK_TCP, 2, {2}, false},
        {0, NTWRK_UDP, NTWRK_DEST_SERVER, {0}, true},
        {0, NTWRK_UDP, NTWRK_DEST_OTHERS, {1, 2}, false},
        {0, NTWRK_UDP, NTWRK_DEST_ALL, {0, 1, 2}, false},
        {0, NTWRK_UDP, 0, {0}, false},
        {0, NTWRK_UDP, 1, {1}, false},
        {0, NTWRK_UDP, 2, {2}, false},
        {1, NTWRK_TCP, NTWRK_DEST_SERVER, {0}, true},
        {1, NTWRK_TCP, NTWRK_DEST_OTHERS, {0, 2}, false},
        {1, NTWRK_TCP, NTWRK_DEST_ALL, {0, 1, 2}, false},
        {1, NTWRK_TCP, 1, {1}, false},
        {1, NTWRK_TCP, 2, {2}, false},
        {1, NTWRK_TCP, 0, {0}, false},
        {1, NTWRK_UDP, NTWRK_DEST_SERVER, {0}, true},
        {1, NTWRK_UDP, NTWRK_DEST_OTHERS, {0, 2}, false},
        {1, NTWRK_UDP, 2, {2}, false},
        {2, NTWRK_TCP, NTWRK_DEST_OTHERS, {0, 1}, false},
        {2, NTWRK_TCP, 1, {1}, false},
        {2, NTWRK_UDP, NTWRK_DEST_SERVER, {0}, true},
        {2, NTWRK_UDP, NTWRK_DEST_OTHERS, {0, 1}, false},
        {2, NTWRK_UDP, NTWRK_DEST_ALL, {0, 1, 2}, false},
        {2, NTWRK_UDP, 2, {2}, false},
        {2, NTWRK_UDP, 1, {1}, false},
        {2, NTWRK_UDP, 0, {0}, false},
    };
    uint32_t type = 1000;
    for (const CRoute& route : routes) {
        ++type;
        SCOPED_TRACE(::testing::Message() << "from " << route.from << (route.transport == NTWRK_TCP ? " TCP" : " UDP")
                                          << " to " << route.dest);
        const std::string text = "payload " + std::to_string(type);
        ASSERT_EQ(0, (*participants[route.from]).send(route.transport, route.dest, type, text.data(), int(text.size())));
        ASSERT_TRUE(pumpUntil(participants, [&] {
            for (int r : route.receivers)
                if (users[r]->messagesOfType(type).empty())
                    return false;
            return true;
        }));
        // Time for a copy that should not exist to show up.
        pumpFor(participants, 100);
        for (int participant = 0; participant < 3; ++participant) {
            const std::vector<CNetEvent> got = users[participant]->messagesOfType(type);
            if (!route.receivers.count(participant)) {
                EXPECT_TRUE(got.empty()) << "participant " << participant << " received it";
                continue;
            }
            ASSERT_EQ(1u, got.size()) << "participant " << participant;
            EXPECT_EQ(route.serverCallback, got[0].kind == CNetEvent::SERVER_MESSAGE) << "participant " << participant;
            EXPECT_EQ(route.from, got[0].message.sender) << "participant " << participant;
            EXPECT_EQ(text, std::string(got[0].message.payload.begin(), got[0].message.payload.end()));
        }
    }
}

#endif
