// The walk over a parsed document: each node drives the factory's tables and
// the current object's members.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "persist/persist_factory.h"
#include "persist/persist_xml.h"

using persist_xml::attribute;
using persist_xml::isNamed;
using persist_xml::nodeName;

namespace {

using CBinder = std::unique_ptr<IPersistPointer>;

// Takes over raw binders so that they are deleted however the caller leaves. The vector is
// reserved first, so emplace_back has no reallocation that could throw halfway and strand the
// pointers not yet wrapped.
std::vector<CBinder> own(std::list<IPersistPointer*> binders)
{
    std::vector<CBinder> owned;
    owned.reserve(binders.size());
    for (IPersistPointer* binder : binders) {
        owned.emplace_back(binder);
    }
    return owned;
}

std::string required(xmlNode* node, const char* name, const char* where = "xmlLoadLoop")
{
    std::optional<std::string> value = attribute(node, name);
    if (!value) {
        throw CPersistException("PERSIST::%s - missing attribute %s in %s", where, name, nodeName(node));
    }
    return *value;
}

// Ids and sizes must be whole decimal numbers; "12abc" is as corrupt as "abc".
long long parseWhole(const std::string& text, xmlNode* node, const char* name, long long lo, long long hi,
                     const char* where)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno only when it fails and never clears it, so an ERANGE left by an earlier
    // call would condemn a good number.
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    // Trailing white space is accepted: "12 " moves end on to the terminator and gives 12.
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) {
        ++end;
    }
    // The ERANGE test is needed beside the bounds: strtoll clamps 9223372036854775808 to
    // LLONG_MAX, which the upper bound of requiredSize would let through.
    if (end == start || *end != '\0' || errno == ERANGE || v < lo || v > hi) {
        throw CPersistException("PERSIST::%s - invalid number (%.64s) in attribute %s of %s", where,
                                text.c_str(), name, nodeName(node));
    }
    return v;
}

// The range handed to parseWhole makes the cast lossless. Negative numbers pass, because their
// meaning depends on the caller: a null pointer for ptr and ptrelement, a corrupted id for
// instance and data.
int requiredInt(xmlNode* node, const char* name, const char* where = "xmlLoadLoop")
{
    return static_cast<int>(parseWhole(required(node, name, where), node, name, INT_MIN, INT_MAX, where));
}

// The callers drop the result. The attribute must be present and well formed, but storage is sized
// from the nodes actually found, so size="5" over three elements still hands over three texts.
long long requiredSize(xmlNode* node)
{
    return parseWhole(required(node, "size"), node, "size", 0, LLONG_MAX, "xmlLoadLoop");
}

// Member elements need an object to go to; a document that has them at the
// top level was not written by us.
void requireCurrent(const IPersistObject* current, xmlNode* node)
{
    if (current) {
        return;
    }
    std::optional<std::string> name = attribute(node, "name");
    if (name) {
        throw CPersistException("PERSIST::xmlLoadLoop - %s (%.128s) outside an object !", nodeName(node),
                                name->c_str());
    }
    throw CPersistException("PERSIST::xmlLoadLoop - %s outside an object !", nodeName(node));
}

// With a name in `only`, just the children of that name count and skipText is ignored. With null,
// every child counts, less text and comment nodes if skipText is set: two instances with white
// space around them count as 2.
std::size_t countChildren(const xmlNode* node, const char* only, bool skipText)
{
    std::size_t count = 0;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (only ? isNamed(child, only) : !(skipText && (isNamed(child, "text") || isNamed(child, "comment")))) {
            ++count;
        }
    }
    return count;
}

// Used while an error message is being put together, so a persist exception from getType() is
// swallowed; otherwise it would replace the error being reported. The name is borrowed from the
// type.
const char* typeNameOf(IPersistObject* object)
{
    try {
        IPersistType* type = object->getType();
        if (type && type->m_Name) {
            return type->m_Name;
        }
    } catch (const CPersistException&) {
    }
    return "?";
}

}  // namespace

