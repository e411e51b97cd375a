// The HUD over the arena, the flash overlay, the name-entry box and the
// statistics screens.

#include "gfx/hud.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/recorder.h"
#include "entities/hero.h"
#include "entities/player_colour.h"
#include "gfx/explain_texts.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/overlay.h"
#include "platform/ticks.h"
#include "sound/sound.h"

CClockFields clockFields(int ms)
{
    // A negative time (a clock read before its start) shows as zero rather
    // than as negative fields.
    if (ms < 0)
        ms = 0;
    return CClockFields{(ms / 60000) % 60, (ms / 1000) % 60, (ms / 100) % 100};
}

void formatClock(int ms, char* out, std::size_t size)
{
    const CClockFields f = clockFields(ms);
    std::snprintf(out, size, "%02d:%02d:%02d", f.minutes, f.seconds, f.tenths);
}

// The tick count is read as SDL's unsigned counter, so that blinking goes on
// evenly after 2^31 ms of uptime.
bool isBlinkOn(int ticks, int period)
{
    return period > 0 && (static_cast<unsigned int>(ticks) / static_cast<unsigned int>(period)) % 2 != 0;
}

int countdownDuration(bool firstStart, bool networkGame) { return firstStart && !networkGame ? 5000 : 2000; }

CCountdownFrame countdownFrame(int elapsed, int duration)
{
    CCountdownFrame frame = {false, false, 0, 3, 0.0, {0}};
    if (elapsed > duration) {
        frame.finished = true;
        return frame;
    }
    if (elapsed < 1000)
        return frame;
    // The long countdown spends its last four seconds on 3, 2, 1, GO!; the
    // short one starts three seconds in, so that it only shows GO!.
    const double s = duration == 5000 ? (elapsed - 1000) / 1000.0 : (elapsed + 2000) / 1000.0;
    int k = static_cast<int>(s);
    double f = s - k;
    // The last millisecond (elapsed == duration) still belongs to GO!, fully
    // faded, instead of a number below zero and a fifth sound.
    if (k > 3) {
        k = 3;
        f = 1.0;
    }
    frame.visible = true;
    frame.number = 3 - k;
    frame.sound = k;
    frame.fraction = f;
    if (frame.number == 0)
        std::snprintf(frame.text, sizeof(frame.text), "GO!");
    else
        std::snprintf(frame.text, sizeof(frame.text), "%d", frame.number);
    return frame;
}

double flashGrey(int elapsed, double intensity, bool intro)
{
    double g = 0;
    if (intro) {
        if (elapsed < 10000)
            return 0;
        // Full intensity from the intro's end on.
        g = elapsed >= 12000 ? intensity : (1 - (12000 - elapsed) / 1000.0) * intensity;
    } else {
        if (elapsed > 2000)
            return 0;
        g = (1 - elapsed / 1000.0) * intensity;
    }
    return g > 0 ? g : 0;
}

namespace {

const double LINE_SPACING = 1.1;
const double WHY_SIZE = 0.032;
const int NO_PAUSE_NOTICE_MS = 2000;

std::string playerName(const std::map<int, std::string>& names, int id)
{
    const auto it = names.find(id);
    return it == names.end() ? std::string() : it->second;
}

}  // namespace

