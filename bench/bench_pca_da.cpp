// Timings of the principal components and of the discriminant analyses at
// the sizes users call them: basic_pca on a large expression matrix and on
// golub, fda_repre_eig on golub's leading genes, and cda_svd at the size
// cross-validation calls it thousands of times.
#include "bench/register.h"

#include "tests/cpp/golub_data.h"
#include "tests/cpp/random_matrix.h"
#include "include/quorvex.h"
#include "runtime/ops.h"

namespace {

// 100 samples by 10000 genes: the rows' 100 x 100 matrix is decomposed, never
// the genes' 10000 x 10000 one.
void BM_BasicPcaWide(benchmark::State& state) {
    const mwArray data = randomMatrix(100, 10000, 1);
    for (auto _ : state) {
        mwArray v, s, mescl;
        benchmark::DoNotOptimize(basic_pca(&v, &s, &mescl, data));
    }
}
QV_BENCHMARK(BM_BasicPcaWide, "basic_pca on random 100 samples x 10000 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// 128 samples by 12625 genes, every column centred first (as a caller does
// before asking for the principal components).
void BM_BasicPcaCentred128x12625(benchmark::State& state) {
    const mwArray data = mncn(nullptr, randomMatrix(128, 12625, 3));
    for (auto _ : state) {
        mwArray v, s, mescl;
        benchmark::DoNotOptimize(basic_pca(&v, &s, &mescl, data));
    }
}
QV_BENCHMARK(BM_BasicPcaCentred128x12625, "basic_pca on random 128 samples x 12625 genes, columns centred")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// golub: 38 samples by 3051 genes.
void BM_BasicPcaGolub38x3051(benchmark::State& state) {
    const mwArray& data = golubData(QV_DATA_DIR).data;
    for (auto _ : state) {
        mwArray v, s, mescl;
        benchmark::DoNotOptimize(basic_pca(&v, &s, &mescl, data));
    }
}
QV_BENCHMARK(BM_BasicPcaGolub38x3051, "basic_pca on golub, 38 samples x 3051 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// golub's 38 samples on its first `genes` genes, two classes, by
// eigen-decomposition: 50 genes is the size cross-validation fits, 200 a
// larger model.
void BM_FdaRepreEigGolub(benchmark::State& state) {
    const mwArray data = golubData(QV_DATA_DIR).data(colon(), colon(mwArray(1.0), mwArray(static_cast<double>(state.range(0)))));
    const mwArray& tree = golubData(QV_DATA_DIR).tree;
    const mwArray method(1.0);
    for (auto _ : state) {
        mwArray gm, scores, loads, mscores, corr;
        benchmark::DoNotOptimize(fda_repre_eig(&gm, &scores, &loads, &mscores, &corr, data, tree, method));
    }
}
QV_BENCHMARK(BM_FdaRepreEigGolub, "fda_repre_eig, method 1, on golub's first genes, 38 samples x {arg} genes")
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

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
QV_BENCHMARK(BM_CdaSvd, "cda_svd on random 40 samples in 3 classes x 50 genes")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

}  // namespace
