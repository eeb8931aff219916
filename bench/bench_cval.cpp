// Timings of cross-validation. The "iteration" lines go to a print handler
// that drops them, so that each figure is the computation's alone.
// - On the golub data (38 samples x 3051 genes, two classes): leave-one-out,
//   no expression threshold, cutoff 0.95, up to 30 top genes, so 38 gene
//   selections and 38 x 30 discriminant fits.
// - On inputs that make its bookkeeping grow one entry at a time: a class
//   label far above the number of samples (the count of every class 1..L is
//   written one past the end of the list of counts), and many random splits
//   (a row of test and of model samples appended per iteration). Both must
//   cost time in proportion to L and to num.
#include "bench/register.h"

#include <limits>

#include "include/quorvex.h"
#include "runtime/handlers.h"
#include "tests/cpp/golub_data.h"

namespace {

void dropText(const char*) {}

// cval(data, tree, -Inf, 0.95, method, num, tn_gene), once per iteration.
void timeCval(benchmark::State& state, const mwArray& data, const mwArray& tree, double method, double num,
              double tn_gene) {
    const mwArray threshold(-std::numeric_limits<double>::infinity()), cutoff(0.95), m(method), n(num), g(tn_gene);
    mclSetPrintHandler(dropText);
    for (auto _ : state) {
        mwArray determ, genes_cross, percentage;
        benchmark::DoNotOptimize(cval(&determ, &genes_cross, &percentage, data, tree, threshold, cutoff, m, n, g));
    }
    mclSetPrintHandler(mclDefaultPrintHandler);
}

void BM_CvalGolubLeaveOneOut(benchmark::State& state) {
    const LabelledData& golub = golubData(QV_DATA_DIR);
    timeCval(state, golub.data, golub.tree, 1, 38, 30);
}
QV_BENCHMARK(BM_CvalGolubLeaveOneOut, "cval, leave-one-out, top 1..30 genes, on golub, 38 samples x 3051 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// 6 samples x 4 genes, labels [1 1 1 2 2 L] (so L classes, nearly all
// empty); leave one out, num 2, tn_gene 2.
void BM_CvalLargeLabel(benchmark::State& state) {
    const mwArray data = mwArray::matrix({{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 5, 1, 2}, {7, 9, 8, 6}, {8, 7, 9, 5},
                                          {6, 8, 7, 9}});
    timeCval(state, data, mwArray::row({1, 1, 1, 2, 2, static_cast<double>(state.range(0))}), 1, 2, 2);
}
QV_BENCHMARK(BM_CvalLargeLabel, "cval, leave-one-out, on 6 samples x 4 genes labelled [1 1 1 2 2 {arg}]")
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// Method 2 with num random splits, on 4 samples x 2 genes in two classes
// (whose model samples, one of each class, select no gene), and on 6 samples
// x 2 genes (two of each class: both genes selected in every split, so that
// every split is classified too).
void BM_CvalManySplits(benchmark::State& state) {
    timeCval(state, mwArray::matrix({{1, 2}, {2, 1.5}, {7, 9}, {8, 7}}), mwArray::row({1, 1, 2, 2}), 2,
             static_cast<double>(state.range(0)), 2);
}
QV_BENCHMARK(BM_CvalManySplits, "cval, {arg} random splits, on 4 samples x 2 genes (no gene selected)")
    ->Arg(20000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void BM_CvalManySplitsClassified(benchmark::State& state) {
    timeCval(state, mwArray::matrix({{1, 2}, {1.01, 2.02}, {0.99, 1.97}, {10, 20}, {10.2, 20.1}, {9.9, 19.8}}),
             mwArray::row({1, 1, 1, 2, 2, 2}), 2, static_cast<double>(state.range(0)), 2);
}
QV_BENCHMARK(BM_CvalManySplitsClassified, "cval, {arg} random splits, on 6 samples x 2 genes (both selected)")
    ->Arg(2500)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
