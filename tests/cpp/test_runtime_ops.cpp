// The run-time operations the data-preparation modules rely on: sorting,
// indexing, diag, inv, the matrix product, the condition form of ==, zeros and
// the uniform random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/handlers.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

// Runs the matrix operations on small inputs and compares results, shapes and error texts with
// values worked out by hand or by a second, plainer computation. Operations with a second result
// return the first and write the other through a pointer, so a test checks both after one call.
// errorOf runs a callable and hands back its error text, which also stays behind as the last
// error. The random generator is one state for the whole process: its first draws are taken before
// the tests run, and later tests reseed it before they compare values.
const char* const kIndexExceeds = "Index exceeds matrix dimensions.";
const char* const kBadSubscript = "Subscript indices must either be real positive integers or logicals.";
const char* const kInner = "Inner matrix dimensions must agree.";

}  // namespace

// ---- sort ------------------------------------------------------------------

TEST(Sort, AscendingStableWithOneBasedPositions) {
    mwArray pos;
    // The two 1s stand at positions 2 and 4 and the two 3s at 1 and 5; a sort that is not stable
    // could swap either pair and still return the right values.
    EXPECT_TRUE(Same(sort(&pos, mwArray::row({3, 1, 2, 1, 3})), mwArray::row({1, 1, 2, 3, 3})));
    EXPECT_TRUE(Same(pos, mwArray::row({2, 4, 3, 1, 5})));  // equal values keep their input order
}

TEST(Sort, NaNComesAfterEveryNumber) {
    mwArray pos;
    // NaN compares false with everything, so a plain less-than is no valid ordering here. The two
    // NaNs go behind Inf and keep their own order, positions 1 and 4.
    mwArray y = sort(&pos, mwArray::column({kNaN, 2, -kInf, kNaN, kInf, 1}));
    EXPECT_TRUE(Same(y, mwArray::column({-kInf, 1, 2, kInf, kNaN, kNaN})));
    EXPECT_TRUE(Same(pos, mwArray::column({3, 6, 2, 5, 1, 4})));
}

TEST(Sort, WorksAlongTheFirstNonSingletonDimension) {
    mwArray pos;
    // A matrix: every column on its own, positions counted within the column.
    mwArray y = sort(&pos, mwArray::matrix({{3, 1}, {1, 2}, {2, 0}}));
    // Column 1 holds 3, 1, 2, so its positions are 2, 3, 1; column 2 holds 1, 2, 0 and gives 3, 1,
    // 2. Rows are not kept together.
    EXPECT_TRUE(Same(y, mwArray::matrix({{1, 0}, {2, 1}, {3, 2}})));
    EXPECT_TRUE(Same(pos, mwArray::matrix({{2, 3}, {3, 1}, {1, 2}})));

    // pos still holds the 3-by-2 result from above, so this also shows that an empty input
    // replaces it with an empty of the same shape.
    for (const mwArray& empty : {mwArray::zeros(0, 0), mwArray::zeros(1, 0), mwArray::zeros(0, 3)}) {
        EXPECT_TRUE(Same(sort(&pos, empty), empty));
        EXPECT_TRUE(Same(pos, empty));
    }
    EXPECT_TRUE(Same(sort(&pos, mwArray(4.0)), mwArray(4.0)));
    EXPECT_TRUE(Same(pos, mwArray(1.0)));
}

// ---- indexing --------------------------------------------------------------

TEST(Index, LinearReadTakesTheShapeOfAVectorSourceOrOfTheIndex) {
    mwArray rowSource = mwArray::row({10, 20, 30}), colSource = mwArray::column({10, 20, 30});
    // The arguments are start, step and end: 3, then 2, then 1.
    mwArray back = colon(mwArray(3.0), mwArray(-1.0), mwArray(1.0));
    EXPECT_TRUE(Same(back, mwArray::row({3, 2, 1})));
    // The index is a column but the source is a row, and the source decides: the result is a row.
    EXPECT_TRUE(Same(rowSource(mwArray::column({3, 1})), mwArray::row({30, 10})));
    EXPECT_TRUE(Same(colSource(back), mwArray::column({30, 20, 10})));
    EXPECT_TRUE(Same(colSource(colon()), colSource));
    // A matrix source gives the index's shape, counting in column-major order.
    mwArray a = mwArray::matrix({{1, 2}, {3, 4}});
    // Stored by columns the elements are 1, 3, 2, 4, so the subscripts 4, 1, 2 pick 4, 1, 3.
    EXPECT_TRUE(Same(a(mwArray::row({4, 1, 2})), mwArray::row({4, 1, 3})));
    EXPECT_TRUE(Same(a(colon()), mwArray::column({1, 3, 2, 4})));
    // An empty index gives an empty result.
    EXPECT_EQ(rowSource(mwArray::zeros(1, 0)).numel(), 0u);
}

