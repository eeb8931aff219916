import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.Comparator;
import java.util.stream.IntStream;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Principal components, projection, discriminant representation and class prediction through the virtual
 * machine, on the 50 genes of the golub data whose class means lie furthest apart, with every result checked
 * against values computed here.
 */
class PcaDaTest extends HandleOwner {
    private static final int GENES = 50;

    /** A dense matrix held column-major, as the handles hold it. */
    static final class Mat {
        final int rows, cols;
        final double[] a;

        Mat(int rows, int cols) {
            this(rows, cols, new double[rows * cols]);
        }

        Mat(int rows, int cols, double[] a) {
            assertEquals(rows * cols, a.length);
            this.rows = rows;
            this.cols = cols;
            this.a = a;
        }

        double get(int i, int j) {
            return a[i + j * rows];
        }

        void set(int i, int j, double v) {
            a[i + j * rows] = v;
        }

        double[] column(int j) {
            return Arrays.copyOfRange(a, j * rows, (j + 1) * rows);
        }

        Mat times(Mat b) {
            assertEquals(cols, b.rows);
            Mat c = new Mat(rows, b.cols);
            for (int j = 0; j < b.cols; j++)
                for (int k = 0; k < cols; k++) {
                    double s = b.get(k, j);
                    for (int i = 0; i < rows; i++) c.a[i + j * rows] += a[i + k * rows] * s;
                }
            return c;
        }

        double[] times(double[] v) {
            return times(new Mat(v.length, 1, v)).a;
        }
    }

    private static int n;             // samples
    private static double[] rowMajor; // the golub matrix, 38 x 3051, row by row
    private static int allGenes;
    private static double[] labels;
    private static int[] genes;       // the selected genes, 0-based, best first
    private static Mat x;             // the samples on the selected genes
    private static Mat z;             // the same, autoscaled
    private static int[] class1, class2;

    private long handle(Mat m) {
        return keep(NativeMatrix.create(m.rows, m.cols, m.a.clone()));
    }

    private static Mat read(long h) {
        int[] d = NativeMatrix.dims(h);
        assertEquals(2, d.length);
        return new Mat(d[0], d[1], NativeMatrix.data(h));
    }

    private static void assertDims(int rows, int cols, Mat m) {
        assertArrayEquals(new int[] {rows, cols}, new int[] {m.rows, m.cols});
    }

    @BeforeAll
    static void loadGolub() {
        n = Golub.SAMPLES;
        allGenes = Golub.GENES;
        rowMajor = Golub.rowMajor();
        labels = Golub.labels();
        assertEquals(38, n);
        assertEquals(3051, allGenes);
        assertEquals(n, labels.length);
        class1 = IntStream.range(0, n).filter(i -> labels[i] == 1).toArray();
        class2 = IntStream.range(0, n).filter(i -> labels[i] == 2).toArray();
        assertEquals(n, class1.length + class2.length);

        // The spread between the classes: |mean1 - mean2| over the pooled deviation.
        double[] spread = new double[allGenes];
        for (int j = 0; j < allGenes; j++) {
            final int g = j;
            double[] a = Arrays.stream(class1).mapToDouble(i -> rowMajor[i * allGenes + g]).toArray();
            double[] b = Arrays.stream(class2).mapToDouble(i -> rowMajor[i * allGenes + g]).toArray();
            double ma = mean(a), mb = mean(b), ss = 0;
            for (double v : a) ss += (v - ma) * (v - ma);
            for (double v : b) ss += (v - mb) * (v - mb);
            spread[j] = Math.abs(ma - mb) / Math.sqrt(ss / (n - 2));
        }
        genes = IntStream.range(0, allGenes).boxed()
                .sorted(Comparator.comparingDouble((Integer j) -> -spread[j]))
                .limit(GENES).mapToInt(Integer::intValue).toArray();

        x = new Mat(n, GENES);
        for (int j = 0; j < GENES; j++)
            for (int i = 0; i < n; i++) x.set(i, j, rowMajor[i * allGenes + genes[j]]);
        z = new Mat(n, GENES);
        for (int j = 0; j < GENES; j++) {
            double[] c = x.column(j);
            double m = mean(c), sd = Math.sqrt(sumSq(c, m) / (n - 1));
            for (int i = 0; i < n; i++) z.set(i, j, (c[i] - m) / sd);
        }
    }

    private static double mean(double[] v) {
        return Arrays.stream(v).sum() / v.length;
    }

    private static double sumSq(double[] v, double m) {
        double s = 0;
        for (double e : v) s += (e - m) * (e - m);
        return s;
    }

    private static double dot(double[] u, double[] v) {
        double s = 0;
        for (int k = 0; k < u.length; k++) s += u[k] * v[k];
        return s;
    }

