package demo;

import java.io.IOException;
import java.io.PrintStream;
import java.math.BigDecimal;
import java.math.MathContext;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.DoubleSummaryStatistics;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.DoubleStream;
import java.util.stream.IntStream;
import matlab.NativeMatrix;
import matlab.Quorvex;
import matlab.Tolvane;

/**
 * What a scientist runs on the bundled data, printed as tables: on the golub leukaemia samples, gene selection
 * by F test, its leave-one-out cross-validation, principal components, the discriminant scores of the two
 * classes and the choice of genes by their component loadings; on the E. coli core network, its minimal sets.
 * Two pictures are written beside: the cross-validated error rate against the number of genes, and the
 * samples on the first two principal components.
 *
 * <p>Arguments: the data folder (default examples/data) and the folder for the pictures (default build/demo).
 */
public final class Demo {
    /** The class names of the labels 1 and 2 of golub_labels.csv: acute lymphoblastic and myeloid leukaemia. */
    private static final String[] CLASSES = {"ALL", "AML"};
    private static final String[] COLOURS = {"#1f77b4", "#d62728"};

    /** No gene is dropped for low expression: the bundled values are standardised logarithms. */
    private static final double THRESHOLD = Double.NEGATIVE_INFINITY;
    /** A gene is selected when its F value lies above this quantile of the F distribution. */
    private static final double CUTOFF = 0.95;
    /** Cross-validation evaluates the top 1 to this many genes. */
    private static final int MAX_GENES = 30;
    /** removelow keeps the genes holding more than this many even shares of a component's absolute loadings. */
    private static final double EVEN_SHARES = 2;
    /** choosebyangle keeps the genes within this angle (radians) of the direction of a class. */
    private static final double HALF_SECTOR = Math.PI / 8;
    private static final int ANGLE_BINS = 8;

    public static final String ERROR_PICTURE = "cval_error.svg", SCORES_PICTURE = "pca_scores.svg";

    private final PrintStream out;

    /** A demo that prints its tables on out; the analyses print their own lines on the standard output. */
    public Demo(PrintStream out) {
        this.out = out;
    }

    public static void main(String[] args) throws IOException {
        new Demo(System.out).run(Path.of(args.length > 0 ? args[0] : "examples/data"),
                Path.of(args.length > 1 ? args[1] : "build/demo"));
    }

    /** Runs every analysis on the data folder and writes the two pictures into the given folder. */
    public void run(Path data, Path pictures) throws IOException {
        out.println("Quorvex and Tolvane on the bundled data in " + data);
        golub(data, pictures);
        eColiCore(data.resolve("e_coli_core"));
        out.println();
        out.println("Pictures: " + pictures.resolve(ERROR_PICTURE) + ", " + pictures.resolve(SCORES_PICTURE));
    }

    // ---- golub -------------------------------------------------------------------------------------------

    /** The expression matrix (samples in rows, genes in columns) and the class label of each sample. */
    private record Samples(Matrix x, double[] labels) {
        /** The samples (0-based) of class label c. */
        int[] members(int c) {
            return IntStream.range(0, labels.length).filter(i -> labels[i] == c).toArray();
        }

        /** The entries of a per-sample vector that belong to the samples of class label c. */
        double[] ofClass(double[] perSample, int c) {
            return IntStream.of(members(c)).mapToDouble(i -> perSample[i]).toArray();
        }
    }

    private void golub(Path data, Path pictures) throws IOException {
        Samples s = new Samples(Matrix.fromRows(Csv.read(data.resolve("golub_expression.csv"))),
                Csv.read(data.resolve("golub_labels.csv"))[0]);
        if (s.labels.length != s.x.rows())
            throw new IOException("golub: " + s.labels.length + " labels for " + s.x.rows() + " samples");
        heading(String.format(Locale.ROOT, "golub: %d samples x %d genes; %d %s and %d %s samples", s.x.rows(),
                s.x.cols(), s.members(1).length, CLASSES[0], s.members(2).length, CLASSES[1]));
        try (Handles h = new Handles()) {
            long x = h.matrix(s.x), tree = h.matrix(Matrix.row(s.labels));
            int[] selected = geneSelection(h, x, tree);
            int best = crossValidation(h, x, tree, s, selected, pictures.resolve(ERROR_PICTURE));

            long ax = h.keep(Quorvex.nativeAutosc(0, 0, x));
            long v = h.result(), loads = h.result();
            Matrix ssq = principalComponents(h, ax, v);
            Matrix scores = Matrix.of(h.keep(Quorvex.nativePca_model(loads, ax, v, h.result(), h.scalar(2))));
            scoresPicture(scores, ssq, s, pictures.resolve(SCORES_PICTURE));

            discriminantScores(h, s, Arrays.copyOf(selected, best));
            genesByLoadings(h, ax, loads, scores, s, selected);
        }
    }