TEST(Index, TwoDimensionalReadWithWholeDimension) {
    mwArray a = mwArray::matrix({{1, 2, 3}, {4, 5, 6}});
    EXPECT_TRUE(Same(a(mwArray(2.0), colon()), mwArray::row({4, 5, 6})));
    EXPECT_TRUE(Same(a(colon(), mwArray(3.0)), mwArray::column({3, 6})));
    // Replicating row 1: the subscript ones(3, 1) repeats it.
    EXPECT_TRUE(Same(mwArray::row({7, 8})(ones(mwArray(3.0), mwArray(1.0)), colon()),
                     mwArray::matrix({{7, 8}, {7, 8}, {7, 8}})));
    // No rows are selected, but the whole second dimension keeps its 3 columns, hence 0-by-3 and
    // not 0-by-0.
    EXPECT_TRUE(Same(a(mwArray::zeros(0, 1), colon()), mwArray::zeros(0, 3)));
}

TEST(Index, ReadsOutsideTheMatrixOrWithBadSubscriptsAreErrors) {
    mwArray a = mwArray::matrix({{1, 2}, {3, 4}});
    EXPECT_EQ(errorOf([&] { a(mwArray(5.0)); }), kIndexExceeds);
    // Row 3 of column 1 would be linear element 3, which exists. Each subscript has to be checked
    // against its own dimension, not just the final offset.
    EXPECT_EQ(errorOf([&] { a(mwArray(3.0), mwArray(1.0)); }), kIndexExceeds);
    EXPECT_EQ(errorOf([&] { a(mwArray(1.0), mwArray(3.0)); }), kIndexExceeds);
    // Zero and negatives lie below the first subscript, 1.5 is no integer, and NaN slips through
    // checks written as a single comparison.
    for (double bad : {0.0, -1.0, 1.5, kNaN}) {
        EXPECT_EQ(errorOf([&] { a(mwArray(bad)); }), kBadSubscript) << bad;
        EXPECT_EQ(errorOf([&] { a(mwArray(bad), mwArray(1.0)); }), kBadSubscript) << bad;
    }
    EXPECT_EQ(mclLastError(), kBadSubscript);
}

TEST(Index, WritesCopyASharedMatrixFirst) {
    mwArray a = mwArray::zeros(2, 3);
    // Both names now stand for the same value; the writes below must show in a and leave this one
    // all zeros.
    mwArray shared = a;
    a.set(mwArray(2.0), colon(), mwArray::row({4, 5, 6}));
    a.set(mwArray(1.0), mwArray(1.0), mwArray(9.0));
    EXPECT_TRUE(Same(a, mwArray::matrix({{9, 0, 0}, {4, 5, 6}})));
    EXPECT_TRUE(Same(shared, mwArray::zeros(2, 3)));
    // Linear subscript 6 is the last of the 2-by-3 elements in column-major order: row 2, column
    // 3, which get addresses from zero as (1, 2).
    a.set(mwArray(6.0), mwArray(-1.0));
    EXPECT_EQ(a.get(1, 2), -1);
    // Two values cannot fill a row of three columns; only a single value is spread over the row.
    EXPECT_EQ(errorOf([&] { a.set(mwArray(1.0), colon(), mwArray::row({1, 2})); }),
              "Subscripted assignment dimension mismatch.");
    EXPECT_EQ(errorOf([&] { a.set(mwArray(0.0), colon(), mwArray(1.0)); }), kBadSubscript);
    // A vector grows when written past its end.
    mwArray v = mwArray::row({1});
    // Element 2 was never written, so growing from length 1 to 3 has to fill it with 0.
    v.set(mwArray(3.0), mwArray(7.0));
    EXPECT_TRUE(Same(v, mwArray::row({1, 0, 7})));
}

