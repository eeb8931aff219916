// The exact results of the elementwise operations, the reductions and the
// data-preparation modules, pinned bit for bit on matrices large enough to
// run every vectorised loop through its body and its tail, and with the
// special values (signed zeros, infinities, NaN, subnormals) in them. A
// faster build or a faster loop must leave every one of these bits where it
// is: contracting a * b + c into one fused operation, reassociating a sum, or
// dividing by way of a reciprocal would show here.
//
// Each value is pinned by a 64-bit digest of its class, dimensions and
// elements (NaN counted as one value whatever its payload; -0 and 0 apart).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "include/quorvex.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"

namespace {

std::uint64_t digestOf(const mwArray& a) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](std::uint64_t word) {
        for (int b = 0; b < 8; ++b) {
            h ^= (word >> (8 * b)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint64_t>(a.classID()));
    for (std::size_t d : a.dims()) mix(d);
    for (std::size_t k = 0; k < a.numel(); ++k) {
        double v = a.get(k);
        std::uint64_t bits;
        if (std::isnan(v)) bits = 0x7ff8000000000000ull;
        else std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
    return h;
}

// Values in [-4, 4) plus a per-column offset, from the 53 top bits of a fixed
// 64-bit Mersenne twister (a generator whose stream the C++ standard fixes).
// Every step is exact (scalings by powers of 2, an offset of eighths), so the
// data are the same bits however the compiler arranges the arithmetic.
mwArray pinnedData(std::size_t rows, std::size_t cols, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::vector<double> x(rows * cols);
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < rows; ++i)
            x[i + j * rows] = (static_cast<double>(gen() >> 11) * 0x1.0p-53 - 0.5) * 8 + 0.375 * static_cast<double>(j);
    return mwArray::fromColumnMajor({rows, cols}, std::move(x));
}

// The same with the special values spread through it.
mwArray withSpecials(mwArray a) {
    const double specials[] = {0.0, -0.0, kInf, -kInf, kNaN, 4.9e-324, -2.2e-308, 1e300, -1e300, 1.0, -1.0};
    double* x = a.mutableData();
    for (std::size_t k = 0; k < a.numel(); k += 7) x[k] = specials[(k / 7) % std::size(specials)];
    return a;
}

struct Pinned {
    const char* name;
    std::function<mwArray()> compute;
    std::uint64_t digest;
};

std::string hex(std::uint64_t v) {
    std::ostringstream out;
    out << "0x" << std::hex << std::setw(16) << std::setfill('0') << v << "ull";
    return out.str();
}

void expectPinned(const std::vector<Pinned>& table) {
    for (const Pinned& p : table) {
        const mwArray r = p.compute();
        EXPECT_EQ(hex(digestOf(r)), hex(p.digest)) << p.name;
    }
}

// 67 x 41: odd sizes, so that no vector width divides a column.
const mwArray& A() {
    static const mwArray a = withSpecials(pinnedData(67, 41, 1));
    return a;
}
const mwArray& B() {
    static const mwArray b = withSpecials(pinnedData(67, 41, 2));
    return b;
}
// Finite data for the statistics, with a constant column and one NaN.
const mwArray& X() {
    static const mwArray x = [] {
        mwArray x = pinnedData(67, 41, 3);
        double* d = x.mutableData();
        for (std::size_t i = 0; i < 67; ++i) d[i + 5 * 67] = 2.75;
        d[3 + 9 * 67] = kNaN;
        return x;
    }();
    return x;
}

// Large enough (131 x 67) for the operations that treat large operands
// differently from small ones.
const mwArray& L() {
    static const mwArray x = [] {
        mwArray x = pinnedData(131, 67, 12);
        double* d = x.mutableData();
        for (std::size_t i = 0; i < 131; ++i) d[i + 7 * 131] = -1.5;
        d[11 + 20 * 131] = kInf;
        return x;
    }();
    return x;
}

}  // namespace

