/*
 * Keeps a program-wide drawing flag that starts on and can only be turned off, plus one shared
 * do-nothing shader.
 */
#include "gfx/drawing_choice.h"

#include "gfx/shader.h"

namespace {

bool s_bDrawingOn = true;

class CNullShader : public IShader {
public:
    void init() override {}
    void begin() override {}
    void end() override {}
};

}  // namespace

void chooseNoDrawing() { s_bDrawingOn = false; }

bool isDrawingOn() { return s_bDrawingOn; }

IShader* nullShader()
{
    static CNullShader shader;
    return &shader;
}
