// The elimination passes of MinimalSet over the rows of A, computed on the
// rows' supports.
//
// One pass visits the rows i = 1..R in order; a visit walks the columns
// j = 1..n of row i, and at every entry above the tolerance it tries, for every
// other row k (ascending) whose entry in column j is above the tolerance, the
// candidate A(i,:) - (A(i,j) / A(k,j)) * A(k,:), taking it when it has strictly
// more entries below the tolerance than the visit's count (counted when the
// visit began, updated on each replacement). An entry not above the tolerance
// (NaN included) is set to 0 when the walk reaches it, without updating the
// count. Rows are rewritten in place, so a visit sees the rows before it as
// this pass left them.
//
// What makes it fast, with every stored value bit for bit that of the literal
// steps:
// - Only row i changes during its visit, so the other rows' supports (their
//   nonzero columns) and, per column, the set of rows whose entry there is
//   above the tolerance are exact for the whole visit; they are rebuilt for
//   row i when its visit ends. The k loop runs over that set only.
// - A candidate differs from row i only on row k's support: elsewhere its entry
//   is A(i,c) - q * (+-0), of the same magnitude as A(i,c) for a finite q. So its
//   count is row i's count corrected on row k's support alone. (A quotient that
//   is not finite, possible only once values overflow, is counted on the whole
//   row.)
// - A candidate that is taken is written as the literal row operation over all
//   n columns, so even the signs of zeros are those of the literal steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/mwarray.h"

class EliminationPasses {
public:
    // rows: A, R x n.
    EliminationPasses(const mwArray& rows, double tolerance);

    // One pass; true when any row was replaced.
    bool pass();

    // The rows as the passes left them, R x n.
    mwArray rows() const;

private:
    double* row(std::size_t i) { return a_.data() + i * n_; }
    // Rebuild row i's support and its bits in the pivot sets.
    void index(std::size_t i);
    // The signed change of row i's count of near-zero entries that the
    // candidate row i - q * row k makes (q finite).
    std::ptrdiff_t gain(const double* ri, std::size_t k, double q) const;
    std::size_t countNearZero(const double* r) const;
    std::size_t countCandidate(const double* ri, const double* rk, double q) const;

    std::size_t R_, n_, words_;
    double tol_;
    std::vector<double> a_;                          // row-major R x n
    std::vector<std::vector<std::uint32_t>> support_;  // per row: columns with a nonzero entry, ascending
    std::vector<std::uint64_t> pivotRows_;           // per column: bit set over rows, entry above tol
};
