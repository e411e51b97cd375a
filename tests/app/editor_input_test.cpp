// The editor inside the whole game, driven through SDL's event queue as the
// main loop receives it: entering and leaving, the mouse and keys of each
// mode, undo, saving and loading by name, and the test run of the edit.

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>

#include "app/game.h"
#include "app/main_loop.h"
#include "level/editor.h"
#include "level/level_limits.h"
#include "entities/hero.h"
#include "platform/ticks.h"
#include "tests/support/game_fixture.h"

namespace {

// The window is wider than high so that some of it lies outside the map: the map takes presses up
// to 1.1 H = 330 pixels, which leaves columns 330 to 399 for the clicks that the editor must
// ignore.
const int W = 400, H = 300;

// A file counts as there when it can be opened for reading. Relative names resolve against the
// working directory, where the game keeps "levels" and its progress.
bool fileExists(const std::string& name) { return std::ifstream(name).good(); }

// A file that cannot be opened gives an empty string, so a search for expected text fails in the
// same way for a missing file as for a wrong one.
std::string readFile(const std::string& name)
{
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The helpers put SDL events in the queue and pumpEvents() hands them to the game, so an edit is
// visible as soon as press() or click() returns. Saving and loading are different: the keys only
// request them, and the next fixture->frame() carries them out.
class EditorInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = new CGameFixture(nullptr, W, H);
        fixture->press(SDLK_TAB);
        fixture->frame();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with
        // keys that another game state would take.
        ASSERT_EQ(game().m_iState, GAME_STATE_EDITOR);
        // An empty arena with its default monster start, nothing else.
        press(SDLK_r);
    }
    CGame& game() { return fixture->game(); }
    CLevel& level() { return game().m_Level; }

    // Queues the key and lets the game read it at once, so the caller can check the result on its
    // next line without running a frame.
    void press(int key)
    {
        fixture->press(key);
        pumpEvents();
    }
    // SDL's key codes for lower-case letters, digits and space equal their ASCII codes, so a
    // character can stand for its key. Capitals have no key of their own and need a modifier. The
    // whole text is queued first and read in one pass.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            fixture->press(*c);
        pumpEvents();
    }
    // Window pixel of a level point with S = 2.5: 60 pixels a unit.
    static int px(double v) { return static_cast<int>((v + 2.5) * 60 + 0.5); }
    // Only queues the motion; the caller must pump. Coordinates are unsigned in the event, so they
    // must not be negative, which holds for level points from -2.5 up: px(-2.5) is 0.
    void moveMouse(int x, int y)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        SDL_PushEvent(&e);
    }
    // SDL_Event is a union whose members all begin with the type. The state is derived from the
    // type so that the two cannot contradict each other. As with moveMouse(), the event waits
    // until the caller pumps, which lets a test hold a button down.
    void button(Uint8 type, int b, int x, int y)
    {
        SDL_Event e = {};
        e.type = type;
        e.button.type = type;
        e.button.button = static_cast<Uint8>(b);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
        SDL_PushEvent(&e);
    }
    // The motion comes before the press, as with a real mouse, so the editor's cursor is already
    // at the point when the button goes down.
    void clickPixel(int b, int x, int y)
    {
        moveMouse(x, y);
        button(SDL_MOUSEBUTTONDOWN, b, x, y);
        button(SDL_MOUSEBUTTONUP, b, x, y);
        pumpEvents();
    }
    // Both axes go through px() without a flip, so pixel rows grow with y. The point (-2, 1)
    // becomes column 30 and row 210. This is right only while the scene size is 2.5; a test that
    // changes the size must restore it before clicking.
    void click(int b, double x, double y) { clickPixel(b, px(x), px(y)); }
    // Left Shift steps from mode to mode, so the loop ends only for a mode that those steps reach.
    // It presses nothing when the mode is already the current one.
    void modeTo(int mode)
    {
        while (game().m_Editor.mode != mode)
            press(SDLK_LSHIFT);
    }
    // Types a name at the prompt of "s" or "l"; the next frame serves it.
    void answerPrompt(int key, const char* name)
    {
        press(key);
        EXPECT_EQ(game().m_iState, GAME_STATE_TEXT_INPUT);
        EXPECT_STREQ(game().m_szPrompt, "Enter level name:");
        // The prompt may open with a name already in it. It is erased first, or the typed name
        // would be appended to the old one.
        while (game().m_szText[0])
            press(SDLK_BACKSPACE);
        type(name);
        press(SDLK_RETURN);
        // Return closes the prompt and leaves just a request behind. The state is checked before
        // the frame because serving the request can open the prompt again, as it does when a save
        // would replace a foreign file.
        EXPECT_EQ(game().m_iState, GAME_STATE_EDITOR);
        fixture->frame();
    }

    CGameFixture* fixture = nullptr;
};

