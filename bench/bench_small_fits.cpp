// The small fits of a leave-one-out cross-validation on golub: for every
// left-out sample and every number g = 1..30 of genes, autoscale the model
// samples, find their discriminant axes, scale and project the left-out
// sample, and measure its distance to the class-mean scores. That is 38 x 30
// = 1140 rounds of autosc, cda_svd, scale and dist on matrices of 37 rows
// and at most 30 columns, where the run-time's per-operation overhead
// (allocation, dispatch) weighs as much as the arithmetic.
#include "bench/register.h"

#include "tests/cpp/golub_data.h"
#include "tests/cpp/random_matrix.h"
#include "include/quorvex.h"
#include "runtime/ops.h"

namespace {

struct Fold {
    mwArray model, tree, test;
};

std::vector<Fold> golubFolds(std::size_t genes) {
    const mwArray& data = golubData(QV_DATA_DIR).data;
    const mwArray& labels = golubData(QV_DATA_DIR).tree;
    const std::size_t n = data.rows();
    const mwArray columns = colon(mwArray(1.0), mwArray(static_cast<double>(genes)));
    std::vector<Fold> folds;
    for (std::size_t out = 0; out < n; ++out) {
        std::vector<double> keep;
        for (std::size_t i = 0; i < n; ++i)
            if (i != out) keep.push_back(static_cast<double>(i + 1));
        const mwArray rows = mwArray::fromColumnMajor({1, keep.size()}, keep);
        const mwArray left(static_cast<double>(out + 1));
        folds.push_back({data(rows, columns), labels(rows), data(left, columns)});
    }
    return folds;
}

void BM_LeaveOneOutFitsGolub30Genes(benchmark::State& state) {
    const std::size_t maxGenes = 30;
    const std::vector<Fold> folds = golubFolds(maxGenes);
    const mwArray one(1.0), two(2.0);
    for (auto _ : state) {
        for (const Fold& f : folds) {
            const mwArray ind1 = find(f.tree == one), ind2 = find(f.tree == two);
            for (std::size_t g = 1; g <= maxGenes; ++g) {
                const mwArray genes = colon(one, mwArray(static_cast<double>(g)));
                mwArray mx, stdx, loads;
                const mwArray ax = autosc(&mx, &stdx, f.model(colon(), genes));
                const mwArray scores = cda_svd(&loads, ax, f.tree);
                const mwArray tscores = scale(f.test(colon(), genes), mx, stdx) * loads;
                const mwArray mscores = vertcat({mean(scores(ind1, colon())), mean(scores(ind2, colon()))});
                benchmark::DoNotOptimize(dist(tscores, ctranspose(mscores)));
            }
        }
    }
    state.counters["rounds"] = static_cast<double>(folds.size() * maxGenes);
}
QV_BENCHMARK(BM_LeaveOneOutFitsGolub30Genes,
             "38 x 30 rounds of autosc, cda_svd, scale, dist on golub, 37 samples x 1..30 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// One round at the largest size: 37 samples by 30 genes.
void BM_SmallFitRound37x30(benchmark::State& state) {
    const Fold f = golubFolds(30)[0];
    const mwArray one(1.0), two(2.0);
    const mwArray ind1 = find(f.tree == one), ind2 = find(f.tree == two);
    for (auto _ : state) {
        mwArray mx, stdx, loads;
        const mwArray ax = autosc(&mx, &stdx, f.model);
        const mwArray scores = cda_svd(&loads, ax, f.tree);
        const mwArray tscores = scale(f.test, mx, stdx) * loads;
        const mwArray mscores = vertcat({mean(scores(ind1, colon())), mean(scores(ind2, colon()))});
        benchmark::DoNotOptimize(dist(tscores, ctranspose(mscores)));
    }
}
QV_BENCHMARK(BM_SmallFitRound37x30, "one round of autosc, cda_svd, scale, dist on golub, 37 samples x 30 genes")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

}  // namespace
