// Timing of cross-validation on inputs that make its bookkeeping grow one
// entry at a time: a class label far above the number of samples (the count of
// every class 1..L is written one past the end of the list of counts), and
// many random splits (a row of test and of model samples appended per
// iteration). Both must cost time in proportion to L and to num.
#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "include/quorvex.h"
#include "runtime/handlers.h"

namespace {

void dropText(const char*) {}

// 6 samples x 4 genes, labels [1 1 1 2 2 L]; leave one out, num 2, tn_gene 2.
void BM_CvalLargeLabel(benchmark::State& state) {
    const double L = static_cast<double>(state.range(0));
    const mwArray data = mwArray::matrix({{1, 2, 3, 4}, {2, 1, 4, 3}, {3, 5, 1, 2}, {7, 9, 8, 6}, {8, 7, 9, 5},
                                          {6, 8, 7, 9}});
    const mwArray tree = mwArray::row({1, 1, 1, 2, 2, L});
    const mwArray threshold(-std::numeric_limits<double>::infinity()), cutoff(0.95), method(1.0), num(2.0),
        tn_gene(2.0);
    mclSetPrintHandler(dropText);
    for (auto _ : state) {
        mwArray determ, genes_cross, percentage;
        benchmark::DoNotOptimize(
            cval(&determ, &genes_cross, &percentage, data, tree, threshold, cutoff, method, num, tn_gene));
    }
    mclSetPrintHandler(mclDefaultPrintHandler);
}
BENCHMARK(BM_CvalLargeLabel)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// 4 samples x 2 genes in two classes; method 2 with num random splits.
void BM_CvalManySplits(benchmark::State& state) {
    const mwArray data = mwArray::matrix({{1, 2}, {2, 1.5}, {7, 9}, {8, 7}});
    const mwArray tree = mwArray::row({1, 1, 2, 2});
    const mwArray threshold(-std::numeric_limits<double>::infinity()), cutoff(0.95), method(2.0),
        num(static_cast<double>(state.range(0))), tn_gene(2.0);
    mclSetPrintHandler(dropText);
    for (auto _ : state) {
        mwArray determ, genes_cross, percentage;
        benchmark::DoNotOptimize(
            cval(&determ, &genes_cross, &percentage, data, tree, threshold, cutoff, method, num, tn_gene));
    }
    mclSetPrintHandler(mclDefaultPrintHandler);
}
BENCHMARK(BM_CvalManySplits)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace
