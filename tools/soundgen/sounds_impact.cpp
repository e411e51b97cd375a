#include <cmath>

#include "tools/soundgen/sounds.h"

// A soft rubber ball: a low body whose pitch sags as it settles, a faint
// overtone and a muffled contact click.
CSignal makeCollide()
{
    const int n = samplesFor(0.16);
    CSignal out(n);
    CNoise noise(0xC011);
    COnePole click;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        phase += (125.0 + 95.0 * decay(t, 0.018)) / SAMPLE_RATE;
        const double body = std::sin(TWO_PI * phase) * decay(t, 0.035);
        const double over = 0.35 * std::sin(TWO_PI * phase * 2.3) * decay(t, 0.012);
        const double tap = 0.6 * click.lowpass(noise.next(), 1800.0) * decay(t, 0.003);
        out[i] = (body + over + tap) * fadeEnds(i, n, 0.001, 0.01);
    }
    normalize(out, 0.6);
    return out;
}

// Struck metal: the inharmonic modes of a free bar, each dying at its own
// rate, with a slightly detuned twin of the lowest one for the shimmer.
CSignal makeMetalCollide()
{
    static const double RATIO[] = {1.0, 1.003, 2.76, 5.40, 8.93, 13.34};
    static const double GAIN[] = {1.0, 0.6, 0.7, 0.5, 0.35, 0.22};
    static const double TAU[] = {0.42, 0.40, 0.26, 0.16, 0.09, 0.05};
    const double base = 380.0;
    const int n = samplesFor(0.9);
    CSignal out(n);
    CNoise noise(0x3E7A1);
    CStateFilter strike;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        double s = 0.0;
        for (int k = 0; k < 6; ++k)
            s += GAIN[k] * std::sin(TWO_PI * base * RATIO[k] * t) * decay(t, TAU[k]);
        strike.run(noise.next(), 4000.0, 0.4);
        s += 0.8 * strike.high() * decay(t, 0.004);
        out[i] = s * fadeEnds(i, n, 0.0005, 0.05);
    }
    normalize(out, 0.7);
    return out;
}

// Something heavy meeting a wall: a sagging sub tone, a dull noise burst and
// a little saturation for weight.
CSignal makeBigCollide()
{
    const int n = samplesFor(0.6);
    CSignal out(n);
    CNoise noise(0xB16);
    COnePole dull1, dull2;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        phase += (42.0 + 45.0 * decay(t, 0.04)) / SAMPLE_RATE;
        const double thud = std::sin(TWO_PI * phase) * decay(t, 0.13);
        const double burst = dull2.lowpass(dull1.lowpass(noise.next(), 350.0), 350.0);
        const double s = thud + 3.0 * burst * decay(t, 0.05);
        out[i] = std::tanh(1.6 * s) * fadeEnds(i, n, 0.002, 0.08);
    }
    normalize(out, 0.8);
    return out;
}

// A switch: the press and, a moment later, the softer release.
CSignal makeTrigger()
{
    const int n = samplesFor(0.09);
    CSignal out(n);
    CNoise noise(0x7816);
    CStateFilter snap;
    const double release = 0.038;
    for (int i = 0; i < n; ++i) {
        const double t = seconds(i);
        snap.run(noise.next(), 3200.0, 0.3);
        double s = snap.band() * decay(t, 0.002) + 0.7 * std::sin(TWO_PI * 1800.0 * t) * decay(t, 0.004);
        if (t >= release) {
            const double u = t - release;
            s += 0.35 * (snap.band() * decay(u, 0.0015) + 0.7 * std::sin(TWO_PI * 2400.0 * u) * decay(u, 0.003));
        }
        out[i] = s * fadeEnds(i, n, 0.0003, 0.01);
    }
    normalize(out, 0.5);
    return out;
}
