// levelgen DIR — writes the shipped levels into DIR (the repository's levels/
// folder holds its output). The files are what the game's own level saving
// writes; each level's description is its header comment.

#include <cstdio>
#include <string>

#include "math/exception.h"
#include "persist/persist_factory.h"
#include "tools/levelgen/level_builder.h"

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
            level.m_sDescription = def.m_szDescription;
            if (!level.save(std::string(argv[1]) + "/" + def.m_szName))
                return 1;
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
    return 0;
}
