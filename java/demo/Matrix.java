package demo;

import java.util.Arrays;
import matlab.NativeMatrix;

/** A dense matrix of doubles in column-major order, as a native matrix object holds it. */
record Matrix(int rows, int cols, double[] columnMajor) {
    Matrix {
        if (columnMajor.length != rows * cols) throw new IllegalArgumentException("wrong number of elements");
    }

    /** The two-dimensional matrix behind a handle (a higher-dimensional one as its pages side by side). */
    static Matrix of(long h) {
        int[] dims = NativeMatrix.dims(h);
        double[] a = NativeMatrix.data(h);
        return new Matrix(dims[0], dims[0] == 0 ? 0 : a.length / dims[0], a);
    }

    static Matrix fromRows(double[][] rows) {
        int m = rows.length, n = m == 0 ? 0 : rows[0].length;
        double[] a = new double[m * n];
        for (int i = 0; i < m; i++) {
            if (rows[i].length != n)
                throw new IllegalArgumentException("row " + (i + 1) + " has " + rows[i].length + " entries, not " + n);
            for (int j = 0; j < n; j++) a[i + j * m] = rows[i][j];
        }
        return new Matrix(m, n, a);
    }

    static Matrix row(double... v) {
        return new Matrix(1, v.length, v.clone());
    }

    double get(int i, int j) {
        return columnMajor[i + j * rows];
    }

    /** Entry k in column-major order: for a vector, its k-th element. */
    double at(int k) {
        return columnMajor[k];
    }

    int size() {
        return columnMajor.length;
    }

    /** Column j (0-based). */
    double[] column(int j) {
        return Arrays.copyOfRange(columnMajor, j * rows, (j + 1) * rows);
    }

    /** The given columns (0-based), in the given order. */
    Matrix columns(int[] which) {
        double[] a = new double[rows * which.length];
        for (int k = 0; k < which.length; k++) System.arraycopy(columnMajor, which[k] * rows, a, k * rows, rows);
        return new Matrix(rows, which.length, a);
    }

    Matrix transpose() {
        double[] t = new double[columnMajor.length];
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++) t[j + i * cols] = get(i, j);
        return new Matrix(cols, rows, t);
    }
}
