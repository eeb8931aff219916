// Timings of the gene selection unif, the inner loop of cross-validation: on
// the golub data (38 samples x 3051 genes, two classes) and on random
// 128 x 12625 and 100 x 50000 matrices in three classes, at the usual cutoff
// of 0.95 (the
// p-values of the selected genes cost a regularised incomplete beta function
// each) and at the cutoff 1, which selects nothing and so times the rest.
#include "bench/register.h"

#include <limits>
#include <random>
#include <vector>

#include "include/quorvex.h"
#include "tests/cpp/golub_data.h"

namespace {

const LabelledData& golub() { return golubData(QV_DATA_DIR); }

// m samples in three classes; one gene in twenty is shifted by its class.
LabelledData threeClasses(std::size_t m, std::size_t n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal;
    std::vector<double> x(m * n), labels(m);
    for (std::size_t i = 0; i < m; ++i) labels[i] = static_cast<double>(1 + i % 3);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) x[i + j * m] = normal(gen) + (j % 20 == 0 ? 0.5 * labels[i] : 0.0);
    return LabelledData{mwArray::fromColumnMajor({m, n}, std::move(x)), mwArray::fromColumnMajor({1, m}, labels)};
}

const LabelledData& expression() {
    static const LabelledData d = threeClasses(128, 12625, 5);
    return d;
}

const LabelledData& wide() {
    static const LabelledData d = threeClasses(100, 50000, 7);
    return d;
}

void runUnif(benchmark::State& state, const LabelledData& d, double cutoff) {
    std::size_t selected = 0;
    for (auto _ : state) {
        mwArray univf, lamda, pvalues;
        const mwArray genes = unif(&univf, &lamda, &pvalues, d.data, d.tree, mwArray(-std::numeric_limits<double>::infinity()), mwArray(cutoff));
        selected = genes.numel();
        benchmark::DoNotOptimize(genes);
    }
    state.counters["selected"] = static_cast<double>(selected);
    state.counters["values"] = static_cast<double>(d.data.numel());
}

void BM_UnifGolub(benchmark::State& state) { runUnif(state, golub(), 0.95); }
void BM_UnifGolubNoneSelected(benchmark::State& state) { runUnif(state, golub(), 1.0); }
void BM_Unif128x12625(benchmark::State& state) { runUnif(state, expression(), 0.95); }
void BM_UnifWide(benchmark::State& state) { runUnif(state, wide(), 0.95); }
void BM_UnifWideNoneSelected(benchmark::State& state) { runUnif(state, wide(), 1.0); }
QV_BENCHMARK(BM_UnifGolub, "unif, cutoff 0.95, on golub, 38 samples x 3051 genes")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
QV_BENCHMARK(BM_UnifGolubNoneSelected, "unif, cutoff 1 (selects none), on golub, 38 samples x 3051 genes")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
QV_BENCHMARK(BM_Unif128x12625, "unif, cutoff 0.95, on random 128 samples in 3 classes x 12625 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
QV_BENCHMARK(BM_UnifWide, "unif, cutoff 0.95, on random 100 samples in 3 classes x 50000 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
QV_BENCHMARK(BM_UnifWideNoneSelected, "unif, cutoff 1 (selects none), on random 100 samples x 50000 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

}  // namespace
