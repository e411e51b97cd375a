// The command line: the input is cut at zero bytes into the words. The
// parse ends with true or false, never with a crash or undefined behaviour;
// a level or replay name it takes is the word that followed its option.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words{"vorbix"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    CCommandLine settings;
    std::ostringstream err;
    parseCommandLine(static_cast<int>(words.size()), argv.data(), settings, err);
    auto follows = [&words](const char* option, const std::string& value) {
        for (size_t i = 1; i + 1 < words.size(); ++i)
            if (words[i] == option && words[i + 1] == value)
                return true;
        return false;
    };
    fuzz::check(!settings.hasLevel || follows("-level", settings.levelName), "a level name from nowhere");
    fuzz::check(!settings.hasReplay || follows("-play", settings.replayFile), "a replay name from nowhere");
    return 0;
}
