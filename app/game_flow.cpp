// Level flow: loading, restarting, ending attempts, the progression and the
// save file.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/game.h"
#include "app/game_events.h"
#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "entities/player_colour.h"
#include "level/level_load.h"
#include "level/level_name.h"
#include "platform/file_sync.h"
#include "platform/game_folders.h"
#include "platform/regular_file.h"
#include "platform/message_box.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

const char* const SAVE_FILE = "vorbix.save";
// The shipped levels are level0 to level14, in play order. Saves of the
// days of five levels list level0 to level4.
const int SHIPPED_LEVEL_COUNT = 15;
const int OLDER_SHIPPED_LEVEL_COUNT = 5;

std::string shippedLevel(int index) { return "level" + std::to_string(index); }

// The progression an older game wrote (its five levels, in order, and
// nothing else) gets the levels shipped since appended; its index and the
// statistics stay as they are. Any other list is the player's own and is
// kept as it is.
void appendNewShippedLevels(std::vector<std::string>& files)
{
    if (files.size() != static_cast<size_t>(OLDER_SHIPPED_LEVEL_COUNT))
        return;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] != shippedLevel(static_cast<int>(i)))
            return;
    for (int i = static_cast<int>(files.size()); i < SHIPPED_LEVEL_COUNT; ++i)
        files.push_back(shippedLevel(i));
}
const char* const SAVE_FILE_BAD = "vorbix.save.bad";
const char* const REPLAY_FILE = "replay.vorbix";

void reportLevelLoadFailure(const char* name, const char* message)
{
    std::fprintf(stderr, "Error: %s\n", message);
    char text[1200];
    // The game has no web site: the player is pointed at what came with it.
    std::snprintf(text, sizeof(text),
                  "Unable to load level %s !\n(levels are the files of the levels/ folder, see README.md)", name);
    showMessageBox("Error", text);
}

// The record of a level: a record keeps its name as one word in the save
// file, so a name with a space comes back as its first word; matching on
// that word finds the record again instead of adding one on every start.
size_t findLevelInfo(const std::vector<CLevelInfo>& infos, const std::string& name)
{
    const std::string key = levelInfoKey(name);
    size_t i = 0;
    while (i < infos.size() && levelInfoKey(infos[i].m_Name) != key)
        ++i;
    return i;
}

// A damaged save file is kept beside before the game's next save replaces
// it, so that nothing the player had is lost for good. The copy is exactly
// as private as the save, and a link in its place is replaced, never
// written through.
void keepDamagedSaveFile(const std::string& saveFile)
{
    const std::string bad = playerFile(SAVE_FILE_BAD);
    std::string reason;
    if (!copyFileAtomically(saveFile, bad, reason))
        std::fprintf(stderr, "Warning: cannot keep the damaged save file as %s (%s)\n", bad.c_str(),
                     reason.c_str());
    else
        std::fprintf(stderr, "Warning: the damaged save file is kept as %s\n", bad.c_str());
}

}  // namespace

