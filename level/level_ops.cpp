// The level model's operations: the empty arena, saving, the clean-up after a
// load and the built-in level. The game's operations on its current level are
// thin wrappers that also keep the level's name and the editor's flags.

#include <cstdio>

#include "app/game.h"
#include "level/level.h"

void CLevel::reset()
{
    m_dSceneSize = 2.5;
    m_Borders.clear();
    m_BlocksSecretPos.clear();
    m_PillarPos.clear();
    m_Fences.clear();
    m_Repuls.clear();
    m_BlocksPos.clear();
    m_Holes.clear();
    m_Bevels.clear();
    m_BallsStart.clear();
    m_PlayerStart = CVertex(0, 0, 0);
    m_MonstersStart.assign(1, CVertex(-1.5, 0, 0));
    m_bAutoBorders = true;
    rebuildBorders();
}

bool CLevel::save(const std::string& path)
{
    std::fprintf(stderr, "Saving level in %s\n", path.c_str());
    CPersistFactory* factory = CPersistFactory::get();
    const bool wasRegistered = isRegistered();
    bool saved = true;
    try {
        factory->saveInstance(this, path.c_str());
    } catch (const CPersistException& e) {
        std::fprintf(stderr, "Error: %s\n", e.getMessage());
        saved = false;
    }
    // Writing registers the root; the game's own level must not stay in the
    // instance table, where the next load would number its objects after it.
    if (!wasRegistered)
        factory->unregisterObject(this);
    return saved;
}

void CLevel::prepareLoaded(const CLevel& loaded)
{
    if (&loaded != this)
        *this = loaded;
    // However many copies of one point a hole holds, one is kept: the first,
    // in its place.
    for (CPolygon& polygon : m_Holes) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            const CVertex keep = polygon[i];
            size_t out = i + 1;
            for (size_t k = i + 1; k < polygon.size(); ++k)
                if (!polygon[k].isClose(keep))
                    polygon[out++] = polygon[k];
            polygon.resize(out);
        }
    }
    // Older files name one monster start only.
    if (m_MonstersStart.empty())
        m_MonstersStart.push_back(m_MonsterStart);
    rebuildBorders();
}

void CLevel::buildEmpty()
{
    reset();
    static const double WALLS[][4] = {
        {-0.5, -1, 1, -1},    {-1, -0.5, -1, 0.5},  {-0.5, -1, 1, -1},  {1, 1, -0.5, 1},
        {-1, 0.5, -0.5, 1},   {-0.5, -1, -1, -0.5}, {0.8, -0.5, 0.8, 0.5}, {0.8, -0.5, 1, -0.5},
        {1, 0.5, 0.8, 0.5},   {1, 0.5, 1, -0.5},
    };
    for (const auto& w : WALLS)
        m_BlocksPos.emplace_back(CVertex(w[0], w[1], 0), CVertex(w[2], w[3], 0));
    static const double PILLARS[][2] = {
        {1, 1}, {1, -1}, {-1, -0.5}, {-0.5, -1}, {-0.5, 1}, {-1, 0.5}, {0.8, -0.5}, {0.8, 0.5}, {1, -0.5}, {1, 0.5},
    };
    for (const auto& p : PILLARS)
        m_PillarPos.emplace_back(p[0], p[1], 0);
    m_MonstersStart.emplace_back(-1.5, 0, 0);
    m_bAutoBorders = true;
    rebuildBorders();
}

// ---------------------------------------------------------------------------

void CGame::resetLevel() { m_Level.reset(); }

void CGame::saveLevel(const char* name)
{
    m_Editor.saveRequested = false;
    m_LevelName = name ? name : "";
    m_Level.save("./levels/" + m_LevelName);
}

void CGame::prepareLoadedLevel(CLevel& loaded, const char* name)
{
    m_Level.prepareLoaded(loaded);
    m_LevelName = name ? name : "";
}

void CGame::buildEmptyLevel()
{
    m_Level.buildEmpty();
    m_LevelName = "empty";
}
