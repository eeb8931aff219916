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
}
