import demo.Csv;
import java.io.IOException;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Random;
import java.util.function.LongSupplier;
import matlab.NativeMatrix;
import matlab.Quorvex;

/**
 * Timings of the native methods as a Java caller sees them: the median of 15 calls, each call's result
 * objects made and freed around it, after five calls to warm up. Run by {@code ./run bench} after the
 * C++ benchmarks; the data folder (golub) is the first argument.
 */
public final class JniTiming {
    private static final int CALLS = 15;
    private static final int WARM_UP = 5;

    private JniTiming() {}

    public static void main(String[] args) throws IOException {
        Path data = Path.of(args.length > 0 ? args[0] : "examples/data");
        double[][] golub = Csv.read(data.resolve("golub_expression.csv"));
        double[] labels = Csv.read(data.resolve("golub_labels.csv"))[0];

        long large = NativeMatrix.create(128, 12625, randomColumnMajor(128, 12625, 1));
        long centred = NativeMatrix.create(128, 12625, centredColumns(randomColumnMajor(128, 12625, 2), 128, 12625));
        long golubAll = NativeMatrix.create(golub.length, golub[0].length, columnMajor(golub, golub[0].length));
        long golub200 = NativeMatrix.create(golub.length, 200, columnMajor(golub, 200));
        long tree = NativeMatrix.create(1, labels.length, labels);
        long one = NativeMatrix.scalar(1);

        System.out.println("JNI timings, median of " + CALLS + " calls:");
        report("nativeAutosc 128 x 12625", () -> {
            long mx = NativeMatrix.empty(), stdx = NativeMatrix.empty();
            return freeAll(Quorvex.nativeAutosc(mx, stdx, large), mx, stdx);
        });
        report("nativeBasic_pca on centred data 128 x 12625", () -> pca(centred));
        report("nativeBasic_pca golub 38 x 3051", () -> pca(golubAll));
        report("nativeFda_repre_eig method 1, golub 38 x 200", () -> {
            long gm = NativeMatrix.empty(), scores = NativeMatrix.empty(), loads = NativeMatrix.empty();
            long mscores = NativeMatrix.empty(), corr = NativeMatrix.empty();
            return freeAll(Quorvex.nativeFda_repre_eig(gm, scores, loads, mscores, corr, golub200, tree, one), gm,
                    scores, loads, mscores, corr);
        });
        for (long h : new long[] {large, centred, golubAll, golub200, tree, one}) NativeMatrix.free(h);
    }

    private static long pca(long x) {
        long v = NativeMatrix.empty(), s = NativeMatrix.empty(), mescl = NativeMatrix.empty();
        return freeAll(Quorvex.nativeBasic_pca(v, s, mescl, x), v, s, mescl);
    }

    private static long freeAll(long result, long... others) {
        if (result == 0) throw new IllegalStateException("the call returned no result");
        NativeMatrix.free(result);
        for (long h : others) NativeMatrix.free(h);
        return result;
    }

    private static void report(String name, LongSupplier call) {
        for (int k = 0; k < WARM_UP; k++) call.getAsLong();
        double[] ms = new double[CALLS];
        for (int k = 0; k < CALLS; k++) {
            long start = System.nanoTime();
            call.getAsLong();
            ms[k] = (System.nanoTime() - start) / 1e6;
        }
        Arrays.sort(ms);
        System.out.printf("  %-48s %8.3f ms  (fastest %.3f, slowest %.3f)%n", name, ms[CALLS / 2], ms[0], ms[CALLS - 1]);
    }

    private static double[] randomColumnMajor(int rows, int cols, long seed) {
        Random random = new Random(seed);
        double[] x = new double[rows * cols];
        for (int k = 0; k < x.length; k++) x[k] = random.nextGaussian();
        return x;
    }

    private static double[] centredColumns(double[] x, int rows, int cols) {
        for (int j = 0; j < cols; j++) {
            double total = 0;
            for (int i = 0; i < rows; i++) total += x[i + j * rows];
            double mean = total / rows;
            for (int i = 0; i < rows; i++) x[i + j * rows] -= mean;
        }
        return x;
    }

    private static double[] columnMajor(double[][] rows, int cols) {
        double[] x = new double[rows.length * cols];
        for (int i = 0; i < rows.length; i++)
            for (int j = 0; j < cols; j++) x[i + j * rows.length] = rows[i][j];
        return x;
    }
}
