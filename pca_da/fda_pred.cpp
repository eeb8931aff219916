// Class prediction of test samples: autoscale them with the training
// samples' means and deviations on the selected genes, project them on the
// discriminant axes, and give each the class of the nearest class-mean score.
// Here data and test_data hold genes in rows and samples in columns.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& empty = mclLibraryConstant(mwArray::zeros(0, 0));
const mwArray& two = mclLibraryConstant(2.0);
}  // namespace

void initModule_fda_pred() {}
void termModule_fda_pred() {}

mwArray fda_pred(mwArray* tscores_out, mwArray data_in, mwArray loads_in, mwArray mscores_in, mwArray discrim_in,
                 mwArray tnd_genes_in, mwArray test_data_in) {
    Frame<2> f("fda_pred", {"pclass", "tscores"}, {tscores_out});
    Var &pclass = f.result(1), &tscores = f.result(2);
    Var data("data", data_in), loads("loads", loads_in), mscores("mscores", mscores_in),
        discrim("discrim", discrim_in), tnd_genes("tnd_genes", tnd_genes_in), test_data("test_data", test_data_in);
    Var sdata("sdata"), test("test"), n("n"), sd("sd"), md("md"), stest("stest"), pdist("pdist");

    // Samples in rows, the selected genes in the order of the list.
    sdata = ctranspose(data(discrim(colon(one, tnd_genes)), colon()));
    test = ctranspose(test_data(discrim(colon(one, tnd_genes)), colon()));
    n = size(nullptr, test);
    sd = stdev(sdata);
    md = mean(sdata);
    // The scaling is the product with the inverse of diag(sd), formed before
    // the centring, not an elementwise division: a zero deviation makes that
    // matrix singular, and its inverse is then the run-time's.
    const mwArray scaling = inv(diag(sd));
    stest = (test - ones(n, one) * md) * scaling;
    tscores = stest * loads;
    pdist = dist(tscores, ctranspose(mscores));
    // [~, pclass] = min(pdist, [], 2): the lowest class number on ties.
    min(pclass.addr(), pdist, empty, two);

    return f.finish();
}
