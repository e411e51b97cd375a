// levelgen DIR — writes the shipped levels into DIR (the repository's levels/
// folder holds its output). The files are what the game's own level saving
// writes, with each level's description in the header's comment.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "math/exception.h"
#include "persist/persist_factory.h"
#include "tools/levelgen/level_builder.h"

namespace {

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Puts the description into the empty comment element of the saved file's
// header.
void describe(const std::string& path, const std::string& description)
{
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::string empty = "<comment>\n</comment>\n";
    const size_t at = text.find(empty);
    if (at == std::string::npos)
        throw CException("levelgen: %s has no empty header comment", path.c_str());
    text.replace(at, empty.size(), "<comment>\n" + escaped(description) + "\n</comment>\n");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw CException("levelgen: cannot write %s", path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: levelgen DIR\n");
        return 2;
    }
    CPersistFactory::setApplicationVersion("Vorbix v1.1.00r");
    try {
        for (const CLevelDef& def : SHIPPED_LEVELS) {
            CLevelBuilder builder(def.m_dSceneSize);
            def.m_pBuild(builder);
            CLevel level = builder.level();
            const std::string path = std::string(argv[1]) + "/" + def.m_szName;
            if (!level.save(path))
                return 1;
            describe(path, def.m_szDescription);
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
    return 0;
}
