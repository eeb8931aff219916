// MinimalSet and the row reduction behind it, checked against the steps written
// out literally here: dense rows, every k of every column tried, every
// candidate counted over all its columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "include/tolvane.h"
#include "runtime/mwexception.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"
#include "tests/cpp/networks.h"

namespace {

constexpr double kTol = 1e-10;

struct Literal {
    mwArray A;
    double iflag = 0;
    int passes = 0;
};

std::size_t nearZeros(const std::vector<double>& row) {
    std::size_t count = 0;
    for (double x : row) count += std::fabs(x) < kTol;
    return count;
}

// The passes, the scaling and the orientation as they read. A row left with
// no entry above the tolerance throws std::domain_error at the scaling.
Literal literalReduce(const mwArray& rows) {
    const std::size_t R = rows.rows(), n = rows.cols();
    std::vector<std::vector<double>> A(R, std::vector<double>(n));
    for (std::size_t i = 0; i < R; ++i)
        for (std::size_t j = 0; j < n; ++j) A[i][j] = rows.get(i, j);
    Literal out;
    int counter = 1;
    while (out.iflag == 0 && counter < 100) {
        bool changed = false;
        for (std::size_t i = 0; i < R; ++i) {
            std::size_t Nzeros = nearZeros(A[i]);
            for (std::size_t j = 0; j < n; ++j) {
                if (std::fabs(A[i][j]) > kTol) {
                    for (std::size_t k = 0; k < R; ++k) {
                        if (k == i || !(std::fabs(A[k][j]) > kTol)) continue;
                        const double q = A[i][j] / A[k][j];
                        std::vector<double> NewRow(n);
                        for (std::size_t c = 0; c < n; ++c) NewRow[c] = A[i][c] - q * A[k][c];
                        const std::size_t Nzeros_NewRow = nearZeros(NewRow);
                        if (Nzeros < Nzeros_NewRow) {
                            A[i] = NewRow;
                            Nzeros = Nzeros_NewRow;
                            changed = true;
                        }
                    }
                } else {
                    A[i][j] = 0;
                }
            }
        }
        if (!changed) out.iflag = 1;
        ++counter;
        ++out.passes;
    }
    for (std::size_t i = 0; i < R; ++i) {
        double MinValue = kInf;
        bool any = false;
        for (double x : A[i])
            if (std::fabs(x) > kTol) {
                any = true;
                MinValue = std::min(MinValue, std::fabs(x));
            }
        if (!any) throw std::domain_error("row without an entry above the tolerance");
        double total = 0;
        for (double& x : A[i]) {
            x = x / MinValue;
            total += x;
        }
        if (total < 0)
            for (double& x : A[i]) x = -x;
    }
    out.A = mwArray::zeros(R, n);
    double* o = out.A.mutableData();
    for (std::size_t i = 0; i < R; ++i)
        for (std::size_t j = 0; j < n; ++j) o[i + j * R] = A[i][j];
    return out;
}

// Every element bit for bit equal, the sign of a zero and NaN payloads included.
::testing::AssertionResult Identical(const mwArray& got, const mwArray& want) {
    if (got.dims() != want.dims()) return ::testing::AssertionFailure() << "dimensions differ";
    for (std::size_t k = 0; k < got.numel(); ++k) {
        const double g = got.get(k), w = want.get(k);
        if (std::memcmp(&g, &w, sizeof g) != 0)
            return ::testing::AssertionFailure() << "element " << k << " (column-major) is " << g << ", expected " << w;
    }
    return ::testing::AssertionSuccess();
}

// Both ways of reducing the same rows give the same rows and flag.
void expectAgreement(const mwArray& rows) {
    mwArray iflag;
    const mwArray fast = ReduceRows(&iflag, rows);
    const Literal lit = literalReduce(rows);
    EXPECT_TRUE(Identical(fast, lit.A));
    EXPECT_EQ(iflag.scalar(), lit.iflag);
}

// ---- the worked examples ----------------------------------------------------

struct Example {
    const char* name;
    mwArray S, A;
};

TEST(MinimalSet, WorkedExamples) {
    const Example examples[] = {
        // Row 1 at column 1 with pivot row 2 becomes [0 0 1 -1] in pass 1, and
        // keeps its negative entry: its sum is exactly 0.
        {"two reactions in a chain", mwArray::matrix({{1, -1, 0, 0}, {0, 1, -1, -1}}),
         mwArray::matrix({{0, 0, 1, -1}, {1, 1, 0, 1}})},
        // Every candidate has only as many near-zero entries as its row; the
        // scaling divides by 0.5.
        {"equal counts are not taken", mwArray::matrix({{2, 1, 1}}), mwArray::matrix({{-1, 2, 0}, {-1, 0, 2}})},
        {"negated by its sum", mwArray::matrix({{1, 2, 0}, {0, 0, 1}}), mwArray::matrix({{2, -1, 0}})},
        {"full column rank", mwArray::matrix({{1, 0}, {0, 1}}), mwArray::zeros(0, 2)},
        {"all zero", mwArray::zeros(2, 3), mwArray::matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})},
        // One basis row [1e-11 2 1]: only the zeroing and the scaling act.
        {"a single basis row", mwArray::matrix({{1, 0, -1e-11}, {0, 1, -2}}), mwArray::matrix({{0, 2, 1}})},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        mwArray iflag(7.0);
        const mwArray A = MinimalSet(&iflag, e.S);
        EXPECT_TRUE(Same(A, e.A));
        EXPECT_TRUE(Same(iflag, mwArray(1.0)));
        EXPECT_TRUE(Identical(A, literalReduce(ctranspose(null(e.S, mwArray("r")))).A));
    }
}

