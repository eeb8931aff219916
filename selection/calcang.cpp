// Gene angles in the plane of two components, and their histogram.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_calcang() {}
void termModule_calcang() {}

mwArray calcang(mwArray* freq_out, mwArray* bin_centers_out, mwArray loads_in, mwArray hist_bins_in, mwArray x_pc_in,
                mwArray y_pc_in) {
    Frame<3> f("calcang", {"angles", "freq", "bin_centers"}, {freq_out, bin_centers_out});
    Var &angles = f.result(1), &freq = f.result(2), &bin_centers = f.result(3);
    Var loads("loads", loads_in), hist_bins("hist_bins", hist_bins_in), x_pc("x_pc", x_pc_in), y_pc("y_pc", y_pc_in);
    Var m("m"), x("x");

    m = size(nullptr, loads);
    // The stores below would grow angles one element at a time; it is made
    // 1 x m at once instead (with no rows it stays unassigned, as the loop
    // leaves it).
    if (gtBool(m, 0.0)) angles = zeros(one, m);
    for (const mwArray& i : loop(one, m)) {
        x = loads(i, x_pc);  // the horizontal coordinate is read first
        angles(i) = atan2(loads(i, y_pc), x);
    }
    freq = hist(bin_centers.addr(), angles, hist_bins);

    return f.finish();
}
