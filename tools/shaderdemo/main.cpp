// shaderdemo <game directory> <output prefix>
// Draws a floor and a row of upright panels with the game's textures, lit by
// three coloured lights circling above them, once through the bump shader of
// the driver's path and once through the plain shader, and writes the back
// buffer of each as <prefix>_<path>.tga.

#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfx/camera_matrix.h"
#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/surface_frame.h"
#include "gfx/texture.h"
#include "math/exception.h"

namespace {

// main opens the window and GL context, then has renderPath draw and save the scene once or twice,
// with the capabilities overridden before the plain run. renderPath builds the materials, animates
// 30 frames through drawScene and reads back the last one. Much of the state lives in the GL
// context rather than in arguments, so order matters: capabilities come before materials, the
// camera before lights, and the surface frame before the vertices that use it.
const int WIDTH = 1024;
const int HEIGHT = 768;

struct CLight {
    CVertex position;
    CVertex colour;
};

struct CPanel {
    const char* texture;
    double bumpScale;
    double x;  // left edge; every panel is 1 wide and 1 high
};

const CPanel PANELS[] = {
    {"pillar_big.tga", 10.0, -2.3}, {"fence.tga", 10.0, -1.1}, {"hero.tga", 8.0, 0.1}, {"monster.tga", 8.0, 1.3},
};

// Owns its shader but not its texture name, which renderPath deletes by hand.
struct CMaterial {
    unsigned int texture = 0;
    std::unique_ptr<IShader> shader;
};

// The floor's coordinates run from -1.25 to 1.25, so its texture has to repeat. The minifying
// filter needs a full mipmap chain, and the texture is left bound on return.
unsigned int loadRepeating(const std::string& file)
{
    const unsigned int texture = gltexLoad(file.c_str());
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// A null from createBumpShader selects the plain shader, which receives neither the bump scale nor
// the specular colour.
CMaterial makeMaterial(unsigned int texture, double bumpScale, const CVertex& specular)
{
    CMaterial m;
    m.texture = texture;
    if (IBumpShader* bump = createBumpShader(texture, bumpScale)) {
        bump->setSpecular(specular);
        m.shader.reset(bump);
    } else {
        m.shader.reset(new CSimpleShader(texture));
    }
    m.shader->init();
    return m;
}

void drawFloor()
{
    // Ten steps each way give 100 quads. The margin stops a step that lands a hair below 2.5 from
    // adding an eleventh strip; 0.5 is exact in binary, so this matters once the step is one such
    // as 0.1.
    for (double x = -2.5; x < 2.5 - 1e-9; x += 0.5)
        for (double y = -2.5; y < 2.5 - 1e-9; y += 0.5) {
            setSurfaceFrame(CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1));
            glBegin(GL_QUADS);
            // Halved world coordinates make one repeat span 2 units and let neighbouring quads
            // agree along their shared edge.
            glTexCoord2d(x / 2, y / 2);
            glVertex3d(x, y, 0);
            glTexCoord2d((x + 0.5) / 2, y / 2);
            glVertex3d(x + 0.5, y, 0);
            glTexCoord2d((x + 0.5) / 2, (y + 0.5) / 2);
            glVertex3d(x + 0.5, y + 0.5, 0);
            glTexCoord2d(x / 2, (y + 0.5) / 2);
            glVertex3d(x, y + 0.5, 0);
            glEnd();
        }
}

// An upright panel facing -y, image top at the top; split into a grid so the
// plain shader's per-vertex lighting has vertices to work with. The binormal
// follows increasing t, which runs down the panel.
void drawPanel(double left)
{
    const double y = 0.8;
    const int n = 8;
    // Tangent cross binormal points to +y here, against the normal, so this frame is mirrored
    // compared with the floor's and the normal can't be derived from the other two.
    setSurfaceFrame(CVertex(1, 0, 0), CVertex(0, 0, -1), CVertex(0, -1, 0));
    glBegin(GL_QUADS);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Dividing whole numbers gives neighbouring cells identical edges: cell 3 ends and
            // cell 4 starts at exactly 0.5, so no cracks open.
            const double u0 = double(i) / n, u1 = double(i + 1) / n;
            const double v0 = double(j) / n, v1 = double(j + 1) / n;
            glTexCoord2d(u0, 1 - v0);
            glVertex3d(left + u0, y, 0.1 + v0);
            glTexCoord2d(u1, 1 - v0);
            glVertex3d(left + u1, y, 0.1 + v0);
            glTexCoord2d(u1, 1 - v1);
            glVertex3d(left + u1, y, 0.1 + v1);
            glTexCoord2d(u0, 1 - v1);
            glVertex3d(left + u0, y, 0.1 + v1);
        }
    glEnd();
}

