// The per-gene kernel of unif (see unif_kernel.h).
//
// Columns go through it sixteen at a time, one column per lane of the vector
// registers: each lane adds its own column's terms one after another, so every
// sum is the one the run-time forms, while sixteen independent sums (four
// AVX2 registers) hide the latency of the additions, which bounds the loops
// with fewer. Arithmetic on the lanes is IEEE arithmetic lane by lane, and
// every square of a sum of squares is rounded before it is added. What
// guarantees that is -ffp-contract=off, which CMakeLists.txt gives every
// source: it forbids the compiler to contract e * e + sum into one fused
// multiply-add. The instruction set does not: the default build is for the
// building machine (-march=native), so both kernels have its FMA instructions
// where it has them, and the compiler fuses these sums as soon as contraction
// is allowed (UnifKernel.EverySquareIsRoundedBeforeItIsAdded fails on such a
// build). The same code is built for SSE2, which every x86-64 has, and for
// AVX2, chosen at run time when the processor has it. A last block of fewer
// than sixteen columns repeats its last column in the spare lanes, whose
// results are dropped.
#include "selection/unif_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "runtime/ops.h"

// The AVX2 values never cross a function boundary: the helpers that take or
// return them are always inlined into the functions built for AVX2.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::size_t B = 16;  // columns per block

typedef double Sse2 __attribute__((vector_size(16)));
typedef double Avx2 __attribute__((vector_size(32)));

#define QV_INLINE __attribute__((always_inline)) inline

// A block's sixteen lanes are B / W registers of W doubles: lane c is element
// c % W of register c / W.
template <class V>
constexpr std::size_t W = sizeof(V) / sizeof(double);
template <class V>
constexpr std::size_t H = B / W<V>;

template <class V>
QV_INLINE V splat(double v) {
    V a;
    for (std::size_t l = 0; l < W<V>; ++l) a[l] = v;
    return a;
}

// Register h of row r of a block held row by row in scratch storage (no
// alignment assumed).
template <class V>
QV_INLINE V load(const double* z, std::size_t r, std::size_t h) {
    V a;
    std::memcpy(&a, z + r * B + h * W<V>, sizeof a);
    return a;
}
template <class V>
QV_INLINE void store(double* z, std::size_t r, std::size_t h, V a) {
    std::memcpy(z + r * B + h * W<V>, &a, sizeof a);
}

// Register h of element r of the block's columns.
template <class V>
QV_INLINE V gather(const double* const* col, std::size_t r, std::size_t h) {
    V a;
    for (std::size_t l = 0; l < W<V>; ++l) a[l] = col[h * W<V> + l][r];
    return a;
}

// The block's columns: columns[first..first + B - 1] of x, padded with the last.
QV_INLINE void blockColumns(const double* x, std::size_t m, const std::vector<std::size_t>& columns,
                            std::size_t first, const double** col) {
    for (std::size_t c = 0; c < B; ++c) col[c] = x + columns[std::min(first + c, columns.size() - 1)] * m;
}

// The autoscaled block z (m rows of B lanes): t - w over w, with t = tem' *
// tem, tem = sdata - mean(sdata), and w = w + temp' * temp over the classes in
// order, temp = tm - mean(tm); Inf where w is exactly 0 (NaN stays NaN). Each
// phase keeps only its own sums in registers.
template <class V>
QV_INLINE void criterionOfBlock(const double* z, std::size_t m, const Classes& classes, double* criterion) {
    double t[B], w[B] = {};
    {
        V sum[H<V>], mu[H<V>], tt[H<V>];
        for (std::size_t h = 0; h < H<V>; ++h) sum[h] = tt[h] = splat<V>(0);
        for (std::size_t r = 0; r < m; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) sum[h] += load<V>(z, r, h);
        for (std::size_t h = 0; h < H<V>; ++h) mu[h] = sum[h] / static_cast<double>(m);
        for (std::size_t r = 0; r < m; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) {
                const V e = load<V>(z, r, h) - mu[h];
                tt[h] += e * e;
            }
        std::memcpy(t, tt, sizeof t);
    }
    for (std::size_t k = 0; k + 1 < classes.start.size(); ++k) {
        const std::size_t* first = classes.members.data() + classes.start[k];
        const std::size_t* last = classes.members.data() + classes.start[k + 1];
        V cs[H<V>], cm[H<V>], cq[H<V>];
        for (std::size_t h = 0; h < H<V>; ++h) cs[h] = cq[h] = splat<V>(0);
        for (const std::size_t* r = first; r != last; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) cs[h] += load<V>(z, *r, h);
        for (std::size_t h = 0; h < H<V>; ++h) cm[h] = cs[h] / static_cast<double>(last - first);
        for (const std::size_t* r = first; r != last; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) {
                const V e = load<V>(z, *r, h) - cm[h];
                cq[h] += e * e;
            }
        double q[B];
        std::memcpy(q, cq, sizeof q);
        for (std::size_t c = 0; c < B; ++c) w[c] = w[c] + q[c];
    }
    for (std::size_t c = 0; c < B; ++c) criterion[c] = w[c] == 0 ? kInf : (t[c] - w[c]) / w[c];
}

