#ifndef VORBIX_NET_NETWORK_OBJECT_H
#define VORBIX_NET_NETWORK_OBJECT_H

// Replicated objects. A ghost master is an object this participant simulates;
// every other participant holds a ghost of it, built from the master's
// announcement and kept up to date by its state updates.

class INetworkGame;

// The serialised state of an object; a virtual base of both sides, so an
// entity that is master and ghost class at once has one state.
class INetworkObject {
public:
    virtual ~INetworkObject() {}
    virtual int stateSize() = 0;
    virtual const void* packState() = 0;
    virtual void unpackState(const void* data, int size) = 0;
};

class IGhost : public virtual INetworkObject {
public:
    IGhost();
    IGhost(int type, int id, const void* data, int size);
    ~IGhost() override;

    // Applies the master's state; an override calls this one.
    virtual void onUpdate(const void* data, int size);
    virtual void onMasterMessage(const int* /*header*/, const void* /*data*/, int /*size*/) {}
    virtual int getCreationDataSize() { return m_iGhostDataSize; }
    virtual const void* getCreationData() { return m_pGhostData; }
    virtual void onGhostCreated() {}
    virtual void onKill() {}

    // False until the master's first state update has been applied: until
    // then the replica only holds its announcement and waits below the floor,
    // and nothing may touch it.
    bool hasFirstUpdate() const { return m_bGhostUpdated; }

    INetworkGame* m_pGhostGame;
    int m_iGhostId;
    int m_iGhostType;
    unsigned char* m_pGhostData;
    int m_iGhostDataSize;
    int m_iGhostOwner;
    bool m_bGhostUpdated;

    IGhost(const IGhost&) = delete;
    IGhost& operator=(const IGhost&) = delete;
};

class IGhostMaster : public virtual INetworkObject {
public:
    enum { TRANSPORT_UDP = 1, TRANSPORT_TCP = 2 };

    IGhostMaster();
    ~IGhostMaster() override;

    virtual const void* getUpdateData() { return packState(); }
    virtual int getUpdateSize() { return stateSize(); }
    virtual const void* getMasterCreationData() { return packState(); }
    virtual int getMasterCreationSize() { return stateSize(); }
    virtual void onGhostMessage(int /*sender*/, const int* /*header*/, const void* /*data*/, int /*size*/) {}

    INetworkGame* m_pMasterGame;
    int m_iMasterId;
    int m_iMasterType;
    int m_iTransport;
    bool m_bSendNow;
};

#endif
