/*
 * Turns the argument list into a CCommandLine in one left-to-right pass: each word is matched
 * against the known options, options with values consume the words after them, and an unknown word
 * stops the parse with a message. Values go straight into the caller's struct, so a field no
 * option names keeps what it held, a repeated option overwrites the earlier one, and a false
 * return can leave the struct partly filled. Conflicts between options are judged after the loop,
 * so their order on the command line does not matter there.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "platform/game_folders.h"

namespace {

// A port is a decimal number from 1 to 65535; anything else is refused rather
// than silently becoming another port.
bool parsePort(const char* text, unsigned short& port)
{
    // strtol() sets errno on overflow but does not clear it on success, so a stale error from an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Without digits ("" or "abc") end stays at text; with a tail ("80x") it stops at the tail.
    // The range is checked before the cast, which would turn 65536 into 0. Leading blanks and a
    // plus sign pass, since strtol() accepts them.
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

// A window side is a decimal number of pixels from 1 to 16384: atoi would
// turn "0", "-5", "640x" or "99999999999" into sizes no window can have.
bool parseSide(const char* text, int& side)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Where long has 32 bits a huge number is caught by errno, where it has 64 by the upper limit.
    // The caller's side is written only after every test has passed.
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 16384)
        return false;
    side = static_cast<int>(value);
    return true;
}

bool isHelpWord(const char* word)
{
    return std::strcmp(word, "-help") == 0 || std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}

// One line per option, for a player who asks for help.
void printOptions(std::ostream& err)
{
    err << "Options:" << std::endl
        << "  -size <w> <h>              window size in pixels (default 1024 768)" << std::endl
        << "  -full                      full screen" << std::endl
        << "  -level <level file name>   play levels/<name> instead of the progression" << std::endl
        << "  -reset                     reset the progress (levels level0 to level14, no statistics)" << std::endl
        << "  -play <record file name>   play a replay file (every attempt is written to replay.vorbix)"
        << std::endl
        << "  -server                    start a network game as its server" << std::endl
        << "  -dedicated                 serve a network game without a window, sound or player" << std::endl
        << "                             (TCP and UDP port 6333; the level is -level, else level0)" << std::endl
        << "  -client <hostname> <port>  join the server <hostname>, receiving on UDP <port>" << std::endl
        << "  -tcp                       network objects over TCP only (no UDP)" << std::endl
        << gameFoldersDescription();
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, CCommandLine& s, std::ostream& err)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // The number of words after this one: for "-size 800 600" argc is 4 and i is 1, which
        // leaves 2. Every read past argv[i] below depends on this check.
        const int remaining = argc - 1 - i;
        if (std::strcmp(word, "-size") == 0) {
            // Too few values is not fatal here: the usage line is printed and the parse goes on
            // with the next word. A lone "-size" at the end keeps the size already set, while
            // "-size 800" then fails on "800" as an unknown option.
            if (remaining < 2) {
                err << "-size <w> <h>" << std::endl;
                continue;
            }
            // The width is stored before the height is looked at, so "-size 800 0" returns false
            // with the width already changed to 800.
            if (!parseSide(argv[i + 1], s.width) || !parseSide(argv[i + 2], s.height)) {
                err << "-size <w> <h>" << std::endl
                    << "Invalid size '" << argv[i + 1] << " " << argv[i + 2] << "' (1 to 16384 pixels a side)"
                    << std::endl;
                return false;
            }
            // Steps over the two values; the loop's own increment then moves to the next option.
            i += 2;
            err << "mode set to " << s.width << "x" << s.height << std::endl;
        } else if (std::strcmp(word, "-full") == 0) {
            s.fullScreen = true;
            err << "fullscreen enabled" << std::endl;
        } else if (std::strcmp(word, "-server") == 0) {
            s.server = true;
        } else if (std::strcmp(word, "-dedicated") == 0) {
            s.dedicated = true;
        } else if (std::strcmp(word, "-reset") == 0) {
            s.reset = true;
        } else if (std::strcmp(word, "-tcp") == 0) {
            s.tcpOnly = true;
            err << std::endl << std::endl
                << "=============================================" << std::endl
                << "        TCP mode only - UDP disabled" << std::endl
                << "This may result in slow update of player data" << std::endl
                << "=============================================" << std::endl
                << std::endl;
        } else if (std::strcmp(word, "-client") == 0) {
            if (remaining < 2) {
                err << "-client <hostname> <port>" << std::endl;
                continue;
            }
            // The port is parsed first, so a bad one leaves client and hostName untouched. The
            // host name is taken as it stands, with no check here.
            if (!parsePort(argv[i + 2], s.clientUdpPort)) {
                err << "-client <hostname> <port>" << std::endl
                    << "Invalid port '" << argv[i + 2] << "'" << std::endl;
                return false;
            }
            s.client = true;
            s.hostName = argv[i + 1];
            i += 2;
        } else if (std::strcmp(word, "-play") == 0) {
            // Unlike -size and -client, a missing file name ends the parse with false; -level does
            // the same.
            if (remaining < 1) {
                err << "-play <record file name>" << std::endl;
                return false;
            }
            s.hasReplay = true;
            // The next word is taken whatever it looks like: "-play -full" names a file "-full"
            // and does not turn on full screen.
            s.replayFile = argv[++i];
        } else if (std::strcmp(word, "-level") == 0) {
            if (remaining < 1) {
                err << "-level <level file name>" << std::endl;
                return false;
            }
            s.hasLevel = true;
            s.levelName = argv[++i];
        } else {
            // Asking for help is not an option either: the same line and
            // exit, then what the options are.
            err << "Invalid command line parameter '" << word << "'" << std::endl;
            if (isHelpWord(word))
                printOptions(err);
            return false;
        }
    }
    if (s.dedicated && (s.client || s.hasReplay || s.reset)) {
        // Only one conflict is named, in the order -client, -play, -reset: "-dedicated -reset
        // -play x" reports -play.
        err << "-dedicated serves a network game with no player: it cannot be combined with "
            << (s.client ? "-client" : s.hasReplay ? "-play" : "-reset") << std::endl;
        return false;
    }
    if (s.dedicated)
        s.server = true;
    // A client is never also the server: "-server -client host 7000" ends up as a client only.
    // This cannot undo the line above, because -dedicated with -client has already been refused.
    if (s.client)
        s.server = false;
    return true;
}
