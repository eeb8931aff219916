// The run-time pieces that cross-validation relies on: arrays of three
// dimensions and their subscripted writes, the row writes that build tables a
// row at a time, sortrows, prod, the absent input, and text output (disp, the
// named display, the last error text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/frame.h"
#include "runtime/handlers.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

// Grows arrays by subscripted writes, sorts and multiplies them, reads absent inputs and prints
// values, comparing each outcome with a literal array or text. Most write tests apply several
// writes to the same array, so a later expectation depends on the ones before it. Expected
// three-dimensional arrays are given in storage order, and printed text is captured around the
// call that prints it. Failed calls are checked by their error text, which stays readable
// afterwards as the last error.
const mwArray one(1.0), two(2.0), three(3.0);
const char* const kMismatch = "Subscripted assignment dimension mismatch.";
const char* const kIndexExceeds = "Index exceeds matrix dimensions.";

// data runs down the rows first, then across the columns, then through the pages, so its length
// must be the product of dims.
mwArray cube(const mwDims& dims, std::vector<double> data) { return mwArray::fromColumnMajor(dims, std::move(data)); }

}  // namespace

// ---- three subscripts ---------------------------------------------------------

TEST(ThreeSubscripts, EntriesOfTheValueGoAlongTheThirdDimension) {
    mwArray a;
    // The array is still 0-by-0, so the whole third dimension has no length of its own yet; the
    // value supplies it, 3.
    a.set(one, one, colon(), mwArray::column({3, 1, 2}));
    EXPECT_TRUE(Same(a, cube({1, 1, 3}, {3, 1, 2})));
    // A row or a column: its entries, in order, along the pages.
    a.set(two, one, colon(), mwArray::row({7, 8, 9}));
    // Page by page the columns are (3, 7), (1, 8) and (2, 9): the new row lands between the old
    // entries in storage, so growing has to move them.
    EXPECT_TRUE(Same(a, cube({2, 1, 3}, {3, 7, 1, 8, 2, 9})));
    EXPECT_EQ(errorOf([&] { a.set(one, one, colon(), mwArray::row({1, 2})); }), kMismatch);
    // A single value into a fresh array makes one entry: it stays two-dimensional.
    mwArray b;
    // There are no pages to fill yet, so the colon stands for just one.
    b.set(one, one, colon(), mwArray(4.0));
    EXPECT_TRUE(Same(b, mwArray(4.0)));
}

TEST(ThreeSubscripts, ASingleValueFillsEveryEntryThatExists) {
    // The leave-one-out pattern: the prediction to every page of (i, j, :),
    // then the true class to page 2.
    mwArray d;
    d.set(one, one, colon(), mwArray(5.0));
    // Writing to page 2 is what adds the page; page 1 keeps its 5.
    d.set(one, one, two, mwArray(7.0));
    EXPECT_TRUE(Same(d, cube({1, 1, 2}, {5, 7})));
    // The colon now covers the two pages that exist, so the new column gets 4 in both.
    d.set(one, two, colon(), mwArray(4.0));
    EXPECT_TRUE(Same(d, cube({1, 2, 2}, {5, 4, 7, 4})));
    d.set(one, two, two, mwArray(9.0));
    d.set(two, one, colon(), mwArray(3.0));  // a new row: the rest of it zeros
    // Page 1 is {5, 4; 3, 0} and page 2 is {7, 9; 3, 0}: the 3 reaches both pages, and column 2 of
    // the new row is zero.
    EXPECT_TRUE(Same(d, cube({2, 2, 2}, {5, 3, 4, 0, 7, 3, 9, 0})));
}

TEST(ThreeSubscripts, WritesCopyASharedArrayAndReadsCheckTheExtent) {
    mwArray a = cube({2, 1, 2}, {1, 2, 3, 4});
    const mwArray shared = a;
    a.set(two, one, two, mwArray(40.0));
    EXPECT_TRUE(Same(shared, cube({2, 1, 2}, {1, 2, 3, 4})));
    // With the single subscript last, the third dimension drops away and a plain column is left;
    // in the next check the pages are what is read, so the result stays 1-by-1-by-2.
    EXPECT_TRUE(Same(a(colon(), one, two), mwArray::column({3, 40})));
    EXPECT_TRUE(Same(a(two, one, colon()), cube({1, 1, 2}, {2, 40})));
    EXPECT_EQ(errorOf([&] { a(one, one, three); }), kIndexExceeds);
    // A two-dimensional array has one page.
    const mwArray m = mwArray::matrix({{1, 2}, {3, 4}});
    EXPECT_TRUE(Same(m(colon(), two, one), mwArray::column({2, 4})));
    EXPECT_EQ(errorOf([&] { m(one, one, two); }), kIndexExceeds);
}

