// The writer: the text of save files and one-tree files, line by line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "persist/persist_factory.h"
#include "persist/persist_members.h"
#include "platform/file_sync.h"

namespace {

// The document is built in memory and then replaces the target in one step
// (platform/file_sync.h): a save that fails at any point, or a process
// killed during it, leaves the old file as it was.
void commitDocument(const char* file, const std::string& text)
{
    std::string reason;
    // The null case is replaced by a literal because formatting a null pointer with %s is
    // undefined.
    if (!file || !*file) {
        throw CPersistException("CPersistFactory: file %s cannot be written !", file ? file : "(null)");
    }
    if (!replaceFileAtomically(file, text, reason)) {
        throw CPersistException("CPersistFactory: file %.400s cannot be written ! (%.80s)", file, reason.c_str());
    }
}

void spaces(std::ostream& out, int indent)
{
    for (int i = 0; i < indent; ++i) {
        out << ' ';
    }
}

}  // namespace

// Ends a save however it ends: forgets the file name and clears the save
// marks handed out, so that no mark outlives its save.
class CPersistSaveScope {
public:
    // Must be constructed before anything is marked or queued: it restarts the numbering at 0 and
    // empties both lists. The counter is static, shared by every object, so two saves cannot
    // overlap. A name longer than the buffer is cut.
    CPersistSaveScope(CPersistFactory& factory, const char* file) : m_Factory(factory)
    {
        std::snprintf(m_Factory.m_szFileName, sizeof(m_Factory.m_szFileName), "%s", file ? file : "");
        IPersistObject::s_iSaveIdCounter = 0;
        for (IPersistObject* object : m_Factory.m_Instances) {
            if (object) {
                object->m_bHasSaveId = false;
            }
        }
        m_Factory.m_Marked.clear();
        m_Factory.m_ToSave.clear();
    }
    ~CPersistSaveScope()
    {
        // Goes by m_Marked rather than the instance table, because pointerSaveId marks targets
        // without entering them there. The marked objects must therefore stay alive until the
        // scope ends.
        for (IPersistObject* object : m_Factory.m_Marked) {
            object->m_bHasSaveId = false;
        }
        m_Factory.m_Marked.clear();
        m_Factory.m_szFileName[0] = '\0';
    }
    // A copy's destructor would clear the marks while the save is still running.
    CPersistSaveScope(const CPersistSaveScope&) = delete;
    CPersistSaveScope& operator=(const CPersistSaveScope&) = delete;

private:
    CPersistFactory& m_Factory;
};

// Leaves the persist element open; save and saveInstance close it after their own sections.
void CPersistFactory::writeHeader(std::ostream& out, const std::string& comment)
{
    // Text bytes go out unconverted, so they are read back as ISO-8859-1 because of this
    // declaration.
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    out << "<!DOCTYPE persist SYSTEM \"persist.dtd\">\n";
    out << "<persist version=\"" << 0 << "." << 95 << "\">\n";
    out << "<application>\n";
    out << "<version>";
    persistWriteValue(out, getApplicationVersion());
    out << "</version>\n";
    out << "<comment>\n";
    if (!comment.empty()) {
        persist_detail::writeEscaped(out, comment);
        out << "\n";
    }
    out << "</comment>\n";
    for (IPersistType* type : persistRegisteredTypes()) {
        out << "<type>" << type->m_Name << "</type>\n";
    }
    out << "</application>\n";
}

// Numbers follow the order of marking, from 0 in each save. m_Marked remembers the object so that
// CPersistSaveScope can take the mark off again.
void CPersistFactory::markSaved(IPersistObject* object)
{
    object->m_iSaveId = IPersistObject::s_iSaveIdCounter++;
    object->m_bHasSaveId = true;
    m_Marked.push_back(object);
}

void CPersistFactory::writeBlock(std::ostream& out, const char* element, int indent, IPersistObject* object, int id)
{
    IPersistType* type = object->getType();
    if (!type) {
        throw CPersistException("CPersistFactory: Object has no type id !!\n\tPlease use PERSIST_ID macro to create "
                                "a type id for your objects.");
    }
    if (!type->m_Name || !*type->m_Name) {
        throw CPersistException("CPersistFactory::saveObject - unknown type !");
    }
    spaces(out, indent);
    out << "<" << element << " type=\"" << type->m_Name << "\" id=\"" << id << "\">\n";
    // A null name together with a stream selects writing; the reader makes the same call with a
    // name and no stream to load one member. Pointer members written here reach pointerSaveId,
    // which may add to m_ToSave.
    object->persistMembers(nullptr, CPersistTexts(), &out);
    out << "    <custom>";
    {
        // Written aside: whatever the custom writer does to the stream's
        // format stays inside its own text, and the text is escaped like
        // every other.
        std::ostringstream custom;
        custom.imbue(std::locale::classic());
        object->saveCustom(custom);
        persist_detail::writeEscaped(out, custom.str());
    }
    out << "</custom>\n";
    spaces(out, indent);
    out << "</" << element << ">\n";
}

void CPersistFactory::saveObject(std::ostream& out, IPersistObject* object)
{
    writeBlock(out, "instance", 2, object, object->getSaveId());
}

// Gives the id to write for a pointer, and queues the target if this save has not met it yet. Null
// becomes -1, which the reader turns back into null.
int CPersistFactory::pointerSaveId(IPersistObject* target, bool& isData)
{
    isData = false;
    if (!target) {
        return -1;
    }
    if (!target->isDynamic()) {
        isData = true;
        // A data object without a table index could not be found on loading, so the pointer is
        // written as null.
        return target->m_iId >= 0 ? target->m_iSaveId : -1;
    }
    // The mark is set before the target is written, so a second pointer to it, or a cycle such as
    // A to B to A, reuses the id instead of queueing the object again.
    if (!target->m_bHasSaveId) {
        markSaved(target);
        m_ToSave.push_back(target);
    }
    return target->m_iSaveId;
}

