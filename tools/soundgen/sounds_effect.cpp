#include <cmath>

#include "tools/soundgen/sounds.h"

// An electric zap falling away: a buzzing sawtooth swept down, ring-modulated
// by the mains hum, with a crackle of noise.
CSignal makeKillBall()
{
    const int n = samplesFor(0.5);
    CSignal out(n);
    CNoise noise(0x4B1);
    COnePole tone;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        phase += (110.0 + 1600.0 * std::exp(-t * 6.0)) / SAMPLE_RATE;
        const double buzz = tone.lowpass(saw(phase), 5000.0);
        const double ring = 0.6 + 0.4 * std::sin(TWO_PI * 70.0 * t);
        const double crackle = 0.2 * noise.next();
        out[i] = (buzz * ring + crackle) * decay(t, 0.17) * fadeEnds(i, n, 0.003, 0.03);
    }
    normalize(out, 0.6);
    return out;
}

// The hero blown apart: a falling zap over a noise blast whose brightness
// dies away, a coarse sample-and-hold crunch and a low rumble.
CSignal makeKillHero()
{
    const int n = samplesFor(1.3);
    CSignal out(n);
    CNoise noise(0xDEAD);
    COnePole blast;
    double zapPhase = 0.0;
    double held = 0.0;
    int holdLeft = 0;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        zapPhase += (60.0 + 900.0 * std::exp(-t * 7.0)) / SAMPLE_RATE;
        const double zap = 0.7 * saw(zapPhase) * decay(t, 0.15);
        const double boom = 2.5 * blast.lowpass(noise.next(), 150.0 + 4000.0 * decay(t, 0.25)) * decay(t, 0.35);
        if (holdLeft-- <= 0) {
            // Coarse steps, longer as the blast spreads: the crunch.
            held = std::round(noise.next() * 4.0) / 4.0;
            holdLeft = 20 + static_cast<int>(t * 150.0);
        }
        const double crunch = 0.5 * held * decay(t, 0.2);
        const double rumble = 0.6 * std::sin(TWO_PI * 50.0 * t) * decay(t, 0.4);
        out[i] = std::tanh(2.0 * (zap + boom + crunch + rumble)) * fadeEnds(i, n, 0.002, 0.1);
    }
    normalize(out, 0.8);
    return out;
}

// Adrenaline: a band of noise and a tone rising together, throbbing faster
// as the rush builds.
CSignal makePulsar()
{
    const double length = 1.6;
    const int n = samplesFor(length);
    CSignal out(n);
    CNoise noise(0x9015A);
    CStateFilter band;
    double tonePhase = 0.0;
    double pulsePhase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        const double u = t / length;
        band.run(noise.next(), 300.0 * std::pow(10.0, u), 0.5);
        tonePhase += 200.0 * std::pow(4.0, u) / SAMPLE_RATE;
        pulsePhase += (6.0 + 8.0 * u) / SAMPLE_RATE;
        const double pulse = 0.55 + 0.45 * std::sin(TWO_PI * pulsePhase);
        const double s = band.band() + 0.3 * std::sin(TWO_PI * tonePhase);
        out[i] = s * pulse * (0.2 + 0.8 * u * u) * fadeEnds(i, n, 0.05, 0.15);
    }
    normalize(out, 0.7);
    return out;
}

// A letter sliding in: a short rising whoosh.
CSignal makeSlide()
{
    const double length = 0.35;
    const int n = samplesFor(length);
    CSignal out(n);
    CNoise noise(0x511DE);
    CStateFilter band;
    for (int i = 0; i < n; ++i) {
        const double u = seconds(i) / length;
        band.run(noise.next(), 700.0 + 1500.0 * u, 0.7);
        const double shape = std::sin(PI * u);
        out[i] = band.band() * shape * shape;
    }
    normalize(out, 0.5);
    return out;
}

namespace {

// Engine speed in firings per second: idle, rev up, hold with a wobble, let go.
double chainsawRate(double t)
{
    if (t < 0.2)
        return 45.0;
    if (t < 0.7)
        return 45.0 + 85.0 * (t - 0.2) / 0.5;
    if (t < 1.5)
        return 130.0 + 6.0 * std::sin(TWO_PI * 7.0 * t);
    return 130.0 - 60.0 * (t - 1.5) / 0.5;
}

}  // namespace

// The winner's chainsaw: a two-stroke buzz through distortion, with the
// rattle of the chain growing with the revs.
CSignal makeChainsaw()
{
    const int n = samplesFor(2.0);
    CSignal out(n);
    CNoise noise(0xC4A1);
    CStateFilter chain, tone;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        const double rate = chainsawRate(t);
        phase += rate / SAMPLE_RATE;
        const double firing = std::pow(0.5 + 0.5 * std::cos(TWO_PI * phase), 3.0);
        const double engine = saw(phase) + 0.5 * saw(2.0 * phase + 0.25);
        chain.run(noise.next(), 2500.0, 0.6);
        const double rattle = chain.band() * (rate / 130.0);
        tone.run(std::tanh(3.0 * (0.6 * engine * (0.4 + firing) + 0.5 * rattle)), 3000.0, 0.9);
        out[i] = tone.low() * fadeEnds(i, n, 0.03, 0.25);
    }
    normalize(out, 0.75);
    return out;
}
