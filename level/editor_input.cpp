// The editor's keys and mouse buttons: which edit each one calls in each
// mode, the undo history of Ctrl+Z and the help panel of "h".

#include <cstdio>

#include "app/game.h"
#include "entities/hero.h"
#include "level/editor.h"
#include "platform/ticks.h"

namespace {

const int KEY_LSHIFT = 304;
const int MOUSE_BUTTON_DOWN_EVENT = 5;
const int TRIGGER_TIME_STEP = 500;
const double SCENE_SIZE_STEP = 0.5;
const double RADIUS_STEP = 0.05;

// The edits that only some modes have; false when the key means nothing in
// the current mode.
bool modeKey(CLevelEditor& editor, int mode, int key, bool& changed)
{
    // The return value says whether the key has a meaning here, changed whether the level was
    // altered. They can differ: 'c' without any repulsor returns true but leaves changed false, so
    // no undo step follows.
    if (mode == EDITOR_MODE_TRIGGERS) {
        switch (key) {
        case GAME_KEY_SPACE: changed = editor.nextTriggerType(); return true;
        case '1': changed = editor.changeTriggerTime(&CTrigger::onTime, TRIGGER_TIME_STEP); return true;
        case '2': changed = editor.changeTriggerTime(&CTrigger::onTime, -TRIGGER_TIME_STEP); return true;
        case '3': changed = editor.changeTriggerTime(&CTrigger::offTime, TRIGGER_TIME_STEP); return true;
        case '4': changed = editor.changeTriggerTime(&CTrigger::offTime, -TRIGGER_TIME_STEP); return true;
        case '5': changed = editor.changeTriggerTime(&CTrigger::delay, TRIGGER_TIME_STEP); return true;
        case '6': changed = editor.changeTriggerTime(&CTrigger::delay, -TRIGGER_TIME_STEP); return true;
        default: return false;
        }
    }
    if (mode == EDITOR_MODE_ENTITIES) {
        switch (key) {
        case 'x': changed = editor.addRepulsor(); return true;
        case 'c': changed = editor.changeRepulsorRadius(RADIUS_STEP); return true;
        case 'v': changed = editor.changeRepulsorRadius(-RADIUS_STEP); return true;
        default: return false;
        }
    }
    if (mode == EDITOR_MODE_HOLES) {
        switch (key) {
        case 'i': changed = editor.reverseHole(); return true;
        case 'u': changed = editor.moveHoleToEnd(); return true;
        case 'x': changed = editor.addCircleHole(); return true;
        case 'c': changed = editor.changeHoleRadius(RADIUS_STEP); return true;
        case 'v': changed = editor.changeHoleRadius(-RADIUS_STEP); return true;
        case 'b': changed = editor.bevelLastHole(); return true;
        default: return false;
        }
    }
    return false;
}

}  // namespace

// Expects the whole level as it was before the edit, so callers copy it first or call this before
// they alter it. The newest step is at the back; beyond EDITOR_UNDO_DEPTH the oldest is dropped
// from the front.
void CGame::rememberEditorUndo(const CLevel& before)
{
    m_Editor.undo.push_back(before);
    m_Editor.unsavedEdits = true;
    while (m_Editor.undo.size() > EDITOR_UNDO_DEPTH)
        m_Editor.undo.pop_front();
}

// Steps back once and discards the step, so there is no redo. A started segment is dropped along
// with the level it was begun on, and the hero follows because the player start may have changed.
void CGame::undoEditorEdit()
{
    if (m_Editor.undo.empty())
        return;
    m_Level = m_Editor.undo.back();
    m_Editor.undo.pop_back();
    m_Editor.unsavedEdits = true;
    m_Editor.segmentPending = 0;
    placeHeroAtStart();
}

void CGame::placeHeroAtStart()
{
    if (!m_pHero)
        return;
    m_pHero->m_Pos = m_Level.m_PlayerStart;
    // Has to come after the copy of the whole position, which would overwrite z. The hero's centre
    // then lies one radius above z = 0.
    m_pHero->m_Pos.z = m_pHero->m_dRadius;
}

// The time stamp starts the period for which drawEditor() shows the text; a newer message replaces
// the old one and starts the period again.
void CGame::showEditorMessage(const std::string& text)
{
    std::fprintf(stderr, "Editor: %s\n", text.c_str());
    m_Editor.message = text;
    m_Editor.messageTicks = ticks::now();
}

