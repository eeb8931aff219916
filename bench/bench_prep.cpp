// Timings of autoscaling: one large expression matrix, the median of 15
// repetitions as a caller timing single calls would see it.
#include <benchmark/benchmark.h>

#include "tests/cpp/random_matrix.h"
#include "include/quorvex.h"
#include "runtime/ops.h"

namespace {

// 128 samples by 12625 genes.
void BM_Autosc128x12625(benchmark::State& state) {
    const mwArray x = randomMatrix(128, 12625, 4);
    for (auto _ : state) {
        mwArray mx, stdx;
        benchmark::DoNotOptimize(autosc(&mx, &stdx, x));
    }
}
BENCHMARK(BM_Autosc128x12625)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
