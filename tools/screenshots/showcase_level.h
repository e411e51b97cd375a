#ifndef VORBIX_TOOLS_SCREENSHOTS_SHOWCASE_LEVEL_H
#define VORBIX_TOOLS_SCREENSHOTS_SHOWCASE_LEVEL_H

class CLevel;

// A level that shows every kind of element: walls and posts, gates (one shut,
// one half open), holes with bevelled edges, an island inside a hole, balls
// and two monsters.
void buildShowcaseLevel(CLevel& level);

#endif