// In the first mode the left button sets the two ends of a wall and the middle button sets a
// pillar. The positions are read back from the level to prove that pixels map to the intended
// points.
TEST_F(EditorInputTest, TheMouseDrawsWhereItPointsAndNothingBeyondTheMap)
{
    moveMouse(px(0), px(0));
    pumpEvents();
    EXPECT_TRUE(game().m_Editor.cursorValid);
    EXPECT_NEAR(game().m_Editor.cursor.x, 0, 1e-9);

    click(SDL_BUTTON_LEFT, -2, -2);
    click(SDL_BUTTON_LEFT, -1, -2);
    click(SDL_BUTTON_MIDDLE, 1, 1);
    ASSERT_EQ(level().m_BlocksPos.size(), 1u);
    EXPECT_NEAR(level().m_BlocksPos[0].b.x, -1, 1e-9);
    EXPECT_NEAR(level().m_BlocksPos[0].b.y, -2, 1e-9);
    EXPECT_EQ(level().m_PillarPos.size(), 1u);

    // Beyond 1.1 H (330 pixels) the presses are not the editor's.
    clickPixel(SDL_BUTTON_MIDDLE, 340, px(0));
    clickPixel(SDL_BUTTON_LEFT, 390, px(1));
    EXPECT_EQ(level().m_PillarPos.size(), 1u);
    // The left press at column 390 must not have begun a wall either, or the next press on the map
    // would finish it from a point nobody chose.
    EXPECT_EQ(game().m_Editor.segmentPending, 0);

    // Entities: the hero goes to a new start at once; the right button
    // also turns the camera while it is held.
    modeTo(EDITOR_MODE_ENTITIES);
    // Press and release are sent apart here, unlike in click(), because the camera turn can be
    // seen only while the button is down.
    moveMouse(px(1.5), px(-1));
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, px(1.5), px(-1));
    pumpEvents();
    EXPECT_TRUE(game().m_bMouseLook);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, px(1.5), px(-1));
    pumpEvents();
    EXPECT_FALSE(game().m_bMouseLook);
    EXPECT_NEAR(level().m_PlayerStart.x, 1.5, 1e-9);
    EXPECT_NEAR(game().m_pHero->m_Pos.x, 1.5, 1e-9);
    EXPECT_NEAR(game().m_pHero->m_Pos.y, -1, 1e-9);
    // The exact comparison is intended: z is set from the radius, so the hero rests on the floor
    // and neither sinks into it nor hangs above it.
    EXPECT_EQ(game().m_pHero->m_Pos.z, game().m_pHero->m_dRadius);
    click(SDL_BUTTON_LEFT, 2, 2);
    click(SDL_BUTTON_MIDDLE, -2, 2);
    EXPECT_EQ(level().m_BallsStart.size(), 1u);
    // The emptied arena already holds its default monster at index 0, so the one just placed is
    // the second.
    ASSERT_EQ(level().m_MonstersStart.size(), 2u);
    EXPECT_NEAR(level().m_MonstersStart[1].x, -2, 1e-9);
}

TEST_F(EditorInputTest, KeysOfEveryModeReachTheirEdits)
{
    moveMouse(px(0), px(0));
    pumpEvents();
    // The arena already has its smallest size, so Down leaves it at 2.5. The two presses of Up
    // then add 0.5 each, and the automatic borders must follow to 3.5.
    press(SDLK_DOWN);
    EXPECT_EQ(level().m_dSceneSize, 2.5);
    press(SDLK_UP);
    press(SDLK_UP);
    EXPECT_EQ(level().m_dSceneSize, 3.5);
    EXPECT_NEAR(level().m_Borders[0].a.x, -3.5, 1e-12);
    // Back to 2.5, because px() converts points for that size alone and the mouse is used again
    // further down.
    press(SDLK_DOWN);
    press(SDLK_DOWN);
    // The key a switches the automatic borders. Turning them off also removes the borders already
    // built, and the second press turns them on again.
    press(SDLK_a);
    EXPECT_FALSE(level().m_bAutoBorders);
    EXPECT_TRUE(level().m_Borders.empty());
    press(SDLK_a);
    press(SDLK_h);
    EXPECT_TRUE(game().m_Editor.helpShown);
    press(SDLK_h);
    EXPECT_FALSE(game().m_Editor.helpShown);
    // The selection starts at trigger 0, so two presses select trigger 2. The keys of the trigger
    // mode below act on this selection.
    press(SDLK_n);
    press(SDLK_n);
    EXPECT_EQ(game().m_Editor.selectedTrigger, 2);

    modeTo(EDITOR_MODE_TRIGGERS);
    const CTrigger& t = level().m_Triggers[2];
    press(SDLK_SPACE);
    EXPECT_EQ(t.type, 1);
    // Keys 1 and 2 pull the on time in opposite directions, 3 and 4 the off time, 5 and 6 the
    // delay. Two presses of 1 and one of 2 leave a single step up. Key 6 takes the delay to -500,
    // so it may go below zero, and 5 brings it back to 0.
    for (int key : {SDLK_1, SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_4, SDLK_6})
        press(key);
    EXPECT_EQ(t.onTime, 2500);
    EXPECT_EQ(t.offTime, 4500);
    EXPECT_EQ(t.delay, -500);
    press(SDLK_5);
    EXPECT_EQ(t.delay, 0);

    modeTo(EDITOR_MODE_ENTITIES);
    // After x and c the new entry stands at 1.05. Two presses of v bring it to 0.95, which makes
    // 0.05 a press.
    press(SDLK_x);
    press(SDLK_c);
    ASSERT_EQ(level().m_Repuls.size(), 1u);
    EXPECT_NEAR(level().m_Repuls[0].z, 1.05, 1e-12);
    press(SDLK_v);
    press(SDLK_v);
    EXPECT_NEAR(level().m_Repuls[0].z, 0.95, 1e-12);

    modeTo(EDITOR_MODE_HOLES);
    moveMouse(px(1), px(0));
    pumpEvents();
    press(SDLK_x);
    ASSERT_EQ(level().m_Holes.size(), 1u);
    // A press of v takes 0.05 off the radius, so ten presses shrink it from 1.0 to 0.5. The
    // polygon already placed around (1, 0) shrinks too: its first corner lies on the +x side, at 1
    // + 0.5 = 1.5.
    for (int i = 0; i < 10; ++i)
        press(SDLK_v);
    EXPECT_NEAR(game().m_Editor.holeRadius, 0.5, 1e-9);
    EXPECT_NEAR(level().m_Holes[0][0].x, 1.5, 1e-9);
    press(SDLK_b);
    EXPECT_EQ(level().m_Bevels.size(), 20u);
    // The mouse goes exactly to that first corner so that the cursor snaps to it. Reversing
    // changes the order of the corners but not their places, so the cursor must still be snapped
    // afterwards.
    moveMouse(px(1.5), px(0));
    pumpEvents();
    EXPECT_TRUE(game().m_Editor.cursorSnapped);
    press(SDLK_i);
    EXPECT_FALSE(CLevel::isCounterClockwise(level().m_Holes[0]));
    EXPECT_TRUE(game().m_Editor.cursorSnapped);
    // A second polygon joins behind the reversed one, then u changes their order. Finding the
    // clockwise one at index 1 shows that it moved, since it stood at index 0 before.
    press(SDLK_x);
    press(SDLK_u);
    EXPECT_EQ(level().m_Holes.size(), 2u);
    EXPECT_FALSE(CLevel::isCounterClockwise(level().m_Holes[1])) << "the reversed one moved to the end";

    // Backspace: the polygon under the cursor goes; "r" empties the arena.
    press(SDLK_BACKSPACE);
    EXPECT_EQ(level().m_Holes.size(), 1u);
    game().m_LevelName = "kept";
    press(SDLK_r);
    EXPECT_EQ(game().m_LevelName, "editor");
    EXPECT_TRUE(level().m_Holes.empty());
    EXPECT_TRUE(level().m_Bevels.empty());
    EXPECT_EQ(level().m_MonstersStart.size(), 1u);
}

