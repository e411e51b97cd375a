#ifndef VORBIX_LAUNCHER_LAUNCH_OPTIONS_H
#define VORBIX_LAUNCHER_LAUNCH_OPTIONS_H

#include <string>
#include <vector>

// What the dialog's "Game Setup" controls say, turned into the game's
// command line. The arguments are handed to the game as a list, never as
// one text that a shell would split again, so a file name with spaces or
// quotes stays one argument.
enum ELaunchSize { LAUNCH_SIZE_640, LAUNCH_SIZE_800, LAUNCH_SIZE_1024 };

enum { LAUNCH_CLIENT_UDP_PORT = 6334 };

struct CLaunchOptions {
    ELaunchSize m_eSize = LAUNCH_SIZE_1024;
    bool m_bFullscreen = false;
    bool m_bUseLevel = false;
    std::string m_sLevel;  // the selected level, empty when none
    bool m_bTcpOnly = false;
};

// "-size w h", "-full", "-level name": appended to every launch in this order.
std::vector<std::string> commonOptions(const CLaunchOptions& options);

std::vector<std::string> playArguments(const CLaunchOptions& options);
// `replayFile` is a name in the player's folder.
std::vector<std::string> replayArguments(const std::string& replayFile, const CLaunchOptions& options);
std::vector<std::string> joinArguments(const std::string& dottedAddress, const CLaunchOptions& options);
std::vector<std::string> hostArguments(const CLaunchOptions& options);

// "vorbix " followed by every argument and a space: the line written to the
// launcher's output for each launch.
std::string commandLineText(const std::vector<std::string>& arguments);

// Reads the four dot-separated decimal numbers that start a host line
// ("198.18.1.10 - name") into "198.18.1.10". False when the line does not
// start with an IPv4 address.
bool readHostAddress(const std::string& line, std::string& dottedAddress);

#endif
