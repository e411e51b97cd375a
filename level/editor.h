#ifndef VORBIX_LEVEL_EDITOR_H
#define VORBIX_LEVEL_EDITOR_H

// The level editor: a top view of the game's current level in the left
// H x H square of the window, with a cursor snapping to a grid and to point
// elements. The files:
//   level/editor.h         the editor's state and its edits
//   level/editor_edit.cpp  picking and the edits (CLevelEditor, no window needed)
//   level/editor_input.cpp the keys and mouse buttons of each mode, undo, help
//   level/editor_file.cpp  saving and loading by name, test runs
//   level/editor_draw.cpp  the editor view

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "level/level.h"
#include "math/vertex.h"

enum {
    EDITOR_MODE_BLOCKS = 0,
    EDITOR_MODE_ENTITIES = 1,
    EDITOR_MODE_FENCES = 2,
    EDITOR_MODE_TRIGGERS = 3,
    EDITOR_MODE_HOLES = 4,
    EDITOR_MODE_BEVELS = 5,
    EDITOR_MODE_COUNT = 6,
};

// Kinds of the elements that picking finds: the list they are in.
enum {
    EDITOR_KIND_NONE = -1,
    EDITOR_KIND_BLOCK = 0,
    EDITOR_KIND_SECRET_BLOCK = 1,
    EDITOR_KIND_BEVEL = 2,
    EDITOR_KIND_FENCE = 3,
    EDITOR_KIND_BALL = 4,
    EDITOR_KIND_MONSTER = 5,
    EDITOR_KIND_PILLAR = 6,
    EDITOR_KIND_REPULSOR = 7,
    // index = hole number * EDITOR_HOLE_INDEX_BASE + vertex number
    EDITOR_KIND_HOLE_VERTEX = 8,
};
enum { EDITOR_HOLE_INDEX_BASE = 65536 };

// Mouse buttons as SDL numbers them.
enum { EDITOR_BUTTON_LEFT = 1, EDITOR_BUTTON_MIDDLE = 2, EDITOR_BUTTON_RIGHT = 3 };

// How many level copies Ctrl+Z can go back.
enum { EDITOR_UNDO_DEPTH = 64 };

struct CEditorRef {
    int index = -1;
    int kind = EDITOR_KIND_NONE;

    CEditorRef() = default;
    CEditorRef(int i, int k) : index(i), kind(k) {}
};

// The editor's working values, kept by the game between editor sessions.
struct CEditorState {
    int mode = EDITOR_MODE_BLOCKS;
    CVertex cursor;
    bool cursorValid = false;
    bool cursorSnapped = false;
    CVertex pendingStart;
    int segmentPending = 0;
    int selectedTrigger = 0;
    double holeRadius = 1.0;
    double gridStep = 0.1;
    bool saveRequested = false;
    bool loadRequested = false;
    // The text entry is the level's description (d), typed into `description`.
    bool describing = false;
    std::string description;

    // The level as it was before each of the last edits, newest last.
    std::deque<CLevel> undo;
    bool helpShown = false;
    // A line for the player (a refused name, a failed save or load), shown
    // for a few seconds from messageTicks.
    std::string message;
    int messageTicks = 0;

    // Edits since the last save or load (Escape asks before they are lost).
    bool unsavedEdits = false;
    bool escapeArmed = false;
    // Names this run of the editor saved: saving over any other existing
    // file asks first, and `confirmName` is the one asked about.
    std::set<std::string> writtenNames;
    std::string confirmName;
};

// The edits on a level. Every edit answers whether it changed the level, so
// that the caller keeps an undo copy only for real changes.
class CLevelEditor {
public:
    CLevelEditor(CLevel& level, CEditorState& state) : m_Level(level), m_State(state) {}

    // The cursor for the mouse at window pixel (x, y); windowHeight is H.
    void moveCursor(int x, int y, int windowHeight);

    // The point element nearest the cursor (squared distance below 0.01);
    // `snap`, when given, widens the search to every point list and receives
    // the element's position.
    CEditorRef pickPoint(CVertex* snap) const;
    // The segment of the current mode nearest the cursor (squared distance
    // below 0.1).
    CEditorRef pickSegment() const;
    bool eraseElement(const CEditorRef& ref);

    // --- every mode ---
    // Cancels a pending segment, or erases the element under the cursor.
    bool backspace();
    // S += delta, never below 2.5; the borders follow.
    bool changeSceneSize(double delta);
    bool toggleAutoBorders();
    void nextMode();
    void nextTrigger();

    // --- triggers: on the selected one ---
    bool nextTriggerType();
    // member: &CTrigger::onTime, &CTrigger::offTime or &CTrigger::delay.
    bool changeTriggerTime(int CTrigger::*member, int delta);

    // --- entities ---
    bool addRepulsor();
    bool changeRepulsorRadius(double delta);

    // --- holes ---
    bool reverseHole();
    bool moveHoleToEnd();
    bool addCircleHole();
    bool changeHoleRadius(double delta);
    bool bevelLastHole();

    // A mouse press in the current mode (a no-op outside the map).
    bool press(int button);

    // One point of each element that lies partly outside the arena (left
    // there by a shrink): no entity reaches it, and the map marks it at its
    // edge.
    std::vector<CVertex> elementsOutsideArena() const;

private:
    // The two-click segment: true with both ends once the second click comes.
    bool segmentEnd(CVertex& a, CVertex& b);
    CPolygon circle() const;

    CLevel& m_Level;
    CEditorState& m_State;
};

// The smallest arena the editor allows (the default one).
const double EDITOR_MIN_SCENE_SIZE = 2.5;

#endif
