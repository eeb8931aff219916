// Gene selection by a one-way analysis of variance per gene: the genes whose F
// value between the classes of `tree` lies above the `cutoff` quantile of the
// F distribution, ranked, with their F values, Wilks' lambda and p-values.
//
// Cross-validation runs this once per split on every gene, so the per-gene
// work of the first stage (the column statistics of the filtering, the
// autoscaling and the sums of squares) is done by the kernel of
// unif_kernel.cpp, column by column, in place of the run-time's whole-matrix
// operations and the per-gene loop over them, with the same values.
#include <cstddef>
#include <limits>
#include <vector>

#include "include/frame.h"
#include "include/quorvex.h"
#include "selection/unif_kernel.h"

namespace {
mwLibraryInitBuiltins library;
const mwArray& zero = mclLibraryConstant(0.0);
const mwArray& one = mclLibraryConstant(1.0);
const mwArray& empty = mclLibraryConstant(mwArray::zeros(0, 0));
const mwArray& inf = mclLibraryConstant(std::numeric_limits<double>::infinity());
}  // namespace

mwArray unifCriteria(mwArray* index, const mwArray& data, const mwArray& tree, const mwArray& threshold) {
    mwArray n;
    size(&n, data);
    const std::size_t rows = data.rows();
    const mwArray nc = max(tree);
    // std(data) and max(data). With two or more rows they come from one visit
    // of each column, which also gives every column's criterion for the
    // classes as far as the labels alone tell them.
    const Classes labelled = membersOf(tree, std::numeric_limits<double>::infinity(), rows);
    ColumnSummary columns = rows >= 2 ? summarise(data, labelled) : ColumnSummary{stdev(data), max(data), {}, {}};
    const mwArray ex1 = find(columns.deviation == zero);
    const mwArray ex2 = find(columns.maximum < threshold);
    const mwArray ind = unique(horzcat({ex1, ex2}));
    const mwArray tindex = colon(one, n);
    *index = setdiff(tindex, ind);
    const std::size_t na = index->numel();
    if (na == 0) return empty;  // the gene loop makes no pass

    // The classes of the loop j = 1:nc, with its errors.
    const Classes classes = classesOf(tree, nc, rows);
    std::vector<std::size_t> kept(na);
    std::vector<double> mean(na), deviation(na);
    if (rows >= 2) {
        mwArray cda_cri = mwArray::zeros(1, na);
        double* criterion = cda_cri.mutableData();
        const double *numbers = index->data(), *deviations = columns.deviation.data();
        for (std::size_t i = 0; i < na; ++i) {
            kept[i] = static_cast<std::size_t>(numbers[i]) - 1;
            criterion[i] = columns.criterion[kept[i]];
            mean[i] = columns.mean[kept[i]];
            deviation[i] = deviations[kept[i]];
        }
        if (classes == labelled) return cda_cri;
        // The largest label of a matrix tree is that of its first column, which
        // may leave out labels of the others: the criteria again, for the
        // classes of the loop, with dataa = autosc(data(:, index)) formed
        // column by column from the statistics above, which are autosc's own.
        return criteria(data.data(), rows, kept, mean, deviation, classes);
    }
    // A single row is autoscaled along itself: its columns are not genes'
    // columns, and autosc is asked as it stands. (x - 0) / 1 is x exactly.
    const mwArray dataa = autosc(nullptr, nullptr, data(colon(), *index));
    for (std::size_t i = 0; i < na; ++i) {
        kept[i] = i;
        deviation[i] = 1;
    }
    return criteria(dataa.data(), rows, kept, mean, deviation, classes);
}

void initModule_unif() {}
void termModule_unif() {}

mwArray unif(mwArray* univf_out, mwArray* lamda_out, mwArray* pvalues_out, mwArray data_in, mwArray tree_in,
             mwArray threshold_in, mwArray cutoff_in) {
    Frame<4> f("unif", {"genes", "univf", "lamda", "pvalues"}, {univf_out, lamda_out, pvalues_out});
    Var &genes = f.result(1), &univf = f.result(2), &lamda = f.result(3), &pvalues = f.result(4);
    Var data("data", data_in), tree("tree", tree_in), threshold("threshold", threshold_in),
        cutoff("cutoff", cutoff_in);
    Var m("m"), nc("nc"), index("index"), cda_cri("cda_cri"), cda_cr("cda_cr"), ranked("ranked"), nn("nn"),
        drat("drat"), tmg("tmg"), cri("cri"), nf("nf");

    // First stage: the constant genes and those whose largest value is below
    // the threshold are dropped; each remaining gene's criterion is its
    // between- over its within-class sum of squares, autoscaled.
    m = size(nullptr, data);
    nc = max(tree);
    cda_cri = unifCriteria(index.addr(), data, tree, threshold);

    // Second stage. Ranking by decreasing criterion, the later gene first
    // among equals.
    cda_cr = msort(genes.addr(), cda_cri);
    // msort puts NaN criteria (a kept gene with a missing value) first. They
    // go behind every number, in the order msort gave them, so that the first
    // nn places are the genes with criterion Inf, and a NaN criterion gets NaN
    // lambda and F and is never selected.
    if (tobool(any(isnan(cda_cr)))) {
        ranked = horzcat({find(!isnan(cda_cr)), find(isnan(cda_cr))});
        cda_cr = cda_cr(ranked);
        genes = genes(ranked);
    }
    nn = length(find(cda_cr == inf));
    // Wilks' lambda and the F values of the genes with a finite criterion,
    // then 0 and Inf for the nn genes with criterion Inf.
    lamda = rdivide(one, ones(one, length(cda_cr) - nn) + cda_cr(colon(nn + one, length(cda_cr))));
    univf = rdivide(ones(one, length(lamda)) - lamda, lamda) * (m - nc) / (nc - one);
    univf = horzcat({inf * ones(one, nn), univf});
    lamda = horzcat({zeros(one, nn), lamda});
    // The genes with criterion Inf by decreasing spread. genes holds positions
    // within index here, not column numbers (they part once a column was
    // dropped), so each gene's own raw column is data(:, index(genes(k))).
    drat = range(data(colon(), index(genes(colon(one, nn)))));
    msort(tmg.addr(), drat);
    genes = horzcat({genes(tmg), genes(colon(nn + one, length(genes)))});
    // The critical value, and the genes strictly above it.
    cri = finv(cutoff, nc - one, m - nc);
    nf = find(univf > cri);
    genes = genes(nf);
    univf = univf(nf);
    genes = index(genes);
    // The p-values: 0 for the genes with criterion Inf, which lead the
    // selection whenever there is one.
    if (lengthInt(genes) == 0) {
        pvalues = empty;
    } else {
        pvalues = horzcat({zeros(one, nn), one - fcdf(univf(colon(nn + one, length(univf))), nc - one, m - nc)});
    }

    return f.finish();
}
