// The editor's picking and edits on a level, without a window: the cursor
// and its snapping, erasing, the arena size, and every mode's mouse and key
// edits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "level/editor.h"

namespace {

// Each test drives one CLevelEditor through its public calls and then reads back the two objects
// it works on, the level and the editor state. Data flows from a mouse pixel through moveCursor
// into state.cursor, and from there press, backspace and the key edits combine the cursor with
// state.mode to change the level's lists. An edit therefore needs the cursor placed first, which
// click does in one step. Tests that care about an exact position, or want no snapping, write
// state.cursor directly. Return values are checked along with the lists, since they tell whether
// an edit took place.
const int H = 600;

// Googletest builds a new fixture object for each test, so the level, the pending segment, the
// selected trigger and the radius do not carry over. Tests that loop over cases have to reset
// level and state themselves.
class EditorEditTest : public ::testing::Test {
protected:
    // The monster list is emptied separately so that counts start from zero whatever reset leaves
    // in it.
    void SetUp() override
    {
        level.reset();
        level.m_MonstersStart.clear();
    }
    // The window pixel over a level point (the map is the left H x H square).
    void mouseAt(double x, double y)
    {
        // The arena runs from -s to s on both axes, so its side is 2 * s. At the default 2.5 one
        // unit is 120 pixels and a tenth is 12: the point (1, -1) becomes pixel (420, 180).
        // Reading the size from the level keeps the helper right after the arena is resized.
        const double s = level.m_dSceneSize;
        // Rounding rather than truncating matters because a product such as 383.9999 would
        // otherwise land one pixel short.
        edit.moveCursor(static_cast<int>(std::lround((x + s) / (2 * s) * H)),
                        static_cast<int>(std::lround((y + s) / (2 * s) * H)), H);
    }
    // The result of press is dropped here, so a test that needs it moves the mouse and calls press
    // itself.
    void click(double x, double y, int button)
    {
        mouseAt(x, y);
        edit.press(button);
    }

    CLevel level;
    CEditorState state;
    // Members are initialised in declaration order, so level and state have to stay above edit,
    // which is built on both of them.
    CLevelEditor edit{level, state};
};

// Coordinates get a tolerance because tenths have no exact binary form, while z must be exactly 0.
// That makes it unfit for a stored repulsor, whose z holds the radius.
void expectAt(const CVertex& v, double x, double y)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_EQ(v.z, 0);
}

