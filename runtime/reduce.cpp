// Reductions along a dimension.
#include <cmath>
#include <limits>

#include "runtime/elementwise.h"
#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isZeroByZero(const mwArray& a) { return a.ndims() == 2 && a.rows() == 0 && a.cols() == 0; }

// Apply `fold` to each line of `a` along dimension `dim` (0-based); the
// result has size 1 along that dimension. fold(values, count, stride) -> double.
template <class Fold>
mwArray reduceAlong(const mwArray& a, std::size_t dim, Fold fold) {
    mwDims d = a.dims();
    while (d.size() <= dim) d.push_back(1);
    Stride s = strideAlong(d, dim);
    mwDims out = d;
    out[dim] = 1;
    mwArray r = unfilled(out);
    if (r.isEmpty()) return r;  // see sumLines
    double* o = r.mutableData();
    const double* x = a.data();
    for (std::size_t after = 0; after < s.after; ++after)
        for (std::size_t before = 0; before < s.before; ++before)
            o[before + after * s.before] = fold(x + before + after * s.before * s.along, s.along, s.before);
    return r;
}

std::size_t dimensionOf(const mwArray& dim) {
    requireValue(dim);
    if (dim.isEmpty() || !(dim.get(0) >= 1) || dim.get(0) != std::floor(dim.get(0)))
        mclError("Dimension argument must be a positive integer scalar.");
    return static_cast<std::size_t>(dim.get(0)) - 1;
}

// Summing. Every line (the values along the working dimension that reduce to
// one result) is added first to last starting from 0, in exactly the order a
// loop over that line alone would add it. The lines are only interleaved, so
// that independent chains of additions overlap in the processor instead of
// each waiting on its previous addition: eight columns at a time when the
// lines are the columns, and every line of a slice at once, element by
// element, when they lie across it.

// t[c] = the sum over k of term(c, base[k + c * n]) for the W columns c of n
// values each that start at base.
template <std::size_t W, class Term>
void sumColumns(const double* base, std::size_t n, Term term, double* t) {
    double acc[W] = {};
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t c = 0; c < W; ++c) acc[c] += term(c, base[k + c * n]);
    for (std::size_t c = 0; c < W; ++c) t[c] = acc[c];
}

constexpr std::size_t kColumnsAtOnce = 8;

// The result of reducing a along dim: one element per line.
mwArray reducedShape(const mwArray& a, std::size_t dim, Stride* s) {
    mwDims d = a.dims();
    while (d.size() <= dim) d.push_back(1);
    *s = strideAlong(d, dim);
    d[dim] = 1;
    return unfilled(d);
}

// The sum of every line along dim of term(line, value), the lines numbered as
// the elements of the result.
template <class Term>
mwArray sumLines(const mwArray& a, std::size_t dim, Term term) {
    Stride s;
    mwArray r = reducedShape(a, dim, &s);
    double* out = r.mutableData();
    const double* x = a.data();
    const std::size_t n = s.along;
    if (s.before == 1) {
        std::size_t j = 0;
        for (; j + kColumnsAtOnce <= s.after; j += kColumnsAtOnce)
            sumColumns<kColumnsAtOnce>(x + j * n, n, [&](std::size_t c, double v) { return term(j + c, v); }, out + j);
        for (; j < s.after; ++j) sumColumns<1>(x + j * n, n, [&](std::size_t, double v) { return term(j, v); }, out + j);
        return r;
    }
    // No lines when the array is empty before dim: the loops below would
    // still walk the slices after dim, and the positions along it.
    if (s.before == 0) return r;
    for (std::size_t after = 0; after < s.after; ++after) {
        double* o = out + after * s.before;
        const double* slice = x + after * s.before * n;
        const std::size_t first = after * s.before;
        std::fill(o, o + s.before, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t i = 0; i < s.before; ++i) o[i] += term(first + i, slice[i + k * s.before]);
    }
    return r;
}

struct Identity {
    double operator()(std::size_t, double v) const { return v; }
};

std::size_t extentAlong(const mwArray& a, std::size_t dim) { return dim < a.ndims() ? a.dims()[dim] : 1; }

