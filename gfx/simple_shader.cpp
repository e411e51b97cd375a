#include "gfx/simple_shader.h"

#include "gfx/camera_matrix.h"
#include "gfx/gl.h"
#include "math/exception.h"

CSimpleShader::CSimpleShader(unsigned int texture)
    : m_iTexture(texture), m_LightPos(20, 10, 10), m_Ambient(0, 0, 0), m_Diffuse(1, 1, 1), m_Tint(1, 1, 1),
      m_bBegun(false)
{
}

void CSimpleShader::begin()
{
    if (glGetError() != GL_NO_ERROR)
        throw CException("CSimpleShader::OpenGL Error ! (begin)");

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_iTexture);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // w = 1: a positional light. OpenGL places it through the model-view
    // current now, which holds the model matrix of whatever is drawn: the
    // light goes in eye space, through the camera alone, as the vertex
    // programs take it.
    const CVertex eye = cameraEyePoint(m_LightPos);
    const GLfloat position[4] = {GLfloat(eye.x), GLfloat(eye.y), GLfloat(eye.z), 1.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat ambient[4] = {float(m_Ambient.x), float(m_Ambient.y), float(m_Ambient.z), 1.0f};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glPopMatrix();
    loadDiffuse();
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    if (glGetError() != GL_NO_ERROR) {
        // Leave the enable bits balanced for whoever catches the error.
        glPopAttrib();
        throw CException("CSimpleShader::OpenGL Error ! (end)");
    }
    m_bBegun = true;
}

void CSimpleShader::end()
{
    m_bBegun = false;
    glPopAttrib();
}

void CSimpleShader::loadDiffuse()
{
    const GLfloat diffuse[4] = {float(m_Diffuse.x * m_Tint.x), float(m_Diffuse.y * m_Tint.y),
                                float(m_Diffuse.z * m_Tint.z), 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
}

void CSimpleShader::setTint(const CVertex& tint)
{
    m_Tint = tint;
    if (m_bBegun)
        loadDiffuse();
}

void CSimpleShader::setPass(int /*pass*/)
{
    // Clears any texture matrix left by other drawing, then returns to model-view mode for the
    // caller's transforms.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
