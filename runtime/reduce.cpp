// Reductions along a dimension.
#include <cmath>
#include <limits>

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
    mwArray r = mwArray::zeros(out);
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

double sumOf(const double* x, std::size_t n, std::size_t stride) {
    double t = 0;
    for (std::size_t k = 0; k < n; ++k) t += x[k * stride];
    return t;
}

double meanOf(const double* x, std::size_t n, std::size_t stride) {
    return sumOf(x, n, stride) / static_cast<double>(n);
}

double stdOf(const double* x, std::size_t n, std::size_t stride) {
    if (n == 1) return std::isfinite(x[0]) ? 0.0 : kNaN;
    double m = meanOf(x, n, stride), t = 0;
    for (std::size_t k = 0; k < n; ++k) {
        double e = x[k * stride] - m;
        t += e * e;
    }
    return std::sqrt(t / static_cast<double>(n - 1));
}

// The matrix language's max and min pass over NaN unless every value is NaN.
template <class Better>
mwArray extremeAlong(mwArray* index, const mwArray& a, std::size_t dim, Better better) {
    mwDims d = a.dims();
    while (d.size() <= dim) d.push_back(1);
    Stride s = strideAlong(d, dim);
    mwDims out = d;
    out[dim] = s.along == 0 ? 0 : 1;
    mwArray r = mwArray::zeros(out), pos = mwArray::zeros(out);
    if (s.along > 0) {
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

template <class Better>
mwArray extremeOfTwo(const mwArray& a, const mwArray& b, Better better) {
    requireValue(a);
    requireValue(b);
    const mwArray* shape;
    if (a.isScalar()) shape = &b;
    else if (b.isScalar() || sameDims(a, b)) shape = &a;
    else mclError("Matrix dimensions must agree.");
    mwArray r = mwArray::zeros(shape->dims());
    double* o = r.mutableData();
    for (std::size_t k = 0; k < r.numel(); ++k) {
        double x = a.get(a.isScalar() ? 0 : k), y = b.get(b.isScalar() ? 0 : k);
        o[k] = std::isnan(x) ? y : std::isnan(y) ? x : (better(y, x) ? y : x);
    }
    return r;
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
    return reduceAlong(a, firstNonSingleton(a), sumOf);
}

mwArray sum(const mwArray& a, const mwArray& dim) {
    requireValue(a);
    return reduceAlong(a, dimensionOf(dim), sumOf);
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
    return reduceAlong(a, firstNonSingleton(a), meanOf);
}

mwArray stdev(const mwArray& a) {
    requireValue(a);
    if (isZeroByZero(a)) return mwArray(kNaN);
    return reduceAlong(a, firstNonSingleton(a), [](const double* x, std::size_t n, std::size_t stride) {
        return n == 0 ? kNaN : stdOf(x, n, stride);
    });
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