// Takes a column-major matrix, as glGetDoublev returns it. Geometry and lights must use the same
// camera.
void loadView(const double view[16])
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(view);
    // The shaders take world-space lights through the camera.
    loadCameraMatrix(view);
}

void drawLightMarkers(const std::vector<CLight>& lights)
{
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(10);
    glBegin(GL_POINTS);
    for (const CLight& l : lights) {
        // Mixes each colour half with white, so 0.2 becomes 0.6 and dim lights still show.
        glColor3d(0.5 + 0.5 * l.colour.x, 0.5 + 0.5 * l.colour.y, 0.5 + 0.5 * l.colour.z);
        glVertex3d(l.position.x, l.position.y, l.position.z);
    }
    glEnd();
    // The current colour is in neither pushed attribute group, so it is reset by hand.
    glColor3d(1, 1, 1);
    glPopAttrib();
}

// Leaves the finished frame in the back buffer; swapping is up to the caller. A null font omits
// the caption.
void drawScene(CMaterial& floor, std::vector<CMaterial>& panels, const std::vector<CLight>& lights, CFont* font,
               const char* caption)
{
    glClearColor(0.02f, 0.02f, 0.04f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(55.0, double(WIDTH) / HEIGHT, 0.1, 100.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, -3.6, 2.4, 0, 0.3, 0.2, 0, 0, 1);
    double view[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, view);
    loadView(view);

    glEnable(GL_DEPTH_TEST);
    // Later passes redraw the same surfaces at equal depth; GL_LESS would reject them and lose
    // every light but the first.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glColor3d(1, 1, 1);
    // One additive pass per light, as the game lights its surfaces.
    for (size_t i = 0; i < lights.size(); ++i) {
        // The first light replaces the background and lays down depth; the others add their colour
        // on top.
        if (i == 0) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
        }
        // Ambient belongs to one pass, or three lights would add it three times: 0.12 would become
        // 0.36.
        const CVertex ambient = i == 0 ? CVertex(0.12, 0.12, 0.14) : CVertex(0, 0, 0);
        // Index 0 is the floor, so material m belongs to PANELS[m - 1].
        std::vector<CMaterial*> all{&floor};
        for (CMaterial& p : panels)
            all.push_back(&p);
        for (size_t m = 0; m < all.size(); ++m) {
            IShader& shader = *all[m]->shader;
            shader.setLightPosition(lights[i].position);
            shader.setDiffuse(lights[i].colour);
            shader.setAmbient(ambient);
            shader.begin();
            for (int pass = 0; pass < shader.passCount(); ++pass) {
                shader.setPass(pass);
                if (m == 0)
                    drawFloor();
                else
                    drawPanel(PANELS[m - 1].x);
            }
            shader.end();
        }
    }
    // glClear obeys the depth mask, so leaving it off would keep this frame's depth into the next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawLightMarkers(lights);

    if (font) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel, with the origin at the top left and y running down.
        glOrtho(0, WIDTH, HEIGHT, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glColor3d(1, 1, 1);
        font->drawText(24, 20, 34, caption);
        glEnable(GL_DEPTH_TEST);
    }
}

