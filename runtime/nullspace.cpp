// The rational null-space basis, from the reduced row echelon form.
//
// The elimination is Gauss-Jordan with the pivot of largest magnitude in each
// column, on a dense row-major copy. Network matrices are sparse, so each
// update is restricted to what can change: a row whose entry in the pivot
// column is exactly zero is left alone, and a row that is updated is updated
// only in the columns where the pivot row is nonzero. Both skip operations of
// the form x - m * 0 or x - 0 * p, which leave every value as it is (at most
// the sign of a zero differs), so the values, the pivots and the rank decisions
// are those of the full elimination.
//
// No value of the elimination may overflow: an infinity among the reduced
// entries is no rounding of the exact reduced form (divided by it, a row's
// finite entries all become 0, and an infinity less an infinity is NaN), so
// the basis built from it would be wrong without any sign of it. The input is
// finite and no step divides by zero, so an overflow first leaves an
// infinity, which no column search passes over, and every later step keeps
// what is not finite (x - f * p is not finite when any of the three is not).
// So the reduced form is looked over once, at the end; and a column zeroed as
// negligible, the one place where a value is overwritten, is looked over for
// a NaN first.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// The reduced row echelon form of an m x n matrix: the rows in echelon order
// (rowAt[p] is the storage row at position p) and the pivot columns, ascending;
// the first pivots.size() positions hold the pivot rows.
struct Echelon {
    std::size_t m = 0, n = 0;
    std::vector<double> rows;  // row-major
    std::vector<std::size_t> rowAt;
    std::vector<std::size_t> pivots;

    double* row(std::size_t position) { return rows.data() + rowAt[position] * n; }
};

[[noreturn]] void overflows() {
    mclError("NULL cannot reduce the matrix: its reduced row echelon form overflows.");
}

// The rank tolerance: max(m, n) * eps * norm(a, inf), evaluated from the left.
// Where that norm overflows, so would the reduction's rank decisions: the
// tolerance would be at least eps * DBL_MAX (about 4e292), every row of
// ordinary magnitude would count as zero, and the basis would satisfy none of
// their equations (a tolerance that overflows itself makes it the identity).
// Such a matrix is refused with an error.
double rankTolerance(const mwArray& a) {
    const double normInf = norm(a, mwArray(std::numeric_limits<double>::infinity())).scalar();
    if (!std::isfinite(normInf))
        mclError("NULL cannot reduce the matrix: the magnitudes of a row sum beyond the largest double.");
    return static_cast<double>(std::max(a.rows(), a.cols())) * std::numeric_limits<double>::epsilon() * normInf;
}

// Entries of magnitude at or below the rank tolerance count as zero when a
// column is searched for its pivot.
Echelon rref(const mwArray& a) {
    Echelon e;
    e.m = a.rows();
    e.n = a.cols();
    const std::size_t m = e.m, n = e.n;
    const double tol = rankTolerance(a);
    e.rows.resize(m * n);
    const double* x = a.data();
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) e.rows[i * n + j] = x[i + j * m];
    e.rowAt.resize(m);
    for (std::size_t i = 0; i < m; ++i) e.rowAt[i] = i;

    std::vector<std::size_t> support;  // the nonzero columns of the pivot row
    std::size_t i = 0;                 // the next pivot position
    for (std::size_t j = 0; j < n && i < m; ++j) {
        // The largest magnitude in the column below the pivot rows; the first
        // position on ties.
        std::size_t best = i;
        double largest = std::fabs(e.row(i)[j]);
        for (std::size_t p = i + 1; p < m; ++p) {
            const double v = std::fabs(e.row(p)[j]);
            if (v > largest) {
                largest = v;
                best = p;
            }
        }
        if (largest <= tol) {
            for (std::size_t p = i; p < m; ++p) {  // negligible: zeroed, no pivot
                if (std::isnan(e.row(p)[j])) overflows();
                e.row(p)[j] = 0;
            }
            continue;
        }
        // The entries left of j are zero in both rows, so swapping whole rows is
        // swapping their parts from column j on.
        std::swap(e.rowAt[i], e.rowAt[best]);
        double* pivotRow = e.row(i);
        const double pivot = pivotRow[j];
        support.clear();
        for (std::size_t c = j; c < n; ++c) {
            pivotRow[c] = pivotRow[c] / pivot;  // divided, not multiplied by the reciprocal; pivotRow[j] is 1
            if (pivotRow[c] != 0) support.push_back(c);
        }
        for (std::size_t p = 0; p < m; ++p) {
            if (p == i) continue;
            double* r = e.row(p);
            const double f = r[j];
            if (f == 0) continue;
            for (std::size_t c : support) r[c] = r[c] - f * pivotRow[c];  // r[j] becomes f - f * 1 = +0
        }
        e.pivots.push_back(j);
        ++i;
    }
    for (double v : e.rows)
        if (!std::isfinite(v)) overflows();
    return e;
}

}  // namespace

// The basis: one column per non-pivot column f, ascending, holding 1 in row f,
// 0 in the rows of the other non-pivot columns and, in the row of each pivot
// column, the negated entry of the reduced form in that pivot's row and column f.
mwArray null(const mwArray& a, const mwArray& option) {
    requireValue(a);
    requireValue(option);
    if (!option.isText() || option.text() != "r")
        mclError("NULL computes the rational basis only: the option must be 'r'.");
    if (a.ndims() > 2) mclError("Matrix operations are not defined for arrays of more than two dimensions.");
    for (std::size_t k = 0; k < a.numel(); ++k)
        if (!std::isfinite(a.get(k))) mclError("Input to NULL must not contain NaN or Inf.");

    if (a.isEmpty()) {
        // No rows or no columns: no pivot, so the basis is the identity of the
        // columns, made without a reduction whose bookkeeping would grow with
        // the other dimension.
        const std::size_t n = a.cols();
        mwArray z = mwArray::zeros(n, n);
        double* out = z.isEmpty() ? nullptr : z.mutableData();
        for (std::size_t c = 0; out && c < n; ++c) out[c + c * n] = 1;
        return z;
    }
    Echelon e = rref(a);
    const std::size_t n = e.n, r = e.pivots.size();
    std::vector<std::size_t> freeColumns;
    freeColumns.reserve(n - r);
    for (std::size_t c = 0, s = 0; c < n; ++c) {
        if (s < r && e.pivots[s] == c) ++s;
        else freeColumns.push_back(c);
    }
    mwArray z = mwArray::zeros(n, n - r);
    if (z.isEmpty()) return z;
    double* out = z.mutableData();
    for (std::size_t t = 0; t < freeColumns.size(); ++t) {
        double* column = out + t * n;
        column[freeColumns[t]] = 1;
        for (std::size_t s = 0; s < r; ++s) column[e.pivots[s]] = -e.row(s)[freeColumns[t]];
    }
    return z;
}
