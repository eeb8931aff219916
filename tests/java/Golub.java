import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.List;

/** The golub data set of the project's examples: 38 samples by 3051 genes, labels 1 and 2. */
final class Golub {
    final int samples, genes;
    final double[] rowMajor;  // samples x genes, row by row
    final double[] labels;

    private Golub(int samples, int genes, double[] rowMajor, double[] labels) {
        this.samples = samples;
        this.genes = genes;
        this.rowMajor = rowMajor;
        this.labels = labels;
    }

    double get(int sample, int gene) {
        return rowMajor[sample * genes + gene];
    }

    /** The data as a column-major samples x genes matrix. */
    Mat matrix() {
        Mat m = new Mat(samples, genes);
        for (int i = 0; i < samples; i++)
            for (int j = 0; j < genes; j++) m.set(i, j, get(i, j));
        return m;
    }

    private static double[] parse(String line) {
        return Arrays.stream(line.trim().split(",")).mapToDouble(Double::parseDouble).toArray();
    }

    static Golub load() throws IOException {
        Path dir = Paths.get(System.getProperty("qv.data"));
        List<String> lines = Files.readAllLines(dir.resolve("golub_expression.csv"));
        lines.removeIf(String::isBlank);
        int n = lines.size(), m = parse(lines.get(0)).length;
        double[] rowMajor = new double[n * m];
        for (int i = 0; i < n; i++) System.arraycopy(parse(lines.get(i)), 0, rowMajor, i * m, m);
        double[] labels = parse(Files.readAllLines(dir.resolve("golub_labels.csv")).get(0));
        return new Golub(n, m, rowMajor, labels);
    }
}
