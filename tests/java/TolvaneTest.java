import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import demo.Csv;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Tolvane;
import org.junit.jupiter.api.Test;

/** nativeMinimalSet through the virtual machine: the handle convention, the failure path, and a real network. */
class TolvaneTest extends HandleOwner {
    /** S = [1 -1 0 0; 0 1 -1 -1], column-major; its minimal sets are [0 0 1 -1; 1 1 0 1]. */
    private static final double[] CHAIN = {1, 0, -1, 1, 0, -1, 0, -1};
    private static final double[] CHAIN_A = {0, 1, 0, 1, 1, 0, -1, 1};

    private long chain() {
        return own(NativeMatrix.create(2, 4, CHAIN));
    }

    @Test
    void minimalSetsAndTheFlag() {
        long S = chain();
        long iflag = own(NativeMatrix.scalar(7));
        long A = own(Tolvane.nativeMinimalSet(iflag, S));
        assertArrayEquals(new int[] {2, 4}, NativeMatrix.dims(A));
        assertArrayEquals(CHAIN_A, NativeMatrix.data(A), 0);
        assertArrayEquals(new double[] {1}, NativeMatrix.data(iflag), 0);
        assertArrayEquals(CHAIN, NativeMatrix.data(S), 0, "S is not modified");
    }

    @Test
    void iflagNotWanted() {
        long A = own(Tolvane.nativeMinimalSet(0, chain()));
        assertArrayEquals(CHAIN_A, NativeMatrix.data(A), 0);
    }

    @Test
    void oneObjectForSAndIflag() {
        // S is copied before the call; the object then receives iflag.
        long S = chain();
        long A = own(Tolvane.nativeMinimalSet(S, S));
        assertArrayEquals(CHAIN_A, NativeMatrix.data(A), 0);
        assertArrayEquals(new int[] {1, 1}, NativeMatrix.dims(S));
        assertArrayEquals(new double[] {1}, NativeMatrix.data(S), 0);
    }

    @Test
    void fullColumnRankGivesNoRows() {
        long S = own(NativeMatrix.create(3, 3, new double[] {1, 0, 0, 0, 1, 0, 0, 0, 1}));
        long iflag = own(NativeMatrix.empty());
        long A = own(Tolvane.nativeMinimalSet(iflag, S));
        assertArrayEquals(new int[] {0, 3}, NativeMatrix.dims(A));
        assertArrayEquals(new double[] {1}, NativeMatrix.data(iflag), 0);
    }

    @Test
    void failureThrowsAndLeavesIflag() {
        long S = own(NativeMatrix.create(1, 2, new double[] {1, Double.NaN}));
        long iflag = own(NativeMatrix.scalar(7));
        MathLibException e = assertThrows(MathLibException.class, () -> Tolvane.nativeMinimalSet(iflag, S));
        String[] lines = e.getMessage().split("\n", -1);
        assertEquals(4, lines.length, e.getMessage());
        assertEquals("RuntimeError", lines[0]);
        assertTrue(lines[1].matches("Exception!  File: runtime/nullspace\\.cpp, Line: [1-9][0-9]*"), lines[1]);
        assertEquals("    Input to NULL must not contain NaN or Inf.", lines[2]);
        assertArrayEquals(new double[] {7}, NativeMatrix.data(iflag), 0);
    }

    /**
     * S = [1e308 1e308 0; 0 1 1], whose norm(S, Inf) overflows, is refused: at its rank tolerance [0 1 1] would
     * count as zero, and no row of a result would satisfy it. A matrix whose reduction overflows fails too,
     * instead of giving a wrong basis. The caller's iflag keeps its value.
     */
    @Test
    void overflowingMatricesAreRefused() {
        long kept = own(NativeMatrix.scalar(7));
        long huge = own(NativeMatrix.create(2, 3, new double[] {1e308, 0, 1e308, 1, 0, 1}));
        MathLibException norm = assertThrows(MathLibException.class, () -> Tolvane.nativeMinimalSet(kept, huge));
        assertEquals("    NULL cannot reduce the matrix: the magnitudes of a row sum beyond the largest double.",
                norm.getMessage().split("\n")[2]);
        assertArrayEquals(new double[] {7}, NativeMatrix.data(kept), 0);

        long overflowing = own(NativeMatrix.create(2, 3, new double[] {1e294, 1e294, 1e308, -1e308, 0, 1e294}));
        MathLibException e = assertThrows(MathLibException.class, () -> Tolvane.nativeMinimalSet(kept, overflowing));
        assertEquals("    NULL cannot reduce the matrix: its reduced row echelon form overflows.",
                e.getMessage().split("\n")[2]);
        assertArrayEquals(new double[] {7}, NativeMatrix.data(kept), 0);
    }

