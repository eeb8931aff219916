// Timing of cross-validation on the golub data (38 samples x 3051 genes, two
// classes): leave-one-out, no expression threshold, cutoff 0.95, up to 30 top
// genes, so 38 gene selections and 38 x 30 discriminant fits. The "iteration"
// lines go to a print handler that drops them, so that the figure is the
// computation's alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "runtime/handlers.h"

namespace {

// The rows of a comma-separated file of numbers.
std::vector<std::vector<double>> readCsv(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::stringstream fields(line);
        std::vector<double> row;
        for (std::string cell; std::getline(fields, cell, ',');) row.push_back(std::stod(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Golub {
    mwArray data, tree;
    Golub() {
        const auto x = readCsv(QV_DATA_DIR "/golub_expression.csv");
        const auto labels = readCsv(QV_DATA_DIR "/golub_labels.csv");
        const std::size_t n = x.size(), m = x.empty() ? 0 : x[0].size();
        std::vector<double> values(n * m);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < m; ++j) values[i + j * n] = x[i][j];
        data = mwArray::fromColumnMajor({n, m}, std::move(values));
        tree = mwArray::fromColumnMajor({1, labels.at(0).size()}, labels.at(0));
    }
};

void dropText(const char*) {}

void BM_CvalGolubLeaveOneOut(benchmark::State& state) {
    static const Golub golub;
    if (golub.data.rows() != 38 || golub.data.cols() != 3051) {
        state.SkipWithError("golub data not found under " QV_DATA_DIR);
        return;
    }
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
BENCHMARK(BM_CvalGolubLeaveOneOut)->Unit(benchmark::kMillisecond);

}  // namespace
