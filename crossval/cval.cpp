// Cross-validation of the chain gene selection, autoscaling, canonical
// discriminant axes and nearest-class-mean classification.
//
// [error_rate, determ, genes_cross, percentage] =
//     cval(data, tree, threshold, cutoff, method, num, tn_gene)
//
// Four stages, inside one guard:
//   1. group the samples by class and settle the number of iterations;
//   2. for every iteration split the samples (method 1: leave sample i out;
//      method 2: one random test sample of every class of two or more), select
//      genes on the model samples with unif, and keep the lists cut to their
//      common length;
//   3. for every iteration and every number g of top genes, autoscale the model
//      samples on the first g genes, find the discriminant axes, scale and
//      project the test samples, and give each the class of the nearest mean;
//   4. turn the predictions into error rates and the gene lists into the
//      percentage of iterations that selected each gene.
// A failure of the mwException family anywhere in the stages is caught here:
// two lines on standard output and four empty results, never an exception.
#include <limits>
#include <new>
#include <vector>

#include "crossval/cval_call.h"
#include "include/quorvex.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& empty = mclLibraryConstant(mwArray::zeros(0, 0));
const mwArray& maxIterations = mclLibraryConstant(500.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& two = mclLibraryConstant(2.0);
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& hundred = mclLibraryConstant(100.0);
const mwArray& minusOne = mclLibraryConstant(-1.0);
const mwArray& failureText = mclLibraryConstant(mwArray("Error while doing cross validation"));
const mwArray& nan = mclLibraryConstant(std::numeric_limits<double>::quiet_NaN());
}  // namespace

void initModule_cval() {}
void termModule_cval() {}

mwArray cval(mwArray* determ_out, mwArray* genes_cross_out, mwArray* percentage_out, mwArray data_in,
             mwArray tree_in, mwArray threshold_in, mwArray cutoff_in, mwArray method_in, mwArray num_in,
             mwArray tn_gene_in) {
    Frame<4> f("cval", {"error_rate", "determ", "genes_cross", "percentage"},
               {determ_out, genes_cross_out, percentage_out});
    CvalCall call(f, data_in, tree_in, threshold_in, cutoff_in, method_in, num_in, tn_gene_in);
    try {
        call.groupClasses();
        call.splitAndSelect();
        call.classify();
        call.rates();
    } catch (const mwException&) {
        call.fail();
    } catch (const std::bad_alloc&) {
        // Exhausted memory that the C++ library below the run-time's
        // operations reports (building a dimension list, a work vector, a
        // decomposition): the same failure as mwBadAlloc, and like it
        // recorded as the last error text, "Out of memory.".
        mclSetLastErrorOutOfMemory();
        call.fail();
    }
    return f.finish();
}

CvalCall::CvalCall(Frame<4>& f, const mwArray& data_in, const mwArray& tree_in, const mwArray& threshold_in,
                   const mwArray& cutoff_in, const mwArray& method_in, const mwArray& num_in,
                   const mwArray& tn_gene_in)
    : error_rate(f.result(1)),
      determ(f.result(2)),
      genes_cross(f.result(3)),
      percentage(f.result(4)),
      inputs(nargin(data_in, tree_in, threshold_in, cutoff_in, method_in, num_in, tn_gene_in)),
      data("data", data_in),
      tree("tree", tree_in),
      threshold("threshold", threshold_in),
      cutoff("cutoff", cutoff_in),
      method("method", method_in),
      num("num", num_in),
      tn_gene("tn_gene", tn_gene_in) {}

void CvalCall::groupClasses() {
    nc = max(tree);
    n = size(nullptr, data);
    determ = empty;
    genes_cross = empty;
    index = empty;
    // index: the samples of class 1 ascending, then those of class 2, ...;
    // nclass(i): the size of class i, 0 for a label no sample carries.
    for (const mwArray& i : loop(one, nc)) {
        tm = find(tree == i);
        index = horzcat({index, tm});
        nclass(i) = length(tm);
    }
    // The default: every way to take one sample of each class, at most 500.
    if (inputs < 6) {
        if (gtBool(prod(nclass), maxIterations)) num = maxIterations;
        else num = prod(nclass);
    }
    {
        // Evaluated from the left: num and tree are read only for method 1.
        const mwArray leaveOneOut = method == one;
        if (tobool(leaveOneOut) && tobool(leaveOneOut && (num > length(tree)))) num = length(tree);
    }
    allgenes = empty;
    tindex = empty;
    mindex = empty;
}

void CvalCall::splitAndSelect() {
    for (const mwArray& i : loop(one, num)) {
        temptindex = empty;
        tempmindex = empty;
        if (eqBool(method, two)) {
            for (const mwArray& j : loop(one, nc)) {
                if (geBool(nclass(j), two)) {
                    // Class j's positions in index; for j = 1 the sum over
                    // no classes is 0, so they start at 1.
                    block = index(colon(sum(nclass(colon(one, j - one))) + one, sum(nclass(colon(one, j)))));
                    tm = shuffle(ctranspose(block));
                    temptindex = horzcat({temptindex, tm(one)});
                    tempmindex = horzcat({tempmindex, setdiff(block, tm(one))});
                }
                // A class of fewer than two samples gives neither test nor
                // model samples.
            }
            tindex(i, colon()) = temptindex;
            mindex(i, colon()) = tempmindex;
        } else if (eqBool(method, one)) {
            tindex(i, colon()) = i;
            mindex(i, colon()) = setdiff(colon(one, n), i);
        }
        model = data(mindex(i, colon()), colon());
        treea = tree(mindex(i, colon()));
        genes = unif(univf.addr(), lamda.addr(), pvalues.addr(), model, treea, threshold, cutoff);
        rows = size(oldLength.addr(), allgenes);
        // The common length: the whole list in the first iteration, then
        // the shorter of the list and the length so far. The first
        // iteration is told by allgenes having no rows (not by its having no
        // columns), so after an empty list the common length stays 0: every
        // later row is empty, cols is 0 and a positive tn_gene becomes 0,
        // where keying on the column count would ask allgenes for columns
        // that it does not have.
        if (eqBool(rows, zero)) newLength = length(genes);
        else newLength = min(length(genes), oldLength);
        if (neBool(rows, zero)) allgenes = allgenes(colon(), colon(one, newLength));
        allgenes(i, colon()) = genes(colon(one, newLength));
        iteration = i;
        mclPrintArray(iteration.whole(), iteration.name());
    }
    cols = size(allgenes, two);
    // Or-ing the false input-count test into the comparison changes nothing:
    // a tn_gene above the common length becomes it; NaN, empty and smaller
    // values stay.
    if (inputs < 7 || tobool(cols < tn_gene)) tn_gene = cols;
}

