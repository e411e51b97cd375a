#include "persist/persist_factory.h"

#include <cstring>
#include <iostream>

#include "persist/persist_xml.h"

namespace {

// Held behind a pointer that is never freed, so the version can be set or read during static
// initialisation and late at exit.
std::string& applicationVersion()
{
    static auto* version = new std::string();
    return *version;
}

// A file that is not a regular one says so; any other failure keeps the
// short form.
[[noreturn]] void throwUnreadable(const char* prefix, const char* file, const std::string& refusal)
{
    if (!refusal.empty()) {
        throw CPersistException("%s: unable to open %s ! (%s)", prefix, file, refusal.c_str());
    }
    throw CPersistException("%s: unable to open %s !", prefix, file ? file : "(null)");
}

}  // namespace

// Data mode is on from the start: objects constructed before the first call of load() go into the
// data table.
CPersistFactory::CPersistFactory() : m_bLoading(false), m_bRegisterAsData(true), m_iIdBase(0)
{
    m_szFileName[0] = '\0';
    std::cerr << "Persist factory created v" << 0 << "." << 95 << " XML enabled" << std::endl << std::endl;
}

CPersistFactory* CPersistFactory::get()
{
    // Never destroyed: persistent objects may outlive any static at exit.
    static CPersistFactory* factory = new CPersistFactory();
    return factory;
}

void CPersistFactory::setApplicationVersion(const std::string& version) { applicationVersion() = version; }

const std::string& CPersistFactory::getApplicationVersion() { return applicationVersion(); }

// The id is the slot just filled, so the first object in a table gets 0. While a load runs nothing
// is registered here, and an object constructed normally in that time keeps id -1.
void CPersistFactory::registerObject(IPersistObject* object)
{
    if (!object || object->m_iId >= 0 || m_bLoading) {
        return;
    }
    if (m_bRegisterAsData) {
        m_Datas.push_back(object);
        object->m_iId = static_cast<int>(m_Datas.size()) - 1;
        object->setAsData();
    } else {
        m_Instances.push_back(object);
        object->m_iId = static_cast<int>(m_Instances.size()) - 1;
    }
}

// A freed data slot stays behind as null, because the other data objects' ids must not move.
// Instances close the gap instead: with A, B, C at 0, 1, 2, removing B gives C id 1.
void CPersistFactory::unregisterObject(IPersistObject* object)
{
    if (!object || object->m_iId < 0) {
        return;
    }
    const std::size_t id = static_cast<std::size_t>(object->m_iId);
    object->m_iId = -1;
    // An id can be stale (a whole-file load empties the instance table and
    // leaves the old objects' ids), so only the object's own slot is freed.
    if (object->isDynamic()) {
        if (id < m_Instances.size() && m_Instances[id] == object) {
            m_Instances[id] = nullptr;
            compactInstances();
        }
    } else if (id < m_Datas.size() && m_Datas[id] == object) {
        m_Datas[id] = nullptr;
    }
}

// Works in place: kept never passes the slot being read, so no unread entry is overwritten. The
// table is shortened only after the loop, which would otherwise iterate over a changing vector.
void CPersistFactory::compactInstances()
{
    std::size_t kept = 0;
    for (IPersistObject* object : m_Instances) {
        if (object) {
            object->m_iId = static_cast<int>(kept);
            m_Instances[kept++] = object;
        }
    }
    m_Instances.resize(kept);
}

// The binders are owned here and deleted without calling set(), so a pointer still waiting for its
// target keeps its present value.
void CPersistFactory::deletePending()
{
    for (auto& entry : m_Pending) {
        for (IPersistPointer* binder : entry.second) {
            delete binder;
        }
    }
    m_Pending.clear();
}

// Also switches off skipping of damaged values, so load() must set m_bSkipDamaged after this call,
// not before.
void CPersistFactory::beginLoad()
{
    deletePending();
    m_Created.clear();
    m_bLinkedOut = false;
    m_bSkipDamaged = false;
    m_iObjectSections = 0;
    // A failed load may have stopped inside a section with its own base.
    m_iIdBase = 0;
}

// A holder that this load did not create will survive a failure. One such holder is enough for
// abandonLoad() to keep all the created objects instead of deleting them.
void CPersistFactory::noteInstancePointer(IPersistObject* holder)
{
    if (m_Created.count(holder) == 0) {
        m_bLinkedOut = true;
    }
}