void CPersistFactory::xmlLoadLoop(xmlNode* node, IPersistObject* current, int depth)
{
    // The walk recurses once for each nested section or object, so this limit bounds the stack
    // that a document can use.
    if (depth > MAX_DEPTH) {
        throw CPersistException("PERSIST::xmlLoadLoop - document nested too deeply (more than %d levels) !",
                                static_cast<int>(MAX_DEPTH));
    }
    for (; node; node = node->next) {
        const char* name = nodeName(node);
        // Skipped nodes are passed over with their children, so a persist element met here loads
        // nothing and the walk has to start below it. Text and comment nodes must be let through
        // before the element check that follows, which would reject them.
        if (isNamed(node, "persist") || isNamed(node, "type") || isNamed(node, "version") ||
            isNamed(node, "comment") || isNamed(node, "text")) {
            continue;
        }
        if (node->type != XML_ELEMENT_NODE) {
            throw CPersistException("PERSIST::xmlLoadLoop - Unknown XML node (%s) !", name);
        }
        if (isNamed(node, "application")) {
            // The children are checked by name only; their text is not read here.
            for (xmlNode* child = node->children; child; child = child->next) {
                if (!(isNamed(child, "type") || isNamed(child, "version") || isNamed(child, "comment") ||
                      isNamed(child, "text"))) {
                    throw CPersistException("PERSIST::xmlLoadLoop - Unknown XML node (%s) !", nodeName(child));
                }
            }
        } else if (isNamed(node, "persist_objects")) {
            // A second section would drop the instances of the first.
            if (++m_iObjectSections > 1) {
                throw CPersistException("PERSIST::xmlLoadLoop - more than one persist_objects section !");
            }
            // It sizes the table afresh: instances already in it would be
            // dropped from the table and never freed.
            if (!m_Instances.empty()) {
                throw CPersistException("PERSIST::xmlLoadLoop - persist_objects section after other instances !");
            }
            // Comments are not instances: counting them would leave holes.
            m_Instances.assign(countChildren(node, nullptr, true), nullptr);
            // Passing no current object makes requireCurrent reject a member that lies directly in
            // the section. The null slots just made mean "not loaded yet" to loadInstanceNode and
            // resolveInstancePointer.
            xmlLoadLoop(node->children, nullptr, depth + 1);
        } else if (isNamed(node, "persist_datas")) {
            xmlLoadLoop(node->children, nullptr, depth + 1);
        } else if (isNamed(node, "persist_instances")) {
            // Ids in this section count from 0, so they are shifted past the instances already in
            // the table: with 10 there, id 2 lands in slot 12. The base has to be read before the
            // resize, and the outer one is put back for the siblings that follow.
            const int outerBase = m_iIdBase;
            m_iIdBase = static_cast<int>(m_Instances.size());
            m_Instances.resize(m_Instances.size() + countChildren(node, "instance", false), nullptr);
            xmlLoadLoop(node->children, nullptr, depth + 1);
            m_iIdBase = outerBase;
        } else if (isNamed(node, "instance")) {
            loadInstanceNode(node, depth);
        } else if (isNamed(node, "data")) {
            loadDataNode(node, depth);
        } else if (isNamed(node, "member")) {
            requireCurrent(current, node);
            const std::string member = required(node, "name");
            CPersistTexts values;
            persist_xml::appendNodeText(values.open(), node, persist_xml::isLatin1(node->doc));
            values.close();
            // A plain member has no use for binders; own() is called only so that any returned are
            // deleted.
            own(current->persistMembers(member.c_str(), values, nullptr));
        } else if (isNamed(node, "sequence")) {
            requireCurrent(current, node);
            const std::string member = required(node, "name");
            requiredSize(node);
            CPersistTexts values;
            xmlLoadLoopElement(node->children, values);
            own(current->persistMembers(member.c_str(), values, nullptr));
        } else if (isNamed(node, "ptr")) {
            requireCurrent(current, node);
            loadPointerNode(node, current);
        } else if (isNamed(node, "ptrsequence")) {
            requireCurrent(current, node);
            loadPointerSequenceNode(node, current);
        } else if (isNamed(node, "custom")) {
            requireCurrent(current, node);
            std::istringstream in(persist_xml::nodeText(node));
            current->loadCustom(in);
        } else {
            throw CPersistException("PERSIST::xmlLoadLoop - Unknown XML node (%s) !", name);
        }
    }
}

