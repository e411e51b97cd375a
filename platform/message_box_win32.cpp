// The error box on Windows: the system's own modal message box.

#include "platform/message_box.h"

#include <windows.h>

#include <cstdio>

void showMessageBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}