// A failed load takes back what it made. Its pending binders go too: kept,
// they would write into objects that may be gone by the next load. The
// factory is unlocked again: a failed load must not stop every later load
// and save of the run.
void CPersistFactory::abandonLoad(std::size_t base)
{
    m_bLoading = false;
    m_bSkipDamaged = false;
    m_iIdBase = 0;
    deletePending();
    for (IPersistObject* object : m_Created) {
        // With the id cleared, the destructor's unregisterObject() returns at once and does not
        // compact and renumber the table during this loop.
        object->m_iId = -1;
        if (m_bLinkedOut) {
            m_Orphans.push_back(object);
        } else {
            delete object;
        }
    }
    m_Created.clear();
    // Only ever shortens: resizing a table that is already smaller than base would add null slots.
    if (m_Instances.size() > base) {
        m_Instances.resize(base);
    }
}

void CPersistFactory::load(const char* file)
{
    m_bRegisterAsData = false;
    std::string refusal;
    persist_xml::CXmlDoc doc(persist_xml::parseFile(file, &refusal));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        throwUnreadable("Persist", file, refusal);
    }

    m_bLoading = true;
    beginLoad();
    m_Instances.clear();
    m_iIdBase = 0;
    m_Skipped.clear();
    m_bSkipDamaged = true;
    try {
        xmlLoadLoop(root->children, nullptr);
        for (IPersistObject* object : m_Instances) {
            if (!object) {
                throw CPersistException("CPersistFactory::load - coherence fault");
            }
            object->onPersistLoaded();
        }
        deletePending();
        for (IPersistObject* object : m_Datas) {
            if (object) {
                object->onPersistLoaded();
            }
        }
    } catch (...) {
        abandonLoad(0);
        throw;
    }
    m_Created.clear();
    m_Loaded.assign(m_Instances.begin(), m_Instances.end());
    compactInstances();
    m_bSkipDamaged = false;
    m_bLoading = false;
}

IPersistObject* CPersistFactory::loadInstance(const char* file) { return loadInstance(file, nullptr); }

namespace {

// libxml2 keeps the white space between elements as nodes named "text", so indentation must not
// count as content.
bool isFrame(const xmlNode* node)
{
    return persist_xml::isNamed(node, "text") || persist_xml::isNamed(node, "comment");
}

// The names that a one-instance file may not hold inside its instance, in
// the order of the refusals: pointers first, then nested sections and
// objects.
const char* const FORBIDDEN[] = {"ptr", "ptrsequence", "persist_instances", "persist_objects",
                                 "persist_datas", "instance", "data"};
const int FORBIDDEN_COUNT = sizeof(FORBIDDEN) / sizeof(FORBIDDEN[0]);

// Marks in `found` (bit i for FORBIDDEN[i]) the forbidden names that the
// subtree's nodes carry, down to MAX_DEPTH levels: one walk for all names.
void findForbidden(const xmlNode* node, unsigned& found, int depth = 0)
{
    for (; node; node = node->next) {
        const char* name = persist_xml::nodeName(node);
        // All of them start with one of these letters; most names do not.
        if (*name == 'p' || *name == 'i' || *name == 'd') {
            for (int i = 0; i < FORBIDDEN_COUNT; ++i) {
                if (std::strcmp(name, FORBIDDEN[i]) == 0) {
                    found |= 1u << i;
                }
            }
        }
        if (node->children && depth < CPersistFactory::MAX_DEPTH) {
            findForbidden(node->children, found, depth + 1);
        }
    }
}

}  // namespace

