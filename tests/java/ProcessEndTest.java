import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The process ends while another thread is inside a long native call: by System.exit, and by SIGTERM as
 * Ctrl-C or a kill would end it. Each way, at several moments of the call, the virtual machine must end with
 * the status asked for (3, or 128 + 15 for the signal) and without a fatal-error report: what the running
 * call reads must outlive the exit handlers.
 */
class ProcessEndTest {
    private static final long[] DELAYS_MS = {150, 600, 1400};
    private static final int SIGTERM_STATUS = 128 + 15;
    private static ExecutorService children;

    @BeforeAll
    static void start() {
        children = Executors.newFixedThreadPool(2 * DELAYS_MS.length);
    }

    @AfterAll
    static void stop() {
        children.shutdownNow();
    }

    @ParameterizedTest
    @ValueSource(strings = {"cval", "basic_pca", "MinimalSet"})
    void endingTheProcessDuringACallEndsItCleanly(String analysis) throws Exception {
        List<Future<String>> runs = new ArrayList<>();
        for (long delay : DELAYS_MS) {
            runs.add(children.submit(() -> endDuringCall(analysis, false, delay)));
            runs.add(children.submit(() -> endDuringCall(analysis, true, delay)));
        }
        List<String> failures = new ArrayList<>();
        for (Future<String> run : runs) {
            String failure = run.get(2, TimeUnit.MINUTES);
            if (failure != null) failures.add(failure);
        }
        assertEquals(List.of(), failures);
    }

    /**
     * Starts a child that calls the analysis in a loop and ends it delayMs after its first call began, by
     * System.exit(3) or by SIGTERM; returns null when it ended as asked, else what went wrong.
     */
    private static String endDuringCall(String analysis, boolean signal, long delayMs) throws Exception {
        Path dir = Files.createTempDirectory("qv-end");
        File output = dir.resolve("output.txt").toFile();
        List<String> command = List.of(System.getProperty("qv.java"), "-Xcheck:jni",
                "-XX:ErrorFile=" + dir.resolve("hs_err_pid%p.log"), "-Djava.library.path=" + System.getProperty("qv.lib"),
                "-Dqv.data=" + System.getProperty("qv.data"), "-cp", ChildVm.testClassPath(), "EndDuringCallMain",
                analysis, signal ? "signal" : "exit", Long.toString(delayMs));
        Process child = new ProcessBuilder(command).directory(dir.toFile()).redirectErrorStream(true)
                .redirectOutput(output).start();
        String what = analysis + (signal ? " ended by SIGTERM" : " ended by System.exit") + " after " + delayMs
                + " ms";
        try {
            if (signal) {
                long giveUp = System.nanoTime() + TimeUnit.SECONDS.toNanos(60);
                while (!Files.readString(output.toPath()).contains("calling")) {
                    if (!child.isAlive() || System.nanoTime() > giveUp) return what + ": the call never started";
                    Thread.sleep(10);
                }
                Thread.sleep(delayMs);
                child.destroy();  // SIGTERM
            }
            if (!child.waitFor(60, TimeUnit.SECONDS)) return what + ": still running after a minute";
            String out = Files.readString(output.toPath());
            int expected = signal ? SIGTERM_STATUS : 3;
            if (!out.contains("calling")) return what + ": the call never started";
            if (child.exitValue() != expected || out.contains("fatal error"))
                return what + ": status " + child.exitValue() + "\n" + tail(out);
            try (var files = Files.list(dir)) {
                List<String> reports = files.map(p -> p.getFileName().toString())
                        .filter(name -> name.startsWith("hs_err")).toList();
                if (!reports.isEmpty()) return what + ": left " + reports;
            }
            return null;
        } finally {
            child.destroyForcibly();
            try (var files = Files.list(dir)) {
                for (Path p : files.toList()) Files.delete(p);
            }
            Files.delete(dir);
        }
    }

    /** The lines of the output other than cross-validation's progress, at most the last 40. */
    private static String tail(String out) {
        List<String> lines = out.lines().filter(l -> !l.startsWith("iteration = ")).toList();
        return String.join("\n", lines.subList(Math.max(0, lines.size() - 40), lines.size()));
    }
}