// Loads one object in a fixed order: check the id, create, enter it in the table, satisfy the
// pointers that waited for it, then read its children. As the table entry comes before the
// children, a pointer from the object to itself, or from a nested instance back to it, resolves at
// once.
void CPersistFactory::loadInstanceNode(xmlNode* node, int depth)
{
    const int fileId = requiredInt(node, "id");
    const std::string typeName = required(node, "type");
    // Checked against the table before anything is created: an id outside
    // it (or negative) would write past the table.
    const long long id = static_cast<long long>(fileId) + m_iIdBase;
    // fileId is tested on its own because the base can hide a negative one: -1 with a base of 10
    // gives 9, a slot of an earlier section. The sum is made in long long, so a file id near
    // INT_MAX cannot overflow it.
    if (fileId < 0 || id >= static_cast<long long>(m_Instances.size())) {
        throw CPersistException("CPersistFactory::xmlLoadLoop - corrupted instance id (%d)", fileId);
    }
    if (m_Instances[id]) {
        throw CPersistException("CPersistFactory::xmlLoadLoop - duplicate instance id (%d)", fileId);
    }
    IPersistType* type = persistFindType(typeName.c_str());
    if (!type) {
        throw CPersistException("CPersistFactory: type %.256s not found in registred types !", typeName.c_str());
    }
    IPersistObject* object = type->create();
    if (!object) {
        throw CPersistException("CPersistFactory: type %.256s created no object !", typeName.c_str());
    }
    m_Created.insert(object);
    object->m_iId = static_cast<int>(id);
    m_Instances[id] = object;
    object->onPersistCreate();

    auto waiting = m_Pending.find(static_cast<int>(id));
    if (waiting != m_Pending.end()) {
        // The binders leave m_Pending before any is set, so the iterator is finished with by the
        // time member code runs. If one set() throws, the vector still deletes them all.
        std::vector<CBinder> binders = own(std::move(waiting->second));
        m_Pending.erase(waiting);
        for (CBinder& binder : binders) {
            binder->set(object);
        }
    }
    xmlLoadLoop(node->children, object, depth + 1);
}

// Data objects are not created by the load: the element fills an object already in m_Datas. The id
// is a direct index into that table, and m_iIdBase does not apply.
void CPersistFactory::loadDataNode(xmlNode* node, int depth)
{
    const int id = requiredInt(node, "id");
    if (id < 0 || static_cast<std::size_t>(id) >= m_Datas.size()) {
        throw CPersistException("CPersistFactory::xmlLoadLoop - corrupted data id (%d)", id);
    }
    if (!m_Datas[id]) {
        throw CPersistException("CPersistFactory::xmlLoadLoop - IPersistObject (%d) was unregistred before loading !",
                                id);
    }
    xmlLoadLoop(node->children, m_Datas[id], depth + 1);
}

// Takes ownership of the binder on every path. The id is a table index with the base already
// added, or negative for a null pointer.
void CPersistFactory::resolveInstancePointer(int id, IPersistPointer* binder)
{
    CBinder owned(binder);
    if (id < 0) {
        owned->set(nullptr);
        return;
    }
    if (static_cast<std::size_t>(id) < m_Instances.size() && m_Instances[id]) {
        owned->set(m_Instances[id]);
        return;
    }
    // The target is not loaded yet, so the member holds null until loadInstanceNode reaches that
    // id and sets the binder again. An id past the end of the table waits too, since a later
    // persist_instances section may extend it.
    owned->set(nullptr);
    m_Pending[id].push_back(owned.release());
}

namespace {

// A negative id is a null pointer; the data table is never read past its end.
IPersistObject* dataTarget(const std::vector<IPersistObject*>& datas, int id)
{
    // An empty slot gives null as well, whereas an index past the end is an error.
    if (id < 0) {
        return nullptr;
    }
    if (static_cast<std::size_t>(id) >= datas.size()) {
        throw CPersistException("CPersistFactory::xmlLoadLoop - corrupted data id (%d)", id);
    }
    return datas[id];
}

}  // namespace

