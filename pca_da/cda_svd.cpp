// Canonical discriminant axes: the leading right singular vectors of
// pinv(within-class scatter) * between-class scatter, and the samples
// projected on them.
//
// Cross-validation calls this for every split and every number of genes, on
// small matrices, so the body keeps to shared values: no input is copied, and
// the only per-call work besides the products is one decomposition each for
// the pseudo-inverse and the axes.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
}  // namespace

void initModule_cda_svd() {}
void termModule_cda_svd() {}

mwArray cda_svd(mwArray* loads_out, mwArray data_in, mwArray tree_in) {
    Frame<2> f("cda_svd", {"scores", "loads"}, {loads_out});
    Var &scores = f.result(1), &loads = f.result(2);
    Var data("data", data_in), tree("tree", tree_in);
    Var n("n"), m("m"), tem("tem"), t("t"), hh("hh"), w("w"), nc("nc"), ind("ind"), tm("tm"), b("b"), invw("invw"),
        cda("cda"), v("v"), num_ss("num_ss");

    n = size(m.addr(), data);
    tem = mncn(nullptr, data);
    t = ctranspose(tem) * tem;
    hh = size(t, one);
    w = zeros(hh, hh);
    // The classes are the integers 1 to the largest label, as they are: a
    // label that no sample carries is an empty class, and a label below 1 or
    // with a fraction puts its sample in no class.
    nc = max(tree);
    for (const mwArray& k : loop(one, nc)) {
        ind = find(tree == k);
        if (lengthInt(ind) == 1) {
            tm = zeros(one, hh);  // one sample: no spread within the class
        } else {
            tm = mncn(nullptr, data(ind, colon()));
        }
        w = w + ctranspose(tm) * tm;
    }
    b = t - w;
    invw = pinv(w);
    cda = invw * b;
    svd(nullptr, v.addr(), cda);  // only the right singular vectors are used
    // n - nc bounds the rank of w, nc - 1 that of b.
    num_ss = min(min(n - nc, m), nc - one);
    loads = v(colon(), colon(one, num_ss));
    scores = data * loads;

    return f.finish();
}