void CPersistFactory::checkSingleInstance(xmlNode* root, const char* onlyType, const char* file)
{
    auto refuse = [&](const char* what, const char* detail) {
        throw CPersistException("%s%s file: %.400s (one %s and nothing else; found %s%.64s) !",
                                PERSIST_NOT_SINGLE_INSTANCE, onlyType, file, onlyType, what, detail);
    };
    const xmlNode* section = nullptr;
    for (const xmlNode* node = root->children; node; node = node->next) {
        if (isFrame(node) || persist_xml::isNamed(node, "application")) {
            continue;
        }
        if (!persist_xml::isNamed(node, "persist_instances")) {
            refuse("the element ", persist_xml::nodeName(node));
        }
        if (section) {
            refuse("a second persist_instances section", "");
        }
        section = node;
    }
    if (!section) {
        refuse("no persist_instances section", "");
    }
    const xmlNode* instance = nullptr;
    for (const xmlNode* node = section->children; node; node = node->next) {
        if (isFrame(node)) {
            continue;
        }
        if (!persist_xml::isNamed(node, "instance")) {
            refuse("the element ", persist_xml::nodeName(node));
        }
        if (instance) {
            refuse("a second instance", "");
        }
        instance = node;
    }
    if (!instance) {
        refuse("no instance", "");
    }
    const std::optional<std::string> type = persist_xml::attribute(const_cast<xmlNode*>(instance), "type");
    if (!type || *type != onlyType) {
        refuse("an instance of type ", type ? type->c_str() : "(none)");
    }
    unsigned found = 0;
    findForbidden(instance->children, found);
    if (found & 3u) {
        refuse("a pointer", "");
    }
    // Sections and objects nested inside the instance would be read as
    // more objects (the walk enters them wherever they are).
    for (int i = 2; i < FORBIDDEN_COUNT; ++i) {
        if (found & (1u << i)) {
            refuse("a nested ", FORBIDDEN[i]);
        }
    }
}

// The first comment element decides, even when it is blank. Clearing the old text first means a
// file without a comment yields an empty one.
void CPersistFactory::readComment(xmlNode* root)
{
    m_LastComment.clear();
    for (const xmlNode* node = root->children; node; node = node->next) {
        if (!persist_xml::isNamed(node, "application")) {
            continue;
        }
        for (const xmlNode* child = node->children; child; child = child->next) {
            // libxml2 also names XML comment nodes "comment", so the node type is needed to tell
            // the header's element from a remark in the markup.
            if (child->type != XML_ELEMENT_NODE || !persist_xml::isNamed(child, "comment")) {
                continue;
            }
            std::string text = persist_xml::nodeText(child);
            for (char& c : text) {
                // Without the cast, bytes from 128 up would be negative where char is signed, and
                // UTF-8 letters would turn into spaces.
                if (static_cast<unsigned char>(c) < 32 || c == 127) {
                    c = ' ';
                }
            }
            const std::size_t first = text.find_first_not_of(' ');
            if (first == std::string::npos) {
                return;
            }
            // For "  ab " first is 2 and the last non-space is 3, so 3 - 2 + 1 = 2 characters are
            // kept.
            text = text.substr(first, text.find_last_not_of(' ') - first + 1);
            if (text.size() > MAX_COMMENT) {
                text.resize(MAX_COMMENT);
            }
            m_LastComment = text;
            return;
        }
    }
}

IPersistObject* CPersistFactory::loadInstance(const char* file, const char* onlyType)
{
    std::string refusal;
    persist_xml::CXmlDoc doc(persist_xml::parseFile(file, &refusal));
    return loadInstanceDocument(doc.get(), file, onlyType, refusal);
}

IPersistObject* CPersistFactory::loadInstance(std::FILE* stream, const char* file, const char* onlyType)
{
    persist_xml::CXmlDoc doc(persist_xml::parseStream(stream, file));
    return loadInstanceDocument(doc.get(), file, onlyType, std::string());
}

IPersistObject* CPersistFactory::loadInstanceDocument(xmlDoc* doc, const char* file, const char* onlyType,
                                                      const std::string& refusal)
{
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) {
        throwUnreadable("PERSIST", file, refusal);
    }
    if (onlyType) {
        checkSingleInstance(root, onlyType, file);
    }
    readComment(root);

    m_bLoading = true;
    beginLoad();
    const std::size_t base = m_Instances.size();
    try {
        xmlLoadLoop(root->children, nullptr);
        // A file without a root instance (or one whose sections shrank the
        // table) has nothing at the base to return.
        if (base >= m_Instances.size()) {
            throw CPersistException("CPersistFactory::load - coherence fault");
        }
        for (std::size_t i = base; i < m_Instances.size(); ++i) {
            if (!m_Instances[i]) {
                throw CPersistException("CPersistFactory::load - coherence fault");
            }
            m_Instances[i]->onPersistLoaded();
        }
        deletePending();
    } catch (...) {
        abandonLoad(base);
        throw;
    }
    m_Created.clear();
    m_bLoading = false;
    m_iIdBase = 0;
    IPersistObject* result = m_Instances[base];
    m_Loaded.assign(1, result);
    return result;
}
