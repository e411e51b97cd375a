// Renders levels as the game shows them in play and writes each frame as a
// TGA image, for the documentation and the picture comparison of the shader
// paths:
//   screenshots [-plain | -path onepass|nv|ati|plain] [-arena] [-lights N,...] [-monster]
//               [-replicas ID,...] [-size W H] [-camera yaw pitch distance] OUTDIR LEVEL...
// LEVEL is "empty" (the built-in level), "showcase" (every kind of element)
// or the name of a file under ./levels/. The shader path is the ATI one
// unless -path (or -plain, the same as -path plain) names another. -arena leaves out the HUD (a level
// without balls would show its end message). -lights draws the arena once for
// each light count given (1: the main light; 2: and the flash light above the
// monster; 3: and the hero's alarm light) into arena_LEVEL_lN.tga. -monster
// puts the first monster just ahead of the hero, where the alarm rings.
// -replicas adds other players of a network game, one for each client id
// given: a replica hero in a row ahead of the hero and its replica monster
// in a row behind that one, the n-th id in the n-th place from the left,
// built by the game's own factory (so in the player's colour); for each
// replica a line "replica ID hero|monster X Y R" tells where its centre is in
// the picture (pixels from the top left) and its radius there.
// Run it in the game directory.

#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/game.h"
#include "app/video_setup.h"
#include "entities/entity.h"
#include "entities/ghost_hero.h"
#include "entities/ghost_monster.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/shader_choice.h"
#include "gfx/texture.h"
#include "math/exception.h"
#include "platform/ticks.h"
#include "tools/screenshots/showcase_level.h"

namespace {

struct CSettings {
    EShaderPath path = SHADER_PATH_ATI;
    bool arenaOnly = false;
    std::vector<int> lightCounts;
    bool monsterClose = false;
    std::vector<int> replicas;
    int width = 1024, height = 768;
    bool camera = false;
    double yaw = 0, pitch = 1.0471975511966667, distance = 3;
    std::string outDir;
    std::vector<std::string> levels;
};

bool parse(int argc, char** argv, CSettings& s)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-plain") {
            s.path = SHADER_PATH_PLAIN;
        } else if (a == "-path" && i + 1 < argc) {
            if (!parseShaderPath(argv[++i], s.path))
                return false;
        } else if (a == "-arena") {
            s.arenaOnly = true;
        } else if (a == "-lights" && i + 1 < argc) {
            for (const char* p = argv[++i]; *p; ++p) {
                if (*p >= '1' && *p <= '3')
                    s.lightCounts.push_back(*p - '0');
                else if (*p != ',')
                    return false;
            }
        } else if (a == "-monster") {
            s.monsterClose = true;
        } else if (a == "-replicas" && i + 1 < argc) {
            // Client ids 1..253, the ones a game hands out.
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const long id = std::strtol(p, &end, 10);
                if (end == p || id < 1 || id > 253 || s.replicas.size() >= 16)
                    return false;
                s.replicas.push_back(static_cast<int>(id));
                p = *end == ',' ? end + 1 : end;
                if (*end && *end != ',')
                    return false;
            }
        } else if (a == "-size" && i + 2 < argc) {
            s.width = std::atoi(argv[++i]);
            s.height = std::atoi(argv[++i]);
        } else if (a == "-camera" && i + 3 < argc) {
            s.camera = true;
            s.yaw = std::atof(argv[++i]);
            s.pitch = std::atof(argv[++i]);
            s.distance = std::atof(argv[++i]);
        } else if (s.outDir.empty()) {
            s.outDir = a;
        } else {
            s.levels.push_back(a);
        }
    }
    return !s.outDir.empty() && !s.levels.empty() && s.width > 0 && s.height > 0 && s.width <= 8192 &&
           s.height <= 8192;
}

