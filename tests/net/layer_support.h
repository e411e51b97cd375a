/*
 * Lets a test follow replication by reading a list of strings. The layer builds a CTestGhost for
 * each announced object and hands it a pointer to its own log, so the ghost's kill line and the
 * layer's build, deleted and synced lines land in one list in the order they happened. Masters and
 * ghosts share the same 4-byte state, which makes a value set on a master directly comparable with
 * its replicas.
 */
#ifndef VORBIX_TESTS_NET_LAYER_SUPPORT_H
#define VORBIX_TESTS_NET_LAYER_SUPPORT_H

// A participant's replication layer with a game of its own that builds
// plain replicas and keeps a record of what happened to them.

#include <cstring>
#include <string>
#include <vector>

#include "net/ghost_messages.h"
#include "net/network_game.h"

// An object with a 4-byte state: its value.
struct CTestObject : public virtual INetworkObject {
    int m_iValue = 0;
    unsigned char m_State[4] = {0};
    int stateSize() override { return 4; }
    // The returned pointer leads into this object, so it lasts as long as the object does and the
    // next call overwrites what it shows.
    const void* packState() override
    {
        std::memcpy(m_State, &m_iValue, 4);
        return m_State;
    }
    void unpackState(const void* data, int size) override
    {
        // A shorter payload leaves the old value in place; bytes beyond the fourth are ignored.
        if (size >= 4)
            std::memcpy(&m_iValue, data, 4);
    }
};

struct CTestMaster : public IGhostMaster, public CTestObject {
    explicit CTestMaster(int type) { m_iMasterType = type; }
};

struct CTestGhost : public IGhost, public CTestObject {
    CTestGhost(int type, int id, const void* data, int size, std::vector<std::string>* log)
        : IGhost(type, id, data, size), m_pLog(log)
    {
        // Takes the value from the creation bytes, so a replica shows its master's value before
        // any update has arrived.
        unpackState(data, size);
    }
    void onUpdate(const void* data, int size) override
    {
        // The count tells one update from several that carry the same value.
        IGhost::onUpdate(data, size);
        ++m_iUpdates;
    }
    void onKill() override { m_pLog->push_back("kill " + std::to_string(m_iGhostId)); }
    std::vector<std::string>* m_pLog;
    int m_iUpdates = 0;
};

class CTestLayer : public INetworkGame {
public:
    explicit CTestLayer(CNetwork* network = CNetwork::get()) : INetworkGame(network) {}
    ~CTestLayer() override
    {
        // Walks a copy of the map, so the loop stays valid even if deleting a ghost changes
        // m_Ghosts. m_Log still exists at this point, since members are destroyed after this body.
        for (auto& entry : std::map<int, IGhost*>(m_Ghosts))
            delete entry.second;
    }
    IGhost* createGhost(int owner, int type, int id, const void* data, int size) override
    {
        // Stands for a type the game cannot build; it returns before logging, so no build line
        // appears.
        if (type == 99)
            return nullptr;
        m_Log.push_back("build " + std::to_string(id) + " type " + std::to_string(type) + " owner " +
                        std::to_string(owner));
        return new CTestGhost(type, id, data, size, &m_Log);
    }
    void onGhostKilled(IGhost* ghost) override
    {
        // The id has to be read before the delete; afterwards the pointer is dead for every
        // holder.
        m_Log.push_back("deleted " + std::to_string(ghost->m_iGhostId));
        delete ghost;
    }
    void onPeerSynced(int sender) override { m_Log.push_back("synced " + std::to_string(sender)); }

    CTestGhost* ghost(int id)
    {
        auto it = m_Ghosts.find(id);
        // The cast holds because createGhost builds nothing but CTestGhost.
        return it == m_Ghosts.end() ? nullptr : static_cast<CTestGhost*>(it->second);
    }

    std::vector<std::string> m_Log;
};

inline CNetMessage layerMessage(uint32_t type, int sender, const CBytes& payload)
{
    CNetMessage message;
    message.type = type;
    message.dest = NTWRK_DEST_OTHERS;
    message.sender = static_cast<uint8_t>(sender);
    message.payload = payload;
    return message;
}

// Same byte layout as packState, so the result can serve as creation or update data.
inline CBytes valueBytes(int value)
{
    CBytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

#endif
