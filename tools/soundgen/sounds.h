#ifndef VORBIX_TOOLS_SOUNDGEN_SOUNDS_H
#define VORBIX_TOOLS_SOUNDGEN_SOUNDS_H

#include "tools/soundgen/synth.h"

// One recipe per file the game loads from "sounds/".
struct SSoundRecipe {
    const char* file;
    CSignal (*make)();
};

// Impacts: ball bumps, the hero's wall hits, the monster's thud, the switch click.
CSignal makeCollide();
CSignal makeMetalCollide();
CSignal makeBigCollide();
CSignal makeTrigger();

// Effects: kills, adrenaline, title slide, the winner's chainsaw.
CSignal makeKillBall();
CSignal makeKillHero();
CSignal makePulsar();
CSignal makeSlide();
CSignal makeChainsaw();

// Signals and music: the alarm loop, the countdown beeps, the intro theme.
CSignal makeEmergency();
CSignal makeTut();
CSignal makeTuut();
CSignal makeIntro();

extern const SSoundRecipe SOUND_RECIPES[];
extern const int SOUND_RECIPE_COUNT;

#endif