// Every column in one visit: mean = sum / m, deviation = sqrt(sum((x -
// mean)^2) / (m - 1)), maximum the first of the largest values (NaN never
// wins, so a column of NaN alone leaves -Inf), and the criterion of the column
// autoscaled with that mean and deviation, as autosc does it.
template <class V>
QV_INLINE void summaryBlocks(const double* x, std::size_t m, const std::vector<std::size_t>& all,
                             const Classes& classes, double* z, ColumnSummary& out) {
    const std::size_t n = all.size();
    double* deviation = out.deviation.mutableData();
    double* maximum = out.maximum.mutableData();
    const double* col[B];
    for (std::size_t j = 0; j < n; j += B) {
        blockColumns(x, m, all, j, col);
        V s[H<V>], q[H<V>], best[H<V>], mu[H<V>], sd[H<V>];
        for (std::size_t h = 0; h < H<V>; ++h) {
            s[h] = q[h] = splat<V>(0);
            best[h] = splat<V>(-kInf);
        }
        for (std::size_t r = 0; r < m; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) {
                const V v = gather<V>(col, r, h);
                store<V>(z, r, h, v);
                s[h] += v;
                best[h] = v > best[h] ? v : best[h];
            }
        for (std::size_t h = 0; h < H<V>; ++h) mu[h] = s[h] / static_cast<double>(m);
        for (std::size_t r = 0; r < m; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) {
                const V e = load<V>(z, r, h) - mu[h];
                q[h] += e * e;
            }
        for (std::size_t h = 0; h < H<V>; ++h)
            for (std::size_t l = 0; l < W<V>; ++l) sd[h][l] = std::sqrt(q[h][l] / static_cast<double>(m - 1));
        // sdata = (x - mx) ./ stdx.
        for (std::size_t r = 0; r < m; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) store<V>(z, r, h, (load<V>(z, r, h) - mu[h]) / sd[h]);
        double criterion[B];
        criterionOfBlock<V>(z, m, classes, criterion);
        for (std::size_t c = 0; c < B && j + c < n; ++c) {
            out.mean[j + c] = mu[c / W<V>][c % W<V>];
            deviation[j + c] = sd[c / W<V>][c % W<V>];
            maximum[j + c] = best[c / W<V>][c % W<V>];
            out.criterion[j + c] = criterion[c];
        }
    }
}

// The criteria of the listed columns; see criteria().
template <class V>
QV_INLINE void criteriaBlocks(const double* x, std::size_t m, const std::vector<std::size_t>& columns,
                              const double* mean, const double* deviation, const Classes& classes, double* z,
                              double* out) {
    const std::size_t na = columns.size();
    const double* col[B];
    const double* mx[B];
    const double* sd[B];
    for (std::size_t i = 0; i < na; i += B) {
        blockColumns(x, m, columns, i, col);
        for (std::size_t c = 0; c < B; ++c) {
            mx[c] = mean + std::min(i + c, na - 1);
            sd[c] = deviation + std::min(i + c, na - 1);
        }
        V centre[H<V>], spread[H<V>];
        for (std::size_t h = 0; h < H<V>; ++h) {
            centre[h] = gather<V>(mx, 0, h);
            spread[h] = gather<V>(sd, 0, h);
        }
        for (std::size_t r = 0; r < m; ++r)
            for (std::size_t h = 0; h < H<V>; ++h) store<V>(z, r, h, (gather<V>(col, r, h) - centre[h]) / spread[h]);
        double criterion[B];
        criterionOfBlock<V>(z, m, classes, criterion);
        for (std::size_t c = 0; c < B && i + c < na; ++c) out[i + c] = criterion[c];
    }
}

bool haveAvx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

// AVX2 only where the processor has it, whatever is asked.
bool useAvx2(KernelRegisters registers) { return registers != KernelRegisters::sse2 && haveAvx2(); }

