import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Gene selection through the virtual machine: nativeUnif on the golub data against a textbook one-way analysis
 * of variance computed here, with its p-values from an incomplete beta function written here too; and one call
 * of each of nativeRemovelow, nativeCalcang and nativeChoosebyangle.
 */
class SelectionTest extends HandleOwner {

    // ---- an independent one-way analysis of variance ------------------------------------------------

    /** The sums of squares of one gene: total, and within the classes 1, 2, ... of labels (0 is in none). */
    private static double[] sumsOfSquares(int gene, double[] labels) {
        int n = Golub.SAMPLES, classes = 0;
        for (double l : labels) classes = Math.max(classes, (int) l);
        double[] sum = new double[classes + 1], count = new double[classes + 1];
        double grand = 0;
        for (int i = 0; i < n; i++) {
            grand += Golub.at(i, gene);
            sum[(int) labels[i]] += Golub.at(i, gene);
            count[(int) labels[i]]++;
        }
        grand /= n;
        double total = 0, within = 0;
        for (int i = 0; i < n; i++) {
            double x = Golub.at(i, gene), mean = sum[(int) labels[i]] / count[(int) labels[i]];
            total += (x - grand) * (x - grand);
            if (labels[i] >= 1) within += (x - mean) * (x - mean);
        }
        return new double[] {total, within};
    }

    /** ln Gamma(x) for x > 0, by Lanczos' approximation (g = 7, nine terms). */
    private static double lnGamma(double x) {
        final double[] c = {0.99999999999980993, 676.5203681218851, -1259.1392167224028, 771.32342877765313,
            -176.61502916214059, 12.507343278686905, -0.13857109526572012, 9.9843695780195716e-6,
            1.5056327351493116e-7};
        x -= 1;
        double a = c[0], t = x + 7.5;
        for (int k = 1; k < 9; k++) a += c[k] / (x + k);
        return 0.5 * Math.log(2 * Math.PI) + (x + 0.5) * Math.log(t) - t + Math.log(a);
    }

    /** The continued fraction of the incomplete beta function, by Lentz's method. */
    private static double betaFraction(double a, double b, double x) {
        final double tiny = 1e-300;
        double c = 1, d = 1 - (a + b) * x / (a + 1);
        d = 1 / (Math.abs(d) < tiny ? tiny : d);
        double h = d;
        for (int m = 1; m < 10000; m++) {
            for (int odd = 0; odd < 2; odd++) {
                double num = odd == 0
                        ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                        : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
                d = 1 + num * d;
                d = 1 / (Math.abs(d) < tiny ? tiny : d);
                c = 1 + num / c;
                if (Math.abs(c) < tiny) c = tiny;
                h *= d * c;
                if (odd == 1 && Math.abs(d * c - 1) < 1e-16) return h;
            }
        }
        throw new AssertionError("no convergence");
    }

    /** The regularised incomplete beta function I_x(a, b). */
    private static double incompleteBeta(double a, double b, double x) {
        if (x <= 0) return 0;
        if (x >= 1) return 1;
        double front = Math.exp(lnGamma(a + b) - lnGamma(a) - lnGamma(b) + a * Math.log(x) + b * Math.log1p(-x));
        return x < (a + 1) / (a + b + 2) ? front * betaFraction(a, b, x) / a
                                         : 1 - front * betaFraction(b, a, 1 - x) / b;
    }

