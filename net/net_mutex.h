#ifndef VORBIX_NET_NET_MUTEX_H
#define VORBIX_NET_NET_MUTEX_H

// The transport's recursive mutex. A lock attempt that fails is repeated,
// but not after 1000 ms have passed since the first; a mutex that could not
// be created makes lock and unlock do nothing, so the transport still runs.

struct SDL_mutex;

class CNetMutex {
public:
    enum { LOCK_TIMEOUT_MS = 1000 };

    CNetMutex();
    ~CNetMutex();
    CNetMutex(const CNetMutex&) = delete;
    CNetMutex& operator=(const CNetMutex&) = delete;

    bool exists() const { return m_pMutex != nullptr; }
    // False when the lock kept failing for LOCK_TIMEOUT_MS.
    bool lock();
    bool unlock();

private:
    SDL_mutex* m_pMutex;
};

// Holds a CNetMutex for a scope. On the main thread a lock that times out
// throws "CNetwork: mutex lock timeout !"; a reader thread must not throw, so
// it asks whether the lock was taken.
class CNetLock {
public:
    enum EMode { THROW_ON_TIMEOUT, REPORT_TIMEOUT };
    explicit CNetLock(CNetMutex& mutex, EMode mode = THROW_ON_TIMEOUT);
    ~CNetLock();
    CNetLock(const CNetLock&) = delete;
    CNetLock& operator=(const CNetLock&) = delete;
    bool locked() const { return m_bLocked; }

private:
    CNetMutex& m_Mutex;
    bool m_bLocked;
};

#endif
