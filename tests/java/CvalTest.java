import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Random;
import java.util.TreeMap;
import java.util.stream.IntStream;
import matlab.NativeMatrix;
import matlab.Quorvex;
import org.junit.jupiter.api.Test;

/**
 * Leave-one-out cross-validation through the virtual machine, on the golub data and on data of four classes
 * one of which has a single sample, checked against a plain re-implementation of the classification here:
 * on each iteration's gene list, autoscale the model samples, take the canonical discriminant axes (the
 * leading right singular vectors of pinv(within) * between), project, and give the held-out sample the class
 * of the nearest class mean.
 */
class CvalTest extends HandleOwner {
    private static final double NO_THRESHOLD = Double.NEGATIVE_INFINITY, CUTOFF = 0.95;

    /** The four results of one call. */
    private final class Results {
        final double[] errorRate, determ, genesCross, percentage;
        final int[] errorRateDims, determDims, genesCrossDims, percentageDims;

        Results(Mat data, double[] tree, double method, double num, double tnGene) {
            long hDeterm = empty(), hGenesCross = empty(), hPercentage = empty();
            long hErrorRate = keep(Quorvex.nativeCval(hDeterm, hGenesCross, hPercentage, handle(data), row(tree),
                    scalar(NO_THRESHOLD), scalar(CUTOFF), scalar(method), scalar(num), scalar(tnGene)));
            errorRate = NativeMatrix.data(hErrorRate);
            errorRateDims = NativeMatrix.dims(hErrorRate);
            determ = NativeMatrix.data(hDeterm);
            determDims = NativeMatrix.dims(hDeterm);
            genesCross = NativeMatrix.data(hGenesCross);
            genesCrossDims = NativeMatrix.dims(hGenesCross);
            percentage = NativeMatrix.data(hPercentage);
            percentageDims = NativeMatrix.dims(hPercentage);
        }
    }

    /** The genes that unif selects on the samples other than `out`, best first, 1-based. */
    private double[] selectedWithout(Mat data, double[] tree, int out) {
        int[] model = IntStream.range(0, data.rows).filter(i -> i != out).toArray();
        long genes = keep(Quorvex.nativeUnif(0, 0, 0, handle(rows(data, model)), row(pick(tree, model)),
                scalar(NO_THRESHOLD), scalar(CUTOFF)));
        return NativeMatrix.data(genes);
    }

    private static Mat rows(Mat x, int[] which) {
        Mat r = new Mat(which.length, x.cols);
        for (int i = 0; i < which.length; i++)
            for (int j = 0; j < x.cols; j++) r.set(i, j, x.get(which[i], j));
        return r;
    }

    private static double[] pick(double[] v, int[] which) {
        return Arrays.stream(which).mapToDouble(i -> v[i]).toArray();
    }

    // ---- the independent classification ----------------------------------------------

