// Operations on arrays that hold no elements but whose other dimensions are
// huge (2^48 columns, or 2^50 beyond the first dimension): each does what it
// does on a small empty array, at once. A loop that walked the columns or
// pages of such an array would not finish in the lifetime of the test run, so
// a hang here is the failure; nothing is timed. Where the result itself has
// elements (the sum of 0 x 2^48 along its first dimension is 1 x 2^48 zeros),
// running out of memory is the answer, and it comes at once too: 2^48 doubles
// take 2^51 bytes, more than the 2^47 of an x86-64 process's address space, so
// no system grants them, however freely it overcommits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "include/tolvane.h"
#include "runtime/handlers.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

constexpr std::size_t kHuge = std::size_t{1} << 48;
constexpr std::size_t kFew = 4;  // kFew * kHuge columns beyond the first dimension of E3

const char* const kOutOfMemory = "Out of memory.";

mwArray emptyOf(const mwDims& dims, mxClassID cls = mxDOUBLE_CLASS) { return mwArray(mxCreateArray(cls, dims)); }

// No rows and 2^48 columns; its transpose; its text; no rows and 4 x 2^48
// beyond; 4 rows, no columns and 2^48 pages.
const mwArray E = emptyOf({0, kHuge});
const mwArray T = emptyOf({kHuge, 0});
const mwArray Etext = emptyOf({0, kHuge}, mxCHAR_CLASS);
const mwArray E3 = emptyOf({0, kFew, kHuge});
const mwArray R3 = emptyOf({kFew, 0, kHuge});

const mwArray none = mwArray::zeros(1, 0), one(1.0), two(2.0), three(3.0), five(5.0), empty;

// A copy of a with one indexed write made into it.
mwArray written(mwArray a, const std::function<void(mwArray&)>& write) {
    write(a);
    return a;
}

struct Case {
    const char* name;
    std::function<mwArray()> compute;
    mwArray expected;  // class, dimensions and elements
};

void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mwArray got;
        EXPECT_EQ(errorOf([&] { got = c.compute(); }), "(no error)");
        EXPECT_TRUE(Same(got, c.expected));
    }
}

struct Failing {
    const char* name;
    std::function<void()> call;
    const char* message;
};

void expectErrors(const std::vector<Failing>& cases) {
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call), c.message);
    }
}

}  // namespace

TEST(EmptyOperands, IndexedReads) {
    expectAll({
        {"E(:)", [] { return E(colon()); }, emptyOf({0, 1})},
        {"E([])", [] { return E(none); }, emptyOf({1, 0})},
        {"E([], :)", [] { return E(none, colon()); }, E},
        {"E(:, :)", [] { return E(colon(), colon()); }, E},
        {"T(:, :)", [] { return T(colon(), colon()); }, T},
        {"E3([], :)", [] { return E3(none, colon()); }, emptyOf({0, kFew * kHuge})},
        {"E3(:, :, :)", [] { return E3(colon(), colon(), colon()); }, E3},
        {"E3(:, 1, :)", [] { return E3(colon(), one, colon()); }, emptyOf({0, 1, kHuge})},
        {"R3(:, :, :)", [] { return R3(colon(), colon(), colon()); }, R3},
        {"text E([], :)", [] { return Etext(none, colon()); }, Etext},
    });
    expectErrors({
        {"E(1, :)", [] { E(one, colon()); }, "Index exceeds matrix dimensions."},
        {"E(0, :)", [] { E(mwArray(0.0), colon()); },
         "Subscript indices must either be real positive integers or logicals."},
    });
}

TEST(EmptyOperands, IndexedWrites) {
    expectAll({
        {"E([], :) = 5", [] { return written(E, [](mwArray& a) { a.set(none, colon(), five); }); }, E},
        {"E(:, :) = E", [] { return written(E, [](mwArray& a) { a.set(colon(), colon(), E); }); }, E},
        // The class changes to the value's: the target is copied, with its no elements.
        {"text E([], :) = 5", [] { return written(Etext, [](mwArray& a) { a.set(none, colon(), five); }); }, E},
        {"text E([]) = []", [] { return written(Etext, [](mwArray& a) { a.set(none, none); }); }, E},
        {"E3([], :, :) = 5", [] { return written(E3, [](mwArray& a) { a.set(none, colon(), colon(), five); }); }, E3},
        {"text E3 with 5 at no rows",
         [] {
             return written(emptyOf({0, kFew, kHuge}, mxCHAR_CLASS),
                            [](mwArray& a) { a.set(none, colon(), colon(), five); });
         },
         E3},
        {"R3(:, :, :) = 5", [] { return written(R3, [](mwArray& a) { a.set(colon(), colon(), colon(), five); }); }, R3},
    });
    expectErrors({
        // A row of elements in a table of 2^48 columns is a result with elements.
        {"E(1, :) = 5", [] { written(E, [](mwArray& a) { a.set(one, colon(), five); }); }, kOutOfMemory},
    });
}