    /** nativeUnif on all samples; prints the top genes and returns the selected genes (0-based, best first). */
    private int[] geneSelection(Handles h, long x, long tree) {
        long univf = h.result(), lamda = h.result(), pvalues = h.result();
        Matrix genes = Matrix.of(h.keep(Quorvex.nativeUnif(univf, lamda, pvalues, x, tree, h.scalar(THRESHOLD),
                h.scalar(CUTOFF))));
        Matrix f = Matrix.of(univf), lambda = Matrix.of(lamda), p = Matrix.of(pvalues);
        section("Gene selection (unif): F test per gene, cutoff " + CUTOFF + ", no expression threshold");
        out.printf(Locale.ROOT, "%d of %d genes pass; the top 10:%n", genes.size(), NativeMatrix.dims(x)[1]);
        Table t = new Table("rank", "gene", "F", "Wilks' lambda", "p-value");
        for (int k = 0; k < Math.min(10, genes.size()); k++)
            t.row(k + 1, (int) genes.at(k), Table.num("%.2f", f.at(k)), Table.num("%.4f", lambda.at(k)),
                    Table.num("%.3g", p.at(k)));
        t.print(out);
        return IntStream.range(0, genes.size()).map(k -> (int) genes.at(k) - 1).toArray();
    }

    /**
     * nativeCval, leave one out, for the top 1 to MAX_GENES genes: prints the error rates and the genes most
     * often selected, draws the error rates, and returns the fewest genes with the lowest error rate.
     */
    private int crossValidation(Handles h, long x, long tree, Samples s, int[] selected, Path picture)
            throws IOException {
        int n = s.x.rows();
        section("Leave-one-out cross-validation (cval): unif, autoscaling, discriminant axis and nearest class mean,");
        out.printf(Locale.ROOT, "refitted on each set of %d samples, for the top 1 to %d genes; cval prints its own progress:%n",
                n - 1, MAX_GENES);
        long determ = h.result(), genesCross = h.result(), percentage = h.result();
        double[] errorRate = Matrix.of(h.keep(Quorvex.nativeCval(determ, genesCross, percentage, x, tree,
                h.scalar(THRESHOLD), h.scalar(CUTOFF), h.scalar(1), h.scalar(n), h.scalar(MAX_GENES)))).columnMajor();
        if (errorRate.length == 0) throw new IllegalStateException("cross-validation failed, as printed above");
        int best = 0;
        for (int g = 1; g < errorRate.length; g++)
            if (errorRate[g] < errorRate[best]) best = g;

        errorRateTable(errorRate);
        out.printf(Locale.ROOT, "Fewest genes with the lowest error: %d genes, %.2f%%, %s%n", best + 1, errorRate[best],
                misclassified(Matrix.of(determ), best, s));
        frequencyTable(Matrix.of(percentage), selected, errorRate.length, n);
        errorPicture(errorRate, best, picture);
        return best + 1;
    }

    /** The error rate of every number of genes, in three columns side by side. */
    private void errorRateTable(double[] errorRate) {
        int count = errorRate.length, third = (count + 2) / 3;
        Table t = new Table("genes", "error %", "genes", "error %", "genes", "error %");
        for (int r = 0; r < third; r++) {
            Object[] cells = new Object[6];
            for (int c = 0; c < 3; c++) {
                int g = r + c * third;
                cells[2 * c] = g < count ? g + 1 : "";
                cells[2 * c + 1] = g < count ? Table.num("%.2f", errorRate[g]) : "";
            }
            t.row(cells);
        }
        t.print(out);
    }