namespace {

std::ostringstream makeDocumentStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

}  // namespace

// Writes the data objects first, then the instances they lead to through pointers. An instance
// that no written object points to is not saved.
void CPersistFactory::save(const char* file)
{
    if (m_bLoading) {
        throw CPersistException("PERSIST: fatal error - last load was not completed !");
    }
    // Declared ahead of the output so that its destructor clears the marks even when a member
    // writer or the commit throws.
    CPersistSaveScope scope(*this, file);
    std::ostringstream out = makeDocumentStream();
    writeHeader(out, std::string());

    // The size counts empty slots too, although they get no element; the reader finds each data
    // object by its id.
    out << "<persist_datas size=\"" << m_Datas.size() << "\">\n";
    for (IPersistObject* object : m_Datas) {
        if (object) {
            writeBlock(out, "data", 2, object, object->getSaveId());
        }
    }
    out << "</persist_datas>\n";
    out << "<persist_objects>\n";
    // Writing an object may queue the objects that it points to.
    for (IPersistObject* object : m_ToSave) {
        saveObject(out, object);
    }
    out << "</persist_objects>\n";
    out << "</persist>\n";

    commitDocument(file, out.str());
}

bool CPersistFactory::saveInstance(IPersistObject* root, const char* file, const std::string& comment)
{
    if (!file || !*file) {
        throw CPersistException("CPersistFactory: file %s cannot be written !", file ? file : "(null)");
    }
    if (!root) {
        throw CPersistException("CPersistFactory::saveInstance - no object to save !");
    }
    CPersistSaveScope scope(*this, file);
    std::ostringstream out = makeDocumentStream();
    writeHeader(out, comment);

    // The root is the file's instance 0, whatever its kind: a data object
    // written as a tree (the game's own level) keeps its data index and is
    // not entered in the instance table, where its unregistration would
    // free a data slot.
    int rootId = 0;
    if (root->isDynamic()) {
        // An unlisted root joins the instance table, except during a load, when slots are being
        // assigned from the ids in the file.
        if (root->m_iId < 0 && !m_bLoading) {
            m_Instances.push_back(root);
            root->m_iId = static_cast<int>(m_Instances.size()) - 1;
        }
        if (!root->m_bHasSaveId) {
            markSaved(root);
        }
        rootId = root->m_iSaveId;
    } else {
        // A data root uses up number 0 without being marked, so the first instance it points to
        // gets 1. Pointers back to the root are still written as data pointers.
        rootId = IPersistObject::s_iSaveIdCounter++;
    }
    m_ToSave.push_back(root);

    out << "<persist_instances>\n";
    bool first = true;
    for (IPersistObject* object : m_ToSave) {
        // Only the root takes rootId, because the save id of a data root need not be the 0 it has
        // in this file. The objects queued behind it use their own.
        if (first) {
            writeBlock(out, "instance", 2, object, rootId);
            first = false;
        } else {
            saveObject(out, object);
        }
    }
    out << "</persist_instances>\n";
    out << "</persist>\n";

    commitDocument(file, out.str());
    m_iIdBase = 0;
    return true;
}

namespace persist_detail {

// Not a pure output call: asking for the id may mark the target and queue it for writing. It goes
// through the global factory, so that factory must be the one running the save.
void writePointer(std::ostream& out, const char* member, IPersistObject* target)
{
    bool isData = false;
    const int id = CPersistFactory::get()->pointerSaveId(target, isData);
    out << "    <ptr name=\"" << member << "\" id=\"" << id << "\" mem=\"" << (isData ? "data" : "object")
        << "\"></ptr>\n";
}

// Opens an element that writePointerSequenceEnd has to close, with one writePointerElement for
// each pointer between them. The reader refuses the sequence if the size attribute is missing.
void writePointerSequenceBegin(std::ostream& out, const char* member, std::size_t size)
{
    out << "    <ptrsequence name=\"" << member << "\" size=\"" << size << "\">\n";
}

void writePointerElement(std::ostream& out, IPersistObject* target)
{
    bool isData = false;
    const int id = CPersistFactory::get()->pointerSaveId(target, isData);
    out << "      <ptrelement id=\"" << id << "\" mem=\"" << (isData ? "data" : "object") << "\"></ptrelement>\n";
}

void writePointerSequenceEnd(std::ostream& out) { out << "    </ptrsequence>\n"; }

void throwPointerMismatch(const char* member)
{
    throw CPersistException("PERSIST::xmlLoadLoop - the object given to ptr %s is not of its type !", member);
}

// Raises a new exception with the member's name put before the old message, so the report shows
// where the bad text belongs.
void rethrowForMember(const char* member, const CPersistException& e)
{
    throw CPersistException("PERSIST: member %s - %s", member, e.getMessage());
}

// False means that nothing was recorded and the caller still has the error to deal with. True
// means the factory has noted the member, at most 200 bytes of its text and the reason.
bool skipDamaged(const char* member, const std::string& text, const CPersistException& e)
{
    CPersistFactory* factory = CPersistFactory::get();
    if (!factory->skipsDamagedValues()) {
        return false;
    }
    factory->noteSkipped(std::string(member) + " (" + text.substr(0, 200) + "): " + e.getMessage());
    return true;
}

}  // namespace persist_detail