void CGame::loadProgress()
{
    // A player without a save of their own starts from the one the game
    // ships (the same file in folder mode).
    std::string saveFile = playerFile(SAVE_FILE);
    if (!isRegularFile(saveFile))
        saveFile = dataFile(SAVE_FILE);
    // Left by a run that was killed while saving; never those of a game
    // that is still running.
    if (playerFilesWritable()) {
        removeStaleTemporaries(playerFile(SAVE_FILE));
        removeStaleTemporaries(playerFile(REPLAY_FILE));
    }

    // The progress either loads whole, with damaged records left out, or
    // not at all: a fault in the middle of the file must not leave half of
    // it in the game, to be written back at the next save.
    const std::vector<CLevelInfo> infos = m_LevelInfos;
    const std::vector<std::string> files = m_LevelFiles;
    const int current = m_iCurrentLevel;
    const std::string player = m_PlayerName;
    std::vector<std::string> damaged;
    bool wholeFileLost = false;
    CPersistFactory* factory = CPersistFactory::get();
    try {
        factory->load(saveFile.c_str());
        damaged = factory->m_Skipped;
    } catch (const CPersistException& e) {
        m_LevelInfos = infos;
        m_LevelFiles = files;
        m_iCurrentLevel = current;
        m_PlayerName = player;
        std::fprintf(stderr, "PERSIST_TRY_LOAD: No data.\n");
        if (isRegularFile(saveFile)) {
            damaged.push_back(std::string("the whole file: ") + e.getMessage());
            wholeFileLost = true;
        } else if (std::strstr(e.getMessage(), NOT_A_REGULAR_FILE)) {
            std::fprintf(stderr, "Warning: %s is not a regular file: the progress is not read from it\n",
                         saveFile.c_str());
        }
    }
    // The game's save holds no objects of their own: any that a file made
    // are not kept.
    std::vector<IPersistObject*> objects = factory->m_Instances;
    for (IPersistObject* object : objects) {
        factory->unregisterObject(object);
        delete object;
    }
    if (!objects.empty())
        damaged.push_back(std::to_string(objects.size()) + " object(s) that no save of the game holds");
    // An edited save may name a path outside the levels folder.
    for (size_t i = 0; i < m_LevelFiles.size();) {
        if (isValidLevelName(m_LevelFiles[i])) {
            ++i;
            continue;
        }
        damaged.push_back("m_LevelFiles (" + m_LevelFiles[i].substr(0, 200) + "): not a level name inside levels/");
        m_LevelFiles.erase(m_LevelFiles.begin() + static_cast<long>(i));
        if (m_iCurrentLevel > static_cast<int>(i))
            --m_iCurrentLevel;
    }
    appendNewShippedLevels(m_LevelFiles);
    for (const std::string& record : damaged)
        std::fprintf(stderr, "Warning: %s: damaged record skipped: %s\n", saveFile.c_str(), record.c_str());
    if (!damaged.empty() && playerFilesWritable())
        keepDamagedSaveFile(saveFile);
    if (wholeFileLost) {
        // Nothing of the file could be used: the player is told, and plays
        // the levels of a new game rather than the built-in empty arena.
        std::fprintf(stderr, "Warning: %s is damaged: the default progression starts\n", saveFile.c_str());
        setDefaultProgress();
    }
}

std::string CGame::nextExistingLevel()
{
    // A level of the progression that has gone from levels/ is passed over
    // with a word, so that the player goes on playing and keeps the
    // statistics that -reset would clear.
    const int count = static_cast<int>(m_LevelFiles.size());
    for (int tried = 0; tried < count; ++tried) {
        const std::string& name = m_LevelFiles[m_iCurrentLevel];
        std::error_code error;
        if (std::filesystem::exists(levelFileToRead(name), error) || error)
            return name;
        std::fprintf(stderr, "Warning: %s: the level %s of the progression is missing from levels/: skipped\n",
                     SAVE_FILE, name.substr(0, 300).c_str());
        m_iCurrentLevel = (m_iCurrentLevel + 1) % count;
    }
    char text[600];
    std::snprintf(text, sizeof(text),
                  "None of the levels that the progression of %s names is in levels/ (the first is %.300s).\n"
                  "Put the levels back into levels/, play one with -level NAME, or start the default "
                  "progression with -reset (which also clears the statistics).",
                  SAVE_FILE, m_LevelFiles[m_iCurrentLevel].c_str());
    std::fprintf(stderr, "Error: %s\n", text);
    showMessageBox("Error", text);
    std::exit(-1);
}