__attribute__((target("avx2"))) void summaryAvx2(const double* x, std::size_t m, const std::vector<std::size_t>& all,
                                                   const Classes& classes, double* z, ColumnSummary& out) {
    summaryBlocks<Avx2>(x, m, all, classes, z, out);
}
void summarySse2(const double* x, std::size_t m, const std::vector<std::size_t>& all, const Classes& classes,
                 double* z, ColumnSummary& out) {
    summaryBlocks<Sse2>(x, m, all, classes, z, out);
}

__attribute__((target("avx2"))) void criteriaAvx2(const double* x, std::size_t m,
                                                    const std::vector<std::size_t>& columns, const double* mean,
                                                    const double* deviation, const Classes& classes, double* z,
                                                    double* out) {
    criteriaBlocks<Avx2>(x, m, columns, mean, deviation, classes, z, out);
}
void criteriaSse2(const double* x, std::size_t m, const std::vector<std::size_t>& columns, const double* mean,
                  const double* deviation, const Classes& classes, double* z, double* out) {
    criteriaBlocks<Sse2>(x, m, columns, mean, deviation, classes, z, out);
}

}  // namespace

ColumnSummary summarise(const mwArray& data, const Classes& classes, KernelRegisters registers) {
    const std::size_t m = data.rows(), n = data.cols();
    ColumnSummary out{mwArray::zeros(1, n), mwArray::zeros(1, n), std::vector<double>(n), std::vector<double>(n)};
    if (n == 0) return out;
    std::vector<std::size_t> all(n);
    for (std::size_t j = 0; j < n; ++j) all[j] = j;
    std::vector<double> z(m * B);
    (useAvx2(registers) ? summaryAvx2 : summarySse2)(data.data(), m, all, classes, z.data(), out);
    // -Inf is also what a column of NaN alone leaves, whose maximum is NaN.
    double* maximum = out.maximum.mutableData();
    for (std::size_t j = 0; j < n; ++j) {
        const double* col = data.data() + j * m;
        if (maximum[j] == -kInf && std::all_of(col, col + m, [](double v) { return std::isnan(v); }))
            maximum[j] = std::numeric_limits<double>::quiet_NaN();
    }
    return out;
}

namespace {
// A label that names one of the classes 1..count.
bool isClassNumber(double v, double count) { return v >= 1 && v <= count && v == std::floor(v); }
}  // namespace

Classes membersOf(const mwArray& tree, double count, std::size_t m) {
    std::vector<std::pair<double, std::size_t>> labelled;
    for (std::size_t p = 0, n = std::min(tree.numel(), m); p < n; ++p)
        if (isClassNumber(tree.get(p), count)) labelled.emplace_back(tree.get(p), p);
    std::stable_sort(labelled.begin(), labelled.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    Classes classes;
    classes.start.push_back(0);
    for (std::size_t k = 0; k < labelled.size();) {
        std::size_t end = k;
        while (end < labelled.size() && labelled[end].first == labelled[k].first) ++end;
        if (end - k >= 2) {
            for (std::size_t q = k; q < end; ++q) classes.members.push_back(labelled[q].second);
            classes.start.push_back(classes.members.size());
        }
        k = end;
    }
    return classes;
}

Classes classesOf(const mwArray& tree, const mwArray& nc, std::size_t m) {
    // The class numbers as the class loop forms them.
    const double count = static_cast<double>(colon(mwArray(1.0), nc).numel());
    // Any gene's column has m rows: reading the values of the first class
    // with a sample past them raises the run-time's own index error.
    double first = kInf;
    for (std::size_t p = m, n = tree.numel(); p < n; ++p)
        if (isClassNumber(tree.get(p), count)) first = std::min(first, tree.get(p));
    if (first < kInf) mwArray::zeros(m, 1)(find(tree == mwArray(first)));
    return membersOf(tree, count, m);
}

mwArray criteria(const double* x, std::size_t m, const std::vector<std::size_t>& columns,
                 const std::vector<double>& mean, const std::vector<double>& deviation, const Classes& classes,
                 KernelRegisters registers) {
    mwArray cda_cri = mwArray::zeros(1, columns.size());
    if (columns.empty()) return cda_cri;
    std::vector<double> z(m * B);
    (useAvx2(registers) ? criteriaAvx2 : criteriaSse2)(x, m, columns, mean.data(), deviation.data(), classes, z.data(),
                                              cda_cri.mutableData());
    return cda_cri;
}