TEST(EmptyOperands, ConcatenationAndTranspose) {
    expectAll({
        {"[E; E]", [] { return vertcat({E, E}); }, E},
        {"[E, E]", [] { return horzcat({E, E}); }, emptyOf({0, 2 * kHuge})},
        {"[T; T]", [] { return vertcat({T, T}); }, emptyOf({2 * kHuge, 0})},
        {"[T, empty, T]", [] { return horzcat({T, empty, T}); }, T},
        {"E'", [] { return ctranspose(E); }, T},
        {"T'", [] { return ctranspose(T); }, E},
    });
    expectErrors({
        {"[E, T]", [] { horzcat({E, T}); },
         "All matrices on a row in the bracketed expression must have the same number of rows."},
        {"E3'", [] { ctranspose(E3); }, "Matrix operations are not defined for arrays of more than two dimensions."},
    });
}

TEST(EmptyOperands, ReductionsAlongEveryDimension) {
    expectAll({
        {"sum(E, 2)", [] { return sum(E, two); }, emptyOf({0, 1})},
        {"sum(E3, 2)", [] { return sum(E3, two); }, emptyOf({0, 1, kHuge})},
        {"sum(E3, 3)", [] { return sum(E3, three); }, emptyOf({0, kFew})},
        {"sum(R3, 1)", [] { return sum(R3, one); }, emptyOf({1, 0, kHuge})},
        {"sum(T)", [] { return sum(T); }, emptyOf({1, 0})},
        {"prod(T)", [] { return prod(T); }, emptyOf({1, 0})},
        {"any(T)", [] { return any(T); }, emptyOf({1, 0})},
        {"mean(T)", [] { return mean(T); }, emptyOf({1, 0})},
        {"stdev(T)", [] { return stdev(T); }, emptyOf({1, 0})},
        {"cumsum(E)", [] { return cumsum(E); }, E},
        {"max(E)", [] { return max(E); }, E},
        {"min(E3)", [] { return min(E3); }, E3},
        {"max(E3, [], 2)", [] { return max(nullptr, E3, empty, two); }, emptyOf({0, 1, kHuge})},
        {"positions of min(E, [], 2)",
         [] {
             mwArray at;
             min(&at, E, empty, two);
             return at;
         },
         emptyOf({0, 1})},
        {"max(R3, [], 3)", [] { return max(nullptr, R3, empty, three); }, emptyOf({kFew, 0})},
    });
    expectErrors({
        {"sum(E)", [] { sum(E); }, kOutOfMemory},
        {"mean(E)", [] { mean(E); }, kOutOfMemory},
        {"stdev(E)", [] { stdev(E); }, kOutOfMemory},
        {"prod(E)", [] { prod(E); }, kOutOfMemory},
        {"any(E)", [] { any(E); }, kOutOfMemory},
        {"sum(T, 2)", [] { sum(T, two); }, kOutOfMemory},
    });
}

TEST(EmptyOperands, ElementwiseOperationsWithScalarExpansion) {
    expectAll({
        {"E + 1", [] { return E + one; }, E},
        {"1 - E", [] { return one - E; }, E},
        {"E .* E", [] { return times(E, E); }, E},
        {"E ./ 2", [] { return rdivide(E, two); }, E},
        {"E == E", [] { return E == E; }, E},
        {"E > 0", [] { return E > mwArray(0.0); }, E},
        {"!E", [] { return !E; }, E},
        {"E && 1", [] { return E && one; }, E},
        {"abs(E)", [] { return abs(E); }, E},
        {"sqrt(E)", [] { return sqrt(E); }, E},
        {"atan2(E, 1)", [] { return atan2(E, one); }, E},
        {"max(E, 2)", [] { return max(E, two); }, E},
        {"min(3, E3)", [] { return min(three, E3); }, E3},
        {"isnan(E)", [] { return isnan(E); }, E},
        {"floor(E3)", [] { return floor(E3); }, E3},
        {"betainc(E, 1, 2)", [] { return betainc(E, one, two); }, E},
        {"E == 1 and E as conditions", [] { return mwArray::row({eqBool(E, one) ? 1.0 : 0.0, tobool(E) ? 1.0 : 0.0}); },
         mwArray::row({0, 0})},
    });
    expectErrors({
        {"E + T", [] { (void)(E + T); }, "Matrix dimensions must agree."},
        {"max(E, T)", [] { max(E, T); }, "Matrix dimensions must agree."},
    });
}