    private static double length(double[] v) {
        return Math.sqrt(dot(v, v));
    }

    private static double correlation(double[] u, double[] v) {
        double mu = mean(u), mv = mean(v), s = 0;
        for (int k = 0; k < u.length; k++) s += (u[k] - mu) * (v[k] - mv);
        return s / Math.sqrt(sumSq(u, mu) * sumSq(v, mv));
    }

    private static double[] classMean(Mat m, int[] rows) {
        double[] c = new double[m.cols];
        for (int j = 0; j < m.cols; j++) {
            for (int i : rows) c[j] += m.get(i, j);
            c[j] /= rows.length;
        }
        return c;
    }

    // Scatter about the given means of the given rows, added into s.
    private static void addScatter(Mat m, int[] rows, double[] about, Mat s) {
        for (int i : rows)
            for (int p = 0; p < m.cols; p++)
                for (int q = 0; q < m.cols; q++)
                    s.set(p, q, s.get(p, q) + (m.get(i, p) - about[p]) * (m.get(i, q) - about[q]));
    }

    /** The pseudo-inverse of a symmetric matrix, by cyclic Jacobi rotations; relative tolerance 1e-10. */
    private static Mat symmetricPinv(Mat s) {
        int k = s.rows;
        Mat a = new Mat(k, k, s.a.clone()), v = new Mat(k, k);
        for (int i = 0; i < k; i++) v.set(i, i, 1);
        for (int sweep = 0; sweep < 100; sweep++) {
            double off = 0;
            for (int p = 0; p < k; p++)
                for (int q = p + 1; q < k; q++) off += a.get(p, q) * a.get(p, q);
            if (off < 1e-30) break;
            for (int p = 0; p < k; p++)
                for (int q = p + 1; q < k; q++) {
                    double apq = a.get(p, q);
                    if (apq == 0) continue;
                    double theta = (a.get(q, q) - a.get(p, p)) / (2 * apq);
                    double t = Math.signum(theta) / (Math.abs(theta) + Math.sqrt(theta * theta + 1));
                    if (theta == 0) t = 1;
                    double c = 1 / Math.sqrt(t * t + 1), sn = t * c;
                    for (int r = 0; r < k; r++) {  // columns p and q
                        double arp = a.get(r, p), arq = a.get(r, q);
                        a.set(r, p, c * arp - sn * arq);
                        a.set(r, q, sn * arp + c * arq);
                    }
                    for (int r = 0; r < k; r++) {  // rows p and q
                        double apr = a.get(p, r), aqr = a.get(q, r);
                        a.set(p, r, c * apr - sn * aqr);
                        a.set(q, r, sn * apr + c * aqr);
                    }
                    for (int r = 0; r < k; r++) {
                        double vrp = v.get(r, p), vrq = v.get(r, q);
                        v.set(r, p, c * vrp - sn * vrq);
                        v.set(r, q, sn * vrp + c * vrq);
                    }
                }
        }
        double largest = 0;
        for (int i = 0; i < k; i++) largest = Math.max(largest, Math.abs(a.get(i, i)));
        Mat p = new Mat(k, k);
        for (int e = 0; e < k; e++) {
            double lambda = a.get(e, e);
            if (Math.abs(lambda) <= 1e-10 * largest) continue;
            for (int i = 0; i < k; i++)
                for (int j = 0; j < k; j++) p.set(i, j, p.get(i, j) + v.get(i, e) * v.get(j, e) / lambda);
        }
        return p;
    }

    private static void assertParallel(double[] expected, double[] actual, double tol) {
        double cos = dot(expected, actual) / (length(expected) * length(actual));
        assertTrue(Math.abs(cos) > 1 - tol, "cosine " + cos);
    }

    private static void assertClose(double expected, double actual, double relTol, String what) {
        assertTrue(Math.abs(expected - actual) <= relTol * Math.max(1, Math.abs(expected)),
                what + ": expected " + expected + " but was " + actual);
    }

    /** The six results of fda_repre_eig. */
    private final class Representation {
        final Mat pro, gm, scores, loads, mscores, corr;

        Representation(Mat data, double[] tree, double method) {
            long hGm = empty(), hScores = empty(), hLoads = empty(), hMscores = empty(), hCorr = empty();
            long hPro = keep(Quorvex.nativeFda_repre_eig(
                    hGm, hScores, hLoads, hMscores, hCorr, handle(data), row(tree), scalar(method)));
            pro = read(hPro);
            gm = read(hGm);
            scores = read(hScores);
            loads = read(hLoads);
            mscores = read(hMscores);
            corr = read(hCorr);
        }
    }