TEST(Index, ARowRepeatedOnManyRowsReadsAsItsRepeats) {
    // 300 x 40: large enough that the repeats are written out only when read.
    const std::size_t n = 300, c = 40;
    mwArray source = mwArray::zeros(2, c);
    // With two rows, 1 + 2 * j is the offset of row 2 in column j. Row 1 stays zero, so reading
    // the wrong row shows up at once.
    for (std::size_t j = 0; j < c; ++j) source.mutableData()[1 + 2 * j] = 0.5 * static_cast<double>(j) - 3;
    const mwArray rows = times(mwArray(2.0), ones(mwArray(double(n)), mwArray(1.0)));
    // Builds the full matrix element by element, without the indexing under test, so it can serve
    // as the reference.
    auto expected = [&] {
        mwArray e = mwArray::zeros(n, c);
        double* d = e.mutableData();
        for (std::size_t j = 0; j < c; ++j)
            for (std::size_t i = 0; i < n; ++i) d[i + j * n] = source.get(1, j);
        return e;
    };

    mwArray r = source(rows, colon());
    // A non-null pendingRow means the value is still held as one row. Without that the checks
    // below would pass without testing the delayed form, so the test stops here.
    ASSERT_NE(r.pendingRow(), nullptr);
    EXPECT_TRUE(Same(r - mwArray::zeros(n, c), expected()));  // taken from the row, not written out
    EXPECT_NE(r.pendingRow(), nullptr);
    EXPECT_TRUE(Same(r, expected()));  // the first read writes it out
    EXPECT_EQ(r.pendingRow(), nullptr);

    // A write into a shared one leaves the other holder's value as it was.
    r = source(rows, colon());
    // r was assigned afresh because the comparison above wrote the old one out; here both holders
    // share repeats that are still unwritten when the write arrives.
    mwArray shared = r;
    r.set(mwArray(1.0), mwArray(1.0), mwArray(99.0));
    mwArray e = expected();
    EXPECT_TRUE(Same(shared, e));
    e.set(mwArray(1.0), mwArray(1.0), mwArray(99.0));
    EXPECT_TRUE(Same(r, e));

    // Every operation that reads elements sees the repeats.
    EXPECT_TRUE(Same(sum(source(rows, colon())), sum(expected())));
    EXPECT_TRUE(Same(ctranspose(source(rows, colon())), ctranspose(expected())));
    // Row 7 of the repeats is row 2 of the source, as is every other row.
    EXPECT_TRUE(Same(source(rows, colon())(mwArray(7.0), colon()), source(mwArray(2.0), colon())));
    // Column 7 holds 0.5 * 6 - 3 = 0, so its quotients are 0 / 0 = NaN, while the other columns
    // give 1. Both sides must agree on the NaNs too.
    EXPECT_TRUE(Same(rdivide(source(rows, colon()), source(rows, colon())), rdivide(expected(), expected())));

    // Threads reading one such value at once all see it written out whole.
    const mwArray once = source(rows, colon());
    std::vector<std::thread> readers;
    // Ints rather than bools: std::vector<bool> packs its elements into shared words, and threads
    // writing neighbouring flags would race.
    std::vector<int> same(4, 0);
    // t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < 4; ++t) readers.emplace_back([&, t] { same[t] = Same(once, expected()) ? 1 : 0; });
    for (std::thread& th : readers) th.join();
    EXPECT_EQ(same, std::vector<int>(4, 1));
}

// ---- diag, inv, the matrix product -----------------------------------------

TEST(Diag, VectorToSquareMatrixAndBack) {
    mwArray d = diag(mwArray::row({2, -3, 5}));
    EXPECT_TRUE(Same(d, mwArray::matrix({{2, 0, 0}, {0, -3, 0}, {0, 0, 5}})));
    EXPECT_TRUE(Same(diag(mwArray::column({2, -3})), mwArray::matrix({{2, 0}, {0, -3}})));
    EXPECT_TRUE(Same(diag(d), mwArray::column({2, -3, 5})));
    // A matrix need not be square: 2-by-3 has min(2, 3) = 2 diagonal entries.
    EXPECT_TRUE(Same(diag(mwArray::matrix({{1, 2, 3}, {4, 5, 6}})), mwArray::column({1, 5})));
    EXPECT_TRUE(Same(diag(mwArray(4.0)), mwArray(4.0)));
    EXPECT_TRUE(Same(diag(mwArray::zeros(1, 0)), mwArray::zeros(0, 0)));
}

