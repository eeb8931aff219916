// Indexed writes that grow an array one row, column, page or element at a
// time: the values are those of a fresh array of the final size written once,
// the storage moves only when its spare capacity runs out, and an array with
// spare rows reads, copies and shares as any other.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/mwarray.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

using M = mwArray;

M num(double v) { return M(v); }

// An array built by `n` writes, and what it must hold after write k (1-based):
// its whole value, and its row k as a(k, :) reads it.
struct Loop {
    const char* name;
    std::function<void(M& a, double k)> write;
    std::function<M(double k)> whole;
    std::function<M(double k)> row;
};

// rows x cols, column-major, from f(r, c) with 1-based r and c.
M table(std::size_t rows, std::size_t cols, const std::function<double(double, double)>& f) {
    std::vector<double> v(rows * cols);
    for (std::size_t c = 0; c < cols; ++c)
        for (std::size_t r = 0; r < rows; ++r) v[r + c * rows] = f(double(r + 1), double(c + 1));
    return M::fromColumnMajor({rows, cols}, v);
}

const std::vector<Loop>& loops() {
    static const std::vector<Loop> all = {
        {"a(k) = k on a row",
         [](M& a, double k) { a.set(num(k), num(k)); },
         [](double k) { return table(1, std::size_t(k), [](double, double c) { return c; }); },
         [](double k) { return k == 1 ? M(1.0) : M(); }},
        {"a(k, 1) = k on a column",
         [](M& a, double k) { a.set(num(k), num(1), num(k)); },
         [](double k) { return table(std::size_t(k), 1, [](double r, double) { return r; }); },
         [](double k) { return M(k); }},
        {"a(k, :) = [k, -k, 2k]",
         [](M& a, double k) { a.set(num(k), colon(), M::row({k, -k, 2 * k})); },
         [](double k) {
             return table(std::size_t(k), 3, [](double r, double c) { return c == 1 ? r : c == 2 ? -r : 2 * r; });
         },
         [](double k) { return M::row({k, -k, 2 * k}); }},
        {"a(2k, :) = [k, k], rows between left 0",
         [](M& a, double k) { a.set(num(2 * k), colon(), M::row({k, k})); },
         [](double k) {
             return table(std::size_t(2 * k), 2, [](double r, double) { return int(r) % 2 ? 0 : r / 2; });
         },
         [](double k) { return int(k) % 2 ? M::row({0, 0}) : M::row({k / 2, k / 2}); }},
        {"a(:, k) = [k; -k]",
         [](M& a, double k) { a.set(colon(), num(k), M::column({k, -k})); },
         [](double k) { return table(2, std::size_t(k), [](double r, double c) { return r == 1 ? c : -c; }); },
         [](double k) { return k <= 2 ? table(1, std::size_t(k), [k](double, double c) { return k == 1 ? c : -c; })
                                      : M(); }},
        {"a(k, j) = 10k + j for j = 1..3",
         [](M& a, double k) {
             for (double j = 1; j <= 3; ++j) a.set(num(k), num(j), num(10 * k + j));
         },
         [](double k) { return table(std::size_t(k), 3, [](double r, double c) { return 10 * r + c; }); },
         [](double k) { return M::row({10 * k + 1, 10 * k + 2, 10 * k + 3}); }},
        {"a(k, j, :) = [k, j] for j = 1..2, then a(k, 1, 2) = -k",
         [](M& a, double k) {
             for (double j = 1; j <= 2; ++j) a.set(num(k), num(j), colon(), M::row({k, j}));
             a.set(num(k), num(1), num(2), num(-k));
         },
         [](double k) {
             std::vector<double> v;
             for (double p = 1; p <= 2; ++p)
                 for (double j = 1; j <= 2; ++j)
                     for (double r = 1; r <= k; ++r) v.push_back(p == 1 ? r : j == 1 ? -r : j);
             return M::fromColumnMajor({std::size_t(k), 2, 2}, v);
         },
         [](double k) { return M::row({k, k, -k, 2}); }},
    };
    return all;
}

void PrintTo(const Loop& loop, std::ostream* os) { *os << loop.name; }

class GrowthLoop : public ::testing::TestWithParam<Loop> {};