mwArray sumAlong(const mwArray& a, std::size_t dim) { return sumLines(a, dim, Identity{}); }

// The sum of each line divided by its count.
mwArray meanAlong(const mwArray& a, std::size_t dim) {
    mwArray m = sumAlong(a, dim);
    const double n = static_cast<double>(extentAlong(a, dim));
    double* o = m.mutableData();
    for (std::size_t k = 0, count = m.numel(); k < count; ++k) o[k] /= n;
    return m;
}

// The deviation of W columns of n >= 2 values: the mean of each as
// meanAlong gives it, then the root of the sum of the squared deviations from
// it (each squared as e * e, then added) divided by n - 1. The second pass
// reads the columns while the first has left them in the cache.
template <std::size_t W>
void stdColumns(const double* base, std::size_t n, double* out) {
    double mean[W];
    sumColumns<W>(base, n, Identity{}, mean);
    for (std::size_t c = 0; c < W; ++c) mean[c] /= static_cast<double>(n);
    sumColumns<W>(
        base, n,
        [&mean](std::size_t c, double v) {
            const double e = v - mean[c];
            return e * e;
        },
        out);
    for (std::size_t c = 0; c < W; ++c) out[c] = std::sqrt(out[c] / static_cast<double>(n - 1));
}

// Normalised by N - 1. A single value has deviation 0 when finite and NaN
// otherwise; no values give NaN.
mwArray stdAlong(const mwArray& a, std::size_t dim) {
    const std::size_t n = extentAlong(a, dim);
    if (n <= 1) {
        mwArray r = sumAlong(a, dim);  // for its shape; each line is its one value
        double* o = r.mutableData();
        for (std::size_t k = 0, count = r.numel(); k < count; ++k)
            o[k] = n == 0 ? kNaN : std::isfinite(o[k]) ? 0.0 : kNaN;
        return r;
    }
    Stride s;
    mwArray r = reducedShape(a, dim, &s);
    if (s.before == 1) {
        double* out = r.mutableData();
        const double* x = a.data();
        std::size_t j = 0;
        for (; j + kColumnsAtOnce <= s.after; j += kColumnsAtOnce) stdColumns<kColumnsAtOnce>(x + j * n, n, out + j);
        for (; j < s.after; ++j) stdColumns<1>(x + j * n, n, out + j);
        return r;
    }
    const mwArray m = meanAlong(a, dim);
    const double* mean = m.data();
    r = sumLines(a, dim, [mean](std::size_t line, double v) {
        const double e = v - mean[line];
        return e * e;
    });
    double* o = r.mutableData();
    for (std::size_t k = 0, count = r.numel(); k < count; ++k) o[k] = std::sqrt(o[k] / static_cast<double>(n - 1));
    return r;
}

// The matrix language's max and min pass over NaN unless every value is NaN.
template <class Better>
mwArray extremeAlong(mwArray* index, const mwArray& a, std::size_t dim, Better better) {
    mwDims d = a.dims();
    while (d.size() <= dim) d.push_back(1);
    Stride s = strideAlong(d, dim);
    mwDims out = d;
    out[dim] = s.along == 0 ? 0 : 1;
    mwArray r = unfilled(out), pos = unfilled(out);
    if (!r.isEmpty()) {  // no lines, whether none lie along dim or none across it: nothing to walk
        double* o = r.mutableData();
        double* p = pos.mutableData();
        const double* x = a.data();
        for (std::size_t after = 0; after < s.after; ++after)
            for (std::size_t before = 0; before < s.before; ++before) {
                const double* line = x + before + after * s.before * s.along;
                std::size_t best = 0;
                for (std::size_t k = 1; k < s.along; ++k) {
                    double v = line[k * s.before], b = line[best * s.before];
                    if (std::isnan(b) ? !std::isnan(v) : better(v, b)) best = k;  // strict: lowest position on ties
                }
                o[before + after * s.before] = line[best * s.before];
                p[before + after * s.before] = static_cast<double>(best + 1);
            }
    }
    if (index) *index = pos;
    return r;
}