void CPersistFactory::loadPointerNode(xmlNode* node, IPersistObject* current)
{
    const std::string member = required(node, "name");
    int id = requiredInt(node, "id");
    const std::optional<std::string> mem = attribute(node, "mem");
    // Without texts or an output stream, the call is made only for its binders. Exactly one must
    // come back, as a ptr node carries a single id.
    std::vector<CBinder> binders = own(current->persistMembers(member.c_str(), CPersistTexts(), nullptr));
    if (binders.empty()) {
        throw CPersistException("PERSIST::xmlLoadLoop - ptr %.256s undefined !", member.c_str());
    }
    if (binders.size() > 1) {
        throw CPersistException("PERSIST::xmlLoadLoop - multiple definition of ptr %.256s !", member.c_str());
    }
    // Any mem other than "object", or none at all, selects the data table. In a ptrsequence the
    // default is the other way round: only "data" selects it.
    if (mem && *mem == "object") {
        noteInstancePointer(current);
        // A negative id must stay negative to mean null; with a base of 10, -1 would turn into
        // slot 9.
        if (id >= 0) {
            id += m_iIdBase;
        }
        // release() hands the binder on, because it may have to outlive this call in m_Pending. In
        // the data branch it is deleted on return.
        resolveInstancePointer(id, binders.front().release());
    } else {
        binders.front()->set(dataTarget(m_Datas, id));
    }
}

// Reads all the ids first, passes them to the member code as one text each, then pairs the
// returned binders with the ids by position. The texts hold the ids as the file has them, without
// m_iIdBase.
void CPersistFactory::loadPointerSequenceNode(xmlNode* node, IPersistObject* current)
{
    const std::string member = required(node, "name");
    requiredSize(node);
    std::vector<int> ids;
    std::vector<bool> isData;
    xmlLoadLoopPTRElement(node->children, ids, isData);
    CPersistTexts values;
    values.reserve(ids.size());
    for (const int id : ids) {
        values.add(std::to_string(id));
    }
    std::vector<CBinder> binders = own(current->persistMembers(member.c_str(), values, nullptr));
    // The loop below indexes binders by the position of each id, so a shorter list would be read
    // past its end.
    if (binders.size() != ids.size()) {
        throw CPersistException("PERSIST::xmlLoadLoop - some ptr %.200s are not correctly defined in sequence %.200s !",
                                member.c_str(), typeNameOf(current));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (isData[i]) {
            binders[i]->set(dataTarget(m_Datas, ids[i]));
        } else {
            noteInstancePointer(current);
            const int id = ids[i] >= 0 ? ids[i] + m_iIdBase : ids[i];
            resolveInstancePointer(id, binders[i].release());
        }
    }
}

void CPersistFactory::xmlLoadLoopElement(xmlNode* node, CPersistTexts& values)
{
    // Room for the nodes present (elements and the white space between
    // them), never for what a size attribute claims.
    std::size_t count = 0;
    for (const xmlNode* child = node; child; child = child->next) {
        ++count;
    }
    values.reserve(values.size() + count);
    // An empty sequence has no first node to ask for its document.
    const bool latin1 = node && persist_xml::isLatin1(node->doc);
    for (; node; node = node->next) {
        if (isNamed(node, "element")) {
            const char* text = nullptr;
            std::size_t size = 0;
            if (persist_xml::nodeTextInPlace(node, latin1, text, size)) {
                values.addInPlace(text, size);
            } else {
                persist_xml::appendNodeText(values.open(), node, latin1);
                values.close();
            }
        } else if (!isNamed(node, "text")) {
            // Comment nodes end up here too: unlike xmlLoadLoop, this walk passes over text nodes
            // only.
            throw CPersistException("PERSIST::xmlLoadLoopElement - Unknown XML node (%s) !", nodeName(node));
        }
    }
}

// Appends to both lists in step, so that isData[i] describes ids[i]. A ptrelement without a mem
// attribute counts as an instance pointer.
void CPersistFactory::xmlLoadLoopPTRElement(xmlNode* node, std::vector<int>& ids, std::vector<bool>& isData)
{
    for (; node; node = node->next) {
        if (isNamed(node, "ptrelement")) {
            ids.push_back(requiredInt(node, "id", "xmlLoadLoopPTRElement"));
            const std::optional<std::string> mem = attribute(node, "mem");
            isData.push_back(mem && *mem == "data");
        } else if (!isNamed(node, "text")) {
            throw CPersistException("PERSIST::xmlLoadLoopPTRElement - Unknown XML node (%s) !", nodeName(node));
        }
    }
}