    /** The upper tail of the F distribution with d1 and d2 degrees of freedom. */
    private static double upperTail(double f, double d1, double d2) {
        return incompleteBeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * f));
    }

    /** The cutoff quantile of F(d1, d2), by bisection on the upper tail. */
    private static double quantile(double cutoff, double d1, double d2) {
        double lo = 0, hi = 1;
        while (upperTail(hi, d1, d2) > 1 - cutoff) hi *= 2;
        for (int k = 0; k < 200 && hi - lo > 1e-15 * hi; k++) {
            double mid = (lo + hi) / 2;
            if (upperTail(mid, d1, d2) > 1 - cutoff) lo = mid;
            else hi = mid;
        }
        return (lo + hi) / 2;
    }

    private static double[] data(long h) {
        return NativeMatrix.data(h);
    }

    // ---- nativeUnif ---------------------------------------------------------------------------------

    @ParameterizedTest(name = "threshold {0}, cutoff {1}")
    @CsvSource({"-Infinity, 0.95", "1.0, 0.99", "2.0, 0.8"})
    void golubAgainstTheTextbookAnalysisOfVariance(double threshold, double cutoff) {
        int n = Golub.SAMPLES, genes = Golub.GENES, classes = 2;
        double[] labels = Golub.labels();
        double d1 = classes - 1, d2 = n - classes;

        // The kept genes: not constant, and reaching the threshold somewhere.
        List<Integer> kept = new ArrayList<>();
        double[] f = new double[genes], lambda = new double[genes];
        for (int j = 0; j < genes; j++) {
            double max = Double.NEGATIVE_INFINITY;
            for (int i = 0; i < n; i++) max = Math.max(max, Golub.at(i, j));
            double[] ss = sumsOfSquares(j, labels);
            if (ss[0] == 0 || max < threshold) continue;
            kept.add(j);
            assertTrue(ss[1] > 0, "golub has no gene without spread within its classes");
            f[j] = (ss[0] - ss[1]) / d1 / (ss[1] / d2);
            lambda[j] = ss[1] / ss[0];
        }
        if (threshold > 1.5) assertTrue(kept.size() < genes, "the threshold drops genes");
        double cri = quantile(cutoff, d1, d2);
        List<Integer> expected = new ArrayList<>();
        for (int j : kept)
            if (f[j] > cri) expected.add(j);
        expected.sort(Comparator.comparingDouble((Integer j) -> -f[j]));

        long hUnivf = empty(), hLamda = empty(), hPvalues = empty();
        long hGenes = keep(Quorvex.nativeUnif(hUnivf, hLamda, hPvalues,
                keep(NativeMatrix.create(n, genes, Golub.columnMajor())), row(labels), scalar(threshold),
                scalar(cutoff)));
        double[] selected = data(hGenes), univf = data(hUnivf), lamda = data(hLamda), pvalues = data(hPvalues);
        assertArrayEquals(new int[] {1, expected.size()}, NativeMatrix.dims(hGenes));
        assertEquals(expected.size(), univf.length);
        assertEquals(expected.size(), pvalues.length);
        assertEquals(kept.size(), lamda.length);
        for (int k = 0; k < selected.length; k++) {
            int j = expected.get(k);
            assertEquals(j + 1, selected[k], "gene at rank " + k);
            assertEquals(f[j], univf[k], 1e-9 * f[j], "F of gene " + (j + 1));
            assertEquals(lambda[j], lamda[k], 1e-12, "lambda of gene " + (j + 1));
            double p = upperTail(f[j], d1, d2);
            assertEquals(p, pvalues[k], 1e-12, "p-value of gene " + (j + 1));
            if (p > 1e-4) assertEquals(p, pvalues[k], 1e-9 * p, "p-value of gene " + (j + 1));
        }
        // The lambdas of the kept genes that were not selected follow, ascending.
        for (int k = 1; k < lamda.length; k++) assertTrue(lamda[k - 1] <= lamda[k] + 1e-15, "lambda rank " + k);
    }

    @Test
    void aSampleLabelledZeroCountsInTheTotalSpreadAndInMButInNoClass() {
        int n = Golub.SAMPLES, genes = Golub.GENES;
        double[] labels = Golub.labels();
        int[] unlabelled = {0, 1, 2, 3, 4, 27, 28, 29};  // five ALL and three AML samples
        for (int i : unlabelled) labels[i] = 0;
        double cri = quantile(0.95, 1, n - 2);
        List<Integer> expected = new ArrayList<>();
        double[] f = new double[genes];
        for (int j = 0; j < genes; j++) {
            double[] ss = sumsOfSquares(j, labels);
            f[j] = (ss[0] - ss[1]) / (ss[1] / (n - 2));
            if (f[j] > cri) expected.add(j);
        }
        long hUnivf = empty();
        long data = keep(NativeMatrix.create(n, genes, Golub.columnMajor()));
        long hGenes = keep(Quorvex.nativeUnif(hUnivf, 0, 0, data, row(labels), scalar(Double.NEGATIVE_INFINITY),
                scalar(0.95)));
        double[] selected = data(hGenes), univf = data(hUnivf);
        assertEquals(expected.size(), selected.length);
        for (int k = 0; k < selected.length; k++) {
            int j = (int) selected[k] - 1;
            assertTrue(f[j] > cri, "gene " + (j + 1) + " passes");
            assertEquals(f[j], univf[k], 1e-9 * f[j], "F of gene " + (j + 1));
        }
        // The counts that nativeUnif's documentation gives: the rows of these samples removed instead, fewer pass.
        assertEquals(2849, selected.length);
        double[] kept = new double[(n - unlabelled.length) * genes], keptLabels = new double[n - unlabelled.length];
        double[] all = Golub.columnMajor(), truth = Golub.labels();
        for (int i = 0, r = 0; i < n; i++) {
            if (labels[i] == 0) continue;
            keptLabels[r] = truth[i];
            for (int j = 0; j < genes; j++) kept[r + j * keptLabels.length] = all[i + j * n];
            r++;
        }
        long fewer = keep(Quorvex.nativeUnif(0, 0, 0, keep(NativeMatrix.create(keptLabels.length, genes, kept)),
                row(keptLabels), scalar(Double.NEGATIVE_INFINITY), scalar(0.95)));
        assertEquals(930, NativeMatrix.dims(fewer)[1]);
    }

    @Test
    void unifFailureLeavesTheResultObjects() {
        long hUnivf = scalar(7);
        long data = keep(NativeMatrix.create(3, 2, new double[] {1, 2, 3, 4, 5, 6}));
        MathLibException e = assertThrows(MathLibException.class,
                () -> Quorvex.nativeUnif(hUnivf, 0, 0, data, row(1, 1, 2), row(0, 0, 0), scalar(0.9)));
        assertTrue(e.getMessage().contains("Matrix dimensions must agree."), e.getMessage());
        assertArrayEquals(new double[] {7}, data(hUnivf));
    }

    // ---- removelow, calcang, choosebyangle --------------------------------------------------------------

    @Test
    void removelowKeepsTheGenesOfLargeShare() {
        // Three samples, four genes; totals of the loadings 4 and 10.
        long data = keep(NativeMatrix.create(3, 4, new double[] {1, 2, 3, 10, 20, 30, 5, 6, 7, 8, 9, 0}));
        long loads = keep(NativeMatrix.create(4, 2, new double[] {1, -3, 0, 0, 1, 1, 4, -4}));
        long hKept = empty();
        long newData = keep(Quorvex.nativeRemovelow(hKept, data, loads, scalar(0.3)));
        // Shares (0.25 0.1) (0.75 0.1) (0 0.4) (0 0.4): genes 2, 3 and 4, as a column.
        assertArrayEquals(new int[] {3, 1}, NativeMatrix.dims(hKept));
        assertArrayEquals(new double[] {2, 3, 4}, data(hKept));
        assertArrayEquals(new int[] {3, 3}, NativeMatrix.dims(newData));
        assertArrayEquals(new double[] {10, 5, 8, 20, 6, 9, 30, 7, 0}, data(newData));  // columns as rows
    }

    @Test
    void calcangThenChoosebyangle() {
        // Genes on the axes and diagonals of components 2 (x) and 1 (y).
        long loads = keep(NativeMatrix.create(4, 2, new double[] {0, 1, 1, -1, 1, 0, 1, -1}));
        long hFreq = empty(), hCenters = empty();
        long angles = keep(Quorvex.nativeCalcang(hFreq, hCenters, loads, scalar(2), scalar(2), scalar(1)));
        double q = Math.PI / 4;
        assertArrayEquals(new int[] {1, 4}, NativeMatrix.dims(angles));
        assertArrayEquals(new double[] {0, Math.PI / 2, q, -3 * q}, data(angles), 1e-15);
        // Two bins over [-3pi/4, pi/2], split at -pi/8.
        assertArrayEquals(new double[] {1, 3}, data(hFreq));
        assertArrayEquals(new double[] {-3 * q + 5 * Math.PI / 16, -3 * q + 15 * Math.PI / 16}, data(hCenters), 1e-15);

        long data = keep(NativeMatrix.create(2, 4, new double[] {1, 2, 3, 4, 5, 6, 7, 8}));
        long hKept = empty();
        long newData = keep(Quorvex.nativeChoosebyangle(hKept, data, angles, scalar(-0.1), scalar(q + 0.1)));
        assertArrayEquals(new int[] {1, 2}, NativeMatrix.dims(hKept));
        assertArrayEquals(new double[] {1, 3}, data(hKept));
        assertArrayEquals(new int[] {2, 2}, NativeMatrix.dims(newData));
        assertArrayEquals(new double[] {1, 5, 2, 6}, data(newData));
    }
}