    @ParameterizedTest(name = "method {0}")
    @ValueSource(ints = {1, 2})
    void discriminantRepresentationOfTheTopGenes(int method) {
        Representation r = new Representation(z, labels, method);
        // Two classes: one axis.
        assertDims(1, 1, r.pro);
        assertDims(1, 1, r.gm);
        assertDims(n, 1, r.scores);
        assertDims(GENES, 1, r.loads);
        assertDims(2, 1, r.mscores);
        assertDims(GENES, 1, r.corr);
        assertEquals(100, r.pro.a[0], 1e-12);

        // The scatter matrices: total about the overall mean, within about the
        // class means, between from the class means; t = w + b.
        Mat t = new Mat(GENES, GENES), w = new Mat(GENES, GENES), b = new Mat(GENES, GENES);
        double[] all = classMean(z, IntStream.range(0, n).toArray());
        double[] m1 = classMean(z, class1), m2 = classMean(z, class2);
        addScatter(z, IntStream.range(0, n).toArray(), all, t);
        addScatter(z, class1, m1, w);
        addScatter(z, class2, m2, w);
        for (int p = 0; p < GENES; p++)
            for (int q = 0; q < GENES; q++)
                b.set(p, q, class1.length * (m1[p] - all[p]) * (m1[q] - all[q])
                        + class2.length * (m2[p] - all[p]) * (m2[q] - all[q]));
        for (int k = 0; k < t.a.length; k++) assertEquals(t.a[k], w.a[k] + b.a[k], 1e-9);

        // b = c * d * d' with d the difference of the class means, so
        // pinv(w) * b = c * (pinv(w) * d) * d': its eigenvector is pinv(w) * d
        // with the eigenvalue c * d' * pinv(w) * d, its right singular vector d
        // with the singular value c * |pinv(w) * d| * |d|.
        double[] d = new double[GENES];
        for (int p = 0; p < GENES; p++) d[p] = m1[p] - m2[p];
        double c = (double) class1.length * class2.length / n;
        double[] fisher = symmetricPinv(w).times(d);
        double[] axis = r.loads.column(0);
        if (method == 1) {
            assertParallel(fisher, axis, 1e-9);
            assertClose(c * dot(d, fisher), r.gm.a[0], 1e-8, "gm");
        } else {
            assertParallel(d, axis, 1e-9);
            assertClose(c * length(fisher) * length(d), r.gm.a[0], 1e-8, "gm");
        }

        // Unit pooled within-class variance: loads' * (w / (n - 2)) * loads = 1.
        assertEquals(1, dot(axis, w.times(axis)) / (n - 2), 1e-9);
        // The scores of the data as given, their class means, and the
        // correlations of every gene with the axis.
        double[] scores = z.times(axis);
        for (int i = 0; i < n; i++) assertEquals(scores[i], r.scores.a[i], 1e-9 * length(scores));
        assertEquals(mean(Arrays.stream(class1).mapToDouble(i -> scores[i]).toArray()), r.mscores.a[0], 1e-9);
        assertEquals(mean(Arrays.stream(class2).mapToDouble(i -> scores[i]).toArray()), r.mscores.a[1], 1e-9);
        for (int j = 0; j < GENES; j++) assertEquals(correlation(z.column(j), scores), r.corr.a[j], 1e-9);
    }

    @ParameterizedTest(name = "method {0}")
    @ValueSource(ints = {1, 2})
    void predictionOfTheTrainingSamples(int method) {
        Representation r = new Representation(z, labels, method);
        long golub = keep(NativeMatrix.create(allGenes, n, rowMajor.clone()));  // genes in rows
        double[] discrim = Arrays.stream(genes).mapToDouble(g -> g + 1).toArray();
        long tscores = empty();
        long pclass = keep(Quorvex.nativeFda_pred(
                tscores, golub, handle(r.loads), handle(r.mscores), row(discrim), scalar(GENES), golub));
        Mat p = read(pclass), ts = read(tscores);
        assertDims(n, 1, p);
        assertDims(n, 1, ts);
        // Autoscaled with the training statistics, the training samples get
        // back the representation's scores.
        for (int i = 0; i < n; i++) assertEquals(r.scores.a[i], ts.a[i], 1e-9);
        for (int i = 0; i < n; i++) {
            double d1 = Math.abs(ts.a[i] - r.mscores.a[0]), d2 = Math.abs(ts.a[i] - r.mscores.a[1]);
            assertEquals(d2 < d1 ? 2 : 1, p.a[i], "sample " + i);
            assertEquals(labels[i], p.a[i], "sample " + i + " is separated by 50 genes");
        }
    }

