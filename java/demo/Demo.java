import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;

/**
 * The main job: an expression matrix (samples in rows, genes in columns) with its class labels goes through
 * autoscaling, principal components, the discriminant representation of its most separating genes and the
 * class prediction of its samples.
 */
public final class Demo {
    private static final List<Long> handles = new ArrayList<>();

    private static long keep(long h) {
        handles.add(h);
        return h;
    }

    private static long empty() {
        return keep(NativeMatrix.empty());
    }

    public static void main(String[] args) throws IOException {
        Path csv = Path.of(args.length > 0 ? args[0] : "examples/data/golub_expression.csv");
        Path labelsCsv = Path.of(args.length > 1 ? args[1] : "examples/data/golub_labels.csv");
        List<String> lines = Files.readAllLines(csv);
        int rows = lines.size();
        int cols = lines.get(0).split(",").length;
        double[] data = new double[rows * cols];
        for (int i = 0; i < rows; i++) {
            String[] cells = lines.get(i).split(",");
            for (int j = 0; j < cols; j++) data[i + j * rows] = Double.parseDouble(cells[j]);
        }
        String[] labelCells = Files.readString(labelsCsv).trim().split(",");
        double[] labels = new double[labelCells.length];
        for (int i = 0; i < labels.length; i++) labels[i] = Double.parseDouble(labelCells[i].trim());
        System.out.printf("%s: %d samples x %d genes%n", csv.getFileName(), rows, cols);

        try {
            long x = keep(NativeMatrix.create(rows, cols, data));

            // Autoscaling.
            long mx = empty(), stdx = empty();
            long ax = keep(Quorvex.nativeAutosc(mx, stdx, x));
            int[] d = NativeMatrix.dims(ax);
            System.out.printf("autosc: ax is %d x %d%n", d[0], d[1]);
            print("first means:     ", NativeMatrix.data(mx), 5);
            print("first deviations:", NativeMatrix.data(stdx), 5);

            // Principal components of the autoscaled data.
            long v = empty(), s = empty(), mescl = empty();
            long ssq = keep(Quorvex.nativeBasic_pca(v, s, mescl, ax));
            double[] table = NativeMatrix.data(ssq);
            int k = NativeMatrix.dims(ssq)[0];
            System.out.printf("basic_pca: %d components; the first three explain%n", k);
            for (int c = 0; c < 3 && c < k; c++)
                System.out.printf("  PC%d %9.4f %7.3f%% (cumulative %7.3f%%)%n", c + 1, table[c + k], table[c + 2 * k],
                        table[c + 3 * k]);

            // Discriminant representation of the 50 genes whose class means lie furthest apart.
            int[] genes = separatingGenes(data, rows, cols, labels, 50);
            double[] sub = new double[rows * genes.length];
            for (int j = 0; j < genes.length; j++)
                System.arraycopy(data, genes[j] * rows, sub, j * rows, rows);
            long xs = keep(NativeMatrix.create(rows, genes.length, sub));
            long tree = keep(NativeMatrix.create(rows, 1, labels));
            long gm = empty(), scores = empty(), loads = empty(), mscores = empty(), corr = empty();
            // The model is built on the autoscaled genes: fda_pred scales test samples with the training
            // means and deviations before it projects them.
            long axs = keep(Quorvex.nativeAutosc(0, 0, xs));
            long pro = keep(Quorvex.nativeFda_repre_eig(gm, scores, loads, mscores, corr, axs, tree,
                    keep(NativeMatrix.scalar(1))));
            System.out.printf("fda_repre_eig (eigen-decomposition) on 50 autoscaled genes: %d axis, %.1f%% of the discriminant value%n",
                    NativeMatrix.dims(pro)[0], NativeMatrix.data(pro)[0]);
            print("class mean scores:", NativeMatrix.data(mscores), NativeMatrix.dims(mscores)[0]);

            // Class prediction of the training samples (genes in rows for fda_pred).
            double[] transposed = new double[sub.length];
            for (int i = 0; i < rows; i++)
                for (int j = 0; j < genes.length; j++) transposed[j + i * genes.length] = sub[i + j * rows];
            long xt = keep(NativeMatrix.create(genes.length, rows, transposed));
            double[] order = new double[genes.length];
            for (int j = 0; j < order.length; j++) order[j] = j + 1;
            long discrim = keep(NativeMatrix.create(1, order.length, order));
            long pclass = keep(Quorvex.nativeFda_pred(0, xt, loads, mscores, discrim,
                    keep(NativeMatrix.scalar(genes.length)), xt));
            double[] predicted = NativeMatrix.data(pclass);
            int right = 0;
            for (int i = 0; i < rows; i++) if (predicted[i] == labels[i]) right++;
            System.out.printf("fda_pred: %d of %d training samples in their own class%n", right, rows);

            // A failure comes back as a Java exception.
            try {
                Quorvex.nativeScaldat(x, keep(NativeMatrix.scalar(7)));
            } catch (MathLibException e) {
                System.out.println("scaldat with mode 7 fails:\n" + e.getMessage());
            }
        } finally {
            for (long h : handles) NativeMatrix.free(h);
        }
    }

    private static void print(String title, double[] values, int count) {
        System.out.print(title);
        for (int j = 0; j < count && j < values.length; j++) System.out.printf(" %9.5f", values[j]);
        System.out.println();
    }

    /** The columns with the largest |mean1 - mean2| / pooled standard deviation, for labels 1 and 2. */
    private static int[] separatingGenes(double[] data, int rows, int cols, double[] labels, int count) {
        double[] score = new double[cols];
        for (int j = 0; j < cols; j++) {
            double[] sum = new double[3], sq = new double[3];
            int[] n = new int[3];
            for (int i = 0; i < rows; i++) {
                int c = (int) labels[i];
                double v = data[i + j * rows];
                sum[c] += v;
                sq[c] += v * v;
                n[c]++;
            }
            double m1 = sum[1] / n[1], m2 = sum[2] / n[2];
            double pooled = (sq[1] - n[1] * m1 * m1 + sq[2] - n[2] * m2 * m2) / (n[1] + n[2] - 2);
            score[j] = Math.abs(m1 - m2) / Math.sqrt(pooled);
        }
        Integer[] order = new Integer[cols];
        for (int j = 0; j < cols; j++) order[j] = j;
        java.util.Arrays.sort(order, (a, b) -> Double.compare(score[b], score[a]));
        int[] top = new int[count];
        for (int j = 0; j < count; j++) top[j] = order[j];
        java.util.Arrays.sort(top);
        return top;
    }
}