void openWindow(const CSettings& s)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw CException("SDL_Init: %s", SDL_GetError());
    requestGLAttributes();
    if (!SDL_SetVideoMode(s.width, s.height, 32, SDL_OPENGL))
        throw CException("SDL_SetVideoMode: %s", SDL_GetError());
    glewInit();
    initGLCaps();
    setInitialGLState();
    glViewport(0, 0, s.width, s.height);

    // The documented look is the bump-mapped one; another path on request.
    if (!shaderPathSupported(s.path))
        throw CException("the driver offers no %s shader path", shaderPathName(s.path));
    forceShaderPath(s.path);
}

void setUpLevel(CGame& game, const std::string& name)
{
    if (name == "empty") {
        game.buildEmptyLevel();
    } else if (name == "showcase") {
        buildShowcaseLevel(game.m_Level);
        game.m_LevelName = name;
    } else {
        game.loadLevel(name.c_str(), true);
    }
    game.restartLevel();
}

void drawArena(CGame& game, int lightCount)
{
    game.setSceneLights();
    if (lightCount > 0) {
        // Light 0 is the main light, 1 the alarm, 2 the flash light.
        game.m_Lights[1].on = lightCount >= 3;
        game.m_Lights[2].on = lightCount >= 2;
    }
    game.updateCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    game.setProjection();
    game.applyCameraView();
    game.drawScene(false);
    game.drawLevelFloor();
    if (game.m_Level.m_bAutoBorders)
        game.drawCornerTowersLit();
    game.drawMonsterCompass();
}

void writeFrame(const std::string& file)
{
    glReadBuffer(GL_BACK);
    CTexture* image = gltexTextureFromScreen(GL_RGB);
    saveTexture(*image, file.c_str());
    delete image;
    SDL_GL_SwapBuffers();
    std::printf("%s\n", file.c_str());
}

// The first monster half a unit ahead of the hero and a little aside, the
// alarm ringing as the game's step would make it ring there.
void bringMonsterClose(CGame& game)
{
    if (game.m_Monsters.empty() || !game.m_pHero)
        return;
    CHero& hero = *game.m_pHero;
    CMonster& monster = *game.m_Monsters[0];
    const double yaw = game.m_dCameraYaw;
    const CVertex ahead(-std::sin(yaw), std::cos(yaw), 0);
    const CVertex aside(std::cos(yaw), std::sin(yaw), 0);
    monster.m_Pos = hero.m_Pos + ahead * 0.55 + aside * 0.25;
    monster.m_Pos.z = hero.m_Pos.z;
    hero.m_dNearestMonster = (monster.m_Pos - hero.m_Pos).length2();
    hero.m_bInDanger = true;
}

// The record a master at `pos` would send, radius given.
std::vector<unsigned char> masterRecord(CGame& game, const CVertex& pos, double radius)
{
    CEntity master(&game);
    master.m_Pos = pos;
    master.m_dRadius = radius;
    const unsigned char* bytes = static_cast<const unsigned char*>(master.packState());
    return std::vector<unsigned char>(bytes, bytes + CEntity::STATE_SIZE);
}

// Each client's replica hero and monster, placed by a first record as the
// network layer would apply it; those of an earlier level go first.
void addReplicas(CGame& game, const std::vector<int>& clients)
{
    for (auto& entry : game.m_GhostHeroes)
        delete entry.second;
    game.m_GhostHeroes.clear();
    for (auto& entry : game.m_GhostMonsters)
        delete entry.second;
    game.m_GhostMonsters.clear();
    const CHero& hero = *game.m_pHero;
    const double yaw = game.m_dCameraYaw;
    const CVertex ahead(-std::sin(yaw), std::cos(yaw), 0);
    const CVertex aside(std::cos(yaw), std::sin(yaw), 0);
    const double middle = (clients.size() - 1) / 2.0;
    for (size_t i = 0; i < clients.size(); ++i) {
        const int client = clients[i];
        const double place = i - middle;
        for (int type = 1; type <= 2; ++type) {
            const double radius = type == 1 ? 0.15 : 0.2;
            CVertex pos = hero.m_Pos + ahead * (type == 1 ? 0.9 : 1.5) + aside * (place * (type == 1 ? 0.36 : 0.46));
            pos.z = radius;
            const std::vector<unsigned char> record = masterRecord(game, pos, radius);
            IGhost* ghost = game.createGhost(client, type, client * 10 + type, record.data(), CEntity::STATE_SIZE);
            if (!ghost)
                throw CException("replica of client %d refused", client);
            ghost->onUpdate(record.data(), CEntity::STATE_SIZE);
        }
    }
}

