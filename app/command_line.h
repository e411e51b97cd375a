#ifndef VORBIX_APP_COMMAND_LINE_H
#define VORBIX_APP_COMMAND_LINE_H

#include <iosfwd>
#include <string>

// The game's configuration: there is no configuration file.
struct CCommandLine {
    int width = 1024;
    int height = 768;
    bool fullScreen = false;
    bool server = false;
    // "-dedicated": a server with no window, no sound and no player of its own.
    bool dedicated = false;
    bool client = false;
    std::string hostName;
    unsigned short clientUdpPort = 6334;
    bool reset = false;
    bool tcpOnly = false;
    bool hasReplay = false;
    std::string replayFile;
    bool hasLevel = false;
    std::string levelName;
};

// Reads the options left to right, writing their messages to `err`. Returns
// false when the program must end with exit(-1).
bool parseCommandLine(int argc, const char* const* argv, CCommandLine& settings, std::ostream& err);

#endif
