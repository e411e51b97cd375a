#include "platform/dir_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

bool listDirectory(const std::string& path, std::vector<CDirEntry>& entries)
{
    entries.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    while (const dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // A link counts as what it points to, as it does for the game that
        // opens the file.
        struct stat st;
        const std::string full = path + "/" + e->d_name;
        const bool directory = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.push_back(CDirEntry{e->d_name, directory});
    }
    closedir(dir);
    return true;
}
