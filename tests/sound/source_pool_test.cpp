/*
 * Restarts a crowded level forty times and checks after each restart that fourteen owners hold
 * fourteen different sound source indices. The test loads the level through the game fixture, and
 * holders() walks the game, the triggers, the hero, the monsters and the balls to build a map from
 * source index to owner. sourceInt() then asks OpenAL itself about the alarm's source, so the last
 * checks rest on the state of the mixer and not only on the game's own fields.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/game.h"
#include "entities/ball.h"
#include "entities/hero.h"
#include "entities/monster.h"
#include "level/level.h"
#include "sound/sound.h"
#include "tests/support/game_fixture.h"

namespace {

// Three monsters and six balls: ten entities that are made again at every
// restart beside the owners that live for the whole run.
const char* const CROWDED_LEVEL =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<persist version=\"0.95\">\n<persist_instances>\n  <instance type=\"CLevel\" id=\"0\">\n"
    "    <sequence name=\"m_BallsStart\" size=\"6\">\n"
    "      <element>(2,2,0)</element>\n      <element>(-2,2,0)</element>\n      <element>(2,-2,0)</element>\n"
    "      <element>(-2,-2,0)</element>\n      <element>(1,2,0)</element>\n      <element>(2,1,0)</element>\n"
    "    </sequence>\n"
    "    <member name=\"m_PlayerStart\">(0,0,0)</member>\n"
    "    <sequence name=\"m_MonstersStart\" size=\"3\">\n"
    "      <element>(-1.5,0,0)</element>\n      <element>(1.5,0,0)</element>\n      <element>(0,1.5,0)</element>\n"
    "    </sequence>\n"
    "    <member name=\"m_dSceneSize\">2.5</member>\n"
    "  </instance>\n</persist_instances>\n</persist>\n";

ALint sourceInt(int source, ALenum what)
{
    // The game keeps pool indices, and sourceName() turns one into the name OpenAL knows. A query
    // that OpenAL rejects leaves v at 0, which is not AL_PLAYING.
    ALint v = 0;
    alGetSourcei(CSound::get()->sourceName(source), what, &v);
    return v;
}

// Who holds which source after a restart; a source held twice fails.
std::map<int, std::string> holders(CGame& game, std::string& clash)
{
    std::map<int, std::string> held;
    auto hold = [&](int source, const std::string& who) {
        // The first owner keeps the entry and a later one only adds to clash, so each double
        // holding leaves the map one entry short of the number of owners.
        const auto it = held.find(source);
        if (it != held.end())
            clash += "source " + std::to_string(source) + ": " + it->second + " and " + who + "; ";
        else
            held[source] = who;
    };
    hold(game.m_iSoundSource, "game");
    hold(g_iTriggerSource, "triggers");
    hold(game.m_pHero->m_iSoundSource, "hero walls");
    hold(game.m_pHero->m_iVoiceSource, "hero voice");
    hold(game.m_pHero->m_iAlarmSource, "hero alarm");
    for (size_t i = 0; i < game.m_Monsters.size(); ++i)
        hold(game.m_Monsters[i]->m_iSoundSource, "monster " + std::to_string(i));
    int b = 0;
    for (const CBall* ball : game.m_Balls)
        hold(ball->m_iSoundSource, "ball " + std::to_string(b++));
    return held;
}

TEST(SoundSourcePool, FortyRestartsLeaveEveryOwnerASourceOfItsOwn)
{
    CGameFixture fixture;
    fixture.dir().write("levels/crowded", CROWDED_LEVEL);
    CGame& game = fixture.game();
    game.loadLevel("crowded", true);
    ASSERT_GE(g_iTriggerSource, 0);
    CSound* sound = CSound::get();
    ASSERT_EQ(sound->sourceCount(), 32);

    for (int restart = 1; restart <= 40; ++restart) {
        game.restartLevel();
        fixture.frame();
        ASSERT_EQ(game.m_Monsters.size(), 3u);
        ASSERT_EQ(game.m_Balls.size(), 6u);
        std::string clash;
        const std::map<int, std::string> held = holders(game, clash);
        // Five fixed holders (game, triggers and three of the hero's) plus 3 monsters and 6 balls
        // make 14. If two of them shared a source, the map would have 13 entries.
        EXPECT_EQ(held.size(), 14u) << "restart " << restart << ": " << clash;
        // EXPECT_EQ lets the loop go on, so stop here: one clash would otherwise be reported again
        // at later restarts.
        if (!clash.empty())
            break;
    }

    // The alarm loop still runs on its own source after all those restarts,
    // and a wall hit on the hero's own source does not cut into it.
    const int alarm = game.m_pHero->m_iAlarmSource;
    EXPECT_EQ(sourceInt(alarm, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(alarm, AL_BUFFER), static_cast<ALint>(sound->bufferName(game.m_pHero->m_iAlarmSound)));
    sound->play(game.m_pHero->m_iSoundSource, game.m_pHero->m_iCollideSound, 0);
    EXPECT_EQ(sourceInt(alarm, AL_BUFFER), static_cast<ALint>(sound->bufferName(game.m_pHero->m_iAlarmSound)));
    EXPECT_EQ(sourceInt(alarm, AL_SOURCE_STATE), AL_PLAYING);
}

}  // namespace
