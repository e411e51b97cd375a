#ifndef VORBIX_APP_GAME_H
#define VORBIX_APP_GAME_H

// CGame: the one game object. It owns the level, the entities, the camera,
// the materials, the font, the screens, the recorder and the player's
// progress, and decides what every frame does. One class, split by concern:
//   app/game.cpp          construction, resources
//   app/game_update.cpp   the game step
//   app/game_draw.cpp     frame composition
//   app/game_flow.cpp     loading, restarting, ending attempts, progress
//   app/game_input.cpp    keys and mouse
//   app/game_scene.cpp    camera, intro, lights, compass
//   app/game_net.cpp      the game's network messages
//   level/level_draw.cpp  drawing the arena
//   level/trigger.cpp     triggers and gates
//   level/editor_*.cpp    the level editor
//   gfx/hud.cpp           HUD, flash, name box, statistics
//   gfx/cards.cpp         goal card, help page, pause mark

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/level_info.h"
#include "level/editor.h"
#include "level/level.h"
#include "level/lightning.h"
#include "math/geometry.h"
#include "net/network_game.h"
#include "persist/persist.h"

class IShader;
class CEntity;
class CHero;
class CBall;
class CMonster;
class CGhostHero;
class CGhostMonster;
class CRecorder;
class CFont;
class CTitleScreen;
class IGameEvents;

// A network score: deaths, kills, suicides.
struct CPlayerScore {
    unsigned char deaths = 0;
    unsigned char kills = 0;
    unsigned char suicides = 0;
};

// One scene light: the first colour is given as diffuse, the second as ambient.
struct CSceneLight {
    bool on = false;
    CVertex position;
    CVertex colour1;
    CVertex colour2;
};

class CGame : public INetworkGame, public IPersistObject {
public:
    PERSIST_ID(CGame)

    CGame();
    explicit CGame(const CPersistLoadTag& tag);
    ~CGame() override;

    // --- application frame ---
    void loadResources();
    void update();
    void draw();

    // --- input (game_input.cpp) ---
    // character: what the key types (SDL's Unicode translation), 0 when
    // nothing or unknown.
    void onKeyDown(int key, int modifiers, int character = 0);
    void onKeyUp(int key);
    void onMouseMotion(int x, int y);
    void onMouseButton(int button, int eventType, int x, int y);
    // F12 asks for a screenshot; it is written from the finished frame,
    // before the swap (the back buffer is undefined after it).
    void writePendingScreenshots();
    void onGameKey(int key);
    void enterEditor();

    // --- level editor (level/editor_*.cpp) ---
    void editorKey(int key);
    // The text entry of the level's description (editor key d).
    void describeKey(int key, int modifiers, int character);
    void editorMouse(int button, int eventType, int x, int y);
    void editorMouseMotion(int x, int y);
    void drawEditor();
    void drawEditorTriggerBoxes();
    void drawEditorHelp();
    // Saves or loads the level named at the prompt, when asked to.
    void serveEditorRequests();
    void saveEditedLevel();
    void loadEditedLevel();
    void rememberEditorUndo(const CLevel& before);
    void undoEditorEdit();
    void placeHeroAtStart();
    void showEditorMessage(const std::string& text);

    // --- level flow and progress (game_flow.cpp) ---
    // False when the named level could not be loaded.
    bool loadLevel(const char* name, bool custom);
    void restartLevel();
    void endAttempt();
    void onStartKey(int key, int modifiers, bool fromNetwork);
    void resetProgress();
    void waitForLevelName();
    void beginAttempt();
    void playReplay(const char* file);
    // Writes "vorbix.save"; reports a failure on standard error and in a
    // message box instead of throwing (used at quit).
    // The save file at start-up: damaged records are skipped and reported,
    // the damaged file is kept as "vorbix.save.bad".
    void loadProgress();
    bool saveProgress();

    // --- called by entities ---
    void onBallKilled(int monsterIndex);
    void onDeathFlash(int monsterIndex);
    void onHeroKilled();

    // --- scene presentation (game_scene.cpp) ---
    void setSceneLights();
    void updateCamera();
    void setProjection();
    void applyCameraView();
    void drawIntro();
    CVertex flashColour(int t0, int T, bool death) const;
    void drawMonsterCompass();
    void leaveIntro();
    // Frees the intro's relief; the next frame leaves the intro.
    void finishIntro();
    // A key or a click in the intro: true when it ended the intro.
    bool skipIntro();
    void measureFrameRate();

