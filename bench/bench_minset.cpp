// Timings of MinimalSet, null-space step included, on three networks: the
// E. coli core model (72 x 95), a compact sub-network of salmonella
// (393 x 600, nullity 207: reaction 2 and the 599 reactions that the greedy
// choice of tests/cpp/networks.h adds to it) and the whole genome-scale
// salmonella network (2436 x 3357, nullity 991).
#include "bench/register.h"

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
QV_BENCHMARK(BM_MinimalSetEColiCore, "MinimalSet on e_coli_core, 72 x 95 (nullity 28)")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

void BM_MinimalSetSubNetwork(benchmark::State& state) {
    run(state, networks::compactSubNetwork(networks::salmonella(), 2, 600));
}
QV_BENCHMARK(BM_MinimalSetSubNetwork, "MinimalSet on a salmonella sub-network, 393 x 600 (nullity 207)")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

void BM_MinimalSetSalmonella(benchmark::State& state) { run(state, networks::salmonella()); }
QV_BENCHMARK(BM_MinimalSetSalmonella, "MinimalSet on salmonella, 2436 x 3357 (nullity 991)")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// The null-space step alone, on the whole network.
void BM_NullSalmonella(benchmark::State& state) {
    const mwArray S = networks::salmonella(), r("r");
    for (auto _ : state) benchmark::DoNotOptimize(null(S, r));
}
QV_BENCHMARK(BM_NullSalmonella, "null(S, 'r') alone on salmonella, 2436 x 3357")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
