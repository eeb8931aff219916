// Timings of MinimalSet, null-space step included, on three networks: the
// E. coli core model (72 x 95), a compact sub-network of salmonella
// (393 x 600, nullity 207: reaction 2 and the 599 reactions that the greedy
// choice of tests/cpp/networks.h adds to it) and the whole genome-scale
// salmonella network (2436 x 3357, nullity 991).
#include <benchmark/benchmark.h>

#include "include/tolvane.h"
#include "runtime/ops.h"
#include "tests/cpp/networks.h"

namespace {

void run(benchmark::State& state, const mwArray& S) {
    for (auto _ : state) {
        mwArray iflag;
        benchmark::DoNotOptimize(MinimalSet(&iflag, S));
    }
    state.counters["rows"] = static_cast<double>(null(S, mwArray("r")).cols());
}

void BM_MinimalSetEColiCore(benchmark::State& state) { run(state, networks::eColiCore()); }
BENCHMARK(BM_MinimalSetEColiCore)->Unit(benchmark::kMillisecond);

void BM_MinimalSetSubNetwork(benchmark::State& state) {
    run(state, networks::compactSubNetwork(networks::salmonella(), 2, 600));
}
BENCHMARK(BM_MinimalSetSubNetwork)->Unit(benchmark::kMillisecond);

void BM_MinimalSetSalmonella(benchmark::State& state) { run(state, networks::salmonella()); }
BENCHMARK(BM_MinimalSetSalmonella)->Unit(benchmark::kMillisecond)->Iterations(3);

// The null-space step alone, on the whole network.
void BM_NullSalmonella(benchmark::State& state) {
    const mwArray S = networks::salmonella(), r("r");
    for (auto _ : state) benchmark::DoNotOptimize(null(S, r));
}
BENCHMARK(BM_NullSalmonella)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
