// Frame composition: which screen each state shows, in which order.

#include <cstdio>

#include "app/game.h"
#include "app/recorder.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/title_screen.h"
#include "platform/ticks.h"

namespace {

const float ARENA_SKY[3] = {0.1f, 0.12f, 0.19f};

}  // namespace

void CGame::draw()
{
    m_FrameTexts.clear();
    CFont::s_pDrawnTexts = m_bScreenshotTexts ? &m_FrameTexts : nullptr;
    if (m_iState == GAME_STATE_INTRO) {
        if (isNetworkGame() || m_iIntroDone != 0)
            leaveIntro();
        else
            drawIntro();
    }
    if (m_iState != GAME_STATE_INTRO) {
        setSceneLights();
        updateCamera();
        // Past the arena's edge the view shows a night sky, not a black hole;
        // every other screen keeps its black ground.
        glClearColor(ARENA_SKY[0], ARENA_SKY[1], ARENA_SKY[2], 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        setProjection();
        applyCameraView();
        drawScene(false);
        drawLevelFloor();
        if (m_Level.m_bAutoBorders)
            drawCornerTowersLit();
        if (m_iState != GAME_STATE_TITLE) {
            drawHud();
            if (!isPlayingBack())
                drawMonsterCompass();
            if (isGoalCardShown())
                drawGoalCard();
        }
        if (m_iState == GAME_STATE_TEXT_INPUT)
            drawNameBox();
        measureFrameRate();
        if (m_bSendName && m_iState != GAME_STATE_TEXT_INPUT) {
            m_bSendName = false;
            m_PlayerName = m_szText;
            m_PlayerNames[m_pNetwork->clientId()] = m_PlayerName;
            sendPlayerName(NTWRK_DEST_OTHERS);
        }
        if (m_iState == GAME_STATE_EDITOR) {
            // The first editor frame after a name prompt saves or loads.
            serveEditorRequests();
            drawEditor();
        } else if (m_iState == GAME_STATE_LEVEL_STATS)
            drawStats();
        else if (m_iState == GAME_STATE_TITLE)
            m_pTitle->draw();
        drawPauseMarks();
        if (m_bHelpShown)
            drawHelp();
    }
    drawFlash();
}

void CGame::measureFrameRate()
{
    ++m_iFrameCount;
    if (m_iFrameCount > 10) {
        const int now = ticks::now();
        const int elapsed = ticks::elapsed(m_iFpsStartTicks, now);
        if (elapsed > 0)
            m_iFps = static_cast<int>(m_iFrameCount * 1000.0 / elapsed);
        m_iFrameCount = 0;
        m_iFpsStartTicks = now;
    }
}

void CGame::leaveIntro()
{
    if (!isNetworkGame()) {
        m_iState = GAME_STATE_TITLE;
        m_iStateTicks = ticks::now();
        return;
    }
    m_iState = GAME_STATE_TEXT_INPUT;
    // A match that ended during the start-up shows its statistics after the
    // name, as the others see them.
    m_iStateAfterText = m_bMatchOver ? GAME_STATE_LEVEL_STATS : GAME_STATE_COUNTDOWN;
    m_bSendName = true;
    std::snprintf(m_szText, sizeof(m_szText), "%s", m_PlayerName.c_str());
    std::snprintf(m_szPrompt, sizeof(m_szPrompt), "Enter you name:");
    m_NetScore = CPlayerScore();
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_REQUEST_PLAYER_NAME, nullptr, 0);
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_OTHERS, GAME_NG_SEND_PLAYER_INFO, nullptr, 0);
    m_iStateTicks = ticks::now();
}
