// The error box on Windows: the system's own modal message box.

#include "platform/message_box.h"

#include <windows.h>

#include <cstdio>

namespace {

bool s_bTextOnly = false;

}  // namespace

void chooseTextOnlyMessages() { s_bTextOnly = true; }

void showMessageBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (s_bTextOnly)
        return;
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}
