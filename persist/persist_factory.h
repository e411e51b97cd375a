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

struct _xmlNode;

class CPersistFactory {
public:
    // Created on the first call, never destroyed.
    static CPersistFactory* get();

    void registerObject(IPersistObject* object);
    void unregisterObject(IPersistObject* object);

    // Whole-file load: refills the data objects; ends data mode for good.
    void load(const char* file);
    // One-tree load: returns the file's root (id 0), a new instance.
    IPersistObject* loadInstance(const char* file);

    // Both replace the file atomically: a failed save leaves the old file.
    void save(const char* file);
    bool saveInstance(IPersistObject* root, const char* file);
    void saveObject(std::ostream& out, IPersistObject* object);

    static void setApplicationVersion(const std::string& version);
    static const std::string& getApplicationVersion();

    // The reader's walk over a list of sibling nodes (Algorithms of the
    // format); depth counts the nested walks.
    void xmlLoadLoop(_xmlNode* node, IPersistObject* current, int depth = 0);
    void xmlLoadLoopElement(_xmlNode* node, std::vector<std::string>& values);
    void xmlLoadLoopPTRElement(_xmlNode* node, std::vector<int>& ids, std::vector<bool>& isData);

    // Used by the generated member code while writing a pointer: the id the
    // target carries in the current save, queueing an instance to be written.
    int pointerSaveId(IPersistObject* target, bool& isData);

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

private:
    CPersistFactory();
    CPersistFactory(const CPersistFactory&) = delete;
    CPersistFactory& operator=(const CPersistFactory&) = delete;

    void compactInstances();
    void writeHeader(std::ostream& out);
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

    // Instances given a save id in the current save; their marks are cleared
    // when it ends, so no mark outlives its save.
    std::vector<IPersistObject*> m_Marked;
    // The objects the running load created. A load that fails deletes them,
    // unless an object that outlives the load (a data object) may already
    // point to one: those are kept, owned here, rather than left dangling.
    std::unordered_set<IPersistObject*> m_Created;
    bool m_bLinkedOut = false;
    std::vector<IPersistObject*> m_Orphans;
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