TEST_F(EditorInputTest, BackspaceTwiceCancelsThenErases)
{
    click(SDL_BUTTON_LEFT, -1, 1);
    click(SDL_BUTTON_LEFT, 1, 1);
    ASSERT_EQ(level().m_BlocksPos.size(), 1u);
    // This point lies on the wall from (-1, 1) to (1, 1) and at the same time starts a new one.
    // Backspace therefore has two things it could remove, and the pending end must go first.
    click(SDL_BUTTON_LEFT, 0, 1);
    EXPECT_EQ(game().m_Editor.segmentPending, 1);
    press(SDLK_BACKSPACE);
    EXPECT_EQ(game().m_Editor.segmentPending, 0);
    EXPECT_EQ(level().m_BlocksPos.size(), 1u);
    // With nothing pending, the same key at the same place erases the finished wall under the
    // cursor.
    press(SDLK_BACKSPACE);
    EXPECT_TRUE(level().m_BlocksPos.empty());
}

// The history from oldest to newest is: the reset in SetUp, two pillars, one step of the arena
// size. The undos below walk it backwards.
TEST_F(EditorInputTest, ControlZUndoesEditsInTurnWithinABoundedHistory)
{
    press(SDLK_z);
    click(SDL_BUTTON_MIDDLE, 0, 0);
    click(SDL_BUTTON_MIDDLE, 1, 0);
    press(SDLK_UP);
    press(SDLK_n);             // not an edit of the level
    click(SDL_BUTTON_LEFT, 1, 1);  // only the first end of a wall
    press(SDLK_z);             // without Control: nothing
    ASSERT_EQ(level().m_PillarPos.size(), 2u);
    ASSERT_EQ(level().m_dSceneSize, 3.0);

    // keyDown() only queues the event. The pump inside the next press() delivers Control first and
    // then z, so Control is held when z arrives.
    fixture->keyDown(SDLK_LCTRL);
    // The first undo takes back the size, 3.0 to 2.5. Selecting a trigger and setting half a wall
    // recorded no step, or this press would have been used up on one of them.
    press(SDLK_z);
    EXPECT_EQ(level().m_dSceneSize, 2.5);
    EXPECT_EQ(level().m_PillarPos.size(), 2u);
    EXPECT_EQ(game().m_Editor.segmentPending, 0) << "the pending wall went with the undo";
    press(SDLK_z);
    EXPECT_EQ(level().m_PillarPos.size(), 1u);
    press(SDLK_z);
    EXPECT_TRUE(level().m_PillarPos.empty());
    EXPECT_EQ(level().m_MonstersStart.size(), 1u);
    // The reset by r is an edit too, so one more step brings back the level that was there when
    // the editor was entered.
    press(SDLK_z);
    EXPECT_EQ(level().m_PillarPos.size(), 10u) << "the built-in level from before the reset";
    press(SDLK_z);
    fixture->keyUp(SDLK_LCTRL);
    pumpEvents();
    EXPECT_EQ(level().m_PillarPos.size(), 10u) << "undo ends where this editing began";

    // A moved player start goes back with the hero.
    modeTo(EDITOR_MODE_ENTITIES);
    click(SDL_BUTTON_RIGHT, 1, 1);
    // The right Control key must work like the left one, which the steps above used.
    fixture->keyDown(SDLK_RCTRL);
    press(SDLK_z);
    EXPECT_NEAR(game().m_pHero->m_Pos.x, 0, 1e-9);

    // Only the last EDITOR_UNDO_DEPTH edits are kept.
    const int edits = EDITOR_UNDO_DEPTH + 10;
    fixture->keyUp(SDLK_RCTRL);
    for (int i = 0; i < edits; ++i)
        click(SDL_BUTTON_LEFT, -2 + (i % 40) * 0.1, -2 + (i / 40) * 0.5);
    ASSERT_EQ(level().m_BallsStart.size(), size_t(edits));
    fixture->keyDown(SDLK_LCTRL);
    // The last ten presses find the history empty and must change nothing. Since the balls started
    // at none, the ten oldest are left.
    for (int i = 0; i < edits; ++i)
        press(SDLK_z);
    EXPECT_EQ(level().m_BallsStart.size(), size_t(edits - EDITOR_UNDO_DEPTH));
}

