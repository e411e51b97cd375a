#ifndef VORBIX_LEVEL_LEVEL_NAME_H
#define VORBIX_LEVEL_LEVEL_NAME_H

#include <string>

// The one rule for a level name, wherever it comes from (command line,
// replay file, save file, editor, network): a relative path inside the
// "levels/" folder. Sub-folders are allowed ("sub/beside"); refused are the
// empty name, an absolute path, any "." or ".." or empty component, a
// backslash, a colon (drive letters and streams on Windows), control
// characters and names longer than LEVEL_NAME_MAX bytes.
enum { LEVEL_NAME_MAX = 255 };

bool isValidLevelName(const std::string& name);

#endif
