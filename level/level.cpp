// CLevel's model: construction and copying, the empty arena, saving, the
// clean-up after a load and the built-in level. The element texts of the file
// are in level_file.cpp, the geometry in collision.cpp.

#include "level/level.h"

#include <cstdio>
#include <string>

#include "math/exception.h"
#include "platform/ticks.h"
#include "sound/sound.h"

PERSIST_TYPE(CLevel)

int g_iTriggerSource = -1;
int g_iTriggerSound = -1;

static bool g_bTriggerSoundTried = false;

void ensureTriggerSound()
{
    if (g_bTriggerSoundTried)
        return;
    g_bTriggerSoundTried = true;
    try {
        CSound* sound = CSound::get();
        const int source = sound->allocSource();
        const int buffer = sound->loadSound("trigger.wav");
        g_iTriggerSource = source;
        g_iTriggerSound = buffer;
    } catch (const CException& e) {
        // Levels are loaded by tools and tests that have no sound: the
        // triggers then stay silent.
        std::string message = e.getMessage();
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        std::fprintf(stderr, "Trigger sound unavailable: %s\n", message.c_str());
    }
}

void disableTriggerSound() { g_bTriggerSoundTried = true; }

CFence::CFence(const CVertex& pa, const CVertex& pb, int triggerIndex) : a(pa), b(pb), trigger(triggerIndex)
{
    computeShape();
}

void CFence::computeShape()
{
    CVertex n(b.y - a.y, -(b.x - a.x), 0);
    length = n.normalize();
    normal = n;
}

CTrigger::CTrigger()
    : cycleStart(static_cast<unsigned int>(ticks::now())), resetTime(cycleStart)
{
    ensureTriggerSound();
}

CLevel::CLevel() : m_dSceneSize(2.5), m_bAutoBorders(false)
{
    // A level enters the factory's tables only through the loader.
    CPersistFactory::get()->unregisterObject(this);
}

CLevel::CLevel(const CPersistLoadTag& tag) : IPersistObject(tag), m_dSceneSize(2.5), m_bAutoBorders(true) {}

CLevel::CLevel(const CLevel& other) : IPersistObject()
{
    CPersistFactory::get()->unregisterObject(this);
    copyContent(other);
}

CLevel& CLevel::operator=(const CLevel& other)
{
    if (this != &other)
        copyContent(other);
    return *this;
}

CLevel::~CLevel() {}

void CLevel::onPersistCreate()
{
    m_bAutoBorders = true;
    // The writer always writes the scene size; a hand-made file without it
    // gets the size of a new level.
    m_dSceneSize = 2.5;
}

void CLevel::copyContent(const CLevel& other)
{
    m_BlocksPos = other.m_BlocksPos;
    m_Borders = other.m_Borders;
    m_BlocksSecretPos = other.m_BlocksSecretPos;
    m_PillarPos = other.m_PillarPos;
    m_Fences = other.m_Fences;
    m_Repuls = other.m_Repuls;
    m_PlayerStart = other.m_PlayerStart;
    m_MonsterStart = other.m_MonsterStart;
    m_MonstersStart = other.m_MonstersStart;
    m_BallsStart = other.m_BallsStart;
    m_dSceneSize = other.m_dSceneSize;
    for (int i = 0; i < TRIGGER_COUNT; ++i)
        m_Triggers[i] = other.m_Triggers[i];
    m_Holes = other.m_Holes;
    m_Bevels = other.m_Bevels;
    m_bAutoBorders = other.m_bAutoBorders;
    m_sDescription = other.m_sDescription;
    // Gates that knew the other level's triggers now use this level's own, so
    // that a copy never points into a level that is about to go away.
    for (CFence& f : m_Fences)
        if (f.triggers == other.m_Triggers)
            f.triggers = m_Triggers;
}

void CLevel::reset()
{
    m_dSceneSize = 2.5;
    m_sDescription.clear();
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
        factory->saveInstance(this, path.c_str(), m_sDescription);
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
    // Older files name one monster start only; a file whose list is empty
    // has no monster.
    if (m_MonstersStart.empty() && !loaded.m_bMonstersStartInFile)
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

