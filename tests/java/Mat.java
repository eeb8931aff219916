import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.Arrays;

/** A dense matrix held column-major, as the handles hold it, with the plain linear algebra the tests check against. */
final class Mat {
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

    Mat transpose() {
        Mat t = new Mat(cols, rows);
        for (int j = 0; j < cols; j++)
            for (int i = 0; i < rows; i++) t.set(j, i, get(i, j));
        return t;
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

    /** The eigen-decomposition of a symmetric matrix: values and vectors (as columns), unordered. */
    static final class Eigen {
        final double[] values;
        final Mat vectors;

        Eigen(double[] values, Mat vectors) {
            this.values = values;
            this.vectors = vectors;
        }
    }

    /** The eigen-decomposition of this symmetric matrix by cyclic Jacobi rotations. */
    Eigen symmetricEigen() {
        int k = rows;
        Mat s = new Mat(k, k, a.clone()), v = new Mat(k, k);
        for (int i = 0; i < k; i++) v.set(i, i, 1);
        for (int sweep = 0; sweep < 100; sweep++) {
            double off = 0, diag = 0;
            for (int p = 0; p < k; p++) {
                diag += s.get(p, p) * s.get(p, p);
                for (int q = p + 1; q < k; q++) off += s.get(p, q) * s.get(p, q);
            }
            if (off <= 1e-30 * Math.max(diag, 1e-300)) break;
            for (int p = 0; p < k; p++)
                for (int q = p + 1; q < k; q++) {
                    double apq = s.get(p, q);
                    if (apq == 0) continue;
                    double theta = (s.get(q, q) - s.get(p, p)) / (2 * apq);
                    double t = Math.signum(theta) / (Math.abs(theta) + Math.sqrt(theta * theta + 1));
                    if (theta == 0) t = 1;
                    double c = 1 / Math.sqrt(t * t + 1), sn = t * c;
                    for (int r = 0; r < k; r++) {  // columns p and q
                        double arp = s.get(r, p), arq = s.get(r, q);
                        s.set(r, p, c * arp - sn * arq);
                        s.set(r, q, sn * arp + c * arq);
                    }
                    for (int r = 0; r < k; r++) {  // rows p and q
                        double apr = s.get(p, r), aqr = s.get(q, r);
                        s.set(p, r, c * apr - sn * aqr);
                        s.set(q, r, sn * apr + c * aqr);
                    }
                    for (int r = 0; r < k; r++) {
                        double vrp = v.get(r, p), vrq = v.get(r, q);
                        v.set(r, p, c * vrp - sn * vrq);
                        v.set(r, q, sn * vrp + c * vrq);
                    }
                }
        }
        double[] values = new double[k];
        for (int i = 0; i < k; i++) values[i] = s.get(i, i);
        return new Eigen(values, v);
    }

    /** The pseudo-inverse of this symmetric matrix; eigenvalues below 1e-10 of the largest count as zero. */
    Mat symmetricPinv() {
        Eigen e = symmetricEigen();
        int k = rows;
        double largest = 0;
        for (double lambda : e.values) largest = Math.max(largest, Math.abs(lambda));
        Mat p = new Mat(k, k);
        for (int q = 0; q < k; q++) {
            double lambda = e.values[q];
            if (Math.abs(lambda) <= 1e-10 * largest) continue;
            for (int i = 0; i < k; i++)
                for (int j = 0; j < k; j++)
                    p.set(i, j, p.get(i, j) + e.vectors.get(i, q) * e.vectors.get(j, q) / lambda);
        }
        return p;
    }
}
