// Sorting.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

mwArray sort(mwArray* index, const mwArray& a) {
    requireValue(a);
    mwArray sorted = unfilled(a.dims()), pos = unfilled(a.dims());
    if (!a.isEmpty()) {
        Stride s = strideAlong(a.dims(), firstNonSingleton(a));
        const double* x = a.data();
        double* o = sorted.mutableData();
        double* p = pos.mutableData();
        std::vector<std::size_t> order(s.along);
        for (std::size_t after = 0; after < s.after; ++after)
            for (std::size_t before = 0; before < s.before; ++before) {
                const std::size_t base = before + after * s.before * s.along;
                std::iota(order.begin(), order.end(), std::size_t{0});
                // Ascending and stable; NaN after every number.
                std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
                    double u = x[base + l * s.before], v = x[base + r * s.before];
                    return std::isnan(v) ? !std::isnan(u) : u < v;
                });
                for (std::size_t k = 0; k < s.along; ++k) {
                    o[base + k * s.before] = x[base + order[k] * s.before];
                    p[base + k * s.before] = static_cast<double>(order[k] + 1);
                }
            }
    }
    if (index) *index = pos;
    return sorted;
}

mwArray sort(const mwArray& a) { return sort(nullptr, a); }
