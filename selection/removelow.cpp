// Removal of low-share genes: keep the genes that hold more than `threshold`
// of some component's total absolute loading.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_removelow() {}
void termModule_removelow() {}

mwArray removelow(mwArray* kept_genes_out, mwArray data_in, mwArray loads_in, mwArray threshold_in) {
    Frame<2> f("removelow", {"new_data", "kept_genes"}, {kept_genes_out});
    Var &new_data = f.result(1), &kept_genes = f.result(2);
    Var data("data", data_in), loads("loads", loads_in), threshold("threshold", threshold_in);
    Var S("S"), c("c"), Sdiv("Sdiv"), Ds("Ds"), J("J"), R("R");

    // One total per component (the row's own total for a single gene).
    S = sum(abs(loads));
    size(c.addr(), S);
    // A zero total gives +Inf, and its component's shares NaN, which exceed
    // no threshold. Without components Sdiv is never assigned.
    for (const mwArray& i : loop(one, c)) Sdiv(one, i) = one / S(one, i);
    Ds = diag(Sdiv);
    // Each share is the absolute loading times the rounded reciprocal of the
    // total, not their quotient: the two can part in the last bit, which
    // decides a share at the threshold.
    J = abs(loads) * Ds;
    R = find(nullptr, J > threshold);
    kept_genes = unique(R);
    new_data = ctranspose(data(colon(), kept_genes));

    return f.finish();
}