TEST_F(EditorInputTest, SavedByNameThenLoadedBack)
{
    click(SDL_BUTTON_LEFT, -2, 0);
    click(SDL_BUTTON_LEFT, 2, 0);
    modeTo(EDITOR_MODE_FENCES);
    // Selects trigger 1, which the fence drawn next takes over. A number other than 0 shows after
    // loading that it came from the file.
    press(SDLK_n);
    click(SDL_BUTTON_LEFT, 0, 1);
    click(SDL_BUTTON_LEFT, 0, 2);
    answerPrompt(SDLK_s, "mine");
    ASSERT_TRUE(fileExists("levels/mine"));
    EXPECT_EQ(game().m_LevelName, "mine");
    EXPECT_NE(readFile("levels/mine").find("<sequence name=\"m_Fences\" size=\"1\">"), std::string::npos);

    // The arena is emptied before loading, so whatever is found afterwards can have come only from
    // the file.
    press(SDLK_r);
    EXPECT_TRUE(level().m_BlocksPos.empty());
    answerPrompt(SDLK_l, "mine");
    EXPECT_EQ(game().m_iState, GAME_STATE_EDITOR);
    EXPECT_EQ(game().m_LevelName, "mine");
    ASSERT_EQ(level().m_BlocksPos.size(), 1u);
    ASSERT_EQ(level().m_Fences.size(), 1u);
    EXPECT_EQ(level().m_Fences[0].trigger, 1);
    // Restoring the fence's own members is not enough: it also needs the triggers of the level now
    // in the game, or a gate would not follow its switch.
    EXPECT_EQ(level().m_Fences[0].triggers, level().m_Triggers) << "restarted for play";

    // Saving again replaces the file in one piece: nothing is left beside it.
    modeTo(EDITOR_MODE_BLOCKS);
    click(SDL_BUTTON_MIDDLE, 1, -1);
    answerPrompt(SDLK_s, "mine");
    EXPECT_NE(readFile("levels/mine").find("<sequence name=\"m_PillarPos\" size=\"1\">"), std::string::npos);
    // A name in a folder that is not there: the save fails and says so.
    game().m_Editor.saveRequested = true;
    // The name goes straight into the text buffer and the request flag is set by hand, which is
    // the state Return leaves behind. This reaches the save with a name that the prompt is not
    // needed for.
    std::snprintf(game().m_szText, sizeof(game().m_szText), "%s", "nosuch/mine");
    fixture->frame();
    EXPECT_EQ(game().m_Editor.message, "Unable to save level nosuch/mine");
    EXPECT_FALSE(fileExists("levels/nosuch/mine"));

    // Neither the replaced save nor the failed one may leave a temporary file, so the folder is
    // searched after both.
    DIR* dir = opendir("levels");
    ASSERT_NE(dir, nullptr);
    while (dirent* entry = readdir(dir))
        EXPECT_EQ(std::strstr(entry->d_name, ".tmp"), nullptr) << entry->d_name;
    closedir(dir);
}

TEST_F(EditorInputTest, DAsksForTheDescriptionThatTheSavedFileCarries)
{
    // The description uses the same text input as the level names. The prompt's wording and the
    // describing flag tell the two apart.
    press(SDLK_d);
    ASSERT_EQ(game().m_iState, GAME_STATE_TEXT_INPUT);
    EXPECT_STREQ(game().m_szPrompt, "Describe the level:");
    // Shift gives capitals and the punctuation of a US keyboard.
    fixture->press(SDLK_o, KMOD_LSHIFT);
    type("pen it");
    fixture->press(SDLK_1, KMOD_RSHIFT);
    // The text is now "Open it! x". Backspace removes the x and leaves a blank at the end, which
    // Return has to trim.
    type(" x");
    press(SDLK_BACKSPACE);
    press(SDLK_RETURN);
    EXPECT_EQ(game().m_iState, GAME_STATE_EDITOR);
    EXPECT_FALSE(game().m_Editor.describing);
    EXPECT_EQ(level().m_sDescription, "Open it!") << "trimmed";
    answerPrompt(SDLK_s, "told");
    EXPECT_NE(readFile("levels/told").find("<comment>\nOpen it!\n</comment>"), std::string::npos);

    // Undone like any edit; a new level has none.
    fixture->keyDown(SDLK_LCTRL);
    press(SDLK_z);
    fixture->keyUp(SDLK_LCTRL);
    // Pumped here so that Control is up before the next key; otherwise d would arrive with Control
    // still held.
    pumpEvents();
    EXPECT_EQ(level().m_sDescription, "");
    // A description that no file holds. The reset must drop it, and loading "told" must then bring
    // back the saved one.
    press(SDLK_d);
    type("kept");
    press(SDLK_RETURN);
    press(SDLK_r);
    EXPECT_EQ(level().m_sDescription, "");
    answerPrompt(SDLK_l, "told");
    EXPECT_EQ(level().m_sDescription, "Open it!") << "read back from the file";
}

