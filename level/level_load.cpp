#include "level/level_load.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "level/level_limits.h"
#include "level/level_name.h"
#include "platform/game_folders.h"
#include "platform/regular_file.h"

namespace {

// Longest level path handed to the file system.
const size_t MAX_LEVEL_PATH = 1000;

struct CFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::unique_ptr<CLevel> loadLevelFile(const char* name)
{
    if (!name || !isValidLevelName(name))
        throw CPersistException("PERSIST: invalid level name %.300s !", name ? name : "");
    const std::string path = levelFileToRead(name);
    if (path.size() > MAX_LEVEL_PATH)
        throw CPersistException("PERSIST: unable to open %s ! (path too long)", name);
    // A file that could only be a level far above the caps is refused
    // before its document is built. The file opened for the check is the
    // one read; a file that does not open is left to the loader, whose
    // message says why.
    std::string error;
    std::unique_ptr<std::FILE, CFileCloser> file(openRegularFile(path, error));
    if (file) {
        const std::string fault = levelFileSizeFault(file.get());
        if (!fault.empty())
            throw CPersistException("CLevel: %.300s - %.300s", path.c_str(), fault.c_str());
    }
    try {
        // A level file holds one level and nothing else: never data for the
        // game object, never an object of another type.
        CPersistFactory* factory = CPersistFactory::get();
        IPersistObject* object = file ? factory->loadInstance(file.release(), path.c_str(), "CLevel")
                                      : factory->loadInstance(path.c_str(), "CLevel");
        factory->unregisterObject(object);
        std::unique_ptr<IPersistObject> owner(object);
        CLevel* level = dynamic_cast<CLevel*>(object);
        if (!level)
            throw CPersistException("PERSIST: %s does not hold a level !", path.c_str());
        level->m_sDescription = factory->lastComment();
        const std::string fault = levelLimitFault(*level);
        if (!fault.empty())
            throw CPersistException("CLevel: %.300s - %.300s", path.c_str(), fault.c_str());
        owner.release();
        return std::unique_ptr<CLevel>(level);
    } catch (const std::bad_alloc&) {
        throw CPersistException("out of memory while loading level %.300s", name);
    }
}
