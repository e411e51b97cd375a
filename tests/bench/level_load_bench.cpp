// Loading a level beside a bare libxml2 parse of the same file (xmlParseFile
// into a tree, then freeing the tree), in the same run, for each file:
//   BM_BareXmlParse/F  the parse alone;
//   BM_LoaderParse/F   the loader's own parse of the file into a tree
//                      (persist_xml::parseFile: xmlReadIO with the loader's
//                      options), then freeing the tree, for comparison;
//   BM_LevelLoad/F     the persistence loader's one-tree load of the file
//                      (parse, walk, the CLevel and its members), then the
//                      level deleted;
//   BM_GameLevelLoad/F what the game runs to load a level (loadLevelFile: the
//                      size check, the one-level check of the document, the
//                      load above and the level limits), then the level
//                      deleted.
// F is "bench.level", a large level (1000 walls, 200 gates, 50 holes of 12
// points) the bench writes, and every shipped level found in the working
// directory's levels/ (run it from the game directory, BUILD/game, to get
// them). Prints each file's ratios of the CPU-time medians to the bare parse
// (goal: load <= 1.2 x parse) and of the game's load to the loader's own
// parse (what the walk adds). On a busy machine run it pinned to one core as
//   level_load_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// so that all see the same load.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_load.h"
#include "persist/persist_xml.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const BENCH_LEVEL = "bench.level";

void writeBenchLevel(const std::string& path)
{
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
    if (!level.save(path))
        std::exit(1);
}

void BM_BareXmlParse(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        xmlDocPtr doc = xmlParseFile(path.c_str());
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
        xmlFreeDoc(doc);
    }
}

void BM_LoaderParse(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        persist_xml::CXmlDoc doc(persist_xml::parseFile(path.c_str()));
        if (!doc) {
            state.SkipWithError("parse failed");
            break;
        }
    }
}

void BM_LevelLoad(benchmark::State& state, const std::string& path)
{
    CPersistFactory* factory = CPersistFactory::get();
    for (auto _ : state) {
        IPersistObject* object = factory->loadInstance(path.c_str());
        factory->unregisterObject(object);
        delete object;
    }
}

void BM_GameLevelLoad(benchmark::State& state, const std::string& name)
{
    for (auto _ : state) {
        try {
            std::unique_ptr<CLevel> level = loadLevelFile(name.c_str());
            benchmark::DoNotOptimize(level.get());
        } catch (const CPersistException& e) {
            state.SkipWithError(e.getMessage());
            break;
        }
    }
}

// Keeps the CPU time per iteration of every benchmark so that the ratios can
// be printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of the repetitions when there are several, else the run.
        for (const Run& run : runs) {
            const std::string base = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_Times[base] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_Medians.count(base))
                m_Times[base] = run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate)
                m_Medians.insert(base);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& kind, const std::string& file) const
    {
        auto it = m_Times.find(kind + "/" + file);
        return it == m_Times.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_Times;
    std::set<std::string> m_Medians;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string shipped = (std::filesystem::current_path() / "levels").string();
    CTempDir dir;
    // The game's loader reads ./levels/NAME of the working directory.
    std::filesystem::create_directory("levels");
    std::vector<std::string> files{BENCH_LEVEL};
    if (std::filesystem::is_directory(shipped)) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(shipped))
            if (entry.is_regular_file() && entry.path().filename().string().rfind("level", 0) == 0)
                found.push_back(entry.path().filename().string());
        // level0, level1, ..., level10: by number.
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const std::string& name : found) {
            std::filesystem::copy_file(std::filesystem::path(shipped) / name, std::filesystem::path("levels") / name);
            files.push_back(name);
        }
    }
    try {
        CPersistFactory::get()->load("no-such-save-file");  // leave data mode, as the game does
    } catch (const CPersistException&) {
    }
    disableTriggerSound();
    writeBenchLevel(std::string("levels/") + BENCH_LEVEL);
    for (const std::string& file : files) {
        const std::string path = "levels/" + file;
        benchmark::RegisterBenchmark(("BM_BareXmlParse/" + file).c_str(), BM_BareXmlParse, path)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_LoaderParse/" + file).c_str(), BM_LoaderParse, path)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_LevelLoad/" + file).c_str(), BM_LevelLoad, path)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_GameLevelLoad/" + file).c_str(), BM_GameLevelLoad, file)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU medians (us)  bare parse  own parse  level load  game load | level  game / bare parse"
                " (goal <= 1.20) | game / own parse\n");
    for (const std::string& file : files) {
        const double parse = reporter.time("BM_BareXmlParse", file);
        const double own = reporter.time("BM_LoaderParse", file);
        const double load = reporter.time("BM_LevelLoad", file);
        const double game = reporter.time("BM_GameLevelLoad", file);
        if (parse > 0 && own > 0 && load > 0 && game > 0)
            std::printf("%-16s %11.1f %10.1f %11.1f %10.1f | %5.2f %5.2f %36.2f\n", file.c_str(), parse, own, load,
                        game, load / parse, game / parse, game / own);
    }
    return 0;
}