TEST_F(EditorInputTest, NamesOutsideTheLevelsFolderOrEmptyAreRefused)
{
    click(SDL_BUTTON_MIDDLE, 1, 1);
    // A marker: a refused save or load must leave the level's name as it was.
    game().m_LevelName = "before";
    answerPrompt(SDLK_s, "");
    EXPECT_EQ(game().m_Editor.message, "Not saved: no level name given");
    EXPECT_EQ(game().m_LevelName, "before");
    answerPrompt(SDLK_l, "");
    EXPECT_EQ(game().m_Editor.message, "Not loaded: no level name given");
    EXPECT_EQ(level().m_PillarPos.size(), 1u);

    // Typing gives letters and digits only; a name copied from elsewhere
    // may hold anything.
    for (const char* name : {"../outside", "/tmp/vorbix-editor-abs", "a\\b", "c:d", "sub/../x"}) {
        SCOPED_TRACE(name);
        game().m_Editor.saveRequested = true;
        std::snprintf(game().m_szText, sizeof(game().m_szText), "%s", name);
        fixture->frame();
        EXPECT_EQ(game().m_Editor.message, "Not saved: not a level name");
        EXPECT_FALSE(game().m_Editor.saveRequested);
        // The text is not set again: the load reads the name that the refused save left in the
        // buffer. Had it been cleared, the message would be the one for an empty name.
        game().m_Editor.loadRequested = true;
        fixture->frame();
        EXPECT_EQ(game().m_Editor.message, "Not loaded: not a level name");
        EXPECT_EQ(level().m_PillarPos.size(), 1u);
    }
    // From inside "levels", "../outside" would land here in the working directory. A backslash is
    // an ordinary character in a POSIX file name, so that file is looked for under its literal
    // name.
    EXPECT_FALSE(fileExists("outside"));
    EXPECT_FALSE(fileExists("/tmp/vorbix-editor-abs"));
    EXPECT_FALSE(fileExists("levels/a\\b"));
    EXPECT_EQ(game().m_LevelName, "before");
}

TEST_F(EditorInputTest, ALevelThatFailsToLoadLeavesTheEditedOneAndLaterSavesWork)
{
    // The document breaks off inside its first instance, so loading starts and then fails halfway.
    // The other name, "missing", fails before anything is read.
    fixture->dir().write("levels/broken", "<persist><persist_instances><instance type=\"CLevel\" id=\"0\">");
    click(SDL_BUTTON_LEFT, -1, -1);
    click(SDL_BUTTON_LEFT, 1, -1);
    game().m_LevelName = "work";
    for (const char* name : {"missing", "broken"}) {
        SCOPED_TRACE(name);
        answerPrompt(SDLK_l, name);
        EXPECT_EQ(game().m_iState, GAME_STATE_EDITOR);
        EXPECT_EQ(game().m_Editor.message, std::string("Unable to load level ") + name);
        ASSERT_EQ(level().m_BlocksPos.size(), 1u) << "the edited level is still there";
        EXPECT_EQ(game().m_LevelName, "work");
        // The borders are checked as well as the wall: a load that cleared the level before it
        // failed would lose them.
        EXPECT_EQ(level().m_Borders.size(), 8u);
    }
    click(SDL_BUTTON_MIDDLE, 0, 0);
    EXPECT_EQ(level().m_PillarPos.size(), 1u) << "editing goes on";
    answerPrompt(SDLK_s, "work");
    EXPECT_EQ(game().m_Editor.message, "Level saved as work");
    EXPECT_NE(readFile("levels/work").find("<sequence name=\"m_PillarPos\" size=\"1\">"), std::string::npos);
    // Progress is saved through the same persistence as levels, so a load that broke off must not
    // leave it busy.
    EXPECT_TRUE(game().saveProgress());
    EXPECT_TRUE(fileExists("vorbix.save"));
}

TEST_F(EditorInputTest, AFileHoldingNoLevelLeavesTheEditedOneAndItsSaves)
{
    // This file is well formed and parses without an error; it just has no instance in it. Success
    // of the parser alone must therefore not count as a loaded level.
    fixture->dir().write("levels/notlevel",
                         "<?xml version=\"1.0\"?>\n<persist version=\"0.95\">\n<persist_instances>\n"
                         "</persist_instances>\n</persist>\n");
    click(SDL_BUTTON_LEFT, -1, -1);
    click(SDL_BUTTON_LEFT, 1, -1);
    game().m_LevelName = "work";
    answerPrompt(SDLK_l, "notlevel");
    EXPECT_EQ(game().m_Editor.message, "Unable to load level notlevel");
    ASSERT_EQ(level().m_BlocksPos.size(), 1u);
    EXPECT_EQ(game().m_LevelName, "work");
    answerPrompt(SDLK_s, "work");
    EXPECT_EQ(game().m_Editor.message, "Level saved as work");
    EXPECT_NE(readFile("levels/work").find("<sequence name=\"m_BlocksPos\" size=\"1\">"), std::string::npos);
    // The refused file left the persistence layer free for the progress too.
    EXPECT_TRUE(game().saveProgress());
    EXPECT_TRUE(fileExists("vorbix.save"));
}