TEST(EmptyOperands, SortingFindingAndSets) {
    expectAll({
        {"sort(E)", [] { return sort(E); }, E},
        {"positions of sort(E3)",
         [] {
             mwArray at;
             sort(&at, E3);
             return at;
         },
         E3},
        {"sortrows(E, 1)", [] { return sortrows(nullptr, E, one); }, E},
        {"sortrows(T, [])", [] { return sortrows(nullptr, T, none); }, T},
        {"find(E)", [] { return find(E); }, emptyOf({0, 1})},
        {"find(T)", [] { return find(T); }, emptyOf({0, 1})},
        {"rows of find(E)", [] { return find(nullptr, E); }, emptyOf({0, 1})},
        {"columns of find(E3)",
         [] {
             mwArray columns;
             find(&columns, E3);
             return columns;
         },
         emptyOf({0, 1})},
        {"unique(E)", [] { return unique(E); }, E},
        {"setdiff(E, T)", [] { return setdiff(E, T); }, emptyOf({0, 1})},
        {"setdiff(1:3, E)", [] { return setdiff(mwArray::row({1, 2, 3}), E); }, mwArray::row({1, 2, 3})},
    });
    expectErrors({
        {"sortrows(T, 1)", [] { sortrows(nullptr, T, one); }, "Index exceeds matrix dimensions."},
        // The permutation of 2^48 rows is a result with elements.
        {"the permutation of sortrows(T, [])",
         [] {
             mwArray at;
             sortrows(&at, T, none);
         },
         kOutOfMemory},
    });
}

TEST(EmptyOperands, NormsProductsAndDecompositions) {
    expectAll({
        {"norm(E)", [] { return norm(E); }, mwArray(0.0)},
        {"norm(T, 1)", [] { return norm(T, one); }, mwArray(0.0)},
        {"norm(E, Inf)", [] { return norm(E, mwArray(kInf)); }, mwArray(0.0)},
        {"E * T", [] { return E * T; }, mwArray::zeros(0, 0)},
        {"2 * E", [] { return two * E; }, E},
        {"E / 2", [] { return E / two; }, E},
        {"pinv(E)", [] { return pinv(E); }, T},
        {"svd(E)", [] { return svd(E); }, emptyOf({0, 1})},
        {"diag(E)", [] { return diag(E); }, emptyOf({0, 1})},
        {"corrcoef(T)", [] { return corrcoef(T); }, mwArray::zeros(0, 0)},
        {"null(T, 'r')", [] { return null(T, mwArray("r")); }, mwArray::zeros(0, 0)},
        {"null of 0 x 3", [] { return null(mwArray::zeros(0, 3), mwArray("r")); },
         mwArray::matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})},
    });
    expectErrors({
        {"T * E", [] { (void)(T * E); }, kOutOfMemory},
        {"E' * E", [] { (void)(ctranspose(E) * E); }, kOutOfMemory},
        {"corrcoef(E)", [] { corrcoef(E); }, kOutOfMemory},
        {"V of svd(E)",
         [] {
             mwArray S, V;
             svd(&S, &V, E);
         },
         kOutOfMemory},
        {"null(E, 'r'), the identity of 2^48 columns", [] { null(E, mwArray("r")); }, kOutOfMemory},
        {"inv(E)", [] { inv(E); }, "Matrix must be square."},
        {"eig(E)", [] { eig(nullptr, E); }, "Matrix must be square."},
    });
}

