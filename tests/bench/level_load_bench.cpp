// Loading a large level (1000 walls, 200 fences, 50 holes) through the
// persistence loader, beside a bare libxml2 parse of the same file in the same
// run. Prints both figures and their ratio (goal: load <= 1.5 x parse).
// On a busy machine run it as
//   level_load_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// so that both see the same load; the ratio then uses the medians.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "level/level.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const LEVEL_FILE = "bench.level";

void writeBenchLevel()
{
    try {
        CPersistFactory::get()->load("no-such-save-file");  // leave data mode, as the game does
    } catch (const CPersistException&) {
    }
    CLevel level;
    level.reset();
    level.m_dSceneSize = 10;
    // Coordinates with several digits, as an editor with a fine grid writes them.
    for (int i = 0; i < 1000; ++i) {
        const double x = -9.5 + 0.019 * i, y = std::sin(i * 0.37) * 9.1;
        level.m_BlocksPos.emplace_back(CVertex(x, y, 0), CVertex(x + 0.3125, y - 0.4375, 0));
    }
    for (int i = 0; i < 200; ++i) {
        const double x = -9.25 + 0.0925 * i, y = std::cos(i * 0.61) * 8.7;
        level.m_Fences.emplace_back(CVertex(x, y, 0), CVertex(x + 0.55, y + 0.15, 0), i % 16);
    }
    for (int i = 0; i < 50; ++i) {
        CPolygon hole;
        const double cx = -8 + 0.33 * i, cy = std::sin(i * 1.3) * 7.5;
        for (int k = 0; k < 12; ++k) {
            const double a = -k * 2 * M_PI / 12;
            hole.emplace_back(cx + 0.45 * std::cos(a), cy + 0.45 * std::sin(a), 0);
        }
        level.m_Holes.push_back(hole);
    }
    if (!level.save(LEVEL_FILE))
        std::exit(1);
}

void BM_BareXmlParse(benchmark::State& state)
{
    for (auto _ : state) {
        xmlDocPtr doc = xmlParseFile(LEVEL_FILE);
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
        xmlFreeDoc(doc);
    }
}

void BM_LevelLoad(benchmark::State& state)
{
    CPersistFactory* factory = CPersistFactory::get();
    for (auto _ : state) {
        IPersistObject* object = factory->loadInstance(LEVEL_FILE);
        factory->unregisterObject(object);
        delete object;
    }
}

BENCHMARK(BM_BareXmlParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);

// Keeps the per-iteration times so that the ratio can be printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of the repetitions when there are several, else the run.
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_Times[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_Medians.count(name))
                m_Times[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate)
                m_Medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_Times;
    std::set<std::string> m_Medians;
};

}  // namespace

int main(int argc, char** argv)
{
    CTempDir dir;
    writeBenchLevel();
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double parse = reporter.m_Times["BM_BareXmlParse"];
    const double load = reporter.m_Times["BM_LevelLoad"];
    if (parse > 0 && load > 0)
        std::printf("bare parse %.1f us, level load %.1f us, ratio %.2f (goal <= 1.50)\n", parse, load, load / parse);
    return 0;
}