    /** The held-out samples misclassified with g + 1 genes (determ's pages: predicted, true class). */
    private static String misclassified(Matrix determ, int g, Samples s) {
        int n = s.x.rows(), pages = determ.cols() / 2;
        List<String> wrong = new ArrayList<>();
        for (int i = 0; i < n; i++) {
            int predicted = (int) determ.get(i, g), truth = (int) determ.get(i, g + pages);
            if (predicted != truth)
                wrong.add("sample " + (i + 1) + " (" + CLASSES[truth - 1] + ", taken for " + CLASSES[predicted - 1]
                        + ")");
        }
        return wrong.isEmpty() ? "every sample in its class"
                               : wrong.size() + " of " + n + " wrong: " + String.join(", ", wrong);
    }

    /** The genes most often among the iterations' top genes, with their rank in the selection on all samples. */
    private void frequencyTable(Matrix percentage, int[] selected, int top, int iterations) {
        long always = IntStream.range(0, percentage.rows()).filter(k -> percentage.get(k, 1) == 100).count();
        out.printf(Locale.ROOT, "The genes most often among each iteration's top %d (%d genes are in all %d):%n", top, always,
                iterations);
        List<Integer> ranks = IntStream.of(selected).boxed().toList();
        Table t = new Table("gene", "selected in % of iterations", "rank on all samples");
        for (int k = 0; k < Math.min(10, percentage.rows()); k++) {
            int gene = (int) percentage.get(k, 0);
            t.row(gene, Table.num("%.1f", percentage.get(k, 1)), ranks.indexOf(gene - 1) + 1);
        }
        t.print(out);
    }

    private static void errorPicture(double[] errorRate, int best, Path picture) throws IOException {
        double[] genes = IntStream.rangeClosed(1, errorRate.length).asDoubleStream().toArray();
        new SvgPlot("golub: leave-one-out error rate", "number of top genes", "misclassified samples (%)",
                0, errorRate.length, 0, Arrays.stream(errorRate).max().getAsDouble())
                .line(genes, errorRate, COLOURS[0], "error rate")
                .mark(best + 1, errorRate[best], "best: " + (best + 1) + " genes")
                .write(picture);
    }

    /** nativeBasic_pca of the autoscaled data into v; prints and returns the table of explained variance. */
    private Matrix principalComponents(Handles h, long ax, long v) {
        Matrix ssq = Matrix.of(h.keep(Quorvex.nativeBasic_pca(v, h.result(), h.result(), ax)));
        section("Principal components of the autoscaled data (basic_pca): the first 10 of " + ssq.rows());
        Table t = new Table("component", "eigenvalue", "variance %", "cumulative %");
        for (int k = 0; k < Math.min(10, ssq.rows()); k++)
            t.row("PC" + (k + 1), Table.num("%.2f", ssq.get(k, 1)), Table.num("%.2f", ssq.get(k, 2)),
                    Table.num("%.2f", ssq.get(k, 3)));
        t.print(out);
        return ssq;
    }

    /** The samples on the first two components, one colour per class. */
    private static void scoresPicture(Matrix scores, Matrix ssq, Samples s, Path picture) throws IOException {
        double[] pc1 = scores.column(0), pc2 = scores.column(1);
        DoubleSummaryStatistics x = Arrays.stream(pc1).summaryStatistics(), y = Arrays.stream(pc2).summaryStatistics();
        SvgPlot plot = new SvgPlot("golub: samples on the first two principal components",
                Table.num("PC1 score (%.1f%% of the variance)", ssq.get(0, 2)),
                Table.num("PC2 score (%.1f%% of the variance)", ssq.get(1, 2)),
                x.getMin(), x.getMax(), y.getMin(), y.getMax());
        for (int c = 1; c <= CLASSES.length; c++)
            plot.points(s.ofClass(pc1, c), s.ofClass(pc2, c), COLOURS[c - 1],
                    CLASSES[c - 1] + " (" + s.members(c).length + ")");
        plot.write(picture);
    }

