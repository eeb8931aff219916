// Sorting.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

using Entry = std::pair<double, std::size_t>;  // a value and its 0-based position

// From this many numbers on the radix sort below is the faster. Its passes
// cost the same per number at any length and never guess; a comparison sort
// guesses wrong at about every other comparison on numbers it has not seen,
// so its cost per number grows with the length (measured on fresh data: the
// radix sort takes a third of the time at 3000 numbers).
constexpr std::size_t kRadixFrom = 256;

// The numbers ascending, equal values by position: the order of a stable
// sort. Sorting by value alone and then each run of equal values (-0 equals 0)
// by position is about twice as fast as comparing positions in every
// comparison, or as a merge sort.
void sortByComparison(std::vector<Entry>& v, std::size_t n) {
    const auto first = v.begin(), last = v.begin() + static_cast<std::ptrdiff_t>(n);
    std::sort(first, last, [](const Entry& l, const Entry& r) { return l.first < r.first; });
    for (auto run = first; run != last;) {
        auto end = run + 1;
        while (end != last && end->first == run->first) ++end;
        if (end - run > 1)
            std::sort(run, end, [](const Entry& l, const Entry& r) { return l.second < r.second; });
        run = end;
    }
}

// An unsigned key that orders as the number: the sign bit flipped for
// positive numbers, every bit for negative ones. -0 takes the key of 0, being
// equal to it.
inline std::uint64_t keyOf(double v) {
    if (v == 0) v = 0;
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u >> 63 ? ~u : u | (std::uint64_t{1} << 63);
}

// The same order by a least-significant-digit radix sort of the keys, a byte
// per pass: every pass moves the entries in the order they stand, so equal
// keys keep their input order, and that is the order of the positions. A
// byte that every key shares takes no pass.
void sortByRadix(std::vector<Entry>& v, std::size_t n) {
    struct Keyed {
        std::uint64_t key;
        std::size_t at;  // index into v
    };
    std::unique_ptr<Keyed[]> buffer(new Keyed[2 * n]);
    Keyed *a = buffer.get(), *b = a + n;
    std::uint64_t all = ~std::uint64_t{0}, any = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t key = keyOf(v[k].first);
        a[k] = {key, k};
        all &= key;
        any |= key;
    }
    // The counts of every byte that differs between keys, from one more visit.
    const std::uint64_t varying = all ^ any;
    unsigned shifts[8], passes = 0;
    for (unsigned shift = 0; shift < 64; shift += 8)
        if (varying >> shift & 0xff) shifts[passes++] = shift;
    std::vector<std::array<std::size_t, 256>> count(passes, std::array<std::size_t, 256>{});
    for (std::size_t k = 0; k < n; ++k)
        for (unsigned p = 0; p < passes; ++p) ++count[p][a[k].key >> shifts[p] & 0xff];
    for (unsigned p = 0; p < passes; ++p) {
        std::size_t total = 0;
        for (std::size_t& c : count[p]) total += std::exchange(c, total);
        const unsigned shift = shifts[p];
        std::size_t* next = count[p].data();
        for (std::size_t k = 0; k < n; ++k) b[next[a[k].key >> shift & 0xff]++] = a[k];
        std::swap(a, b);
    }
    std::vector<Entry> sorted(n);
    for (std::size_t k = 0; k < n; ++k) sorted[k] = v[a[k].at];
    std::copy(sorted.begin(), sorted.end(), v.begin());
}

void sortNumbers(std::vector<Entry>& v, std::size_t n) {
    if (n < kRadixFrom) sortByComparison(v, n);
    else sortByRadix(v, n);
}

}  // namespace

mwArray sort(mwArray* index, const mwArray& a) {
    requireValue(a);
    mwArray sorted = unfilled(a.dims()), pos = unfilled(a.dims());
    if (!a.isEmpty()) {
        Stride s = strideAlong(a.dims(), firstNonSingleton(a));
        const double* x = a.data();
        double* o = sorted.mutableData();
        double* p = pos.mutableData();
        // Ascending and stable, NaN after every number in their own order.
        std::vector<Entry> line(s.along);
        for (std::size_t after = 0; after < s.after; ++after)
            for (std::size_t before = 0; before < s.before; ++before) {
                const std::size_t base = before + after * s.before * s.along;
                std::size_t numbers = 0, nans = s.along;
                for (std::size_t k = 0; k < s.along; ++k) {
                    const double v = x[base + k * s.before];
                    if (std::isnan(v)) line[--nans] = {v, k};
                    else line[numbers++] = {v, k};
                }
                sortNumbers(line, numbers);
                std::reverse(line.begin() + numbers, line.end());  // the NaN, back in input order
                for (std::size_t k = 0; k < s.along; ++k) {
                    o[base + k * s.before] = line[k].first;
                    p[base + k * s.before] = static_cast<double>(line[k].second + 1);
                }
            }
    }
    if (index) *index = pos;
    return sorted;
}

mwArray sort(const mwArray& a) { return sort(nullptr, a); }

mwArray sortrows(mwArray* index, const mwArray& a, const mwArray& column) {
    requireValue(a);
    requireValue(column);
    if (a.ndims() > 2) mclError("SORTROWS is not defined for arrays of more than two dimensions.");
    const std::size_t R = a.rows(), C = a.cols();
    if (R == 0) {
        if (index) *index = mwArray::zeros(0, 1);
        return a;
    }
    std::vector<std::size_t> keys(column.numel());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const double c = column.get(k);
        if (!(c >= 1) || c != std::floor(c)) mclError("Column numbers for SORTROWS must be positive integers.");
        if (c > static_cast<double>(C)) mclError("Index exceeds matrix dimensions.");
        keys[k] = static_cast<std::size_t>(c) - 1;
    }
    // The permutation as a column of 1-based positions: row i of the sorted
    // table is row at(i) of a.
    const auto permutation = [R](auto at) {
        mwArray pos = mwArray::zeros(R, 1);
        double* p = pos.mutableData();
        for (std::size_t i = 0; i < R; ++i) p[i] = static_cast<double>(at(i) + 1);
        return pos;
    };
    // Rows of no width (any column number was refused above) have nothing to
    // compare and stay in their order; no list of them is made, however many
    // they are, unless the permutation is asked for.
    if (C == 0) {
        if (index) *index = permutation([](std::size_t i) { return i; });
        return a;
    }
    const double* x = a.data();
    std::vector<std::size_t> order(R);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        for (std::size_t key : keys) {
            const double u = x[l + key * R], v = x[r + key * R];
            if (std::isnan(u) != std::isnan(v)) return std::isnan(v);
            if (u < v) return true;
            if (v < u) return false;
        }
        return false;
    });
    // Held by a value at once: the positions below may find memory exhausted.
    mwArray sorted(mxCreateArray(a.classID(), a.dims()));
    double* s = sorted.mutableData();
    for (std::size_t j = 0; j < C; ++j)
        for (std::size_t i = 0; i < R; ++i) s[i + j * R] = x[order[i] + j * R];
    if (index) *index = permutation([&order](std::size_t i) { return order[i]; });
    return sorted;
}