// Keys that switch the game state, undo or toggle the help return early. The rest reach the
// switch, where the level is copied beforehand and the copy becomes an undo step if the edit
// reports a change.
void CGame::editorKey(int key)
{
    // Any other key disarms Escape, so its armed state cannot outlast a different key press.
    if (key != GAME_KEY_ESCAPE)
        m_Editor.escapeArmed = false;
    if (key == GAME_KEY_TAB) {
        // A test run of the edited level.
        m_bEditorTestRun = true;
        restartLevel();
        m_dFlashLevel = 0.6;
        m_iStateTicks = ticks::now();
        m_iState = GAME_STATE_COUNTDOWN;
        return;
    }
    if (key == 'z' && (m_Keys[GAME_KEY_LCTRL] || m_Keys[GAME_KEY_RCTRL])) {
        undoEditorEdit();
        return;
    }
    if (key == 'h') {
        m_Editor.helpShown = !m_Editor.helpShown;
        return;
    }
    if (key == 'd') {
        // The goal card's line: typed in the game's text entry, taken into
        // the level when Return ends it (describeLevel).
        std::snprintf(m_szPrompt, sizeof(m_szPrompt), "Describe the level:");
        m_Editor.describing = true;
        // Typing works on a copy that starts with the present text; the level keeps its own
        // description until Return.
        m_Editor.description = m_Level.m_sDescription;
        m_iStateAfterText = GAME_STATE_EDITOR;
        m_iState = GAME_STATE_TEXT_INPUT;
        return;
    }
    if (key == 's' || key == 'l') {
        // The name is typed in the game's text entry; the next editor frame
        // saves or loads (serveEditorRequests).
        std::snprintf(m_szPrompt, sizeof(m_szPrompt), "Enter level name:");
        m_iStateAfterText = GAME_STATE_EDITOR;
        m_iState = GAME_STATE_TEXT_INPUT;
        (key == 's' ? m_Editor.saveRequested : m_Editor.loadRequested) = true;
        return;
    }

    CLevelEditor editor(m_Level, m_Editor);
    // The edits alter m_Level in place, so the copy must be taken before the switch even though
    // many keys end up not needing it.
    const CLevel before = m_Level;
    bool changed = false;
    switch (key) {
    case GAME_KEY_BACKSPACE: changed = editor.backspace(); break;
    case GAME_KEY_UP: changed = editor.changeSceneSize(SCENE_SIZE_STEP); break;
    case GAME_KEY_DOWN: changed = editor.changeSceneSize(-SCENE_SIZE_STEP); break;
    // Mode and selected trigger belong to the editor state, not the level, so these two keys leave
    // changed false.
    case KEY_LSHIFT: editor.nextMode(); break;
    case 'a': changed = editor.toggleAutoBorders(); break;
    case 'n': editor.nextTrigger(); break;
    // Clearing the level counts as an edit, so Ctrl+Z brings the old one back.
    case 'r':
        resetLevel();
        m_LevelName = "editor";
        changed = true;
        break;
    default: modeKey(editor, m_Editor.mode, key, changed); break;
    }
    if (changed)
        rememberEditorUndo(before);
}

namespace {

// What a key with Shift held types on a US keyboard: the key symbols are
// unshifted characters (Unicode translation is off).
char shiftedCharacter(int key)
{
    // The two strings run in parallel and must keep the same length and order: '2' is at index 1
    // and gives '@', '/' is at index 18 and gives '?'. Characters in neither the letters nor this
    // table, such as the space, come back unchanged.
    static const char UNSHIFTED[] = "1234567890-=[];',./`\\";
    static const char SHIFTED[] = "!@#$%^&*()_+{}:\"<>?~|";
    if (key >= 'a' && key <= 'z')
        return static_cast<char>(key - 'a' + 'A');
    for (int i = 0; UNSHIFTED[i]; ++i)
        if (UNSHIFTED[i] == key)
            return SHIFTED[i];
    return static_cast<char>(key);
}

// Limits typing, not the text itself: a longer description already in the level stays whole but
// takes no more characters.
const size_t MAX_DESCRIPTION = 160;
const int SHIFT_MODIFIERS = 0x0003;  // either Shift key (SDL's KMOD_SHIFT)

}  // namespace

// character is the translated character, or 0 when there is none, and key is the plain key symbol.
// A control character matches neither of the first two tests and so reaches the Backspace and
// Return branches.
void CGame::describeKey(int key, int modifiers, int character)
{
    std::string& text = m_Editor.description;
    if (character >= ' ' && character <= '~') {
        if (text.size() < MAX_DESCRIPTION)
            text += static_cast<char>(character);
    } else if (character == 0 && key >= ' ' && key <= '~') {
        // Without a translation (synthetic events) Shift is read here.
        if (text.size() < MAX_DESCRIPTION)
            text += (modifiers & SHIFT_MODIFIERS) ? shiftedCharacter(key) : static_cast<char>(key);
    } else if (key == GAME_KEY_BACKSPACE) {
        if (!text.empty())
            text.pop_back();
    } else if (key == GAME_KEY_RETURN) {
        m_Editor.describing = false;
        m_iState = m_iStateAfterText;
        // Trims spaces at both ends: two spaces, "go" and two spaces give first = 2 and a last
        // position of 3, so a length of 2. Text of spaces alone finds no first position and
        // becomes empty.
        const size_t first = text.find_first_not_of(' ');
        const std::string described = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
        if (described != m_Level.m_sDescription) {
            // m_Level still holds the old description here, so it serves as the undo copy; the
            // assignment must stay below. Unchanged text stores no step.
            rememberEditorUndo(m_Level);
            m_Level.m_sDescription = described;
        }
        showEditorMessage(described.empty() ? "No description: the goal card shows the general goal"
                                            : "Description: " + described);
    }
}

// The editor object can be made anew for each event because cursor, mode and pending segment live
// in m_Editor.
void CGame::editorMouseMotion(int x, int y) { CLevelEditor(m_Level, m_Editor).moveCursor(x, y, m_iScreenHeight); }

void CGame::editorMouse(int button, int eventType, int x, int y)
{
    if (eventType != MOUSE_BUTTON_DOWN_EVENT)
        return;
    // The press itself says where the cursor is, whatever motion came before.
    editorMouseMotion(x, y);
    // Moving the cursor alters the editor state alone, so the copy may follow it but must precede
    // press().
    const CLevel before = m_Level;
    if (!CLevelEditor(m_Level, m_Editor).press(button))
        return;
    rememberEditorUndo(before);
    // This press has just set the player start, and the hero is moved to match.
    if (m_Editor.mode == EDITOR_MODE_ENTITIES && button == EDITOR_BUTTON_RIGHT)
        placeHeroAtStart();
}
