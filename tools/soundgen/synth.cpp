/*
 * Supplies the noise, filters, envelopes and WAV output that the sound recipes combine sample by
 * sample. CNoise and the two filters carry state between calls, so they must run once per sample,
 * in order. The envelope and oscillator functions depend on their arguments alone.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double CNoise::next()
{
    m_uState ^= m_uState >> 12;
    m_uState ^= m_uState << 25;
    m_uState ^= m_uState >> 27;
    const std::uint64_t value = m_uState * 0x2545F4914F6CDD1Dull;
    // The top 53 bits divided by 2^52 span 0 up to but not including 2; subtracting 1 centres them
    // on zero.
    return static_cast<double>(value >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

void CStateFilter::run(double input, double cutoffHz, double damping)
{
    // Past a sixth of the rate the filter runs away; cap it.
    const double f = 2.0 * std::sin(PI * std::min(cutoffHz, SAMPLE_RATE / 6.0) / SAMPLE_RATE);
    m_dLow += f * m_dBand;
    // Takes the low just updated but the band of the previous sample, so the order of these steps
    // shapes the response.
    m_dHigh = input - m_dLow - damping * m_dBand;
    m_dBand += f * m_dHigh;
}

double COnePole::lowpass(double input, double cutoffHz)
{
    const double a = 1.0 - std::exp(-TWO_PI * cutoffHz / SAMPLE_RATE);
    m_dState += a * (input - m_dState);
    return m_dState;
}

int samplesFor(double secondsLong)
{
    return static_cast<int>(std::lround(secondsLong * SAMPLE_RATE));
}

double seconds(int sample)
{
    return static_cast<double>(sample) / SAMPLE_RATE;
}

double decay(double t, double tau)
{
    return std::exp(-t / tau);
}

double fadeEnds(int i, int count, double attack, double release)
{
    const double t = seconds(i);
    // Measured to the last sample, so positive ramps bring both ends to gain 0; where they
    // overlap, the smaller gain wins.
    const double left = seconds(count - 1 - i);
    double g = 1.0;
    if (attack > 0.0 && t < attack)
        g = std::min(g, t / attack);
    if (release > 0.0 && left < release)
        g = std::min(g, left / release);
    return g;
}

double saw(double phase)
{
    // Using floor wraps negative phases too: -0.25 becomes 0.75, which gives 0.5.
    const double p = phase - std::floor(phase);
    return 2.0 * p - 1.0;
}

double midiHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

void normalize(CSignal& signal, double peak)
{
    double top = 0.0;
    for (const double s : signal)
        top = std::max(top, std::fabs(s));
    // A silent or empty signal stays as it is, which avoids dividing by zero.
    if (top <= 0.0)
        return;
    const double k = peak / top;
    for (double& s : signal)
        s *= k;
}

namespace {

void put16(std::FILE* f, unsigned v)
{
    std::fputc(static_cast<int>(v & 0xFF), f);
    std::fputc(static_cast<int>((v >> 8) & 0xFF), f);
}

void put32(std::FILE* f, unsigned long v)
{
    put16(f, static_cast<unsigned>(v & 0xFFFF));
    put16(f, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

}  // namespace

bool writeWav(const std::string& path, const CSignal& signal)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const unsigned long dataBytes = static_cast<unsigned long>(signal.size()) * 2;
    std::fputs("RIFF", f);
    // The RIFF size leaves out the first 8 of the 44 header bytes.
    put32(f, 36 + dataBytes);
    std::fputs("WAVEfmt ", f);
    put32(f, 16);
    put16(f, 1);                 // PCM
    put16(f, 1);                 // mono
    put32(f, SAMPLE_RATE);
    put32(f, SAMPLE_RATE * 2);   // bytes per second
    put16(f, 2);                 // bytes per frame
    put16(f, 16);                // bits per sample
    std::fputs("data", f);
    put32(f, dataBytes);
    for (const double s : signal) {
        const double clamped = std::max(-1.0, std::min(1.0, s));
        const long v = std::lround(clamped * 32767.0);
        // Negative samples wrap to two's complement: -1 is stored as 0xFFFF.
        put16(f, static_cast<unsigned>(v) & 0xFFFF);
    }
    // The error flag must be read before fclose, which ends the stream.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
