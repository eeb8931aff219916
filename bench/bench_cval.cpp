// Timing of cross-validation on the golub data (38 samples x 3051 genes, two
// classes): leave-one-out, no expression threshold, cutoff 0.95, up to 30 top
// genes, so 38 gene selections and 38 x 30 discriminant fits. The "iteration"
// lines go to a print handler that drops them, so that the figure is the
// computation's alone.
#include "bench/register.h"

#include <limits>

#include "include/quorvex.h"
#include "runtime/handlers.h"
#include "tests/cpp/golub_data.h"

namespace {

void dropText(const char*) {}

void BM_CvalGolubLeaveOneOut(benchmark::State& state) {
    const LabelledData& golub = golubData(QV_DATA_DIR);
    const mwArray threshold(-std::numeric_limits<double>::infinity()), cutoff(0.95), method(1.0), num(38.0),
        tn_gene(30.0);
    mclSetPrintHandler(dropText);
    for (auto _ : state) {
        mwArray determ, genes_cross, percentage;
        benchmark::DoNotOptimize(
            cval(&determ, &genes_cross, &percentage, golub.data, golub.tree, threshold, cutoff, method, num, tn_gene));
    }
    mclSetPrintHandler(mclDefaultPrintHandler);
}
QV_BENCHMARK(BM_CvalGolubLeaveOneOut, "cval, leave-one-out, top 1..30 genes, on golub, 38 samples x 3051 genes")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

}  // namespace