bool CGame::loadLevel(const char* name, bool custom)
{
    m_Editor.loadRequested = false;
    m_bFirstStart = true;
    m_bCustomLevel = custom;
    resetLevel();
    if (!name) {
        if (!m_LevelFiles.empty()) {
            // A save file may name an index outside its own list.
            if (m_iCurrentLevel < 0 || m_iCurrentLevel >= static_cast<int>(m_LevelFiles.size()))
                m_iCurrentLevel = 0;
            const std::string next = nextExistingLevel();
            return loadLevel(next.c_str(), false);
        }
        buildEmptyLevel();
        m_Level.rebuildBorders();
        return true;
    }
    const std::string path = levelFileToRead(name);
    std::fprintf(stderr, "Loading level %s\n", path.c_str());
    bool loaded = true;
    try {
        // Whoever names the level (command line, replay, save file, editor,
        // server), it stays inside the levels folder.
        const std::unique_ptr<CLevel> level = loadLevelFile(name);
        prepareLoadedLevel(*level, name);
    } catch (const CPersistException& e) {
        reportLevelLoadFailure(name, e.getMessage());
        if (m_iState != GAME_STATE_EDITOR)
            std::exit(-1);
        loaded = false;
    }
    m_Level.rebuildBorders();
    return loaded;
}

void CGame::restartLevel()
{
    std::fprintf(stderr, "Restarting level '%s'\n", m_LevelName.c_str());
    m_pRecorder->reset();
    m_bBallFlash = false;
    m_bDeathFlash = false;

    const bool network = isNetworkGame();
    const int clientId = m_pNetwork->clientId();
    const std::vector<CVertex>& monsterStarts = m_Level.m_MonstersStart;
    const std::vector<CVertex>& ballStarts = m_Level.m_BallsStart;
    // A network player has one monster, whatever the level holds: it is
    // kept (and stays announced) from one attempt to the next. A server
    // without a player of its own makes neither hero nor monster.
    const size_t count = network ? 1 : monsterStarts.size();
    if (m_bLocalPlayer && m_Monsters.size() != count) {
        for (CMonster* monster : m_Monsters)
            delete monster;
        m_Monsters.clear();
        for (size_t i = 0; i < count; ++i) {
            CMonster* monster = new CMonster(this);
            if (network) {
                registerGhostMaster(monster);
                monster->m_Colour = playerColour(clientId);
            }
            m_Monsters.push_back(monster);
        }
    }
    if (!network) {
        for (size_t i = 0; i < m_Monsters.size() && i < monsterStarts.size(); ++i) {
            // A kept monster starts at rest, as a new one would: the speed
            // of its last chase would send it across the arena at GO.
            CMonster* monster = m_Monsters[i];
            monster->m_Pos = monsterStarts[i];
            monster->m_Pos.z = monster->m_dRadius;
            monster->m_LastGoodPos = monster->m_Pos;
            monster->m_Speed = CVertex();
            monster->m_Move = CVertex();
            monster->m_Force = CVertex();
        }
    } else if (!m_Monsters.empty()) {
        // Every attempt, as in a single-player game: the monster at rest at
        // its start. Without ball starts every client takes the first
        // monster start.
        CVertex start = monsterStarts.empty() ? m_Level.m_PlayerStart : monsterStarts[0];
        if (clientId >= 1 && !ballStarts.empty())
            start = ballStarts[(2 * clientId - 1) % ballStarts.size()];
        CMonster* monster = m_Monsters[0];
        monster->m_Pos = start;
        monster->m_Pos.z = monster->m_dRadius;
        monster->m_LastGoodPos = monster->m_Pos;
        monster->m_Speed = CVertex();
        monster->m_Move = CVertex();
        monster->m_Force = CVertex();
    }

    if (!m_pHero && m_bLocalPlayer) {
        m_pHero = new CHero(this, &m_Balls);
        if (network) {
            registerGhostMaster(m_pHero);
            m_pHero->m_Colour = playerColour(clientId);
        }
    }
    if (m_pHero) {
        CVertex heroStart = m_Level.m_PlayerStart;
        if (network && clientId >= 1 && !ballStarts.empty())
            heroStart = ballStarts[(2 * clientId - 2) % ballStarts.size()];
        m_pHero->m_Pos = heroStart;
        m_pHero->m_Pos.z = m_pHero->m_dRadius;
        m_pHero->reset();
        for (CMonster* monster : m_Monsters)
            monster->m_pHero = m_pHero;
        m_pHero->m_bDead = false;
        m_pHero->m_bFinished = false;
    }

    for (CBall* ball : m_Balls)
        delete ball;
    m_Balls.clear();
    if (!network) {
        for (const CVertex& start : ballStarts) {
            CBall* ball = new CBall(m_pHero, this, &m_Balls);
            ball->m_Pos = start;
            ball->m_Pos.z = ball->m_dRadius;
            m_Balls.push_back(ball);
        }
    }

    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        m_Level.m_Triggers[i].index = i;
        m_Level.m_Triggers[i].game = this;
        m_Level.m_Triggers[i].hero = m_pHero;
    }
    for (CFence& fence : m_Level.m_Fences)
        fence.triggers = m_Level.m_Triggers;

    if (!m_LevelName.empty()) {
        const size_t i = findLevelInfo(m_LevelInfos, m_LevelName);
        m_CurrentInfo = CLevelInfo();
        m_CurrentInfo.m_iIndex = static_cast<int>(i);
        m_CurrentInfo.m_Name = m_LevelName;
        // A test run of an edit keeps no record.
        if (i == m_LevelInfos.size() && !m_bEditorTestRun)
            m_LevelInfos.push_back(m_CurrentInfo);
    }

    // The view looks from the hero towards the first monster; without one it
    // looks along +y.
    if (!m_Monsters.empty() && m_pHero) {
        const CVertex d = m_Monsters[0]->m_Pos - m_pHero->m_Pos;
        m_dCameraYaw = std::atan2(d.y, d.x) - 1.570796326795;
    } else {
        m_dCameraYaw = 0;
    }
}

