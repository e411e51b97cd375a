#ifndef VORBIX_PLATFORM_GAME_FOLDERS_OS_H
#define VORBIX_PLATFORM_GAME_FOLDERS_OS_H

// The system calls behind game_folders.cpp, one file per OS.

#include <string>

// The folder that holds the running program; empty when it cannot be found.
std::string gameProgramFolder();
// The absolute path of an existing folder with every link resolved; empty
// when there is no such folder.
std::string canonicalFolder(const std::string& path);
// The user's data home ($XDG_DATA_HOME; %APPDATA% on Windows) and home folder.
std::string userDataHome();
std::string userHome();
// Creates `path` and every missing folder on the way (owner only). False
// with the system's reason when one cannot be created.
bool makeFolders(const std::string& path, std::string& error);
// True when files can be created in the folder `path`.
bool folderWritable(const std::string& path, std::string& error);

#endif