void CvalCall::classify() {
    for (const mwArray& i : loop(one, num)) {
        genes_cross(i, colon()) = allgenes(i, colon(one, tn_gene));
        gene_no = colon(one, tn_gene);
        // model and test hold only the iteration's top genes (row i of
        // genes_cross, which is allgenes(i, 1:tn_gene)); the fits take the
        // first g of them. These are the columns allgenes(i, 1:g) of all
        // the genes, without copying the thousands that no fit reads.
        model = data(mindex(i, colon()), genes_cross(i, colon()));
        treea = tree(mindex(i, colon()));
        test = data(tindex(i, colon()), genes_cross(i, colon()));
        correct = tree(tindex(i, colon()));
        for (const mwArray& j : loop(one, length(gene_no))) {
            g = gene_no(j);
            testa = test(colon(), colon(one, g));
            modela = model(colon(), colon(one, g));
            scaled_modela = autosc(ma.addr(), sa.addr(), modela);
            scoresa = cda_svd(loadsa.addr(), scaled_modela, treea);
            // The test samples are scaled with the model samples' means
            // and deviations, never with their own.
            testa = scale(testa, ma, sa);
            tscoresa = testa * loadsa;
            // Row k of mscores belongs to class k, for every label 1..nc.
            mscores = empty;
            for (const mwArray& k : loop(one, nc)) {
                ind = find(treea == k);
                if (lengthInt(ind) > 1) {
                    mscores(k, colon()) = mean(scoresa(ind, colon()));
                } else if (lengthInt(ind) == 1) {
                    mscores(k, colon()) = scoresa(ind, colon());  // the sample's own score row
                } else {
                    // A class without model samples in this split (the
                    // held-out sample of a one-sample class, a class method 2
                    // leaves out, a label no sample carries): its mean is
                    // NaN, so its distance is NaN and the row-wise minimum
                    // passes over it. It is never the nearest class, and a
                    // test sample of it counts as misclassified.
                    mscores(k, colon()) = nan * ones(one, size(scoresa, two));
                }
            }
            // The nearest class mean; ties go to the lowest class number.
            min(nearest.addr(), dist(tscoresa, ctranspose(mscores)), empty, two);
            determ(i, j, colon()) = nearest;
            // Leave-one-out: the single prediction filled every page of
            // (i, j, :); page 2 becomes the true class.
            if (eqBool(method, one)) determ(i, j, two) = correct;
        }
        iteration = i;
        mclPrintArray(iteration.whole(), iteration.name());
    }
}

void CvalCall::rates() {
    for (const mwArray& j : loop(one, length(gene_no))) {
        tmr = zero;
        if (eqBool(method, two)) {
            // Entry t of determ(i, j, :) is the prediction for the test
            // sample of the t-th class that gave one (a class of two or
            // more samples, in ascending order), and the rate is over those
            // classes' test samples. When every class has two or more
            // samples, t is the class itself and the divisor nc * num.
            tested = find(nclass >= two);
            for (const mwArray& t : loop(one, length(tested))) {
                tmr = tmr + length(find(determ(colon(), j, t) != tested(t)));
            }
            error_rate(j) = (tmr / (length(tested) * num)) * hundred;
        } else if (eqBool(method, one)) {
            tmr = length(find(determ(colon(), j, one) != determ(colon(), j, two)));
            error_rate(j) = (tmr / num) * hundred;
        }
    }
    // tmp = [tmp, genes_cross(i, :)] for every iteration, formed as one
    // concatenation of all the rows: concatenating them one at a time would
    // copy the list so far in every iteration.
    std::vector<mwArray> parts{empty};
    for (const mwArray& i : loop(one, num)) parts.push_back(genes_cross(i, colon()));
    tmp = horzcat(parts);
    tm = unique(tmp);
    for (const mwArray& k : loop(one, length(tm))) showup(k) = length(find(tmp == tm(k)));
    pertm = horzcat({ctranspose(tm), (ctranspose(showup) / num) * hundred});
    // Stable and ascending on the percentage, reversed below: equal
    // percentages come out with the larger gene number first. An empty
    // table (tn_gene 0, or no iteration) has nothing to sort and leaves
    // percentage empty.
    sortrows(order.addr(), pertm, two);
    perc = pertm(order(colon(length(order), minusOne, one)), colon());
    if (gtBool(size(perc, one), length(gene_no))) percentage = perc(colon(one, length(gene_no)), colon());
    else percentage = perc;
}

// Whatever the stages had assigned to the results is replaced; lines they had
// printed stay printed. The second line is the failure's own text: every
// failure records one, exhausted memory "Out of memory.".
void CvalCall::fail() {
    disp(failureText);
    disp(lasterr());
    error_rate = empty;
    genes_cross = empty;
    determ = empty;
    percentage = empty;
}
