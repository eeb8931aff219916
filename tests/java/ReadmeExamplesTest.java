import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;
import java.util.regex.Pattern;
import javax.tools.DiagnosticCollector;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;
import matlab.NativeMatrix;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The Java examples of README.md, taken out of it as they stand, compiled inside a small harness and run:
 * each does what its comments promise, and leaves no object behind but the results it names for the reader,
 * which the harness frees. So an example that drifts from the library, or forgets a handle, fails here.
 */
class ReadmeExamplesTest {
    /** README.md, two folders above the bundled data. */
    private static final Path README =
            Path.of(System.getProperty("qv.data")).getParent().getParent().resolve("README.md");

    /** The statements of every ```java block, in the order of the README. */
    private static List<String> javaBlocks() throws IOException {
        List<String> blocks = new ArrayList<>();
        StringBuilder block = null;
        for (String line : Files.readAllLines(README, StandardCharsets.UTF_8)) {
            if (block == null) {
                if (line.strip().equals("```java")) block = new StringBuilder();
            } else if (line.strip().equals("```")) {
                blocks.add(block.toString());
                block = null;
            } else {
                block.append(line).append('\n');
            }
        }
        assertNull(block, "a ```java block without its end");
        return blocks;
    }

    /** The one block that makes the given call. */
    private static String blockCalling(String call) throws IOException {
        List<String> found = javaBlocks().stream().filter(b -> b.contains(call + "(")).toList();
        assertEquals(1, found.size(), "README blocks that call " + call);
        return found.get(0);
    }

    /** What a run of an example leaves: its variables of the given names, and what it printed to System.out. */
    record Run(Map<String, Object> left, String printed) {
        long handle(String name) {
            return (Long) left.get(name);
        }
    }

    /** As {@link #run(Path, String, Map, Consumer, String...)}, with nothing to look at on the way. */
    private static Run run(Path dir, String block, Map<String, Long> given, String... left) throws Exception {
        return run(dir, block, given, values -> {}, left);
    }