    @Test
    void principalComponentsAndProjection() {
        long hV = empty(), hS = empty(), hMescl = empty(), data = handle(x);
        Mat ssq = read(keep(Quorvex.nativeBasic_pca(hV, hS, hMescl, data)));
        Mat v = read(hV), s = read(hS);
        // 38 samples, 50 genes: k = 38 components, from the samples' matrix.
        assertDims(n, 4, ssq);
        assertDims(GENES, n, v);
        assertDims(n, n, s);
        assertEquals(n, read(hMescl).a[0]);
        double total = 0;
        for (double e : x.a) total += e * e;
        total /= n - 1;  // the trace of x' * x / (m - 1)
        double sum = 0, running = 0;
        for (int k = 0; k < n; k++) sum += ssq.get(k, 1);
        assertClose(total, sum, 1e-12, "sum of the values");
        for (int k = 0; k < n; k++) {
            assertEquals(k + 1, ssq.get(k, 0));
            assertEquals(s.get(k, k), ssq.get(k, 1));
            if (k > 0) assertTrue(ssq.get(k, 1) <= ssq.get(k - 1, 1));
            assertTrue(ssq.get(k, 1) >= 0);
            assertEquals(100 * ssq.get(k, 1) / sum, ssq.get(k, 2), 1e-10);
            running += ssq.get(k, 2);
            assertEquals(running, ssq.get(k, 3), 1e-10);
            assertEquals(1, length(v.column(k)), 1e-12);
        }
        assertEquals(100, ssq.get(n - 1, 3), 1e-10);
        // The leading components are eigenvectors of x' * x / (m - 1).
        for (int k = 0; k < 5; k++) {
            double[] vk = v.column(k), xv = x.times(vk), lhs = new double[GENES];
            for (int j = 0; j < GENES; j++) lhs[j] = dot(x.column(j), xv) / (n - 1);
            for (int j = 0; j < GENES; j++) assertEquals(s.get(k, k) * vk[j], lhs[j], 1e-9 * s.get(0, 0));
        }

        // Projection on the first three.
        for (long unused : new long[] {empty(), handle(x), scalar(-1)}) {
            long hLoads = empty();
            Mat scores = read(keep(Quorvex.nativePca_model(hLoads, data, hV, unused, scalar(3))));
            Mat loads = read(hLoads);
            assertDims(GENES, 3, loads);
            assertArrayEquals(Arrays.copyOf(v.a, GENES * 3), loads.a);
            Mat expected = x.times(loads);
            assertDims(n, 3, scores);
            for (int k = 0; k < expected.a.length; k++) assertEquals(expected.a[k], scores.a[k], 1e-9);
        }
        // One component more than the model has.
        long hLoads = scalar(42);
        MathLibException e = assertThrows(MathLibException.class,
                () -> Quorvex.nativePca_model(hLoads, data, hV, empty(), scalar(n + 1)));
        assertTrue(e.getMessage().contains("Index exceeds matrix dimensions."), e.getMessage());
        assertArrayEquals(new double[] {42}, NativeMatrix.data(hLoads));
    }

    @Test
    void oneClassFailsWithTheInnerDimensionError() {
        long gm = scalar(5);
        double[] oneClass = new double[n];
        Arrays.fill(oneClass, 1);
        MathLibException e = assertThrows(MathLibException.class,
                () -> Quorvex.nativeFda_repre_eig(gm, 0, 0, 0, 0, handle(z), row(oneClass), scalar(1)));
        assertTrue(e.getMessage().contains("Inner matrix dimensions must agree."), e.getMessage());
        assertTrue(e.getMessage().startsWith("RuntimeError\n"), e.getMessage());
        assertArrayEquals(new double[] {5}, NativeMatrix.data(gm));
    }

    @Test
    void distanceErrorReachesJava() {
        long golub = keep(NativeMatrix.create(allGenes, n, rowMajor.clone()));
        double[] discrim = Arrays.stream(genes).mapToDouble(g -> g + 1).toArray();
        long loads = keep(NativeMatrix.create(GENES, 1, new double[GENES]));
        long mscores = keep(NativeMatrix.create(2, 2, new double[4]));  // two axes for one
        MathLibException e = assertThrows(MathLibException.class,
                () -> Quorvex.nativeFda_pred(0, golub, loads, mscores, row(discrim), scalar(GENES), golub));
        assertTrue(e.getMessage().contains("Inner matrix dimensions do not match."), e.getMessage());
    }

    @Test
    void representationWithoutResultHandlesStillGivesPro() {
        long pro = keep(Quorvex.nativeFda_repre_eig(0, 0, 0, 0, 0, handle(z), row(labels), scalar(2)));
        assertArrayEquals(new double[] {100}, NativeMatrix.data(pro), 1e-12);
    }
}