TEST(ThreeSubscripts, SizeAndLengthSeeEveryDimension) {
    const mwArray a = cube({3, 2, 2}, std::vector<double>(12, 1.0));
    EXPECT_TRUE(Same(size(a), mwArray::row({3, 2, 2})));
    // The length is the largest dimension, 3, not the 12 elements.
    EXPECT_EQ(lengthInt(a), 3);
}

// ---- row writes -----------------------------------------------------------------

TEST(RowWrite, TablesGrowARowAtATime) {
    struct Case {
        const char* name;
        mwArray start, row;
        double k;
        mwArray expected;
    };
    // Each case writes row to row k of start. An empty start has no width and takes that of the
    // row; otherwise the width is fixed and only the number of rows may grow.
    const Case cases[] = {
        {"a 0 x 0 table takes the length of the row", mwArray(), mwArray::row({1, 2, 3}), 1,
         mwArray::row({1, 2, 3})},
        {"one past the last row appends", mwArray::row({1, 2, 3}), mwArray::row({4, 5, 6}), 2,
         mwArray::matrix({{1, 2, 3}, {4, 5, 6}})},
        {"a column as the row", mwArray::row({1, 2}), mwArray::column({7, 8}), 2, mwArray::matrix({{1, 2}, {7, 8}})},
        {"a single value fills the row", mwArray::row({1, 2}), mwArray(0.5), 2, mwArray::matrix({{1, 2}, {0.5, 0.5}})},
        {"a 0 x 0 table takes a row of zero width", mwArray(), mwArray::zeros(1, 0), 1, mwArray::zeros(1, 0)},
        {"rows of zero width take further rows of zero width", mwArray::zeros(2, 0), mwArray::zeros(1, 0), 3,
         mwArray::zeros(3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so the write goes to a copy.
        mwArray a = c.start;
        a.set(mwArray(c.k), colon(), c.row);
        EXPECT_TRUE(Same(a, c.expected));
    }
    mwArray a = mwArray::row({1, 2, 3});
    EXPECT_EQ(errorOf([&] { a.set(two, colon(), mwArray::row({1, 2})); }), kMismatch);
    mwArray z = mwArray::zeros(2, 0);
    // A single value fits any width, zero included. Nothing is stored, yet the table still gains
    // its third row.
    EXPECT_EQ(errorOf([&] { z.set(three, colon(), mwArray::row({1})); }), "(no error)")
        << "a single value stores nothing in a row of zero width";
    EXPECT_TRUE(Same(z, mwArray::zeros(3, 0)));
}

// ---- sortrows ---------------------------------------------------------------------

TEST(Sortrows, StableOnTheKeyWithThePermutation) {
    const mwArray table = mwArray::matrix({{3, 75}, {5, 75}, {7, 25}, {9, 25}});
    mwArray ind;
    EXPECT_TRUE(Same(sortrows(&ind, table, two), mwArray::matrix({{7, 25}, {9, 25}, {3, 75}, {5, 75}})));
    // The keys are 75, 75, 25, 25: rows 3 and 4 come first, and within equal keys the input order
    // stays.
    EXPECT_TRUE(Same(ind, mwArray::column({3, 4, 1, 2})));
    EXPECT_TRUE(Same(table(ind, colon()), sortrows(nullptr, table, two)));
    // NaN after every number; a second key breaks ties of the first.
    const mwArray t2 = mwArray::matrix({{1, kNaN}, {2, 3}, {0, 3}, {4, -1}});
    sortrows(&ind, t2, two);
    // The keys NaN, 3, 3, -1 give 4, 2, 3, 1; rows 2 and 3 tie and keep their order.
    EXPECT_TRUE(Same(ind, mwArray::column({4, 2, 3, 1})));
    sortrows(&ind, t2, mwArray::row({2, 1}));
    // Column 1 now settles that tie: row 3 holds 0 and row 2 holds 2, so row 3 goes first.
    EXPECT_TRUE(Same(ind, mwArray::column({4, 3, 2, 1})));
}

TEST(Sortrows, ATableWithoutRowsIsReturnedAsItIs) {
    // Two of these have no column 2, yet the key is no error, because without rows it is never
    // read.
    for (const mwArray& empty : {mwArray(), mwArray::zeros(0, 1), mwArray::zeros(0, 2)}) {
        // Starts as 9 so that a permutation left unwritten would be noticed.
        mwArray ind = mwArray(9.0);
        EXPECT_TRUE(Same(sortrows(&ind, empty, two), empty));
        EXPECT_TRUE(Same(ind, mwArray::zeros(0, 1)));
    }
    EXPECT_EQ(errorOf([] { sortrows(nullptr, mwArray::column({1, 2}), two); }), kIndexExceeds);
    EXPECT_EQ(errorOf([] { sortrows(nullptr, mwArray::column({1, 2}), mwArray(0.0)); }),
              "Column numbers for SORTROWS must be positive integers.");
}

// ---- prod --------------------------------------------------------------------------

TEST(Prod, ProductOfAVectorAndOneForEmpty) {
    EXPECT_TRUE(Same(prod(mwArray::row({2, 3, 4})), mwArray(24.0)));
    EXPECT_TRUE(Same(prod(mwArray::column({2, 0, 4})), mwArray(0.0)));
    // The product of no factors is 1, for 0-by-0 as well as 1-by-0.
    EXPECT_TRUE(Same(prod(mwArray()), mwArray(1.0)));
    EXPECT_TRUE(Same(prod(mwArray::zeros(1, 0)), mwArray(1.0)));
}

// ---- absent inputs -----------------------------------------------------------------

TEST(AbsentInput, CountsEndAtTheFirstAbsentInput) {
    const mwArray a(1.0), x = mwArray::absent();
    EXPECT_EQ(nargin(a, a, a), 3);
    EXPECT_EQ(nargin(a, a, x), 2);
    // The third argument is present but lies behind the gap, so it is not counted.
    EXPECT_EQ(nargin(a, x, a), 1) << "counted up to the first absent one";
    EXPECT_EQ(nargin(x), 0);
    EXPECT_TRUE(x.isAbsent());
    EXPECT_FALSE(mwArray::uninitialized().isAbsent()) << "uninitialised is not absent";
}

TEST(AbsentInput, EveryReadIsAnErrorNamingTheInput) {
    // A Var carries its name along with its value; the error text below takes 'num' from here.
    Var num("num", mclAbsentArgument());
    const std::string undefined = "Undefined function or variable 'num'.";
    testing::internal::CaptureStdout();
    // Conversion, indexing and whole are separate ways to read the value, and each has to make the
    // check itself.
    EXPECT_EQ(errorOf([&] { mwArray v = num; }), undefined);
    EXPECT_EQ(errorOf([&] { mwArray v = num(one); }), undefined);
    EXPECT_EQ(errorOf([&] { num.whole(); }), undefined);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "an error, not the uninitialised-variable warning";
    EXPECT_EQ(mclLastError(), undefined);
    num = 5.0;  // assigning replaces it
    EXPECT_TRUE(Same(num, mwArray(5.0)));
}

// ---- text output ---------------------------------------------------------------------

TEST(Display, DispAndTheNamedDisplay) {
    struct Case {
        const char* name;
        // Printing is wrapped in a function so that it happens in the loop, after the capture has
        // begun, and not while the table is built.
        std::function<void()> show;
        std::string printed;
    };
    // The texts are compared byte for byte, blanks included. Columns share one width, three more
    // than the longest entry: 0.5000 has six characters, so each column takes nine, and -Inf makes
    // it seven.
    const Case cases[] = {
        {"disp of a text", [] { disp(mwArray("Error while doing cross validation")); },
         "Error while doing cross validation\n"},
        {"disp of an empty value prints nothing", [] { disp(mwArray()); }, ""},
        {"disp of an empty text prints nothing", [] { disp(mwArray("")); }, ""},
        {"disp of an uninitialised value prints nothing", [] { disp(mwArray::uninitialized()); }, ""},
        {"disp of numbers: right-aligned columns", [] { disp(mwArray::matrix({{1, 25}, {-3, 0.5}})); },
         "        1       25\n       -3   0.5000\n"},
        {"the named display of a number", [] { mclPrintArray(mwArray(12.0), "iteration"); }, "iteration = 12\n"},
        {"the named display of an empty value", [] { mclPrintArray(mwArray::zeros(1, 0), "x"); }, "x = []\n"},
        {"the named display of a matrix", [] { mclPrintArray(mwArray::row({1, kNaN, -kInf}), "v"); },
         "v =\n      1    NaN   -Inf\n"},
        {"pages of three dimensions", [] { disp(cube({1, 1, 2}, {2, 1e-6})); },
         "(:,:,1) =\n   2\n(:,:,2) =\n   1.0000e-06\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        c.show();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
}

TEST(Display, LasterrGivesTheLastErrorText) {
    // Element 3 of two. errorOf catches the error, but its text must outlive that for lasterr to
    // return it.
    EXPECT_EQ(errorOf([] { mwArray::row({1, 2})(three); }), kIndexExceeds);
    const mwArray text = lasterr();
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.text(), kIndexExceeds);
}
