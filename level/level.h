#ifndef VORBIX_LEVEL_LEVEL_H
#define VORBIX_LEVEL_LEVEL_H

// CLevel: the arena of one level (walls, gates, switches, holes, start
// positions) and the level file format, which is its list of persistent
// members together with the element texts of CBlock, CFence, CTrigger and the
// hole polygons declared below.

#include <iosfwd>
#include <string>
#include <vector>

#include "math/exception.h"
#include "math/geometry.h"
#include "math/vertex.h"
#include "persist/persist.h"

class CHero;
class CGame;
struct CTrigger;

// The sound shared by every trigger, created by the first CTrigger of the
// process; -1 when the sound system or "trigger.wav" is not available (tools
// and tests load levels without sound files).
extern int g_iTriggerSource;
extern int g_iTriggerSound;
void ensureTriggerSound();

// A wall segment; only x and y count for collision.
struct CBlock {
    CVertex a;
    CVertex b;

    CBlock() = default;
    CBlock(const CVertex& pa, const CVertex& pb) : a(pa), b(pb) {}
};

// A gate hinged at a, opened by one of the 16 triggers.
struct CFence {
    CVertex a;
    CVertex b;
    CVertex normal;
    double angle = 0;  // degrees, 0 closed .. 90 open
    double length = 0;
    int trigger = 0;
    CTrigger* triggers = nullptr;  // the level's 16 triggers, set when the level starts

    CFence() = default;
    // Throws CException when the ends coincide.
    CFence(const CVertex& pa, const CVertex& pb, int triggerIndex);

    // normal and length from the ends; throws CException when they coincide.
    void computeShape();
};

// A switch or timer (the logic lives with the game's trigger update).
struct CTrigger {
    int type = 0;  // 0 timer, 1 switch, 2 inverted switch, 3 and 4 toggles
    int onTime = 2000;
    int offTime = 5000;
    bool state = false;
    bool remoteState = false;
    bool touching = false;
    bool hitPending = false;
    CVertex a;
    CVertex b;
    CHero* hero = nullptr;
    CGame* game = nullptr;
    unsigned int cycleStart;
    unsigned int resetTime;
    int delay = 0;
    int index = -1;

    CTrigger();
};

// Tools that read levels without playing them call this before the first
// level exists: the triggers then stay silent and no sound device is opened.
void disableTriggerSound();

typedef std::vector<CVertex> CPolygon;

// Keeps, in their order, the points that no point kept before them is close
// to (CVertex::isClose); linear in the number of points.
void removeClosePoints(CPolygon& polygon);

// Element texts of the level file. They are declared before CLevel so that its
// member declarations pick them instead of the persistence library's generic
// forms. The readers throw CPersistException (the loader's callers catch only
// that), with the vertex reader's own message for a vertex that does not parse.
void persistWriteValue(std::ostream& out, const CVertex& v);
void persistReadValue(const std::string& text, CVertex& v);
void persistWriteValue(std::ostream& out, const CBlock& block);
void persistReadValue(const std::string& text, CBlock& block);
void persistWriteValue(std::ostream& out, const CFence& fence);
void persistReadValue(const std::string& text, CFence& fence);
void persistWriteValue(std::ostream& out, const CTrigger& trigger);
void persistReadValue(const std::string& text, CTrigger& trigger);
void persistWriteValue(std::ostream& out, const CPolygon& polygon);
void persistReadValue(const std::string& text, CPolygon& polygon);

class CLevel : public IPersistObject {
public:
    PERSIST_ID(CLevel)

    enum { TRIGGER_COUNT = 16 };

    // Stays out of the factory's tables: only the loader puts levels there.
    CLevel();
    explicit CLevel(const CPersistLoadTag& tag);
    // Copies the level's content, never its identity in the factory.
    CLevel(const CLevel& other);
    CLevel& operator=(const CLevel& other);
    ~CLevel() override;

    void onPersistCreate() override;

    // --- the level model (level.cpp) ---
    // The empty arena: S = 2.5, hero at the origin, one monster at (-1.5, 0).
    // Keeps m_MonsterStart and the triggers.
    void reset();
    // Writes the level to `path`; reports on standard error, never throws.
    bool save(const std::string& path);
    // Takes a loaded level's content and cleans it up for play.
    void prepareLoaded(const CLevel& loaded);
    // The built-in level "empty" (after a reset).
    void buildEmpty();

    // --- geometry and collision (collision.cpp) ---
    void rebuildBorders();
    // Does a disc of `radius` moving along `path` touch a wall? The nearest
    // touching wall answers; of equally near ones, the first in list order.
    bool findWallContact(const CSegment& path, double radius, bool includeSecretBlocks,
                         CContact& contact) const;
    bool isOnGround(const CVertex& pos) const;
    // Nearest strict crossing of `ray` with a wall of m_BlocksPos.
    bool firstWallCrossing(const CSegment& ray, CVertex& point) const;
    static bool isCounterClockwise(const CPolygon& polygon);
    static bool isInsidePolygon(const CPolygon& polygon, const CVertex& p);

    // Members. The file holds them in the order of the declarations below.
    std::vector<CBlock> m_BlocksPos;
    std::vector<CBlock> m_Borders;
    std::vector<CBlock> m_BlocksSecretPos;
    std::vector<CVertex> m_PillarPos;
    std::vector<CFence> m_Fences;
    std::vector<CVertex> m_Repuls;
    CVertex m_PlayerStart;
    CVertex m_MonsterStart;
    std::vector<CVertex> m_MonstersStart;
    std::vector<CVertex> m_BallsStart;
    double m_dSceneSize;
    CTrigger m_Triggers[TRIGGER_COUNT];
    std::vector<CPolygon> m_Holes;
    std::vector<CBlock> m_Bevels;
    bool m_bAutoBorders;
    // What the level asks of the player, one line for its goal card. Not a
    // member of the file's instance: it is the file header's comment.
    std::string m_sDescription;
    // The file had a monster start list, if an empty one: older files had
    // only m_MonsterStart.
    bool m_bMonstersStartInFile = false;

    PERSIST_MEMBERS_BEGIN
        PERSIST_SEQUENCE(m_BlocksPos)
        PERSIST_SEQUENCE(m_BlocksSecretPos)
        PERSIST_SEQUENCE(m_PillarPos)
        PERSIST_SEQUENCE(m_Repuls)
        PERSIST_SEQUENCE(m_BallsStart)
        PERSIST_SEQUENCE(m_Fences)
        persistTriggers(persistIO_);  // the member code's own reader/writer
        PERSIST_MEMBER(m_PlayerStart)
        PERSIST_MEMBER(m_MonsterStart)
        PERSIST_SEQUENCE(m_MonstersStart)
        if (persistIO_.reads("m_MonstersStart"))
            m_bMonstersStartInFile = true;
        PERSIST_MEMBER(m_dSceneSize)
        PERSIST_SEQUENCE(m_Holes)
        PERSIST_SEQUENCE(m_Bevels)
        PERSIST_MEMBER(m_bAutoBorders)
    PERSIST_MEMBERS_END

private:
    void copyContent(const CLevel& other);
    // The 16 triggers are a fixed array: the file's element i fills trigger i,
    // elements past the sixteenth are ignored, and a saved level always holds
    // 16 elements.
    void persistTriggers(persist_detail::CMemberIO& io);
    bool isRegistered() const { return m_iId >= 0; }
};

#endif