void CGame::beginAttempt()
{
    m_bLevelRunning = true;
    if (m_pHero)
        m_CameraTarget = m_pHero->m_Pos;
    if (!isNetworkGame())
        m_pRecorder->start(RECORDER_RECORDING);
    m_dFlashLevel = 0.6;
    m_iLevelStartTicks = ticks::now();
    m_AttemptedLevels.insert(m_LevelName);
    for (CTrigger& trigger : m_Level.m_Triggers)
        resetTrigger(trigger);
    CSound::get()->setPitch(m_iSoundSource, 1.0);
}

void CGame::endAttempt()
{
    const bool won = m_pHero->m_bFinished;
    if (won)
        CSound::get()->play(m_iSoundSource, m_iSoundWin, CSound::PLAY_INTERRUPT);
    const bool wasPlayingBack = isPlayingBack();
    m_pRecorder->stop();
    // A watched replay is nobody's attempt: it neither replaces the last
    // recording nor counts in the statistics.
    if (wasPlayingBack)
        return;
    // A network game records nothing: the last replay stays as it was.
    if (isNetworkGame())
        return;
    // A player folder that cannot be written was reported at the start.
    if (playerFilesWritable())
        m_pRecorder->save(playerFile(REPLAY_FILE).c_str());
    m_CurrentInfo.m_iLastTime = ticks::since(m_iLevelStartTicks);
    if (won) {
        m_CurrentInfo.m_iVictories += 1;
        m_CurrentInfo.m_iBestTime = m_CurrentInfo.m_iLastTime;
    } else {
        m_CurrentInfo.m_iDeaths += 1;
    }
    if (m_bEditorTestRun) {
        m_bNewRecord = false;
        return;
    }
    if (!won && !m_LevelFiles.empty() && m_LevelName == m_LevelFiles[0])
        ++m_iFirstLevelDeaths;
    // The record may have gone with a progress reset since the attempt began:
    // find it again by name, or create it.
    const int index = m_CurrentInfo.m_iIndex;
    if (index < 0 || index >= static_cast<int>(m_LevelInfos.size()) ||
        levelInfoKey(m_LevelInfos[index].m_Name) != levelInfoKey(m_CurrentInfo.m_Name)) {
        const size_t i = findLevelInfo(m_LevelInfos, m_CurrentInfo.m_Name);
        if (i == m_LevelInfos.size()) {
            CLevelInfo record;
            record.m_Name = m_CurrentInfo.m_Name;
            m_LevelInfos.push_back(record);
        }
        m_CurrentInfo.m_iIndex = static_cast<int>(i);
    }
    m_bNewRecord = m_LevelInfos[m_CurrentInfo.m_iIndex].merge(m_CurrentInfo);
}

