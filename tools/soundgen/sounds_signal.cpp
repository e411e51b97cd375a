#include <cmath>

#include "tools/soundgen/sounds.h"

namespace {

// Half the time the siren takes to glide from one tone to the other.
const double SIREN_GLIDE = 0.015;

// Rises from 0 to 1 over [-1, 1], point-symmetric about 0.
double smoothStep(double x)
{
    if (x <= -1.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return 0.5 + 0.5 * std::sin(0.5 * PI * x);
}

}  // namespace

// The alarm is played looping, so it must join end to start without a click.
// Each tone lasts a whole number of its own cycles; the glides between tones
// are point-symmetric about the switch, so they add as many cycles as they
// take and the loop still holds a whole number of cycles. The frequency curve
// is periodic, so the join is as smooth as any other switch.
CSignal makeEmergency()
{
    const double HIGH = 880.0, LOW = 660.0;
    const int segment = samplesFor(0.4);  // 352 and 264 whole cycles
    const int segments = 4;
    const int n = segment * segments;
    const double segmentLength = seconds(segment);
    CSignal out(n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        // Midpoint rule: the symmetric glides integrate exactly as the steps would.
        const double t = (i + 0.5) / SAMPLE_RATE;
        const int k = static_cast<int>(std::lround(t / segmentLength));
        const double hzBefore = (k % 2 == 0) ? LOW : HIGH;
        const double hzAfter = (k % 2 == 0) ? HIGH : LOW;
        const double x = (t - k * segmentLength) / SIREN_GLIDE;
        const double hz = hzBefore + (hzAfter - hzBefore) * smoothStep(x);
        const double p = TWO_PI * phase;
        out[i] = std::sin(p) + 0.25 * std::sin(3.0 * p) + 0.1 * std::sin(5.0 * p);
        phase += hz / SAMPLE_RATE;
    }
    normalize(out, 0.45);
    return out;
}

namespace {

CSignal beep(double hz, double length, double release)
{
    const int n = samplesFor(length);
    CSignal out(n);
    for (int i = 0; i < n; ++i) {
        const double phase = TWO_PI * hz * seconds(i);
        const double s = std::sin(phase) + 0.2 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase);
        out[i] = s * fadeEnds(i, n, 0.004, release);
    }
    normalize(out, 0.45);
    return out;
}

}  // namespace

CSignal makeTut()
{
    return beep(880.0, 0.12, 0.02);
}

CSignal makeTuut()
{
    return beep(1320.0, 0.6, 0.08);
}

namespace {

struct SNote {
    int midi;
    double start;
    double length;
};

// A plucked voice: a few harmonics, the upper ones fading first.
double pluck(double hz, double t)
{
    return (std::sin(TWO_PI * hz * t) + 0.4 * std::sin(TWO_PI * 2.0 * hz * t) * decay(t, 0.15)
            + 0.15 * std::sin(TWO_PI * 3.0 * hz * t) * decay(t, 0.08)) * decay(t, 0.5);
}

double envelope(double t, double length, double attack, double release)
{
    if (t < 0.0 || t > length + release)
        return 0.0;
    double g = t < attack ? t / attack : 1.0;
    if (t > length)
        g *= 1.0 - (t - length) / release;
    return g;
}

}  // namespace

// The intro theme: A minor, F, G and back to A minor; a soft pad holds the
// chords, a bass marks each one and a plucked arpeggio climbs over them.
CSignal makeIntro()
{
    static const int CHORDS[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {57, 60, 64}};
    static const double CHORD_LENGTH = 1.5;
    static const SNote MELODY[] = {
        {69, 0.0, 0.375}, {72, 0.375, 0.375}, {76, 0.75, 0.375}, {81, 1.125, 0.375},
        {77, 1.5, 0.375}, {76, 1.875, 0.375}, {72, 2.25, 0.375}, {69, 2.625, 0.375},
        {67, 3.0, 0.375}, {71, 3.375, 0.375}, {74, 3.75, 0.375}, {79, 4.125, 0.375},
        {81, 4.5, 1.5}};
    const double length = 6.4;
    const int n = samplesFor(length);
    CSignal out(n, 0.0);

    for (int c = 0; c < 4; ++c) {
        const double start = c * CHORD_LENGTH;
        const double held = (c == 3) ? 1.2 : CHORD_LENGTH;
        for (int v = 0; v < 3; ++v) {
            const double hz = midiHz(CHORDS[c][v]);
            COnePole soft1, soft2;
            for (int i = samplesFor(start); i < n; ++i) {
                const double t = seconds(i) - start;
                const double g = envelope(t, held, 0.12, 0.5);
                if (g <= 0.0 && t > held)
                    break;
                const double voice = saw(hz * t) + saw(hz * 1.004 * t + 0.3);
                out[i] += 0.12 * g * soft2.lowpass(soft1.lowpass(voice, 1100.0), 1100.0);
            }
        }
        const double root = midiHz(CHORDS[c][0] - 12);
        for (int i = samplesFor(start); i < n; ++i) {
            const double t = seconds(i) - start;
            if (t > held + 0.5)
                break;
            out[i] += 0.35 * (std::sin(TWO_PI * root * t) + 0.3 * std::sin(TWO_PI * 2.0 * root * t))
                      * decay(t, 0.7) * envelope(t, held, 0.01, 0.5);
        }
    }
    for (const SNote& note : MELODY) {
        const double hz = midiHz(note.midi);
        for (int i = samplesFor(note.start); i < n; ++i) {
            const double t = seconds(i) - note.start;
            if (t > note.length + 0.3)
                break;
            out[i] += 0.3 * pluck(hz, t) * envelope(t, note.length, 0.004, 0.3);
        }
    }
    for (int i = 0; i < n; ++i)
        out[i] *= fadeEnds(i, n, 0.005, 0.6);
    normalize(out, 0.8);
    return out;
}