TEST(Inv, GeneralInverse) {
    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7; -2, 4} / 10. Tenths have no
    // exact binary form, hence the tolerance below.
    mwArray r = inv(mwArray::matrix({{4, 7}, {2, 6}}));
    mwArray expected = mwArray::matrix({{0.6, -0.7}, {-0.2, 0.4}});
    ASSERT_EQ(r.dims(), expected.dims());
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(r.get(k), expected.get(k), 1e-15);
    // The diagonal case has no path of its own, yet gives the reciprocals.
    mwArray d = inv(diag(mwArray::row({2, 4, 0.5})));
    // All entries and their reciprocals are powers of two, so no rounding occurs and an exact
    // comparison holds.
    EXPECT_TRUE(Same(d, mwArray::matrix({{0.5, 0, 0}, {0, 0.25, 0}, {0, 0, 2}})));
    EXPECT_TRUE(Same(inv(mwArray::zeros(0, 0)), mwArray::zeros(0, 0)));
    EXPECT_EQ(errorOf([] { inv(mwArray::zeros(2, 3)); }), "Matrix must be square.");
}

TEST(Inv, ExactlySingularWarnsAndGivesNonFiniteEntries) {
    // A zero on the diagonal, a second row twice the first, and all zeros: in each, elimination
    // meets a pivot of exactly 0, not a merely tiny one.
    for (const mwArray& singular : {diag(mwArray::row({1, 0, 2})), mwArray::matrix({{1, 2}, {2, 4}}),
                                    mwArray::zeros(2, 2)}) {
        // The warning goes to standard output and is no error, so the capture has to surround the
        // call and the call must return normally.
        testing::internal::CaptureStdout();
        mwArray r;
        EXPECT_NO_THROW(r = inv(singular));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Warning: Matrix is singular to working precision."), std::string::npos) << out;
        ASSERT_EQ(r.dims(), singular.dims());
        // Off-diagonal entries count as well: a single finite one fails the test.
        for (double v : values(r)) EXPECT_FALSE(std::isfinite(v));
    }
}

