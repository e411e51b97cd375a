// Writes the game's sound effects and intro theme as 16-bit mono WAV files.
// Usage: soundgen <output folder>

#include <cstdio>
#include <string>

#include "tools/soundgen/sounds.h"

// Walks one table that pairs each file name with the function that makes its sound, and writes the
// results in table order; a new sound needs only a new row here.
const SSoundRecipe SOUND_RECIPES[] = {
    {"collide.wav", makeCollide},
    {"kill_ball.wav", makeKillBall},
    {"metal_collide.wav", makeMetalCollide},
    {"kill_hero.wav", makeKillHero},
    {"Pulsar.wav", makePulsar},
    {"emergency.wav", makeEmergency},
    {"big_collide.wav", makeBigCollide},
    {"slide.wav", makeSlide},
    {"trigger.wav", makeTrigger},
    {"tut.wav", makeTut},
    {"tuut.wav", makeTuut},
    {"chainsaw.wav", makeChainsaw},
    {"intro.wav", makeIntro},
};
// Bytes of the whole table over bytes of one row, 13 at present.
const int SOUND_RECIPE_COUNT = sizeof(SOUND_RECIPES) / sizeof(SOUND_RECIPES[0]);

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 0; i < SOUND_RECIPE_COUNT; ++i) {
        const std::string path = folder + "/" + SOUND_RECIPES[i].file;
        // The first failure ends the run with code 1; files written before it stay in the folder.
        if (!writeWav(path, SOUND_RECIPES[i].make())) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
