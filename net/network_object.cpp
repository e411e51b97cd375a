/*
 * Ties both halves of a replicated object to the game's tables: each destructor takes its object
 * out, and a ghost owns a copy of its creation bytes.
 */
#include "net/network_object.h"

#include <cstring>

#include "net/network_game.h"

IGhost::IGhost()
    : m_pGhostGame(nullptr), m_iGhostId(-1), m_iGhostType(-1), m_pGhostData(nullptr), m_iGhostDataSize(0),
      m_iGhostOwner(-1), m_bGhostUpdated(false)
{
}

IGhost::IGhost(int type, int id, const void* data, int size)
    : m_pGhostGame(nullptr), m_iGhostId(id), m_iGhostType(type), m_pGhostData(nullptr), m_iGhostDataSize(0),
      m_iGhostOwner(-1), m_bGhostUpdated(false)
{
    // Null or empty data leaves the pointer null and the size 0, so the two agree.
    if (data && size > 0) {
        m_pGhostData = new unsigned char[size];
        std::memcpy(m_pGhostData, data, size);
        m_iGhostDataSize = size;
    }
}

IGhost::~IGhost()
{
    // The derived part is already destroyed here, so removeGhost() cannot reach its overrides.
    if (m_pGhostGame && m_iGhostId >= 0)
        m_pGhostGame->removeGhost(this);
    delete[] m_pGhostData;
}

void IGhost::onUpdate(const void* data, int size)
{
    // Short records get here too, so unpackState() must check the size itself.
    unpackState(data, size);
    // A record too short to be applied leaves the replica where it waits.
    if (data && size >= stateSize())
        m_bGhostUpdated = true;
}

IGhostMaster::IGhostMaster()
    : m_pMasterGame(nullptr), m_iMasterId(-1), m_iMasterType(-1), m_iTransport(TRANSPORT_UDP), m_bSendNow(false)
{
}

IGhostMaster::~IGhostMaster()
{
    // Id 0 counts as registered; -1 does not.
    if (m_pMasterGame && m_iMasterId >= 0)
        m_pMasterGame->unregisterGhostMaster(this);
}