// The test run with Tab: the floor of the edited level, and back.
TEST_F(EditorInputTest, AReversedPolygonTurnsFloorIntoAHoleForTheTestRun)
{
    // The view looks along +y towards the only monster; an island ahead.
    modeTo(EDITOR_MODE_ENTITIES);
    moveMouse(px(-1.5), px(0));
    pumpEvents();
    // The cursor is on the default monster at (-1.5, 0), so Backspace erases it. The middle button
    // then places the replacement straight ahead of the hero.
    press(SDLK_BACKSPACE);
    ASSERT_TRUE(level().m_MonstersStart.empty());
    click(SDL_BUTTON_MIDDLE, 0, 2.2);
    modeTo(EDITOR_MODE_HOLES);
    moveMouse(px(0), px(0.8));
    pumpEvents();
    press(SDLK_x);
    for (int i = 0; i < 14; ++i)
        press(SDLK_v);  // radius 0.3: from y = 0.5 to 1.1

    // The order of the cases matters: both use the same polygon, and i turns the island into a
    // hole for the second.
    struct Case {
        bool reversed;
        bool entersCircle;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reversed ? "hole" : "island");
        if (c.reversed) {
            modeTo(EDITOR_MODE_HOLES);
            // The circle around (0, 0.8) with radius 0.3 has its first corner at (0.3, 0.8). The
            // cursor snaps there, so i reverses this polygon.
            moveMouse(px(0.3), px(0.8));
            pumpEvents();
            ASSERT_TRUE(game().m_Editor.cursorSnapped);
            press(SDLK_i);
        }
        press(SDLK_TAB);
        ASSERT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
        // The hero rolls from y = 0 along +y towards the circle, whose near edge is at 0.5.
        game().m_pHero->m_Speed = CVertex(0, 0.012, 0);
        double furthest = 0;
        for (int i = 0; i < 60; ++i) {
            fixture->frame();
            // The greatest y is kept rather than the last one, because the hero may roll back
            // after a stop at the edge.
            furthest = std::max(furthest, game().m_pHero->m_Pos.y);
        }
        if (c.entersCircle)
            EXPECT_GT(furthest, 0.6);
        else
            EXPECT_LT(furthest, 0.5) << "the hero stops at the edge of the hole";
        press(SDLK_TAB);
        ASSERT_EQ(game().m_iState, GAME_STATE_EDITOR);
    }
}

// Both cases build the same switch and gate and differ only in the on time. The first proves that
// the set-up does open the gate, so the closed gate in the second is due to the negative time.
TEST_F(EditorInputTest, ASwitchWithANegativeOnTimeNeverOpensItsGate)
{
    struct Case {
        int lowerings;
        bool opens;
    } cases[] = {{0, true}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowerings);
        press(SDLK_r);
        modeTo(EDITOR_MODE_ENTITIES);
        click(SDL_BUTTON_LEFT, 2, 2);  // a ball keeps the level from being won
        moveMouse(px(-1.5), px(0));
        pumpEvents();
        press(SDLK_BACKSPACE);  // no monster
        modeTo(EDITOR_MODE_TRIGGERS);
        // Space switches the type over, so the type is put to a known 0 first and the press is
        // sure to give 1.
        level().m_Triggers[0].type = 0;
        press(SDLK_SPACE);      // trigger 0 becomes a switch
        ASSERT_EQ(level().m_Triggers[0].type, 1);
        level().m_Triggers[0].onTime = 2000;
        // Five presses lower the on time from 2000 to below zero.
        for (int i = 0; i < c.lowerings; ++i)
            press(SDLK_2);
        click(SDL_BUTTON_LEFT, -0.5, 0);  // its line under the hero
        click(SDL_BUTTON_LEFT, 0.5, 0);
        modeTo(EDITOR_MODE_FENCES);
        // Trigger 0 is still selected, so the fence drawn here belongs to the switch whose line
        // lies under the hero.
        click(SDL_BUTTON_LEFT, 1, -2);
        click(SDL_BUTTON_LEFT, 1, -1);
        press(SDLK_TAB);
        // Skips the countdown: the state is set by hand and the attempt begun as the countdown's
        // end would do.
        game().m_iState = GAME_STATE_PLAYING;
        game().beginAttempt();
        for (int i = 0; i < 30; ++i)
            fixture->frame();
        EXPECT_EQ(game().triggerOutput(level().m_Triggers[0]), c.opens);
        if (c.opens)
            EXPECT_GT(level().m_Fences[0].angle, 20);
        else
            EXPECT_EQ(level().m_Fences[0].angle, 0);
        press(SDLK_TAB);
        ASSERT_EQ(game().m_iState, GAME_STATE_EDITOR);
    }
}

}  // namespace

