#ifndef VORBIX_LAUNCHER_DISCOVERY_HOST_H
#define VORBIX_LAUNCHER_DISCOVERY_HOST_H

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "launcher/answer_limiter.h"
#include "launcher/discovery_datagram.h"
#include "platform/udp_socket.h"

// Advertises one hosted session: a thread of its own answers every valid
// query on the discovery port with the session's instance id and name, at
// most CAnswerLimiter::ANSWERS_PER_SECOND a second to any one sender. The
// thread touches only its socket and the limiter; start() and stop() belong
// to the dialog's thread.
class CDiscoveryHost {
public:
    CDiscoveryHost() : m_bStop(false), m_bRunning(false) {}
    ~CDiscoveryHost() { stop(); }
    CDiscoveryHost(const CDiscoveryHost&) = delete;
    CDiscoveryHost& operator=(const CDiscoveryHost&) = delete;

    // False when the port cannot be bound; `error` is then the system's code.
    bool start(std::uint16_t port, const std::string& name, int& error);
    void stop();
    bool isRunning() const { return m_bRunning; }
    std::uint16_t port() const { return m_socket.localPort(); }
    const CGuid& instance() const { return m_instance; }

private:
    void answerQueries();

    CUdpSocket m_socket;
    CGuid m_instance;
    std::string m_sName;
    CAnswerLimiter m_limiter;
    std::atomic<bool> m_bStop;
    bool m_bRunning;
    std::thread m_thread;
};

#endif
