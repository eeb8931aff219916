// Timings of the principal components and of the discriminant axes, the two
// analyses whose cost grows fastest: basic_pca on many genes, and cda_svd at
// the size cross-validation calls it thousands of times.
#include <benchmark/benchmark.h>

#include <random>

#include "include/quorvex.h"
#include "runtime/ops.h"

namespace {

mwArray randomMatrix(std::size_t rows, std::size_t cols, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal;
    std::vector<double> values(rows * cols);
    for (double& x : values) x = normal(gen);
    return mwArray::fromColumnMajor({rows, cols}, std::move(values));
}

// 100 samples by 10000 genes: the rows' 100 x 100 matrix is decomposed, never
// the genes' 10000 x 10000 one.
void BM_BasicPcaWide(benchmark::State& state) {
    const mwArray data = randomMatrix(100, 10000, 1);
    for (auto _ : state) {
        mwArray v, s, mescl;
        benchmark::DoNotOptimize(basic_pca(&v, &s, &mescl, data));
    }
}
BENCHMARK(BM_BasicPcaWide)->Unit(benchmark::kMillisecond);

// 40 samples in 3 classes by 50 genes, with the class means apart.
void BM_CdaSvd(benchmark::State& state) {
    mwArray data = randomMatrix(40, 50, 2);
    std::vector<double> labels(40);
    double* x = data.mutableData();
    for (std::size_t i = 0; i < 40; ++i) {
        labels[i] = static_cast<double>(1 + i % 3);
        for (std::size_t j = 0; j < 5; ++j) x[i + j * 40] += labels[i];
    }
    const mwArray tree = mwArray::fromColumnMajor({1, 40}, std::move(labels));
    for (auto _ : state) {
        mwArray loads;
        benchmark::DoNotOptimize(cda_svd(&loads, data, tree));
    }
}
BENCHMARK(BM_CdaSvd)->Unit(benchmark::kMicrosecond);

}  // namespace
