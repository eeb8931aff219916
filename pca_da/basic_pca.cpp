// Principal components through the singular value decomposition of the
// smaller cross-product matrix of the data, divided by the number of rows
// less one. The data is used as it is: neither centred nor scaled.
#include "include/frame.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& hundred = mclLibraryConstant(100.0);
}  // namespace

void initModule_basic_pca() {}
void termModule_basic_pca() {}

mwArray basic_pca(mwArray* v_out, mwArray* s_out, mwArray* mescl_out, mwArray data_in) {
    Frame<4> f("basic_pca", {"ssq", "v", "s", "mescl"}, {v_out, s_out, mescl_out});
    Var &ssq = f.result(1), &v = f.result(2), &s = f.result(3), &mescl = f.result(4);
    Var data("data", data_in), m("m"), n("n"), cov("cov"), temp2("temp2"), escl("escl"), temp("temp");

    m = size(n.addr(), data);
    if (ltBool(n, m)) {
        // Fewer variables than samples: the n x n matrix of the columns.
        cov = (ctranspose(data) * data) / (m - one);
        svd(s.addr(), v.addr(), cov);
        temp2 = ctranspose(colon(one, n));
        escl = colon(one, n);
    } else {
        // As many variables as samples or more (many genes, few samples): the
        // m x m matrix of the rows, whose nonzero eigenvalues are those of the
        // columns' matrix; the n x n matrix is never formed. Its vectors are
        // carried into the space of the columns and made unit length there (a
        // column of length 0 becomes NaN: 0 / 0).
        cov = (data * ctranspose(data)) / (m - one);
        svd(s.addr(), v.addr(), cov);
        v = ctranspose(data) * v;
        for (const mwArray& i : loop(one, m)) {
            v(colon(), i) = v(colon(), i) / norm(v(colon(), i));
        }
        temp2 = ctranspose(colon(one, m));
        escl = colon(one, m);
    }
    mescl = length(escl);
    temp = (diag(s) * hundred) / sum(diag(s));
    ssq = horzcat({temp2, diag(s), temp, cumsum(temp)});

    return f.finish();
}
