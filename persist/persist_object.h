#ifndef VORBIX_PERSIST_PERSIST_OBJECT_H
#define VORBIX_PERSIST_PERSIST_OBJECT_H

// The base of every persistent class, its type descriptor and the binder
// through which the loader fills pointer members.

#include <iosfwd>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include "persist/persist_exception.h"
#include "persist/persist_texts.h"

class CPersistFactory;
class IPersistObject;

// Tag of the load constructor (a constructor that registers nothing).
struct CPersistLoadTag {};

// How an object came to be. The kind is decided lazily: an object is an
// instance unless it was registered while the factory was in data mode.
class MAllocType {
public:
    bool isDynamic()
    {
        if (!m_bKnown) {
            m_bKnown = true;
            m_bDynamic = true;
        }
        return m_bDynamic;
    }
    void setAsData()
    {
        m_bDynamic = false;
        m_bKnown = true;
    }

protected:
    bool m_bDynamic = false;
    bool m_bKnown = false;
};

// Fills one pointer member (or one element of a pointer sequence).
class IPersistPointer {
public:
    virtual ~IPersistPointer() = default;
    virtual void set(IPersistObject* object) = 0;
};

class IPersistType {
public:
    virtual ~IPersistType();
    virtual IPersistObject* create() = 0;
    virtual IPersistObject* create(const CPersistLoadTag& tag) = 0;

    const char* m_Name = nullptr;
};

class IPersistObject : public MAllocType {
public:
    IPersistObject();
    explicit IPersistObject(const CPersistLoadTag& tag);
    // A copy is a new object with its own table entry; assignment copies the
    // application's members only, never the identity in the tables.
    IPersistObject(const IPersistObject& other);
    IPersistObject& operator=(const IPersistObject& other);

    virtual void onPersistCreate() {}
    virtual void loadCustom(std::istream& in);
    virtual void onPersistLoaded() {}
    virtual void persistHook() {}
    virtual void saveCustom(std::ostream& out);
    virtual void persistHook2(int, void*) {}
    // Written by PERSIST_MEMBERS_BEGIN ... PERSIST_MEMBERS_END.
    virtual std::list<IPersistPointer*> persistMembers(const char* name, const CPersistTexts& values,
                                                       std::ostream* out);
    virtual ~IPersistObject();
    virtual IPersistType* getType();

    int getId() const;
    int getSaveId();
    bool hasSaveId() const { return m_bHasSaveId; }

    // Process-wide: the save ids handed out in the current (or last) save.
    static int s_iSaveIdCounter;

protected:
    int m_iId;
    bool m_bHasSaveId;
    int m_iSaveId;
    CPersistFactory* m_pFactory;

    friend class CPersistFactory;
    friend class CPersistSaveScope;
};

// The type registry: name -> type, in byte order of the names; a later
// registration of a name replaces the earlier one.
void persistRegisterType(IPersistType* type);
void persistUnregisterType(IPersistType* type);
IPersistType* persistFindType(const char* name);
std::vector<IPersistType*> persistRegisteredTypes();

template <class T>
class CPersistType : public IPersistType {
    static_assert(std::is_base_of_v<IPersistObject, T>, "persistent classes derive from IPersistObject");

public:
    explicit CPersistType(const char* name)
    {
        m_Name = name;
        persistRegisterType(this);
    }
    ~CPersistType() override { persistUnregisterType(this); }
    CPersistType(const CPersistType&) = delete;
    CPersistType& operator=(const CPersistType&) = delete;

    IPersistObject* create() override { return static_cast<IPersistObject*>(new T()); }
    IPersistObject* create(const CPersistLoadTag& tag) override
    {
        if constexpr (std::is_constructible_v<T, const CPersistLoadTag&>) {
            return static_cast<IPersistObject*>(new T(tag));
        } else {
            (void)tag;
            throw CPersistException("CPersistType: %s has no load constructor !", m_Name);
        }
    }
};

// In the class body, in a public section: the class's type and getType().
#define PERSIST_ID(Class)                          \
    static CPersistType<Class> s_PersistType;      \
    IPersistType* getType() override { return &s_PersistType; }

// Once, at namespace scope in one .cpp file: defines the type object, which
// registers the class under its own name during static initialisation.
#define PERSIST_TYPE(Class) CPersistType<Class> Class::s_PersistType(#Class);

#endif