TEST(Mtimes, ProductAndItsShapes) {
    mwArray a = mwArray::matrix({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_TRUE(Same(a * mwArray::column({1, -1}), mwArray::column({-1, -1, -1})));
    EXPECT_TRUE(Same(mwArray::column({1, 1}) * mwArray::row({7, 8, 9}), mwArray::matrix({{7, 8, 9}, {7, 8, 9}})));
    EXPECT_TRUE(Same(mwArray(2.0) * a, mwArray::matrix({{2, 4}, {6, 8}, {10, 12}})));
    // p-by-q times q-by-0 is p-by-0; p-by-0 times 0-by-q sums nothing.
    EXPECT_TRUE(Same(a * mwArray::zeros(2, 0), mwArray::zeros(3, 0)));
    // No rows on the left leaves no rows in the product, but the column count still comes from the
    // right operand.
    EXPECT_TRUE(Same(mwArray::zeros(0, 2) * mwArray::matrix({{1, 2}, {3, 4}}), mwArray::zeros(0, 2)));
    EXPECT_TRUE(Same(mwArray::zeros(3, 0) * mwArray::zeros(0, 2), mwArray::zeros(3, 2)));
    // No rows: x * x' is 0-by-0 (the symmetric path must not touch storage).
    EXPECT_TRUE(Same(mwArray::zeros(0, 2) * mwArray::zeros(2, 0), mwArray::zeros(0, 0)));
    EXPECT_EQ(errorOf([&] { a * a; }), kInner);
    // The inner sizes are 2 and 3. An empty operand does not excuse the mismatch.
    EXPECT_EQ(errorOf([&] { a * mwArray::zeros(3, 0); }), kInner);
    EXPECT_EQ(mclLastError(), kInner);
}

// ---- eqBool, zeros ----------------------------------------------------------

TEST(EqBool, TrueOnlyWhenEveryElementHoldsAndNotEmpty) {
    struct Case {
        mwArray a;
        bool expected;
    };
    // Each value is compared with 2. NaN equals nothing, and the empties are false although no
    // element of theirs differs, so "no mismatch found" is not enough.
    const Case cases[] = {
        {mwArray(2.0), true},  {mwArray::row({2, 2}), true}, {mwArray::column({2, 2, 2}), true},
        {mwArray(2.5), false}, {mwArray(kNaN), false},       {mwArray::row({2, 3}), false},
        {mwArray(), false},    {mwArray::zeros(1, 0), false}, {mwArray(-2.0), false},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(eqBool(cases[k].a, mwArray(2.0)), cases[k].expected) << "case " << k;
    EXPECT_TRUE(eqBool(mwArray::row({1, 2}), mwArray::row({1, 2})));
    EXPECT_EQ(errorOf([] { eqBool(mwArray::row({1, 2}), mwArray::row({1, 2, 3})); }),
              "Matrix dimensions must agree.");
}

TEST(Zeros, SizesFromCounts) {
    mwArray z = zeros(mwArray(2.0), mwArray(3.0));
    EXPECT_TRUE(Same(z, mwArray::matrix({{0, 0, 0}, {0, 0, 0}})));
    EXPECT_TRUE(Same(zeros(mwArray(0.0), mwArray(3.0)), mwArray::zeros(0, 3)));
    // A negative count is taken as 0, not reported as an error.
    EXPECT_TRUE(Same(zeros(mwArray(-1.0), mwArray(2.0)), mwArray::zeros(0, 2)));
    EXPECT_TRUE(Same(zeros(mwArray(0.0), mwArray(0.0)), mwArray::zeros(0, 0)));
}

TEST(Size, TwoOutputsGiveRowsAndTheColumnsOfTheRest) {
    mwArray cols;
    EXPECT_TRUE(Same(size(&cols, mwArray::zeros(3, 4)), mwArray(3.0)));
    EXPECT_TRUE(Same(cols, mwArray(4.0)));
    // With one output for the columns, the later dimensions are folded together: 3 * 4 = 12.
    EXPECT_TRUE(Same(size(&cols, mwArray::zeros({2, 3, 4})), mwArray(2.0)));
    EXPECT_TRUE(Same(cols, mwArray(12.0)));
    EXPECT_TRUE(Same(size(nullptr, mwArray::zeros(0, 5)), mwArray(0.0)));
}

// ---- the uniform generator --------------------------------------------------

namespace {

// The generator's documented start: std::mt19937_64 at its default seed,
// each value the top 53 bits of one output times 2^-53.
constexpr std::uint64_t kInitialSeed = 5489u;

// A separate statement of the draw rule to compare rand with. The shift by 11 leaves 64 - 11 = 53
// bits, which a double holds exactly; k = 2^52 gives 0.5. A k of 0 is skipped and another output
// taken, so 0 is never returned, and the largest value is 1 - 2^-53.
std::vector<double> referenceDraws(std::uint64_t seed, std::size_t n) {
    std::mt19937_64 engine(seed);
    std::vector<double> out;
    while (out.size() < n) {
        std::uint64_t k = engine() >> 11;
        if (k != 0) out.push_back(static_cast<double>(k) * 0x1.0p-53);
    }
    return out;
}

// The first draws of this process, taken before any test runs.
std::vector<double>& firstDraws() {
    // A static inside the function is built on first use, so it does not depend on the order in
    // which globals are initialised.
    static std::vector<double> draws;
    return draws;
}

// Google Test runs an environment's SetUp before the first test, whatever the test order or
// filter. It also takes ownership of the registered object, which is why nothing here deletes it.
class FreshGenerator : public ::testing::Environment {
public:
    void SetUp() override {
        // If the tests are repeated in one process SetUp can run again, when the generator has
        // already moved on; the draws of the first run are then kept.
        if (firstDraws().empty()) firstDraws() = values(rand(mwArray(4.0), mwArray(1.0)));
    }
};
::testing::Environment* const freshGenerator = ::testing::AddGlobalTestEnvironment(new FreshGenerator);

}  // namespace

TEST(Rand, AFreshProcessStartsInTheDocumentedState) {
    EXPECT_EQ(firstDraws(), referenceDraws(kInitialSeed, 4));
    // Seeding with the initial seed must bring back the very state the process started in, not
    // just a similar one.
    mclRandSeed(kInitialSeed);
    EXPECT_EQ(values(rand(mwArray(4.0), mwArray(1.0))), firstDraws());
}

TEST(Rand, DrawsAreStrictlyInsideTheUnitIntervalWith53Bits) {
    mclRandSeed(12345);
    mwArray r = rand(mwArray(20000.0), mwArray(1.0));
    ASSERT_TRUE(Same(size(r), mwArray::row({20000, 1})));
    double total = 0;
    bool lowBitSeen = false;
    for (double v : values(r)) {
        ASSERT_GT(v, 0.0);
        ASSERT_LT(v, 1.0);
        // Multiplying by a power of two only changes the exponent, so this step is exact and the
        // floor test sees the true bits.
        double scaled = v * 0x1.0p53;
        ASSERT_EQ(scaled, std::floor(scaled));  // a multiple of 2^-53
        // An odd multiple of 2^-53 needs the lowest bit; a generator with 52 bits would give even
        // multiples only.
        lowBitSeen = lowBitSeen || std::fmod(scaled, 2.0) == 1.0;
        total += v;
    }
    EXPECT_TRUE(lowBitSeen);  // all 53 bits are used, not 52
    // The mean of 20000 uniform draws has a standard deviation of about 0.29 / 141 = 0.002, so
    // 0.01 is about five of them, and the fixed seed makes the outcome repeatable.
    EXPECT_NEAR(total / 20000, 0.5, 0.01);
}

TEST(Rand, EveryDrawAdvancesTheStateInColumnMajorOrder) {
    mclRandSeed(7);
    mwArray block = rand(mwArray(2.0), mwArray(3.0));
    ASSERT_TRUE(Same(size(block), mwArray::row({2, 3})));
    mclRandSeed(7);
    // One draw followed by five must equal the 2-by-3 block: how the draws are split into calls
    // does not matter.
    std::vector<double> one = values(rand(mwArray(1.0), mwArray(1.0)));
    std::vector<double> rest = values(rand(mwArray(5.0), mwArray(1.0)));
    one.insert(one.end(), rest.begin(), rest.end());
    EXPECT_EQ(values(block), one);
    EXPECT_EQ(values(block), referenceDraws(7, 6));
    // Two calls in a row continue the stream rather than repeat it.
    EXPECT_NE(values(rand(mwArray(3.0), mwArray(1.0))), values(rand(mwArray(3.0), mwArray(1.0))));
    // Empty sizes draw nothing.
    mclRandSeed(7);
    EXPECT_TRUE(Same(rand(mwArray(0.0), mwArray(1.0)), mwArray::zeros(0, 1)));
    EXPECT_TRUE(Same(rand(mwArray(3.0), mwArray(0.0)), mwArray::zeros(3, 0)));
    // After two empty requests the next draw is still the first one for seed 7.
    EXPECT_EQ(rand(mwArray(1.0), mwArray(1.0)).get(0), referenceDraws(7, 1)[0]);
}

TEST(Rand, ConcurrentCallsShareOneStreamWithoutLosingDraws) {
    constexpr int kThreads = 4, kCalls = 50, kEach = 40;
    mclRandSeed(99);
    // Each thread appends to its own vector and the outer one is never resized, so only the
    // generator itself is contended.
    std::vector<std::vector<double>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int c = 0; c < kCalls; ++c) {
                std::vector<double> v = values(rand(mwArray(double(kEach)), mwArray(1.0)));
                drawn[t].insert(drawn[t].end(), v.begin(), v.end());
            }
        });
    for (std::thread& th : threads) th.join();
    std::vector<double> all;
    for (const auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
    std::vector<double> expected = referenceDraws(99, all.size());
    // Which thread gets which part of the stream varies from run to run, so the 4 * 50 * 40 = 8000
    // values are compared as sorted sets; a repeated or skipped draw still leaves a difference.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);  // every draw taken exactly once, none repeated
}
