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
}