    /**
     * nativeFda_repre_eig on the autoscaled top genes: the discriminant scores of the samples of each class;
     * then nativeFda_pred gives each sample the class of the nearest class-mean score.
     */
    private void discriminantScores(Handles h, Samples s, int[] genes) {
        Matrix top = s.x.columns(genes);
        long scores = h.result(), loads = h.result(), mscores = h.result();
        long pro = h.keep(Quorvex.nativeFda_repre_eig(h.result(), scores, loads, mscores, h.result(),
                h.keep(Quorvex.nativeAutosc(0, 0, h.matrix(top))), h.matrix(Matrix.row(s.labels)), h.scalar(1)));
        double[] score = Matrix.of(scores).column(0);
        Matrix mean = Matrix.of(mscores);
        section(String.format(Locale.ROOT, "Discriminant scores (fda_repre_eig) on the top %d genes, autoscaled: "
                + "%d axis, %.0f%% of the separation", genes.length, NativeMatrix.dims(pro)[0],
                NativeMatrix.data(pro)[0]));
        Table t = new Table("class", "samples", "mean score", "lowest", "highest");
        for (int c = 1; c <= CLASSES.length; c++) {
            DoubleSummaryStatistics own = Arrays.stream(s.ofClass(score, c)).summaryStatistics();
            t.row(CLASSES[c - 1], own.getCount(), Table.num("%.3f", mean.get(c - 1, 0)),
                    Table.num("%.3f", own.getMin()), Table.num("%.3f", own.getMax()));
        }
        t.print(out);

        // fda_pred takes genes in rows, and scales the test samples with the model samples' means and deviations.
        long byGene = h.matrix(top.transpose());
        double[] order = IntStream.rangeClosed(1, genes.length).asDoubleStream().toArray();
        Matrix pclass = Matrix.of(h.keep(Quorvex.nativeFda_pred(0, byGene, loads, mscores, h.matrix(Matrix.row(order)),
                h.scalar(genes.length), byGene)));
        long right = IntStream.range(0, pclass.size()).filter(i -> pclass.at(i) == s.labels[i]).count();
        out.printf(Locale.ROOT, "fda_pred on the same samples: %d of %d nearest their own class mean%n", right, pclass.size());
        out.println("(the cross-validation above tells the error to expect on new samples)");
    }

    /**
     * nativeRemovelow, nativeCalcang and nativeChoosebyangle on the loadings of the first two components: the
     * genes of a large share, the histogram of the genes' angles, and the genes pointing the way each class lies.
     */
    private void genesByLoadings(Handles h, long ax, long loads, Matrix scores, Samples s, int[] selected) {
        int genes = NativeMatrix.dims(ax)[1];
        section("Genes by their loadings on PC1 and PC2 (pca_model with 2 components)");
        long kept = h.result();
        double share = EVEN_SHARES / genes;
        long newData = h.keep(Quorvex.nativeRemovelow(kept, ax, loads, h.scalar(share)));
        out.printf(Locale.ROOT, "removelow: %d of %d genes hold more than %.3f%% (%.0f even shares) of the total absolute "
                + "loading%nof PC1 or PC2; their data, genes in rows: %s%n", NativeMatrix.data(kept).length, genes,
                share * 100, EVEN_SHARES, dimsOf(newData));

        long freq = h.result(), centres = h.result();
        long angles = h.keep(Quorvex.nativeCalcang(freq, centres, loads, h.scalar(ANGLE_BINS), h.scalar(1),
                h.scalar(2)));
        out.printf(Locale.ROOT, "calcang: the angles of the %d genes in the PC1-PC2 plane, in %d bins:%n", genes, ANGLE_BINS);
        Table histogram = new Table("bin centre (degrees)", "genes");
        Matrix f = Matrix.of(freq), c = Matrix.of(centres);
        for (int k = 0; k < f.size(); k++) histogram.row(Table.num("%.1f", Math.toDegrees(c.at(k))), (int) f.at(k));
        histogram.print(out);

        out.printf(Locale.ROOT, "choosebyangle: the genes within %.1f degrees of the direction of each class's mean scores:%n",
                Math.toDegrees(HALF_SECTOR));
        Set<Integer> bySelection = IntStream.of(selected).boxed().collect(Collectors.toSet());
        Table chosen = new Table("class", "direction (degrees)", "genes", "also selected by unif");
        for (int k = 1; k <= CLASSES.length; k++) {
            double direction = Math.atan2(mean(s.ofClass(scores.column(1), k)), mean(s.ofClass(scores.column(0), k)));
            double[] inSector = genesInSector(h, ax, angles, direction);
            chosen.row(CLASSES[k - 1], Table.num("%.1f", Math.toDegrees(direction)), inSector.length,
                    Arrays.stream(inSector).filter(g -> bySelection.contains((int) g - 1)).count());
        }
        chosen.print(out);
    }

