#ifndef VORBIX_NET_PEER_BUDGET_H
#define VORBIX_NET_PEER_BUDGET_H

// How much of something (log lines, texts) each peer may cause per window
// of time, so that one peer cannot fill a log or a disk.

#include <map>

class CPeerBudget {
public:
    CPeerBudget(int limit, unsigned windowMs) : m_iLimit(limit), m_uWindowMs(windowMs) {}

    enum EVerdict { WITHIN, JUST_OVER, OVER };

    // Spends one unit of `peer`'s budget at `nowMs`: WITHIN while the window
    // has room, JUST_OVER for the first unit beyond it, OVER after that.
    EVerdict spend(int peer, unsigned nowMs)
    {
        CWindow& w = m_Windows[peer];
        if (w.count == 0 || nowMs - w.start >= m_uWindowMs) {
            w.start = nowMs;
            w.count = 0;
        }
        ++w.count;
        if (w.count <= m_iLimit)
            return WITHIN;
        return w.count == m_iLimit + 1 ? JUST_OVER : OVER;
    }

    void forget(int peer) { m_Windows.erase(peer); }

private:
    struct CWindow {
        unsigned start = 0;
        int count = 0;
    };
    int m_iLimit;
    unsigned m_uWindowMs;
    std::map<int, CWindow> m_Windows;
};

#endif
