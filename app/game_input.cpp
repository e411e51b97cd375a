// Keys and mouse: what each key and button does in each state.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/recorder.h"
#include "entities/hero.h"
#include "gfx/gl.h"
#include "gfx/texture.h"
#include "gfx/title_screen.h"
#include "math/exception.h"
#include "platform/file_sync.h"
#include "platform/game_folders.h"
#include "platform/ticks.h"
#include "sound/sound.h"

namespace {

const double MOUSE_TURN = 0.01570796326795;
const int MOUSE_BUTTON_LEFT = 1;
const int MOUSE_BUTTON_RIGHT = 3;
const int MOUSE_BUTTON_DOWN_EVENT = 5;

// The number of the next screenshot; -1 until the first one of the run.
int s_iScreenshotCounter = -1;
const int SCREENSHOT_SCAN = 1000;

std::string screenshotName(int number)
{
    char name[32];
    std::snprintf(name, sizeof(name), "scrshot%03d.tga", number);
    return playerFile(name);
}

// Screenshots of earlier runs are kept: the numbering goes on after the
// highest one present, and never takes a name that exists.
std::string nextScreenshotName()
{
    if (s_iScreenshotCounter < 0) {
        s_iScreenshotCounter = 0;
        for (int i = SCREENSHOT_SCAN - 1; i >= 0; --i) {
            if (isRegularFile(screenshotName(i))) {
                s_iScreenshotCounter = i + 1;
                break;
            }
        }
    }
    while (isRegularFile(screenshotName(s_iScreenshotCounter)))
        ++s_iScreenshotCounter;
    return screenshotName(s_iScreenshotCounter++);
}

// The screens that explain themselves on F1; the editor has its own help.
bool hasHelp(int state)
{
    return state == GAME_STATE_PLAYING || state == GAME_STATE_COUNTDOWN || state == GAME_STATE_TITLE ||
           state == GAME_STATE_LEVEL_STATS;
}

// "scrshot000.tga" -> "scrshot000.txt": the frame's texts, one per line.
void writeScreenshotTexts(const std::string& pictureName, const std::vector<std::string>& texts)
{
    std::string text;
    for (const std::string& t : texts)
        text += t + "\n";
    const std::string name = pictureName.substr(0, pictureName.size() - 4) + ".txt";
    std::string reason;
    if (!replaceFileAtomically(name, text, reason))
        std::fprintf(stderr, "Screenshot: %s cannot be written (%s)\n", name.c_str(), reason.c_str());
}

bool isLetterOrDigit(int key)
{
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

}  // namespace

void CGame::writePendingScreenshots()
{
    for (; m_iPendingScreenshots > 0; --m_iPendingScreenshots) {
        const std::string name = nextScreenshotName();
        glReadBuffer(GL_BACK);
        const std::unique_ptr<CTexture> image(gltexTextureFromScreen(GL_RGB));
        try {
            saveTexture(*image, name.c_str());
        } catch (const CException& e) {
            // A full disk costs the picture, not the game.
            std::fprintf(stderr, "Screenshot: %s\n", e.getMessage());
        }
        if (m_bScreenshotTexts)
            writeScreenshotTexts(name, m_FrameTexts);
    }
}

void CGame::onKeyDown(int key, int modifiers, int character)
{
    if (key < 0 || key >= 1024)
        return;
    if (key == GAME_KEY_ESCAPE) {
        // Escape closes the help first; only then does it quit.
        if (m_bHelpShown) {
            m_bHelpShown = false;
            applyPause();
            return;
        }
        if (m_iState == GAME_STATE_EDITOR && m_Editor.unsavedEdits && !m_Editor.escapeArmed) {
            m_Editor.escapeArmed = true;
            showEditorMessage("Unsaved changes - Escape again quits");
            return;
        }
        if (m_pHero && m_pHero->m_bFinished && !m_bPlayingReplayFile && !m_bEditorTestRun && !isNetworkGame() &&
            !m_LevelFiles.empty())
            m_iCurrentLevel = (m_iCurrentLevel + 1) % static_cast<int>(m_LevelFiles.size());
        saveProgress();
        std::exit(0);
    }
    if (key == GAME_KEY_F12)
        ++m_iPendingScreenshots;
    else
        m_Keys[key] = m_Keys[key] == 0 ? 1 : 0;

    if (m_iState == GAME_STATE_INTRO && skipIntro())
        return;
    if (key == GAME_KEY_F1 && hasHelp(m_iState)) {
        onHelpKey();
        return;
    }
    // The help and the pause take every key but their own (and F12 and
    // Escape above).
    if (m_bHelpShown)
        return;
    if (key == 'p' && (m_iState == GAME_STATE_PLAYING || m_iState == GAME_STATE_COUNTDOWN)) {
        onPauseKey();
        return;
    }
    if (m_bPaused)
        return;

    switch (m_iState) {
    case GAME_STATE_LEVEL_STATS:
        // The attempt just ended is still in the recorder.
        if (key == 'r' && !isNetworkGame()) {
            m_iState = GAME_STATE_PLAYING;
            m_bDeathFlash = false;
            m_pRecorder->start(RECORDER_PLAYING);
            break;
        }
        onStartKey(key, modifiers, false);
        break;
    case GAME_STATE_TEXT_INPUT: {
        if (m_Editor.describing) {
            describeKey(key, modifiers, character);
            break;
        }
        const size_t length = std::strlen(m_szText);
        // Without a translation (synthetic events) a letter or digit key
        // types itself.
        const int typed = character != 0 ? character : (isLetterOrDigit(key) ? key : 0);
        if (key == GAME_KEY_BACKSPACE) {
            if (length > 0)
                m_szText[length - 1] = '\0';
            m_sTextRefusal.clear();
        } else if (key == GAME_KEY_RETURN) {
            m_sTextRefusal.clear();
            m_iState = m_iStateAfterText;
            if (m_iState == GAME_STATE_COUNTDOWN)
                m_iStateTicks = ticks::now();
        } else if (typed >= 0x20 && typed <= 0x7e) {
            // Never cut, never replaced: what does not fit or cannot be shown
            // is refused, and the player is told.
            if (length + 1 < sizeof(m_szText)) {
                m_szText[length] = static_cast<char>(typed);
                m_szText[length + 1] = '\0';
                m_sTextRefusal.clear();
            } else {
                m_sTextRefusal = "At most " + std::to_string(sizeof(m_szText) - 1) + " characters";
            }
        } else if (typed != 0) {
            m_sTextRefusal = "That character cannot be typed here";
        }
        break;
    }
    case GAME_STATE_EDITOR:
        editorKey(key);
        break;
    default:
        onGameKey(key);
        break;
    }
}

void CGame::onGameKey(int key)
{
    const bool heroOver = m_pHero && (m_pHero->m_bDead || m_pHero->m_bFinished);
    if (m_bPlayingReplayFile && (key == 'r' || key == GAME_KEY_SPACE)) {
        m_bDeathFlash = false;
        m_pRecorder->start(RECORDER_PLAYING);
        return;
    }
    if (key == 'r') {
        if (isPlayingBack() || heroOver) {
            m_bDeathFlash = false;
            m_pRecorder->start(RECORDER_PLAYING);
        }
        return;
    }
    if (key == GAME_KEY_SPACE) {
        if (m_iState == GAME_STATE_TITLE) {
            m_pTitle->reset();
            m_iState = GAME_STATE_COUNTDOWN;
            m_iStateTicks = ticks::now();
        } else if (heroOver) {
            if (!isNetworkGame()) {
                m_iState = GAME_STATE_LEVEL_STATS;
            } else {
                m_bFirstStart = false;
                m_iStateTicks = ticks::now();
                m_iState = GAME_STATE_COUNTDOWN;
                restartLevel();
                m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_RESPAWN, nullptr, 0);
                m_pHero->m_iSavedTime = ticks::now();
            }
        }
        return;
    }
    if (key == GAME_KEY_TAB && !isPlayingBack() && !isNetworkGame())
        enterEditor();
}

