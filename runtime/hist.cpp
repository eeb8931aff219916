// The histogram: counts of values in bins given by their number or their centres.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

mwArray rowOf(const std::vector<double>& v) { return mwArray::fromColumnMajor(1, v.size(), v.data()); }

// n bins of equal width from the smallest to the largest finite value; the
// last boundary is the largest value itself, so that no rounding of the width
// leaves it outside. Without a spread (one distinct value, or none) the bins
// are of width 1 around that value (0 when there is none).
void equalBins(const mwArray& y, std::size_t n, std::vector<double>& centres, std::vector<double>& boundaries) {
    bool any = false;
    double lo = 0, hi = 0;
    for (std::size_t k = 0, count = y.numel(); k < count; ++k) {
        const double v = y.get(k);
        if (!std::isfinite(v)) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (lo == hi) {
        lo -= static_cast<double>(n) / 2;
        hi = lo + static_cast<double>(n);
    }
    const double width = (hi - lo) / static_cast<double>(n);
    std::vector<double> edges(n + 1);
    for (std::size_t k = 0; k < n; ++k) edges[k] = lo + static_cast<double>(k) * width;
    edges[n] = hi;
    centres.resize(n);
    for (std::size_t k = 0; k < n; ++k) centres[k] = edges[k] + width / 2;
    boundaries.assign(edges.begin() + 1, edges.end() - 1);
}

}  // namespace

mwArray hist(mwArray* centers, const mwArray& y, const mwArray& bins) {
    requireValue(y);
    requireValue(bins);
    std::vector<double> centres, boundaries;  // boundaries[k] separates bin k from bin k + 1
    if (bins.isScalar()) {
        const double n = bins.get(0);
        if (!(n >= 1) || n != std::floor(n) || n > 1e9) mclError("The number of bins must be a positive integer.");
        equalBins(y, static_cast<std::size_t>(n), centres, boundaries);
    } else {
        if (bins.isEmpty() || !bins.isVector()) mclError("Bins must be a number of bins or a vector of bin centers.");
        centres.assign(bins.data(), bins.data() + bins.numel());
        for (std::size_t k = 1; k < centres.size(); ++k) {
            if (!(centres[k] >= centres[k - 1])) mclError("Bin centers must be in ascending order.");
            boundaries.push_back((centres[k - 1] + centres[k]) / 2);
        }
    }
    // The first boundary not below the value: a value on a boundary stays in
    // the lower bin, and values past the outer boundaries in the outer bins.
    std::vector<double> counts(centres.size(), 0.0);
    for (std::size_t k = 0, count = y.numel(); k < count; ++k) {
        const double v = y.get(k);
        if (std::isnan(v)) continue;
        counts[std::lower_bound(boundaries.begin(), boundaries.end(), v) - boundaries.begin()] += 1;
    }
    if (centers) *centers = rowOf(centres);
    return rowOf(counts);
}