    /**
     * The genes (1-based) whose angle lies strictly within HALF_SECTOR of the direction. choosebyangle does not
     * wrap around at +-pi, so a sector across it is asked for as its two parts.
     */
    private static double[] genesInSector(Handles h, long ax, long angles, double direction) {
        double lo = direction - HALF_SECTOR, hi = direction + HALF_SECTOR;
        double wrap = hi > Math.PI ? -2 * Math.PI : lo < -Math.PI ? 2 * Math.PI : 0;
        double[] genes = chosenByAngle(h, ax, angles, lo, hi);
        if (wrap == 0) return genes;
        return DoubleStream.concat(Arrays.stream(genes), Arrays.stream(chosenByAngle(h, ax, angles, lo + wrap,
                hi + wrap))).toArray();
    }

    private static double[] chosenByAngle(Handles h, long ax, long angles, double lo, double hi) {
        long kept = h.result();
        h.keep(Quorvex.nativeChoosebyangle(kept, ax, angles, h.scalar(lo), h.scalar(hi)));
        return NativeMatrix.data(kept);
    }

    // ---- e_coli_core -------------------------------------------------------------------------------------

    /** nativeMinimalSet of the stoichiometric matrix: the sizes of the sets, and the three smallest. */
    private void eColiCore(Path dir) throws IOException {
        Matrix stoichiometry = Matrix.fromRows(Csv.read(dir.resolve("e_coli_core_S.csv")));
        List<String> reactions = Files.readAllLines(dir.resolve("reactions.txt"));
        reactions.removeIf(String::isBlank);
        if (reactions.size() != stoichiometry.cols())
            throw new IOException("e_coli_core: " + reactions.size() + " reaction names for " + stoichiometry.cols()
                    + " columns");
        heading(String.format(Locale.ROOT, "e_coli_core: %d metabolites x %d reactions", stoichiometry.rows(),
                stoichiometry.cols()));
        try (Handles h = new Handles()) {
            long iflag = h.result();
            Matrix sets = Matrix.of(h.keep(Tolvane.nativeMinimalSet(iflag, h.matrix(stoichiometry))));
            double flag = NativeMatrix.data(iflag)[0];
            section("Minimal sets (MinimalSet): one per row of the reduced null-space basis");
            out.printf(Locale.ROOT, "%d sets, iflag %.0f (%s)%n", sets.rows(), flag,
                    flag == 1 ? "the passes settled" : "the limit of passes ended them");
            int[] support = new int[sets.rows()];
            for (int i = 0; i < sets.rows(); i++)
                for (int j = 0; j < sets.cols(); j++) if (sets.get(i, j) != 0) support[i]++;
            supportTable(support);
            smallestSets(sets, support, reactions);
        }
    }

    /** How many sets have each number of reactions. */
    private void supportTable(int[] support) {
        Table t = new Table("reactions in the set", "sets");
        IntStream.of(support).sorted().distinct()
                .forEach(size -> t.row(size, IntStream.of(support).filter(z -> z == size).count()));
        t.print(out);
    }

    /** The three sets of fewest reactions (the first row first among equals), by reaction name. */
    private void smallestSets(Matrix sets, int[] support, List<String> reactions) {
        out.println("The three smallest (reaction, coefficient):");
        int[] bySize = IntStream.range(0, sets.rows()).boxed().sorted((p, q) -> Integer.compare(support[p], support[q]))
                .mapToInt(Integer::intValue).toArray();
        Table t = new Table("set", "reactions");
        for (int i : Arrays.copyOf(bySize, Math.min(3, bySize.length))) {
            List<String> names = new ArrayList<>();
            for (int j = 0; j < sets.cols(); j++)
                if (sets.get(i, j) != 0) names.add(reactions.get(j) + " " + coefficient(sets.get(i, j)));
            t.row("row " + (i + 1), String.join(", ", names));
        }
        t.print(out);
    }

    // ---- helpers -----------------------------------------------------------------------------------------

    private void heading(String title) {
        out.println();
        out.println("== " + title + " ==");
    }

    private void section(String title) {
        out.println();
        out.println(title);
    }

    private static double mean(double[] v) {
        return Arrays.stream(v).average().orElse(Double.NaN);
    }

    /** A coefficient with its sign and at most four significant digits, without trailing zeros. */
    private static String coefficient(double c) {
        String digits = new BigDecimal(c).round(new MathContext(4)).stripTrailingZeros().toPlainString();
        return c > 0 ? "+" + digits : digits;
    }

    private static String dimsOf(long h) {
        int[] d = NativeMatrix.dims(h);
        return d[0] + " x " + d[1];
    }
}
