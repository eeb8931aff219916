package matlab;

/**
 * The analyses of gene-expression matrices. Every method takes first the handles of the objects that are
 * to receive its second and later results (0 when a result is not wanted), then the handles of its
 * inputs, and returns the handle of a new object holding its first result. A failure throws
 * {@link MathLibException} and the method returns 0; the result objects then keep what they held.
 *
 * <p>A handle that names no live object of {@link NativeMatrix} (0 for an input, a handle never made, or
 * one whose object was freed, even when a newer object has since taken its place in memory) is refused
 * the same way, before anything is computed.
 *
 * <p>When the analysis completes but the new object for its first result cannot be allocated (memory is
 * exhausted), the method returns 0 without an exception: the first result is lost, and the objects for
 * the second and later results already hold theirs. A return of 0 without an exception means just this.
 */
public final class Quorvex {
    static {
        System.loadLibrary("quorvex");
    }

    private Quorvex() {}

    /** [ax, mx, stdx] = autosc(x): every column minus its mean, divided by its standard deviation. */
    public static native long nativeAutosc(long mx, long stdx, long x);

    /** sdata = scaldat(data, scaling): scaling 1 none, 2 mean centring, 3 autoscaling. */
    public static native long nativeScaldat(long data, long scaling);

    /** [pro, gm, scores, loads, mscores, corr] = fda_repre_eig(data, tree, method). */
    public static native long nativeFda_repre_eig(
            long gm, long scores, long loads, long mscores, long corr, long data, long tree, long method);

    /** [pclass, tscores] = fda_pred(data, loads, mscores, discrim, tnd_genes, test_data). */
    public static native long nativeFda_pred(
            long tscores, long data, long loads, long mscores, long discrim, long tndGenes, long testData);

    /** [ssq, v, s, mescl] = basic_pca(data). */
    public static native long nativeBasic_pca(long v, long s, long mescl, long data);

    /** [scores, loads] = pca_model(data, v, unused, lv). */
    public static native long nativePca_model(long loads, long data, long v, long unused, long lv);

    /**
     * [genes, univf, lamda, pvalues] = unif(data, tree, threshold, cutoff): the genes (columns of data) whose
     * one-way analysis-of-variance F value between the classes 1, 2, ... of tree lies above the cutoff quantile
     * of the F distribution, after dropping the constant genes and those whose largest value is below
     * threshold; ranked (no within-class spread first), with their F values, Wilks' lambda of every kept gene,
     * and their p-values.
     */
    public static native long nativeUnif(
            long univf, long lamda, long pvalues, long data, long tree, long threshold, long cutoff);

    /**
     * [new_data, kept_genes] = removelow(data, loads, threshold): the genes (rows of loads) whose share of some
     * component's total absolute loading exceeds threshold, as a column of gene numbers, and their columns of
     * data, transposed.
     */
    public static native long nativeRemovelow(long keptGenes, long data, long loads, long threshold);

    /**
     * [angles, freq, bin_centers] = calcang(loads, hist_bins, x_pc, y_pc): the angle of each gene (row of loads)
     * in the plane of components x_pc and y_pc, atan2(y, x) in radians, and their histogram over hist_bins
     * bins (or the given bin centres).
     */
    public static native long nativeCalcang(long freq, long binCenters, long loads, long histBins, long xPc, long yPc);

    /**
     * [new_data, kept_genes] = choosebyangle(data, angles, min_angle, max_angle): the genes whose angle lies
     * strictly between the bounds, and their columns of data, transposed.
     */
    public static native long nativeChoosebyangle(long keptGenes, long data, long angles, long minAngle, long maxAngle);

    /**
     * [error_rate, determ, genes_cross, percentage] = cval(data, tree, threshold, cutoff, method, num, tn_gene):
     * cross-validation of gene selection, autoscaling, canonical discriminant axes and nearest-class-mean
     * classification. Each of {@code num} iterations splits the samples (method 1: leave sample i out; method
     * 2: one random test sample from every class of two or more samples), selects genes on the model samples
     * by the F test of {@code threshold} and {@code cutoff}, and classifies the test samples with the top 1,
     * 2, ..., {@code tn_gene} genes; the iteration numbers are printed on standard output as it goes.
     *
     * <p>Results: {@code error_rate} (1 x tn_gene, percent of misclassified test samples for each number of
     * top genes); {@code determ} (num x tn_gene x 2 for method 1, the predicted and the true class of the
     * held-out sample; num x tn_gene x T for method 2, the predicted class of each of the T test samples);
     * {@code genes_cross} (num x tn_gene, the top genes of every iteration as 1-based column numbers of
     * {@code data}); {@code percentage} (up to tn_gene rows of [gene, percent of iterations that selected it],
     * descending by percent, the larger gene number first among equals). {@code tn_gene} is lowered to the
     * shortest gene list of any iteration.
     *
     * <p>A failure inside the analysis throws nothing: it prints "Error while doing cross validation" and the
     * error text on standard output, the returned object and the requested result objects then hold empty
     * matrices.
     *
     * @param determ object to receive determ, or 0
     * @param genesCross object to receive genes_cross, or 0
     * @param percentage object to receive percentage, or 0
     * @param data samples in rows, genes in columns
     * @param tree class label 1..nc of each sample, a row
     * @param threshold a gene whose largest value is below it is not selected
     * @param cutoff probability of the critical F value
     * @param method 1 leave one out, 2 one random test sample per class
     * @param num number of iterations (method 1: at most the number of samples)
     * @param tnGene largest number of top genes evaluated
     * @return a new object holding error_rate
     */
    public static native long nativeCval(
            long determ, long genesCross, long percentage, long data, long tree, long threshold, long cutoff,
            long method, long num, long tnGene);
}
