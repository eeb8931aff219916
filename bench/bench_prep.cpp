// Timings of autoscaling: one large expression matrix.
#include "bench/register.h"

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
QV_BENCHMARK(BM_Autosc128x12625, "autosc on random 128 samples x 12625 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

}  // namespace
