// The error box on X11: a small top-level window with the caption, the text
// line by line and an OK button, drawn with core Xlib so that it works even
// when the OpenGL side of the program is what failed.

#include "platform/message_box.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ticks_raw.h"

namespace {

bool s_bTextOnly = false;

// XDrawString() does not break lines, so the text is cut up first. The rest after the last newline
// is always added: "a\nb" gives two lines, "a\n" gives "a" and an empty one, and an empty text
// gives one empty line.
std::vector<std::string> splitLines(const char* text)
{
    std::vector<std::string> lines;
    std::string current;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    lines.push_back(current);
    return lines;
}

// Returns -1 for no limit, which also covers an unset, empty or negative value. Zero is a real
// limit and closes the box on the first pass of the loop.
long timeoutMs()
{
    const char* value = std::getenv("VORBIX_MESSAGE_BOX_TIMEOUT_MS");
    if (!value || !*value)
        return -1;
    const long ms = std::strtol(value, nullptr, 10);
    return ms >= 0 ? ms : -1;
}

// Pixels relative to the window. It is filled once and then used both to draw the button and to
// test clicks, so the two agree.
struct CBoxLayout {
    int width, height;
    int buttonX, buttonY, buttonW, buttonH;
};

// Repaints everything from the background up, as an exposed area may have lost its content.
void drawBox(Display* display, Window window, GC gc, XFontStruct* font, const std::vector<std::string>& lines,
             const CBoxLayout& layout)
{
    const int screen = DefaultScreen(display);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 0, 0, layout.width, layout.height);
    XSetForeground(display, gc, BlackPixel(display, screen));
    // showMessageBox() places the button with this same formula; change both together or the text
    // runs into the button.
    const int lineHeight = font ? font->ascent + font->descent + 2 : 14;
    // XDrawString() takes the baseline, not the top of the text, hence the ascent on top of the
    // margin.
    int y = 20 + (font ? font->ascent : 10);
    for (const std::string& line : lines) {
        XDrawString(display, window, gc, 16, y, line.c_str(), static_cast<int>(line.size()));
        y += lineHeight;
    }
    XDrawRectangle(display, window, gc, layout.buttonX, layout.buttonY, layout.buttonW, layout.buttonH);
    const int textWidth = font ? XTextWidth(font, "OK", 2) : 12;
    XDrawString(display, window, gc, layout.buttonX + (layout.buttonW - textWidth) / 2,
                layout.buttonY + layout.buttonH / 2 + 5, "OK", 2);
    XFlush(display);
}

}  // namespace

void chooseTextOnlyMessages() { s_bTextOnly = true; }

void showMessageBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // The text is out before the first X call, so it is not lost if the display fails.
    std::fflush(stderr);
    if (s_bTextOnly)
        return;

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    // May be null; the sizes below then fall back on 7 pixels a character and 14 a line.
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    const std::vector<std::string> lines = splitLines(text);

    int textWidth = 200;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, font ? XTextWidth(font, line.c_str(), static_cast<int>(line.size()))
                                             : static_cast<int>(line.size()) * 7);
    // Without a font, two lines of at most 40 characters give a text width of 280, a box 312 wide,
    // the button at 116, 58 and a height of 100.
    const int lineHeight = font ? font->ascent + font->descent + 2 : 14;
    CBoxLayout layout;
    layout.width = textWidth + 32;
    layout.buttonW = 80;
    layout.buttonH = 26;
    layout.buttonX = (layout.width - layout.buttonW) / 2;
    layout.buttonY = 30 + lineHeight * static_cast<int>(lines.size());
    layout.height = layout.buttonY + layout.buttonH + 16;

    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, layout.width,
                                        layout.height, 1, BlackPixel(display, screen),
                                        WhitePixel(display, screen));
    XStoreName(display, window, caption);
    XClassHint hint;
    hint.res_name = const_cast<char*>("vorbix-message-box");
    hint.res_class = const_cast<char*>("Vorbix");
    XSetClassHint(display, window, &hint);
    // Asks the window manager to send a message when the user closes the window, instead of
    // cutting the connection, which would make Xlib end the program.
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteAtom, 1);
    // Selected before the window is mapped, so that the first MapNotify and Expose are not missed.
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    if (font)
        XSetFont(display, gc, font->fid);

    const long limit = timeoutMs();
    const unsigned startMs = rawTicksMs();
    bool open = true;
    while (open) {
        // The queue is emptied before sleeping: Xlib may already have read events from the socket,
        // and select() would not wake for those.
        while (open && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case MapNotify:
                // Focus can only go to a viewable window; asking before MapNotify would raise an X
                // error.
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                break;
            case Expose:
                // The count tells how many Expose events still follow, so a series of them is
                // drawn once, at its end.
                if (event.xexpose.count == 0)
                    drawBox(display, window, gc, font, lines, layout);
                break;
            case KeyPress: {
                // Index 0 is the key without modifiers, so Shift or Caps Lock makes no difference.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape)
                    open = false;
                break;
            }
            case ButtonPress:
                // Any mouse button counts. The right and bottom edges are exclusive: a button at
                // 116 with width 80 takes x from 116 to 195.
                if (event.xbutton.x >= layout.buttonX && event.xbutton.x < layout.buttonX + layout.buttonW &&
                    event.xbutton.y >= layout.buttonY && event.xbutton.y < layout.buttonY + layout.buttonH)
                    open = false;
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom)
                    open = false;
                break;
            default:
                break;
            }
        }
        if (!open)
            break;
        if (limit >= 0 && static_cast<long>(rawTicksMs() - startMs) >= limit)
            break;
        // Wait for the next event, waking now and then for the time limit.
        const int fd = ConnectionNumber(display);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        // Both the set and, on Linux, the time are changed by select(), so they are built anew on
        // each pass. The limit is thus checked about every 50 ms: a quiet box with a limit of 120
        // closes near 150.
        timeval tv = {0, 50000};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    // These calls need the connection, so the display is closed last.
    XFreeGC(display, gc);
    if (font)
        XFreeFont(display, font);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
