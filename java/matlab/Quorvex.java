package matlab;

/**
 * The analyses of gene-expression matrices. Every method takes first the handles of the objects that are
 * to receive its second and later results (0 when a result is not wanted), then the handles of its
 * inputs, and returns the handle of a new object holding its first result. The caller owns, and frees, every
 * handle it passes and every handle returned; a method writes only into the objects passed for its results
 * and never changes an input object. See the {@linkplain matlab package} for the conventions they share.
 *
 * <p>Most methods take samples in rows and genes (variables) in columns, a class label per sample in
 * {@code tree}, and numbers as 1 x 1 matrices ({@link NativeMatrix#scalar}). The exceptions are
 * {@link #nativeFda_pred}, which takes genes in rows, and {@link #nativeRemovelow} and
 * {@link #nativeChoosebyangle}, which return genes in rows. Gene numbers in inputs and results are column
 * numbers of the data counting from 1 (row numbers for {@code nativeFda_pred}). Inputs are not checked
 * further than the errors documented here: data given the other way round is taken as it stands and gives a
 * result.
 *
 * <p>A failure throws {@link MathLibException} (category RuntimeError); the result objects then keep what
 * they held. A handle that names no live object of {@link NativeMatrix} (0 for an input, a handle never
 * made, or one whose object was freed, even when a newer object has since taken its place in memory) is
 * refused the same way (category LogicError), before anything is computed; this holds for
 * {@link #nativeCval} too, which reports the failures of its analysis on standard output instead.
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

    /**
     * Autoscaling, [ax, mx, stdx] = autosc(x): every column of x minus its mean, divided by its standard
     * deviation (divisor m - 1). A column whose deviation is 0 gives NaN or infinite entries, without an
     * exception. A single row (m = 1) is scaled along the row: mx and stdx are then 1 x 1.
     *
     * @param mx object to receive the column means, 1 x n; or 0
     * @param stdx object to receive the column standard deviations, 1 x n; or 0
     * @param x the data, m x n: samples in rows, variables in columns
     * @return a new object holding ax, the autoscaled data, m x n
     * @throws MathLibException when a handle names no live object, or memory is exhausted
     */
    public static native long nativeAutosc(long mx, long stdx, long x);

    /**
     * Scaling chosen by a mode, sdata = scaldat(data, scaling): the data as it is, centred, or autoscaled.
     *
     * @param data the data, m x n: samples in rows, variables in columns
     * @param scaling 1 x 1: 1 leaves the data as it is, 2 subtracts from every column its mean, 3 autoscales
     *     it as {@link #nativeAutosc} does
     * @return a new object holding sdata, m x n
     * @throws MathLibException when scaling is not exactly 1, 2 or 3 (the message
     *     {@code "SCALING" parameter must have a value of 1, 2 or 3}), or a handle names no live object
     */
    public static native long nativeScaldat(long data, long scaling);

    /**
     * Canonical (Fisher) discriminant representation, [pro, gm, scores, loads, mscores, corr] =
     * fda_repre_eig(data, tree, method). From the total, within-class (W) and between-class (B) scatter of
     * the n samples it decomposes pinv(W) * B, keeps the axes of its k = min(n - nc, m, nc - 1) largest values
     * (nc classes, m genes), and scales each axis to unit pooled within-class variance; the sign of an axis
     * is the decomposition's. The data is projected as given, neither centred nor scaled; to classify new
     * samples with {@link #nativeFda_pred}, pass here the training samples on the genes to be used, autoscaled.
     * All six results are computed whatever is asked for.
     *
     * @param gm object to receive the kept values, largest first, k x 1; or 0
     * @param scores object to receive the samples' scores data * loads, n x k, row i for sample i; or 0
     * @param loads object to receive the axes, m x k, row j for gene (column) j of data; or 0
     * @param mscores object to receive the mean score of each class, nc x k, row i for the i-th smallest
     *     label; or 0
     * @param corr object to receive the correlation of each gene with each axis's scores, m x k; or 0
     * @param data the samples, n x m: samples in rows, genes in columns
     * @param tree the class label of each sample, n entries, a row or a column; the classes are the distinct
     *     values in ascending order, whatever they are (0 and 1 serve as well as 1 and 2)
     * @param method 1 x 1: 1 takes the eigenvectors of pinv(W) * B (gm: the absolute eigenvalues), 2 its right
     *     singular vectors (gm: the singular values)
     * @return a new object holding pro, k x 1: each kept value's share of their sum, in percent
     * @throws MathLibException when method is neither 1 nor 2 (after a warning on standard output), or k is 0
     *     (one class, or as many classes as samples: "Inner matrix dimensions must agree."); or a handle names
     *     no live object
     */
    public static native long nativeFda_repre_eig(
            long gm, long scores, long loads, long mscores, long corr, long data, long tree, long method);

    /**
     * Class prediction of test samples, [pclass, tscores] = fda_pred(data, loads, mscores, discrim, tnd_genes,
     * test_data). Takes the g = tnd_genes genes discrim(1..g), autoscales the test samples on them with the
     * means and standard deviations of the training samples (never their own), projects them on loads, and
     * gives each test sample the class whose row of mscores is nearest (Euclidean distance; the lower class
     * on a tie). loads and mscores are those that {@link #nativeFda_repre_eig} gives for the training
     * samples on these g genes, autoscaled, the genes in the order of discrim.
     *
     * <p><b>Here data and test_data hold genes in rows, samples in columns</b>, the transpose of what
     * {@code nativeFda_repre_eig} takes. Matrices with samples in rows are not refused: as long as the gene
     * numbers fit, they give a wrong pclass with one entry per gene.
     *
     * @param tscores object to receive the test samples' scores, n x c, row i for test sample i; or 0
     * @param data the training samples, genes x N: genes in rows, samples in columns
     * @param loads the discriminant axes, g x c: row r for gene discrim(r)
     * @param mscores the class-mean scores, nc x c: row j for class j
     * @param discrim gene numbers, rows of data and test_data counting from 1, a vector; only the first g
     *     are read
     * @param tndGenes g, 1 x 1: how many leading entries of discrim are used
     * @param testData the test samples, genes x n: genes in rows (numbered as in data), samples in columns
     * @return a new object holding pclass, n x 1: for each test sample the number of the nearest row of
     *     mscores, its class 1..nc
     * @throws MathLibException when g exceeds the entries of discrim, a selected gene is no row of data or
     *     test_data, loads has not g rows, or mscores and loads differ in columns; or a handle names no live
     *     object
     */
    public static native long nativeFda_pred(
            long tscores, long data, long loads, long mscores, long discrim, long tndGenes, long testData);

    /**
     * Principal components, [ssq, v, s, mescl] = basic_pca(data), by the singular value decomposition of the
     * smaller of the cross-product matrices data' * data / (m - 1) and data * data' / (m - 1). The data is
     * used as given: centre or autoscale it first ({@link #nativeScaldat}) for the components of its
     * covariance or correlation. It gives k = min(m, n) components, largest first; the sign of each loading
     * vector is the decomposition's.
     *
     * @param v object to receive the loadings, n x k: column j the unit direction of component j, row i for
     *     variable (column) i of data; or 0
     * @param s object to receive the diagonal matrix of the component values, k x k; or 0
     * @param mescl object to receive k, 1 x 1; or 0
     * @param data the data, m x n: samples in rows, variables in columns
     * @return a new object holding ssq, k x 4: a row per component with its number, its value, its percent of
     *     the sum of the values, and the running sum of the percents
     * @throws MathLibException when a handle names no live object, or memory is exhausted
     */
    public static native long nativeBasic_pca(long v, long s, long mescl, long data);

    /**
     * Projection on a component model, [scores, loads] = pca_model(data, v, unused, lv): loads is the first q
     * columns of v, q being lv rounded down (0 when lv is below 1), and scores = data * loads, the data
     * projected as given (pass the data prepared as it was for {@link #nativeBasic_pca}).
     *
     * @param loads object to receive the kept loadings, n x q; or 0
     * @param data the data, m x n: samples in rows, variables in columns
     * @param v the loadings, n x p, one row per variable (column of data), as nativeBasic_pca gives them
     * @param unused never read, but must name a live object (an empty one will do)
     * @param lv 1 x 1: the number of leading components kept
     * @return a new object holding scores, m x q: row i for sample i
     * @throws MathLibException when lv exceeds the columns of v, or the columns of data differ from the rows
     *     of v; or a handle names no live object
     */
    public static native long nativePca_model(long loads, long data, long v, long unused, long lv);

    /**
     * Gene selection by the F test, [genes, univf, lamda, pvalues] = unif(data, tree, threshold, cutoff). It
     * drops the genes that are constant or whose largest value is below threshold; of the others (the kept
     * genes, na of them) it takes the one-way analysis-of-variance F value between the classes, with nc - 1
     * and m - nc degrees of freedom, and ranks them by decreasing F (genes without spread within the classes,
     * F infinite, first, by decreasing range), and selects the K genes whose F lies strictly above the
     * critical value, the cutoff quantile of the F distribution.
     *
     * <p>The classes are the labels 1 to nc = max(tree), and every sample needs one of them. A sample labelled
     * otherwise (0, negative, fractional, NaN) is not left out: it still counts in m and in every gene's mean,
     * standard deviation and total spread, but in no class's spread, so its distance from the mean counts as
     * spread between the classes, and F is higher than with the sample left out. On the bundled golub data
     * (cutoff 0.95), labelling 0 five ALL and three AML samples makes 2849 of the 3051 genes pass, where 930
     * pass with those samples' rows removed; to leave samples out, remove their rows from data and their
     * labels from tree. With fewer than two classes, or no more samples than classes, nothing is selected. A
     * cutoff of 1 selects nothing; one above 1 or not above 0 (95 for 0.95) makes the critical value 0 and
     * selects every gene whose F is above 0.
     *
     * @param univf object to receive the F values of the selected genes, 1 x K, in the order of genes; or 0
     * @param lamda object to receive Wilks' lambda of every kept gene, 1 x na, in the ranked order: entry k
     *     belongs to genes(k) for k up to K, the later entries to kept genes that were not selected, whose
     *     numbers are not returned; or 0
     * @param pvalues object to receive the p-values of the selected genes, 1 x K in the order of genes (0 x 0
     *     when none is selected); or 0
     * @param data the data, m x n: samples in rows, genes in columns
     * @param tree the class label 1..nc of each sample, m entries, a row or a column
     * @param threshold 1 x 1: a gene whose largest value is below it is dropped (-Infinity drops none)
     * @param cutoff 1 x 1: the probability of the critical value, such as 0.95
     * @return a new object holding genes, 1 x K: the selected genes as column numbers of data, best first
     * @throws MathLibException when threshold has neither 1 x 1 nor 1 x n entries, or tree has a label 1..nc
     *     past the last row of data; or a handle names no live object
     */
    public static native long nativeUnif(
            long univf, long lamda, long pvalues, long data, long tree, long threshold, long cutoff);

    /**
     * Removal of low-share genes, [new_data, kept_genes] = removelow(data, loads, threshold): keeps the genes
     * whose share of some component's total absolute loading, |loads(g, j)| / sum over the genes of
     * |loads(., j)|, lies strictly above threshold.
     *
     * @param keptGenes object to receive the kept genes (rows of loads, from 1), ascending, K x 1: a column;
     *     or 0
     * @param data the data, m x n: samples in rows, genes in columns
     * @param loads the loadings, n x c: row g for gene (column) g of data, as {@link #nativeBasic_pca} gives
     *     them
     * @param threshold 1 x 1, a share between 0 and 1 (or n x c, one limit per share)
     * @return a new object holding new_data, K x m: the kept genes' columns of data, transposed (genes in rows,
     *     samples in columns)
     * @throws MathLibException when a kept gene is no column of data, or threshold has neither 1 x 1 nor n x c
     *     entries; or a handle names no live object
     */
    public static native long nativeRemovelow(long keptGenes, long data, long loads, long threshold);

    /**
     * Gene angles in the plane of two components, [angles, freq, bin_centers] = calcang(loads, hist_bins,
     * x_pc, y_pc): the angle of gene g is atan2(loads(g, y_pc), loads(g, x_pc)) in radians, from -pi to pi
     * (0 along component x_pc, pi/2 along component y_pc), and freq and bin_centers are the histogram of the
     * angles.
     *
     * @param freq object to receive the number of angles in each bin, 1 x bins; or 0
     * @param binCenters object to receive the centre of each bin in radians, 1 x bins; or 0
     * @param loads the loadings, n x c: row g for gene g, as {@link #nativeBasic_pca} gives them
     * @param histBins 1 x 1, the number of bins, of equal width from the smallest angle to the largest; or a
     *     vector of bin centres
     * @param xPc 1 x 1: the column of loads (from 1) taken as the horizontal axis
     * @param yPc 1 x 1: the column of loads taken as the vertical axis
     * @return a new object holding angles, 1 x n, entry g for gene g; for loads without rows, the uninitialised
     *     value ({@link NativeMatrix#isUninitialized}), after warnings on standard output
     * @throws MathLibException when x_pc or y_pc is no column of loads, or the histogram rejects hist_bins; or a
     *     handle names no live object
     */
    public static native long nativeCalcang(long freq, long binCenters, long loads, long histBins, long xPc, long yPc);

    /**
     * Choice of genes by angle, [new_data, kept_genes] = choosebyangle(data, angles, min_angle, max_angle):
     * the genes whose angle lies strictly between the bounds. There is no wrap-around at -pi and pi: a
     * min_angle not below max_angle chooses none.
     *
     * @param keptGenes object to receive the chosen genes (positions in angles, columns of data, from 1),
     *     ascending: 1 x K for a row of angles, K x 1 for a column; or 0
     * @param data the data, m x n: samples in rows, genes in columns
     * @param angles one angle per gene in radians, 1 x n, as {@link #nativeCalcang} gives them
     * @param minAngle 1 x 1: the lower bound (or one per angle, of the size of angles)
     * @param maxAngle 1 x 1: the upper bound (or one per angle)
     * @return a new object holding new_data, K x m: the chosen genes' columns of data, transposed (genes in
     *     rows, samples in columns)
     * @throws MathLibException when a chosen position is no column of data, or a bound has neither 1 x 1 nor
     *     the size of angles; or a handle names no live object
     */
    public static native long nativeChoosebyangle(long keptGenes, long data, long angles, long minAngle, long maxAngle);

    /**
     * Cross-validation, [error_rate, determ, genes_cross, percentage] = cval(data, tree, threshold, cutoff,
     * method, num, tn_gene), of the chain gene selection ({@link #nativeUnif} with threshold and cutoff),
     * autoscaling, canonical discriminant axes and nearest-class-mean classification. Each of num iterations
     * splits the n samples into test and model samples, selects genes on the model samples, and classifies
     * the test samples with the top 1, 2, ..., tn_gene genes. tn_gene is lowered to the shortest gene list of
     * any iteration. Each iteration's number is printed on standard output twice ("iteration = i"), once in
     * the pass that selects and once in the pass that classifies.
     *
     * <p>Method 1 leaves one sample out: iteration i holds out sample i (a num above n is lowered to n).
     * Method 2 holds out one random sample of every class of two or more samples, drawn from the run-time's
     * generator, which starts in one fixed state in every process. The classes are the labels 1 to
     * nc = max(tree), and every sample needs one of them. A sample labelled otherwise (0, negative,
     * fractional, NaN) is not left out by method 1: it is held out in its own iteration, where it always
     * counts as misclassified, and in every other iteration it is a model sample in no class, which raises
     * the F values of the selection as {@link #nativeUnif} says. Method 2 takes such a sample, or the only
     * sample of a class, neither as a test nor as a model sample.
     *
     * <p>A failure of the analysis throws nothing: it prints "Error while doing cross validation" and the
     * error text on standard output, and the returned object and the result objects passed then hold empty
     * matrices; a method other than 1 or 2 fails so. When the shortest gene list is empty (tn_gene 0),
     * error_rate is the uninitialised value ({@link NativeMatrix#isUninitialized}), determ is empty and
     * genes_cross is num x 0, after warnings on standard output.
     *
     * @param determ object to receive determ, the predicted classes: num x tn_gene x 2 for method 1 (the
     *     predicted and the true class of the held-out sample, with the top 1..tn_gene genes); num x tn_gene x
     *     T for method 2, the predicted class of each of the T test samples in ascending class order; or 0
     * @param genesCross object to receive genes_cross, num x tn_gene: the top genes of every iteration as
     *     column numbers of data, best first; or 0
     * @param percentage object to receive percentage, up to tn_gene rows [gene, percent of iterations that
     *     selected it], by descending percent, the larger gene number first among equals; or 0
     * @param data the data, n x m: samples in rows, genes in columns
     * @param tree the class label 1..nc of each sample, a 1 x n row. An n x 1 column gives the same results
     *     when the classes 1..nc all have the same number of samples, and otherwise fails as above, the error
     *     text being "All matrices on a row in the bracketed expression must have the same number of rows."
     * @param threshold 1 x 1: a gene whose largest value is below it is not selected (-Infinity: none such)
     * @param cutoff 1 x 1: the probability of the critical F value of the selection, such as 0.95
     * @param method 1 x 1: 1 leave one out, 2 one random test sample per class
     * @param num 1 x 1: the number of iterations
     * @param tnGene 1 x 1: the largest number of top genes evaluated
     * @return a new object holding error_rate, 1 x tn_gene: the percent of misclassified test samples with
     *     the top 1, 2, ..., tn_gene genes
     * @throws MathLibException only when a handle names no live object
     */
    public static native long nativeCval(
            long determ, long genesCross, long percentage, long data, long tree, long threshold, long cutoff,
            long method, long num, long tnGene);
}