// The result depends on t alone. The second light's negative factor makes it circle the opposite
// way.
std::vector<CLight> lightsAt(double t)
{
    // Three lights on circles of different radius and speed.
    return {
        {CVertex(1.6 * std::cos(t * 0.0011), 1.6 * std::sin(t * 0.0011) - 0.2, 0.55), CVertex(0.85, 0.4, 0.2)},
        {CVertex(1.1 * std::cos(t * -0.0017 + 2.0), 1.1 * std::sin(t * -0.0017 + 2.0), 0.4), CVertex(0.25, 0.7, 0.3)},
        {CVertex(1.9 * std::cos(t * 0.0007 + 4.0), 0.9 * std::sin(t * 0.0007 + 4.0) - 0.6, 0.7),
         CVertex(0.3, 0.4, 0.85)},
    };
}

void renderPath(const std::string& dir, const std::string& output, CFont* font, const char* caption)
{
    CMaterial floor = makeMaterial(loadRepeating(dir + "/texs/sol.tga"), -20.0, CVertex(0.3, 0.3, 0.3));
    std::vector<CMaterial> panels;
    for (const CPanel& p : PANELS)
        panels.push_back(makeMaterial(loadRepeating(dir + "/texs/" + p.texture), p.bumpScale, CVertex(0.3, 0.3, 0.3)));

    // A few frames of motion; the last one is captured before its swap.
    for (int frame = 0; frame < 30; ++frame) {
        // Time comes from the frame number, not a clock, so each path is captured with the lights
        // at 3000 + 29 * 33 = 3957.
        drawScene(floor, panels, lightsAt(3000.0 + frame * 33.0), font, caption);
        // The back buffer is undefined after a swap, so the last frame stays unswapped until it
        // has been read.
        if (frame < 29)
            SDL_GL_SwapBuffers();
    }
    glFinish();
    const std::unique_ptr<CTexture> shot(gltexTextureFromScreen(GL_RGB));
    saveTexture(*shot, output.c_str());
    SDL_GL_SwapBuffers();
    std::printf("wrote %s\n", output.c_str());

    glDeleteTextures(1, &floor.texture);
    for (CMaterial& p : panels)
        glDeleteTextures(1, &p.texture);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: shaderdemo <game directory> <output prefix>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string prefix = argv[2];
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // These attributes take effect when SDL_SetVideoMode creates the context, so they must precede
    // it.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(WIDTH, HEIGHT, 32, SDL_OPENGL)) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        return 1;
    }
    // GLEW needs a current context to load its entry points.
    glewInit();
    initGLCaps();
    glReadBuffer(GL_BACK);
    glEnable(GL_NORMALIZE);

    try {
        // Declared inside the try block so that the font is destroyed before SDL_Quit, on an
        // exception too.
        std::unique_ptr<CFont> font(new CFont((dir + "/texs/font.tga").c_str(), true));
        // A copy, so that the driver's capabilities can be put back after the override.
        const CGLCaps driver = glCaps();
        const EShaderPath path = bumpShaderPath();
        // A driver on the plain path gets just the plain image.
        if (path != SHADER_PATH_PLAIN) {
            const bool nv = path == SHADER_PATH_NV;
            renderPath(dir, prefix + (nv ? "_nv.tga" : "_ati.tga"), font.get(),
                       nv ? "Bump shader (NV path), three lights" : "Bump shader (ATI path), three lights");
        }
        // The plain path as a machine without the bump extensions sees it.
        CGLCaps plain;
        plain.ARB_multitexture = driver.ARB_multitexture;
        overrideGLCaps(plain);
        renderPath(dir, prefix + "_plain.tga", font.get(), "Plain shader, three lights");
        overrideGLCaps(driver);
    } catch (const CException& e) {
        std::fprintf(stderr, "shaderdemo: %s\n", e.getMessage());
        SDL_Quit();
        return 1;
    }
    SDL_Quit();
    return 0;
}
