#include "net/network.h"

#include <cstdio>

#include "math/exception.h"

CNetwork* CNetwork::get()
{
    static CNetwork* s_pNetwork = new CNetwork();
    return s_pNetwork;
}

// The transport's sockets and reader threads come with the network game; until
// then a request for one is refused clearly instead of pretending to connect.
void CNetwork::startServer()
{
    std::fprintf(stderr, "CNetwork::startServer - network games are not available in this build\n");
    throw CException("Network games are not available in this build of Vorbix.");
}

void CNetwork::startClient(const char* hostname)
{
    std::fprintf(stderr, "CNetwork::startClient(%s) - network games are not available in this build\n",
                 hostname ? hostname : "");
    throw CException("Network games are not available in this build of Vorbix.");
}

void CNetwork::processMessages() {}

int CNetwork::send(int /*transport*/, int /*dest*/, uint32_t /*type*/, const void* /*data*/, int /*size*/)
{
    return isActive() ? -1 : 0;
}

int CNetwork::serverSend(int /*transport*/, int /*dest*/, CNetMessage& /*message*/, bool /*keepSender*/)
{
    return isActive() ? -1 : 0;
}