TEST(PinnedValues, ElementwiseOperations) {
    const mwArray s(2.5), z(0.0), n(kNaN);
    const mwArray row = pinnedData(1, 41, 4), col = pinnedData(67, 1, 5);
    expectPinned({
        {"a + b", [&] { return A() + B(); }, 0x31caff38d66a100cull},
        {"a - b", [&] { return A() - B(); }, 0x5006b89166db1a07ull},
        {"-a", [&] { return -A(); }, 0x1bfa25c44094edf0ull},
        {"a .* b", [&] { return times(A(), B()); }, 0x0fb5ca98a28c0b06ull},
        {"a ./ b", [&] { return rdivide(A(), B()); }, 0x98b7a2d7ce1dba25ull},
        {"a + s", [&] { return A() + s; }, 0xb436ed1329f8f2e1ull},
        {"s - a", [&] { return s - A(); }, 0xb10dd43e0854e655ull},
        {"a - s", [&] { return A() - s; }, 0x3590f1a81a4db4d5ull},
        {"s .* a", [&] { return times(s, A()); }, 0x8e3bfb4f06b04634ull},
        {"a ./ s", [&] { return rdivide(A(), s); }, 0x19df5427d865ea29ull},
        {"s ./ a", [&] { return rdivide(s, A()); }, 0x72b387ae0b77df04ull},
        {"a ./ 0", [&] { return rdivide(A(), z); }, 0x9ef3c51ef147c18eull},
        {"a - NaN", [&] { return A() - n; }, 0x7429ab2dc63545c6ull},
        {"a / s", [&] { return A() / s; }, 0x19df5427d865ea29ull},
        {"s * a", [&] { return s * A(); }, 0x8e3bfb4f06b04634ull},
        {"row - s", [&] { return row - s; }, 0x9159b62f0e37322full},
        {"col ./ s", [&] { return rdivide(col, s); }, 0xd754a0ee7cb87474ull},
        {"abs(a)", [&] { return abs(A()); }, 0x6d679d8502c5b8f0ull},
        {"sqrt(a)", [&] { return sqrt(A()); }, 0xdb0447e510241ce3ull},
        {"atan2(a, b)", [&] { return atan2(A(), B()); }, 0xf4708164305982dcull},
        {"a == a", [&] { return A() == A(); }, 0x4239017050ae828eull},
        {"a < b", [&] { return A() < B(); }, 0x35c8f957ffec4f6eull},
        {"a >= s", [&] { return A() >= s; }, 0x5701f74064b4782full},
        {"a != b", [&] { return A() != B(); }, 0x00f381339044a12full},
        {"a && b", [&] { return A() && B(); }, 0x8547d71e550e9a4eull},
        {"!a", [&] { return !A(); }, 0x300f67e27e63ce0full},
        {"max(a, b)", [&] { return max(A(), B()); }, 0xbb251c9a4ef5f574ull},
        {"min(a, s)", [&] { return min(A(), s); }, 0x04d3da2328075869ull},
    });
}

TEST(PinnedValues, OperationsOnARepeatedRow) {
    const mwArray one(1.0), n(131.0);
    const mwArray m = mean(L()), sd = stdev(L());
    expectPinned({
        {"x - m(ones(n, 1), :)", [&] { return L() - m(ones(n, one), colon()); }, 0x1e4a3121a7e2ad11ull},
        {"m(ones(n, 1), :) - x", [&] { return m(ones(n, one), colon()) - L(); }, 0x7a016c460d3f0691ull},
        {"m(ones(n, 1), :) ./ sd(ones(n, 1), :)", [&] { return rdivide(m(ones(n, one), colon()), sd(ones(n, one), colon())); }, 0x5f10e37d9521513full},
        {"m(ones(n, 1), :) itself", [&] { return m(ones(n, one), colon()); }, 0x55d8c5c451aca4f8ull},
        {"x(5 * ones(n, 1), :) > x", [&] { return L()(times(mwArray(5.0), ones(n, one)), colon()) > L(); }, 0x4f300a3f08dac7d8ull},
        {"autosc ax", [&] { return autosc(nullptr, nullptr, L()); }, 0x689376268ecde9fcull},
        {"mncn", [&] { return mncn(nullptr, L()); }, 0x1e4a3121a7e2ad11ull},
    });
}

