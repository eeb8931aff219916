// Sorting.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

using Entry = std::pair<double, std::size_t>;  // a value and its 0-based position

// The numbers ascending, equal values by position: the order of a stable
// sort. Sorting by value alone and then each run of equal values (-0 equals 0)
// by position is about twice as fast as comparing positions in every
// comparison, or as a merge sort.
void sortNumbers(std::vector<Entry>& v, std::size_t n) {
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