    // ---- e_coli_core ---------------------------------------------------------------------------

    private static double[] columnMajor(double[][] rows) {
        int m = rows.length, n = rows[0].length;
        double[] x = new double[m * n];
        for (int i = 0; i < m; i++) for (int j = 0; j < n; j++) x[i + j * m] = rows[i][j];
        return x;
    }

    private static double[][] rowsOf(double[] columnMajor, int m, int n) {
        double[][] rows = new double[m][n];
        for (int i = 0; i < m; i++) for (int j = 0; j < n; j++) rows[i][j] = columnMajor[i + j * m];
        return rows;
    }

    /** Rank by Gaussian elimination with partial pivoting; a pivot at most 1e-9 of the largest entry is zero. */
    private static int rank(double[][] matrix) {
        int m = matrix.length, n = m == 0 ? 0 : matrix[0].length;
        double[][] a = new double[m][];
        double largest = 0;
        for (int i = 0; i < m; i++) {
            a[i] = matrix[i].clone();
            for (double v : a[i]) largest = Math.max(largest, Math.abs(v));
        }
        int r = 0;
        for (int j = 0; j < n && r < m; j++) {
            int p = r;
            for (int i = r + 1; i < m; i++) if (Math.abs(a[i][j]) > Math.abs(a[p][j])) p = i;
            if (Math.abs(a[p][j]) <= 1e-9 * largest) continue;
            double[] t = a[p];
            a[p] = a[r];
            a[r] = t;
            for (int i = r + 1; i < m; i++) {
                double f = a[i][j] / a[r][j];
                for (int c = j; c < n; c++) a[i][c] -= f * a[r][c];
            }
            r++;
        }
        return r;
    }

    private static double length(double[] v) {
        double s = 0;
        for (double x : v) s += x * x;
        return Math.sqrt(s);
    }

    /**
     * MinimalSet written out plainly: the rational null-space basis from Gauss-Jordan elimination with the
     * largest pivot of each column (entries at or below max(m, n) eps norm(S, Inf) are zero), then the
     * elimination passes, the scaling and the orientation. Returns A; iflag goes to flag[0].
     */
    static double[][] plainMinimalSet(double[][] s, double[] flag) {
        int m = s.length, n = s[0].length;
        double[][] e = new double[m][];
        double normInf = 0;
        for (int i = 0; i < m; i++) {
            e[i] = s[i].clone();
            double sum = 0;
            for (double x : e[i]) sum += Math.abs(x);
            normInf = Math.max(normInf, sum);
        }
        double tol = Math.max(m, n) * Math.ulp(1.0) * normInf;
        List<Integer> pivots = new java.util.ArrayList<>();
        for (int j = 0, i = 0; j < n && i < m; j++) {
            int k = i;
            for (int p = i + 1; p < m; p++) if (Math.abs(e[p][j]) > Math.abs(e[k][j])) k = p;
            if (Math.abs(e[k][j]) <= tol) {
                for (int p = i; p < m; p++) e[p][j] = 0;
                continue;
            }
            double[] t = e[i];
            e[i] = e[k];
            e[k] = t;
            double pivot = e[i][j];
            for (int c = j; c < n; c++) e[i][c] /= pivot;
            for (int p = 0; p < m; p++) {
                if (p == i) continue;
                double f = e[p][j];
                for (int c = j; c < n; c++) e[p][c] -= f * e[i][c];
            }
            pivots.add(j);
            i++;
        }
        List<double[]> basis = new java.util.ArrayList<>();
        for (int f = 0; f < n; f++) {
            if (pivots.contains(f)) continue;
            double[] v = new double[n];
            v[f] = 1;
            for (int r = 0; r < pivots.size(); r++) v[pivots.get(r)] = -e[r][f];
            basis.add(v);
        }
        double[][] a = basis.toArray(new double[0][]);
        int R = a.length;
        double iflag = 0;
        for (int counter = 1; iflag == 0 && counter < 100; counter++) {
            boolean changed = false;
            for (int i = 0; i < R; i++) {
                int zeros = nearZeros(a[i]);
                for (int j = 0; j < n; j++) {
                    if (!(Math.abs(a[i][j]) > 1e-10)) {
                        a[i][j] = 0;
                        continue;
                    }
                    for (int k = 0; k < R; k++) {
                        if (k == i || !(Math.abs(a[k][j]) > 1e-10)) continue;
                        double q = a[i][j] / a[k][j];
                        double[] candidate = new double[n];
                        for (int c = 0; c < n; c++) candidate[c] = a[i][c] - q * a[k][c];
                        int candidateZeros = nearZeros(candidate);
                        if (zeros < candidateZeros) {
                            a[i] = candidate;
                            zeros = candidateZeros;
                            changed = true;
                        }
                    }
                }
            }
            if (!changed) iflag = 1;
        }
        for (double[] row : a) {
            double smallest = Double.POSITIVE_INFINITY, sum = 0;
            for (double x : row) if (Math.abs(x) > 1e-10) smallest = Math.min(smallest, Math.abs(x));
            for (int c = 0; c < n; c++) sum += row[c] /= smallest;
            if (sum < 0) for (int c = 0; c < n; c++) row[c] = -row[c];
        }
        flag[0] = iflag;
        return a;
    }