TEST(PinnedValues, Reductions) {
    const mwArray empty = mwArray::zeros(0, 0), one(1.0), two(2.0);
    const mwArray row = pinnedData(1, 41, 4);
    expectPinned({
        {"sum(x)", [&] { return sum(X()); }, 0xdffb327d22211ea9ull},
        {"sum(x, 2)", [&] { return sum(X(), two); }, 0x231d22952188e385ull},
        {"mean(x)", [&] { return mean(X()); }, 0x5ccc3016f449bd7dull},
        {"stdev(x)", [&] { return stdev(X()); }, 0xf5be1476dedd9805ull},
        {"mean(row)", [&] { return mean(row); }, 0xa40b536ffa5a8ba3ull},
        {"stdev(row)", [&] { return stdev(row); }, 0x78f9e507dc84a97full},
        {"cumsum(x)", [&] { return cumsum(X()); }, 0xf2264171842e780aull},
        {"prod(x)", [&] { return prod(X()); }, 0xee418d4240efb787ull},
        {"max(a)", [&] { return max(A()); }, 0xa7c8bf03116e38b3ull},
        {"min(a, [], 2) positions", [&] { mwArray i; min(&i, A(), empty, two); return i; }, 0x56efba92626aec55ull},
        {"sort(x) positions", [&] { mwArray i; sort(&i, X()); return i; }, 0x45fdaa02e5180edaull},
    });
}

TEST(PinnedValues, DataPreparationModules) {
    const mwArray one(1.0), two(2.0), three(3.0);
    expectPinned({
        {"autosc ax", [&] { return autosc(nullptr, nullptr, X()); }, 0x9077f209700e0f20ull},
        {"autosc mx", [&] { mwArray mx, sx; autosc(&mx, &sx, X()); return mx; }, 0x5ccc3016f449bd7dull},
        {"autosc stdx", [&] { mwArray mx, sx; autosc(&mx, &sx, X()); return sx; }, 0xf5be1476dedd9805ull},
        {"autosc of a row", [&] { return autosc(nullptr, nullptr, pinnedData(1, 41, 6)); }, 0xdb6b5ce40f185a73ull},
        {"mncn", [&] { return mncn(nullptr, X()); }, 0xe78106ba64c8f5beull},
        {"scaldat 2", [&] { return scaldat(X(), two); }, 0xe78106ba64c8f5beull},
        {"scaldat 3", [&] { return scaldat(X(), three); }, 0x9077f209700e0f20ull},
        {"scale", [&] {
             const mwArray x = pinnedData(67, 41, 7), t = pinnedData(5, 41, 8);
             mwArray mx, sx;
             autosc(&mx, &sx, x);
             return scale(t, mx, sx);
         }, 0xc693c713adfc2d9full},
        {"msort positions", [&] { mwArray i; msort(&i, X()(colon(), two)); return i; }, 0x06b3bcb4d56de556ull},
        {"dist", [&] { return dist(pinnedData(9, 41, 9), ctranspose(pinnedData(4, 41, 10))); }, 0xb4aadc0ba78eccdeull},
        {"shuffle", [&] { mclRandSeed(11); return shuffle(X()); }, 0x524e9054cb6c96a9ull},
    });
}

// The worked examples of autoscaling, to the last bit.
TEST(PinnedValues, AutoscWorkedExamples) {
    const double r2 = std::sqrt(2.0);
    mwArray mx, stdx;
    EXPECT_TRUE(Same(autosc(&mx, &stdx, mwArray::matrix({{5, 1}, {5, 3}})),
                     mwArray::matrix({{kNaN, -1 / r2}, {kNaN, 1 / r2}})));
    EXPECT_TRUE(Same(mx, mwArray::row({5, 2})));
    EXPECT_TRUE(Same(stdx, mwArray::row({0, r2})));
    EXPECT_TRUE(Same(autosc(&mx, &stdx, mwArray::row({1, 2, 3})), mwArray::row({-1, 0, 1})));
    EXPECT_TRUE(Same(mx, mwArray(2.0)));
    EXPECT_TRUE(Same(stdx, mwArray(1.0)));
    EXPECT_TRUE(Same(autosc(&mx, &stdx, mwArray(4.0)), mwArray(kNaN)));
    EXPECT_TRUE(Same(stdx, mwArray(0.0)));
    EXPECT_TRUE(Same(autosc(nullptr, nullptr, mwArray::column({1, 2, 3})), mwArray::column({-1, 0, 1})));
}
