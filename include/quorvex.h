// The analysis functions of Quorvex and their hooks.
//
// Each analysis function takes the addresses of the caller's objects for its
// results 2..M (null when not wanted), then its inputs by value, and returns
// result 1. The hooks do nothing; the native methods call them around every
// analysis for each module that the analysis reaches.
#pragma once

#include "runtime/mwarray.h"

#define QV_DECLARE_HOOKS(fn) \
    void initModule_##fn();  \
    void termModule_##fn();

// Data preparation.
// [ax, mx, stdx] = autosc(x)
mwArray autosc(mwArray* mx, mwArray* stdx, mwArray x);
QV_DECLARE_HOOKS(autosc)
// [mcx, mx] = mncn(x)
mwArray mncn(mwArray* mx, mwArray x);
QV_DECLARE_HOOKS(mncn)
// [y, i] = msort(data)
mwArray msort(mwArray* i, mwArray data);
QV_DECLARE_HOOKS(msort)
// sdata = scale(data, m, s)
mwArray scale(mwArray data, mwArray m, mwArray s);
QV_DECLARE_HOOKS(scale)
// y = shuffle(x)
mwArray shuffle(mwArray x);
QV_DECLARE_HOOKS(shuffle)
// sdata = scaldat(data, scaling)
mwArray scaldat(mwArray data, mwArray scaling);
QV_DECLARE_HOOKS(scaldat)

// Principal components and discriminant analysis.
// [scores, loads] = cda_svd(data, tree)
mwArray cda_svd(mwArray* loads, mwArray data, mwArray tree);
QV_DECLARE_HOOKS(cda_svd)
// [pro, gm, scores, loads, mscores, corr] = fda_repre_eig(data, tree, method)
mwArray fda_repre_eig(mwArray* gm, mwArray* scores, mwArray* loads, mwArray* mscores, mwArray* corr, mwArray data,
                      mwArray tree, mwArray method);
QV_DECLARE_HOOKS(fda_repre_eig)
// [pclass, tscores] = fda_pred(data, loads, mscores, discrim, tnd_genes, test_data)
mwArray fda_pred(mwArray* tscores, mwArray data, mwArray loads, mwArray mscores, mwArray discrim, mwArray tnd_genes,
                 mwArray test_data);
QV_DECLARE_HOOKS(fda_pred)
// [ssq, v, s, mescl] = basic_pca(data)
mwArray basic_pca(mwArray* v, mwArray* s, mwArray* mescl, mwArray data);
QV_DECLARE_HOOKS(basic_pca)
// [scores, loads] = pca_model(data, v, unused, lv)
mwArray pca_model(mwArray* loads, mwArray data, mwArray v, mwArray unused, mwArray lv);
QV_DECLARE_HOOKS(pca_model)

// Gene selection.
// [genes, univf, lamda, pvalues] = unif(data, tree, threshold, cutoff)
mwArray unif(mwArray* univf, mwArray* lamda, mwArray* pvalues, mwArray data, mwArray tree, mwArray threshold,
             mwArray cutoff);
QV_DECLARE_HOOKS(unif)
// [new_data, kept_genes] = removelow(data, loads, threshold)
mwArray removelow(mwArray* kept_genes, mwArray data, mwArray loads, mwArray threshold);
QV_DECLARE_HOOKS(removelow)
// [angles, freq, bin_centers] = calcang(loads, hist_bins, x_pc, y_pc)
mwArray calcang(mwArray* freq, mwArray* bin_centers, mwArray loads, mwArray hist_bins, mwArray x_pc, mwArray y_pc);
QV_DECLARE_HOOKS(calcang)
// [new_data, kept_genes] = choosebyangle(data, angles, min_angle, max_angle)
mwArray choosebyangle(mwArray* kept_genes, mwArray data, mwArray angles, mwArray min_angle, mwArray max_angle);
QV_DECLARE_HOOKS(choosebyangle)

// Statistics functions (stats/). The F and beta functions take three
// arguments; a caller may leave trailing ones out (absentArgument()), which
// raises "Requires three input arguments.". Arguments that are not scalars must
// have one size, and scalars are expanded to it.
const mwArray& absentArgument() noexcept;
// z = dist(w, p): z(i, j) is the Euclidean distance between row i of w (S x R)
// and column j of p (R x Q). A column count of w other than the row count of p
// raises "Inner matrix dimensions do not match.".
mwArray dist(mwArray w, mwArray p);
QV_DECLARE_HOOKS(dist)
// y = range(x): max(x) - min(x), along the first dimension whose size is not 1.
mwArray range(mwArray x);
QV_DECLARE_HOOKS(range)
// [a, b, c] = distchck(a, b, c): the three arguments expanded to their common size.
mwArray distchck(mwArray* b_out, mwArray* c_out, mwArray a, mwArray b, mwArray c);
QV_DECLARE_HOOKS(distchck)
// p = fcdf(x, v1, v2): the F distribution function with v1 and v2 degrees of freedom.
mwArray fcdf(mwArray x, mwArray v1 = absentArgument(), mwArray v2 = absentArgument());
QV_DECLARE_HOOKS(fcdf)
// x = finv(p, v1, v2): its inverse, the p-quantile.
mwArray finv(mwArray p, mwArray v1 = absentArgument(), mwArray v2 = absentArgument());
QV_DECLARE_HOOKS(finv)
// x = betainv(p, a, b): the inverse of the beta distribution function, by Newton's method.
mwArray betainv(mwArray p, mwArray a = absentArgument(), mwArray b = absentArgument());
QV_DECLARE_HOOKS(betainv)
// p = betacdf(x, a, b): the beta distribution function, the regularised incomplete beta function.
mwArray betacdf(mwArray x, mwArray a = absentArgument(), mwArray b = absentArgument());
QV_DECLARE_HOOKS(betacdf)
// y = betapdf(x, a, b): the beta density.
mwArray betapdf(mwArray x, mwArray a = absentArgument(), mwArray b = absentArgument());
QV_DECLARE_HOOKS(betapdf)