void CGame::onStartKey(int key, int /*modifiers*/, bool fromNetwork)
{
    if (key != GAME_KEY_SPACE)
        return;
    // The server starts the next match for everybody; a client asks it to.
    if (isNetworkGame() && !fromNetwork) {
        if (m_pNetwork->isServer())
            startNextMatch();
        else
            m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_SERVER, GAME_NG_CONTINUE, nullptr, 0);
        return;
    }
    m_bFirstStart = false;
    m_iStateTicks = ticks::now();
    m_iState = GAME_STATE_COUNTDOWN;
    if (isNetworkGame()) {
        for (auto& entry : m_GhostHeroes)
            entry.second->m_bAway = false;
        m_NetScore = CPlayerScore();
        restartLevel();
        if (m_pEvents)
            m_pEvents->onMatchStart();
    } else if (m_pHero && m_pHero->m_bFinished && !m_bCustomLevel && !m_bEditorTestRun && !m_LevelFiles.empty()) {
        m_iCurrentLevel = (m_iCurrentLevel + 1) % static_cast<int>(m_LevelFiles.size());
        loadLevel(nullptr, true);
        restartLevel();
    } else {
        restartLevel();
    }
}

void CGame::setDefaultProgress()
{
    m_iCurrentLevel = 0;
    m_PlayerName = "Player";
    m_LevelFiles.clear();
    for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i)
        m_LevelFiles.push_back(shippedLevel(i));
    m_LevelInfos.clear();
}

void CGame::resetProgress()
{
    setDefaultProgress();
    saveProgress();
}

bool CGame::saveProgress()
{
    if (!playerFilesWritable())
        return false;
    try {
        CPersistFactory::get()->save(playerFile(SAVE_FILE).c_str());
        return true;
    } catch (const CPersistException& e) {
        // Reported like any fatal error, but the program still ends in order.
        std::fprintf(stderr, "Error: %s\n", e.getMessage());
        showMessageBox("Error", e.getMessage());
        return false;
    }
}

void CGame::waitForLevelName()
{
    std::fprintf(stderr, "Waiting for level name ... ");
    const int start = ticks::now();
    // The server sends its mode with the level's name.
    while (m_sServerLevel.empty() || m_iServerTcpOnly < 0) {
        m_pNetwork->processMessages();
        if (m_pNetwork->isServerLost()) {
            std::fprintf(stderr, "\n");
            const std::string reason = m_pNetwork->serverLossReason();
            throw CException("%s", reason.empty() ? "Server disconnected !" : reason.c_str());
        }
        if (ticks::since(start) > 5000) {
            std::fprintf(stderr, "\n");
            throw CException("Server did not send level information after 5 sec. ! Exiting.");
        }
    }
    // Out of the message pass, so that ending here ends the connection at
    // once and the server sees this player go.
    std::string refusal = joinRefusal();
    if (refusal.empty() && !isRegularFile(levelFileToRead(m_sServerLevel)))
        refusal = "The server plays level " + m_sServerLevel + ", which is not in your levels/ folder";
    if (!refusal.empty())
        refuseJoin(refusal);
    loadLevel(m_sServerLevel.c_str(), true);
    std::fprintf(stderr, "ok (%s)\n", m_LevelName.c_str());
}

void CGame::playReplay(const char* file)
{
    m_bPlayingReplayFile = true;
    m_iState = GAME_STATE_PLAYING;
    beginAttempt();
    m_pRecorder->stop();
    m_pRecorder->load(file);
    m_pRecorder->start(RECORDER_PLAYING);
}
