#ifndef VORBIX_TOOLS_SOUNDGEN_SYNTH_H
#define VORBIX_TOOLS_SOUNDGEN_SYNTH_H

#include <cstdint>
#include <string>
#include <vector>

// Building blocks of the sound generator. Everything is deterministic: the
// noise comes from a fixed-seed generator, so every run writes the same bytes.

constexpr int SAMPLE_RATE = 22050;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

using CSignal = std::vector<double>;

// xorshift64*: small, fast and the same on every platform.
class CNoise {
public:
    explicit CNoise(std::uint64_t seed) : m_uState(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Uniform in [-1, 1).
    double next();

private:
    std::uint64_t m_uState;
};

// Chamberlin state-variable filter; cutoff and resonance may change per sample.
class CStateFilter {
public:
    void run(double input, double cutoffHz, double damping);
    double low() const { return m_dLow; }
    double band() const { return m_dBand; }
    double high() const { return m_dHigh; }

private:
    double m_dLow = 0.0, m_dBand = 0.0, m_dHigh = 0.0;
};

class COnePole {
public:
    double lowpass(double input, double cutoffHz);

private:
    double m_dState = 0.0;
};

int samplesFor(double seconds);
double seconds(int sample);
double decay(double t, double tau);
// Linear ramps of attack and release seconds at the ends of a sound.
double fadeEnds(int i, int count, double attack, double release);
double saw(double phase);
double midiHz(int note);

// Scales to the given peak (below full scale: nothing clips).
void normalize(CSignal& signal, double peak);
// 16-bit PCM mono, the plain 44-byte header.
bool writeWav(const std::string& path, const CSignal& signal);

#endif
