// The per-gene kernel of unif, and its first stage on its own for the tests.
//
// The kernel computes, column by column, what the first stage of unif gets
// from the run-time's whole-matrix operations and its per-gene loop: the
// column statistics of the filtering, the autoscaling of the kept columns and
// their sums of squares. Every value comes from the same operations in the
// same order as the run-time's (a mean or a deviation adds the terms from the
// first row to the last; a row times a column adds its products in order,
// from 0), so every criterion, and with it every result, ordering and tie of
// unif, is that of the steps as written.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/mwarray.h"

// The registers the kernel computes in: the widest the processor has (AVX2
// or SSE2), or SSE2 alone, or AVX2 if the processor has it; the tests ask for
// each. The results are the same.
enum class KernelRegisters { best, sse2, avx2 };

// The samples of each class j = 1, 2, ..., count: the positions in tree
// before m whose label equals j exactly, ascending. A class of fewer than two
// samples adds exactly 0 to a within-class sum (which is never -0), so only
// the others are kept.
struct Classes {
    std::vector<std::size_t> members;  // class by class
    std::vector<std::size_t> start;    // class k holds members[start[k] .. start[k + 1])
    bool operator==(const Classes& o) const { return members == o.members && start == o.start; }
};
Classes membersOf(const mwArray& tree, double count, std::size_t m);
// The classes of the class loop, j in colon(1, nc), for genes of m samples,
// with the run-time's errors of the loop's steps: those of colon(1, nc), and
// the index error for a member past the last row.
Classes classesOf(const mwArray& tree, const mwArray& nc, std::size_t m);

// What the first stage needs of every column of a matrix of two or more rows,
// from one visit of the column: std(data) and max(data), the means, and each
// column's criterion (see criteria()) as if it were kept, for the given classes.
struct ColumnSummary {
    mwArray deviation, maximum;  // 1 x n rows: N - 1 normalisation; NaN skipped unless all NaN
    std::vector<double> mean, criterion;
};
ColumnSummary summarise(const mwArray& data, const Classes& classes,
                        KernelRegisters registers = KernelRegisters::best);

// The criteria of the listed columns (0-based) of an m-row column-major
// matrix x, each first autoscaled as (x - mean) / deviation with its own mean
// and deviation: t - w over w, t the total and w the within-class sum of
// squares, Inf where w is exactly 0. A 1 x columns.size() row.
mwArray criteria(const double* x, std::size_t m, const std::vector<std::size_t>& columns,
                 const std::vector<double>& mean, const std::vector<double>& deviation, const Classes& classes,
                 KernelRegisters registers = KernelRegisters::best);

// The first stage of unif: cda_cri, the 1 x na row of criteria of the kept
// genes (the empty matrix when none is kept); index receives the kept column
// numbers of data, ascending.
mwArray unifCriteria(mwArray* index, const mwArray& data, const mwArray& tree, const mwArray& threshold);
