#include "level/level_limits.h"

#include <cmath>
#include <cstdio>

#include "level/level.h"

namespace {

std::string named(const char* member, size_t index, const char* what)
{
    char text[200];
    std::snprintf(text, sizeof(text), "%s[%zu]: %s", member, index, what);
    return text;
}

class CLimitCheck {
public:
    explicit CLimitCheck(double sceneSize) : m_dSceneSize(sceneSize) {}

    const char* fault(const CVertex& v) const { return levelCoordinateFault(m_dSceneSize, v); }

    std::string points(const std::vector<CVertex>& list, const char* member) const
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (const char* f = fault(list[i]))
                return named(member, i, f);
        return std::string();
    }

    template <class T>
    std::string segments(const std::vector<T>& list, const char* member) const
    {
        for (size_t i = 0; i < list.size(); ++i) {
            const char* f = fault(list[i].a);
            if (!f)
                f = fault(list[i].b);
            if (f)
                return named(member, i, f);
        }
        return std::string();
    }

private:
    double m_dSceneSize;
};

const SLevelElementCap CAPS[LEVEL_ELEMENT_KINDS] = {
    {"m_BlocksPos", "walls", 5000},
    {"m_BlocksSecretPos", "secret walls", 5000},
    {"m_PillarPos", "posts", 5000},
    {"m_Fences", "gates", 1000},
    {"m_Repuls", "repulsors", 500},
    {"m_BallsStart", "balls", 500},
    {"m_MonstersStart", "monsters", 200},
    {"m_Holes", "holes", 1000},
    {"m_Holes", "hole points", 20000},
    {"m_Bevels", "bevels", 5000},
};

}  // namespace

const SLevelElementCap& levelElementCap(ELevelElement kind) { return CAPS[kind]; }

std::string levelFileSizeFault(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return std::string();
    const long long size = std::ftell(file);
    std::rewind(file);
    if (size <= LEVEL_MAX_FILE_BYTES)
        return std::string();
    char text[200];
    std::snprintf(text, sizeof(text), "the file holds %lld bytes, more than the %lld a level file may hold", size,
                  LEVEL_MAX_FILE_BYTES);
    return text;
}

size_t levelElementCount(const CLevel& level, ELevelElement kind)
{
    switch (kind) {
    case LEVEL_WALLS:
        return level.m_BlocksPos.size();
    case LEVEL_SECRET_WALLS:
        return level.m_BlocksSecretPos.size();
    case LEVEL_POSTS:
        return level.m_PillarPos.size();
    case LEVEL_GATES:
        return level.m_Fences.size();
    case LEVEL_REPULSORS:
        return level.m_Repuls.size();
    case LEVEL_BALLS:
        return level.m_BallsStart.size();
    case LEVEL_MONSTERS:
        return level.m_MonstersStart.size();
    case LEVEL_HOLES:
        return level.m_Holes.size();
    case LEVEL_HOLE_POINTS: {
        size_t points = 0;
        for (const CPolygon& hole : level.m_Holes)
            points += hole.size();
        return points;
    }
    case LEVEL_BEVELS:
        return level.m_Bevels.size();
    case LEVEL_ELEMENT_KINDS:
        break;
    }
    return 0;
}

std::string levelCountFault(const CLevel& level)
{
    for (int k = 0; k < LEVEL_ELEMENT_KINDS; ++k) {
        const ELevelElement kind = static_cast<ELevelElement>(k);
        const SLevelElementCap& cap = CAPS[k];
        const size_t count = levelElementCount(level, kind);
        if (count > cap.cap) {
            char text[200];
            std::snprintf(text, sizeof(text), "%s: %zu %s, more than the %zu a level may hold", cap.member, count,
                          cap.kind, cap.cap);
            return text;
        }
    }
    return std::string();
}

// Each x, y and z of the point, so that one bad number anywhere in a vertex
// is found.
const char* levelCoordinateFault(double sceneSize, const CVertex& v)
{
    const double reach = sceneSize * (1.0 + LEVEL_COORDINATE_REACH);
    for (const double c : {v.x, v.y, v.z}) {
        if (!std::isfinite(c))
            return "a coordinate is not a finite number";
        if (std::fabs(c) > reach)
            return "a coordinate lies far outside the arena";
    }
    return nullptr;
}

std::string levelLimitFault(const CLevel& level)
{
    std::string counted = levelCountFault(level);
    if (!counted.empty())
        return counted;
    const double s = level.m_dSceneSize;
    char text[200];
    if (!std::isfinite(s) || s <= 0 || s > LEVEL_MAX_SCENE_SIZE) {
        std::snprintf(text, sizeof(text), "m_dSceneSize %g: the arena's half-size must be above 0 and at most %g",
                      s, LEVEL_MAX_SCENE_SIZE);
        return text;
    }
    const CLimitCheck check(s);
    std::string fault;
    auto first = [&fault](std::string found) {
        if (fault.empty())
            fault = std::move(found);
    };
    first(check.segments(level.m_BlocksPos, "m_BlocksPos"));
    first(check.segments(level.m_BlocksSecretPos, "m_BlocksSecretPos"));
    first(check.segments(level.m_Bevels, "m_Bevels"));
    first(check.segments(level.m_Fences, "m_Fences"));
    for (int i = 0; i < CLevel::TRIGGER_COUNT && fault.empty(); ++i) {
        const CTrigger& t = level.m_Triggers[i];
        const char* f = check.fault(t.a);
        if (!f)
            f = check.fault(t.b);
        if (f)
            fault = named("m_Triggers", size_t(i), f);
    }
    first(check.points(level.m_PillarPos, "m_PillarPos"));
    first(check.points(level.m_Repuls, "m_Repuls"));
    first(check.points(level.m_BallsStart, "m_BallsStart"));
    first(check.points(level.m_MonstersStart, "m_MonstersStart"));
    first(check.points({level.m_PlayerStart}, "m_PlayerStart"));
    first(check.points({level.m_MonsterStart}, "m_MonsterStart"));
    for (size_t i = 0; i < level.m_Holes.size() && fault.empty(); ++i)
        if (!check.points(level.m_Holes[i], "m_Holes").empty())
            fault = named("m_Holes", i, "a vertex is not a finite number or lies far outside the arena");
    return fault;
}