TEST_F(EditorEditTest, CursorSnapsToTheGridOfTheLeftSquare)
{
    // With 600 pixels for 5 units, x = 308 is 0.067 and rounds to 0.1, while 297 is -0.025 and
    // rounds to 0. A cursor slightly off the square stays valid: 650 gives 2.9 and is accepted,
    // 660 gives 3.0 and is not. The position is still updated when invalid, as the last two cases
    // show.
    struct Case {
        int x, y;
        double cx, cy;
        bool valid;
    } cases[] = {
        {300, 300, 0, 0, true},    {0, 0, -2.5, -2.5, true},  {308, 300, 0.1, 0, true},
        {297, 303, 0, 0, true},    {600, 0, 2.5, -2.5, true}, {650, 0, 2.9, -2.5, true},
        {660, 0, 3.0, -2.5, false}, {900, 300, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mouse " << c.x << "," << c.y);
        edit.moveCursor(c.x, c.y, H);
        EXPECT_EQ(state.cursorValid, c.valid);
        EXPECT_NEAR(state.cursor.x, c.cx, 1e-9);
        EXPECT_NEAR(state.cursor.y, c.cy, 1e-9);
        EXPECT_FALSE(state.cursorSnapped);
    }
    edit.moveCursor(300, 300, H);
    expectAt(state.cursor, 0, 0);
}

TEST_F(EditorEditTest, PressesBeyondTheMapDoNothing)
{
    // Pixel 700 is about 3.3 units, outside the arena. The two presses differ in y, so if they
    // were let through they would make a complete segment with distinct ends and show up in the
    // lists.
    for (int mode = 0; mode < EDITOR_MODE_COUNT; ++mode) {
        state.mode = mode;
        for (int button = 1; button <= 3; ++button) {
            edit.moveCursor(700, 300, H);
            EXPECT_FALSE(edit.press(button));
            edit.moveCursor(700, 350, H);
            EXPECT_FALSE(edit.press(button));
        }
    }
    // A refused press must not leave a start point behind either, or the next valid click would
    // close a segment nobody began.
    EXPECT_EQ(state.segmentPending, 0);
    EXPECT_TRUE(level.m_BallsStart.empty());
    EXPECT_TRUE(level.m_MonstersStart.empty());
    EXPECT_TRUE(level.m_PillarPos.empty());
    EXPECT_TRUE(level.m_Holes.empty());
    expectAt(level.m_PlayerStart, 0, 0);
}

TEST_F(EditorEditTest, PointElementsCaptureTheCursorWithinATenth)
{
    // Offsets are measured from the grid point (1, -1), where the mouse is put. At 0.09 the cursor
    // leaves the grid and takes the element's own position, 1.09; at 0.12 it stays on 1.
    struct Case {
        const char* what;
        double offset;
        bool snapped;
    } cases[] = {{"0.05 away", 0.05, true}, {"0.12 away", 0.12, false}, {"0.09 away", 0.09, true}};
    for (const Case& c : cases) {
        // Bevels mode edits none of these point kinds, so a capture here shows that snapping does
        // not follow the mode, unlike pickPoint.
        SCOPED_TRACE(c.what);
        // Every point list snaps, whatever the mode.
        state.mode = EDITOR_MODE_BEVELS;
        for (int kind : {EDITOR_KIND_BALL, EDITOR_KIND_MONSTER, EDITOR_KIND_PILLAR, EDITOR_KIND_REPULSOR,
                         EDITOR_KIND_HOLE_VERTEX}) {
            level.reset();
            level.m_MonstersStart.clear();
            // The repulsor gets a nonzero z, its radius, so that expectAt fails if snapping copies
            // the whole vertex into the cursor instead of just x and y.
            const CVertex p(1 + c.offset, -1, kind == EDITOR_KIND_REPULSOR ? 0.7 : 0);
            switch (kind) {
            case EDITOR_KIND_BALL: level.m_BallsStart.push_back(p); break;
            case EDITOR_KIND_MONSTER: level.m_MonstersStart.push_back(p); break;
            case EDITOR_KIND_PILLAR: level.m_PillarPos.push_back(p); break;
            case EDITOR_KIND_REPULSOR: level.m_Repuls.push_back(p); break;
            // The tested vertex sits in the middle of its polygon, with both neighbours more than
            // a unit away, so a search that looked at just the first vertex would miss it.
            default: level.m_Holes.push_back({CVertex(2, 2, 0), p, CVertex(2, -2, 0)}); break;
            }
            mouseAt(1, -1);
            EXPECT_EQ(state.cursorSnapped, c.snapped) << "kind " << kind;
            if (c.snapped)
                expectAt(state.cursor, p.x, p.y);
            else
                expectAt(state.cursor, 1, -1);
        }
    }
}

TEST_F(EditorEditTest, PickingFindsTheNearestAndKeepsTheEarlierListOnATie)
{
    // The ball and the monster are both 0.05 from the cursor, which makes the tie. The post at
    // 0.01 is nearer than either, so it would win in entities mode if the mode did not filter it
    // out.
    level.m_BallsStart.push_back(CVertex(0.05, 0, 0));
    level.m_MonstersStart.push_back(CVertex(-0.05, 0, 0));
    level.m_PillarPos.push_back(CVertex(0.01, 0, 0));
    state.cursor = CVertex(0, 0, 0);
    state.mode = EDITOR_MODE_ENTITIES;
    CEditorRef ref = edit.pickPoint(nullptr);
    EXPECT_EQ(ref.kind, EDITOR_KIND_BALL) << "posts are picked only in blocks mode, balls before monsters";
    state.mode = EDITOR_MODE_BLOCKS;
    ref = edit.pickPoint(nullptr);
    EXPECT_EQ(ref.kind, EDITOR_KIND_PILLAR);
    EXPECT_EQ(ref.index, 0);

    // Both kinds of wall lie 0.2 from the cursor and tie, so blocks mode must report the ordinary
    // one. The bevel and the gate are closer, at 0.1, and must be ignored there because they
    // belong to other modes.
    level.m_BlocksPos.emplace_back(CVertex(-1, 0.2, 0), CVertex(1, 0.2, 0));
    level.m_BlocksSecretPos.emplace_back(CVertex(-1, -0.2, 0), CVertex(1, -0.2, 0));
    level.m_Bevels.emplace_back(CVertex(-1, 0.1, 0), CVertex(1, 0.1, 0));
    level.m_Fences.emplace_back(CVertex(-1, -0.1, 0), CVertex(1, -0.1, 0), 0);
    struct Case {
        int mode;
        int kind;
    } cases[] = {{EDITOR_MODE_BLOCKS, EDITOR_KIND_BLOCK},     {EDITOR_MODE_BEVELS, EDITOR_KIND_BEVEL},
                 {EDITOR_MODE_FENCES, EDITOR_KIND_FENCE},     {EDITOR_MODE_ENTITIES, EDITOR_KIND_NONE},
                 {EDITOR_MODE_TRIGGERS, EDITOR_KIND_NONE},    {EDITOR_MODE_HOLES, EDITOR_KIND_NONE}};
    for (const Case& c : cases) {
        state.mode = c.mode;
        EXPECT_EQ(edit.pickSegment().kind, c.kind) << "mode " << c.mode;
    }
    state.mode = EDITOR_MODE_BLOCKS;
    // Now the secret wall is 0.05 away and the ordinary one 0.35, so distance decides and list
    // order no longer matters.
    state.cursor = CVertex(0, -0.15, 0);
    EXPECT_EQ(edit.pickSegment().kind, EDITOR_KIND_SECRET_BLOCK) << "the nearer one";
    state.cursor = CVertex(0, 0.6, 0);
    EXPECT_EQ(edit.pickSegment().kind, EDITOR_KIND_NONE) << "0.4 away is too far";
}

TEST_F(EditorEditTest, BackspaceFirstCancelsThePendingSegmentThenErases)
{
    level.m_BlocksPos.emplace_back(CVertex(-1, 0, 0), CVertex(1, 0, 0));
    click(0, 0, EDITOR_BUTTON_LEFT);
    ASSERT_EQ(state.segmentPending, 1);
    // Cancelling returns false because the level itself has not changed, even though the editor
    // state has.
    EXPECT_FALSE(edit.backspace());
    EXPECT_EQ(state.segmentPending, 0);
    EXPECT_EQ(level.m_BlocksPos.size(), 1u) << "the first Backspace only cancels";
    EXPECT_TRUE(edit.backspace());
    EXPECT_TRUE(level.m_BlocksPos.empty());
    EXPECT_FALSE(edit.backspace()) << "nothing left under the cursor";

    // A point element goes before a segment under it; a hole vertex takes its whole polygon.
    level.m_BlocksPos.emplace_back(CVertex(-1, 0, 0), CVertex(1, 0, 0));
    // The post stands on the wall, so both are at distance zero and the order of the searches
    // alone decides which one goes.
    level.m_PillarPos.push_back(CVertex(0, 0, 0));
    level.m_Holes.push_back({CVertex(0.5, 0.5, 0), CVertex(1, 0.5, 0), CVertex(1, 1, 0)});
    EXPECT_TRUE(edit.backspace());
    EXPECT_TRUE(level.m_PillarPos.empty());
    EXPECT_EQ(level.m_BlocksPos.size(), 1u);
    state.mode = EDITOR_MODE_HOLES;
    // The cursor is on the second of three vertices, yet the whole polygon goes. Removing a single
    // vertex is the middle button's job in holes mode.
    state.cursor = CVertex(1, 0.5, 0);
    EXPECT_TRUE(edit.backspace());
    EXPECT_TRUE(level.m_Holes.empty());
}

TEST_F(EditorEditTest, TheArenaGrowsByHalvesAndNeverShrinksBelowTheDefault)
{
    // Sizes move in steps of 0.5, which binary floating point holds exactly, so they can be
    // compared with EXPECT_EQ.
    EXPECT_FALSE(edit.changeSceneSize(-0.5));
    EXPECT_EQ(level.m_dSceneSize, 2.5);
    EXPECT_TRUE(edit.changeSceneSize(0.5));
    EXPECT_TRUE(edit.changeSceneSize(0.5));
    EXPECT_EQ(level.m_dSceneSize, 3.5);
    // The borders are rebuilt within changeSceneSize: the first one already runs along x = -3.5
    // without a separate rebuild call. Stale borders would leave walls inside the enlarged arena.
    ASSERT_EQ(level.m_Borders.size(), 8u);
    expectAt(level.m_Borders[0].a, -3.5, -3.5);
    expectAt(level.m_Borders[0].b, -3.5, 3.5);
    expectAt(level.m_Borders[3].b, 3.5, -3.5);
    EXPECT_TRUE(edit.changeSceneSize(-0.5));
    EXPECT_EQ(level.m_dSceneSize, 3.0);
    expectAt(level.m_Borders[0].a, -3, -3);

    // Switching the automatic borders off empties the list at once, and switching them on builds
    // all eight again.
    EXPECT_TRUE(edit.toggleAutoBorders());
    EXPECT_FALSE(level.m_bAutoBorders);
    EXPECT_TRUE(level.m_Borders.empty());
    edit.toggleAutoBorders();
    EXPECT_EQ(level.m_Borders.size(), 8u);
}

TEST_F(EditorEditTest, EachModePutsEachButtonsElementInItsList)
{
    // Two presses at (-1, 1) then (1, -1), checking what the level holds after.
    struct Case {
        int mode, button;
        // Each row carries its own counter, since the lists have different element types and one
        // loop has to measure them all.
        std::function<size_t(const CLevel&)> count;
        size_t expected;
    };
    auto blocks = [](const CLevel& l) { return l.m_BlocksPos.size(); };
    auto secret = [](const CLevel& l) { return l.m_BlocksSecretPos.size(); };
    auto pillars = [](const CLevel& l) { return l.m_PillarPos.size(); };
    auto balls = [](const CLevel& l) { return l.m_BallsStart.size(); };
    auto monsters = [](const CLevel& l) { return l.m_MonstersStart.size(); };
    auto fences = [](const CLevel& l) { return l.m_Fences.size(); };
    auto bevels = [](const CLevel& l) { return l.m_Bevels.size(); };
    auto holes = [](const CLevel& l) { return l.m_Holes.size(); };
    // Two clicks give 1 for an element with two ends and 2 for a point element. In holes mode each
    // right click starts a polygon, hence 2, while left adds a vertex to an existing polygon and
    // so yields 0 on an empty level. The other zero rows are buttons that create nothing in their
    // mode.
    const Case cases[] = {
        {EDITOR_MODE_BLOCKS, EDITOR_BUTTON_LEFT, blocks, 1},
        {EDITOR_MODE_BLOCKS, EDITOR_BUTTON_RIGHT, secret, 1},
        {EDITOR_MODE_BLOCKS, EDITOR_BUTTON_MIDDLE, pillars, 2},
        {EDITOR_MODE_ENTITIES, EDITOR_BUTTON_LEFT, balls, 2},
        {EDITOR_MODE_ENTITIES, EDITOR_BUTTON_MIDDLE, monsters, 2},
        {EDITOR_MODE_FENCES, EDITOR_BUTTON_LEFT, fences, 1},
        {EDITOR_MODE_FENCES, EDITOR_BUTTON_RIGHT, fences, 0},
        {EDITOR_MODE_BEVELS, EDITOR_BUTTON_LEFT, bevels, 1},
        {EDITOR_MODE_BEVELS, EDITOR_BUTTON_MIDDLE, bevels, 0},
        {EDITOR_MODE_HOLES, EDITOR_BUTTON_RIGHT, holes, 2},
        {EDITOR_MODE_HOLES, EDITOR_BUTTON_LEFT, holes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " button " << c.button);
        level.reset();
        level.m_MonstersStart.clear();
        // Assigning in place keeps edit working on the same object; a new state variable would not
        // be seen by it.
        state = CEditorState();
        state.mode = c.mode;
        click(-1, 1, c.button);
        click(1, -1, c.button);
        EXPECT_EQ(c.count(level), c.expected);
        EXPECT_EQ(state.segmentPending, 0);
    }

    level.reset();
    // A default state is in blocks mode, which is why the left clicks below make a wall without
    // setting the mode.
    state = CEditorState();
    click(-1, 1, EDITOR_BUTTON_LEFT);
    EXPECT_TRUE(level.m_BlocksPos.empty()) << "one click only starts a segment";
    expectAt(state.pendingStart, -1, 1);
    click(1, -1, EDITOR_BUTTON_LEFT);
    ASSERT_EQ(level.m_BlocksPos.size(), 1u);
    expectAt(level.m_BlocksPos[0].a, -1, 1);
    expectAt(level.m_BlocksPos[0].b, 1, -1);

    state.mode = EDITOR_MODE_ENTITIES;
    // There is one player start, so this button moves it instead of adding to a list.
    click(0.5, 0.7, EDITOR_BUTTON_RIGHT);
    expectAt(level.m_PlayerStart, 0.5, 0.7);
}

TEST_F(EditorEditTest, GatesAndTriggerLinesBelongToTheSelectedTrigger)
{
    for (int i = 0; i < 3; ++i)
        edit.nextTrigger();
    state.mode = EDITOR_MODE_FENCES;
    click(-1, 0, EDITOR_BUTTON_LEFT);
    click(-1, 0.5, EDITOR_BUTTON_LEFT);
    ASSERT_EQ(level.m_Fences.size(), 1u);
    const CFence& f = level.m_Fences[0];
    // The gate takes the trigger selected when it is finished. For a gate going from (-1, 0) to
    // (-1, 0.5) the direction is (0, 1) and the normal comes out as (1, 0).
    EXPECT_EQ(f.trigger, 3);
    EXPECT_NEAR(f.length, 0.5, 1e-9);
    EXPECT_NEAR(f.normal.x, 1, 1e-9);
    EXPECT_EQ(f.angle, 0);
    EXPECT_EQ(f.triggers, level.m_Triggers);
    // A gate with both ends on one point cannot be saved: it is never made.
    click(1, 1, EDITOR_BUTTON_LEFT);
    click(1, 1, EDITOR_BUTTON_LEFT);
    EXPECT_EQ(level.m_Fences.size(), 1u);

    state.mode = EDITOR_MODE_TRIGGERS;
    click(0, -1, EDITOR_BUTTON_LEFT);
    click(0.5, -1, EDITOR_BUTTON_LEFT);
    expectAt(level.m_Triggers[3].a, 0, -1);
    expectAt(level.m_Triggers[3].b, 0.5, -1);
    expectAt(level.m_Triggers[0].a, 0, 0);

    // Three steps were taken above, so thirteen more make sixteen and bring the index back to 0.
    for (int i = 0; i < 13; ++i)
        edit.nextTrigger();
    EXPECT_EQ(state.selectedTrigger, 0) << "sixteen triggers, then round again";
}

TEST_F(EditorEditTest, TriggerTypesCycleAndTimesGoBelowZero)
{
    state.selectedTrigger = 5;
    CTrigger& t = level.m_Triggers[5];
    // The type starts at 0 and there are five of them, so the fourth step reaches 4 and the fifth
    // wraps to 0.
    const int types[] = {1, 2, 3, 4, 0, 1};
    for (int expected : types) {
        edit.nextTriggerType();
        EXPECT_EQ(t.type, expected);
    }
    // The on time starts at 2000, so five steps of -500 end at -500. The off time needs eleven
    // steps from 5000 to get there. Neither stops at zero.
    for (int i = 0; i < 5; ++i)
        edit.changeTriggerTime(&CTrigger::onTime, -500);
    EXPECT_EQ(t.onTime, -500);
    for (int i = 0; i < 11; ++i)
        edit.changeTriggerTime(&CTrigger::offTime, -500);
    EXPECT_EQ(t.offTime, -500);
    edit.changeTriggerTime(&CTrigger::delay, -500);
    EXPECT_EQ(t.delay, -500);
    edit.changeTriggerTime(&CTrigger::delay, 1000);
    EXPECT_EQ(t.delay, 500);
    EXPECT_EQ(level.m_Triggers[4].onTime, 2000) << "only the selected trigger";

    t.type = -7;  // a hand-made file
    // In C++ the remainder keeps the sign of the dividend: (-7 + 1) % 5 is -1, not 4. A plain
    // increment and modulo would leave the type out of range.
    edit.nextTriggerType();
    EXPECT_GE(t.type, 0);
    EXPECT_LT(t.type, 5);
    // This is 47 below the largest 32-bit int, so adding 500 would overflow. The edit is refused
    // and the value stays as it was, without being clamped to the maximum.
    t.onTime = 2147483600;
    EXPECT_FALSE(edit.changeTriggerTime(&CTrigger::onTime, 500)) << "no wrap-around";
    EXPECT_EQ(t.onTime, 2147483600);
}

TEST_F(EditorEditTest, RepulsorsAreAddedAtTheCursorAndTheLastOneResized)
{
    EXPECT_FALSE(edit.changeRepulsorRadius(0.05)) << "no repulsor yet";
    state.cursor = CVertex(0.5, -0.5, 0);
    edit.addRepulsor();
    state.cursor = CVertex(1, 1, 0);
    edit.addRepulsor();
    // A new repulsor has radius 1.0 in z. The three steps add up to +0.05 and all go to the last
    // one, so the first keeps exactly 1.0.
    edit.changeRepulsorRadius(0.05);
    edit.changeRepulsorRadius(0.05);
    edit.changeRepulsorRadius(-0.05);
    ASSERT_EQ(level.m_Repuls.size(), 2u);
    EXPECT_EQ(level.m_Repuls[0].z, 1.0);
    EXPECT_NEAR(level.m_Repuls[1].z, 1.05, 1e-12);
    expectAt(CVertex(level.m_Repuls[1].x, level.m_Repuls[1].y, 0), 1, 1);
}

TEST_F(EditorEditTest, HolePolygonsCirclesAndBevels)
{
    state.mode = EDITOR_MODE_HOLES;
    // With no polygon in the level these edits have nothing to work on and must report failure
    // rather than touch the back of an empty list.
    EXPECT_FALSE(edit.changeHoleRadius(0.05));
    EXPECT_FALSE(edit.bevelLastHole());
    EXPECT_FALSE(edit.reverseHole());

    // A drawn triangle: right starts it, left adds vertices.
    click(-2, -2, EDITOR_BUTTON_RIGHT);
    click(-1, -2, EDITOR_BUTTON_LEFT);
    click(-1, -1, EDITOR_BUTTON_LEFT);
    ASSERT_EQ(level.m_Holes.size(), 1u);
    ASSERT_EQ(level.m_Holes[0].size(), 3u);
    // Orientation is judged in level coordinates: the edges (1, 0) and (0, 1) have a positive
    // cross product. Direction decides whether a polygon is an island or a hole, so reversing it
    // changes its meaning but not its shape.
    EXPECT_TRUE(CLevel::isCounterClockwise(level.m_Holes[0]));
    mouseAt(-1, -2);
    EXPECT_TRUE(edit.reverseHole());
    EXPECT_FALSE(CLevel::isCounterClockwise(level.m_Holes[0])) << "now a hole";
    expectAt(level.m_Holes[0][0], -1, -1);

    // A circle round the cursor, counter-clockwise.
    mouseAt(1, 1);
    edit.addCircleHole();
    ASSERT_EQ(level.m_Holes.size(), 2u);
    // This reference may not survive the next change to m_Holes, so the checks after the radius
    // edit index the list again.
    const CPolygon& circle = level.m_Holes[1];
    ASSERT_EQ(circle.size(), 20u);
    // Twenty vertices are 18 degrees apart, starting on the positive x side. Around (1, 1) with
    // radius 1, vertex 0 is (2, 1) and vertex 5, at 90 degrees, is (1, 2).
    expectAt(circle[0], 2, 1);
    expectAt(circle[5], 1, 2);
    EXPECT_TRUE(CLevel::isCounterClockwise(circle));
    // The cursor moves before the radius changes to show that the circle is rebuilt around the
    // current cursor, not its old centre: vertex 0 becomes 0.5 + 0.95 = 1.45.
    mouseAt(0.5, 1);
    EXPECT_TRUE(edit.changeHoleRadius(-0.05));
    EXPECT_NEAR(state.holeRadius, 0.95, 1e-12);
    ASSERT_EQ(level.m_Holes.size(), 2u) << "the last polygon is replaced";
    expectAt(level.m_Holes[1][0], 1.45, 1);

    EXPECT_TRUE(edit.bevelLastHole());
    // One bevel is made for each edge, and the last runs from vertex 19 back to vertex 0 to close
    // the ring.
    ASSERT_EQ(level.m_Bevels.size(), 20u);
    expectAt(level.m_Bevels[19].a, level.m_Holes[1][19].x, level.m_Holes[1][19].y);
    expectAt(level.m_Bevels[19].b, level.m_Holes[1][0].x, level.m_Holes[1][0].y);

    // u puts the polygon under the cursor last; middle removes one vertex.
    mouseAt(-2, -2);
    // The radius and bevel edits act on the last polygon, so moving one to the end is how an
    // earlier polygon becomes their target.
    EXPECT_TRUE(edit.moveHoleToEnd());
    ASSERT_EQ(level.m_Holes.back().size(), 3u);
    EXPECT_EQ(level.m_Holes.front().size(), 20u);
    EXPECT_TRUE(edit.press(EDITOR_BUTTON_MIDDLE));
    EXPECT_EQ(level.m_Holes.back().size(), 2u);
    mouseAt(0, -2);
    EXPECT_FALSE(edit.press(EDITOR_BUTTON_MIDDLE)) << "no vertex under the cursor";
}

TEST_F(EditorEditTest, ErasingTakesTheElementOfItsKind)
{
    level.m_BlocksPos.emplace_back(CVertex(0, 0, 0), CVertex(1, 0, 0));
    level.m_BlocksSecretPos.emplace_back(CVertex(0, 0, 0), CVertex(1, 0, 0));
    level.m_Bevels.emplace_back(CVertex(0, 0, 0), CVertex(1, 0, 0));
    level.m_Fences.emplace_back(CVertex(0, 0, 0), CVertex(1, 0, 0), 0);
    // Coinciding points do no harm here, because eraseElement goes by kind and index and not by
    // position. Two balls are stored so that one must remain.
    level.m_BallsStart.assign(2, CVertex());
    level.m_MonstersStart.assign(1, CVertex());
    level.m_PillarPos.assign(1, CVertex());
    level.m_Repuls.assign(1, CVertex());
    level.m_Holes.assign(2, CPolygon(3, CVertex()));
    // A default reference, an index equal to the list size and a negative index must all be
    // refused before any list is touched.
    EXPECT_FALSE(edit.eraseElement(CEditorRef()));
    EXPECT_FALSE(edit.eraseElement(CEditorRef(2, EDITOR_KIND_BALL)));
    EXPECT_FALSE(edit.eraseElement(CEditorRef(-1, EDITOR_KIND_BLOCK)));
    // The loop relies on these kinds having consecutive values. Hole vertices are tested apart
    // because their index has its own encoding.
    for (int kind = EDITOR_KIND_BLOCK; kind <= EDITOR_KIND_REPULSOR; ++kind)
        EXPECT_TRUE(edit.eraseElement(CEditorRef(0, kind))) << kind;
    // The reference names a vertex, but the erase removes one whole polygon of the two.
    EXPECT_TRUE(edit.eraseElement(CEditorRef(EDITOR_HOLE_INDEX_BASE + 2, EDITOR_KIND_HOLE_VERTEX)));
    EXPECT_TRUE(level.m_BlocksPos.empty() && level.m_BlocksSecretPos.empty() && level.m_Bevels.empty());
    EXPECT_TRUE(level.m_Fences.empty() && level.m_MonstersStart.empty() && level.m_PillarPos.empty());
    EXPECT_TRUE(level.m_Repuls.empty());
    EXPECT_EQ(level.m_BallsStart.size(), 1u);
    EXPECT_EQ(level.m_Holes.size(), 1u);
}

TEST_F(EditorEditTest, EachOperationTakesTheElementUnderTheCursorAmongSeveral)
{
    // Three triangles, three walls, three posts: the one under the cursor,
    // never its neighbour, is reversed, moved or erased.
    const auto triangle = [](double x) {
        return CPolygon{CVertex(x, 0, 0), CVertex(x + 0.5, 0, 0), CVertex(x, 0.5, 0)};
    };
    level.m_Holes = {triangle(-2), triangle(0), triangle(1.5)};
    for (const double y : {-2.0, -1.5, -1.0})
        level.m_BlocksPos.emplace_back(CVertex(-1, y, 0), CVertex(1, y, 0));
    level.m_PillarPos = {CVertex(-1, 2, 0), CVertex(0, 2, 0), CVertex(1, 2, 0)};

    state.mode = EDITOR_MODE_HOLES;
    // This is the second vertex of the middle triangle. Its reversed list starts at the former
    // last vertex, (0, 0.5), which is how it is recognised below.
    mouseAt(0.5, 0);
    EXPECT_TRUE(edit.reverseHole());
    EXPECT_TRUE(CLevel::isCounterClockwise(level.m_Holes[0]));
    EXPECT_FALSE(CLevel::isCounterClockwise(level.m_Holes[1])) << "the middle one reversed";
    EXPECT_TRUE(CLevel::isCounterClockwise(level.m_Holes[2]));
    mouseAt(-2, 0.5);
    EXPECT_TRUE(edit.moveHoleToEnd());
    ASSERT_EQ(level.m_Holes.size(), 3u);
    expectAt(level.m_Holes[0][0], 0, 0.5);  // the reversed middle one
    expectAt(level.m_Holes[1][0], 1.5, 0);
    expectAt(level.m_Holes[2][0], -2, 0);
    // Removing a hole's vertices one by one removes the hole with the last.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(level.m_Holes.size(), 3u);
        // Reading the position of the last remaining vertex each time keeps the cursor on the
        // second polygon as it shrinks. The assertion above fails if the polygon vanishes early,
        // and the size check after the loop fails if an empty one stays behind.
        mouseAt(level.m_Holes[1].back().x, level.m_Holes[1].back().y);
        EXPECT_TRUE(edit.press(EDITOR_BUTTON_MIDDLE));
    }
    ASSERT_EQ(level.m_Holes.size(), 2u);
    expectAt(level.m_Holes[0][0], 0, 0.5);
    expectAt(level.m_Holes[1][0], -2, 0);
    // An empty hole read from a file has nothing to pick: Backspace over
    // nothing takes it away.
    level.m_Holes.insert(level.m_Holes.begin() + 1, CPolygon());
    mouseAt(2, 2);
    EXPECT_TRUE(edit.backspace());
    ASSERT_EQ(level.m_Holes.size(), 2u);
    EXPECT_FALSE(level.m_Holes[1].empty());
    EXPECT_FALSE(edit.backspace()) << "nothing left to take";

    state.mode = EDITOR_MODE_BLOCKS;
    // The walls are 0.5 apart, so only the middle one is in reach; the two left over must be those
    // at -2 and -1, in their old order.
    mouseAt(0, -1.5);
    EXPECT_TRUE(edit.backspace());
    ASSERT_EQ(level.m_BlocksPos.size(), 2u);
    EXPECT_EQ(level.m_BlocksPos[0].a.y, -2);
    EXPECT_EQ(level.m_BlocksPos[1].a.y, -1);
    mouseAt(0, 2);
    EXPECT_TRUE(edit.backspace());
    ASSERT_EQ(level.m_PillarPos.size(), 2u);
    expectAt(level.m_PillarPos[0], -1, 2);
    expectAt(level.m_PillarPos[1], 1, 2);
}

TEST_F(EditorEditTest, SegmentsNeedTwoDistinctEnds)
{
    for (const int mode : {EDITOR_MODE_BLOCKS, EDITOR_MODE_BEVELS, EDITOR_MODE_FENCES}) {
        state.mode = mode;
        for (const int button : {EDITOR_BUTTON_LEFT, EDITOR_BUTTON_RIGHT}) {
            click(1, 1, button);
            // Pressing again without moving gives the second end the very same coordinates as the
            // first. A segment of zero length has no direction, so no normal could be derived from
            // it.
            EXPECT_FALSE(edit.press(button)) << "mode " << mode << ", button " << button;
        }
    }
    EXPECT_TRUE(level.m_BlocksPos.empty());
    EXPECT_TRUE(level.m_BlocksSecretPos.empty());
    EXPECT_TRUE(level.m_Bevels.empty());
    EXPECT_TRUE(level.m_Fences.empty());
}

}  // namespace
