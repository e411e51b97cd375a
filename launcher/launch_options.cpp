/*
 * Builds the argument list for each kind of launch: the switches of that kind first, then the
 * common options. readHostAddress goes the other way, taking from a line of the host list the
 * address that joinArguments needs.
 */
#include "launcher/launch_options.h"

#include <cctype>

#include "platform/game_folders.h"

std::vector<std::string> commonOptions(const CLaunchOptions& options)
{
    // The rows follow ELaunchSize, whose value is the index: LAUNCH_SIZE_800 is 1 and gives 800 by
    // 600. A new size needs its row at the same position.
    static const char* const SIZES[][2] = {{"640", "480"}, {"800", "600"}, {"1024", "768"}};
    std::vector<std::string> args = {"-size", SIZES[options.m_eSize][0], SIZES[options.m_eSize][1]};
    if (options.m_bFullscreen)
        args.push_back("-full");
    // Both tests are needed so that "-level" is never passed without a name after it.
    if (options.m_bUseLevel && !options.m_sLevel.empty()) {
        args.push_back("-level");
        args.push_back(options.m_sLevel);
    }
    return args;
}

namespace {

std::vector<std::string> withCommon(std::vector<std::string> args, const CLaunchOptions& options)
{
    for (std::string& a : commonOptions(options))
        args.push_back(std::move(a));
    return args;
}

}  // namespace

std::vector<std::string> playArguments(const CLaunchOptions& options)
{
    return commonOptions(options);
}

std::vector<std::string> replayArguments(const std::string& replayFile, const CLaunchOptions& options)
{
    return withCommon({"-play", playerFile(replayFile)}, options);
}

std::vector<std::string> joinArguments(const std::string& dottedAddress, const CLaunchOptions& options)
{
    std::vector<std::string> args = {"-client", dottedAddress, std::to_string(LAUNCH_CLIENT_UDP_PORT)};
    if (options.m_bTcpOnly)
        args.push_back("-tcp");
    return withCommon(args, options);
}

std::vector<std::string> hostArguments(const CLaunchOptions& options)
{
    std::vector<std::string> args = {"-server"};
    if (options.m_bTcpOnly)
        args.push_back("-tcp");
    return withCommon(args, options);
}

// Arguments are joined without quoting, so one with spaces cannot be told from two; the text is
// for reading, not for launching. Default options give "vorbix -size 1024 768 " with the trailing
// space.
std::string commandLineText(const std::vector<std::string>& arguments)
{
    std::string text = "vorbix ";
    for (const std::string& a : arguments)
        text += a + " ";
    return text;
}

bool readHostAddress(const std::string& line, std::string& dottedAddress)
{
    std::string out;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= line.size() || line[pos] != '.')
                return false;
            out += '.';
            ++pos;
        }
        int value = 0;
        size_t digits = 0;
        // A fourth digit ends the loop instead of failing here. After the first three numbers the
        // missing dot then rejects it, after the last one the digit test below the loop does.
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])) && digits < 3) {
            value = value * 10 + (line[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        // Writing the number anew drops leading zeros: "010" becomes "10".
        out += std::to_string(value);
    }
    // "1.2.3.45678" is not an address followed by text.
    if (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
        return false;
    // Set only on success, so a refused line leaves the caller's text as it was.
    dottedAddress = out;
    return true;
}