    /**
     * The class given to sample `test` by the model of the other samples on `genes` (0-based); 0 when the
     * discriminant space has more axes than the class means span, where the extra axes are rounding noise
     * and the answer is not determined.
     */
    static int nearestClassMean(Mat x, double[] tree, int test, int[] genes) {
        int[] model = IntStream.range(0, x.rows).filter(i -> i != test).toArray();
        int m = model.length, g = genes.length;
        double[] mean = new double[g], sd = new double[g];
        Mat z = new Mat(m, g);
        for (int j = 0; j < g; j++) {
            double s = 0, ss = 0;
            for (int i : model) s += x.get(i, genes[j]);
            mean[j] = s / m;
            for (int i : model) ss += (x.get(i, genes[j]) - mean[j]) * (x.get(i, genes[j]) - mean[j]);
            sd[j] = Math.sqrt(ss / (m - 1));
            for (int k = 0; k < m; k++) z.set(k, j, (x.get(model[k], genes[j]) - mean[j]) / sd[j]);
        }
        double[] labels = pick(tree, model);
        int c = (int) Arrays.stream(labels).max().getAsDouble();
        int nc = (int) Arrays.stream(tree).max().getAsDouble();
        // Total and within-class scatter, the between-class scatter their difference.
        Mat t = z.transpose().times(z), w = new Mat(g, g);
        int present = 0;
        for (int k = 1; k <= c; k++) {
            final int label = k;
            int[] members = IntStream.range(0, m).filter(i -> labels[i] == label).toArray();
            if (members.length > 0) present++;
            if (members.length < 2) continue;
            double[] mk = new double[g];
            for (int j = 0; j < g; j++) {
                for (int i : members) mk[j] += z.get(i, j);
                mk[j] /= members.length;
            }
            for (int i : members)
                for (int p = 0; p < g; p++)
                    for (int q = 0; q < g; q++) w.set(p, q, w.get(p, q) + (z.get(i, p) - mk[p]) * (z.get(i, q) - mk[q]));
        }
        Mat b = new Mat(g, g);
        for (int k = 0; k < g * g; k++) b.a[k] = t.a[k] - w.a[k];
        int r = Math.min(Math.min(m - c, g), c - 1);
        if (r > present - 1) return 0;
        // The right singular vectors of pinv(w) * b are the eigenvectors of its cross-product.
        Mat cda = w.symmetricPinv().times(b);
        Mat.Eigen e = cda.transpose().times(cda).symmetricEigen();
        Integer[] byValue = IntStream.range(0, g).boxed().toArray(Integer[]::new);
        Arrays.sort(byValue, Comparator.comparingDouble((Integer q) -> -e.values[q]));
        Mat axes = new Mat(g, r);
        for (int q = 0; q < r; q++)
            for (int p = 0; p < g; p++) axes.set(p, q, e.vectors.get(p, byValue[q]));
        Mat scores = z.times(axes);
        double[] ts = new double[r];
        for (int q = 0; q < r; q++)
            for (int j = 0; j < g; j++) ts[q] += (x.get(test, genes[j]) - mean[j]) / sd[j] * axes.get(j, q);
        // The nearest class mean; a class without model samples has none.
        int best = 0;
        double bestDistance = Double.POSITIVE_INFINITY;
        for (int k = 1; k <= nc; k++) {
            final int label = k;
            int[] members = IntStream.range(0, m).filter(i -> labels[i] == label).toArray();
            if (members.length == 0) continue;
            double d = 0;
            for (int q = 0; q < r; q++) {
                double mq = 0;
                for (int i : members) mq += scores.get(i, q);
                mq /= members.length;
                d += (ts[q] - mq) * (ts[q] - mq);
            }
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        return best;
    }

    /** The rows [gene, percent] of the genes most often among the top ones, the larger gene first among equals. */
    static double[][] frequencies(double[] genesCross, int num, int tnGene) {
        TreeMap<Double, Integer> counts = new TreeMap<>();
        for (double gene : genesCross) counts.merge(gene, 1, Integer::sum);
        List<double[]> table = new ArrayList<>();
        counts.forEach((gene, count) -> table.add(new double[] {gene, (double) count / num * 100}));
        table.sort(Comparator.comparingDouble((double[] e) -> -e[1]).thenComparingDouble(e -> -e[0]));
        return table.subList(0, Math.min(tnGene, table.size())).toArray(new double[0][]);
    }

    // ---- the checks ------------------------------------------------------------------------

    /**
     * Leave-one-out of every sample: the gene lists are those of unif on each iteration's model samples, and
     * predictions, error rates and frequencies agree with the computation here. Counts in `undetermined` the
     * predictions that the computation here leaves undetermined.
     */
    private Results checkLeaveOneOut(Mat data, double[] tree, int tnGene) {
        int n = data.rows;
        Results got = new Results(data, tree, 1, n, tnGene);
        int tn = got.genesCrossDims[1];
        assertArrayEquals(new int[] {n, tn}, got.genesCrossDims);
        assertArrayEquals(new int[] {n, tn, 2}, got.determDims);
        assertArrayEquals(new int[] {1, tn}, got.errorRateDims);

        int common = Integer.MAX_VALUE;
        undetermined = 0;
        int[][] lists = new int[n][];
        for (int i = 0; i < n; i++) {
            double[] genes = selectedWithout(data, tree, i);
            common = Math.min(common, genes.length);
            lists[i] = Arrays.stream(genes).mapToInt(v -> (int) v - 1).toArray();
        }
        assertEquals(Math.min(tnGene, common), tn, "tn_gene is cut to the shortest list");
        for (int i = 0; i < n; i++)
            for (int j = 0; j < tn; j++) assertEquals(lists[i][j] + 1, got.genesCross[i + j * n], "genes_cross");

        for (int j = 0; j < tn; j++) {
            int wrong = 0;
            for (int i = 0; i < n; i++) {
                double predicted = got.determ[i + j * n], truth = got.determ[i + j * n + n * tn];
                assertEquals(tree[i], truth, "page 2 holds the true class");
                int expected = nearestClassMean(data, tree, i, Arrays.copyOf(lists[i], j + 1));
                if (expected == 0) undetermined++;
                else assertEquals(expected, predicted, "sample " + (i + 1) + ", " + (j + 1) + " genes");
                if (predicted != truth) wrong++;
            }
            assertEquals((double) wrong / n * 100, got.errorRate[j], 1e-12, "error rate, " + (j + 1) + " genes");
        }

        double[][] expected = frequencies(Arrays.copyOf(got.genesCross, n * tn), n, tn);
        assertArrayEquals(new int[] {expected.length, 2}, got.percentageDims);
        for (int k = 0; k < expected.length; k++) {
            assertEquals(expected[k][0], got.percentage[k], "gene of row " + (k + 1));
            assertEquals(expected[k][1], got.percentage[k + expected.length], 1e-12, "percent of row " + (k + 1));
        }
        return got;
    }

    private int undetermined;

    @Test
    void leaveOneOutOnGolub() {
        checkLeaveOneOut(new Mat(Golub.SAMPLES, Golub.GENES, Golub.columnMajor()), Golub.labels(), 30);
        assertEquals(0, undetermined);
    }

    @Test
    void leaveOneOutWithFourClassesOneOfASingleSample() {
        // Classes of 6, 1, 6 and 5 samples; 8 of 60 genes set the classes apart, each by its own pattern, so
        // that the class means span three axes.
        double[] tree = {1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
        Random random = new Random(41);
        Mat data = new Mat(tree.length, 60);
        for (int i = 0; i < tree.length; i++)
            for (int j = 0; j < 60; j++)
                data.set(i, j, random.nextGaussian() + (j < 8 ? 3 * Math.cos(tree[i] * (j + 1)) : 0));
        // Holding out the single sample leaves labels 1, 3 and 4: the class means span two axes where the
        // space has three, so the prediction for it is not determined, but it is wrong whatever it is.
        Results got = checkLeaveOneOut(data, tree, 6);
        int tn = got.genesCrossDims[1];
        for (int j = 0; j < tn; j++) assertNotEquals(2.0, got.determ[6 + j * tree.length], "never the held-out class");
        assertTrue(undetermined <= tn, "only the iteration of the single sample");
    }

    @Test
    void failureGivesEmptyResultsAndNoException() throws Exception {
        String out = ChildVm.run(ChildVm.testClassPath(), "CvalFailureMain");
        // method 3 makes no split: the first iteration reads a row that does not exist.
        assertEquals("before\nError while doing cross validation\nIndex exceeds matrix dimensions.\nafter\n"
                        + "[0, 0] 0\n".repeat(4),
                out);
        assertFalse(out.contains("caught"), out);
    }

    /**
     * Data with no samples and 2^31 - 1 x 2^31 - 1 genes beyond them: the splits select no rows of it, at once,
     * and the gene selection then asks for a deviation per gene, which no memory holds. cval's own failure,
     * whose second line names exhausted memory.
     * A walk over the columns of the empty array would not end; the test would hang.
     */
    @Test
    void noSamplesAndHugeDimensionsFailAtOnce() throws Exception {
        String out = ChildVm.run(ChildVm.testClassPath(), "CvalFailureMain", "no-samples");
        assertEquals("before\nError while doing cross validation\nOut of memory.\nafter\n" + "[0, 0] 0\n".repeat(4),
                out);
    }

    /** Exhausted memory names itself on the second line, not the error recorded before it. */
    @Test
    void exhaustedMemoryAfterAnotherErrorNamesItself() throws Exception {
        String out = ChildVm.run(ChildVm.testClassPath(), "CvalFailureMain", "after-another-error");
        assertEquals("scaldat failed\nbefore\nError while doing cross validation\nOut of memory.\nafter\n"
                        + "[0, 0] 0\n".repeat(4),
                out);
    }
}
