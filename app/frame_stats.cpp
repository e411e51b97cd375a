/*
 * Times the parts of a frame into four histograms and writes them out as JSON from an exit
 * handler. Once switched on, the message calls add up time between steps, and each step must call
 * beginStep(), endStep() and endDraw() in that order, because each measures from a stamp the
 * previous one left. While switched off, the timing calls record nothing.
 */
#include "app/frame_stats.h"

#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"
#include "platform/ticks_raw.h"

namespace {

std::string s_StatsFile;

void appendFigures(std::string& out, const char* name, const CDurationHistogram& h)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "\"%s\": {\"count\": %llu, \"mean_us\": %.2f, \"median_us\": %.2f, \"p99_us\": %.2f, "
                  "\"max_us\": %.2f}",
                  name, static_cast<unsigned long long>(h.count()), h.meanNs() / 1000, h.quantileNs(0.5) / 1000,
                  h.quantileNs(0.99) / 1000, static_cast<double>(h.maxNs()) / 1000);
    out += text;
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Control characters are dropped, not escaped. The cast keeps bytes from 0x80 up, which
        // are negative where char is signed.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

void writeFrameStatsAtExit()
{
    std::FILE* file = std::fopen(s_StatsFile.c_str(), "w");
    const std::string text = frameStats().json() + "\n";
    if (!file || std::fputs(text.c_str(), file) < 0 || std::fclose(file) != 0) {
        if (file)
            std::fclose(file);
        std::fprintf(stderr, "Frame statistics: cannot write %s\n", s_StatsFile.c_str());
    }
}

}  // namespace

CFrameStats::CFrameStats(ClockNs clock)
    : m_pClock(clock), m_bOn(false), m_bInPlay(false), m_bHasFrameStart(false), m_uFrameStart(0), m_uStepEnd(0),
      m_uPendingMessagesNs(0)
{
}

void CFrameStats::endMessages(uint64_t start)
{
    // Added, not assigned: several passes may handle messages before one step is due.
    if (m_bOn)
        m_uPendingMessagesNs += m_pClock() - start;
}

void CFrameStats::beginStep(bool inPlay)
{
    if (!m_bOn)
        return;
    const uint64_t now = m_pClock();
    // A frame counts when its own step was in play; the one that ends here
    // began at the previous step.
    if (m_bHasFrameStart) {
        // Must run before the fields below are overwritten, since they still describe the frame
        // that is ending.
        m_Frame.add(now - m_uFrameStart);
        m_Messages.add(m_uPendingMessagesNs);
    }
    // Cleared even when the ending frame did not count, so message time from a menu does not leak
    // into the first frame in play.
    m_uPendingMessagesNs = 0;
    m_bInPlay = inPlay;
    m_bHasFrameStart = inPlay;
    // The same stamp ends one frame and starts the next, so no time falls between them.
    m_uFrameStart = now;
}

void CFrameStats::endStep()
{
    if (!m_bOn)
        return;
    m_uStepEnd = m_pClock();
    if (m_bInPlay)
        m_Step.add(m_uStepEnd - m_uFrameStart);
}

void CFrameStats::endDraw()
{
    // Drawing is measured from the end of the step, so anything done between the two calls counts
    // as drawing.
    if (m_bOn && m_bInPlay)
        m_Draw.add(m_pClock() - m_uStepEnd);
}

std::string CFrameStats::json() const
{
    std::string out = "{\"renderer\": " + jsonString(m_Renderer) + ", ";
    appendFigures(out, "step", m_Step);
    out += ", ";
    appendFigures(out, "messages", m_Messages);
    out += ", ";
    appendFigures(out, "draw", m_Draw);
    out += ", ";
    appendFigures(out, "frame", m_Frame);
    return out + "}";
}

CFrameStats& frameStats()
{
    static CFrameStats stats(rawTicksNs);
    return stats;
}

void startFrameStatsFromEnvironment(const std::string& renderer)
{
    s_StatsFile = environmentValue("VORBIX_FRAME_STATS");
    if (s_StatsFile.empty())
        return;
    // Constructed before the handler is registered, so still alive when it runs.
    frameStats().start();
    frameStats().m_Renderer = renderer;
    std::atexit(writeFrameStatsAtExit);
}
