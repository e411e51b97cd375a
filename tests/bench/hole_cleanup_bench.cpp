// The clean-up of repeated hole points after a load, against the plain
// pairwise rule it replaced, on holes of 1000 to 300,000 points of which a
// quarter repeat an earlier one. The clean-up grows linearly; the pairwise
// rule with the square of the count (it is run up to 30,000 points only).
//   hole_cleanup_bench --benchmark_filter=.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "level/level.h"

namespace {

CPolygon holeOf(size_t count)
{
    CPolygon hole;
    for (size_t i = 0; i < count; ++i) {
        const size_t k = i % 4 == 3 ? i / 2 : i;  // every fourth repeats an earlier point
        hole.emplace_back(double(k % 1000) * 1e-3, double(k / 1000) * 1e-3, 0);
    }
    return hole;
}

void pairwise(CPolygon& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i) {
        const CVertex keep = polygon[i];
        size_t out = i + 1;
        for (size_t k = i + 1; k < polygon.size(); ++k)
            if (!polygon[k].isClose(keep))
                polygon[out++] = polygon[k];
        polygon.resize(out);
    }
}

void BM_HoleCleanUp(benchmark::State& state)
{
    const CPolygon hole = holeOf(size_t(state.range(0)));
    for (auto _ : state) {
        CPolygon copy = hole;
        removeClosePoints(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_PairwiseRule(benchmark::State& state)
{
    const CPolygon hole = holeOf(size_t(state.range(0)));
    for (auto _ : state) {
        CPolygon copy = hole;
        pairwise(copy);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_HoleCleanUp)->RangeMultiplier(10)->Range(1000, 100000)->Arg(300000)->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_PairwiseRule)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
