// The editor's picking and edits on a level, free of any window: the key and
// mouse handlers (editor_input.cpp) only choose which edit to call.

#include <algorithm>
#include <climits>
#include <cmath>

#include "level/editor.h"
#include "level/level_limits.h"
#include "math/geometry.h"

namespace {

const double POINT_PICK_DIST2 = 0.01;
const double SEGMENT_PICK_DIST2 = 0.1;
const double PI = 3.14159265358979323846;
// circle() steps by PI / 10, so 20 vertices make exactly one turn; change this count and that step
// together.
const int CIRCLE_VERTICES = 20;
const int TRIGGER_TYPES = 5;

// Leaves z out: a repulsor keeps its radius there, which would otherwise count as distance.
double planarDist2(const CVertex& p, const CVertex& q)
{
    const double dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// Keeps an earlier element on equal distance.
struct CNearest {
    // Starts as the pick limit and shrinks to the best distance so far, so one comparison serves
    // both tests.
    double dist2;
    CEditorRef ref;
    CVertex at;

    // ref stays as constructed until an offer wins; callers read the kind EDITOR_KIND_NONE as
    // nothing within reach.
    explicit CNearest(double limit) : dist2(limit) {}
    void offer(double d2, int index, int kind, const CVertex& p)
    {
        if (d2 < dist2) {
            dist2 = d2;
            ref = CEditorRef(index, kind);
            at = p;
        }
    }
    void points(const CVertex& cursor, const std::vector<CVertex>& list, int kind)
    {
        for (size_t i = 0; i < list.size(); ++i)
            offer(planarDist2(cursor, list[i]), static_cast<int>(i), kind, list[i]);
    }
    // T needs end points a and b, which lets walls, bevels and fences share this. The distance is
    // taken to the whole segment, but the point kept is its end a.
    template <class T>
    void segments(const CVertex& cursor, const std::vector<T>& list, int kind)
    {
        for (size_t i = 0; i < list.size(); ++i)
            offer(distancePointSegment(cursor, CSegment(list[i].a, list[i].b)).dist2, static_cast<int>(i), kind,
                  list[i].a);
    }
};

// Refuses an index outside the list and leaves the list alone. Elements behind the erased one move
// down by one, so indices picked earlier must not be used again.
template <class T>
bool eraseAt(std::vector<T>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    list.erase(list.begin() + index);
    return true;
}

// Drops z, which in a repulsor is its radius: a cursor snapped onto one must not carry it into the
// points placed next.
CVertex flat(const CVertex& v) { return CVertex(v.x, v.y, 0); }

}  // namespace

// Turns window pixels into the nearest grid point of the map, a square of side windowHeight, then
// lets a nearby element point take over. The added half cell makes trunc round to nearest. With s
// = 10, step = 0.5 and a height of 800 there are n = 40 cells: x = 205 gives 10.75, cut to 10, so
// -5; x = 215 gives 11.25, cut to 11, so -4.5.
void CLevelEditor::moveCursor(int x, int y, int windowHeight)
{
    if (windowHeight <= 0)
        return;
    const double s = m_Level.m_dSceneSize;
    const double step = m_State.gridStep;
    const double n = 2 * s / step;
    const double c = 1 / n;
    const double u = static_cast<double>(x) / windowHeight + c / 2;
    const double v = static_cast<double>(y) / windowHeight + c / 2;
    // press() ignores clicks while this is false. The limit lies a little to the right of the
    // map's edge at u = 1.
    m_State.cursorValid = u <= 1.1;
    m_State.cursor = CVertex(std::trunc(u * n) * step - s, std::trunc(v * n) * step - s, 0);
    CVertex snap;
    // pickPoint() measures from m_State.cursor, so the grid position has to be stored first; the
    // reach of the snap counts from that grid point, not from the mouse.
    m_State.cursorSnapped = pickPoint(&snap).kind != EDITOR_KIND_NONE;
    if (m_State.cursorSnapped)
        m_State.cursor = snap;
}

// Balls and monsters are candidates in every mode; repulsors, posts and hole vertices join in
// their own mode, or in any mode when snap is given. The order of the calls settles ties, so a
// ball wins over a hole vertex at the same place. When nothing is near, *snap is left untouched.
CEditorRef CLevelEditor::pickPoint(CVertex* snap) const
{
    const CVertex& cursor = m_State.cursor;
    const int mode = m_State.mode;
    CNearest nearest(POINT_PICK_DIST2);
    nearest.points(cursor, m_Level.m_BallsStart, EDITOR_KIND_BALL);
    nearest.points(cursor, m_Level.m_MonstersStart, EDITOR_KIND_MONSTER);
    if (mode == EDITOR_MODE_ENTITIES || snap)
        nearest.points(cursor, m_Level.m_Repuls, EDITOR_KIND_REPULSOR);
    if (mode == EDITOR_MODE_BLOCKS || snap)
        nearest.points(cursor, m_Level.m_PillarPos, EDITOR_KIND_PILLAR);
    if (mode == EDITOR_MODE_HOLES || snap) {
        for (size_t h = 0; h < m_Level.m_Holes.size(); ++h) {
            const CPolygon& polygon = m_Level.m_Holes[h];
            // Packs hole and vertex into one index: vertex 5 of hole 2 becomes 2 *
            // EDITOR_HOLE_INDEX_BASE + 5, and division and remainder by the base give 2 and 5
            // back. This holds while a hole has fewer vertices than the base.
            for (size_t i = 0; i < polygon.size(); ++i)
                nearest.offer(planarDist2(cursor, polygon[i]), static_cast<int>(h * EDITOR_HOLE_INDEX_BASE + i),
                              EDITOR_KIND_HOLE_VERTEX, polygon[i]);
        }
    }
    if (snap && nearest.ref.kind != EDITOR_KIND_NONE)
        *snap = flat(nearest.at);
    return nearest.ref;
}

// Offers the segments of the current mode, so a wall cannot be picked while fences are edited. The
// modes without a case here get the empty reference back.
CEditorRef CLevelEditor::pickSegment() const
{
    const CVertex& cursor = m_State.cursor;
    CNearest nearest(SEGMENT_PICK_DIST2);
    switch (m_State.mode) {
    case EDITOR_MODE_BLOCKS:
        nearest.segments(cursor, m_Level.m_BlocksPos, EDITOR_KIND_BLOCK);
        nearest.segments(cursor, m_Level.m_BlocksSecretPos, EDITOR_KIND_SECRET_BLOCK);
        break;
    case EDITOR_MODE_BEVELS:
        nearest.segments(cursor, m_Level.m_Bevels, EDITOR_KIND_BEVEL);
        break;
    case EDITOR_MODE_FENCES:
        nearest.segments(cursor, m_Level.m_Fences, EDITOR_KIND_FENCE);
        break;
    default:
        break;
    }
    return nearest.ref;
}

bool CLevelEditor::eraseElement(const CEditorRef& ref)
{
    switch (ref.kind) {
    case EDITOR_KIND_BLOCK:
        return eraseAt(m_Level.m_BlocksPos, ref.index);
    case EDITOR_KIND_SECRET_BLOCK:
        return eraseAt(m_Level.m_BlocksSecretPos, ref.index);
    case EDITOR_KIND_BEVEL:
        return eraseAt(m_Level.m_Bevels, ref.index);
    case EDITOR_KIND_FENCE:
        return eraseAt(m_Level.m_Fences, ref.index);
    case EDITOR_KIND_BALL:
        return eraseAt(m_Level.m_BallsStart, ref.index);
    case EDITOR_KIND_MONSTER:
        return eraseAt(m_Level.m_MonstersStart, ref.index);
    case EDITOR_KIND_PILLAR:
        return eraseAt(m_Level.m_PillarPos, ref.index);
    case EDITOR_KIND_REPULSOR:
        return eraseAt(m_Level.m_Repuls, ref.index);
    case EDITOR_KIND_HOLE_VERTEX:
        // A picked vertex stands for its whole hole here; press() is what removes single vertices.
        // The sign test matters because -1 divided by the base truncates to 0 and would erase the
        // first hole.
        return ref.index >= 0 && eraseAt(m_Level.m_Holes, ref.index / EDITOR_HOLE_INDEX_BASE);
    default:
        return false;
    }
}

// Does one thing per call, in this order: cancel a started segment, erase the point under the
// cursor, erase the segment there, drop an empty hole. Cancelling returns false because the level
// itself is unchanged and needs no undo step.
bool CLevelEditor::backspace()
{
    if (m_State.segmentPending) {
        m_State.segmentPending = 0;
        return false;
    }
    const CEditorRef point = pickPoint(nullptr);
    if (eraseElement(point.kind != EDITOR_KIND_NONE ? point : pickSegment()))
        return true;
    // A hole without vertices has nothing to pick: in holes mode Backspace
    // over nothing removes it.
    if (m_State.mode != EDITOR_MODE_HOLES)
        return false;
    const auto empty = std::find_if(m_Level.m_Holes.begin(), m_Level.m_Holes.end(),
                                    [](const CPolygon& hole) { return hole.empty(); });
    if (empty == m_Level.m_Holes.end())
        return false;
    m_Level.m_Holes.erase(empty);
    return true;
}

// The size is half the arena's width, as the map runs from -s to s. A step beyond a limit is
// clamped back to the same size, and the false result then keeps it out of the undo history.
// Elements are not moved; elementsOutsideArena() finds those a shrink leaves behind.
bool CLevelEditor::changeSceneSize(double delta)
{
    const double before = m_Level.m_dSceneSize;
    // Within what the game loads: a larger arena could not be played.
    m_Level.m_dSceneSize = std::min(LEVEL_MAX_SCENE_SIZE, std::max(EDITOR_MIN_SCENE_SIZE, before + delta));
    m_Level.rebuildBorders();
    return m_Level.m_dSceneSize != before;
}

bool CLevelEditor::toggleAutoBorders()
{
    m_Level.m_bAutoBorders = !m_Level.m_bAutoBorders;
    m_Level.rebuildBorders();
    return true;
}

void CLevelEditor::nextMode() { m_State.mode = (m_State.mode + 1) % EDITOR_MODE_COUNT; }

void CLevelEditor::nextTrigger() { m_State.selectedTrigger = (m_State.selectedTrigger + 1) % CLevel::TRIGGER_COUNT; }

// The remainder of a negative number is negative in C++, hence the added TRIGGER_TYPES and the
// second remainder: type -3 gives -2, then 3, while type 4 wraps to 0.
bool CLevelEditor::nextTriggerType()
{
    CTrigger& t = m_Level.m_Triggers[m_State.selectedTrigger];
    // A hand-made file may hold any type: the next one is still one of the five.
    t.type = ((t.type + 1) % TRIGGER_TYPES + TRIGGER_TYPES) % TRIGGER_TYPES;
    return true;
}

// The member pointer selects the field, so one method serves onTime, offTime and delay. A sum that
// does not fit an int leaves the value as it was and returns false.
bool CLevelEditor::changeTriggerTime(int CTrigger::*member, int delta)
{
    int& value = m_Level.m_Triggers[m_State.selectedTrigger].*member;
    // Times may go below zero, but never wrap around.
    const long long changed = static_cast<long long>(value) + delta;
    if (changed > INT_MAX || changed < INT_MIN)
        return false;
    value = static_cast<int>(changed);
    return true;
}

// The third coordinate is the radius. The new repulsor goes to the end of the list, which is the
// one changeRepulsorRadius() alters, wherever the cursor is.
bool CLevelEditor::addRepulsor()
{
    m_Level.m_Repuls.push_back(CVertex(m_State.cursor.x, m_State.cursor.y, 1.0));
    return true;
}

bool CLevelEditor::changeRepulsorRadius(double delta)
{
    if (m_Level.m_Repuls.empty())
        return false;
    m_Level.m_Repuls.back().z += delta;
    return true;
}

// The hole whose vertex is under the cursor, or -1.
static int holeUnderCursor(const CLevelEditor& editor)
{
    // With a null snap, hole vertices are candidates in holes mode alone, so the other modes get
    // -1.
    const CEditorRef ref = editor.pickPoint(nullptr);
    return ref.kind == EDITOR_KIND_HOLE_VERTEX ? ref.index / EDITOR_HOLE_INDEX_BASE : -1;
}

// Reversing the vertex order flips the winding, which is what tells a hole from an island.
bool CLevelEditor::reverseHole()
{
    const int hole = holeUnderCursor(*this);
    if (hole < 0)
        return false;
    CPolygon& polygon = m_Level.m_Holes[hole];
    std::reverse(polygon.begin(), polygon.end());
    return true;
}

// Moves the picked hole behind the others, which keep their order: with A B C D and hole = 1 the
// result is A C D B. The last place matters because adding vertices, changing the radius and
// bevelling work on the last hole.
bool CLevelEditor::moveHoleToEnd()
{
    const int hole = holeUnderCursor(*this);
    if (hole < 0)
        return false;
    std::vector<CPolygon>& holes = m_Level.m_Holes;
    std::rotate(holes.begin() + hole, holes.begin() + hole + 1, holes.end());
    return true;
}

// The first vertex is not repeated at the end; a polygon closes by itself, as bevelLastHole() also
// assumes.
CPolygon CLevelEditor::circle() const
{
    CPolygon polygon;
    for (int k = 0; k < CIRCLE_VERTICES; ++k) {
        const double a = k * PI / 10;
        polygon.push_back(CVertex(m_State.cursor.x + m_State.holeRadius * std::cos(a),
                                  m_State.cursor.y + m_State.holeRadius * std::sin(a), 0));
    }
    return polygon;
}

bool CLevelEditor::addCircleHole()
{
    m_Level.m_Holes.push_back(circle());
    return true;
}

// Rebuilds the last hole from nothing: whatever its shape was, it becomes a circle around the
// present cursor. The radius belongs to the editor state, so undo restores the hole but not this
// value.
bool CLevelEditor::changeHoleRadius(double delta)
{
    if (m_Level.m_Holes.empty())
        return false;
    m_State.holeRadius += delta;
    m_Level.m_Holes.back() = circle();
    return true;
}

// Adds one bevel per edge, the remainder closing the ring: three vertices give 0-1, 1-2 and 2-0. A
// hole without vertices adds none and returns false.
bool CLevelEditor::bevelLastHole()
{
    if (m_Level.m_Holes.empty())
        return false;
    const CPolygon& polygon = m_Level.m_Holes.back();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
        m_Level.m_Bevels.emplace_back(polygon[i], polygon[(i + 1) % n]);
    return n > 0;
}

// Collects a segment from two clicks. The first stores its start and returns false with a and b
// untouched; the second clears the pending flag and hands out both ends. The start does not
// remember its button, so in blocks mode the second click decides between wall and secret wall.
bool CLevelEditor::segmentEnd(CVertex& a, CVertex& b)
{
    if (!m_State.segmentPending) {
        m_State.pendingStart = m_State.cursor;
        m_State.segmentPending = 1;
        return false;
    }
    m_State.segmentPending = 0;
    a = m_State.pendingStart;
    b = m_State.cursor;
    return true;
}

// Returns true when the level changed, and the caller then stores an undo step. The first click of
// a segment therefore returns false.
bool CLevelEditor::press(int button)
{
    if (!m_State.cursorValid)
        return false;
    const CVertex cursor = m_State.cursor;
    CVertex a, b;
    switch (m_State.mode) {
    case EDITOR_MODE_BLOCKS:
        if (button == EDITOR_BUTTON_MIDDLE) {
            m_Level.m_PillarPos.push_back(cursor);
            return true;
        }
        // Walls, like gates and bevels, need two distinct ends (a click one
        // grid step from a point can snap onto it).
        if (button == EDITOR_BUTTON_LEFT && segmentEnd(a, b)) {
            // segmentEnd() has already cleared the pending start, so after a refusal the next
            // click begins a new segment.
            if (flat(a).isClose(flat(b)))
                return false;
            m_Level.m_BlocksPos.emplace_back(a, b);
            return true;
        }
        if (button == EDITOR_BUTTON_RIGHT && segmentEnd(a, b)) {
            if (flat(a).isClose(flat(b)))
                return false;
            m_Level.m_BlocksSecretPos.emplace_back(a, b);
            return true;
        }
        return false;
    case EDITOR_MODE_ENTITIES:
        if (button == EDITOR_BUTTON_LEFT)
            m_Level.m_BallsStart.push_back(cursor);
        else if (button == EDITOR_BUTTON_MIDDLE)
            m_Level.m_MonstersStart.push_back(cursor);
        else if (button == EDITOR_BUTTON_RIGHT)
            m_Level.m_PlayerStart = cursor;
        else
            return false;
        return true;
    case EDITOR_MODE_FENCES:
        if (button == EDITOR_BUTTON_LEFT && segmentEnd(a, b)) {
            // A gate needs two distinct ends: the level file refuses one
            // without, so it is never made.
            if (flat(a).isClose(flat(b)))
                return false;
            // The gate is tied to the trigger selected at the second click; its first end is the
            // hinge.
            m_Level.m_Fences.emplace_back(a, b, m_State.selectedTrigger);
            m_Level.m_Fences.back().triggers = m_Level.m_Triggers;
            return true;
        }
        return false;
    case EDITOR_MODE_TRIGGERS:
        if (button == EDITOR_BUTTON_LEFT && segmentEnd(a, b)) {
            // A trigger has a single line, so a new one overwrites the old instead of being added.
            m_Level.m_Triggers[m_State.selectedTrigger].a = a;
            m_Level.m_Triggers[m_State.selectedTrigger].b = b;
            return true;
        }
        return false;
    case EDITOR_MODE_HOLES:
        // Vertices go to the last hole, so one must have been started with the right button or as
        // a circle.
        if (button == EDITOR_BUTTON_LEFT && !m_Level.m_Holes.empty()) {
            m_Level.m_Holes.back().push_back(cursor);
            return true;
        }
        if (button == EDITOR_BUTTON_MIDDLE) {
            const CEditorRef ref = pickPoint(nullptr);
            if (ref.kind != EDITOR_KIND_HOLE_VERTEX)
                return false;
            const int hole = ref.index / EDITOR_HOLE_INDEX_BASE;
            CPolygon& polygon = m_Level.m_Holes[hole];
            if (!eraseAt(polygon, ref.index % EDITOR_HOLE_INDEX_BASE))
                return false;
            // Its last vertex gone, the hole goes too.
            if (polygon.empty())
                m_Level.m_Holes.erase(m_Level.m_Holes.begin() + hole);
            return true;
        }
        if (button == EDITOR_BUTTON_RIGHT) {
            m_Level.m_Holes.push_back(CPolygon(1, cursor));
            return true;
        }
        return false;
    case EDITOR_MODE_BEVELS:
        if (button == EDITOR_BUTTON_LEFT && segmentEnd(a, b)) {
            if (flat(a).isClose(flat(b)))
                return false;
            m_Level.m_Bevels.emplace_back(a, b);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Gives one point per element and not per outside vertex, since saving reports the size of this
// list as the number of elements. The tolerance keeps points lying on the border inside.
std::vector<CVertex> CLevelEditor::elementsOutsideArena() const
{
    const double reach = m_Level.m_dSceneSize + VERTEX_EPSILON;
    const auto outside = [reach](const CVertex& p) { return std::fabs(p.x) > reach || std::fabs(p.y) > reach; };
    std::vector<CVertex> found;
    // Returning the result as well as recording it lets || skip the second end, so a wall with
    // both ends outside is listed once.
    const auto check = [&](const CVertex& p) {
        if (outside(p))
            found.push_back(p);
        return outside(p);
    };
    for (const std::vector<CBlock>* blocks : {&m_Level.m_BlocksPos, &m_Level.m_BlocksSecretPos, &m_Level.m_Bevels})
        for (const CBlock& block : *blocks)
            check(block.a) || check(block.b);
    for (const CFence& fence : m_Level.m_Fences)
        check(fence.a) || check(fence.b);
    for (const std::vector<CVertex>* points : {&m_Level.m_PillarPos, &m_Level.m_Repuls, &m_Level.m_BallsStart,
                                               &m_Level.m_MonstersStart})
        for (const CVertex& point : *points)
            check(point);
    check(m_Level.m_PlayerStart);
    for (const CPolygon& hole : m_Level.m_Holes)
        for (const CVertex& p : hole)
            if (check(p))
                break;
    return found;
}
