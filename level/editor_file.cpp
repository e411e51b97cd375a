// The editor's files: the level saved or loaded under the name typed at the
// "Enter level name:" prompt, served by the first editor frame after it.

#include <string>

#include "app/game.h"
#include "level/editor.h"
#include "level/level_name.h"

namespace {

// The reason a typed name cannot be used, or null when it can.
const char* refusedName(const std::string& name)
{
    if (name.empty())
        return "no level name given";
    if (!isValidLevelName(name))
        return "not a level name";
    return nullptr;
}

}  // namespace

void CGame::serveEditorRequests()
{
    if (m_Editor.saveRequested)
        saveEditedLevel();
    if (m_Editor.loadRequested)
        loadEditedLevel();
}

void CGame::saveEditedLevel()
{
    m_Editor.saveRequested = false;
    const std::string name = m_szText;
    if (const char* why = refusedName(name)) {
        showEditorMessage(std::string("Not saved: ") + why);
        return;
    }
    // The writer replaces the file in one rename: a failed save keeps the old one.
    if (saveLevel(name.c_str()))
        showEditorMessage("Level saved as " + name);
    else
        showEditorMessage("Unable to save level " + name);
}

void CGame::loadEditedLevel()
{
    m_Editor.loadRequested = false;
    const std::string name = m_szText;
    if (const char* why = refusedName(name)) {
        showEditorMessage(std::string("Not loaded: ") + why);
        return;
    }
    // The loader empties the level before it reads the file: a file that
    // fails to load must not cost the level being edited.
    const CLevel before = m_Level;
    const std::string beforeName = m_LevelName;
    if (loadLevel(name.c_str(), true)) {
        m_Editor.undo.clear();
        m_Editor.segmentPending = 0;
        showEditorMessage("Level " + name + " loaded");
    } else {
        m_Level = before;
        m_LevelName = beforeName;
        showEditorMessage("Unable to load level " + name);
    }
    restartLevel();
}