TEST(EmptyOperands, ConstructionAndSize) {
    expectAll({
        {"zeros(0, 2^48)", [] { return zeros(mwArray(0.0), mwArray(static_cast<double>(kHuge))); }, E},
        {"ones(2^48, 0)", [] { return ones(mwArray(static_cast<double>(kHuge)), mwArray(0.0)); }, T},
        {"rand(0, 2^48)", [] { return rand(mwArray(0.0), mwArray(static_cast<double>(kHuge))); }, E},
        {"size(E3)", [] { return size(E3); }, mwArray::row({0, kFew, kHuge})},
        {"length(R3)", [] { return length(R3); }, mwArray(0.0)},
        {"hist(E, 3)", [] { return hist(nullptr, E, three); }, mwArray::row({0, 0, 0})},
    });
    // Dimensions beyond the first whose product is no count: its columns
    // would wrap around, although it holds no element.
    const std::size_t big = std::size_t{1} << 31;
    expectErrors({
        {"0 x 2^31 x 2^31 x 2^31", [big] { emptyOf({0, big, big, big}); },
         "Maximum variable size allowed by the program is exceeded."},
    });
    EXPECT_EQ(emptyOf({0, big, big}).cols(), big * big) << "2^62 columns are still counted";
    // Wherever the 0 stands, the product is judged the same. The orders are
    // made by rotation, not written out: GCC 12 with AVX-512 builds the
    // constant {x, x, x, 0} of four 64-bit values as {x, x, x, x}.
    for (mwDims dims : {mwDims{0, big, big, big}, mwDims{0, big, big}}) {
        const bool counted = dims.size() == 3;
        for (std::size_t shift = 0; shift < dims.size(); ++shift) {
            std::rotate(dims.begin(), dims.begin() + 1, dims.end());
            SCOPED_TRACE(testing::PrintToString(dims));
            if (counted) EXPECT_EQ(emptyOf(dims).dims(), dims);
            else EXPECT_EQ(errorOf([&] { emptyOf(dims); }), "Maximum variable size allowed by the program is exceeded.");
        }
    }
}

TEST(EmptyOperands, DisplayAndPrinting) {
    testing::internal::CaptureStdout();
    disp(E);
    disp(Etext);
    mclPrintArray(E3, "x");
    fprintf(mwArray("[%d]\n"), E);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x = []\n[]\n");
}

TEST(EmptyOperands, Modules) {
    expectAll({
        {"dist([], E)", [] { return dist(empty, E); }, E},
        {"range(E)", [] { return range(E); }, E},
        {"msort(E)", [] { return msort(nullptr, E); }, emptyOf({1, 0})},
        {"v of basic_pca(E)",
         [] {
             mwArray v;
             basic_pca(&v, nullptr, nullptr, E);
             return v;
         },
         T},
        {"pca_model(E, T, [], 0)", [] { return pca_model(nullptr, E, T, empty, mwArray(0.0)); }, mwArray::zeros(0, 0)},
        {"ReduceRows(E)", [] { return ReduceRows(nullptr, E); }, E},
    });
    expectErrors({
        // Results with elements: the column means of 2^48 genes, a column of
        // 2^48 ones to centre their rows, 2^48 random keys.
        {"autosc(E)", [] { autosc(nullptr, nullptr, E); }, kOutOfMemory},
        {"mncn(T)", [] { mncn(nullptr, T); }, kOutOfMemory},
        {"unif(E)", [] { unif(nullptr, nullptr, nullptr, E, mwArray::row({1, 1, 2, 2}), mwArray(-kInf), mwArray(0.95)); },
         kOutOfMemory},
        {"cda_svd(E)", [] { cda_svd(nullptr, E, mwArray::row({1, 2})); }, kOutOfMemory},
        // A loop over 2^48 rows: its range 1:2^48 is formed before the first pass.
        {"calcang(T, 10, 1, 2)", [] { calcang(nullptr, nullptr, T, mwArray(10.0), one, two); }, kOutOfMemory},
        {"shuffle(T)", [] { shuffle(T); }, kOutOfMemory},
    });
}

// The call that was seen never to return: cross-validation of data with no
// samples and 2^31 - 1 x 2^31 - 1 genes beyond them (and of 2^48 genes). Its
// gene selection asks for the deviation of every gene, which no memory holds:
// cval's own failure, at once.
TEST(EmptyOperands, CrossValidationOfNoSamples) {
    const std::size_t most = 2147483647;
    for (const mwDims& dims : {mwDims{0, most, most}, mwDims{0, kHuge}}) {
        mclSetLastError("the previous error");
        mwArray determ, genes_cross, percentage;
        testing::internal::CaptureStdout();
        const mwArray error_rate =
            cval(&determ, &genes_cross, &percentage, emptyOf(dims), mwArray::row({1, 1, 1, 2, 2, 2}), mwArray(-kInf),
                 mwArray(0.95), one, two, two);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error while doing cross validation\nOut of memory.\n")
            << "exhausted memory names itself, not the error before it";
        for (const mwArray& r : {error_rate, determ, genes_cross, percentage}) EXPECT_TRUE(Same(r, mwArray::zeros(0, 0)));
    }
}
