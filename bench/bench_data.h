// Inputs of the timings: random matrices of the sizes users work with, and
// the golub expression data set shipped in examples/data.
#pragma once

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/mwarray.h"

namespace bench {

// rows x cols standard normal values from a fixed seed.
inline mwArray randomMatrix(std::size_t rows, std::size_t cols, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal;
    std::vector<double> values(rows * cols);
    for (double& x : values) x = normal(gen);
    return mwArray::fromColumnMajor({rows, cols}, std::move(values));
}

// A comma-separated file of numbers, one matrix row per line.
inline mwArray readCsv(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path + " (run the benchmarks from the project folder)");
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::vector<double> row;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
        rows.push_back(std::move(row));
    }
    const std::size_t r = rows.size(), c = r ? rows[0].size() : 0;
    std::vector<double> values(r * c);
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j) values[i + j * r] = rows[i].at(j);
    return mwArray::fromColumnMajor({r, c}, std::move(values));
}

// golub: 38 samples x 3051 genes, and the labels (1 or 2) as a row.
inline const mwArray& golubData() {
    static const mwArray data = readCsv("examples/data/golub_expression.csv");
    return data;
}
inline const mwArray& golubLabels() {
    static const mwArray labels = readCsv("examples/data/golub_labels.csv");
    return labels;
}

}  // namespace bench