    // --- level geometry, forwarded to the current level ---
    bool findWallContact(const CSegment& path, double radius, bool includeSecretBlocks, CContact& contact) const
    {
        return m_Level.findWallContact(path, radius, includeSecretBlocks, contact);
    }
    bool isOnGround(const CEntity* e) const;
    bool firstWallCrossing(const CSegment& ray, CVertex& point) const
    {
        return m_Level.firstWallCrossing(ray, point);
    }

    // --- level drawing (level/level_draw.cpp) ---
    void drawScene(bool reflected);
    void drawLevelFloor();
    void drawCornerTowersLit();
    void setLightPosition(const CVertex& position);
    void setLightAmbient(const CVertex& colour);
    void setLightDiffuse(const CVertex& colour);

    // --- triggers and gates (level/trigger.cpp) ---
    void updateTrigger(CTrigger& t);
    void resetTrigger(CTrigger& t);
    bool triggerOutput(const CTrigger& t) const;
    void setTriggerState(CTrigger& t, bool on);
    void setTriggerRemoteState(CTrigger& t, bool on);
    void markTriggerHit(int index);
    void updateFence(CFence& f);

    // --- HUD and screens (gfx/hud.cpp) ---
    void drawHud();
    void drawFlash();
    void drawNameBox();
    void drawStats();

    // --- the game explains itself: goal card, help, pause (gfx/cards.cpp,
    // app/game_input.cpp) ---
    void drawGoalCard();
    void drawHelp();
    void drawPauseMarks();
    bool isGoalCardShown() const;
    bool isDeathExplained() const;
    // Single-player only: P, and the help over a level, stop everything.
    bool isPauseWanted() const;
    // Holds or releases the tick source as isPauseWanted() says.
    void applyPause();
    void onPauseKey();
    void onHelpKey();

    // --- level model (level/level_ops.cpp) ---
    void resetLevel();
    bool saveLevel(const char* name);
    bool levelFileExists(const std::string& name) const;
    void prepareLoadedLevel(CLevel& loaded, const char* name);
    void buildEmptyLevel();

    // --- network game (game_net.cpp) ---
    void onServerMessage(const CNetMessage& message) override;
    void onMessage(const CNetMessage& message) override;
    void onClientConnection(int id) override;
    void onClientDisconnection(int id) override;
    IGhost* createGhost(int owner, int type, int id, const void* data, int size) override;
    void onGhostKilled(IGhost* ghost) override;
    void onKillerMessage(const unsigned char* payload, size_t size, int sender);
    void sendPlayerName(int dest);
    void sendPlayerScore(int dest);
    bool isServerOnly(uint32_t type) const override;
    bool acceptsUpdate(IGhost* ghost, const void* data, int size) override;
    void onNetworkReady() override;
    // Why this client cannot play with its server (empty: it can), and the
    // end of such a join.
    std::string joinRefusal() const;
    [[noreturn]] void refuseJoin(const std::string& refusal);
    // The server starts the next match for everybody; what the others do
    // with the server's next match and end of match.
    void startNextMatch();
    void applyContinue();
    void applyEndMatch();
    // The level the server named during the join, loaded by waitForLevelName.
    std::string m_sServerLevel;
    int m_iServerTcpOnly = -1;  // the server's "-tcp" once it said (0 or 1)
    bool m_bMatchOver = false;
    int m_iMatchWinner = 0;  // the server's: who ended the last match
    std::map<int, int> m_MatchKills;  // the server's count of this match's kills

    // --- persistence ---
    PERSIST_MEMBERS_BEGIN
        PERSIST_SEQUENCE(m_LevelInfos)
        PERSIST_SEQUENCE(m_LevelFiles)
        PERSIST_MEMBER(m_iCurrentLevel)
        PERSIST_MEMBER(m_PlayerName)
    PERSIST_MEMBERS_END

    // --- queries ---
    bool isNetworkGame() const { return m_pNetwork->isActive(); }
    bool isPlayingBack() const;
    // A replay given with -play has been watched to its end.
    bool replayFileOver() const;
    int ballsLeft() const;