namespace {

TEST_F(EditorInputTest, ASaveTheGameWouldRefuseWritesNothingAndSaysWhy)
{
    // Up stops at the largest arena the game loads.
    for (int i = 0; i < 400; ++i)
        press(SDLK_UP);
    EXPECT_EQ(level().m_dSceneSize, LEVEL_MAX_SCENE_SIZE);
    while (level().m_dSceneSize > 3)
        press(SDLK_DOWN);
    // A ball and a post beyond 2.5, then the arena shrunk under them.
    modeTo(EDITOR_MODE_ENTITIES);
    // The arena is now 3 in size, so px() would give wrong pixels. The cursor is set directly and
    // the press goes to the level editor without the event queue.
    game().m_Editor.cursorValid = true;
    game().m_Editor.cursor = CVertex(2.8, 0, 0);
    CLevelEditor(level(), game().m_Editor).press(EDITOR_BUTTON_LEFT);
    level().m_PillarPos.push_back(CVertex(0, -2.9, 0));
    // One step down leaves 2.5. The ball at x = 2.8 and the pillar at y = -2.9 now lie outside,
    // which gives the 2 in the message below.
    press(SDLK_DOWN);
    ASSERT_EQ(level().m_dSceneSize, 2.5);
    answerPrompt(SDLK_s, "shrunk");
    EXPECT_FALSE(fileExists("levels/shrunk"));
    EXPECT_EQ(game().m_Editor.message,
              "Not saved: 2 elements lie outside the arena (grow it with Up, or erase them)");
    press(SDLK_UP);
    answerPrompt(SDLK_s, "shrunk");
    EXPECT_TRUE(fileExists("levels/shrunk")) << game().m_Editor.message;
}

TEST_F(EditorInputTest, AnExistingFileIsReplacedOnlyWhenReturnConfirmsIt)
{
    // A file that this run has not written, with contents that are easy to recognize if they
    // survive.
    fixture->dir().write("levels/theirs", "not this editor's");
    press(SDLK_a);
    answerPrompt(SDLK_s, "theirs");
    EXPECT_EQ(readFile("levels/theirs"), "not this editor's");
    EXPECT_EQ(game().m_iState, GAME_STATE_TEXT_INPUT) << "asked again";
    EXPECT_STREQ(game().m_szText, "theirs");
    // Return on the unchanged name is the confirmation, and the next frame writes the file.
    press(SDLK_RETURN);
    fixture->frame();
    EXPECT_NE(readFile("levels/theirs").find("CLevel"), std::string::npos) << "replaced once confirmed";
    // A file this run wrote is saved over without asking; an answer given
    // for one name confirms no other.
    press(SDLK_a);
    answerPrompt(SDLK_s, "theirs");
    EXPECT_EQ(game().m_iState, GAME_STATE_EDITOR);
    EXPECT_EQ(game().m_Editor.message, "Level saved as theirs");
    fixture->dir().write("levels/other", "kept");
    answerPrompt(SDLK_s, "other");
    // The game now asks about "other". Changing the answer to "third", which exists as well, must
    // raise a new question and not count as consent, so both files keep their contents.
    while (game().m_szText[0])
        press(SDLK_BACKSPACE);
    type("third");
    fixture->dir().write("levels/third", "kept too");
    press(SDLK_RETURN);
    fixture->frame();
    EXPECT_EQ(readFile("levels/other"), "kept");
    EXPECT_EQ(readFile("levels/third"), "kept too");
}

TEST_F(EditorInputTest, LoadingAndTestRunsAreStepsThatControlZTakesBack)
{
    click(SDL_BUTTON_MIDDLE, 1, 1);
    answerPrompt(SDLK_s, "mine");
    click(SDL_BUTTON_MIDDLE, -1, -1);
    ASSERT_EQ(level().m_PillarPos.size(), 2u);
    answerPrompt(SDLK_l, "mine");
    ASSERT_EQ(level().m_PillarPos.size(), 1u);
    // A test run and back: the history is still there.
    press(SDLK_TAB);
    fixture->frame();
    ASSERT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
    press(SDLK_TAB);
    ASSERT_EQ(game().m_iState, GAME_STATE_EDITOR);
    // Control counts while its key is held, so the second z is the one that undoes. If the first,
    // with just the modifier flag, undid a step too, a single pillar would be left.
    fixture->press(SDLK_z, KMOD_LCTRL);
    fixture->keyDown(SDLK_LCTRL);
    fixture->press(SDLK_z);
    fixture->keyUp(SDLK_LCTRL);
    pumpEvents();
    EXPECT_EQ(level().m_PillarPos.size(), 2u) << "the load taken back: the unsaved post is there again";
}

using EditorEscapeDeathTest = EditorInputTest;

TEST_F(EditorEscapeDeathTest, EscapeWithUnsavedEditsAsksFirst)
{
    // Escape quits with success: every Escape runs in a child, which reports
    // that it is still editing, asked, with a code of its own.
    const auto stillAsking = [this] {
        return game().m_iState == GAME_STATE_EDITOR &&
               game().m_Editor.message == "Unsaved changes - Escape again quits";
    };
    click(SDL_BUTTON_MIDDLE, 1, 1);
    // The block runs in a child process, so its key presses do not reach this one: each of these
    // checks starts from the same unsaved pillar with no question asked. Code 7 means still
    // asking, 8 means anything else.
    EXPECT_EXIT(
        {
            press(SDLK_ESCAPE);
            std::exit(stillAsking() ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
    // Any other key between the two disarms the question.
    EXPECT_EXIT(
        {
            press(SDLK_ESCAPE);
            press(SDLK_n);
            press(SDLK_ESCAPE);
            std::exit(stillAsking() ? 7 : 8);
        },
        testing::ExitedWithCode(7), "");
    // The second Escape must end the child with 0. Reaching the exit below it gives 8 and fails
    // the check.
    EXPECT_EXIT(
        {
            press(SDLK_ESCAPE);
            press(SDLK_ESCAPE);
            std::exit(8);
        },
        testing::ExitedWithCode(0), "");
    // Saved edits quit at once.
    answerPrompt(SDLK_s, "mine");
    EXPECT_EXIT(
        {
            press(SDLK_ESCAPE);
            std::exit(8);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(EditorInputTest, ATestRunChangesNeitherProgressNorStatistics)
{
    // No ball: the test run is won at once.
    game().m_LevelFiles = {"level0", "level1"};
    game().m_iCurrentLevel = 0;
    const size_t records = game().m_LevelInfos.size();
    press(SDLK_TAB);
    // At most 200 frames of 50 ms, so 10 s of game time; the bound keeps a run that is not won
    // from looping forever.
    for (int i = 0; i < 200 && !(game().m_pHero->m_bFinished && !game().m_bLevelRunning); ++i)
        fixture->frame(50);
    ASSERT_TRUE(game().m_pHero->m_bFinished);
    EXPECT_EQ(game().m_LevelInfos.size(), records);
    press(SDLK_SPACE);  // statistics
    press(SDLK_SPACE);  // the next attempt: of the same edited level
    EXPECT_EQ(game().m_iCurrentLevel, 0);
    EXPECT_EQ(game().m_iState, GAME_STATE_COUNTDOWN);
    EXPECT_EQ(game().m_LevelName, "editor");
    // The child quits and may write the progress on its way out. It shares the working directory,
    // so this process can read that file afterwards.
    EXPECT_EXIT(
        {
            press(SDLK_ESCAPE);
            std::exit(8);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile("vorbix.save").find("<member name=\"m_iCurrentLevel\">1</member>"), std::string::npos)
        << "Escape after a won test run does not move the progression on";
}

TEST_F(EditorInputTest, ALevelSavedWithoutMonstersHasNoneWhenLoaded)
{
    modeTo(EDITOR_MODE_ENTITIES);
    // A fresh arena has a default monster, so an empty list is a choice of its own. Loading must
    // keep it empty and not put the default back.
    level().m_MonstersStart.clear();
    answerPrompt(SDLK_s, "nomonster");
    answerPrompt(SDLK_l, "nomonster");
    EXPECT_TRUE(level().m_MonstersStart.empty());
    EXPECT_TRUE(game().m_Monsters.empty());
}

TEST_F(EditorInputTest, TypedNamesAreTakenAsTypedOrRefusedNeverChanged)
{
    press(SDLK_s);
    while (game().m_szText[0])
        press(SDLK_BACKSPACE);
    // What the keys type, Shift and layout included, not the keys' names.
    const struct {
        int key, character;
    } keys[] = {{SDLK_a, 'a'}, {SDLK_SPACE, ' '}, {SDLK_b, 'b'}, {SDLK_7, '&'}, {SDLK_COMMA, '<'}, {SDLK_c, 'c'}};
    // The key and the character it types are passed separately: key 7 gives '&' here, as some
    // layouts do, and the name must receive the character.
    for (const auto& k : keys)
        fixture->press(k.key, KMOD_NONE, k.character);
    fixture->press(SDLK_e, KMOD_NONE, 0xe9);  // a letter the font cannot show
    pumpEvents();
    EXPECT_STREQ(game().m_szText, "a b&<c");
    EXPECT_EQ(game().m_sTextRefusal, "That character cannot be typed here");
    press(SDLK_RETURN);
    fixture->frame();
    EXPECT_TRUE(fileExists("levels/a b&<c")) << game().m_Editor.message;

    // An empty answer clears the text that the next prompt would otherwise offer, so "../x" is the
    // whole name typed there.
    answerPrompt(SDLK_s, "");
    press(SDLK_s);
    for (const char c : std::string("../x"))
        fixture->press(c, KMOD_NONE, c);
    press(SDLK_RETURN);
    fixture->frame();
    EXPECT_EQ(game().m_Editor.message, "Not saved: not a level name");
    EXPECT_FALSE(fileExists("x"));
    EXPECT_FALSE(fileExists("levels/x"));

    // Past the buffer a character is refused, never the name cut.
    press(SDLK_s);
    for (int i = 0; i < 40; ++i)
        fixture->press(SDLK_q, KMOD_NONE, 'q');
    pumpEvents();
    // One place in the buffer is for the terminating zero, so 31 characters fit in 32 bytes. The
    // presses after that must leave the text alone.
    EXPECT_EQ(std::strlen(game().m_szText), sizeof(game().m_szText) - 1);
    EXPECT_EQ(game().m_sTextRefusal, "At most 31 characters");
    press(SDLK_RETURN);
    fixture->frame();

    // A level whose name does not fit is never saved under a cut one.
    game().m_LevelName = std::string(40, 'n');
    // A test run and back, so that the editor is entered anew and has to take the 40-letter name
    // into its 31-character text. It must start with an empty text and not with a shortened name.
    press(SDLK_TAB);
    press(SDLK_TAB);
    ASSERT_EQ(game().m_iState, GAME_STATE_EDITOR);
    EXPECT_STREQ(game().m_szText, "");
    EXPECT_EQ(game().m_Editor.message,
              "The name " + std::string(40, 'n') + " is too long to edit: type a new one with s");
}

}  // namespace