// Where each replica's centre is in the picture just drawn, and its radius.
void printReplicaPlaces(CGame& game, int height)
{
    game.setProjection();
    game.applyCameraView();
    double model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto print = [&](int client, const char* kind, const CEntity& e) {
        double x, y, z, ex, ey, ez;
        gluProject(e.m_Pos.x, e.m_Pos.y, e.m_Pos.z, model, projection, viewport, &x, &y, &z);
        // The radius as seen across the screen: a point beside the centre.
        const double yaw = game.m_dCameraYaw;
        const CVertex side = e.m_Pos + CVertex(std::cos(yaw), std::sin(yaw), 0) * e.m_dRadius;
        gluProject(side.x, side.y, side.z, model, projection, viewport, &ex, &ey, &ez);
        std::printf("replica %d %s %.1f %.1f %.1f\n", client, kind, x, height - y, std::hypot(ex - x, ey - y));
    };
    for (const auto& entry : game.m_GhostHeroes)
        print(entry.first, "hero", *entry.second);
    for (const auto& entry : game.m_GhostMonsters)
        print(entry.first, "monster", *entry.second);
}

void shoot(CGame& game, const CSettings& s, const std::string& name)
{
    setUpLevel(game, name);
    game.m_iState = GAME_STATE_PLAYING;
    // Long after the start flash, with a frame-rate figure like in play.
    game.m_iStateTicks = ticks::now() - 100000;
    game.m_dFlashLevel = 0.6;
    game.m_iFps = 60;
    if (s.camera) {
        game.m_dCameraYaw = s.yaw;
        game.m_dCameraPitch = s.pitch;
        game.m_dCameraDistance = s.distance;
    }
    game.m_CameraTarget = game.m_pHero->m_Pos;
    if (s.monsterClose)
        bringMonsterClose(game);
    if (!s.replicas.empty())
        addReplicas(game, s.replicas);
    // The level file may name any path: only its last part names the picture.
    const std::string base = s.outDir + "/arena_" + name.substr(name.find_last_of('/') + 1);
    if (!s.lightCounts.empty()) {
        for (int n : s.lightCounts) {
            drawArena(game, n);
            writeFrame(base + "_l" + std::to_string(n) + ".tga");
        }
    } else {
        if (s.arenaOnly)
            drawArena(game, 0);
        else
            game.draw();
        writeFrame(base + ".tga");
    }
    if (!s.replicas.empty())
        printReplicaPlaces(game, s.height);
}

}  // namespace

int main(int argc, char** argv)
{
    CSettings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: screenshots [-plain | -path onepass|nv|ati|plain] [-arena] [-lights N,...] [-monster]\n"
                     "                   [-replicas ID,...] [-size W H] [-camera yaw pitch distance] OUTDIR LEVEL...\n");
        return 2;
    }
    try {
        openWindow(settings);
        ticks::setManual(200000);
        CGame* game = new CGame();
        g_pGame = game;
        game->m_iScreenWidth = settings.width;
        game->m_iScreenHeight = settings.height;
        game->loadResources();
        for (const std::string& level : settings.levels)
            shoot(*game, settings, level);
    } catch (const CException& e) {
        std::fprintf(stderr, "screenshots: %s\n", e.getMessage());
        return 1;
    }
    SDL_Quit();
    return 0;
}
