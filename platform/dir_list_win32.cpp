/*
 * Lists a folder by running a `*` search to its end and telling subfolders by their attribute bit.
 */
#include "platform/dir_list.h"

#include <windows.h>

#include <cstring>

bool listDirectory(const std::string& path, std::vector<CDirEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    // A search that matches nothing is a readable folder without entries, hence true.
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
            continue;
        entries.push_back(CDirEntry{data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}
