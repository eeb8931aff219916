// Finding and set operations.
#include <algorithm>
#include <cmath>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// A row input gives a row result; any other a column. A scalar counts as a row.
bool isRowShaped(const mwArray& a) { return a.ndims() == 2 && a.rows() == 1; }

}  // namespace

// NaN is nonzero. A 0-by-0 operand gives a 0-by-0 result, as the matrix
// language does; other operands give 1-by-k or k-by-1.
mwArray find(const mwArray& a) {
    requireValue(a);
    if (a.ndims() == 2 && a.rows() == 0 && a.cols() == 0) return mwArray::zeros(0, 0);
    const double* x = a.data();
    const std::size_t n = a.numel();
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) count += x[k] != 0;
    mwArray r = unfilled(isRowShaped(a) ? mwDims{1, count} : mwDims{count, 1});
    double* o = r.mutableData();
    for (std::size_t k = 0; k < n; ++k)
        if (x[k] != 0) *o++ = static_cast<double>(k + 1);
    return r;
}

mwArray find(mwArray* cols, const mwArray& a) {
    requireValue(a);
    const std::size_t R = a.rows(), C = a.cols();
    std::vector<double> rows, columns;
    if (R != 0)  // without rows nothing is found, and the columns (of which there may be billions) are not walked
        for (std::size_t j = 0; j < C; ++j)
            for (std::size_t i = 0; i < R; ++i)
                if (a.get(i, j) != 0) {
                    rows.push_back(static_cast<double>(i + 1));
                    columns.push_back(static_cast<double>(j + 1));
                }
    const std::size_t count = rows.size();
    const bool zeroByZero = a.ndims() == 2 && R == 0 && C == 0;  // as the one-result find gives it
    const mwDims shape = zeroByZero ? mwDims{0, 0} : isRowShaped(a) ? mwDims{1, count} : mwDims{count, 1};
    if (cols) *cols = mwArray::fromColumnMajor(shape, std::move(columns));
    return mwArray::fromColumnMajor(shape, std::move(rows));
}

// Distinct values, ascending. NaN never equals itself, so every NaN is a
// value of its own, and they come last; -0 and +0 are one value. An operand
// without elements is returned as it is.
mwArray unique(const mwArray& a) {
    requireValue(a);
    if (a.isEmpty()) return a;
    std::vector<double> v(a.data(), a.data() + a.numel());
    auto firstNaN = std::partition(v.begin(), v.end(), [](double x) { return !std::isnan(x); });
    if (!std::is_sorted(v.begin(), firstNaN)) std::sort(v.begin(), firstNaN);  // often sorted already
    auto last = std::unique(v.begin(), firstNaN);
    last = std::move(firstNaN, v.end(), last);
    v.erase(last, v.end());
    const std::size_t count = v.size();
    mxArray_tag* out = mxCreateArray(a.classID(), isRowShaped(a) ? mwDims{1, count} : mwDims{count, 1});
    std::copy(v.begin(), v.end(), out->data.begin());
    return mwArray(out);
}

// The distinct values of a that are not in b, ascending: a row for a row a, a
// column otherwise, as unique gives them. NaN equals nothing, so every NaN of a
// stays, each once, last.
mwArray setdiff(const mwArray& a, const mwArray& b) {
    requireValue(a);
    requireValue(b);
    std::vector<double> drop;
    drop.reserve(b.numel());
    for (std::size_t k = 0, n = b.numel(); k < n; ++k)
        if (!std::isnan(b.get(k))) drop.push_back(b.get(k));  // a NaN would look equal to every value below
    std::sort(drop.begin(), drop.end());
    std::vector<double> kept;
    kept.reserve(a.numel());
    for (std::size_t k = 0, n = a.numel(); k < n; ++k) {
        const double v = a.get(k);
        if (std::isnan(v) || !std::binary_search(drop.begin(), drop.end(), v)) kept.push_back(v);
    }
    const std::size_t count = kept.size();
    const mwArray left = mwArray::fromColumnMajor(isRowShaped(a) ? mwDims{1, count} : mwDims{count, 1}, std::move(kept));
    return left.isEmpty() ? left : unique(left);
}