    private static int nearZeros(double[] row) {
        int count = 0;
        for (double x : row) if (Math.abs(x) < 1e-10) count++;
        return count;
    }

    @Test
    void eColiCoreAgreesWithThePlainComputation() throws IOException {
        double[][] s = Csv.read(Path.of(System.getProperty("qv.data"), "e_coli_core", "e_coli_core_S.csv"));
        int m = s.length, n = s[0].length;
        long iflag = own(NativeMatrix.empty());
        long handleA = own(Tolvane.nativeMinimalSet(iflag, own(NativeMatrix.create(m, n, columnMajor(s)))));
        double[] flag = new double[1];
        double[][] want = plainMinimalSet(s, flag);
        int R = NativeMatrix.dims(handleA)[0];
        assertEquals(want.length, R);
        double[][] got = rowsOf(NativeMatrix.data(handleA), R, n);
        for (int t = 0; t < R; t++) assertArrayEquals(want[t], got[t], 1e-9, "row " + t);
        assertArrayEquals(new double[] {flag[0]}, NativeMatrix.data(iflag), 0);
    }

    @Test
    void eColiCoreMinimalSets() throws IOException {
        double[][] s = Csv.read(Path.of(System.getProperty("qv.data"), "e_coli_core", "e_coli_core_S.csv"));
        int m = s.length, n = s[0].length;
        assertEquals(72, m);
        assertEquals(95, n);
        long S = own(NativeMatrix.create(m, n, columnMajor(s)));
        long iflag = own(NativeMatrix.empty());
        long handleA = own(Tolvane.nativeMinimalSet(iflag, S));

        int[] dims = NativeMatrix.dims(handleA);
        int R = dims[0];
        assertEquals(n, dims[1]);
        assertEquals(n - rank(s), R, "one row per dimension of the null space");
        assertArrayEquals(new double[] {1}, NativeMatrix.data(iflag), 0, "the passes settle");
        double[][] a = rowsOf(NativeMatrix.data(handleA), R, n);
        assertEquals(R, rank(a), "the rows span the null space");

        for (int t = 0; t < R; t++) {
            double[] row = a[t];
            // In the null space of S.
            double[] sa = new double[m];
            for (int i = 0; i < m; i++) for (int j = 0; j < n; j++) sa[i] += s[i][j] * row[j];
            assertTrue(length(sa) <= 1e-9 * length(row), "row " + t + ": |S a| = " + length(sa));
            // Scaled: its smallest nonzero magnitude is 1; the passes settled, so
            // every other entry is exactly 0. Oriented: the sum is not negative.
            double smallest = Double.POSITIVE_INFINITY, sum = 0;
            for (double x : row) {
                if (x != 0) smallest = Math.min(smallest, Math.abs(x));
                sum += x;
            }
            assertEquals(1.0, smallest, 0, "row " + t);
            assertTrue(sum >= 0, "row " + t + " sums to " + sum);
        }
    }
}
