// The editor's files: the level saved or loaded under the name typed at the
// "Enter level name:" prompt, served by the first editor frame after it.

#include <cstdio>
#include <string>

#include "app/game.h"
#include "level/editor.h"
#include "level/level_limits.h"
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
    // What the game would refuse to load is never written.
    std::string fault = levelLimitFault(m_Level);
    const int outside = static_cast<int>(CLevelEditor(m_Level, m_Editor).elementsOutsideArena().size());
    if (fault.empty() && outside > 0)
        fault = std::to_string(outside) + (outside == 1 ? " element lies" : " elements lie") +
                " outside the arena (grow it with Up, or erase them)";
    if (!fault.empty()) {
        showEditorMessage("Not saved: " + fault);
        return;
    }
    // Another file of that name (a shipped level, or one this run did not
    // write) is replaced only when Return confirms the same name once more.
    if (!m_Editor.writtenNames.count(name) && levelFileExists(name) && m_Editor.confirmName != name) {
        m_Editor.confirmName = name;
        std::snprintf(m_szPrompt, sizeof(m_szPrompt), "Replace it? Return again");
        m_iStateAfterText = GAME_STATE_EDITOR;
        m_iState = GAME_STATE_TEXT_INPUT;
        m_Editor.saveRequested = true;
        showEditorMessage("levels/" + name + " exists: Return again replaces it");
        return;
    }
    m_Editor.confirmName.clear();
    // The writer replaces the file in one rename: a failed save keeps the old one.
    if (saveLevel(name.c_str())) {
        m_Editor.writtenNames.insert(name);
        m_Editor.unsavedEdits = false;
        showEditorMessage("Level saved as " + name);
    } else {
        showEditorMessage("Unable to save level " + name);
    }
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
        // Loading is one more step of the editing: Ctrl+Z brings the level
        // back as it was before.
        rememberEditorUndo(before);
        m_Editor.unsavedEdits = false;
        m_Editor.segmentPending = 0;
        showEditorMessage("Level " + name + " loaded");
    } else {
        m_Level = before;
        m_LevelName = beforeName;
        showEditorMessage("Unable to load level " + name);
    }
    restartLevel();
}
