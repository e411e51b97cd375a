// CGame: construction, resources, and the calls entities make into the game.

#include "app/game.h"

#include <cstdio>

#include "app/recorder.h"
#include "entities/ball.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "gfx/bump_shader_ati.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/texture.h"
#include "gfx/title_screen.h"
#include "platform/game_folders.h"
#include "platform/ticks.h"
#include "sound/sound.h"

PERSIST_TYPE(CGame)

CGame* g_pGame = nullptr;

CGame::CGame()
{
    // The recorder receives a game whose constructor is still running: members hold their default
    // values, but the level has not been reset yet.
    m_pRecorder = new CRecorder(this);
    resetLevel();
}

// The load constructor required of every persistent class: nothing calls it.
CGame::CGame(const CPersistLoadTag& tag) : IPersistObject(tag) { m_CurrentInfo.m_iIndex = -1; }

// Frees what the game owns; m_pEvents is left alone because it belongs to someone else. The hero,
// title and font may still be null when loadResources() never ran, and deleting null does nothing.
CGame::~CGame()
{
    for (IShader* shader : m_Materials)
        delete shader;
    m_Materials.clear();
    for (CMonster* monster : m_Monsters)
        delete monster;
    for (CBall* ball : m_Balls)
        delete ball;
    for (auto& entry : m_GhostHeroes)
        delete entry.second;
    for (auto& entry : m_GhostMonsters)
        delete entry.second;
    delete m_pHero;
    delete m_pRecorder;
    delete m_pTitle;
    delete m_pFont;
}

namespace {

// A material: its texture with the given alpha, and the bump shader of the
// machine's path (or the plain shader) built on it.
IShader* makeMaterial(const char* image, const CTexture::alpha_functor* alpha, const char* alphaMap,
                      double bumpScale, bool repeat, unsigned int* textureOut)
{
    CTexture* texture = loadTexture(image);
    // An alpha map takes precedence over the alpha functor; with neither, the image keeps the
    // alpha it was loaded with.
    if (alphaMap)
        texture->loadAlphaMap(alphaMap);
    else if (alpha)
        texture->applyAlpha(*alpha);
    const unsigned int id = gltexUpload(*texture);
    delete texture;
    // These calls act on the texture bound at the moment, so they depend on gltexUpload() leaving
    // the new one bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (repeat) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (textureOut)
        *textureOut = id;
    // A scale of 0 asks for no bump mapping. A null result from createBumpShader() falls back to
    // the plain shader as well, so the caller always gets a material.
    IShader* shader = bumpScale != 0 ? createBumpShader(id, bumpScale) : nullptr;
    if (!shader)
        shader = new CSimpleShader(id);
    shader->init();
    return shader;
}

}  // namespace

