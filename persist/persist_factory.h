#ifndef VORBIX_PERSIST_PERSIST_FACTORY_H
#define VORBIX_PERSIST_PERSIST_FACTORY_H

// The one factory of the process: the tables of live persistent objects,
// the ids written into documents, the writer and the reader.

#include <cstdio>
#include <iosfwd>
#include <list>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "persist/persist_object.h"

struct _xmlDoc;
struct _xmlNode;

// How the message of a refused one-type load starts ("PERSIST: not a CLevel
// file: ...").
constexpr const char* PERSIST_NOT_SINGLE_INSTANCE = "PERSIST: not a ";

class CPersistFactory {
public:
    // Created on the first call, never destroyed.
    static CPersistFactory* get();

    void registerObject(IPersistObject* object);
    void unregisterObject(IPersistObject* object);

    // Whole-file load: refills the data objects; ends data mode for good.
    // A value that does not parse is skipped (the member keeps what it had,
    // a sequence loses only that element) and listed in m_Skipped; any other
    // fault ends the load with an exception. A load that ends that way
    // leaves no object of its own behind and does not lock the factory, but
    // the data objects may hold what was read before the fault: the caller
    // decides what they fall back to.
    void load(const char* file);
    // One-tree load: returns the file's root (id 0), a new instance.
    IPersistObject* loadInstance(const char* file);
    // One-tree load of a file that must hold exactly one instance of type
    // `onlyType` and nothing else: no data objects (so a file from outside
    // can never write into the application's own objects), no other type,
    // no second instance, no pointer. Anything else is refused with a
    // CPersistException before the walk touches any object.
    // The refusal's message starts with PERSIST_NOT_SINGLE_INSTANCE.
    IPersistObject* loadInstance(const char* file, const char* onlyType);
    // The same from a stream opened by openRegularFile (read from where it
    // stands, closed whatever the outcome); `file` names it in messages.
    IPersistObject* loadInstance(std::FILE* stream, const char* file, const char* onlyType);

    // Both replace the file atomically: a failed save leaves the old file.
    void save(const char* file);
    // comment: the text of the header's comment element (a line of free
    // text about the file; empty for none).
    bool saveInstance(IPersistObject* root, const char* file, const std::string& comment = std::string());
    void saveObject(std::ostream& out, IPersistObject* object);

    // The header comment of the file that the last one-tree load read:
    // white space at its ends trimmed, control characters made spaces, at
    // most MAX_COMMENT bytes; empty for a file without one.
    const std::string& lastComment() const { return m_LastComment; }
    enum { MAX_COMMENT = 1024 };

    static void setApplicationVersion(const std::string& version);
    static const std::string& getApplicationVersion();

    // The reader's walk over a list of sibling nodes (Algorithms of the
    // format); depth counts the nested walks.
    void xmlLoadLoop(_xmlNode* node, IPersistObject* current, int depth = 0);
    void xmlLoadLoopElement(_xmlNode* node, CPersistTexts& values);
    void xmlLoadLoopPTRElement(_xmlNode* node, std::vector<int>& ids, std::vector<bool>& isData);

    // Used by the generated member code while writing a pointer: the id the
    // target carries in the current save, queueing an instance to be written.
    int pointerSaveId(IPersistObject* target, bool& isData);

    // Used by the generated member code while reading: true when the
    // running load skips a damaged value (which is then noted) rather than
    // failing on it.
    bool skipsDamagedValues() const { return m_bSkipDamaged; }
    void noteSkipped(const std::string& text) { m_Skipped.push_back(text); }

    // Nesting beyond this is rejected instead of recursing further.
    enum { MAX_DEPTH = 100 };

    std::vector<IPersistObject*> m_Instances;
    std::vector<IPersistObject*> m_Datas;
    std::map<int, std::list<IPersistPointer*>> m_Pending;
    std::list<IPersistObject*> m_Loaded;
    std::list<IPersistObject*> m_ToSave;
    bool m_bLoading;
    bool m_bRegisterAsData;
    char m_szFileName[512];
    int m_iIdBase;
    // The damaged values that the last whole-file load skipped, one line
    // each naming the member, the text and the fault.
    std::vector<std::string> m_Skipped;

private:
    CPersistFactory();
    CPersistFactory(const CPersistFactory&) = delete;
    CPersistFactory& operator=(const CPersistFactory&) = delete;

    void compactInstances();
    void writeHeader(std::ostream& out, const std::string& comment);
    void readComment(_xmlNode* root);
    void writeBlock(std::ostream& out, const char* element, int indent, IPersistObject* object, int id);
    void markSaved(IPersistObject* object);
    void deletePending();
    void resolveInstancePointer(int id, IPersistPointer* binder);
    void loadInstanceNode(_xmlNode* node, int depth);
    void loadDataNode(_xmlNode* node, int depth);
    void loadPointerNode(_xmlNode* node, IPersistObject* current);
    void loadPointerSequenceNode(_xmlNode* node, IPersistObject* current);
    void beginLoad();
    void abandonLoad(std::size_t base);
    void noteInstancePointer(IPersistObject* holder);
    void checkSingleInstance(_xmlNode* root, const char* onlyType, const char* file);
    IPersistObject* loadInstanceDocument(_xmlDoc* doc, const char* file, const char* onlyType,
                                         const std::string& refusal);

    // Instances given a save id in the current save; their marks are cleared
    // when it ends, so no mark outlives its save.
    std::vector<IPersistObject*> m_Marked;
    // The objects the running load created. A load that fails deletes them,
    // unless an object that outlives the load (a data object) may already
    // point to one: those are kept, owned here, rather than left dangling.
    std::unordered_set<IPersistObject*> m_Created;
    bool m_bLinkedOut = false;
    // Set while a whole-file load runs: damaged values are skipped.
    bool m_bSkipDamaged = false;
    // Sections met in the running load; a second one is refused.
    int m_iObjectSections = 0;
    std::vector<IPersistObject*> m_Orphans;
    std::string m_LastComment;
    friend class CPersistSaveScope;
};

// Loads a whole save file; a missing or broken file only costs its data.
#define PERSIST_TRY_LOAD(file)                                       \
    do {                                                             \
        try {                                                        \
            CPersistFactory::get()->load(file);                      \
        } catch (const CPersistException&) {                         \
            std::fprintf(stderr, "PERSIST_TRY_LOAD: No data.\n");   \
        }                                                            \
    } while (0)

#endif
