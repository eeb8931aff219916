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

// Cross-validation.
// [error_rate, determ, genes_cross, percentage] = cval(data, tree, threshold, cutoff, method, num, tn_gene)
// num and tn_gene may be left out (the absent-argument value, as the defaults
// show): num then counts the ways to take one sample of each class, at most
// 500, and tn_gene is the common length of the gene lists.
mwArray cval(mwArray* determ, mwArray* genes_cross, mwArray* percentage, mwArray data, mwArray tree,
             mwArray threshold, mwArray cutoff, mwArray method, mwArray num = mclAbsentArgument(),
             mwArray tn_gene = mclAbsentArgument());
QV_DECLARE_HOOKS(cval)

// The statistics functions the modules call (dist, with its hooks).
#include "runtime/stats.h"