void CGame::loadResources()
{
    const CTexture::alpha_const alpha127(127);
    const CTexture::alpha_zero alphaZero;
    const CTexture::alpha_one alphaOne;
    // The slots start as null, so the destructor can walk the whole vector even if loading stops
    // halfway.
    m_Materials.resize(6, nullptr);
    // The strings from dataFile() live only until the end of this statement, so makeMaterial()
    // must not keep the pointers.
    m_Materials[0] = makeMaterial(dataFile("texs/sol.tga").c_str(), nullptr, dataFile("texs/sol_alpha.tga").c_str(),
                                  -20, true, &m_iFloorTexture);
    // The cast gives null when the floor fell back to the plain shader, and the specular colour is
    // then skipped.
    if (IBumpShader* bump = dynamic_cast<IBumpShader*>(m_Materials[0]))
        bump->setSpecular(CVertex(0.3, 0.3, 0.3));
    m_Materials[1] = makeMaterial(dataFile("texs/pillar_big.tga").c_str(), &alpha127, nullptr, 10, false, nullptr);
    m_Materials[2] = makeMaterial(dataFile("texs/pillar.tga").c_str(), &alphaZero, nullptr, 10, false, nullptr);
    // The floor's image again, but with no alpha map and a scale of 0, so it gets the plain
    // shader.
    m_Materials[3] = makeMaterial(dataFile("texs/sol.tga").c_str(), nullptr, nullptr, 0, false, nullptr);
    m_Materials[4] = makeMaterial(dataFile("texs/mireloft_relief.tga").c_str(), nullptr,
                                  dataFile("texs/mireloft_relief_alpha.tga").c_str(), -20,
                                  false, &m_iIntroTexture);
    m_Materials[5] = makeMaterial(dataFile("texs/fence.tga").c_str(), &alphaOne, nullptr, 10, false, nullptr);

    m_pFont = new CFont(dataFile("texs/font.tga").c_str(), true);
    // Waits before the stamps below are taken, so the time spent waiting is not counted as time in
    // the state or in the frame rate.
    if (isNetworkGame())
        waitForNetworkReady();
    m_szText[0] = '\0';
    std::snprintf(m_szPrompt, sizeof(m_szPrompt), "Enter :");
    for (int& key : m_Keys)
        key = 0;
    m_iStateTicks = ticks::now();
    m_iFpsStartTicks = m_iStateTicks;
    m_iFrameCount = 0;
    m_Lights.assign(3, CSceneLight());

    CSound* sound = CSound::get();
    m_iSoundSource = sound->allocSource();
    m_iSoundWin = sound->loadSound("chainsaw.wav");
    m_iSoundTick1 = sound->loadSound("tut.wav");
    m_iSoundTick2 = sound->loadSound("tut.wav");
    m_iSoundTick3 = sound->loadSound("tut.wav");
    m_iSoundGo = sound->loadSound("tuut.wav");
    m_iSoundIntro = sound->loadSound("intro.wav");
    // Comes last because the title screen is handed the font and the sound source made above.
    m_pTitle = new CTitleScreen(m_pFont, m_iSoundSource);
}

bool CGame::isOnGround(const CEntity* e) const { return m_Level.isOnGround(e->m_Pos); }

bool CGame::isPlayingBack() const { return m_pRecorder && m_pRecorder->m_iMode == RECORDER_PLAYING; }

// Also true while the flag is set but the recorder has not begun to play, so the answer means
// "over" only once playback has started.
bool CGame::replayFileOver() const { return m_bPlayingReplayFile && !isPlayingBack(); }

int CGame::ballsLeft() const
{
    // Hidden balls stay in the list, so its size is not the number left.
    int count = 0;
    for (const CBall* ball : m_Balls)
        if (!ball->m_bHidden)
            ++count;
    return count;
}

void CGame::onBallKilled(int monsterIndex)
{
    // A death flash has priority: a ball killed during it starts no flash and is not passed to the
    // recorder. Both flashes share m_iFlashMonster, m_Flash and m_iStateTicks, which would
    // otherwise be overwritten.
    if (m_bDeathFlash)
        return;
    m_bBallFlash = true;
    m_iFlashMonster = monsterIndex;
    m_Flash.startLightning();
    m_iStateTicks = ticks::now();
    m_pRecorder->eventBallKilled(monsterIndex);
}

void CGame::onDeathFlash(int monsterIndex)
{
    // No check for a flash under way: a death takes over the shared flash fields from a ball
    // flash, and m_bBallFlash stays set, so both flags can be true together.
    m_bDeathFlash = true;
    m_iFlashMonster = monsterIndex;
    m_Flash.startLightning();
    m_iStateTicks = ticks::now();
    std::fprintf(stderr, "Dead flash !!\n");
}

void CGame::onHeroKilled()
{
    // A killer of -1 means nobody else did it, which counts as a suicide and not as a death.
    if (m_pHero->m_iKiller == -1)
        ++m_NetScore.suicides;
    else
        ++m_NetScore.deaths;
    // One byte each, the killer first and this client second. A killer of -1 travels as 255, so
    // the receiving side has to know that value.
    const unsigned char killer[2] = {static_cast<unsigned char>(m_pHero->m_iKiller),
                                     static_cast<unsigned char>(m_pNetwork->clientId())};
    m_pNetwork->send(NTWRK_TCP, NTWRK_DEST_ALL, GAME_NG_KILLER, killer, 2);
    // Sent after the counter was raised above, so that the score given out can include this death.
    sendPlayerScore(NTWRK_DEST_ALL);
}