void CGame::onHelpKey()
{
    m_bHelpShown = !m_bHelpShown;
    applyPause();
}

void CGame::onPauseKey()
{
    if (isNetworkGame()) {
        // The others play on: the notice says so instead of stopping anyone.
        m_bNoPauseShown = true;
        m_iNoPauseTicks = ticks::now();
        std::fprintf(stderr, "A network game cannot pause\n");
        return;
    }
    m_bPaused = !m_bPaused;
    std::fprintf(stderr, m_bPaused ? "Paused\n" : "Resumed\n");
    applyPause();
}

bool CGame::isPauseWanted() const { return !isNetworkGame() && (m_bPaused || m_bHelpShown); }

void CGame::applyPause()
{
    const bool pause = isPauseWanted();
    if (pause)
        ticks::hold();
    else
        ticks::release();
    CSound::get()->setPaused(pause);
}

void CGame::enterEditor()
{
    restartLevel();
    m_Editor.segmentPending = 0;
    m_Editor.mode = 0;
    // Undo goes back within one editing of the level, never into another
    // level; a test run of the edited level is part of its editing.
    if (!m_bEditorTestRun) {
        m_Editor.undo.clear();
        m_Editor.unsavedEdits = false;
    }
    m_bEditorTestRun = false;
    m_iState = GAME_STATE_EDITOR;
    if (m_LevelName.size() < sizeof(m_szText)) {
        std::snprintf(m_szText, sizeof(m_szText), "%s", m_LevelName.c_str());
    } else {
        // A cut name would save to another file.
        m_szText[0] = '\0';
        showEditorMessage("The name " + m_LevelName + " is too long to edit: type a new one with s");
    }
}

void CGame::onKeyUp(int key)
{
    if (key >= 0 && key < 1024)
        m_Keys[key] = 0;
}

void CGame::onMouseMotion(int x, int y)
{
    if (m_bMouseLook) {
        m_dCameraPitch = clampCameraPitch(m_dCameraPitch + (m_iMouseY - y) * MOUSE_TURN);
        m_dCameraYaw += (m_iMouseX - x) * MOUSE_TURN;
        m_iMouseX = x;
        m_iMouseY = y;
    }
    if (m_iState == GAME_STATE_EDITOR)
        editorMouseMotion(x, y);
}

void CGame::onMouseButton(int button, int eventType, int x, int y)
{
    const int turnButton = m_iState == GAME_STATE_EDITOR ? MOUSE_BUTTON_RIGHT : MOUSE_BUTTON_LEFT;
    if (button == turnButton) {
        m_iMouseX = x;
        m_iMouseY = y;
        m_bMouseLook = eventType == MOUSE_BUTTON_DOWN_EVENT;
    }
    if (m_iState == GAME_STATE_INTRO && eventType == MOUSE_BUTTON_DOWN_EVENT)
        skipIntro();
    if (m_iState == GAME_STATE_EDITOR && eventType == MOUSE_BUTTON_DOWN_EVENT)
        editorMouse(button, eventType, x, y);
}
