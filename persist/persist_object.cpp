#include "persist/persist_object.h"

#include <cstring>
#include <istream>
#include <map>
#include <ostream>

#include "persist/persist_factory.h"

int IPersistObject::s_iSaveIdCounter = 0;

IPersistType::~IPersistType() = default;

IPersistObject::IPersistObject() : m_iId(-1), m_bHasSaveId(false), m_iSaveId(-1), m_pFactory(CPersistFactory::get())
{
    m_pFactory->registerObject(this);
    if (isDynamic()) {
        m_bHasSaveId = false;
        m_iSaveId = -1;
    } else {
        // A data object's save id is its data index, fixed for its life.
        m_iSaveId = m_iId;
        m_bHasSaveId = true;
    }
}

IPersistObject::IPersistObject(const CPersistLoadTag&)
    : m_iId(-1), m_bHasSaveId(false), m_iSaveId(-1), m_pFactory(CPersistFactory::get())
{
}

IPersistObject::IPersistObject(const IPersistObject&) : IPersistObject() {}

IPersistObject& IPersistObject::operator=(const IPersistObject&) { return *this; }

IPersistObject::~IPersistObject() { m_pFactory->unregisterObject(this); }

void IPersistObject::loadCustom(std::istream&) {}

void IPersistObject::saveCustom(std::ostream&) {}

std::list<IPersistPointer*> IPersistObject::persistMembers(const char*, const CPersistTexts&, std::ostream*)
{
    return {};
}

IPersistType* IPersistObject::getType()
{
    throw CPersistException(
        "IPersistObject: Object has no type id !!\n\tPlease use PERSIST_ID macro to create a type id for your objects.");
}

int IPersistObject::getId() const
{
    if (m_iId < 0) {
        throw CPersistException("IPersistObject: trying to access undefined id !");
    }
    return m_iId;
}

int IPersistObject::getSaveId()
{
    if (isDynamic()) {
        // A negative id or one from an earlier, longer save was not given
        // in this save.
        if (m_iSaveId < 0 || m_iSaveId >= s_iSaveIdCounter) {
            throw CPersistException("IPersistObject: requested an invalid save id !");
        }
    }
    return m_iSaveId;
}

namespace {

// Created on first use: types register themselves during static
// initialisation, in an order no one controls. Never destroyed, so a type
// object destroyed late at exit still finds it.
std::map<std::string, IPersistType*>& registry()
{
    static auto* types = new std::map<std::string, IPersistType*>();
    return *types;
}

}  // namespace

void persistRegisterType(IPersistType* type)
{
    if (type && type->m_Name) {
        registry()[type->m_Name] = type;
    }
}

void persistUnregisterType(IPersistType* type)
{
    if (!type || !type->m_Name) {
        return;
    }
    auto it = registry().find(type->m_Name);
    if (it != registry().end() && it->second == type) {
        registry().erase(it);
    }
}

IPersistType* persistFindType(const char* name)
{
    if (!name) {
        return nullptr;
    }
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<IPersistType*> persistRegisteredTypes()
{
    std::vector<IPersistType*> types;
    for (const auto& entry : registry()) {
        types.push_back(entry.second);
    }
    return types;
}