void CGame::drawHud()
{
    if (!m_pFont)
        return;
    const CFont& font = *m_pFont;
    const int now = ticks::now();
    const bool network = isNetworkGame();
    const bool playback = isPlayingBack();
    const bool replayOver = replayFileOver();
    const bool playing = m_iState == GAME_STATE_PLAYING;
    const bool heroDead = m_pHero && m_pHero->m_bDead;
    // The statistics screen and the name box are drawn over this overlay:
    // the texts that would fall on their lines (the replay mark and clock,
    // the alarms, the kill message) give way.
    const bool stats = m_iState == GAME_STATE_LEVEL_STATS;
    const bool covered = stats || m_iState == GAME_STATE_TEXT_INPUT;
    bool endMessage = false;
    char text[128];

    beginOverlay();

    // 1-2. Balls left, or the level won.
    const int balls = ballsLeft();
    if (!(heroDead && playing)) {
        if (balls > 0) {
            std::snprintf(text, sizeof(text), "%d Balls", balls);
            font.drawText(0.01, 0.9, 0.1, text);
        } else if (!network && playing && m_pHero) {
            m_pHero->m_bFinished = true;
            if (!playback && !replayOver) {
                endMessage = true;
                font.drawText(0.2, 0.5, 0.1, "Well done !");
                font.drawText(0.2, 0.6, 0.1, "(press space)");
                font.drawText(0.2, 0.7, 0.1, "(R for replay)");
            }
        }
    }

    // 3. Lost.
    if (heroDead && playing) {
        if (network) {
            if (m_pHero->m_iKiller >= 0) {
                const std::string killer = playerName(m_PlayerNames, m_pHero->m_iKiller);
                std::snprintf(text, sizeof(text), "Killed by %s", killer.c_str());
                drawCentredText(font, 0.4, 0.1, text);
            } else {
                const char* self = "Killed by yourself !";
                font.drawText((1 - overlayTextWidth(font, 0.1, self)) / 3, 0.4, 0.1, self);
            }
            if (!playback)
                font.drawText(0.2, 0.6, 0.1, "(press space)");
        } else if (!playback) {
            endMessage = true;
            font.drawText(0.2, 0.5, 0.1, "Game over !");
            font.drawText(0.2, 0.6, 0.1, "(press space)");
            font.drawText(0.2, 0.7, 0.1, "(R for replay)");
            if (isDeathExplained()) {
                // Above the end message: the lines below it keep their places.
                const std::vector<std::string> lines = wrapText(font, WHY_SIZE, TEXT_WHY_DEATH, 0.94);
                double y = 0.485 - WHY_SIZE * LINE_SPACING * lines.size();
                for (const std::string& line : lines) {
                    drawCentredText(font, y, WHY_SIZE, line.c_str());
                    y += WHY_SIZE * LINE_SPACING;
                }
            }
        }
    }

    // A watched replay file ends on a still picture: say how to go on.
    if (replayOver && playing) {
        endMessage = true;
        font.drawText(0.2, 0.5, 0.1, "Replay over");
        font.drawText(0.2, 0.6, 0.1, "(R: watch again)");
        font.drawText(0.2, 0.7, 0.1, "(Escape: quit)");
    }

    // 4. The hero's alarms; a replay shows them to the end, also when it is
    // the replay of a lost attempt (the hero is dead from its start). They
    // never cover an end message or the statistics.
    if (m_pHero && (!heroDead || playback) && !endMessage && !covered) {
        if (m_pHero->m_iAdrenalineState == 2 && isBlinkOn(now, 200))
            drawMiddleText(font, 0.1, "Adrenaline !!");
        if (m_pHero->m_bInDanger && isBlinkOn(now, 50))
            drawCentredText(font, 0, 0.05, "WARNING");
    }

    // 5. Who killed whom, for three seconds.
    // Before the first kill the victim (-1) names nobody.
    if (!covered && ticks::elapsed(m_iLastKillTicks, now) < 3000 &&
        m_PlayerNames.count(m_iLastVictim)) {
        std::snprintf(text, sizeof(text), "%s killed by %s !", playerName(m_PlayerNames, m_iLastVictim).c_str(),
                      playerName(m_PlayerNames, m_iLastKiller).c_str());
        const double h = overlayTextHeight(font, 0.05, text);
        drawCentredText(font, 1 - (1 - h) / 4, 0.05, text);
    }

    // 6. Replay mark and the length of the recording.
    if (playback && !covered) {
        if (isBlinkOn(now, 300))
            drawCentredText(font, 0.05, 0.05, "REPLAY");
        formatClock(m_pRecorder->lastHeroTime(), text, sizeof(text));
        drawCentredText(font, 0.15, 0.03, text);
    }

    // 7. The players' kill counts, each in the player's colour.
    if (network) {
        double y = 0;
        const int self = m_pNetwork->clientId();
        for (const auto& player : m_PlayerNames) {
            int kills = 0;
            if (player.first == self) {
                kills = m_NetScore.kills;
            } else {
                const auto score = m_PlayerScores.find(player.first);
                if (score != m_PlayerScores.end())
                    kills = score->second.kills;
            }
            std::snprintf(text, sizeof(text), "%s%3d", player.second.c_str(), kills);
            double w = 0, h = 0;
            font.measureText(0.03, text, w, h);
            const CVertex colour = playerColour(player.first);
            glColor3d(colour.x, colour.y, colour.z);
            font.drawText(1 - w, y, 0.03, text);
            y += h * LINE_SPACING;
        }
        glColor4d(1, 1, 1, 1);
    }

    // A network game goes on for the others: P only says so.
    if (network && m_bNoPauseShown && ticks::elapsed(m_iNoPauseTicks, now) < NO_PAUSE_NOTICE_MS && !covered)
        drawCentredText(font, 0.3, 0.05, TEXT_NO_NETWORK_PAUSE);

    // 8. Frame rate.
    if (m_iFps > 0) {
        std::snprintf(text, sizeof(text), "%d FPS", m_iFps);
        font.drawText(0.8, 0.95, 0.05, text);
    }

    // 9. The start countdown; its end starts the attempt.
    if (m_iState == GAME_STATE_COUNTDOWN) {
        const CCountdownFrame frame =
            countdownFrame(ticks::elapsed(m_iStateTicks, now), countdownDuration(m_bFirstStart, network));
        if (frame.finished) {
            m_iState = GAME_STATE_PLAYING;
            beginAttempt();
        } else if (frame.visible) {
            if (frame.number != m_iCountdownShown) {
                const int sounds[4] = {m_iSoundTick1, m_iSoundTick2, m_iSoundTick3, m_iSoundGo};
                CSound* sound = CSound::get();
                sound->setPitch(m_iSoundSource, 0.8);
                sound->play(m_iSoundSource, sounds[frame.sound], CSound::PLAY_INTERRUPT);
                m_iCountdownShown = frame.number;
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4d(1, 1, 1, 1 - frame.fraction);
            drawMiddleText(font, 0.2 + 0.3 * frame.fraction, frame.text);
            glDisable(GL_BLEND);
            glColor4d(1, 1, 1, 1);
        }
    }

    // 10. Adrenaline gauge.
    if (!playback) {
        const int adrenaline = m_pHero ? m_pHero->m_iAdrenaline : 0;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4d(1, 1, 1, 0.6);
        drawOverlayQuad(0.01, 0.01, 0.2, 0.05);
        drawOverlayQuad(0.0125, 0.0125, 0.195 * adrenaline / 100.0, 0.045);
        glDisable(GL_BLEND);
        glColor4d(1, 1, 1, 1);
        font.drawText(0.012, 0.065, 0.035, TEXT_GAUGE);
    }

    // 11. The depth test and the rest come back with the saved state.
    endOverlay();
}

void CGame::drawFlash()
{
    const bool intro = m_iState == GAME_STATE_INTRO;
    const double g = flashGrey(ticks::since(m_iStateTicks), m_dFlashLevel, intro);
    if (g <= 0)
        return;
    beginOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3d(g, g, g);
    drawOverlayQuad(0, 0, 1, 1);
    endOverlay();
}

void CGame::drawNameBox()
{
    if (!m_pFont)
        return;
    beginOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glColor3d(0.5, 0.5, 0.5);
    drawOverlayQuad(0.05, 0.3, 0.9, 0.4);
    glDisable(GL_BLEND);
    glColor3d(1, 1, 1);
    drawCentredText(*m_pFont, 0.4, 0.1, m_szPrompt);
    if (m_Editor.describing) {
        // A sentence, not a name: smaller, over as many lines as it needs.
        double y = 0.52;
        for (const std::string& line : wrapText(*m_pFont, 0.04, m_Editor.description + "_", 0.86)) {
            drawCentredText(*m_pFont, y, 0.04, line.c_str());
            y += 0.045;
        }
    } else {
        drawCentredText(*m_pFont, 0.5, 0.1, m_szText);
    }
    if (!m_sTextRefusal.empty())
        drawCentredText(*m_pFont, 0.62, 0.05, m_sTextRefusal.c_str());
    endOverlay();
}

void CGame::drawStats()
{
    if (!m_pFont)
        return;
    const CFont& font = *m_pFont;
    char text[160];
    const double size = 0.06;
    const double step = overlayTextHeight(font, size, "X") * LINE_SPACING;
    beginOverlay();

    if (isNetworkGame()) {
        drawCentredText(font, 0.1, 0.1, "Network Game Stats");
        const int self = m_pNetwork->clientId();
        m_PlayerScores[self].kills = m_NetScore.kills;
        m_PlayerScores[self].deaths = m_NetScore.deaths;
        double y = 0.4;
        for (const auto& player : m_PlayerNames) {
            const auto score = m_PlayerScores.find(player.first);
            const CPlayerScore s = score == m_PlayerScores.end() ? CPlayerScore() : score->second;
            font.drawText(0, y, size, player.second.c_str());
            std::snprintf(text, sizeof(text), "Kill %d", s.kills);
            font.drawText(0.25, y, size, text);
            std::snprintf(text, sizeof(text), "Death %d", s.deaths);
            font.drawText(0.45, y, size, text);
            y += step;
        }
        endOverlay();
        return;
    }

    drawCentredText(font, 0.1, 0.1, "Level Stats");
    std::snprintf(text, sizeof(text), "\"%s\"", m_LevelName.c_str());
    drawCentredText(font, 0.24, 0.1, text);

    // The totals of this level; an attempt whose record is gone (the progress
    // was reset meanwhile) shows its own counts as the totals.
    const int index = m_CurrentInfo.m_iIndex;
    const CLevelInfo& total =
        index >= 0 && index < static_cast<int>(m_LevelInfos.size()) ? m_LevelInfos[index] : m_CurrentInfo;

    double y = 0.4;
    auto line = [&](const char* s) {
        font.drawText(0.05, y, size, s);
        y += step;
    };
    std::snprintf(text, sizeof(text), "%d (%d tot) Adrenaline gained", m_CurrentInfo.m_iAdrenalineGained,
                  total.m_iAdrenalineGained);
    line(text);
    std::snprintf(text, sizeof(text), "%d (%d tot) Adrenaline used", m_CurrentInfo.m_iAdrenalineUsed,
                  total.m_iAdrenalineUsed);
    line(text);
    std::snprintf(text, sizeof(text), "%d Deaths", total.m_iDeaths);
    line(text);
    std::snprintf(text, sizeof(text), "%d Victory", total.m_iVictories);
    line(text);
    char clock[32];
    formatClock(m_CurrentInfo.m_iLastTime, clock, sizeof(clock));
    std::snprintf(text, sizeof(text), "Time played %s", clock);
    line(text);
    if (total.m_iBestTime > 0) {
        formatClock(total.m_iBestTime, clock, sizeof(clock));
        std::snprintf(text, sizeof(text), "Best time %s", clock);
        if (!m_bNewRecord || isBlinkOn(ticks::now(), 500))
            font.drawText(0.05, y, size, text);
    }
    drawFittedText(font, 0.815, 0.045, TEXT_STATS_KEYS, 0.94);
    endOverlay();
}
