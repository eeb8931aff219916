// Random inputs for the native methods, from one seeded generator: for each
// method a set of inputs of random sizes that fits it, and faults to put in
// their place (other shapes, empty and three-dimensional values, NaN, Inf,
// huge and tiny values, labels that name no class, scalars given as matrices).
//
// Sizes stay small so that thousands of calls run in seconds. Numbers that a
// method may take as a count or a size (a label, a number of bins,
// iterations, genes, components) are either small or far beyond any memory
// (1e300, Inf): a value in between would be a real request for gigabytes, or
// for hours. Huge integers below 1e300 are left out for another reason: as
// degrees of freedom of the F and beta functions, integers from about 1e20 to
// 1e100 make the incomplete beta function take seconds per value (betainv
// takes 100 Newton steps of it). The native methods never pass such values:
// unif's degrees of freedom are below its number of samples.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/mwarray.h"

class StressInputs {
public:
    explicit StressInputs(std::uint64_t seed) : gen_(seed) {}

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(gen_); }
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + below(values.size()));
    }

    // A value of the kind that breaks numerical code.
    double special() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return pick<double>({std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -0.0, 1e300, -1e300, 1e-300,
                             std::numeric_limits<double>::denorm_min(), -1.0, 0.5, 1.0, 2.0, 3.0});
    }

    // rows x cols (x depth) of normal values of the given scale, a share of
    // them (none, most of the time) special.
    mwArray matrix(std::size_t rows, std::size_t cols, std::size_t depth = 1, double scale = 1.0) {
        std::vector<double> v(rows * cols * depth);
        const double specials = pick({0.0, 0.0, 0.0, 0.05, 0.3});
        std::normal_distribution<double> normal(0.0, scale);
        for (double& x : v) x = chance(specials) ? special() : normal(gen_);
        return mwArray::fromColumnMajor(depth == 1 ? mwDims{rows, cols} : mwDims{rows, cols, depth}, std::move(v));
    }
    // Data of any scale, tiny and huge ones included.
    mwArray data(std::size_t rows, std::size_t cols) { return matrix(rows, cols, 1, pick({1.0, 1.0, 1e-150, 1e150})); }
    // One class label per sample, as a row: integers 1..classes, and now and
    // then labels that are fractional, zero, negative, NaN or Inf.
    mwArray labels(std::size_t samples, std::size_t classes) {
        std::vector<double> v(samples);
        const bool odd = chance(0.2);
        for (std::size_t k = 0; k < samples; ++k) {
            v[k] = static_cast<double>(k % classes + 1);
            if (odd && chance(0.3)) v[k] = special();
        }
        for (std::size_t k = samples; k > 1; --k) std::swap(v[k - 1], v[below(k)]);
        return mwArray::fromColumnMajor({1, samples}, std::move(v));
    }
    std::vector<double> permutation(std::size_t n) {
        std::vector<double> p(n);
        for (std::size_t k = 0; k < n; ++k) p[k] = static_cast<double>(k + 1);
        for (std::size_t k = n; k > 1; --k) std::swap(p[k - 1], p[below(k)]);
        return p;
    }

    // A matrix of a shape that fits nothing in particular. Its values are of
    // the order of 1: it may stand where labels or counts are expected.
    mwArray anyShape() {
        const std::size_t r = 1 + below(6), c = 1 + below(6);
        switch (below(8)) {
            case 0: return mwArray::zeros(0, 0);
            case 1: return mwArray::zeros(0, c);
            case 2: return mwArray::zeros(r, 0);
            case 3: return matrix(1, 1);
            case 4: return matrix(1, c);
            case 5: return matrix(r, 1);
            case 6: return matrix(r, c, 2);
            default: return matrix(r, c);
        }
    }

    // A fault in place of an input that fits.
    mwArray fault(const mwArray& fitting) {
        const std::vector<double> v(fitting.data(), fitting.data() + fitting.numel());
        switch (below(8)) {
            case 7: return mwArray::uninitialized();  // a result that its analysis never assigned
            case 0: return anyShape();
            case 1: return mwArray(special());
            case 2: {  // the first element, as a 1 x 2 or 2 x 2 matrix
                const double x = v.empty() ? special() : v[0];
                return chance(0.5) ? mwArray::fromColumnMajor({1, 2}, {x, x})
                                   : mwArray::fromColumnMajor({2, 2}, {x, x, x, x});
            }
            case 3: {  // its transpose
                if (fitting.ndims() > 2) return anyShape();
                const std::size_t r = fitting.rows(), c = fitting.cols();
                std::vector<double> t(r * c);
                for (std::size_t i = 0; i < r; ++i)
                    for (std::size_t j = 0; j < c; ++j) t[j + i * c] = v[i + j * r];
                return mwArray::fromColumnMajor({c, r}, std::move(t));
            }
            case 4: {  // two layers of it, along the third dimension or the fourth
                if (fitting.ndims() > 2 || v.empty()) return anyShape();
                std::vector<double> twice = v;
                twice.insert(twice.end(), v.begin(), v.end());
                return mwArray::fromColumnMajor(chance(0.7) ? mwDims{fitting.rows(), fitting.cols(), 2}
                                                            : mwDims{fitting.rows(), fitting.cols(), 1, 2},
                                                std::move(twice));
            }
            case 5: {  // without its last row or column
                if (fitting.ndims() > 2 || v.empty()) return anyShape();
                const bool row = chance(0.5);
                const std::size_t r = fitting.rows() - (row ? 1 : 0), c = fitting.cols() - (row ? 0 : 1);
                std::vector<double> cut(r * c);
                for (std::size_t j = 0; j < c; ++j)
                    for (std::size_t i = 0; i < r; ++i) cut[i + j * r] = v[i + j * fitting.rows()];
                return mwArray::fromColumnMajor({r, c}, std::move(cut));
            }
            default: {  // special values in it
                std::vector<double> w = v;
                for (double& x : w)
                    if (chance(0.3)) x = special();
                return mwArray::fromColumnMajor(fitting.dims(), std::move(w));
            }
        }
    }

    // Inputs that fit the named method, of random sizes.
    std::vector<mwArray> fitting(const std::string& method) {
        // Now and then more genes than a block of the gene-selection kernel
        // takes (8), and more samples.
        const bool larger = chance(0.1);
        const std::size_t n = 2 + below(larger ? 30 : 8), g = 1 + below(larger ? 30 : 7), classes = 1 + below(3),
                          axes = 1 + below(2);
        const mwArray data = this->data(n, g), tree = labels(n, classes);
        const double gene = static_cast<double>(1 + below(g));
        if (method == "nativeAutosc" || method == "mncn" || method == "shuffle" || method == "range" ||
            method == "nativeBasic_pca")
            return {data};
        if (method == "nativeScaldat") return {data, static_cast<double>(1 + below(3))};
        if (method == "nativeFda_repre_eig") return {data, tree, static_cast<double>(1 + below(2))};
        if (method == "nativeFda_pred") {
            const std::vector<double> discrim = permutation(g);
            return {matrix(g, n), matrix(static_cast<std::size_t>(gene), axes), matrix(classes, axes),
                    mwArray::fromColumnMajor({1, g}, discrim), gene, matrix(g, 1 + below(3))};
        }
        if (method == "nativePca_model") return {data, matrix(g, g), anyShape(), gene};
        if (method == "nativeUnif") return {data, tree, pick({0.0, -1.0, 0.5}), pick({0.8, 0.95})};
        if (method == "nativeCval")
            return {data, tree, pick({0.0, -1.0}), pick({0.5, 0.9}), static_cast<double>(1 + below(2)),
                    static_cast<double>(1 + below(3)), static_cast<double>(1 + below(3))};
        if (method == "nativeRemovelow") return {data, matrix(g, axes), pick({0.1, 0.3})};
        if (method == "nativeCalcang") return {matrix(g, 2), static_cast<double>(1 + below(5)), 1.0, 2.0};
        if (method == "nativeChoosebyangle") return {data, matrix(1, g), -1.0, 1.0};
        if (method == "nativeMinimalSet") {
            std::vector<double> s(classes * g);
            for (double& x : s) x = static_cast<double>(static_cast<int>(below(5)) - 2);
            return {mwArray::fromColumnMajor({classes, g}, std::move(s))};
        }
        if (method == "msort") return {matrix(1, g)};
        if (method == "scale") return {data, matrix(1, g), matrix(1, g)};
        if (method == "cda_svd") return {data, tree};
        if (method == "dist") return {matrix(n, g), matrix(g, 1 + below(3))};
        // distchck and the F and beta functions: values and two parameters,
        // each a scalar or a row as long as the values.
        auto parameter = [&] { return chance(0.7) ? mwArray(static_cast<double>(1 + below(20))) : matrix(1, g); };
        if (method == "distchck") return {matrix(1, g), parameter(), parameter()};
        if (method == "finv" || method == "betainv" || method == "betacdf") {
            std::vector<double> p(g);
            for (double& x : p) x = std::uniform_real_distribution<double>(0, 1)(gen_);
            return {mwArray::fromColumnMajor({1, g}, std::move(p)), parameter(), parameter()};
        }
        if (method == "fcdf" || method == "betapdf") return {matrix(1, g), parameter(), parameter()};
        ADD_FAILURE() << "no inputs for " << method;
        return {};
    }

private:
    std::mt19937_64 gen_;
};
