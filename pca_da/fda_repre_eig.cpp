// Discriminant representation: the canonical (Fisher) axes of labelled
// samples by eigen-decomposition (method 1) or singular value decomposition
// (method 2) of pinv(within) * between, each axis scaled to unit pooled
// within-class variance, with the scores, class-mean scores, shares in percent
// and the correlations of the variables with the axes.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& two = mclLibraryConstant(2.0);
const mwArray& hundred = mclLibraryConstant(100.0);
const mwArray& empty = mclLibraryConstant(mwArray::zeros(0, 0));
}  // namespace

void initModule_fda_repre_eig() {}
void termModule_fda_repre_eig() {}

mwArray fda_repre_eig(mwArray* gm_out, mwArray* scores_out, mwArray* loads_out, mwArray* mscores_out,
                      mwArray* corr_out, mwArray data_in, mwArray tree_in, mwArray method_in) {
    Frame<6> f("fda_repre_eig", {"pro", "gm", "scores", "loads", "mscores", "corr"},
               {gm_out, scores_out, loads_out, mscores_out, corr_out});
    Var &pro = f.result(1), &gm = f.result(2), &scores = f.result(3), &loads = f.result(4), &mscores = f.result(5),
        &corr = f.result(6);
    Var data("data", data_in), tree("tree", tree_in), method("method", method_in);
    Var n("n"), m("m"), tem("tem"), mx("mx"), t("t"), hh("hh"), w("w"), tmn("tmn"), nc("nc"), labels("labels"),
        ind("ind"), tm("tm"), sp("sp"), b("b"), invw("invw"), cda("cda"), num_ss("num_ss"), v("v"), ii("ii"),
        iia("iia"), c("c"), togm("togm");

    n = size(m.addr(), data);
    tem = mncn(mx.addr(), data);  // both results asked for; the means are not used
    t = ctranspose(tem) * tem;
    hh = size(t, one);
    w = zeros(hh, hh);
    tmn = unique(tree);
    nc = static_cast<double>(lengthInt(tmn));

    // Renumber the labels 1 to nc in ascending order of value. Each label is
    // looked up by the value it had on entry (labels), never by one already
    // renumbered: renumbering in place would merge classes whenever a label
    // value is also a class number, as with the labels 0 and 1. The writes go
    // to this call's own copy of tree; the caller's matrix is untouched.
    labels = tree;
    for (const mwArray& i : loop(one, nc)) {
        tree(find(labels == tmn(i))) = i;
    }

    // within-class scatter
    for (const mwArray& i : loop(one, nc)) {
        ind = find(tree == i);
        if (lengthInt(ind) == 1) {
            tm = zeros(one, hh);  // one sample: no spread within the class
        } else {
            tm = mncn(nullptr, data(ind, colon()));
        }
        w = w + ctranspose(tm) * tm;
    }
    sp = w / (n - nc);
    b = t - w;
    invw = pinv(w);
    cda = invw * b;
    num_ss = min(min(n - nc, m), nc - one);

    // Any other method leaves gm and v unassigned: the read of gm below warns
    // and the call fails on the empty list of positions, or at the product of
    // the scores when no axis is wanted.
    if (eqBool(method, one)) {
        v = eig(gm.addr(), cda);  // eigenvalues in the solver's order
    } else if (eqBool(method, two)) {
        svd(gm.addr(), v.addr(), cda);
    }
    gm = abs(diag(gm));
    msort(ii.addr(), gm);
    iia = ii(colon(one, num_ss));
    gm = gm(iia);

    // Axis k belongs to gm(k): the vector of the k-th largest value, scaled so
    // that loads(:, k)' * sp * loads(:, k) = 1. Its sign is the decomposition's.
    loads = empty;
    for (const mwArray& k : loop(one, num_ss)) {
        c = v(colon(), iia(k));
        loads(colon(), k) = c / sqrt((ctranspose(c) * sp) * c);
    }
    scores = data * loads;

    mscores = empty;
    for (const mwArray& i : loop(one, nc)) {
        ind = find(tree == i);
        if (lengthInt(ind) == 1) {
            mscores(i, colon()) = scores(ind, colon());
        } else {
            mscores(i, colon()) = mean(scores(ind, colon()));
        }
    }

    togm = sum(gm);
    pro = gm / togm * hundred;
    tm = corrcoef(horzcat({scores, data}));
    corr = tm(colon(num_ss + one, end(tm, 1, 2)), colon(one, num_ss));

    return f.finish();
}