TEST_P(GrowthLoop, GivesAtEveryStepWhatAFreshArrayWouldHold) {
    const Loop& loop = GetParam();
    constexpr double kWrites = 300;
    M a;  // the empty 0 x 0 matrix
    M snapshot;
    for (double k = 1; k <= kWrites; ++k) {
        loop.write(a, k);
        // Row k as the indexed read gives it, with the spare rows in place.
        const M expectedRow = loop.row(k);
        if (!expectedRow.isEmpty()) {
            ASSERT_TRUE(Same(a(num(k), colon()), expectedRow)) << "write " << k;
        }
        if (k == 100) snapshot = a;  // a second holder: the writes after it copy, once
        if (k == 7 || k == 150) {
            ASSERT_TRUE(Same(a, loop.whole(k))) << "write " << k;  // every element read out
        }
    }
    EXPECT_TRUE(Same(a, loop.whole(kWrites)));
    EXPECT_TRUE(Same(snapshot, loop.whole(100))) << "a holder taken before later writes keeps its value";
}

INSTANTIATE_TEST_SUITE_P(Writes, GrowthLoop, ::testing::ValuesIn(loops()),
                         [](const ::testing::TestParamInfo<Loop>& info) { return "case" + std::to_string(info.index); });

// The storage of an array grown a row or an element at a time moves only
// when its spare capacity runs out: some twenty times for 5000 writes, not
// 5000 (each move copies the whole array).
TEST(Growth, StorageMovesOnlyWhenItsCapacityRunsOut) {
    struct Case {
        const char* name;
        std::function<void(M&, double)> write;
    };
    const Case cases[] = {
        {"a(k, :) = v", [](M& a, double k) { a.set(num(k), colon(), M::row({k, k, k, k})); }},
        {"a(k) = v", [](M& a, double k) { a.set(num(k), num(k)); }},
        {"a(:, k) = v", [](M& a, double k) { a.set(colon(), num(k), M::column({k, k})); }},
        {"a(k, j, :) = v", [](M& a, double k) { a.set(num(k), num(1), colon(), M::row({k, -k})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M a;
        int moves = 0;
        const double* at = nullptr;
        for (double k = 1; k <= 5000; ++k) {
            c.write(a, k);
            const double* now = mwColumns(a).data();
            moves += now != at;
            at = now;
        }
        EXPECT_LE(moves, 40);
    }
}

// A value with spare rows is like any other to those who hold it: a copy
// shares it until one of them writes, and threads that read its rows while
// another reads all its elements (which moves its columns together) all see
// the same values.
TEST(Growth, SpareRowsAreInvisibleToOtherHoldersAndToConcurrentReaders) {
    M a;
    for (double k = 1; k <= 1000; ++k) a.set(num(k), colon(), M::row({k, -k, k * k}));
    const M expected = table(1000, 3, [](double r, double c) { return c == 1 ? r : c == 2 ? -r : r * r; });

    M b = a;
    b.set(num(3), num(2), num(0.5));
    b.set(num(1001), colon(), M::row({1, 2, 3}));
    EXPECT_TRUE(Same(a(num(3), colon()), M::row({3, -3, 9})));
    EXPECT_EQ(b.rows(), 1001u);

    std::vector<std::thread> readers;
    std::vector<int> same(5, 1);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (double k = 1; k <= 1000; ++k) {
                if (!Same(a(num(k), colon()), expected(num(k), colon()))) same[t] = 0;
            }
        });
    readers.emplace_back([&] { same[4] = Same(a, expected) ? 1 : 0; });
    for (std::thread& th : readers) th.join();
    EXPECT_EQ(same, std::vector<int>(5, 1));
    EXPECT_TRUE(Same(a, expected));
}

// a(:, 1:end) and a(:, :) of a matrix hold every element in its place: the
// value itself, not a copy. Any other selection is a copy.
TEST(Growth, AReadOfEveryElementInPlaceSharesTheValue) {
    const M a = M::matrix({{1, 2, 3}, {4, 5, 6}});
    EXPECT_TRUE(a(colon(), colon()).sharesWith(a));
    EXPECT_TRUE(a(colon(), M::row({1, 2, 3})).sharesWith(a));
    EXPECT_FALSE(a(colon(), M::row({1, 3, 2})).sharesWith(a));
    EXPECT_FALSE(a(colon(), M::row({1, 2})).sharesWith(a));
    EXPECT_TRUE(Same(a(colon(), M::row({1, 3, 2})), M::matrix({{1, 3, 2}, {4, 6, 5}})));
    const M cube = M::fromColumnMajor({1, 2, 2}, {1, 2, 3, 4});
    EXPECT_TRUE(Same(cube(colon(), colon()), M::row({1, 2, 3, 4}))) << "two subscripts of a 3-D array: a matrix";
}

}  // namespace