TEST(MinimalSet, PassCountsOfTheWorkedExamples) {
    EXPECT_EQ(literalReduce(mwArray::matrix({{1, 1, 1, 0}, {1, 1, 0, 1}})).passes, 2);
    EXPECT_EQ(literalReduce(mwArray::matrix({{-0.5, 1, 0}, {-0.5, 0, 1}})).passes, 1);
    EXPECT_EQ(literalReduce(mwArray::zeros(0, 2)).passes, 1);
}

// ---- the tolerance ----------------------------------------------------------

// The basis rows are [d 1 1 0] and [0 1 0 1]. An entry d below the tolerance
// counts as a zero; one of exactly 1e-10 does not, is no pivot, and is set to
// 0 without updating the visit's count, so the candidate [0 0 1 -1], with no
// more zeros than the row now has, is taken; one above it is a pivot and is
// kept, and the scaling divides by it.
TEST(MinimalSet, EntriesAtTheTolerance) {
    struct Case {
        double d;
        mwArray A;
    };
    const Case cases[] = {
        {kTol / 2, mwArray::matrix({{0, 1, 1, 0}, {0, 1, 0, 1}})},
        {kTol, mwArray::matrix({{0, 0, 1, -1}, {0, 1, 0, 1}})},
        {2 * kTol, mwArray::matrix({{1, 1 / (2 * kTol), 1 / (2 * kTol), 0}, {0, 1, 0, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        mwArray iflag;
        const mwArray S = mwArray::matrix({{1, 0, -c.d, 0}, {0, 1, -1, -1}});
        EXPECT_TRUE(Same(MinimalSet(&iflag, S), c.A));
        EXPECT_TRUE(Same(iflag, mwArray(1.0)));
    }
}

// Rows no basis gives, with NaN, infinities, entries at the tolerance and
// signed zeros: NaN is neither a zero nor a pivot and is set to 0 when reached;
// an infinite quotient makes a candidate of NaN and infinities.
TEST(ReduceRows, UnusualEntriesAgreeWithTheLiteralSteps) {
    const double t = kTol;
    const mwArray cases[] = {
        mwArray::matrix({{kNaN, 1, 1, 0}, {0, 1, 0, 1}}),
        mwArray::matrix({{1, 1, 0, 2}, {kNaN, 1, 1, 0}, {3, 0, 1, 1}}),
        mwArray::matrix({{kInf, 1, 1}, {1, 0, 1}, {1, 1, 0}}),
        mwArray::matrix({{1e300, 1, 0, 1}, {2e-10, 1, 1, 0}, {1, 0, 1, 1}}),
        mwArray::matrix({{t, -t, 1, 1}, {1, 1, -t, 1}, {-0.0, 1, 1, -0.0}}),
        mwArray::matrix({{-0.0, 2, -4, 1}, {1, -0.0, 2, 2}, {3, 1, -0.0, 5}}),
    };
    for (const mwArray& rows : cases) expectAgreement(rows);
    mwArray iflag;
    EXPECT_TRUE(Same(ReduceRows(&iflag, cases[0]), mwArray::matrix({{0, 0, 1, -1}, {0, 1, 0, 1}})));
}

// Small integer rows, mostly zero, as network bases are: every pass decision
// and every stored bit the same as the literal steps.
TEST(ReduceRows, RandomSparseRowsAgreeWithTheLiteralSteps) {
    std::mt19937_64 gen(20240601);
    const double values[] = {1, -1, 1, -1, 2, -2, 3, 0.5, -0.25, kTol, 1e-11};
    for (int trial = 0; trial < 300; ++trial) {
        const std::size_t R = 1 + gen() % 12, n = R + gen() % 20;
        mwArray rows = mwArray::zeros(R, n);
        double* x = rows.mutableData();
        for (std::size_t k = 0; k < R * n; ++k)
            if (gen() % 10 < 3) x[k] = values[gen() % (sizeof values / sizeof values[0])];
        for (std::size_t i = 0; i < R; ++i) x[i + (i % n) * R] = 1;  // no row starts out all zero
        SCOPED_TRACE(trial);
        try {
            literalReduce(rows);
        } catch (const std::domain_error&) {
            mwArray iflag;
            EXPECT_THROW(ReduceRows(&iflag, rows), mwException);
            continue;
        }
        expectAgreement(rows);
    }
}

// ---- the pass limit -----------------------------------------------------------

// Rows e_i + e_(i+1) and a last row e_L: row L - p improves only in pass p,
// once the row below it has, so L rows need L - 1 passes that change a row.
mwArray chain(std::size_t L) {
    mwArray rows = mwArray::zeros(L, L);
    double* x = rows.mutableData();
    for (std::size_t i = 0; i < L; ++i) {
        x[i + i * L] = 1;
        if (i + 1 < L) x[i + (i + 1) * L] = 1;
    }
    return rows;
}

TEST(ReduceRows, AtMostNinetyNinePasses) {
    for (std::size_t L : {99, 100, 101}) {
        SCOPED_TRACE(L);
        mwArray iflag;
        const mwArray A = ReduceRows(&iflag, chain(L));
        const Literal lit = literalReduce(chain(L));
        EXPECT_TRUE(Identical(A, lit.A));
        // 98 changing passes and a settled one; 99 changing passes, the last
        // one taking row 1; the limit before row 1 is reached.
        EXPECT_EQ(lit.passes, 99);
        EXPECT_EQ(iflag.scalar(), L == 99 ? 1.0 : 0.0);
        mwArray want = mwArray::zeros(L, L);
        double* w = want.mutableData();
        for (std::size_t i = 0; i < L; ++i) w[i + i * L] = 1;
        if (L == 101) w[0 + 1 * L] = 1;
        EXPECT_TRUE(Same(A, want));
    }
}

// ---- failures -----------------------------------------------------------------

TEST(ReduceRows, RowWithoutAnEntryAboveTheToleranceFailsTheScaling) {
    // Row 1 minus row 2 has two zeros where row 1 had none, and is taken.
    mwArray iflag(7.0);
    try {
        ReduceRows(&iflag, mwArray::matrix({{1, 1}, {1, 1}}));
        FAIL() << "no failure";
    } catch (const mwException& e) {
        EXPECT_STREQ(e.message(), "Matrix dimensions must agree.");
    }
    EXPECT_TRUE(Same(iflag, mwArray(7.0)));
}

TEST(MinimalSet, FailureLeavesTheCallersIflag) {
    // NaN in S; a reduction of S that overflows (row 2 less row 1 is
    // [0 -2e308 1e294]).
    const mwArray inputs[] = {mwArray::matrix({{1, kNaN}}),
                              mwArray::matrix({{1e294, 1e308, 0}, {1e294, -1e308, 1e294}})};
    for (const mwArray& S : inputs) {
        mwArray iflag(7.0);
        EXPECT_THROW(MinimalSet(&iflag, S), mwException);
        EXPECT_TRUE(Same(iflag, mwArray(7.0)));
    }
}

// norm(S, Inf) overflows: at a rank tolerance of 3 * eps * 2e308, [0 1 1]
// would count as zero and no row of the result would satisfy it. An error,
// not the identity that an infinite tolerance gave.
TEST(MinimalSet, NormBeyondTheRangeIsRefused) {
    mwArray iflag(7.0);
    EXPECT_EQ(errorOf([&] { MinimalSet(&iflag, mwArray::matrix({{1e308, 1e308, 0}, {0, 1, 1}})); }),
              "NULL cannot reduce the matrix: the magnitudes of a row sum beyond the largest double.");
    EXPECT_TRUE(Same(iflag, mwArray(7.0)));
}

TEST(MinimalSet, IflagNotRequested) {
    EXPECT_TRUE(Same(MinimalSet(nullptr, mwArray::matrix({{1, 2, 0}, {0, 0, 1}})), mwArray::matrix({{2, -1, 0}})));
}

// ---- real networks ------------------------------------------------------------

// The fast passes against the literal steps, from the run-time's basis of
// each network: every bit of A, and iflag.
TEST(MinimalSet, AgreesWithTheLiteralStepsOnNetworks) {
    const mwArray salmonella = networks::salmonella();
    const mwArray nets[] = {
        networks::eColiCore(),
        networks::compactSubNetwork(salmonella, 2, 600),
        networks::compactSubNetwork(salmonella, 500, 300),
        networks::compactSubNetwork(salmonella, 1200, 200),
        networks::reachedSubNetwork(salmonella, 1, 600, 20),
        networks::reachedSubNetwork(salmonella, 100, 400, 50),
    };
    for (const mwArray& S : nets) {
        SCOPED_TRACE(std::to_string(S.rows()) + " x " + std::to_string(S.cols()));
        mwArray iflag;
        const mwArray A = MinimalSet(&iflag, S);
        const Literal lit = literalReduce(ctranspose(null(S, mwArray("r"))));
        EXPECT_TRUE(Identical(A, lit.A));
        EXPECT_EQ(iflag.scalar(), lit.iflag);
        EXPECT_LE(networks::residual(S, ctranspose(A)), 1e-9 * maxAbs(A));
    }
}

}  // namespace
