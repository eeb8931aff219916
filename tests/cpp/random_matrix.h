// Random matrices for the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "runtime/mwarray.h"

// A rows x cols matrix of independent standard normal values, the same for the same seed.
inline mwArray randomMatrix(std::size_t rows, std::size_t cols, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::normal_distribution<double> normal;
    std::vector<double> v(rows * cols);
    for (double& x : v) x = normal(gen);
    return mwArray::fromColumnMajor({rows, cols}, std::move(v));
}