    // Members, in the order of the design.
    std::vector<IShader*> m_Materials;
    std::map<int, CGhostHero*> m_GhostHeroes;
    std::map<int, CGhostMonster*> m_GhostMonsters;
    std::vector<CSceneLight> m_Lights;
    std::vector<CMonster*> m_Monsters;
    CHero* m_pHero = nullptr;
    std::list<CBall*> m_Balls;
    int m_iSoundSource = 0;
    int m_iSoundWin = 0, m_iSoundTick1 = 0, m_iSoundTick2 = 0, m_iSoundTick3 = 0, m_iSoundGo = 0,
        m_iSoundIntro = 0;
    int m_iCountdownShown = 0;
    CRecorder* m_pRecorder = nullptr;
    CTitleScreen* m_pTitle = nullptr;
    int m_iScreenWidth = 800, m_iScreenHeight = 600;
    int m_iStateTicks = 0;
    int m_iFlashDuration = 1000;
    int m_iIntroDone = 0;
    bool m_bBallFlash = false, m_bDeathFlash = false;
    bool m_bNewRecord = false;
    bool m_bPlayingReplayFile = false;
    int m_iFlashMonster = 0;
    unsigned int m_iFloorTexture = 0;
    unsigned int m_iIntroTexture = 0;
    CFont* m_pFont = nullptr;
    int m_iState = GAME_STATE_INTRO;
    bool m_bFirstStart = true;
    char m_szText[32] = {0};
    char m_szPrompt[32] = {0};
    // Why the last typed character was refused (shown under the text).
    std::string m_sTextRefusal;
    std::string m_PlayerName;
    bool m_bSendName = false;
    int m_iStateAfterText = GAME_STATE_PLAYING;
    int m_Keys[1024] = {0};
    double m_dCameraPitch = 1.0471975511966667;
    double m_dCameraYaw = 0;
    int m_iMouseX = -1, m_iMouseY = -1;
    bool m_bMouseLook = false;
    double m_dCameraDistance = 3.0;
    int m_iFrameCount = 0, m_iFpsStartTicks = 0;
    int m_iLevelStartTicks = 0;
    int m_iFps = -1;
    CLightning m_Flash;
    double m_dFlashLevel = 1.0;
    bool m_bLevelRunning = false;
    CVertex m_CameraTarget;
    std::string m_LevelName;
    bool m_bTcpOnly = false;
    bool m_bCustomLevel = false;
    // The level is played from the editor (Tab): its attempts are tries of
    // an edit, never progress or statistics.
    bool m_bEditorTestRun = false;
    CVertex m_CurrentLightPos;
    std::map<int, std::string> m_PlayerNames;
    std::map<int, CPlayerScore> m_PlayerScores;
    CPlayerScore m_NetScore;
    int m_iLastKillTicks = -1, m_iLastVictim = -1, m_iLastKiller = -1;
    std::vector<std::string> m_LevelFiles;
    std::vector<CLevelInfo> m_LevelInfos;
    int m_iCurrentLevel = 0;
    CLevel m_Level;
    CLevelInfo m_CurrentInfo;
    CEditorState m_Editor;
    int m_iPendingScreenshots = 0;
    // Each screenshot also writes the texts drawn in its frame, one per line,
    // as scrshotNNN.txt (VORBIX_SCREENSHOT_TEXTS=1).
    bool m_bScreenshotTexts = false;
    std::vector<std::string> m_FrameTexts;
    bool m_bPaused = false;
    bool m_bHelpShown = false;
    // When a network game last refused to pause, for the HUD's notice.
    int m_iNoPauseTicks = 0;
    bool m_bNoPauseShown = false;
    // The levels whose attempt began in this run: the goal card is shown
    // before the first one only.
    std::set<std::string> m_AttemptedLevels;
    // Deaths on the first level in this run: the first is explained.
    int m_iFirstLevelDeaths = 0;
    // False on a server that plays no hero and no monster of its own: it has
    // no name and no score to give, and holds only the others' replicas.
    bool m_bLocalPlayer = true;
    // Told of joins, leaves, kills and match ends when set (not owned).
    IGameEvents* m_pEvents = nullptr;

    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;
};

// Keeps the camera pitch in [0.196349540849375, 1.570796326795].
double clampCameraPitch(double pitch);

// The one game, created by the entry and never deleted.
extern CGame* g_pGame;

#endif