template <class Better>
mwArray extremeOf(const mwArray& a, Better better) {
    requireValue(a);
    if (isZeroByZero(a)) return mwArray::zeros(0, 0);
    return extremeAlong(nullptr, a, firstNonSingleton(a), better);
}

// The larger (smaller) of each pair, with scalar expansion; a NaN gives way
// to the other value.
template <class Better>
mwArray extremeOfTwo(const mwArray& a, const mwArray& b, Better better) {
    return binary(a, b, [better](double x, double y) {
        return std::isnan(x) ? y : std::isnan(y) ? x : (better(y, x) ? y : x);
    });
}

template <class Better>
mwArray extremeWithIndex(mwArray* index, const mwArray& a, const mwArray& b, const mwArray& dim, Better better) {
    requireValue(a);
    requireValue(b);
    if (!b.isEmpty()) mclError("MIN and MAX with two matrices to compare and a working dimension is not supported.");
    return extremeAlong(index, a, dimensionOf(dim), better);
}

bool greater(double x, double y) { return x > y; }
bool less(double x, double y) { return x < y; }

}  // namespace

mwArray sum(const mwArray& a) {
    requireValue(a);
    if (isZeroByZero(a)) return mwArray(0.0);
    return sumAlong(a, firstNonSingleton(a));
}

mwArray sum(const mwArray& a, const mwArray& dim) {
    requireValue(a);
    return sumAlong(a, dimensionOf(dim));
}

mwArray prod(const mwArray& a) {
    requireValue(a);
    auto fold = [](const double* x, std::size_t n, std::size_t stride) {
        double t = 1;
        for (std::size_t k = 0; k < n; ++k) t *= x[k * stride];
        return t;
    };
    if (isZeroByZero(a)) return mwArray(1.0);
    return reduceAlong(a, firstNonSingleton(a), fold);
}

mwArray any(const mwArray& a) {
    requireValue(a);
    auto fold = [](const double* x, std::size_t n, std::size_t stride) {
        for (std::size_t k = 0; k < n; ++k)
            if (x[k * stride] != 0 && !std::isnan(x[k * stride])) return 1.0;
        return 0.0;
    };
    if (isZeroByZero(a)) return mwArray(0.0);
    return reduceAlong(a, firstNonSingleton(a), fold);
}

mwArray mean(const mwArray& a) {
    requireValue(a);
    if (isZeroByZero(a)) return mwArray(kNaN);
    return meanAlong(a, firstNonSingleton(a));
}

mwArray stdev(const mwArray& a) {
    requireValue(a);
    if (isZeroByZero(a)) return mwArray(kNaN);
    return stdAlong(a, firstNonSingleton(a));
}

mwArray cumsum(const mwArray& a) {
    requireValue(a);
    mwArray r = a.isText() ? mwArray::fromColumnMajor(a.dims(), std::vector<double>(a.data(), a.data() + a.numel()))
                           : a;
    if (r.isEmpty()) return mwArray::zeros(a.dims());
    std::size_t dim = firstNonSingleton(a);
    Stride s = strideAlong(a.dims(), dim);
    double* o = r.mutableData();
    for (std::size_t after = 0; after < s.after; ++after)
        for (std::size_t before = 0; before < s.before; ++before) {
            double* line = o + before + after * s.before * s.along;
            for (std::size_t k = 1; k < s.along; ++k) line[k * s.before] += line[(k - 1) * s.before];
        }
    return r;
}

mwArray max(const mwArray& a) { return extremeOf(a, greater); }
mwArray min(const mwArray& a) { return extremeOf(a, less); }
mwArray max(const mwArray& a, const mwArray& b) { return extremeOfTwo(a, b, greater); }
mwArray min(const mwArray& a, const mwArray& b) { return extremeOfTwo(a, b, less); }
mwArray max(mwArray* index, const mwArray& a, const mwArray& b, const mwArray& dim) {
    return extremeWithIndex(index, a, b, dim, greater);
}
mwArray min(mwArray* index, const mwArray& a, const mwArray& b, const mwArray& dim) {
    return extremeWithIndex(index, a, b, dim, less);
}
