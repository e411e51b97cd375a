#include "net/net_mutex.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mutex.h>

#include <cstdio>

#include "math/exception.h"
#include "platform/ticks_raw.h"

// SDL's mutexes are recursive: a handler inside processMessages() that
// delivers to the own queue takes the queue mutex again on the same thread.
CNetMutex::CNetMutex() : m_pMutex(SDL_CreateMutex())
{
    if (!m_pMutex)
        std::fprintf(stderr, "CNetwork - SDL_CreateMutex: %s\n", SDL_GetError());
}

CNetMutex::~CNetMutex()
{
    if (m_pMutex)
        SDL_DestroyMutex(m_pMutex);
}

// The time limit follows the operating system's clock, never the game's
// controllable one: a test that stops game time must not stop the network.
bool CNetMutex::lock()
{
    if (!m_pMutex)
        return true;
    const unsigned start = rawTicksMs();
    while (SDL_mutexP(m_pMutex) != 0) {
        if (rawTicksMs() - start >= LOCK_TIMEOUT_MS)
            return false;
        SDL_Delay(1);
    }
    return true;
}

bool CNetMutex::unlock() { return !m_pMutex || SDL_mutexV(m_pMutex) == 0; }

CNetLock::CNetLock(CNetMutex& mutex, EMode mode) : m_Mutex(mutex), m_bLocked(mutex.lock())
{
    if (!m_bLocked) {
        std::fprintf(stderr, "CNetwork: mutex lock timeout !\n");
        if (mode == THROW_ON_TIMEOUT)
            throw CException("CNetwork: mutex lock timeout !");
    }
}

// A destructor must not throw: an unlock fault is reported, not raised.
CNetLock::~CNetLock()
{
    if (m_bLocked && !m_Mutex.unlock())
        std::fprintf(stderr, "CNetwork: mutex unlock fault !\n");
}
