import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import matlab.NativeMatrix;
import matlab.Quorvex;

/** Autoscales an expression matrix (samples in rows, genes in columns) and prints what came out. */
public final class Demo {
    public static void main(String[] args) throws IOException {
        Path csv = Path.of(args.length > 0 ? args[0] : "examples/data/golub_expression.csv");
        List<String> lines = Files.readAllLines(csv);
        int rows = lines.size();
        int cols = lines.get(0).split(",").length;
        double[] data = new double[rows * cols];
        for (int i = 0; i < rows; i++) {
            String[] cells = lines.get(i).split(",");
            for (int j = 0; j < cols; j++) data[i + j * rows] = Double.parseDouble(cells[j]);
        }
        System.out.printf("%s: %d samples x %d genes%n", csv.getFileName(), rows, cols);

        long x = NativeMatrix.create(rows, cols, data);
        long mx = NativeMatrix.empty();
        long stdx = NativeMatrix.empty();
        long ax = Quorvex.nativeAutosc(mx, stdx, x);
        try {
            int[] d = NativeMatrix.dims(ax);
            System.out.printf("autosc: ax is %d x %d%n", d[0], d[1]);
            double[] means = NativeMatrix.data(mx);
            double[] devs = NativeMatrix.data(stdx);
            System.out.print("first means:     ");
            for (int j = 0; j < 5; j++) System.out.printf(" %9.5f", means[j]);
            System.out.print("\nfirst deviations:");
            for (int j = 0; j < 5; j++) System.out.printf(" %9.5f", devs[j]);
            System.out.println();
        } finally {
            for (long h : new long[] {ax, mx, stdx, x}) NativeMatrix.free(h);
        }
    }
}
