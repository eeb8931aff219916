// The golub data set of examples/data: 38 samples (rows) by 3051 genes, and
// the class label (1 or 2) of each sample as a row.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/mwarray.h"

struct LabelledData {
    mwArray data, tree;
};

inline std::vector<std::vector<double>> readCsvRows(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::vector<double> row;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Read once; dir is the folder that holds golub_expression.csv and golub_labels.csv.
inline const LabelledData& golubData(const std::string& dir) {
    static const LabelledData g = [&] {
        const auto rows = readCsvRows(dir + "/golub_expression.csv");
        const auto labels = readCsvRows(dir + "/golub_labels.csv").at(0);
        const std::size_t m = rows.size(), n = rows.at(0).size();
        std::vector<double> x(m * n);
        for (std::size_t i = 0; i < m; ++i)
            for (std::size_t j = 0; j < n; ++j) x[i + j * m] = rows[i][j];
        return LabelledData{mwArray::fromColumnMajor({m, n}, std::move(x)), mwArray::fromColumnMajor({1, m}, labels)};
    }();
    return g;
}