    /**
     * Compiles the block as the body of a method that is given the handles of `given` (the variables the
     * block uses without making them) and hands back the variables named in `left`, and runs it. Where the
     * block frees one of them, `look` is first given them all, while their objects are still live; a block that
     * frees none of them gives them to `look` at its end.
     */
    private static Run run(Path dir, String block, Map<String, Long> given, Consumer<Map<String, Object>> look,
            String... left) throws Exception {
        Pattern leftName = Pattern.compile("\\b(" + String.join("|", left) + ")\\b");
        StringBuilder leftVariables =
                new StringBuilder("java.util.Map<String, Object> left = new java.util.HashMap<>();\n");
        for (String name : left)
            leftVariables.append("left.put(\"").append(name).append("\", ").append(name).append(");\n");
        leftVariables.append("look.accept(left);\n");
        StringBuilder imports = new StringBuilder(), body = new StringBuilder();
        boolean looked = false;
        for (String line : block.split("\n")) {
            if (line.startsWith("import ")) {
                imports.append(line).append('\n');
                continue;
            }
            if (!looked && line.contains("NativeMatrix.free(") && leftName.matcher(line).find()) {
                body.append(leftVariables);
                looked = true;
            }
            body.append(line).append('\n');
        }
        if (!looked) body.append(leftVariables);
        // Blocks after the first rely on its import, as a reader of the README does.
        if (!imports.toString().contains("import matlab.*;")) imports.append("import matlab.*;\n");
        StringBuilder source = new StringBuilder(imports).append(
                "public final class ReadmeExample {\n"
                + "public static java.util.Map<String, Object> run(java.util.Map<String, Long> given,\n"
                + "        java.util.function.Consumer<java.util.Map<String, Object>> look) {\n");
        for (String name : given.keySet())
            source.append("long ").append(name).append(" = given.get(\"").append(name).append("\");\n");
        source.append(body).append("return left;\n}\n}\n");

        Path file = dir.resolve("ReadmeExample.java");
        Files.writeString(file, source);
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
        try (StandardJavaFileManager files = javac.getStandardFileManager(diagnostics, null, StandardCharsets.UTF_8)) {
            boolean compiled = javac.getTask(null, files, diagnostics,
                    List.of("-classpath", System.getProperty("qv.jar"), "-d", dir.toString()),
                    null, files.getJavaFileObjects(file)).call();
            if (!compiled) fail("the example does not compile: " + diagnostics.getDiagnostics() + "\n" + source);
        }

        // The example's class sees the library classes of this machine, so it shares their native objects.
        PrintStream out = System.out;
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        ClassLoader library = ReadmeExamplesTest.class.getClassLoader();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {dir.toUri().toURL()}, library)) {
            System.setOut(new PrintStream(printed, true, StandardCharsets.UTF_8));
            @SuppressWarnings("unchecked")
            Map<String, Object> values = (Map<String, Object>) loader.loadClass("ReadmeExample")
                    .getMethod("run", Map.class, Consumer.class).invoke(null, given, look);
            return new Run(values, printed.toString(StandardCharsets.UTF_8));
        } catch (InvocationTargetException e) {
            throw new AssertionError("the example failed", e.getCause());
        } finally {
            System.setOut(out);
        }
    }

    private static void free(long... handles) {
        for (long h : handles) NativeMatrix.free(h);
    }

    @Test
    void aCallFromJavaScalesFreesItsHandlesAndPrintsTheRefusedMode(@TempDir Path dir) throws Exception {
        long live = QvTestSupport.heapArrayCount();
        Run run = run(dir, blockCalling("nativeAutosc"), Map.of(), "means");
        assertEquals(live, QvTestSupport.heapArrayCount(), "the example frees every handle it makes");

        assertArrayEquals(new double[] {3, 4}, (double[]) run.left().get("means"));
        // The message (category, position, message), and the line end of println.
        assertTrue(Pattern.matches("RuntimeError\nException!  File: \\S+, Line: \\d+\n"
                        + "    \"SCALING\" parameter must have a value of 1, 2 or 3\n" + System.lineSeparator(),
                run.printed()), run.printed());
    }

    @Test
    void crossValidationOfGolubGivesRatesForTheTop30GenesAndTheTrueClasses(@TempDir Path dir) throws Exception {
        long live = QvTestSupport.heapArrayCount();
        double[] labels = Golub.labels();
        long data = NativeMatrix.create(Golub.SAMPLES, Golub.GENES, Golub.columnMajor());
        long tree = NativeMatrix.create(1, Golub.SAMPLES, labels);
        Map<String, Long> given = new LinkedHashMap<>();
        given.put("data", data);
        given.put("tree", tree);
        // The results as they stand where the example frees them, which it does after its promises.
        Map<String, Object> seen = new LinkedHashMap<>();
        run(dir, blockCalling("nativeCval"), given, results -> {
            long determ = (Long) results.get("determ");
            seen.put("rate", NativeMatrix.data((Long) results.get("errorRate")));
            seen.put("classes", NativeMatrix.data(determ));
            seen.put("determ", NativeMatrix.dims(determ));
            seen.put("genesCross", NativeMatrix.dims((Long) results.get("genesCross")));
            seen.put("percentage", NativeMatrix.dims((Long) results.get("percentage")));
        }, "errorRate", "determ", "genesCross", "percentage");
        free(data, tree);
        assertEquals(live, QvTestSupport.heapArrayCount(), "the example frees its results and its scalars");

        double[] rate = (double[]) seen.get("rate"), classes = (double[]) seen.get("classes");
        int[] determDims = (int[]) seen.get("determ"), genesCrossDims = (int[]) seen.get("genesCross");
        int[] percentageDims = (int[]) seen.get("percentage");

        int n = Golub.SAMPLES, genes = 30;
        assertArrayEquals(new int[] {n, genes, 2}, determDims, "determ: 38 x 30 x 2");
        assertArrayEquals(new int[] {n, genes}, genesCrossDims);
        assertArrayEquals(new int[] {genes, 2}, percentageDims);
        assertEquals(genes, rate.length, "a rate for each of the top 1..30 genes");
        for (int g = 0; g < genes; g++) {
            int wrong = 0;
            for (int i = 0; i < n; i++) {
                double predicted = classes[i + g * n], truth = classes[i + g * n + n * genes];
                assertEquals(labels[i], truth, "page 2 is the true class");
                assertTrue(predicted == 1 || predicted == 2, "page 1 is a predicted class");
                if (predicted != truth) wrong++;
            }
            assertEquals(100.0 * wrong / n, rate[g], 1e-12, "percent misclassified with the top " + (g + 1));
        }
    }

    @Test
    void minimalSetsOfTheSmallNetwork(@TempDir Path dir) throws Exception {
        long live = QvTestSupport.heapArrayCount();
        Run run = run(dir, blockCalling("nativeMinimalSet"), Map.of(), "A", "iflag", "S", "settled");
        long a = run.handle("A");
        int[] dims = NativeMatrix.dims(a);
        double[] sets = NativeMatrix.data(a);
        free(a, run.handle("iflag"), run.handle("S"));
        assertEquals(live, QvTestSupport.heapArrayCount(), "nothing left behind but S and the two results");

        assertArrayEquals(new int[] {2, 4}, dims);
        assertArrayEquals(new double[] {0, 1, 0, 1, 1, 0, -1, 1}, sets, "[0 0 1 -1; 1 1 0 1], column by column");
        assertEquals(1.0, run.left().get("settled"));
    }

    @Test
    void everyJavaBlockIsOneOfTheExamplesRunHere() throws IOException {
        List<String> blocks = javaBlocks();
        for (String block : blocks)
            assertEquals(1, Arrays.stream(new String[] {"nativeAutosc(", "nativeCval(", "nativeMinimalSet("})
                    .filter(block::contains).count(), "a README block that no test here runs:\n" + block);
        assertEquals(3, blocks.size());
    }
}
