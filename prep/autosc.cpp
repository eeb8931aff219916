// Autoscaling: every column minus its mean, divided by its standard deviation.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_autosc() {}
void termModule_autosc() {}

mwArray autosc(mwArray* mx_out, mwArray* stdx_out, mwArray x_in) {
    Frame<3> f("autosc", {"ax", "mx", "stdx"}, {mx_out, stdx_out});
    Var &ax = f.result(1), &mx = f.result(2), &stdx = f.result(3);
    Var x("x", x_in), nrx("nrx");

    nrx = size(x, one);
    // Mean and deviation go along the first dimension whose size is not 1: the
    // column statistics for two or more rows, the row's own for a single row.
    mx = mean(x);
    stdx = stdev(x);
    // A zero deviation is divided by as it is: NaN or Inf, by IEEE rules.
    ax = rdivide(x - mx(ones(nrx, one), colon()), stdx(ones(nrx, one), colon()));

    return f.finish();
}
