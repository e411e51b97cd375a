/*
 * Measures a level's positions against its own scene size and reports the first fault as text, an
 * empty string meaning none. levelLimitFault judges the scene size first, then gives it to a
 * CLimitCheck, whose list walks name the member and index of the bad element. Those walks pass
 * their points to levelCoordinateFault, which also works alone and returns a string literal or
 * null, so its result is never freed.
 */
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

}  // namespace

// Each x, y and z of the point, so that one bad number anywhere in a vertex
// is found.
const char* levelCoordinateFault(double sceneSize, const CVertex& v)
{
    // The reach counts from the origin, not from the border: a scene size of 2.5 gives 2.5 * (1 +
    // 4) = 12.5, so 12.5 and -12.5 still pass and 12.6 does not.
    const double reach = sceneSize * (1.0 + LEVEL_COORDINATE_REACH);
    for (const double c : {v.x, v.y, v.z}) {
        // NaN has to be caught here, because it compares false with everything and would slip
        // through the reach test below.
        if (!std::isfinite(c))
            return "a coordinate is not a finite number";
        if (std::fabs(c) > reach)
            return "a coordinate lies far outside the arena";
    }
    return nullptr;
}

std::string levelLimitFault(const CLevel& level)
{
    const double s = level.m_dSceneSize;
    char text[200];
    if (!std::isfinite(s) || s <= 0 || s > LEVEL_MAX_SCENE_SIZE) {
        std::snprintf(text, sizeof(text), "m_dSceneSize %g: the arena's half-size must be above 0 and at most %g",
                      s, LEVEL_MAX_SCENE_SIZE);
        return text;
    }
    const CLimitCheck check(s);
    std::string fault;
    // Keeps the earliest fault only. The argument is evaluated before the call, so later lists are
    // still walked after a fault, but their result is dropped.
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
    // points() would report the index of the vertex within its hole, so only its emptiness is used
    // and the message is rebuilt with the index of the hole.
    for (size_t i = 0; i < level.m_Holes.size() && fault.empty(); ++i)
        if (!check.points(level.m_Holes[i], "m_Holes").empty())
            fault = named("m_Holes", i, "a vertex is not a finite number or lies far outside the arena");
    return fault;
}
